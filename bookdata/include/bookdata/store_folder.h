// Where the program and its selection store live.
#pragma once

#include <string>

namespace bookdata {

// Folder of the running executable, ending with its separator.
std::string ProgramFolder();

// The folder the selection store lives in, ending with its separator: the
// program's folder when the store is there already or the folder may be
// written (a folder on the desktop or a USB stick) and it is none of the
// system's program folders (/usr/bin, C:\Program Files); otherwise the user's own
// data folder for Shelvo, made when missing ($XDG_DATA_HOME/Shelvo or
// ~/.local/share/Shelvo; %LOCALAPPDATA%\Shelvo on Windows). A store is never
// moved or copied.
std::string StoreFolder(const std::string& programFolder);

}  // namespace bookdata
