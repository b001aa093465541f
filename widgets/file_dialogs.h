// The open and save dialogs as the window uses them: they remember the file
// chosen last, add the default extension, and move the process's working
// folder to the folder of the chosen file.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace widgets {

class FileDialog {
public:
    QString InitialDir = QStringLiteral(".");
    QString Filter;
    QString DefaultExt;
    QString FileName;

    // FileName in UTF-8, as the file calls take paths on every system.
    std::string Utf8FileName() const;

protected:
    bool Finish(const std::optional<QString>& chosen);
};

class OpenDialog : public FileDialog {
public:
    // True when a file was chosen; FileName then holds its path.
    bool Execute();
};

class SaveDialog : public FileDialog {
public:
    bool Execute();
};

}  // namespace widgets
