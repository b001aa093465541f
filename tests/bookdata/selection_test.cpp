/*
 * Runs the totals and the listing of a selection store over small stores written byte by byte. A
 * store is a counter line followed by records whose fields are parted by ^^: number, book number,
 * title, publisher, price and copies. The two readers differ in strictness: ComputeTotals stops at
 * the first line it cannot convert, while ListSelection passes over lines with too few separators
 * and hands each matching row to a callback. Numbers are padded for display only, never in the
 * store.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bookdata/errors.h"
#include "bookdata/selection.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// "概论" in code page 936.
const std::string kGailun = "\xb8\xc5\xc2\xdb";

struct Listing {
    std::vector<SelectionRow> rows;
    std::size_t count = 0;
};

// Gathers the rows through the callback. If ListSelection throws, the rows so far are lost with
// `listing`, so a test that needs them calls ListSelection itself.
Listing List(const std::string& path, SelectionFilter filter, const std::string& key)
{
    Listing listing;
    listing.count = ListSelection(path, filter, key, [&](const SelectionRow& row) { listing.rows.push_back(row); });
    return listing;
}

}  // namespace

// Prices are filled with blanks on the left to 5 characters and counts to 3, so "9.50" gains one
// blank and "3" two. An empty field stays empty.
TEST(PadCells, PriceAndCount)
{
    EXPECT_EQ(PadPrice("9.50"), " 9.50");
    EXPECT_EQ(PadPrice("12.50"), "12.50");
    EXPECT_EQ(PadPrice(""), "");
    EXPECT_EQ(PadCount("3"), "  3");
    EXPECT_EQ(PadCount("12"), " 12");
    EXPECT_EQ(PadCount("100"), "100");
    EXPECT_EQ(PadCount(""), "");
}

TEST(TotalsText, RendersInCodePage936)
{
    EXPECT_EQ(TotalsText({}), EmptyTotalsText);
    // The literals are split before each digit because a hex escape takes in every hex digit that
    // follows: "\xb2" and "3" in one literal would read as \xb23.
    EXPECT_EQ(TotalsText({3, 7, 125.4}), "\xd7\xdc\xb9\xb2" "3\xd6\xd6\xa3\xac" "7\xb2\xe1\xa3\xac" "125.40\xd4\xaa");
    EXPECT_EQ(TotalsText({1, -2, -3}), "\xd7\xdc\xb9\xb2" "1\xd6\xd6\xa3\xac" "-2\xb2\xe1\xa3\xac" "-3.00\xd4\xaa");
    // A team's totals pass what 32 bits hold.
    EXPECT_EQ(TotalsText({250000, 2499750000, 1}), "\xd7\xdc\xb9\xb2" "250000\xd6\xd6\xa3\xac" "2499750000\xb2\xe1\xa3\xac" "1.00\xd4\xaa");
}

TEST(ComputeTotals, CreatesAMissingStore)
{
    TempDir dir;
    const std::string store = dir.File("sel_book.dat");
    // The first call finds no store, writes one holding just the counter 1 and returns no totals;
    // the second call reads that store and gets zeros.
    EXPECT_FALSE(ComputeTotals(store).has_value());
    EXPECT_EQ(ReadBytes(store), "1\r\n");
    const auto totals = ComputeTotals(store);
    ASSERT_TRUE(totals.has_value());
    EXPECT_EQ(TotalsText(*totals), EmptyTotalsText);
    EXPECT_FALSE(std::filesystem::exists(dir.File("sel_book.tmp")));
}

TEST(ComputeTotals, SumsRecords)
{
    struct Case { std::string store; std::int32_t kinds, copies; double amount; };
    // The first line is the counter and is not summed or checked against the records. In the
    // second store, 0.10 x 3 + 19.90 x 1 gives 20.2 for 4 copies; in the third, -3.00 x 2 + 1.50 x
    // -1 gives -7.5 for 1 copy.
    const Case cases[] = {
        {"1\r\n", 0, 0, 0},
        {"3\r\n1^^a^^T^^P^^0.10^^3\r\n2^^b^^U^^Q^^19.90^^1\r\n", 2, 4, 20.2},
        {"9\r\n1^^^^T^^^^-3.00^^2\r\n2^^x^^^^^^1.50^^-1\r\n", 2, 1, -7.5},
        {"5\r\n1^^a^^T^^P^^12.50^^0\r\n", 1, 0, 0},
        {"2\r\n7^^a^^T^^P^^ 12.5 ^^007\r\n", 1, 7, 87.5},  // fields 1 to 4 are never examined
        {"2\r\nx^^^^^^^^2^^3\r\n", 1, 3, 6},
        // A Ctrl-Z inside a record is a byte of it; one that starts a line ends the store.
        {"3\r\n1^^a^^T\x1aX^^P^^1^^1\r\n2^^b^^U^^P^^2^^1\r\n\x1a" "garbage\r\n", 2, 2, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir.File("s"), c.store);
        const auto totals = ComputeTotals(dir.File("s"));
        ASSERT_TRUE(totals.has_value());
        EXPECT_EQ(totals->Kinds, c.kinds) << c.store;
        EXPECT_EQ(totals->Copies, c.copies) << c.store;
        EXPECT_DOUBLE_EQ(totals->Amount, c.amount) << c.store;
    }
}

TEST(ComputeTotals, AccumulatesInExtendedPrecision)
{
    // 0.1 x 3 rounds to 0.30000000000000004 in double arithmetic, to 0.3 in
    // extended precision rounded once to double.
    TempDir dir;
    WriteBytes(dir.File("s"), "2\r\n1^^a^^T^^P^^0.1^^3\r\n");
    // Compared exactly, since EXPECT_DOUBLE_EQ allows a few units in the last place and would let
    // the double result pass.
    EXPECT_EQ(ComputeTotals(dir.File("s"))->Amount, 0.3);
}

TEST(ComputeTotals, FirstMalformedLineStops)
{
    struct Case { std::string store; std::string error; };
    // Where price and copies are both missing, the integer error of the copies is the one raised.
    // Copies take in the rest of the line, so a seventh field makes '1^^x'. With two bad lines,
    // the first is reported.
    const Case cases[] = {
        {"3\r\n1^^a^^T^^P^^1.00^^1\r\n\r\n", "'' is not a valid integer value"},
        {"3\r\n1^^a^^T\r\n", "'' is not a valid integer value"},
        {"3\r\n1^^a^^T^^P^^1.00^^1^^x\r\n", "'1^^x' is not a valid integer value"},
        {"3\r\n1^^a^^T^^P^^abc^^1\r\n", "'abc' is not a valid floating point value"},
        {"3\r\n1^^a^^T^^P^^1.00^^ 2 \r\n", "' 2 ' is not a valid integer value"},
        {"3\r\n1^^a^^T^^P^^1.00^^zz\r\n1^^a^^T^^P^^bad^^1\r\n", "'zz' is not a valid integer value"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir.File("s"), c.store);
        try {
            ComputeTotals(dir.File("s"));
            ADD_FAILURE() << c.store;
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.what(), c.error) << c.store;
        }
    }
}

TEST(ComputeTotals, UnreadableStoreIsAnIoError)
{
    TempDir dir;
    // A missing store is created, but its missing folder is not.
    EXPECT_THROW(ComputeTotals(dir.File("nofolder/sel_book.dat")), IoError);
}

class ListSelectionTest : public testing::Test {
protected:
    void Store(const std::string& bytes) { WriteBytes(path, bytes); }
    TempDir dir;
    // Initialized from `dir`, so it must be declared after it. Each test gets its own fixture and
    // so its own folder.
    std::string path = dir.File("sel_book.dat");
};

TEST_F(ListSelectionTest, ModesFilterAndKeepFileOrder)
{
    Store("9\r\n"
          "3^^^^" + kGailun + "A^^P^^9.50^^3\r\n"
          "007^^ 9787111111111 ^^X" + kGailun + "^^Pub^^12.50^^12\r\n"
          "5^^9787111111111^^Other^^Q^^100.00^^100\r\n"
          "6^^9787222222222^^" + kGailun + "^^R^^1.00^^1\r\n");
    // This filter compares the trimmed book number as a whole, so " 9787111111111 " matches and a
    // number one digit short does not. The record number goes through an integer, which turns 007
    // into 7.
    const auto byIsbn = List(path, SelectionFilter::Isbn, "9787111111111");
    ASSERT_EQ(byIsbn.count, 2u);
    EXPECT_EQ(byIsbn.rows[0], (SelectionRow{"7", "9787111111111", "X" + kGailun, "Pub", "12.50", " 12"}));
    EXPECT_EQ(byIsbn.rows[1], (SelectionRow{"5", "9787111111111", "Other", "Q", "100.00", "100"}));

    const auto byName = List(path, SelectionFilter::Name, kGailun);
    ASSERT_EQ(byName.count, 3u);
    EXPECT_EQ(byName.rows[0], (SelectionRow{"3", "", kGailun + "A", "P", " 9.50", "  3"}));
    EXPECT_EQ(byName.rows[1][1], " 9787111111111 ");  // as stored in the title listing
    EXPECT_EQ(byName.rows[2][0], "6");

    const auto all = List(path, SelectionFilter::All, "");
    ASSERT_EQ(all.count, 4u);
    EXPECT_EQ(all.rows[1][1], "9787111111111");

    // An empty title key matches nothing, whereas an empty book number finds the records that have
    // none.
    EXPECT_EQ(List(path, SelectionFilter::Name, "").count, 0u);
    const auto blankIsbn = List(path, SelectionFilter::Isbn, "");
    ASSERT_EQ(blankIsbn.count, 1u);
    EXPECT_EQ(blankIsbn.rows[0][0], "3");
    EXPECT_EQ(List(path, SelectionFilter::Name, "x").count, 0u);  // case counts
    EXPECT_EQ(List(path, SelectionFilter::Isbn, "978711111111").count, 0u);
}

TEST_F(ListSelectionTest, TitleKeyMatchesAcrossCharacters)
{
    // C5 C2 is the second byte of 概 followed by the first of 论.
    Store("2\r\n1^^1^^" + kGailun + "^^P^^1.00^^1\r\n");
    EXPECT_EQ(List(path, SelectionFilter::Name, "\xc5\xc2").count, 1u);
}

// These lines are passed over before any number is converted: "1234567890" raises nothing here,
// and neither does the empty line that stops ComputeTotals.
TEST_F(ListSelectionTest, SkipsShortAndSeparatorlessLines)
{
    Store("9\r\n"
          "\r\n"
          "1^^a^^b\r\n"            // 9 bytes
          "1234567890\r\n"         // no separator
          "1^^abcdefghij\r\n"      // no second separator
          "1^^abc^^defghij\r\n"    // no third separator
          "2^^isbn^^T^^P^^1.00^^1\r\n");
    const auto all = List(path, SelectionFilter::All, "");
    ASSERT_EQ(all.count, 1u);
    EXPECT_EQ(all.rows[0][0], "2");
}

TEST_F(ListSelectionTest, ShortAndLongRecordsKeepTheirFields)
{
    Store("9\r\n"
          "1^^isbn^^Title^^Pub\r\n"
          "2^^isbn^^Title^^Pub^^2.00\r\n"
          "3^^isbn^^Title^^Pub^^3.00^^4^^extra\r\n");
    const auto all = List(path, SelectionFilter::All, "");
    ASSERT_EQ(all.count, 3u);
    EXPECT_EQ(all.rows[0], (SelectionRow{"1", "isbn", "Title", "Pub", "", ""}));
    EXPECT_EQ(all.rows[1], (SelectionRow{"2", "isbn", "Title", "Pub", " 2.00", ""}));
    // Everything after the fifth separator belongs to the copies. At 8 characters the text is
    // already wider than 3 and gets no padding.
    EXPECT_EQ(all.rows[2], (SelectionRow{"3", "isbn", "Title", "Pub", " 3.00", "4^^extra"}));
}

TEST_F(ListSelectionTest, BadNumberStopsAfterTheRowsBeforeIt)
{
    Store("9\r\n"
          "1^^a^^T^^P^^1.00^^1\r\n"
          "q1^^zzz^^T^^P^^1.00^^1\r\n"
          "3^^a^^T^^P^^1.00^^1\r\n");
    std::vector<SelectionRow> rows;
    try {
        // The key matches no record, yet 'q1' still raises: the number is converted before the
        // filter is applied.
        ListSelection(path, SelectionFilter::Isbn, "nothing matches", [&](const SelectionRow& r) { rows.push_back(r); });
        ADD_FAILURE();
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'q1' is not a valid integer value");
    }
    rows.clear();
    EXPECT_THROW(ListSelection(path, SelectionFilter::All, "", [&](const SelectionRow& r) { rows.push_back(r); }),
                 ConvertError);
    // Rows are handed over while the file is read, so the first one has arrived before the error,
    // and the one after the bad line never does.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "1");
}

TEST_F(ListSelectionTest, MissingStoreIsAnIoError)
{
    // Listing does not create a missing store, unlike ComputeTotals.
    EXPECT_THROW(List(dir.File("none.dat"), SelectionFilter::All, ""), IoError);
}

// A record line as every writer of the store makes it, read back by the listing.
TEST(SelectionLine, ReadsBackAsItsRow)
{
    EXPECT_EQ(SelectionLine(7, "9787111111111", kGailun, "Pub", 12.5, 3), "7^^9787111111111^^" + kGailun + "^^Pub^^12.50^^3");
    TempDir dir;
    const std::string path = dir.File("sel_book.dat");
    // SelectionLine returns the record without a line end, so it is added here. The price is
    // stored as "9.50" and the count as "3"; the blanks in the expected row come from the listing.
    WriteBytes(path, "8\r\n" + SelectionLine(7, "9787111111111", kGailun, "Pub", 9.5, 3) + "\r\n");
    const Listing all = List(path, SelectionFilter::All, "");
    ASSERT_EQ(all.count, 1u);
    EXPECT_EQ(all.rows[0], (SelectionRow{"7", "9787111111111", kGailun, "Pub", " 9.50", "  3"}));
}
