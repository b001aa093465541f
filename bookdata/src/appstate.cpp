#include "bookdata/appstate.h"

#include "bookdata/file.h"

namespace bookdata {

AppState appState;

std::string ProgramFolder()
{
    const std::string exe = ExecutablePath();
    return exe.substr(0, exe.find_last_of(kPathSeparators) + 1);
}

}  // namespace bookdata
