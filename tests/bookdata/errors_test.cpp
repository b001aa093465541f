/*
 * Tests how error numbers become the text, code and caption shown to a user. IoError carries the
 * same text as IoErrorText gives, and one raised by opening a file also keeps the system's error.
 * ErrorBoxText and ErrorBoxCaption shape text and title for the message box.
 */
#include <gtest/gtest.h>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "test_support.h"

using namespace bookdata;

TEST(IoErrorText, KnownNumbersAndTheRest)
{
    struct Case { int code; const char* text; };
    const Case cases[] = {
        {2, "File not found"},   {3, "Invalid filename"}, {4, "Too many open files"},
        {5, "File access denied"}, {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32"}, {112, "I/O error 112"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IoErrorText(c.code), c.text);
        EXPECT_EQ(IoError(c.code).code(), c.code);
        EXPECT_STREQ(IoError(c.code).what(), c.text);
    }
}

// The number shown is Windows'; the system's own error stays with it, the
// one that number was made from.
TEST(IoError, KeepsTheSystemsOwnError)
{
    testing_support::TempDir dir;
    // The first path lacks only the file, the second its folder too. On a POSIX system both give
    // ENOENT, so the system's number alone cannot tell 2 from 3, and the path is passed with it.
    for (const auto& [path, code] : {std::pair{dir.File("missing"), 2}, std::pair{dir.File("no/missing"), 3}}) {
        try {
            InFile in(path);
            ADD_FAILURE() << "opened " << path;
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), code) << path;
            EXPECT_NE(e.systemError(), 0) << path;
            EXPECT_EQ(IoCodeFromSystemError(e.systemError(), path), code) << path;
        }
    }
    EXPECT_EQ(IoError(IoCode::InUse, 0).code(), 32);
    EXPECT_EQ(IoError(IoCode::DiskFull, 28).systemError(), 28);
}

TEST(ErrorBox, TextGetsAFullStopAfterBytesAboveIt)
{
    // A full stop is added when the last byte, taken as unsigned, is greater than ".": "2" is 0x32
    // against 0x2E.
    EXPECT_EQ(ErrorBoxText("File not found"), "File not found.");
    EXPECT_EQ(ErrorBoxText("I/O error 32"), "I/O error 32.");
    EXPECT_EQ(ErrorBoxText("'' is not a valid integer value"), "'' is not a valid integer value.");
    EXPECT_EQ(ErrorBoxText("Done."), "Done.");
    EXPECT_EQ(ErrorBoxText("Wait-"), "Wait-");  // "-" sorts before "."
    EXPECT_EQ(ErrorBoxText("Why!"), "Why!");
    EXPECT_EQ(ErrorBoxText(""), "");
    EXPECT_EQ(ErrorBoxText("出错"), "出错.");  // UTF-8, whose last byte sorts after "." as well
}

TEST(ErrorBox, CaptionFromTheExecutableName)
{
    EXPECT_EQ(ErrorBoxCaption("/opt/shelvo/Shelvo"), "Shelvo");
    EXPECT_EQ(ErrorBoxCaption("C:\\Program Files\\SHELVO.EXE"), "Shelvo");
    // The name is cut at its first dot, once the folders are removed.
    EXPECT_EQ(ErrorBoxCaption("/x/my.tool.exe"), "my");
    EXPECT_EQ(ErrorBoxCaption("BookFair"), "Bookfair");
    EXPECT_EQ(ErrorBoxCaption("/a.b/Prog"), "Prog");
    // The literal is split because the escape would otherwise swallow A and B as further
    // hexadecimal digits.
    EXPECT_EQ(ErrorBoxCaption("/x/\xb0" "AB"), "\xb0" "Ab");  // the first character is two bytes
}
