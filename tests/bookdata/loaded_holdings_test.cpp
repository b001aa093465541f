/*
 * Holds a loaded holdings file to the answers a fresh scan of the same file gives. Small files are
 * written into a temporary folder, loaded, and searched; the titles or the error number are
 * gathered into an Answer and compared with what LookupHoldings reports. Further tests change the
 * file behind the loaded copy, bound the memory the index takes, and compare Find and RowAt with
 * Lookup. KeyIndex is also tested alone, where the caller has to sort out the candidates it is
 * handed.
 */
#include "bookdata/loaded_holdings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>

#include "bookdata/errors.h"
#include "bookdata/key_index.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::PathOf;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

const std::string kHeader = "THIS IS BIANMA DATA\r\n";

// Number and title vary while the other six fields stay fixed, so two records with numbers and
// titles of equal length are equally long. The change tests rely on this.
std::string Record(const std::string& number, const std::string& title)
{
    return number + "^^" + title + "^^S^^A^^P^^2013^^9.50^^3\r\n";
}

// The book numbers of the rows, or the error's number.
struct Answer {
    // Holds titles, in the order the rows were handed out. Rows that came before an error are
    // kept, so a lookup that fails halfway differs from one that fails at once.
    std::vector<std::string> titles;
    std::optional<int> error;
    bool operator==(const Answer&) const = default;
};

// Passes the lookup a callback that collects titles, and turns an IoError into a value so that
// failures can be compared like rows. Other exceptions pass through and fail the test.
Answer Answered(const std::function<void(const std::function<void(const HoldingsRow&)>&)>& lookup)
{
    Answer answer;
    try {
        lookup([&](const HoldingsRow& row) { answer.titles.push_back(row[HoldingsColumn::Title]); });
    } catch (const IoError& e) {
        answer.error = e.code();
    }
    return answer;
}

// The yardstick for the loaded copy: it keeps no state between calls, so it answers from the file
// as it is now.
Answer Scanned(const std::string& path, const std::string& number)
{
    return Answered([&](const auto& onRow) { LookupHoldings(path, HoldingsSearch::ByBookNumber, number, onRow); });
}

// Takes the optional by reference so that a reload lasts into the next call. If loading throws,
// the optional stays empty, the error ends up in the Answer, and the next call tries to load
// again.
Answer ReloadedIfChanged(std::optional<LoadedHoldings>& loaded, const std::string& path, const std::string& number)
{
    return Answered([&](const auto& onRow) {
        // A failed read leaves nothing loaded.
        if (!loaded || !loaded->Unchanged()) {
            loaded.reset();
            loaded.emplace(path);
        }
        loaded->Lookup(HoldingsSearch::ByBookNumber, number, onRow);
    });
}

}  // namespace

// Each change made to the file after loading is noticed before the next
// search, which then answers as a scan of the file does now.
TEST(LoadedHoldings, AChangedFileIsNoticedAndReadAgain)
{
    // The file starts with a alone; b appears only in the appended version, so looking for b
    // elsewhere checks that nothing is invented.
    const std::string a = "9787111111111", b = "9787222222222";
    // Moves the time on by five seconds, so that the change shows even where file times are
    // coarse.
    const auto later = [](const std::string& path) {
        std::filesystem::last_write_time(PathOf(path),
                                         std::filesystem::last_write_time(PathOf(path)) + std::chrono::seconds(5));
    };
    const std::vector<std::pair<std::string, std::function<void(const std::string&, const TempDir&)>>> changes = {
        {"appended",
         [&](const std::string& path, const TempDir&) {
             WriteBytes(path, kHeader + Record(a, "old") + Record(b, "new"));
         }},
        {"truncated", [&](const std::string& path, const TempDir&) { WriteBytes(path, kHeader); }},
        {"rewritten in place, same size",
         [&](const std::string& path, const TempDir&) {
             // OLD is as long as old, so the size cannot give this change away.
             WriteBytes(path, kHeader + Record(a, "OLD"));
             later(path);
         }},
        {"rewritten in place, same size, the time put back",
         [&](const std::string& path, const TempDir&) {
             // The time is read before the write and put back after it, which leaves neither size
             // nor last write time to tell the change by.
             const auto time = std::filesystem::last_write_time(PathOf(path));
             WriteBytes(path, kHeader + Record(a, "OLD"));
             std::filesystem::last_write_time(PathOf(path), time);
         }},
        {"made read-only",
         [&](const std::string& path, const TempDir&) {
             // The content stays the same, yet this must count as a change too; the reload then
             // finds the old title again.
             std::filesystem::permissions(PathOf(path), std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         }},
        {"replaced by rename",
         [&](const std::string& path, const TempDir& dir) {
             // The new file is written in the same folder, so the rename stays within one file
             // system and replaces the old file in one step.
             WriteBytes(dir.File("new.txt"), kHeader + Record(a, "renamed"));
             std::filesystem::rename(PathOf(dir.File("new.txt")), PathOf(path));
         }},
        {"deleted", [&](const std::string& path, const TempDir&) { std::filesystem::remove(PathOf(path)); }},
        {"made a folder",
         [&](const std::string& path, const TempDir&) {
             std::filesystem::remove(PathOf(path));
             std::filesystem::create_directory(PathOf(path));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TempDir dir;
        const std::string path = dir.File("holdings.txt");
        WriteBytes(path, kHeader + Record(a, "old"));
        std::optional<LoadedHoldings> loaded(std::in_place, path);
        EXPECT_TRUE(loaded->Unchanged());
        EXPECT_EQ(ReloadedIfChanged(loaded, path, a), (Answer{{"old"}, {}}));

        change(path, dir);
        // Has to come before the lookups below, since the first of them replaces the stale copy.
        // The second then searches the new copy, or tries again if loading failed.
        EXPECT_FALSE(loaded->Unchanged());
        for (const std::string& number : {a, b}) EXPECT_EQ(ReloadedIfChanged(loaded, path, number), Scanned(path, number));
    }
}

// Blank and short lines are no records and must cost the index nothing: a
// file of them is held at its own size.
TEST(LoadedHoldings, IndexGrowsWithRecordsNotLines)
{
    TempDir dir;
    const std::string path = dir.File("holdings.txt");
    const std::string records = Record("9787111111111", "a") + Record("9787222222222", "b");
    // Blank lines, one line of CRs, a long line without separators, and blank lines ending in a
    // short one. The filler stands on both sides of the records, so the first kind adds 600,000
    // lines to two records.
    for (const std::string& filler : {std::string(300000, '\n'), std::string(100000, '\r') + "\n",
                                      std::string(30000, 'x') + "\r\n", std::string(50000, '\n') + "short^^\n"}) {
        const std::string bytes = kHeader + filler + records + filler;
        WriteBytes(path, bytes);
        const LoadedHoldings loaded(path);
        EXPECT_EQ(loaded.Records(), 2u);
        // Allows 65 bytes beyond the file's own size, so even one byte of index for each blank
        // line would break the limit.
        EXPECT_LE(loaded.Bytes(), bytes.size() + 1 + 8 * 8) << loaded.Bytes();
        EXPECT_EQ(Answered([&](const auto& onRow) { loaded.Lookup(HoldingsSearch::ByBookNumber, "9787222222222", onRow); }),
                  (Answer{{"b"}, {}}));
    }
}

// Many records in every form of their numbers, so that batches of numbers
// taken into the index mix the forms: each is found by its thirteen digits
// and by its number as written, alone, as the scan finds it.
TEST(LoadedHoldings, IndexFindsEveryFormOfEachNumber)
{
    std::vector<std::string> isbns, written;
    std::string bytes = kHeader;
    for (int i = 0; i < 600; ++i) {
        // The largest value added to 7 is 10000000 + 599 * 7919 = 14743481, still eight digits, so
        // nine characters come out for each i.
        const std::string nine = "7" + std::to_string(10000000 + i * 7919);
        int oldSum = 0, newSum = 0;
        for (std::size_t k = 0; k < 9; ++k) oldSum += (nine[k] - '0') * static_cast<int>(10 - k);
        // The outer remainder turns 11 into 0. For i = 0 the digits 710000000 sum to 79, which
        // leaves 2, so the check digit is 9.
        const int oldCheck = (11 - oldSum % 11) % 11;
        const std::string old = nine + (oldCheck == 10 ? 'x' : static_cast<char>('0' + oldCheck));
        std::string isbn = "978" + nine;
        for (std::size_t k = 0; k < 12; ++k) newSum += (isbn[k] - '0') * (k % 2 == 0 ? 1 : 3);
        // Here too the outer remainder matters: 978710000000 sums to 60, and 10 - 0 must become 0,
        // not a second character.
        isbn += static_cast<char>('0' + (10 - newSum % 10) % 10);
        const std::string forms[] = {
            isbn, old, old.substr(0, 1) + "-" + old.substr(1, 4) + "-" + old.substr(5, 4) + "-" + old.substr(9),
            isbn.substr(0, 3) + " " + isbn.substr(3), old.substr(0, 4) + "\r" + old.substr(4)};
        isbns.push_back(isbn);
        // Neighbouring records get different forms, and the title i tells which record was found.
        written.push_back(forms[i % 5]);
        bytes += Record(written.back(), std::to_string(i));
    }
    TempDir dir;
    const std::string path = dir.File("holdings.txt");
    WriteBytes(path, bytes);
    const LoadedHoldings loaded(path);
    for (std::size_t i = 0; i < isbns.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(written[i]));
        std::string asWritten = written[i];
        // A number with a CR in it is searched for without the CR, which for that form leaves the
        // plain ten characters.
        std::erase(asWritten, '\r');
        for (const std::string& key : {isbns[i], asWritten}) {
            const Answer found =
                Answered([&](const auto& onRow) { loaded.Lookup(HoldingsSearch::ByBookNumber, key, onRow); });
            EXPECT_EQ(found, (Answer{{std::to_string(i)}, {}})) << key;
            EXPECT_EQ(found, Scanned(path, key)) << key;
        }
    }
}

TEST(LoadedHoldings, RaisesAsTheScanDoes)
{
    TempDir dir;
    for (const std::string& path : {dir.File("missing.txt"), dir.path().string()}) {
        const Answer scanned = Scanned(path, "1");
        // Without this, a scan and a load that both succeeded would count as equal. Below, the
        // constructor alone must raise the error, before any search.
        ASSERT_TRUE(scanned.error);
        EXPECT_EQ(Answered([&](const auto&) { LoadedHoldings loaded(path); }), scanned) << path;
    }
}

TEST(KeyIndex, HandsOutEveryPositionOfAKeyInTheOrderAdded)
{
    // Many keys, repeated ones and keys differing in one byte, so that slots
    // run into each other.
    std::vector<std::string> keys;
    // Each key comes three times, 1000 places apart: i = 1, 1001 and 2001 all give 978717919.
    for (int i = 0; i < 3000; ++i) keys.push_back("97871" + std::to_string(i % 1000 * 7919 % 100000));
    keys.push_back("");
    // The length is given because a plain literal would end at its first zero byte and repeat the
    // empty key.
    keys.push_back(std::string("\0\0", 2));
    KeyIndex index(keys.size());
    // Multiplying by 1000003 lets the callbacks get i back by division, and takes the last
    // position past what 31 bits hold.
    for (std::size_t i = 0; i < keys.size(); ++i) index.Add(keys[i], i * 1000003);
    EXPECT_EQ(index.Size(), keys.size());
    EXPECT_LE(index.Bytes(), 22 * keys.size());

    for (const std::string& key : std::set<std::string>(keys.begin(), keys.end())) {
        std::vector<std::uint64_t> expected, got;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) expected.push_back(i * 1000003);
        // Candidates may include positions of other keys, so the caller compares the key itself.
        // What remains must be in the order added.
        index.Candidates(key, [&](std::uint64_t at) {
            if (keys[at / 1000003] == key) got.push_back(at);
        });
        ASSERT_EQ(got, expected) << testing::PrintToString(key);
    }
    std::size_t none = 0;
    index.Candidates("9787999999999", [&](std::uint64_t at) { none += keys[at / 1000003] == "9787999999999"; });
    EXPECT_EQ(none, 0u);

    // The index was made for exactly keys.size() entries and is full by now; one more must throw.
    EXPECT_THROW(index.Add("one too many", 1), std::length_error);
    KeyIndex empty;
    empty.Candidates("x", [](std::uint64_t) { ADD_FAILURE() << "an empty index handed out a position"; });
}

// The positions Find gives make, through RowAt, the very rows Lookup hands
// out: records cut short, CRs inside a line, lines that are no records and
// numbers in other forms among them.
TEST(LoadedHoldings, FoundPositionsMakeTheRowsLookupGives)
{
    // The last record has a ninth field and no line end, so the end of the file must close it.
    const std::string bytes = kHeader + Record("9787111075851", "Data Structures") +
                              "9787111075851^^Data^^cut short\r\n" + "short\r\n" + "no separator here at all\r\n" +
                              Record("7-111-07585-2", "Data, old number") + "9787111075851^^Da\rta^^S^^A^^P^^2013^^1^^2\r\n" +
                              Record("9787000000000", "Other data") + "9787111075851^^Title^^S^^A^^P^^D^^1.5^^4^^extra";
    TempDir dir;
    const std::string path = dir.File("holdings.txt");
    WriteBytes(path, bytes);
    const LoadedHoldings loaded(path);
    const std::pair<HoldingsSearch, std::string> searches[] = {
        {HoldingsSearch::ByBookNumber, "9787111075851"}, {HoldingsSearch::ByBookNumber, "7-111-07585-2"},
        {HoldingsSearch::ByTitlePart, "Data"},         {HoldingsSearch::ByTitlePart, "ta"},
        {HoldingsSearch::ByTitlePart, "nothing"},      {HoldingsSearch::ByBookNumber, "9789999999999"}};
    for (const auto& [search, key] : searches) {
        SCOPED_TRACE(key);
        std::vector<HoldingsRow> looked;
        loaded.Lookup(search, key, [&](const HoldingsRow& row) { looked.push_back(row); });
        const std::vector<std::uint64_t> found = loaded.Find(search, key);
        std::vector<HoldingsRow> made;
        // The second argument numbers the rows from one, as Lookup does; otherwise the rows would
        // not compare equal.
        for (std::size_t i = 0; i < found.size(); ++i) made.push_back(loaded.RowAt(found[i], i + 1));
        EXPECT_EQ(made, looked);
    }
    // The five are the full record, the one cut short, the old number, the title with a CR and the
    // unended last line. 7-111-07585-2 counts although its check digit should be 4, because that
    // digit is computed anew.
    EXPECT_EQ(loaded.Find(HoldingsSearch::ByBookNumber, "9787111075851").size(), 5u);
}

// A title searched in pieces of the file at once finds what one search
// finds, in file order, whatever the pieces: lines cut short, CRs inside
// lines, and a Ctrl-Z that ends the file in the middle of a piece.
TEST(LoadedHoldings, ATitleSearchedInPiecesFindsWhatOneSearchFinds)
{
    std::string lines;
    for (int i = 0; i < 300; ++i) {
        lines += Record("97871110758" + std::to_string(10 + i % 90), i % 3 == 0 ? "Data " + std::to_string(i) : "Other");
        if (i % 37 == 0) lines += "978^^Da\rta cut^^x\r\n";
        if (i % 53 == 0) lines += "short\r\n";
    }
    TempDir dir;
    const std::string path = dir.File("holdings.txt");
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "a Ctrl-Z in the middle" : "whole");
        std::string bytes = kHeader + lines;
        // The newline puts the Ctrl-Z at the start of a line, and the record behind it has a title
        // that matches, so a piece that searched past the end would give an extra position.
        if (ended) bytes.insert(bytes.size() / 3 * 2, std::string("\n\x1a") + Record("9787111075811", "Data after"));
        WriteBytes(path, bytes);
        const LoadedHoldings loaded(path);
        for (const char* key : {"Data", "ta", "Other", "nothing"}) {
            // One part gives the positions that the split searches must repeat exactly, order
            // included.
            const std::vector<std::uint64_t> whole = loaded.Find(HoldingsSearch::ByTitlePart, key, 1);
            std::vector<HoldingsRow> looked;
            loaded.Lookup(HoldingsSearch::ByTitlePart, key, [&](const HoldingsRow& row) { looked.push_back(row); });
            ASSERT_EQ(whole.size(), looked.size()) << key;
            // Changing the number of parts moves the borders, so they can fall inside a record or
            // behind the Ctrl-Z.
            for (std::size_t parts = 2; parts <= 9; ++parts)
                EXPECT_EQ(loaded.Find(HoldingsSearch::ByTitlePart, key, parts), whole) << key << " in " << parts;
        }
    }
}
