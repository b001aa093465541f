/*
 * Copies, replaces, stamps and reads real files in a temporary folder and compares the bytes left
 * behind. A new version is first written at ReplacementPath and then takes the target's place, so
 * the tests look at both paths: the target must be wholly old or wholly new, and the replacement
 * must be gone. Stamps are compared across such changes to show that each one is noticed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::PathOf;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(ReplaceFileAtomically, CopiesEveryByteOverTheTarget)
{
    TempDir dir;
    // The length is given because the literal holds a zero byte, which would end it early. The CR
    // LF, Ctrl-Z and 0xFF would show a copy made in text mode.
    const std::string bytes("a\0b\r\n\x1a\xff", 7);
    WriteBytes(dir.File("from"), bytes);
    // Far longer than the 7 new bytes, so a target overwritten without being cut short would show
    // its old tail.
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

    // The inner folder keeps the target from being empty, so a file cannot take its place. The
    // error is 5, and the finished replacement has to be cleaned up.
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
        // A missing target folder gives 3, where the missing source above gave 2.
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
    // `out` is destroyed as the exception leaves the lambda, so the half-written file is no longer
    // held open when WriteByReplacement removes it.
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

// A file changed in place, replaced, truncated or removed gets another stamp.
TEST(StampOf, TellsEveryChangeOfTheFile)
{
    TempDir dir;
    const std::string path = dir.File("\xe9\xa6\x86\xe8\x97\x8f.txt");  // 馆藏.txt
    WriteBytes(path, "abcdef");
    const auto first = StampOf(path);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 6u);
    EXPECT_EQ(StampOf(path), first);

    const auto time = std::filesystem::last_write_time(PathOf(path));
    WriteBytes(path, "ABCDEF");  // the same size, written in the same clock tick maybe
    // Size and file stay the same here, so the time alone must tell the change, down to one
    // microsecond.
    std::filesystem::last_write_time(PathOf(path), time + std::chrono::microseconds(1));
    const auto changed = StampOf(path);
    ASSERT_TRUE(changed);
    EXPECT_NE(changed, first);
    // Writing in place keeps the file's identity; only a replacement brings in another file.
    EXPECT_EQ(changed->file, first->file);

    WriteBytes(dir.File("new"), "abcdef");
    ReplaceFileAtomically(dir.File("new"), path);
    EXPECT_NE(StampOf(path), changed);
    const auto replaced = StampOf(path);
    std::filesystem::resize_file(PathOf(path), 3);
    EXPECT_NE(StampOf(path), replaced);

    std::filesystem::remove(PathOf(path));
    EXPECT_FALSE(StampOf(path));
    EXPECT_FALSE(StampOf(testing_support::Utf8Of(dir.path())));
}

TEST(ReadWholeFile, EveryByteUpToTheLargestTakenAndNoMore)
{
    TempDir dir;
    const std::string bytes("a\0b\r\n\x1a\xff", 7);
    WriteBytes(dir.File("f"), bytes);
    // Starts as true so that the check shows ReadWholeFile clearing it.
    bool grew = true;
    EXPECT_EQ(ReadWholeFile(dir.File("f"), 7, &grew), bytes);
    EXPECT_FALSE(grew);
    EXPECT_EQ(ReadWholeFile(dir.File("f"), 6, &grew), std::nullopt);
    EXPECT_FALSE(grew);  // too large from the start
    WriteBytes(dir.File("empty"), "");
    // An empty file fits a limit of 0 and gives an empty string, which is not the nullopt of a
    // file that is too large.
    EXPECT_EQ(ReadWholeFile(dir.File("empty"), 0), std::string());
    EXPECT_THROW(ReadWholeFile(dir.File("missing"), 10), IoError);
}
