// The catalogue rules that are pure functions, and the Catalogue class's
// lookup and load contract on small files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "catalogue/catalogue.h"
#include "catalogue/cells.h"
#include "catalogue/errors.h"
#include "catalogue/headings.h"
#include "catalogue/sniff.h"
#include "catalogue/table.h"
#include "catalogue/text_table.h"
#include "catalogue/xlsx.h"
#include "bookdata/utf8.h"

namespace catalogue {
namespace {

TEST(Headings, MatchesNamesWhateverTheirDressing)
{
    const struct {
        const char* heading;
        Column column;
    } cases[] = {
        {"ISBN", Column::BookNumber},
        {"isbn", Column::BookNumber},
        {"ＩＳＢＮ", Column::BookNumber},
        {"ISBN（010#a）", Column::BookNumber},
        {" 书 号 ", Column::BookNumber},
        {"国际标准书号(ISBN)", Column::BookNumber},
        {"ISBN号", Column::BookNumber},
        {"条码", Column::BookNumber},
        {"题名(200#a)", Column::Title},
        {"书名：", Column::Title},
        {"*书名", Column::Title},
        {"正题名【必填】", Column::Title},
        {"Title", Column::Title},
        {"TITLE", Column::Title},
        {"分卷册", Column::Volume},
        {"副书名", Column::Subtitle},
        {"Sub Title", Column::Subtitle},
        {"著\u3000者", Column::Author},
        {"出版者[210$c]", Column::Publisher},
        {"出版年月", Column::Date},
        {"定价（元）", Column::Price},
        {"价格[010$d]", Column::Price},
        {"码洋", Column::Price},
        {"中图法分类号", Column::ClassNumber},
        {"丛书名", Column::Other},
        {"订数", Column::Other},
        {"出版地", Column::Other},
        {"", Column::None},
        {"(ISBN)", Column::None},
        // As vendors write them: a name within, units, slashes and brackets around it.
        {"书号/ISBN", Column::BookNumber},
        {"ISBN/书号", Column::BookNumber},
        {"ISBN号码", Column::BookNumber},
        {"ISBN编号", Column::BookNumber},
        {"书号ISBN", Column::BookNumber},
        {"条码/ISBN", Column::BookNumber},
        {"isbn码", Column::BookNumber},
        {"ISBN-13", Column::BookNumber},
        {"统一书号", Column::BookNumber},
        {"EAN", Column::BookNumber},
        {"书名/题名", Column::Title},
        {"书刊名", Column::Title},
        {"中文书名", Column::Title},
        {"Book Title", Column::Title},
        {"定价/元", Column::Price},
        {"单价（元）", Column::Price},
        {"定价(RMB)", Column::Price},
        {"人民币定价", Column::Price},
        {"List Price", Column::Price},
        {"总码洋", Column::Price},
        {"作者/译者", Column::Author},
        {"出版社名称", Column::Publisher},
        {"版别", Column::Publisher},
        {"出版时间（年月）", Column::Date},
        {"Pub Date", Column::Date},
        {"分册题名", Column::Volume},
        // Names within names of other columns.
        {"所属丛书", Column::Other},
        {"丛书号", Column::Other},
        {"Series Title", Column::Other},
        {"并列题名", Column::Other},
        {"书名拼音", Column::Other},
        {"副题名", Column::Subtitle},
        {"Sub Title", Column::Subtitle},
        {"出版社", Column::Publisher},
        {"索书号", Column::Other},
        {"征订号", Column::Other},
        {"作者简介", Column::Other},
        {"ISSN", Column::None},
        {"ISSN号", Column::None},
        // Prices that are not the list price.
        {"实洋", Column::Other},
        {"折扣", Column::Other},
        {"折扣价", Column::Other},
        {"折后单价", Column::Other},
        {"实洋价格", Column::Other},
        {"优惠价格", Column::Other},
        {"外币定价", Column::Other},
        {"Net Price", Column::Other},
        {"Discount Price", Column::Other},
        // English names only as whole words.
        {"Last Updated", Column::None},
        {"Booktitle", Column::None},
        // Names of two columns: no heading.
        {"书号书名", Column::None},
        {"出版社/出版时间", Column::None},
        {"说明：书号、书名见下表", Column::None},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchHeading(c.heading).column, c.column) << c.heading;

    // A heading that is a name before one that holds it; a weaker name after both.
    EXPECT_LT(MatchHeading("书名").rank, MatchHeading("英文书名").rank);
    EXPECT_LT(MatchHeading("定价/元").rank, MatchHeading("码洋").rank);
    EXPECT_LT(MatchHeading("ISBN").rank, MatchHeading("条码").rank);
    // A note is no heading, whatever it holds.
    EXPECT_EQ(MatchHeading("注：带星号的书名为新书，欢迎各图书馆选订，如有疑问请致电发行部").column, Column::None);

    EXPECT_EQ(HeadingKey("书名((（【"), "书名(((【");
    EXPECT_EQ(HeadingKey("(a(b)c"), "c");
    // Only a heading's first bytes are looked at.
    EXPECT_EQ(MatchHeading("书名" + std::string(kHeadingBytes, ' ')).column, Column::Title);
    EXPECT_EQ(MatchHeading(std::string(kHeadingBytes, ' ') + "书名").column, Column::None);
    EXPECT_EQ(HeadingKey("Book\u00a0Title："), "booktitle");
}

Row Cells(std::initializer_list<const char*> texts)
{
    Row row;
    for (const char* t : texts) row.push_back({t, false});
    return row;
}

TEST(Headings, HeadingRowNeedsBookNumberAndTitle)
{
    const auto columns =
        HeadingColumns(Cells({"序号", "码洋", "书名", "ISBN", "定价", "条码", "英文书名", "书号/ISBN"}));
    ASSERT_TRUE(columns);
    const auto choices = [&columns](Column c) { return (*columns)[static_cast<std::size_t>(c)]; };
    // ISBN before the barcode, a name before a heading that holds it.
    EXPECT_EQ(choices(Column::BookNumber), (std::vector{3, 7, 5}));
    EXPECT_EQ(choices(Column::Title), (std::vector{2, 6}));
    EXPECT_EQ(choices(Column::Price), (std::vector{4, 1}));  // the price before the total
    EXPECT_TRUE(choices(Column::Author).empty());

    EXPECT_FALSE(HeadingColumns(Cells({"书名", "作者", "定价"})));
    EXPECT_FALSE(HeadingColumns(Cells({"ISBN", "作者"})));
    EXPECT_FALSE(HeadingColumns(Cells({"说明：书号、书名见下表"})));
}

TEST(Cells, BookNumberFromEveryForm)
{
    const struct {
        Cell cell;
        const char* number;
    } cases[] = {
        {{"9787111544937", false}, "9787111544937"},
        {{"978-7-111-54493-7", false}, "9787111544937"},
        {{"'9787111544937", false}, "9787111544937"},
        {{"ISBN 978-7-111-54493-7", false}, "9787111544937"},
        {{"isbn:9787111544937", false}, "9787111544937"},
        {{"ISBN：978 7 111 54493 7", false}, "9787111544937"},
        {{"ＩＳＢＮ９７８７１１１５４４９３７", false}, "9787111544937"},
        {{" 978\u20117\u2011111\u201154493\u20117 ", false}, "9787111544937"},
        {{"7-111-54493-5", false}, "9787111544937"},  // ten digits: a new check digit
        {{"711154493X", false}, "9787111544937"},
        {{"9787111544937", true}, "9787111544937"},
        {{"9.787111544937E12", true}, "9787111544937"},
        {{"7111544935", true}, "9787111544937"},
        {{"97871115449", false}, ""},
        {{"97871115449370", false}, ""},
        {{"978711154493A", false}, ""},
        {{"", false}, ""},
        {{"-9787111544937", true}, ""},
        {{"1e300", true}, ""},
        {{"9787111544937 9787111544938", false}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BookNumberOf(c.cell), c.number) << c.cell.text;
}

TEST(Cells, BookNumbersInScientificNotationAreNamed)
{
    const struct {
        Cell cell;
        bool scientific;
    } cases[] = {
        {{"9.78711E+12", false}, true},
        {{"9.787111544937e12", false}, true},
        {{"'9.78711E+12", false}, true},
        {{" 9.78711E+12 ", false}, true},
        {{"９.７８７１１Ｅ＋１２", false}, true},
        {{"7.11154E+09", false}, true},
        {{"9.78711E+12", true}, false},  // a number cell keeps its digits
        {{"9787111544937", false}, false},
        {{"978-7-111-54493-7", false}, false},
        {{"9.78711E-12", false}, false},
        {{"9.E+12", false}, false},
        {{"E+12", false}, false},
        {{"9.78711E+12 9.78711E+12", false}, false},
        {{"", false}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsScientificNotation(c.cell), c.scientific) << c.cell.text;
        if (c.scientific) {
            EXPECT_EQ(BookNumberOf(c.cell), "") << c.cell.text;
        }
    }
}

TEST(Cells, PriceWithTwoDecimals)
{
    const struct {
        Cell cell;
        const char* price;
    } cases[] = {
        {{"CNY19.80", false}, "19.80"},
        {{"￥19.80", false}, "19.80"},
        {{"19.80元", false}, "19.80"},
        {{"19.8", false}, "19.80"},
        {{"19.8", true}, "19.80"},
        {{"19.800000000000001", true}, "19.80"},
        {{"20", true}, "20.00"},
        {{"１９．８", false}, "19.80"},
        {{"1,250.00", false}, "1250.00"},
        {{"CNY 1,250", false}, "1250.00"},
        {{".50", false}, "0.50"},
        {{"19,80", false}, "19.80"},  // a decimal comma
        {{"19，80", false}, "19.80"},
        {{"19,8元", false}, "19.80"},
        {{"99999.99", false}, "99999.99"},
        {{"定价待定", false}, ""},
        {{"CNY", false}, ""},
        {{"", false}, ""},
        {{"-5", true}, ""},
        {{"nan", true}, ""},
        // Texts whose number is not sure to be the price.
        {{"-5", false}, ""},
        {{"CNY -5", false}, ""},
        {{"－５", false}, ""},
        {{"−5", false}, ""},
        {{"1e308", false}, ""},
        {{"1e11", false}, ""},
        {{"2E+3", false}, ""},
        {{"0x10", false}, ""},
        {{"19,8000", false}, ""},
        {{"1,250,50", false}, ""},
        {{"1.250,00", false}, ""},
        {{"100000", false}, ""},
        {{"100000", true}, ""},
        {{"1e308", true}, ""},
        {{"12abc", true}, ""},  // a number cell with more after the number
    };
    for (const auto& c : cases) EXPECT_EQ(PriceOf(c.cell), c.price) << c.cell.text;

    // A number shown as a date is still its number; .xls gives the date only.
    Cell date("1900-01-19", false);
    date.date = true;
    date.serial = "19.8";
    EXPECT_EQ(PriceOf(date), "19.80");
    date.serial.clear();
    EXPECT_EQ(PriceOf(date), "");
}

TEST(Cells, TextsCleanedAndStorable)
{
    EXPECT_EQ(CleanText("  a\tb\r\nc\u3000"), "a b  c");
    EXPECT_EQ(CleanText("\u3000\u00a0题名\u00a0"), "题名");
    std::size_t replaced = 0;
    EXPECT_EQ(StoreText("书名^^副题^", &replaced), bookdata::Utf8ToGbk("书名^副题"));
    // A letter code page 936 lacks keeps its base letter, also when its mark comes apart.
    EXPECT_EQ(StoreText("FO\u0308RNUFT Øre", &replaced), "FORNUFT Ore");
    EXPECT_EQ(StoreText("emoji😀", &replaced), "emoji?");
    EXPECT_EQ(replaced, 1u);
}

TEST(Xlsx, CellReferencesWithinTheSheetLimits)
{
    int column = 0;
    std::uint32_t row = 0;
    EXPECT_TRUE(ParseCellReference("A1", column, row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 1u);
    EXPECT_TRUE(ParseCellReference("XFD1048576", column, row));
    EXPECT_EQ(column, 16383);
    EXPECT_EQ(row, 1048576u);
    EXPECT_TRUE(ParseCellReference("$B$7", column, row));
    EXPECT_EQ(column, 1);
    EXPECT_FALSE(ParseCellReference("A1B", column, row));
    EXPECT_THROW(ParseCellReference("XFE1", column, row), CatalogueError);
    EXPECT_THROW(ParseCellReference("A1048577", column, row), CatalogueError);
    EXPECT_THROW(ParseCellReference("AAAAAAAAAAAAAAAAAAAAAAAAA1", column, row), CatalogueError);
}

TEST(Xlsx, DatesAsTheirFormatShowsThem)
{
    EXPECT_EQ(ShowDate(45063, "yyyy-mm-dd", false), "2023-05-17");
    EXPECT_EQ(ShowDate(45063, "yyyy.mm", false), "2023.05");
    EXPECT_EQ(ShowDate(45063, "yyyy\"年\"m\"月\"d\"日\"", false), "2023年5月17日");
    EXPECT_EQ(ShowDate(45063.5, "yyyy/m/d h:mm", false), "2023/5/17 12:00");
    EXPECT_EQ(ShowDate(59, "yyyy-mm-dd", false), "1900-02-28");
    EXPECT_EQ(ShowDate(61, "yyyy-mm-dd", false), "1900-03-01");
    EXPECT_EQ(ShowDate(0, "yyyy-mm-dd", true), "1904-01-01");
}

TEST(Xlsx, NumberCellsKeepTheirNumber)
{
    // Style 1 shows dates: a price in it is still its number.
    const std::string sheet =
        "<worksheet><sheetData><row r=\"1\"><c s=\"1\"><v>19.8</v></c><c><v>12abc</v></c>"
        "<c s=\"1\"><v>-1</v></c></row></sheetData></worksheet>";
    CellStyles styles;
    styles.dateFormats = {"", "yyyy-mm-dd"};
    MemorySource source(sheet);
    Row got;
    ReadSheet(source, SharedStrings(), styles, [&got](std::uint32_t, const Row& row) {
        got = row;
        return std::size_t{kMaxColumns};
    });
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text, "1900-01-19");
    EXPECT_EQ(PriceOf(got[0]), "19.80");
    EXPECT_EQ(PriceOf(got[1]), "");
    EXPECT_EQ(got[2].text, "-1");
    EXPECT_EQ(PriceOf(got[2]), "");
}

TEST(Text, DecodedByMarkElseUtf8ElseGbk)
{
    const struct {
        std::string bytes;
        const char* text;
        std::size_t replaced;
    } cases[] = {
        {"\xef\xbb\xbf书名", "书名", 0},
        {std::string("\xff\xfe\x66\x4e\x0d\x54", 6), "书名", 0},
        {std::string("\xfe\xff\x4e\x66\x54\x0d", 6), "书名", 0},
        {bookdata::Utf8ToGbk("书名"), "书名", 0},
        {"书名", "书名", 0},
        // UTF-8 with stray bytes: a run that is no character is one "?".
        {"中文书名,caf\xe9", "中文书名,caf?", 1},
        {"征订目录中文书名作者出版社出版日期定价分类号\xe4\xb8,\xed\xa0\x80,\xff",
         "征订目录中文书名作者出版社出版日期定价分类号?,???,?", 5},
        {"\xef\xbb\xbf\xe9t\xe9", "?t?", 2},
        // More stray bytes than characters: GBK, its own stray bytes as "?",
        // the byte after one read again. 0xFF is no stray byte but U+F8F5,
        // as code page 936 is read everywhere in the program (Python's cp936
        // has no character there), and so it is stored back as 0xFF.
        {bookdata::Utf8ToGbk("书名") + "\x81 \xff" + bookdata::Utf8ToGbk("中文") + "\x81", "书名? \uf8f5中文?", 2},
        {bookdata::Utf8ToGbk("书名") + "\x81,\x81\"" + bookdata::Utf8ToGbk("中文"), "书名?,?\"中文", 2},
        {"caf\xe9", "caf?", 1},
    };
    for (const auto& c : cases) {
        std::size_t replaced = 0;
        EXPECT_EQ(DecodeText(c.bytes, &replaced), c.text) << c.bytes;
        EXPECT_EQ(replaced, c.replaced) << c.bytes;
    }
}

TEST(Text, QuotedFieldsAndSeparators)
{
    const auto rows = SplitRows("a,\"b,\"\"c\"\"\nd\",e\r\n\"\",f\rg", ',');
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[0].size(), 3u);
    EXPECT_EQ(rows[0][1].text, "b,\"c\"\nd");
    EXPECT_EQ(rows[0][2].text, "e");
    EXPECT_EQ(rows[1][0].text, "");
    EXPECT_EQ(rows[2][0].text, "g");

    // A quote after other text is text; a quote that opens a field is
    // looked for only there (quotes by the million stay linear).
    const auto quotes = SplitRows("a,x\"\"y, \"b,c\"\n", ',');
    ASSERT_EQ(quotes.size(), 1u);
    ASSERT_EQ(quotes[0].size(), 3u);
    EXPECT_EQ(quotes[0][1].text, "x\"\"y");
    EXPECT_EQ(quotes[0][2].text, "b,c");
    EXPECT_EQ(SplitRows("a,x" + std::string(1 << 19, '"') + "\n", ',')[0][1].text.size(), (1u << 19) + 1);

    EXPECT_EQ(FindSeparator("说明,没有表\nISBN\t书名\t作者\n"), '\t');
    EXPECT_EQ(FindSeparator("ISBN;书名;\"作者,译者\"\n"), ';');
    EXPECT_EQ(FindSeparator("书名,作者\n"), 0);
}

TEST(Text, BrokenRowsRefusedNamingTheLine)
{
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"ISBN,书名\n9787111544937,\"好书,19.80\n9787302517597,书二\n", "第2行的引号不成对"},
        {"a\r\nb\rc\n\"d\ne\",\"f\n", "第5行的引号不成对"},
        {"a\n" + std::string(kMaxRowBytes + 1, 'x') + "\nb\n", "第2行超过 1 MiB"},
        {"a\n\"" + std::string(kMaxRowBytes, '\n') + "\"\n", "第2行的引号不成对（1 MiB 内"},
    };
    for (const auto& c : cases) {
        try {
            SplitRows(c.text, ',');
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const CatalogueError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(SplitRows(std::string(kMaxRowBytes, 'x') + "\r\n", ',').size(), 1u);
    // A split that breaks (here at the comma) is no separator.
    EXPECT_EQ(FindSeparator("x,\"a\tb\nISBN\t书名\n"), '\t');
}

TEST(Sniff, ByContentOnly)
{
    EXPECT_EQ(Sniff("PK\x03\x04rest"), FileKind::Zip);
    EXPECT_EQ(Sniff(std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1\0\0", 10)), FileKind::Ole);
    EXPECT_EQ(Sniff("THIS IS BIANMA DATA\r\n9787111544937^^"), FileKind::Holdings);
    EXPECT_EQ(Sniff("00714nam a2200205 a 4500001001300000"), FileKind::Iso2709);
    EXPECT_EQ(Sniff("\xef\xbb\xbf<?xml version=\"1.0\"?>\n<marc:collection>"), FileKind::MarcXml);
    EXPECT_EQ(Sniff("ISBN,书名\n"), FileKind::Text);
}

class CatalogueFile : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("catalogue-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path folder_;
};

TEST_F(CatalogueFile, FindsTheFirstOfDuplicatesAndKeepsEveryOne)
{
    const Catalogue books(Write("dup.csv",
                                "ISBN,书名,定价\n9787111544937,第一,45\n978-7-302-51759-7,其他,20\n"
                                "9787111544937,第二,49\n7302517594,其他再版,22\n9787111544937,第三,50\n"));
    ASSERT_EQ(books.Size(), 5u);
    const Record* found = books.Find("9787111544937");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, bookdata::Utf8ToGbk("第一"));
    EXPECT_EQ(found->origin, bookdata::Utf8ToGbk("第2行"));
    EXPECT_EQ(books.Find("9787302517597")->title, bookdata::Utf8ToGbk("其他"));
    const std::vector<const Record*> all = books.FindAll("9787111544937");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], found);
    EXPECT_EQ(all[1]->priceText, "49.00");
    EXPECT_EQ(all[2]->origin, bookdata::Utf8ToGbk("第6行"));
    EXPECT_TRUE(books.FindAll("9787020002207").empty());
    EXPECT_EQ(books.Duplicated().numbers, 2u);
    EXPECT_EQ(books.Duplicated().extra, 3u);
    EXPECT_EQ(books.Find("9787020002207"), nullptr);
    EXPECT_EQ(books.Find("978711154493"), nullptr);
    EXPECT_EQ(books.Find("978711154493x"), nullptr);
    EXPECT_EQ(books.Format(), "csv");
}

TEST_F(CatalogueFile, FailedLoadKeepsWhatWasHeld)
{
    Catalogue books(Write("good.csv", "ISBN\t题名\n9787111544937\t书\n"));
    const std::string goodName = books.FileName();
    EXPECT_THROW(books.Load(Write("bad.csv", "no catalogue here\n")), CatalogueError);
    EXPECT_THROW(books.Load((folder_ / "missing.csv").string()), bookdata::IoError);
    EXPECT_EQ(books.Size(), 1u);
    EXPECT_EQ(books.FileName(), goodName);
    ASSERT_NE(books.Find("9787111544937"), nullptr);

    const Catalogue moved(std::move(books));
    EXPECT_EQ(moved.Size(), 1u);
    EXPECT_EQ(moved.Find("9787111544937")->title, bookdata::Utf8ToGbk("书"));
}

// A library's search service answers with CNMARC records in the national
// library's namespace, their titles in letters that code page 936 lacks.
TEST_F(CatalogueFile, ReadsCnmarcAnswersInAnyNamespace)
{
    const Catalogue books(Write(
        "sru.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<zs:searchRetrieveResponse xmlns:zs=\"http://www.loc.gov/zing/srw/\">"
        "<zs:records><zs:record><zs:recordData><record xmlns=\"http://www.nlc.cn/\">"
        "<leader>00000nam0 2200000   450 </leader><datafield tag=\"010\" ind1=\" \" ind2=\" \">"
        "<subfield code=\"a\">978-7-111-54493-7</subfield><subfield code=\"d\">CNY19.80</subfield></datafield>"
        "<datafield tag=\"200\" ind1=\"1\" ind2=\" \"><subfield code=\"a\">FO\u0308RNUFT</subfield>"
        "<subfield code=\"f\">Søren Ångström</subfield></datafield></record></zs:recordData></zs:record>"
        "</zs:records></zs:searchRetrieveResponse>\n"));
    ASSERT_EQ(books.Size(), 1u);
    const Record* found = books.Find("9787111544937");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->title, "FORNUFT");
    EXPECT_EQ(found->author, "Soren Angstrom");
    EXPECT_EQ(found->priceText, "19.80");
    EXPECT_EQ(books.Replaced(), 0u);
    EXPECT_EQ(books.Format(), "marcxml");
}

TEST_F(CatalogueFile, CountsSkipsButNotEmptyRows)
{
    const Catalogue books(Write("skips.csv",
                                "ISBN,书名\n123,短书号\n,,\n\n9787111544937,\n9787111544937,有\n"
                                "9.78711E+12,科学计数\n9.78730E+12,又一\n"));
    EXPECT_EQ(books.Size(), 1u);
    EXPECT_EQ(books.Skipped().noBookNumber, 3u);
    EXPECT_EQ(books.Skipped().scientific, 2u);
    EXPECT_EQ(books.Skipped().scientificExample, "9.78711E+12");
    EXPECT_EQ(books.Skipped().noTitle, 1u);
    EXPECT_EQ(books.Duplicated().numbers, 0u);
}

constexpr std::size_t Index(Column column)
{
    return static_cast<std::size_t>(column);
}

TEST_F(CatalogueFile, VendorsHeadingsAndTheColumnsTheyGave)
{
    const Catalogue books(Write("vendor.csv",
                                "序号,书号/ISBN,书名/题名,丛书名,作者,出版社,出版地,定价/元,实洋\n"
                                "1,9787111544937,计算机网络,网络丛书,谢希仁,电子工业出版社,北京,45.00,31.50\n"
                                "2,9787302517597,数据结构,,严蔚敏,清华大学出版社,北京,待定,\n"));
    ASSERT_EQ(books.Size(), 2u);
    EXPECT_EQ(books.Records()[0].title, bookdata::Utf8ToGbk("计算机网络"));
    EXPECT_EQ(books.Records()[0].publisher, bookdata::Utf8ToGbk("电子工业出版社"));
    EXPECT_EQ(books.Records()[0].priceText, "45.00");
    ASSERT_EQ(books.Tables().size(), 1u);
    const TableColumns& read = books.Tables()[0];
    EXPECT_EQ(read.sheet, "");
    EXPECT_EQ(read.headings[Index(Column::BookNumber)], "书号/ISBN");
    EXPECT_EQ(read.headings[Index(Column::Title)], "书名/题名");
    EXPECT_EQ(read.headings[Index(Column::Publisher)], "出版社");
    EXPECT_EQ(read.headings[Index(Column::Price)], "定价/元");
    EXPECT_EQ(read.headings[Index(Column::Volume)], "");
    EXPECT_EQ(read.records, 2u);
    EXPECT_EQ(read.filled[Index(Column::Price)], 1u);
    EXPECT_EQ(read.filled[Index(Column::Author)], 2u);

    // A column whose cells give nothing is still the one taken, and counted empty.
    const Catalogue unpriced(
        Write("unpriced.csv", "ISBN,书名,单价（元）\n9787111544937,书一,待定\n9787302517597,书二,\n"));
    ASSERT_EQ(unpriced.Tables().size(), 1u);
    EXPECT_EQ(unpriced.Tables()[0].headings[Index(Column::Price)], "单价（元）");
    EXPECT_EQ(unpriced.Tables()[0].filled[Index(Column::Price)], 0u);
    EXPECT_EQ(unpriced.Tables()[0].records, 2u);
}

TEST_F(CatalogueFile, TheBookNumberColumnIsTheOneHoldingIsbns)
{
    // The vendor's ISBN column holds its own codes, the barcode the book
    // numbers; more rows than are looked at to choose, kept in their order.
    std::string text = "ISBN,条码,书名\n";
    const std::size_t rows = kBookNumberSampleRows + 50;
    for (std::size_t i = 0; i < rows; ++i) {
        const std::string n = std::to_string(100000 + i);
        text += "A-" + n + ",9787111" + n + ",书" + n + "\n";
    }
    const Catalogue barcodes(Write("barcodes.csv", text));
    ASSERT_EQ(barcodes.Size(), rows);
    for (const std::size_t i : {std::size_t{0}, kBookNumberSampleRows - 1, kBookNumberSampleRows, rows - 1}) {
        EXPECT_EQ(barcodes.Records()[i].bookNumber, "9787111" + std::to_string(100000 + i)) << i;
        EXPECT_EQ(barcodes.Records()[i].origin, bookdata::Utf8ToGbk("第" + std::to_string(i + 2) + "行")) << i;
    }
    EXPECT_EQ(barcodes.Tables()[0].headings[Index(Column::BookNumber)], "条码");

    // Where both hold ISBNs, the better heading; 13 digits that are no ISBN do not count.
    const Catalogue both(Write("both.csv", "条码,ISBN,书名\n9787111544937,9787111544937,书一\n"));
    EXPECT_EQ(both.Tables()[0].headings[Index(Column::BookNumber)], "ISBN");
    const Catalogue codes(
        Write("codes.csv", "ISBN,条码,书名\n9787111544937,6901234567892,书一\n,6901234567893,书二\n"));
    EXPECT_EQ(codes.Tables()[0].headings[Index(Column::BookNumber)], "ISBN");
    EXPECT_EQ(codes.Size(), 1u);
}

}  // namespace
}  // namespace catalogue
