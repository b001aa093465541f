// How POSIX errors become the error box's numbers.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/textfile.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The path decides the code only for ENOENT: 2 when just the last name is missing, 3 when its
// folder is missing too. A bare relative name such as "relative-missing" has no folder to miss, so
// it gives 2.
TEST(IoCodeFromSystemError, MapsErrnoValues)
{
    TempDir dir;
    struct Case { int err; std::string path; int code; };
    const Case cases[] = {
        {ENOENT, dir.File("missing"), 2},
        {ENOENT, dir.File("nofolder/missing"), 3},
        {ENOENT, "relative-missing", 2},
        {ENOTDIR, dir.File("a/b"), 3},
        {EMFILE, "", 4},  {ENFILE, "", 4},
        {EACCES, "", 5},  {EPERM, "", 5},  {EROFS, "", 5},  {EISDIR, "", 5},
        {ENOSPC, "", 112}, {EDQUOT, "", 112},
        // The rest get Windows' numbers for the same faults.
        {EIO, "", 1117},  {ETXTBSY, "", 32}, {ENAMETOOLONG, "", 206}, {ENXIO, "", 21},
    };
    for (const Case& c : cases) EXPECT_EQ(IoCodeFromSystemError(c.err, c.path), c.code) << c.err << " " << c.path;

    // No other errno may come out as a number the error texts give another
    // meaning (EIO is 5 and ENETDOWN 100 on Linux).
    const std::set<int> ownNumbers = {ENOENT, ENOTDIR, EMFILE, ENFILE, EACCES, EPERM, EROFS, EISDIR};
    for (int err = 1; err < 256; ++err) {
        // These errnos rightly come out as 2, 3, 4 or 5 by the table above, so only the others
        // must keep clear of those numbers.
        if (ownNumbers.count(err)) continue;
        const int code = IoCodeFromSystemError(err, "");
        EXPECT_TRUE(code != 2 && code != 3 && code != 4 && code != 5 && code != 100 && code != 101 && code != 106)
            << "errno " << err << " reads as " << code;
    }
}

TEST(TextWriter, ReadOnlyTargetIsAccessDenied)
{
    TempDir dir;
    std::string target = dir.File("ro.txt");
    WriteBytes(target, "x");
    ::chmod(target.c_str(), 0444);
    if (::geteuid() == 0) target = "/sys/shelvo-test.txt";  // root writes anywhere but here
    try {
        TextWriter writer(target);
        ADD_FAILURE() << "wrote " << target;
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 5);
        EXPECT_STREQ(e.what(), "File access denied");
    }
}

TEST(TextWriter, FullDiskIsReportedOnClose)
{
    if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // The device opens like a file but refuses written bytes with ENOSPC. Opening and WriteLine
    // stand outside the try, so an error raised by either would fail the test: it has to surface
    // in Close.
    TextWriter writer("/dev/full");
    writer.WriteLine("x");
    try {
        writer.Close();
        ADD_FAILURE() << "a write to a full disk passed";
    } catch (const IoError& e) {
        // ENOSPC becomes 112 as in the table above. This code has no wording of its own, so the
        // message carries the number, unlike code 5.
        EXPECT_EQ(e.code(), 112);
        EXPECT_STREQ(e.what(), "I/O error 112");
    }
}
