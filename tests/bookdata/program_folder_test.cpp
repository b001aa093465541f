/*
 * Checks that the program's folder is taken from the executable's path, by asking for it before
 * and after the working folder changes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "bookdata/store_folder.h"
#include "bookdata/file.h"

using namespace bookdata;

TEST(ProgramFolder, IsTheExecutablesFolderWhateverTheWorkingFolder)
{
    const std::string before = ProgramFolder();
    ASSERT_FALSE(before.empty());
    EXPECT_NE(std::string(kPathSeparators).find(before.back()), std::string::npos);
    EXPECT_TRUE(FileExists(ExecutablePath()));
    EXPECT_EQ(ExecutablePath().rfind(before, 0), 0u);

    const auto working = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    EXPECT_EQ(ProgramFolder(), before);
    // The working folder belongs to the whole process, so it is put back for later tests.
    std::filesystem::current_path(working);
}
