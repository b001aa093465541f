/*
 * Checks that a new AppState starts empty and zero, and that ProgramFolder follows the
 * executable's path, not the working folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "bookdata/appstate.h"
#include "bookdata/file.h"

using namespace bookdata;

TEST(AppState, ZeroAtLoad)
{
    const AppState fresh;
    EXPECT_TRUE(fresh.DataFileName.empty());
    EXPECT_TRUE(fresh.SelBookFile.empty());
    EXPECT_TRUE(fresh.SelBookTmpFile.empty());
    EXPECT_FALSE(fresh.EditIsAdd);
    EXPECT_TRUE(fresh.ListMode.empty());
    EXPECT_FALSE(fresh.SearchByIsbn);
    EXPECT_EQ(fresh.LastNum, 0);
}

TEST(ProgramFolder, IsTheExecutablesFolderWhateverTheWorkingFolder)
{
    const std::string before = ProgramFolder();
    ASSERT_FALSE(before.empty());
    EXPECT_NE(std::string(kPathSeparators).find(before.back()), std::string::npos);
    EXPECT_TRUE(FileExists(ExecutablePath()));
    // rfind from 0 matches only a prefix: the executable's path must begin with the folder.
    EXPECT_EQ(ExecutablePath().rfind(before, 0), 0u);

    const auto working = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    // EXPECT, not ASSERT: a mismatch must still reach the next line, which restores the
    // process-wide working folder.
    EXPECT_EQ(ProgramFolder(), before);
    std::filesystem::current_path(working);
}
