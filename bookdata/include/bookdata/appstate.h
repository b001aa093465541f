// What the program remembers between commands, apart from its files.
#pragma once

#include <cstdint>
#include <string>

namespace bookdata {

struct AppState {
    std::string DataFileName;    // holdings file as chosen; empty until then
    std::string SelBookFile;     // the selection store sel_book.dat
    std::string SelBookTmpFile;  // its scratch copy sel_book.tmp
    bool EditIsAdd = false;      // the entry panel adds (true) or modifies
    std::string ListMode;        // last selection listing: "ISBN", "NAME", "ALL"
    bool SearchByIsbn = false;   // the last search was by book number
    std::int32_t LastNum = 0;    // copies of the last confirmed entry
};

// The one instance, all zero when the program is loaded.
extern AppState appState;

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
