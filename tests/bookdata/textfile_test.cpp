/*
 * Runs files of known bytes through TextReader, TextWriter and the file functions, and compares
 * the lines, bytes or error codes that come out. Inputs are made with WriteBytes and results read
 * with ReadBytes, both in binary mode, so a CR, LF or Ctrl-Z is neither added nor lost outside the
 * code under test. Each test has its own TempDir, so none depends on what another left behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/textfile.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Eof is asked before each read, so an empty file gives no lines and a final CR LF adds no empty
// one. ReadLine does not fail at the end, so nothing else would stop the loop.
std::vector<std::string> ReadAllLines(const std::string& path)
{
    TextReader reader(path);
    std::vector<std::string> lines;
    while (!reader.Eof()) lines.push_back(reader.ReadLine());
    return lines;
}

}  // namespace

TEST(TextReader, LineRules)
{
    using Lines = std::vector<std::string>;
    struct Case { std::string bytes; Lines lines; };
    // Literals are split after "\x1a" because a following "a" or "b" would be taken as another hex
    // digit. The text with a zero byte needs its length given, or it would end at that byte.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\nc", {"ab", "c"}},        // a lone CR ends nothing and is dropped
        {"a\r\r\nb\r", {"a", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\x1a" "b\r\n", {"a"}},      // Ctrl-Z at a line start ends the file
        {"a\x1a" "b\r\nc", {"a\x1a" "b", "c"}},  // inside a line it is a byte of the line
        {"a\r\n\r\x1a\r\n", {"a", "\x1a"}},      // ... also after a CR that starts the line
        {"\x1a", {}},
        {"\x1a" "a\r\nb", {}},
        {"\xd6\xd0\xce\xc4\r\n", {"\xd6\xd0\xce\xc4"}},
        {std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir.File("f.txt"), c.bytes);
        EXPECT_EQ(ReadAllLines(dir.File("f.txt")), c.lines) << testing::PrintToString(c.bytes);
    }
}

TEST(TextReader, ReadingAtTheEndGivesTheEmptyText)
{
    TempDir dir;
    WriteBytes(dir.File("f.txt"), "only\r\n");
    TextReader reader(dir.File("f.txt"));
    EXPECT_EQ(reader.ReadLine(), "only");
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.ReadLine(), "");
    EXPECT_EQ(reader.ReadLine(), "");
}

TEST(TextReader, LinesLongerThanTheBufferAndManyLines)
{
    TempDir dir;
    const std::string longLine(1 << 20, 'x');  // longer than the read buffer
    std::string bytes = longLine + "\r\n";
    for (int i = 0; i < 100000; ++i) bytes += std::to_string(i) + "\r\n";
    WriteBytes(dir.File("f.txt"), bytes);
    const auto lines = ReadAllLines(dir.File("f.txt"));
    // One long line and 100000 numbered ones; the last, at index 100000, was written for i =
    // 99999. A wrong count stops the test before that index is used.
    ASSERT_EQ(lines.size(), 100001u);
    EXPECT_EQ(lines[0], longLine);
    EXPECT_EQ(lines[100000], "99999");
}

TEST(TextReader, OpenFailuresAreIoErrors)
{
    TempDir dir;
    struct Case { std::string path; int code; const char* text; };
    const Case cases[] = {
        {dir.File("missing.txt"), 2, "File not found"},
        {dir.File("nofolder/missing.txt"), 3, "Invalid filename"},
        {dir.path().string(), 5, "File access denied"},
    };
    for (const Case& c : cases) {
        try {
            TextReader reader(c.path);
            // Reached only if the constructor does not throw; without it a successful open would
            // pass unnoticed.
            ADD_FAILURE() << "opened " << c.path;
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), c.code) << c.path;
            EXPECT_STREQ(e.what(), c.text);
        }
    }
}

TEST(TextWriter, WritesBytesUnchangedThenCrLf)
{
    TempDir dir;
    {
        TextWriter writer(dir.File("out.txt"));
        writer.WriteLine("1");
        writer.WriteLine("\xd6\xd0^^x");
        writer.WriteLine("ends\r\n");  // leaves an empty line behind it
        writer.WriteLine("");
        writer.Close();
    }
    // Three CR LF pairs follow "ends": the one in the text, the one WriteLine adds, and the one of
    // the empty line.
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "1\r\n\xd6\xd0^^x\r\nends\r\n\r\n\r\n");
}

TEST(TextWriter, ReplacesAnExistingFileAndFailsInAMissingFolder)
{
    TempDir dir;
    WriteBytes(dir.File("out.txt"), "old content that is longer");
    // No line is written, so opening and closing alone must empty the old file.
    TextWriter(dir.File("out.txt")).Close();
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), "");
    try {
        TextWriter writer(dir.File("missing/out.txt"));
        ADD_FAILURE();
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 3);
    }
}

TEST(Files, ExistsIsFalseForFolders)
{
    TempDir dir;
    WriteBytes(dir.File("a"), "x");
    EXPECT_TRUE(FileExists(dir.File("a")));
    EXPECT_FALSE(FileExists(dir.File("b")));
    EXPECT_FALSE(FileExists(dir.path().string()));
}

TEST(Files, ReplacementCopiesFilesLongerThanItsBuffer)
{
    TempDir dir;
    std::string big(300000, 'q');
    big += "\r\n\x1a tail";
    WriteBytes(dir.File("from"), big);
    // The target starts out longer than the 300008 bytes of the source, so a tail left over from
    // it would show.
    WriteBytes(dir.File("to"), std::string(500000, 'z'));
    ReplaceFileAtomically(dir.File("from"), dir.File("to"));
    EXPECT_EQ(ReadBytes(dir.File("to")), big);
    EXPECT_THROW(ReplaceFileAtomically(dir.File("missing"), dir.File("to")), IoError);
    EXPECT_EQ(ReadBytes(dir.File("to")), big);  // a failed open touches nothing
}
