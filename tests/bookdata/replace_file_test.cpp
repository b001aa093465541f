#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(ReplaceFileAtomically, CopiesEveryByteOverTheTarget)
{
    TempDir dir;
    const std::string bytes("a\0b\r\n\x1a\xff", 7);
    WriteBytes(dir.File("from"), bytes);
    WriteBytes(dir.File("to"), std::string(100000, 'x'));
    ReplaceFileAtomically(dir.File("from"), dir.File("to"));
    EXPECT_EQ(ReadBytes(dir.File("to")), bytes);
    EXPECT_EQ(ReadBytes(dir.File("from")), bytes);
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(dir.File("to"))));

    ReplaceFileAtomically(dir.File("from"), dir.File("new"));
    EXPECT_EQ(ReadBytes(dir.File("new")), bytes);
}

TEST(ReplaceFileAtomically, FailuresLeaveTheTargetAndNoReplacement)
{
    TempDir dir;
    WriteBytes(dir.File("from"), "new");
    WriteBytes(dir.File("to"), "old");

    try {
        ReplaceFileAtomically(dir.File("missing"), dir.File("to"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_EQ(ReadBytes(dir.File("to")), "old");

    std::filesystem::create_directories(dir.File("folder/inside"));
    try {
        ReplaceFileAtomically(dir.File("from"), dir.File("folder"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 5);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder/inside")));
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(dir.File("folder"))));

    try {
        ReplaceFileAtomically(dir.File("from"), dir.File("nofolder/to"));
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 3);
    }
}

// Any writer's own file, made at the replacement's path: committed when the
// writer returns, gone with the target untouched when it throws.
TEST(WriteByReplacement, CommitsWhatTheWriterMadeOrNothing)
{
    TempDir dir;
    WriteBytes(dir.File("to"), "old");
    const auto writeHalfThenFail = [](const std::string& replacement) {
        OutFile out(replacement, NewFile{});
        out.Write("half", 4);
        throw std::runtime_error("the writer's own failure");
    };
    EXPECT_THROW(WriteByReplacement(dir.File("to"), writeHalfThenFail), std::runtime_error);
    EXPECT_EQ(ReadBytes(dir.File("to")), "old");
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(dir.File("to"))));

    WriteByReplacement(dir.File("to"), [](const std::string& replacement) {
        OutFile out(replacement, NewFile{});
        out.Write("new", 3);
        out.Sync();
        out.Close();
    });
    EXPECT_EQ(ReadBytes(dir.File("to")), "new");
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(dir.File("to"))));
}
