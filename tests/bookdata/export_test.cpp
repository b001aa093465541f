/*
 * Tests the purchase list written as CSV or as an HTML page, from a selection store on disk or
 * from a team's rows in memory. Each test builds its files in a temporary folder, exports, and
 * compares bytes, which are code page 936 with CR LF line ends. The totals and the date are passed
 * in, so the expected bytes do not depend on the day. Refusals must raise IoError and leave the
 * files already there as they were.
 */
#include "bookdata/export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bookdata/errors.h"
#include "test_support.h"

using namespace bookdata;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// 总共6种，9册，116.80元
const std::string kTotals =
    "\xd7\xdc\xb9\xb2"
    "6\xd6\xd6\xa3\xac"
    "9\xb2\xe1\xa3\xac"
    "116.80\xd4\xaa";
const std::string kDate = "2024-05-06";
// 选购图书清单
const std::string kListTitle = "\xd1\xa1\xb9\xba\xcd\xbc\xca\xe9\xc7\xe5\xb5\xa5";
// 日期：
const std::string kDateLabel = "\xc8\xd5\xc6\xda\xa3\xba";

std::string FixtureBytes(const std::string& name) { return ReadBytes(testing_support::Fixture(name)); }

}  // namespace

// The store holds a comma, a double quote, "&", "<" and ">" in its fields, a
// blank line and a line without separator (no row), a record ending after
// its number, a title split by "^^", and 乛, whose second byte is "^".
TEST(ExportSelection, WritesBothFormatsByteForByte)
{
    struct Case {
        ExportFormat format;
        std::string expected;
    };
    const Case cases[] = {{ExportFormat::Csv, "export_expected.csv"}, {ExportFormat::Html, "export_expected.htm"}};
    const std::string source = testing_support::Fixture("export_store.dat");
    const std::string sourceBytes = ReadBytes(source);
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The name has no extension, so the format can come only from the argument.
        const std::string output = dir.File("list");
        WriteBytes(output, std::string(5000, 'o'));  // replaced whole
        ExportSelection(c.format, source, output, kTotals, kDate);
        EXPECT_EQ(ReadBytes(output), FixtureBytes(c.expected));
    }
    EXPECT_EQ(ReadBytes(source), sourceBytes);
}

TEST(ExportSelection, EmptySourceGivesHeadAndTail)
{
    TempDir dir;
    // An empty file lacks even the number line a store starts with; it counts as a store without
    // records and raises nothing.
    WriteBytes(dir.File("store"), "");
    ExportSelection(ExportFormat::Csv, dir.File("store"), dir.File("out.csv"), kTotals, kDate);
    EXPECT_EQ(ReadBytes(dir.File("out.csv")), kListTitle + "  " + kDateLabel + kDate +
                                                  "\r\n\xd0\xf2\xba\xc5,ISBN,\xcc\xe2\xc3\xfb,\xb3\xf6\xb0\xe6\xc9\xe7,"
                                                  "\xb5\xa5\xbc\xdb,\xb2\xe1\xca\xfd\r\n" +
                                                  kTotals + "\r\n");

    ExportSelection(ExportFormat::Html, dir.File("store"), dir.File("out.htm"), kTotals, kDate);
    const std::string html = ReadBytes(dir.File("out.htm"));
    const std::string expectedTail = "</tr>\r\n\r\n</table>\r\n\r\n" + kTotals + "\r\n\r\n</body></html>\r\n";
    // A record's row opens with tr directly followed by td. The heading row must open differently,
    // or this search would find it.
    EXPECT_EQ(html.find("<tr><td>"), std::string::npos);
    // Asserted first because the subtraction below would wrap round for a page shorter than the
    // tail.
    ASSERT_GE(html.size(), expectedTail.size());
    EXPECT_EQ(html.substr(html.size() - expectedTail.size()), expectedTail);
}

TEST(ExportSelection, EscapesTheTotalsTextOnlyInHtml)
{
    TempDir dir;
    // The first line of a store holds the next running number; with nothing after it there are no
    // records.
    WriteBytes(dir.File("store"), "1\r\n");
    const std::string totals = "a<b & \"c\", d>";
    ExportSelection(ExportFormat::Csv, dir.File("store"), dir.File("out.csv"), totals, kDate);
    ExportSelection(ExportFormat::Html, dir.File("store"), dir.File("out.htm"), totals, kDate);
    const std::string csv = ReadBytes(dir.File("out.csv"));
    const std::string html = ReadBytes(dir.File("out.htm"));
    // The file ends in CR LF at size - 2. Searching back from size - 3 passes over that one and
    // finds the line end before it, so the piece compared is the last line. The totals are not
    // quoted in spite of their comma and quotes.
    EXPECT_EQ(csv.substr(csv.rfind("\r\n", csv.size() - 3) + 2), totals + "\r\n");
    EXPECT_NE(html.find("\r\na&lt;b &amp; &quot;c&quot;, d&gt;\r\n"), std::string::npos);
}

// A cell a spreadsheet would run as a formula shows as text: an apostrophe
// in front, in the CSV only; negative amounts and the HTML page stay as they
// are.
TEST(ExportSelection, CellsASpreadsheetWouldRunAreWrittenAsText)
{
    struct Case {
        std::string stored, csv;
    };
    // A minus before a plain number is left alone, but "-2+3" and a lone "-" are marked; a plus is
    // marked even before a plain number. In the first case the apostrophe goes inside the quotes
    // that the commas call for.
    const Case cases[] = {
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"@SUM(1+1)", "'@SUM(1+1)"},
        {"+8", "'+8"},
        {"-2+3", "'-2+3"},
        {"-", "'-"},
        {"\tcmd", "'\tcmd"},
        {"-3.00", "-3.00"},
        {"-12", "-12"},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The text stands as book number, title and price, so three columns are checked at once.
        WriteBytes(dir.File("store"), "2\r\n1^^" + c.stored + "^^" + c.stored + "^^P^^" + c.stored + "^^1\r\n");
        ExportSelection(ExportFormat::Csv, dir.File("store"), dir.File("out.csv"), kTotals, kDate);
        ExportSelection(ExportFormat::Html, dir.File("store"), dir.File("out.htm"), kTotals, kDate);
        const std::string csv = ReadBytes(dir.File("out.csv"));
        EXPECT_NE(csv.find("\r\n1," + c.csv + "," + c.csv + ",P," + c.csv + ",1\r\n"), std::string::npos)
            << c.stored << "\n" << csv;
        // With an empty cell the search would be for any apostrophe in the page.
        if (!c.stored.empty()) {
            EXPECT_EQ(ReadBytes(dir.File("out.htm")).find("'" + c.stored), std::string::npos) << c.stored;
        }
    }
    // Team rows carry no running number, and the buyer is the sixth cell, which must be marked
    // like the store's cells.
    const std::vector<std::vector<std::string>> rows = {{"1", "T", "P", "1.00", "1", "=cmd|' /C calc'!A0"}};
    TempDir dir;
    ExportTeamSelection(ExportFormat::Csv, rows, dir.File("team.csv"), kTotals, kDate, {});
    EXPECT_NE(ReadBytes(dir.File("team.csv")).find(",1,'=cmd|' /C calc'!A0\r\n"), std::string::npos);
}

TEST(ExportSelection, FileErrors)
{
    TempDir dir;
    // A missing source must be noticed before the target is touched: an old list stays whole and
    // no new one is created.
    WriteBytes(dir.File("old.csv"), "keep");
    try {
        ExportSelection(ExportFormat::Csv, dir.File("missing.dat"), dir.File("old.csv"), kTotals, kDate);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_EQ(ReadBytes(dir.File("old.csv")), "keep");
    EXPECT_THROW(ExportSelection(ExportFormat::Html, dir.File("missing.dat"), dir.File("new.htm"), kTotals, kDate),
                 IoError);
    EXPECT_FALSE(std::filesystem::exists(dir.File("new.htm")));

    WriteBytes(dir.File("store"), "1\r\n");
    try {
        ExportSelection(ExportFormat::Csv, dir.File("store"), dir.File("nofolder/out.csv"), kTotals, kDate);
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), 3);
    }
}

// Exporting onto the store or its scratch copy would turn the store into the
// purchase list; it is refused as a file in use, and neither file changes.
// Neither may the list go into a folder.
TEST(ExportSelection, RefusesTheStoreItsScratchCopyAndFolders)
{
    TempDir dir;
    const std::string store = dir.File("sel_book.dat"), scratch = dir.File("sel_book.tmp");
    const std::string records = "3\r\n1^^a^^T^^P^^1.00^^1\r\n2^^b^^T^^P^^1.00^^1\r\n";
    WriteBytes(store, records);
    WriteBytes(scratch, records);
    std::filesystem::create_directory(dir.File("folder"));
    struct Case {
        std::string target;
        int code;
    };
    // The third target is another spelling of the store's path, so comparing the paths as text
    // would miss it. The folder gets 5, access denied, and not 32.
    const Case cases[] = {{store, 32}, {scratch, 32}, {dir.File("./sel_book.dat"), 32}, {dir.File("folder"), 5}};
    for (const Case& c : cases) {
        try {
            ExportSelection(ExportFormat::Csv, store, c.target, kTotals, kDate, scratch);
            ADD_FAILURE() << "exported onto " << c.target;
        } catch (const IoError& e) {
            EXPECT_EQ(e.code(), c.code) << c.target;
        }
        // Checked after each attempt, because an export that wrote first and failed later could
        // raise the same error.
        EXPECT_EQ(ReadBytes(store), records);
        EXPECT_EQ(ReadBytes(scratch), records);
    }
}

// A team's list: the buyer last, each cell escaped as the store's are, and
// never written over a file it must not touch.
TEST(ExportTeamSelection, WritesTheBuyerLast)
{
    // 采购人, 张三
    const std::string buyerHeading = "\xb2\xc9\xb9\xba\xc8\xcb", zhang = "\xd5\xc5\xc8\xfd";
    // The cells are book number, title, publisher, price, count and buyer; the export puts the
    // running numbers 1 and 2 in front.
    const std::vector<std::vector<std::string>> rows = {
        {"9787111075851", "A, \"B\" <C> & D", "P", "22.00", "2", zhang},
        {"X", "T", "", "1.50", "1", "O'Neil, \"Jr\" <b>"},
    };
    TempDir dir;
    const std::string csv = dir.File("list.csv"), html = dir.File("list.htm");
    ExportTeamSelection(ExportFormat::Csv, rows, csv, kTotals, kDate, {});
    EXPECT_EQ(ReadBytes(csv), kListTitle + "  " + kDateLabel + kDate + "\r\n" +
                                  "\xd0\xf2\xba\xc5,ISBN,\xcc\xe2\xc3\xfb,\xb3\xf6\xb0\xe6\xc9\xe7,"
                                  "\xb5\xa5\xbc\xdb,\xb2\xe1\xca\xfd," + buyerHeading + "\r\n"
                                  "1,9787111075851,\"A, \"\"B\"\" <C> & D\",P,22.00,2," + zhang + "\r\n"
                                  "2,X,T,,1.50,1,\"O'Neil, \"\"Jr\"\" <b>\"\r\n" + kTotals + "\r\n");
    ExportTeamSelection(ExportFormat::Html, rows, html, kTotals, kDate, {});
    const std::string page = ReadBytes(html);
    EXPECT_NE(page.find("<td>\xb2\xe1\xca\xfd</td><td>" + buyerHeading + "</td></tr>\r\n"), std::string::npos) << page;
    EXPECT_NE(page.find("<tr><td>1</td><td>9787111075851</td><td>A, &quot;B&quot; &lt;C&gt; &amp; D</td><td>P</td>"
                        "<td>22.00</td><td>2</td><td>" + zhang + "</td></tr>\r\n"),
              std::string::npos) << page;
    // The apostrophe in O'Neil is left as it is, while quotes and angle brackets are escaped.
    EXPECT_NE(page.find("<td>O'Neil, &quot;Jr&quot; &lt;b&gt;</td></tr>"), std::string::npos) << page;

    // The store it was made from is not written over.
    const std::string store = dir.File("sel_book.dat");
    WriteBytes(store, "1\r\n");
    // The last argument lists the files the export must refuse to write.
    EXPECT_THROW(ExportTeamSelection(ExportFormat::Csv, rows, store, kTotals, kDate, {store}), IoError);
    EXPECT_EQ(ReadBytes(store), "1\r\n");
}
