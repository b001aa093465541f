#include "bookdata/selection_update.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/text.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

std::string Lines(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

class SelectionUpdateTest : public testing::Test {
protected:
    void Store(const std::string& bytes) { WriteBytes(store, bytes); }
    std::int32_t Save(const std::string& isbn, const std::string& title = "T", double price = 1,
                      std::int32_t copies = 1, std::optional<std::int32_t> replace = kNewEntry)
    {
        return SaveSelectionEntry(store, tmp, isbn, title, "P", price, copies, replace);
    }
    // After every completed change the scratch copy holds the store's text.
    void ExpectStore(const std::string& expected)
    {
        EXPECT_EQ(ReadBytes(store), expected);
        EXPECT_EQ(ReadBytes(tmp), expected);
    }

    TempDir dir;
    std::string store = dir.File("sel_book.dat");
    std::string tmp = dir.File("sel_book.tmp");
};

}  // namespace

TEST_F(SelectionUpdateTest, SavesTrimmedEntriesUnderTheCounter)
{
    Store("1\r\n");
    EXPECT_EQ(SaveSelectionEntry(store, tmp, " 9787111111111\t", "  T ", "P\r\n", 12.5, 3, kNewEntry), 1);
    ExpectStore(Lines({"2", "1^^9787111111111^^T^^P^^12.50^^3"}));

    EXPECT_EQ(Save("9787111111111", "T", 12.5, 3), 2);  // duplicates are allowed, newer after older
    ExpectStore(Lines({"3", "1^^9787111111111^^T^^P^^12.50^^3", "2^^9787111111111^^T^^P^^12.50^^3"}));

    Store("1\r\n");
    EXPECT_EQ(SaveSelectionEntry(store, tmp, "", "", "", 0, 0, kNewEntry), 1);
    ExpectStore(Lines({"2", "1^^^^^^^^0.00^^0"}));
}

TEST_F(SelectionUpdateTest, FormatsPriceAndCopies)
{
    struct Case {
        double price;
        std::int32_t copies;
        std::string tail;
    };
    const Case cases[] = {
        {12.5, 7, "12.50^^7"}, {3, 1, "3.00^^1"},     {-3, -2, "-3.00^^-2"},
        {0.125, 0, "0.13^^0"}, {2.675, 1, "2.67^^1"}, {-0.001, 1, "0.00^^1"},
    };
    for (const Case& c : cases) {
        Store("4\r\n");
        Save("a", "T", c.price, c.copies);
        ExpectStore(Lines({"5", "4^^a^^T^^P^^" + c.tail}));
    }
}

TEST_F(SelectionUpdateTest, InsertsBeforeTheFirstLaterBookNumber)
{
    const std::vector<std::string> records = {
        "3^^^^Empty^^P^^1.00^^1",
        "4^^ 9787111111111^^Blank^^P^^1.00^^1",  // compared as stored, blank included
        "5^^7111111111^^Ten^^P^^1.00^^1",
        "6^^7111111111000^^Thirteen^^P^^1.00^^1",
        "7^^978711111111X^^Upper^^P^^1.00^^1",
        "8^^978711111111x^^Lower^^P^^1.00^^1",
    };
    struct Case {
        std::string isbn;
        std::size_t position;
    };
    const Case cases[] = {
        {"", 1},               // after the records without a book number
        {"0", 2},              // after " 978...": a stored blank is not trimmed
        {"711111111", 2},      // a prefix sorts first
        {"7111111111", 3},     // equal numbers in the order of writing
        {"7111111111000", 4},  // a 10-byte number sorts before the 13-byte one it begins
        {" 978711111111W ", 4},
        {"978711111111X", 5},  // X before x
        {"978711111111x", 6},
        {"\xb0\xa1", 6},  // 啊: bytes compare unsigned
    };
    for (const Case& c : cases) {
        Store(Lines({"20"}) + Lines(records));
        EXPECT_EQ(Save(c.isbn, "New"), 20);
        std::vector<std::string> expected = records;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.position),
                        "20^^" + std::string(TrimView(c.isbn)) + "^^New^^P^^1.00^^1");
        expected.insert(expected.begin(), "21");
        ExpectStore(Lines(expected));
    }
}

TEST_F(SelectionUpdateTest, ReplacesUnderANewNumberAtItsSortedPlace)
{
    struct Case {
        std::string name;
        std::vector<std::string> before;
        std::int32_t replace;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"moves",
         {"9", "2^^a^^A^^P^^1.00^^1", "5^^b^^B^^P^^1.00^^1", "7^^d^^D^^P^^1.00^^1"},
         5,
         {"10", "2^^a^^A^^P^^1.00^^1", "7^^d^^D^^P^^1.00^^1", "9^^e^^New^^P^^1.00^^1"}},
        {"every record with the number",
         {"9", "5^^a^^A^^P^^1.00^^1", "6^^f^^F^^P^^1.00^^1", "05^^g^^G^^P^^1.00^^1"},
         5,
         {"10", "9^^e^^New^^P^^1.00^^1", "6^^f^^F^^P^^1.00^^1"}},
        {"no match adds", {"9", "2^^a^^A^^P^^1.00^^1"}, 42, {"10", "2^^a^^A^^P^^1.00^^1", "9^^e^^New^^P^^1.00^^1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(Lines(c.before));
        EXPECT_EQ(Save("e", "New", 1, 1, c.replace), 9);
        ExpectStore(Lines(c.after));
    }

    // A hand-edited counter below 1 hands out -1 and 0 like any number: an
    // add never takes a record for the one it replaces.
    Store(Lines({"-2"}));
    for (const std::int32_t expected : {-2, -1, 0, 1}) EXPECT_EQ(Save("a", IntToStr(expected)), expected);
    ExpectStore(Lines({"2", "-2^^a^^-2^^P^^1.00^^1", "-1^^a^^-1^^P^^1.00^^1", "0^^a^^0^^P^^1.00^^1",
                       "1^^a^^1^^P^^1.00^^1"}));
}

TEST_F(SelectionUpdateTest, DeletesEveryRecordWithTheNumberAndKeepsTheCounter)
{
    struct Case {
        std::string name;
        std::vector<std::string> before;
        std::int32_t number;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {"duplicates",
         {"9", "5^^a^^A^^P^^1.00^^1", "6^^b^^B^^P^^1.00^^1", " 5^^c^^C^^P^^1.00^^1"},
         5,
         {"9", "6^^b^^B^^P^^1.00^^1"}},
        {"no match", {"9", "6^^b^^B^^P^^1.00^^1"}, 5, {"9", "6^^b^^B^^P^^1.00^^1"}},
        {"counter copied unconverted", {"abc", "6^^b^^B^^P^^1.00^^1"}, 6, {"abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store(Lines(c.before));
        DeleteSelectionEntry(store, tmp, c.number);
        ExpectStore(Lines(c.after));
    }

    Store(Lines({"7", "6^^b^^B^^P^^1.00^^1"}));
    DeleteSelectionEntry(store, tmp, 6);
    ExpectStore("7\r\n");
    EXPECT_EQ(Save("x"), 7);
}

TEST_F(SelectionUpdateTest, MalformedLineLeavesTheStoreUnchanged)
{
    // Enough records before the bad line that the scratch copy is partly
    // written when the change stops.
    std::vector<std::string> many = {"5000"};
    for (int i = 1; i <= 3000; ++i) many.push_back(std::to_string(i) + "^^9787111111111^^T^^P^^1.00^^1");
    const std::string head = Lines(many);

    struct Case {
        std::string store;
        bool save;
        std::string error;
    };
    const Case cases[] = {
        {head + "\r\n", true, "'' is not a valid integer value"},
        {head + "garbage\r\n", true, "'' is not a valid integer value"},
        {head + "1a^^a^^T^^P^^1.00^^1\r\n", true, "'1a' is not a valid integer value"},
        {head + "\r\n", false, "'' is not a valid integer value"},
        {head + "1 ^^a^^T^^P^^1.00^^1\r\n", false, "'1 ' is not a valid integer value"},
        {"", true, "'' is not a valid integer value"},
        {"abc\r\n1^^a^^T^^P^^1.00^^1\r\n", true, "'abc' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Store(c.store);
        try {
            if (c.save)
                Save("9787111111111");
            else
                DeleteSelectionEntry(store, tmp, 2);
            ADD_FAILURE() << "no error";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        EXPECT_TRUE(ReadBytes(store) == c.store) << "the store was changed";
    }
    // The scratch copy holds what was written before the bad line.
    Store(head + "\r\n");
    EXPECT_THROW(DeleteSelectionEntry(store, tmp, 2), ConvertError);
    std::vector<std::string> kept = many;
    kept.erase(kept.begin() + 2);
    EXPECT_TRUE(ReadBytes(tmp) == Lines(kept));
}

TEST_F(SelectionUpdateTest, FileErrorsLeaveTheStoreUnchanged)
{
    const std::string records = Lines({"3", "1^^a^^T^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1"});

    // No store: the scratch copy is not touched.
    WriteBytes(tmp, "old");
    try {
        Save("a");
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_THROW(DeleteSelectionEntry(store, tmp, 1), IoError);
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_EQ(ReadBytes(tmp), "old");

    // The scratch copy cannot be created.
    std::filesystem::remove(tmp);
    std::filesystem::create_directory(tmp);
    Store(records);
    EXPECT_THROW(Save("a"), IoError);
    EXPECT_THROW(DeleteSelectionEntry(store, tmp, 1), IoError);
    EXPECT_EQ(ReadBytes(store), records);
}

TEST_F(SelectionUpdateTest, FailedReplacementOfTheStoreRaises)
{
    const std::string records = Lines({"3", "1^^a^^T^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1"});
    Store(records);
    // A folder where the replacement file would be written.
    std::filesystem::create_directories(ReplacementPath(store) + "/inside");
    EXPECT_THROW(Save("c"), IoError);
    EXPECT_THROW(DeleteSelectionEntry(store, tmp, 1), IoError);
    EXPECT_THROW(ResetSelection(store, tmp), IoError);
    EXPECT_EQ(ReadBytes(store), records);
}

TEST_F(SelectionUpdateTest, LeftoverReplacementFileIsReplaced)
{
    Store("1\r\n");
    WriteBytes(ReplacementPath(store), "half a store from a change that was interrupted");
    EXPECT_EQ(Save("a"), 1);
    ExpectStore(Lines({"2", "1^^a^^T^^P^^1.00^^1"}));
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(store)));
}

TEST_F(SelectionUpdateTest, RefusesTextsThatWouldBreakTheRecord)
{
    struct Case {
        std::string isbn, title, publisher;
    };
    const Case refused[] = {
        {"978^^1", "T", "P"},
        {"9787111111111", "a\rb", "P"},
        {"9787111111111", "a\nb", "P"},
        {"9787111111111", "T", "P^"},
        {"978^ ", "T", "P"},              // ends with "^" once trimmed
        {"9787111111111", "\x81^", "P"},  // 乛: a character whose second byte is "^"
        {"9787111111111", "\x81^^", "P"},
        {"9787111111111", "a\x1a" "b", "P"},  // Ctrl-Z ends a text file
        {"9787111111111", "T", "abc\xb0"},    // half a character
    };
    Store("1\r\n");
    for (const Case& c : refused) {
        SCOPED_TRACE(c.isbn + "|" + c.title + "|" + c.publisher);
        EXPECT_THROW(SaveSelectionEntry(store, tmp, c.isbn, c.title, c.publisher, 1, 1, kNewEntry),
                     UnstorableTextError);
        EXPECT_EQ(ReadBytes(store), "1\r\n");
        EXPECT_FALSE(std::filesystem::exists(tmp));
    }
    try {
        SaveSelectionEntry(store, tmp, "a", "b^^c", "d", 1, 1, kNewEntry);
        ADD_FAILURE() << "no error";
    } catch (const UnstorableTextError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The title cannot be stored: it contains ^^, a line break or Ctrl-Z, or ends with ^ or half a "
                  "character");
    }
    // A price too large for a double would be written as INF.
    EXPECT_THROW(SaveSelectionEntry(store, tmp, "a", "b", "c", HUGE_VAL, 1, kNewEntry), ConvertError);
    EXPECT_EQ(ReadBytes(store), "1\r\n");

    // Near misses are stored as they are, and the store can still be totalled.
    SaveSelectionEntry(store, tmp, "^978", "a^b \x81^x", "^P\r\n", 1, 2, kNewEntry);
    ExpectStore(Lines({"2", "1^^^978^^a^b \x81^x^^^P^^1.00^^2"}));
    const auto totals = ComputeTotals(store);
    ASSERT_TRUE(totals.has_value());
    EXPECT_EQ(totals->Copies, 2);
}

TEST_F(SelectionUpdateTest, ResetKeepsTheSelectionInTheScratchCopy)
{
    const std::string records = Lines({"3", "1^^a^^T^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1"});
    Store(records);
    WriteBytes(tmp, "stale");
    ResetSelection(store, tmp);
    EXPECT_EQ(ReadBytes(store), "1\r\n");
    EXPECT_EQ(ReadBytes(tmp), records);
    EXPECT_EQ(Save("z"), 1);
}

TEST_F(SelectionUpdateTest, ResetWithBackupKeepsEveryEarlierStoreUnderAFreeName)
{
    const std::string first = Lines({"3", "1^^a^^T^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^2"});
    Store(first);
    EXPECT_EQ(SelectionBackupPath(store, "20261215-0930"), dir.File("sel_book.20261215-0930.bak"));
    EXPECT_EQ(BackUpAndResetSelection(store, tmp, "20261215-0930"), dir.File("sel_book.20261215-0930.bak"));
    EXPECT_EQ(ReadBytes(dir.File("sel_book.20261215-0930.bak")), first);
    EXPECT_EQ(ReadBytes(store), "1\r\n");
    EXPECT_EQ(ReadBytes(tmp), first);

    // A second reset in the same minute, and a folder in the way of a third
    // name, never write over a backup.
    const std::string second = Lines({"2", "1^^c^^T^^P^^1.00^^1"});
    Store(second);
    std::filesystem::create_directories(dir.File("sel_book.20261215-0930-2.bak"));
    EXPECT_EQ(BackUpAndResetSelection(store, tmp, "20261215-0930"), dir.File("sel_book.20261215-0930-3.bak"));
    EXPECT_EQ(ReadBytes(dir.File("sel_book.20261215-0930.bak")), first);
    EXPECT_EQ(ReadBytes(dir.File("sel_book.20261215-0930-3.bak")), second);
    EXPECT_EQ(ReadBytes(store), "1\r\n");

    // The backup brought back by copying it over the store is the store.
    // Bringing a backup back is a plain copy over a removed store.
    std::filesystem::remove(store);
    std::filesystem::copy_file(dir.File("sel_book.20261215-0930.bak"), store);
    EXPECT_EQ(ComputeTotals(store)->Copies, 3);
    EXPECT_EQ(Save("d"), 3);
}

TEST_F(SelectionUpdateTest, ResetWhoseBackupCannotBeWrittenKeepsTheStore)
{
    const std::string records = Lines({"3", "1^^a^^T^^P^^1.00^^1"});
    Store(records);
    WriteBytes(tmp, "earlier");
    // The backup's name leads into a folder that does not exist.
    EXPECT_THROW(BackUpAndResetSelection(store, tmp, "missing/0930"), IoError);
    EXPECT_EQ(ReadBytes(store), records);
    EXPECT_EQ(ReadBytes(tmp), "earlier");
}

TEST_F(SelectionUpdateTest, ResetThatCannotSaveTheSelectionKeepsTheStore)
{
    const std::string records = Lines({"3", "1^^a^^T^^P^^1.00^^1"});
    Store(records);
    std::filesystem::create_directories(tmp + "/inside");
    EXPECT_THROW(ResetSelection(store, tmp), IoError);
    EXPECT_EQ(ReadBytes(store), records);
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(tmp)));

    std::filesystem::remove_all(tmp);
    std::filesystem::remove(store);
    try {
        ResetSelection(store, tmp);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

TEST(IsStorableText, RefusesWhatWouldBreakARecord)
{
    struct Case { std::string text; bool storable; };
    const Case cases[] = {
        {"", true},           {"  ", true},          {"9787111111111", true}, {"a^b", true},
        {" x^ ", false},      {"a^^b", false},       {"a\nb", false},         {"a\rb", false},
        {"\x81^", false},     {"a\r\n", true},       {"^", false},            {"\xd6\xd0^x", true},
        {"a\x1a" "b", false}, {"abc\xb0", false},    {"\xb0\xa1", true},      {"\xb0\xa1\xb0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(bookdata::IsStorableText(c.text), c.storable) << c.text;
}

// While another program changes the store, a change waits for it; one that
// cannot get the lock in time fails as for a file in use and changes nothing.
TEST_F(SelectionUpdateTest, ChangesWaitForTheStoreLockAndGiveUpWithError32)
{
    const std::string records = Lines({"3", "1^^a^^T^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1"});
    Store(records);
    WriteBytes(tmp, "scratch");
    const std::vector<std::function<void()>> changes = {
        [&] { Save("c"); }, [&] { DeleteSelectionEntry(store, tmp, 1); }, [&] { ResetSelection(store, tmp); }};
    {
        FileLock held(StoreLockPath(store), std::chrono::milliseconds(0));
        // All three wait at once, so the test waits the patience only once.
        std::vector<std::future<int>> waiting;
        for (const auto& change : changes) {
            waiting.push_back(std::async(std::launch::async, [&change] {
                try {
                    change();
                    return 0;
                } catch (const IoError& e) {
                    return e.code();
                }
            }));
        }
        for (auto& result : waiting) EXPECT_EQ(result.get(), 32);
    }
    EXPECT_EQ(ReadBytes(store), records);
    EXPECT_EQ(ReadBytes(tmp), "scratch");
    EXPECT_FALSE(std::filesystem::exists(ReplacementPath(store)));

    // Let go within the patience, the lock is taken and the change made.
    std::optional<FileLock> briefly(std::in_place, StoreLockPath(store), std::chrono::milliseconds(0));
    auto saving = std::async(std::launch::async, [&] { return Save("c"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    briefly.reset();
    EXPECT_EQ(saving.get(), 3);
    EXPECT_EQ(ReadBytes(store), Lines({"4", "1^^a^^T^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1", "3^^c^^T^^P^^1.00^^1"}));
}

// A Ctrl-Z inside a record (a converter's mark for a character it could not
// map) is a byte of the record: a change keeps it and every record after it.
TEST_F(SelectionUpdateTest, KeepsRecordsAfterACtrlZInsideARecord)
{
    Store(Lines({"3", "1^^a^^T\x1aX^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1"}));
    EXPECT_EQ(Save("c"), 3);
    ExpectStore(Lines({"4", "1^^a^^T\x1aX^^P^^1.00^^1", "2^^b^^T^^P^^1.00^^1", "3^^c^^T^^P^^1.00^^1"}));
    DeleteSelectionEntry(store, tmp, 1);
    ExpectStore(Lines({"4", "2^^b^^T^^P^^1.00^^1", "3^^c^^T^^P^^1.00^^1"}));
}
