// The holdings file and the vendor's catalogue chosen last, kept in the
// user's settings (never beside the store) so that the open dialogs offer
// them again at the next start: Enter, Enter reloads.
#pragma once

#include <string>

#include "widgets/file_dialogs.h"

namespace remembered {

enum class File { Holdings, Catalogue };

// Lets `dialog` open in the folder of the file chosen last, that file
// selected; only the folder when the file is gone; nothing changes when
// neither is there or nothing was chosen yet.
void Offer(File file, widgets::FileDialog& dialog);

// Keeps `utf8Path` as the file chosen last. Settings that cannot be written
// are passed over: the dialogs then open as on a first start.
void Remember(File file, const std::string& utf8Path);

}  // namespace remembered
