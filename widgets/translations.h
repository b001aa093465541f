// Qt's own texts (the buttons of message boxes, the file dialogs) in
// Simplified Chinese, like every other text of the program.
#pragma once

namespace widgets {

// Loads Qt's Simplified Chinese texts from the folder "translations" beside
// the program, else from Qt's own translations folder. False when neither
// has them: Qt's texts then stay in English.
bool LoadQtTranslations();

}  // namespace widgets
