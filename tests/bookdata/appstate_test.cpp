#include <gtest/gtest.h>

#include <unistd.h>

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
    EXPECT_EQ(before.back(), '/');
    EXPECT_TRUE(FileExists(ExecutablePath()));
    EXPECT_EQ(ExecutablePath().rfind(before, 0), 0u);

    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(ProgramFolder(), before);
    ASSERT_EQ(::chdir(cwd), 0);
}
