/*
 * Tests the lookup of books in a holdings file by book number or by part of the title. The same
 * question goes to LookupHoldings, which scans the file in reads of a given size, and to
 * LoadedHoldings, which answers from memory; both must hand over the same rows. Small files
 * written by hand fix the rules for fields, numbers and line ends. Random files then compare both
 * ways with LineByLine, a plain reader that tests line after line, and HitScanner is compared with
 * a byte by byte search.
 */
#include "bookdata/holdings.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/hit_scanner.h"
#include "bookdata/isbn.h"
#include "bookdata/loaded_holdings.h"
#include "bookdata/selection.h"
#include "bookdata/textfile.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

const std::string kHeader = "THIS IS BIANMA DATA\r\n";
const std::string kNumber = "9787111111111";
const std::string kGailun = "\xb8\xc5\xc2\xdb";  // 概论
const std::string kZhong = "\xd6\xd0";           // 中
const std::string kYu = "\xd5\x5a";              // 語, second byte "Z"

// Checks the number returned against the rows handed to the callback, so a caller need only look
// at the rows.
std::vector<HoldingsRow> Loaded(const LoadedHoldings& holdings, HoldingsSearch search, const std::string& key)
{
    std::vector<HoldingsRow> rows;
    const std::size_t count = holdings.Lookup(search, key, [&](const HoldingsRow& row) { rows.push_back(row); });
    EXPECT_EQ(count, rows.size());
    return rows;
}

// The scan's rows; the file loaded into memory must give the same.
std::vector<HoldingsRow> Lookup(const std::string& path, HoldingsSearch search, const std::string& key)
{
    std::vector<HoldingsRow> rows;
    const std::size_t count = LookupHoldings(path, search, key, [&](const HoldingsRow& row) { rows.push_back(row); });
    EXPECT_EQ(count, rows.size());
    EXPECT_EQ(Loaded(LoadedHoldings(path), search, key), rows) << "loaded into memory";
    return rows;
}

// One column's cells, row by row.
std::vector<std::string> Column(const std::vector<HoldingsRow>& rows, std::size_t column)
{
    std::vector<std::string> cells;
    for (const HoldingsRow& row : rows) cells.push_back(row[column]);
    return cells;
}

// Each test gets its own folder with one file in it. ByNumber and ByTitle replace that file with
// the header and the given records before looking up, so nothing remains from an earlier call.
class HoldingsFile : public testing::Test {
protected:
    std::string Write(const std::string& records)
    {
        WriteBytes(path_, kHeader + records);
        return path_;
    }
    std::vector<HoldingsRow> ByNumber(const std::string& records, const std::string& key = kNumber)
    {
        return Lookup(Write(records), HoldingsSearch::ByBookNumber, key);
    }
    std::vector<HoldingsRow> ByTitle(const std::string& records, const std::string& key)
    {
        return Lookup(Write(records), HoldingsSearch::ByTitlePart, key);
    }

    // path_ is built from dir_, so dir_ must be declared first.
    TempDir dir_;
    std::string path_ = dir_.File("holdings.txt");
};

}  // namespace

TEST(IsHoldingsFile, FirstLineMustBeTheHeaderExactly)
{
    struct Case {
        std::string bytes;
        bool expected;
    };
    // The line end is not part of the line, so CR LF, LF and no line end at all pass. A blank on
    // either side, a byte order mark, other case or an empty first line fails.
    const Case cases[] = {
        {"THIS IS BIANMA DATA\r\n1^^2^^3^^4^^5^^6^^7^^8\r\n", true},
        {"THIS IS BIANMA DATA", true},
        {"THIS IS BIANMA DATA\n", true},
        {" THIS IS BIANMA DATA\r\n", false},
        {"THIS IS BIANMA DATA \r\n", false},
        {"THIS IS BIANMA DATA\t\r\n", false},
        {"\xef\xbb\xbfTHIS IS BIANMA DATA\r\n", false},
        {"This is bianma data\r\n", false},
        {"THIS IS  BIANMA DATA\r\n", false},
        {"\r\nTHIS IS BIANMA DATA\r\n", false},
        {"\x1aTHIS IS BIANMA DATA\r\n", false},
        {"", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteBytes(dir.File("h.txt"), c.bytes);
        EXPECT_EQ(IsHoldingsFile(dir.File("h.txt")), c.expected) << testing::PrintToString(c.bytes);
    }
}

TEST(IsHoldingsFile, PathIsTrimmedAndMissingFileRaises)
{
    TempDir dir;
    WriteBytes(dir.File("h.txt"), kHeader);
    EXPECT_TRUE(IsHoldingsFile("  " + dir.File("h.txt") + " \t"));
    try {
        IsHoldingsFile(dir.File("missing.txt"));
        FAIL() << "no error raised";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 2);
        EXPECT_STREQ(e.what(), "File not found");
    }
}

TEST_F(HoldingsFile, NothingFoundWithoutRecords)
{
    EXPECT_TRUE(ByNumber("").empty());
    EXPECT_TRUE(ByTitle("", "T").empty());
    // The two filled lines hold no separator, so they are no records although they are long enough
    // and start with the key.
    EXPECT_TRUE(ByNumber(kNumber + "\r\n" + kNumber + " T S A P\r\n\r\n").empty());
    WriteBytes(path_, "");
    EXPECT_TRUE(Lookup(path_, HoldingsSearch::ByBookNumber, kNumber).empty());
}

TEST_F(HoldingsFile, FirstLineIsNeverARecord)
{
    // The first line here is a whole record with the key, and it is still skipped: a lookup passes
    // over that line without asking for the header.
    WriteBytes(path_, kNumber + "^^T^^S^^A^^P^^D^^9.50^^7\r\n" + kNumber + "^^U^^S^^A^^P^^D^^9.50^^7\r\n");
    EXPECT_EQ(Column(Lookup(path_, HoldingsSearch::ByBookNumber, kNumber), 2), std::vector<std::string>{"U"});
}

TEST_F(HoldingsFile, RowCellsInColumnOrder)
{
    // In the file the fields stand as number, title, subtitle, author, publisher, date, price and
    // stock. The row puts its running number in front and reorders the rest, with the subtitle
    // last.
    const auto rows = ByNumber(kNumber + "^^Title^^Sub^^Author^^Press^^2013-09^^12.50^^123\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (HoldingsRow{"1", kNumber, "Title", "Press", "Author", "123", "12.50", "2013-09", "Sub"}));
}

TEST_F(HoldingsFile, PriceAndStockArePadded)
{
    struct Case {
        std::string price, stock, priceCell, stockCell;
    };
    // Blanks in front bring the price to five characters and the stock to three, so "9.50" gets
    // one and "7" gets two. Longer text is not cut, and empty cells stay empty.
    const Case cases[] = {
        {"9.50", "7", " 9.50", "  7"},
        {"25.00", "12", "25.00", " 12"},
        {"125.00", "123", "125.00", "123"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const auto rows = ByNumber(kNumber + "^^T^^^^^^^^^^" + c.price + "^^" + c.stock + "\r\n");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][6], c.priceCell);
        EXPECT_EQ(rows[0][5], c.stockCell);
    }
}

TEST_F(HoldingsFile, StockStopsAtANinthField)
{
    const auto rows = ByNumber(kNumber + "^^T^^^^^^^^^^1.00^^5^^extra^^more\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][5], "  5");
}

// A thirteen-digit key, as the window makes every typed or scanned number,
// finds the book however its number is written: in the old ten-character
// form, with hyphens or blanks. Any other key finds only numbers written
// exactly as it is. Rows come once each, in file order, numbers as written.
TEST_F(HoldingsFile, ThirteenDigitsFindTheNumberInEveryForm)
{
    // An old number takes the new form by putting 978 before its first nine digits and working out
    // a new check digit. For 978720005045 the weights 1 and 3 in turn add up to 85, so the digit
    // is 5. The old check digit does not enter the result, which is why entry 5 finds the same
    // book.
    const std::vector<std::string> numbers = {
        "7200050458",         // 0: old form of 9787200050455
        "9787200050455",      // 1
        "7-200-05045-8",      // 2
        "978-7-200-05045-5",  // 3
        " 7 200 05045 8\t",   // 4
        "7200050459",         // 5: wrong old check digit, same book
        "9787200050456",      // 6: wrong new check digit, another key
        "720005045",          // 7
        "72000504588",        // 8
        "97872000504550",     // 9
        "x9787200050455",     // 10
        "ISBN7200050458",     // 11
        "730200000X",         // 12: old form of 9787302000006
        "7-302-00000-x",      // 13
        "978730200000",       // 14
    };
    std::string records;
    // The title of each record is its index in the list, so a found row tells which line it came
    // from.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        records += numbers[i] + "^^" + std::to_string(i) + "^^^^^^^^^^^^\r\n";
    records += "T^^9787200050455^^^^^^^^^^^^\r\n";  // a number in the title
    Write(records);

    // A key of ten characters is compared as text, case included: 730200000x misses entry 12
    // because of its capital X and entry 13 because of its hyphens.
    const std::pair<std::string, std::vector<std::size_t>> cases[] = {
        {"9787200050455", {0, 1, 2, 3, 4, 5}},
        {"9787200050456", {6}},
        {"9787302000006", {12, 13}},
        {"7200050458", {0}},
        {"7-200-05045-8", {2}},
        {"978-7-200-05045-5", {3}},
        {"730200000x", {}},
        {"720005045", {7}},
        {"978730200000", {14}},
    };
    for (const auto& [key, lines] : cases) {
        SCOPED_TRACE(key);
        const auto rows = Lookup(path_, HoldingsSearch::ByBookNumber, key);
        std::vector<std::string> runningNumbers, written, titles;
        for (const std::size_t line : lines) {
            // Running numbers count the rows found, not the lines of the file: entries 12 and 13
            // come out as 1 and 2.
            runningNumbers.push_back(std::to_string(runningNumbers.size() + 1));
            written.push_back(numbers[line]);
            titles.push_back(std::to_string(line));
        }
        EXPECT_EQ(Column(rows, HoldingsColumn::RunningNumber), runningNumbers);
        EXPECT_EQ(Column(rows, HoldingsColumn::BookNumber), written);
        EXPECT_EQ(Column(rows, HoldingsColumn::Title), titles);
    }
}

TEST_F(HoldingsFile, DuplicatesAreNumberedInFileOrder)
{
    const std::string tail = "^^^^^^^^^^^^\r\n";
    const auto rows =
        ByNumber(kNumber + "^^first" + tail + "9787000000000^^other" + tail + kNumber + "^^second" + tail);
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(rows, 2), (std::vector<std::string>{"first", "second"}));
}

TEST_F(HoldingsFile, LinesUnderTenBytesAreSkipped)
{
    // This line has 2 + 2 + 5 = 9 bytes without its line end and is dropped; one byte more makes
    // it a record.
    EXPECT_EQ(ByNumber("12^^45678\r\n", "12").size(), 0u);
    const auto rows = ByNumber("12^^456789\r\n", "12");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][2], "456789");
}

TEST_F(HoldingsFile, TitlePartIsSearchedInTheTitleOnly)
{
    const std::string records = "1^^" + kGailun + "X^^^^^^^^^^^^\r\n" +                 // at the start
                                "2^^X" + kGailun + "X^^^^^^^^^^^^\r\n" +                // in the middle
                                "3^^X" + kGailun + "^^^^^^^^^^^^\r\n" +                 // at the end
                                "4^^X^^" + kGailun + "^^^^^^^^^^\r\n" +                 // subtitle
                                "5^^X^^^^" + kGailun + "^^" + kGailun + "^^^^^^\r\n" +  // author, publisher
                                kGailun + "^^X^^^^^^^^^^^^\r\n" +                       // book number
                                "7^^\xb8\xc5X\xc2\xdb^^^^^^^^^^^^\r\n";                 // split by another byte
    EXPECT_EQ(Column(ByTitle(records, kGailun), 1), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(HoldingsFile, TitlePartIsComparedByteByByte)
{
    const std::string records =
        "1^^" + kYu + kZhong + "^^^^^^^^^^^^\r\n" + "2^^abc^^^^^^^^^^^^\r\n" + "3^^ABC^^^^^^^^^^^^\r\n";
    EXPECT_EQ(Column(ByTitle(records, "Z"), 1), std::vector<std::string>{"1"});  // second byte of 語
    // The key is the second byte of one character and the first of the next, so a hit need not
    // start or end where a character does.
    EXPECT_EQ(Column(ByTitle(records, "\x5a\xd6"), 1), std::vector<std::string>{"1"});
    EXPECT_EQ(Column(ByTitle(records, "b"), 1), std::vector<std::string>{"2"});
    EXPECT_EQ(Column(ByTitle(records, "aBc"), 1), std::vector<std::string>{});
    // An empty key is part of any title, yet it must find nothing rather than list the whole file.
    EXPECT_EQ(Column(ByTitle(records, ""), 1), std::vector<std::string>{});
}

TEST_F(HoldingsFile, ShortRecordsGetRowsOfTheirOwn)
{
    // Fields missing at the end of a line become empty cells without padding. A number and one
    // separator are enough for a lookup by number.
    const std::string records = kNumber + "^^Short^^Sub^^Author\r\n" + kNumber + "^^Whole^^S^^A^^P^^D^^9.50^^7\r\n" +
                                kNumber + "^^Six^^S^^A^^P^^D^^25.00\r\n" + kNumber + "^^\r\n";
    const auto rows = ByNumber(records);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (HoldingsRow{"1", kNumber, "Short", "", "Author", "", "", "", "Sub"}));
    EXPECT_EQ(rows[1], (HoldingsRow{"2", kNumber, "Whole", "P", "A", "  7", " 9.50", "D", "S"}));
    EXPECT_EQ(rows[2], (HoldingsRow{"3", kNumber, "Six", "P", "A", "", "25.00", "D", "S"}));
    EXPECT_EQ(rows[3], (HoldingsRow{"4", kNumber, "", "", "", "", "", "", ""}));

    // By title, the title must be followed by a separator.
    const auto byTitle =
        ByTitle("1^^" + kGailun + "^^Sub\r\n" + "2^^" + kGailun + "\r\n" + "3^^X" + kGailun + "^^\r\n", kGailun);
    EXPECT_EQ(Column(byTitle, 1), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Column(byTitle, 8), (std::vector<std::string>{"Sub", ""}));
}

TEST_F(HoldingsFile, TextFileRulesApply)
{
    const std::string tail = "^^^^^^^^^^^^\r\n";
    // LF alone ends a line; a lone CR is left out of the text.
    EXPECT_EQ(Column(ByNumber(kNumber + "^^lf^^^^^^^^^^^^\n" + "97871\r11111111^^cr" + tail), 2),
              (std::vector<std::string>{"lf", "cr"}));
    // The CR falls between the two characters of the key. It is dropped before comparing, so the
    // bytes on both sides join into a match.
    EXPECT_EQ(Column(ByTitle("1^^" + kGailun.substr(0, 2) + "\r" + kGailun.substr(2) + tail, kGailun), 1),
              std::vector<std::string>{"1"});
    // A Ctrl-Z at the start of a line ends the file; inside a line (a
    // converter's mark for a character it could not map) it is an ordinary
    // byte, and the records after it are read.
    EXPECT_EQ(Column(ByNumber(kNumber + "^^a" + tail + "\x1a" + kNumber + "^^b" + tail), 2),
              std::vector<std::string>{"a"});
    const auto kept = ByNumber(kNumber + "^^a^^S\x1aX" + tail + kNumber + "^^b\x1a" + tail + kNumber + "^^c" + tail);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0], (HoldingsRow{"1", kNumber, "a", "", "", "", "", "", "S\x1aX"}));
    EXPECT_EQ(Column(kept, 2), (std::vector<std::string>{"a", "b\x1a", "c"}));
    // The Ctrl-Z stands right before the hit but inside the line, so it must neither end the file
    // nor hide the match; the third record shows that reading goes on.
    EXPECT_EQ(Column(ByTitle("1^^\x1a" + kGailun + tail + "2^^x" + tail + "3^^" + kGailun + tail, kGailun), 1),
              (std::vector<std::string>{"1", "3"}));
    // A last line without a line end is still read.
    EXPECT_EQ(Column(ByNumber(kNumber + "^^last^^^^^^^^^^^^"), 2), std::vector<std::string>{"last"});
    // A Ctrl-Z that starts the first line ends the file before any record.
    WriteBytes(path_, "\x1aTHIS IS BIANMA DATA\r\n" + kNumber + "^^a" + tail);
    EXPECT_TRUE(Lookup(path_, HoldingsSearch::ByBookNumber, kNumber).empty());
}

TEST_F(HoldingsFile, PathIsTrimmedAndFailuresRaise)
{
    Write(kNumber + "^^T^^^^^^^^^^^^\r\n");
    EXPECT_EQ(Lookup(" " + path_ + "\r\n", HoldingsSearch::ByBookNumber, kNumber).size(), 1u);

    std::size_t rows = 0;
    const auto count = [&](const HoldingsRow&) { ++rows; };
    try {
        LookupHoldings(dir_.File("missing.txt"), HoldingsSearch::ByTitlePart, "T", count);
        FAIL() << "no error raised";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 2);
    }
    // Some systems let a folder be opened and fail only when it is read, so an error at either
    // point must come out as IoError.
    EXPECT_THROW(LookupHoldings(dir_.path().string(), HoldingsSearch::ByTitlePart, "T", count), IoError);
    EXPECT_EQ(rows, 0u);
}

// The scan searches the key across its read buffer and tests only the lines
// around a hit, or by thirteen digits every line not plainly of another
// number. It must give exactly what reading the file line by line and
// testing every line gives, wherever lines and keys fall between reads.
namespace {

// Splits the file into lines and fields and tests each record, with no search across lines. It is
// the measure for both the scan and the loaded file, so a change to the lookup rules has to be
// made here too.
std::vector<HoldingsRow> LineByLine(const std::string& path, HoldingsSearch search, const std::string& key)
{
    TextReader file(path);
    file.ReadLine();
    std::vector<HoldingsRow> rows;
    while (!file.Eof()) {
        const std::string line = file.ReadLine();
        if (line.size() < 10 || line.find("^^") == std::string::npos) continue;
        std::vector<std::string> fields;
        std::string rest = line;
        // At most seven fields are cut off at separators. From "1^^T^^S" the loop takes 1 and T,
        // and S is added below as the last field.
        for (std::size_t at; fields.size() < 7 && (at = rest.find("^^")) != std::string::npos;) {
            fields.push_back(rest.substr(0, at));
            rest = rest.substr(at + 2);
        }
        fields.push_back(fields.size() == 7 ? rest.substr(0, rest.find("^^")) : rest);
        // Applies to a key of thirteen digits, with which the written number is compared in its
        // thirteen-digit form. A number that has no such form can match only as text.
        const auto standsForKey = [&](const std::string& number) {
            const std::optional<Isbn13> digits = Isbn13Of(number);
            return key.size() == 13 && IsAllDigits(key) && digits && std::string(digits->begin(), digits->end()) == key;
        };
        // Three fields or more mean that a separator follows the title; with two, the title runs
        // to the line end and is not searched.
        const bool matches = search == HoldingsSearch::ByBookNumber
                                 ? fields[0] == key || standsForKey(fields[0])
                                 : fields.size() >= 3 && !key.empty() && fields[1].find(key) != std::string::npos;
        if (!matches) continue;
        // Filled up to eight only after the test above, which needs the real number of fields.
        fields.resize(8);
        rows.push_back({std::to_string(rows.size() + 1), fields[0], fields[1], fields[4], fields[3],
                        PadCount(fields[7]), PadPrice(fields[6]), fields[5], fields[2]});
    }
    return rows;
}

// Random holdings text built from the pieces that matter to the scan.
std::string RandomHoldings(std::mt19937& random, const std::vector<std::string>& keys)
{
    // Entries listed twice or more come up more often. Pieces can also join into a key: 97871,
    // 1111 and 1111 make kNumber.
    static const std::vector<std::string> pieces = {
        "^^",    "^^",   "^^", "^", "\r\n", "\r\n",  "\n",   "\r",         "\x1a", "12.50",     "7",
        kGailun, kZhong, kYu,  "Z", "x",    "97871", "1111", "          ", "-",    "720005045",
    };
    // One text in eight starts with a header that holds a lone CR and ends in LF, so passing over
    // the first line is tested too.
    std::string text = random() % 8 == 0 ? "THIS IS\r BIANMA DATA\n" : kHeader;
    const std::size_t length = random() % 600;
    while (text.size() < length) {
        // Picks beyond the pieces and keys, 4 of 36 with the 11 keys used below, add a whole
        // record, which loose pieces seldom form.
        const std::size_t pick = random() % (pieces.size() + keys.size() + 4);
        if (pick < pieces.size()) {
            const std::string& piece = pieces[pick];
            // A Ctrl-Z at the start of a line ends the file, so 19 of 20 are thrown away;
            // otherwise many texts would end early.
            if (piece == "\x1a" && random() % 20 != 0) continue;
            if (piece == "\r" && random() % 3 != 0) continue;
            text += piece;
        } else if (pick < pieces.size() + keys.size()) {
            text += keys[pick - pieces.size()];
        } else {
            // A whole record, mostly well formed.
            text += keys[random() % keys.size()] + "^^" + kGailun + kZhong + "^^S^^A^^P^^2013^^9.50^^12\r\n";
        }
    }
    return text;
}

}  // namespace

TEST(HoldingsScan, GivesWhatReadingLineByLineGives)
{
    const std::vector<std::string> keys = {
        kNumber,          "97871",         kGailun,      kZhong,         "Z", "^", "x^^",
        kGailun + kZhong, "9787200050455", "7200050458", "7-200-05045-8"};
    // Sizes below the length of a key split it between reads, and the largest takes the whole text
    // in one.
    const std::size_t readSizes[] = {1, 2, 3, 5, 16, 17, 64, 1000, 1 << 18};
    // The fixed seed and the plain remainders give the same texts on every run; the library's
    // distributions may differ between platforms.
    std::mt19937 random(20130914);
    TempDir dir;
    const std::string path = dir.File("h.txt");
    for (int round = 0; round < 250; ++round) {
        const std::string text = RandomHoldings(random, keys);
        WriteBytes(path, text);
        const LoadedHoldings loaded(path);
        for (const std::string& key : keys) {
            for (const HoldingsSearch search : {HoldingsSearch::ByBookNumber, HoldingsSearch::ByTitlePart}) {
                const auto expected = LineByLine(path, search, key);
                ASSERT_EQ(Loaded(loaded, search, key), expected)
                    << testing::PrintToString(text) << " key " << testing::PrintToString(key) << " loaded";
                for (const std::size_t readSize : readSizes) {
                    std::vector<HoldingsRow> rows;
                    const std::size_t count = LookupHoldings(
                        path, search, key, [&](const HoldingsRow& row) { rows.push_back(row); }, readSize);
                    ASSERT_EQ(rows, expected) << testing::PrintToString(text) << " key " << testing::PrintToString(key)
                                              << " read size " << readSize;
                    ASSERT_EQ(count, rows.size());
                }
            }
        }
    }
}

TEST(HoldingsScan, LongLinesAndManyReads)
{
    // Lines far longer than a read, CR LF and LF files, keys at every offset
    // against the read boundaries.
    TempDir dir;
    const std::string path = dir.File("h.txt");
    std::string text = kHeader;
    for (int i = 0; i < 300; ++i) {
        const std::string eol = i % 3 == 0 ? "\n" : "\r\n";
        const std::string padding(static_cast<std::size_t>(i * 7 % 50), 'x');
        // Every fourth record has the key. The others also have thirteen digits and begin with
        // 9787, so they differ only from the fifth digit on.
        text += (i % 4 == 0 ? kNumber : "978722222222" + std::to_string(i % 10)) + "^^" + padding + kGailun +
                "^^S^^A^^P^^D^^9.50^^" + std::to_string(i) + eol;
        if (i % 50 == 0) text += kNumber + "^^" + std::string(5000, 'y') + kGailun + "^^^^^^^^^^^^" + eol;
    }
    WriteBytes(path, text);
    for (const HoldingsSearch search : {HoldingsSearch::ByBookNumber, HoldingsSearch::ByTitlePart}) {
        const std::string key = search == HoldingsSearch::ByBookNumber ? kNumber : kGailun;
        const auto expected = LineByLine(path, search, key);
        // By number, 300 / 4 = 75 records and the six long lines make 81; by title, the 300 and
        // the six make 306. The fixed counts keep the comparison from passing with both sides
        // empty.
        ASSERT_EQ(expected.size(), search == HoldingsSearch::ByBookNumber ? 81u : 306u);
        for (std::size_t readSize = 1; readSize < 200; readSize += 7) {
            std::vector<HoldingsRow> rows;
            LookupHoldings(
                path, search, key, [&](const HoldingsRow& row) { rows.push_back(row); }, readSize);
            ASSERT_EQ(rows, expected) << "read size " << readSize;
        }
        EXPECT_EQ(Lookup(path, search, key), expected);
    }
}

TEST(HitScanner, FindsWhatTestingEveryByteFinds)
{
    const std::string alphabet = std::string("\r\n\x1a^ab") + kZhong + "\xcd\xa5";
    std::mt19937 random(936);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (std::size_t length = random() % 300; text.size() < length;) text += alphabet[random() % alphabet.size()];
        std::string needle;
        // The needle has 0 to 4 bytes of the same alphabet. It may be empty, when only special
        // bytes are hits, or start with a special byte itself.
        for (std::size_t length = random() % 5; needle.size() < length;) needle += alphabet[random() % alphabet.size()];
        const char* const begin = text.data();
        const char* const end = begin + text.size();

        std::vector<std::pair<std::size_t, bool>> expected;
        for (const char* p = begin; p < end; ++p) {
            // A CR at the very end of the text counts as lone, as no LF follows it. One before an
            // LF is reported only where the needle matches.
            const bool loneCr = *p == '\r' && (p + 1 == end || p[1] != '\n');
            // Tested before the needle, so where both apply the byte is reported once, as special.
            if (*p == '\x1a' || loneCr) {
                expected.emplace_back(p - begin, true);
            } else if (!needle.empty() && std::string_view(p, end - p).starts_with(needle)) {
                expected.emplace_back(p - begin, false);
            }
        }
        for (const auto width : {HitScanner::Width::ThirtyTwo, HitScanner::Width::Sixteen, HitScanner::Width::One}) {
            const HitScanner scanner(needle, width);
            std::vector<std::pair<std::size_t, bool>> found;
            for (const char* from = begin;;) {
                const HitScanner::Hit hit = scanner.Next(from, end);
                if (hit.at == end) break;
                found.emplace_back(hit.at - begin, hit.special);
                // Going on one byte after the hit, not after the whole needle, finds overlapping
                // ones: "aa" stands in "aaa" at 0 and 1. After a hit on the last byte the range is
                // empty, and Next must return end.
                from = hit.at + 1;
            }
            ASSERT_EQ(found, expected) << testing::PrintToString(text) << " needle " << testing::PrintToString(needle)
                                       << " width " << static_cast<int>(width);
        }
    }
}
