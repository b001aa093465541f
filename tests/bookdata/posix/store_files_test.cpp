// The store, its scratch copy and the files the user names, when links,
// pipes or a full disk are in the way.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "bookdata/errors.h"
#include "bookdata/export.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

const std::string kRecords = "3\r\n1^^a^^T^^P^^1.00^^1\r\n2^^b^^T^^P^^1.00^^1\r\n";

int CodeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const IoError& e) {
        return e.code();
    }
    return 0;
}

bool IsLink(const std::string& path) { return std::filesystem::is_symlink(path); }

}  // namespace

// A scratch copy that is the store under another name must never be written:
// that would empty the store. Every change refuses it as a file in use.
TEST(StoreFiles, ScratchCopyThatIsALinkToTheStoreIsNeverWritten)
{
    for (const bool symbolic : {true, false}) {
        TempDir dir;
        const std::string store = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
        WriteBytes(store, kRecords);
        if (symbolic)
            ASSERT_EQ(::symlink("sel_book.dat", tmp.c_str()), 0);
        else
            ASSERT_EQ(::link(store.c_str(), tmp.c_str()), 0);
        EXPECT_EQ(CodeOf([&] { SaveSelectionEntry(store, tmp, "c", "T", "P", 1, 1, kNewEntry); }), 32);
        EXPECT_EQ(CodeOf([&] { DeleteSelectionEntry(store, tmp, 1); }), 32);
        EXPECT_EQ(CodeOf([&] { ResetSelection(store, tmp); }), 32);
        EXPECT_EQ(ReadBytes(store), kRecords) << (symbolic ? "symbolic link" : "hard link");
    }
}

// A store that is a link keeps being one: the changes go to the file it
// points to, also when that is in another folder.
TEST(StoreFiles, StoreThatIsALinkIsChangedWhereItPoints)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "elsewhere");
    const std::string real = dir.File("elsewhere/purchases.dat");
    const std::string store = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
    WriteBytes(real, kRecords);
    ASSERT_EQ(::symlink("elsewhere/purchases.dat", store.c_str()), 0);

    EXPECT_EQ(SaveSelectionEntry(store, tmp, "c", "T", "P", 1, 1, kNewEntry), 3);
    DeleteSelectionEntry(store, tmp, 1);
    EXPECT_TRUE(IsLink(store));
    EXPECT_EQ(ReadBytes(real), "4\r\n2^^b^^T^^P^^1.00^^1\r\n3^^c^^T^^P^^1.00^^1\r\n");
    ResetSelection(store, tmp);
    EXPECT_TRUE(IsLink(store));
    EXPECT_EQ(ReadBytes(real), "1\r\n");
    EXPECT_FALSE(std::filesystem::exists(real + ".new"));

    // A link to a store not made yet: the first start makes it there.
    std::filesystem::remove(real);
    EXPECT_FALSE(ComputeTotals(store).has_value());
    EXPECT_TRUE(IsLink(store));
    EXPECT_EQ(ReadBytes(real), "1\r\n");

    // And the list cannot be exported onto it through either name.
    WriteBytes(real, kRecords);
    for (const std::string& target : {store, real}) {
        EXPECT_EQ(CodeOf([&] { ExportSelection(ExportFormat::Html, store, target, "t", "d", tmp); }), 32);
        EXPECT_EQ(ReadBytes(real), kRecords);
    }
}

// A pipe chosen as the holdings file or the export's target is refused at
// once: reading or writing it would wait until another program opens it.
TEST(StoreFiles, PipesAreRefusedAtOnce)
{
    TempDir dir;
    const std::string pipe = dir.File("pipe"), store = dir.File("sel_book.dat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    WriteBytes(store, kRecords);
    EXPECT_EQ(CodeOf([&] { IsHoldingsFile(pipe); }), 5);
    EXPECT_EQ(CodeOf([&] { LookupHoldings(pipe, HoldingsSearch::ByTitlePart, "a", [](const HoldingsRow&) {}); }), 5);
    EXPECT_EQ(CodeOf([&] { ExportSelection(ExportFormat::Csv, store, pipe, "t", "d"); }), 5);
}

// A write that fails while the store is made or emptied (the file size
// limit stands in for a full disk) leaves the store as it was, or absent,
// and no replacement file behind.
TEST(StoreFiles, FailedFirstStartOrResetLeavesNoHalfFile)
{
    TempDir dir;
    const std::string store = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
    WriteBytes(dir.File("kept.dat"), kRecords);
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = before;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
    const int firstStart = CodeOf([&] { ComputeTotals(store); });
    const bool storeMade = std::filesystem::exists(store);
    std::filesystem::rename(dir.File("kept.dat"), store);
    const int reset = CodeOf([&] { ResetSelection(store, tmp); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(firstStart, 223);  // "file too large", as Windows numbers it
    EXPECT_FALSE(storeMade);
    EXPECT_EQ(reset, 223);
    EXPECT_EQ(ReadBytes(store), kRecords);
    for (const std::string& file : {store, tmp})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(ReplacementPath(file)))) << file;
}

// Nothing but the store's own file is written through a replacement's name:
// a leftover replacement that is a link (to the store, or to a device) is
// removed, not written through; a scratch copy that leads to a device is
// refused.
TEST(StoreFiles, ReplacementNamesAreNeverWrittenThrough)
{
    TempDir dir;
    const std::string store = dir.File("sel_book.dat"), tmp = dir.File("sel_book.tmp");
    WriteBytes(store, kRecords);
    ASSERT_EQ(::symlink("sel_book.dat", ReplacementPath(store).c_str()), 0);
    EXPECT_EQ(SaveSelectionEntry(store, tmp, "c", "T", "P", 1, 1, kNewEntry), 3);
    EXPECT_FALSE(IsLink(store));
    EXPECT_EQ(ReadBytes(store), "4\r\n1^^a^^T^^P^^1.00^^1\r\n2^^b^^T^^P^^1.00^^1\r\n3^^c^^T^^P^^1.00^^1\r\n");

    // A FIFO standing for a device: a reset must not replace it, a save not
    // wait for it.
    ASSERT_EQ(::mkfifo(dir.File("device").c_str(), 0600), 0);
    std::filesystem::remove(tmp);
    ASSERT_EQ(::symlink("device", tmp.c_str()), 0);
    const std::string before = ReadBytes(store);
    EXPECT_EQ(CodeOf([&] { ResetSelection(store, tmp); }), 5);
    EXPECT_EQ(CodeOf([&] { SaveSelectionEntry(store, tmp, "d", "T", "P", 1, 1, kNewEntry); }), 5);
    EXPECT_EQ(ReadBytes(store), before);
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("device")));
}

// Programs reaching the store through a link and by its own name take the
// same lock.
TEST(StoreFiles, LinkedAndDirectNamesShareTheLock)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "a");
    const std::string store = dir.File("sel_book.dat"), linked = dir.File("a/sel_book.dat");
    WriteBytes(store, kRecords);
    ASSERT_EQ(::symlink("../sel_book.dat", linked.c_str()), 0);
    const FileLock held(StoreLockPath(store), std::chrono::milliseconds(0));
    EXPECT_TRUE(SameFile(StoreLockPath(linked), StoreLockPath(store)));
}

TEST(StoreFiles, AProgramThatDiesLetsGoOfItsPresence)
{
    TempDir dir;
    const std::string path = dir.File("sel_book.dat.inuse");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const PresenceMark mark(path);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const PresenceMark mine(path);
    EXPECT_TRUE(mine.OthersPresent());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(mine.OthersPresent());
    ::close(ready[0]);
    ::close(ready[1]);
}
