#include "bookdata/store_folder.h"

#include "bookdata/file.h"

namespace bookdata {

std::string ProgramFolder()
{
    const std::string exe = ExecutablePath();
    return exe.substr(0, exe.find_last_of(kPathSeparators) + 1);
}

std::string StoreFolder(const std::string& programFolder)
{
    // The system's own program folders are not for anyone's purchases, not
    // even when an administrator could write there.
    const bool ownFolder = !IsSystemProgramFolder(programFolder);
    if (ownFolder && (FileExists(programFolder + "sel_book.dat") || IsWritableFolder(programFolder)))
        return programFolder;
    const std::string folder = UserDataFolder() + "Shelvo" + kPathSeparators[0];
    // A folder that cannot be made shows its error when the store is made.
    CreateFoldersQuietly(folder);
    return folder;
}

}  // namespace bookdata
