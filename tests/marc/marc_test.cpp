// The MARC bridge's own parts: reading records, the fields of a holdings
// line, the order records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "bookdata/textfile.h"
#include "bookdata/utf8.h"
#include "marc/holdings.h"
#include "marc/orders.h"
#include "marc/reader.h"
#include "bookdata/selection_update.h"
#include "trip/purchase_terms.h"

using namespace marc;

namespace {

// A record of the given type and coding flag (leader/06 and /09).
std::string Iso2709(const std::vector<std::pair<std::string, std::string>>& fields, char type = 'a',
                    char coding = 'a')
{
    return MakeIso2709(std::string("00000n") + type + "m " + coding + "2200000   4500", fields);
}

class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() / ("shelvo-marc-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string File(const std::string& name, const std::string& bytes = {}) const
    {
        const std::string path = (path_ / name).string();
        if (!bytes.empty()) std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

private:
    std::filesystem::path path_;
};

struct ReadResult {
    std::vector<Record> records;
    std::vector<Skip> skips;
};

ReadResult ReadFile(const std::string& path, Encoding encoding = Encoding::Auto)
{
    ReadResult result;
    Reader reader(path, encoding, [&](const Skip& skip) { result.skips.push_back(skip); });
    Record record;
    std::string where;
    while (reader.Next(record, where)) result.records.push_back(record);
    return result;
}

const std::string kBook = Iso2709({{"001", "b1"},
                                   {"020", "  \x1f" "a051512317X (pbk.) :\x1f" "c$7.50"},
                                   {"245", "10\x1f" "aRising tides /\x1f" "cNora Roberts."},
                                   {"260", "  \x1f" "aNew York :\x1f" "bJove Books,\x1f" "cc1998."}});

}  // namespace

TEST(Iso2709, ParsesFieldsAndRefusesBrokenStructure)
{
    Record record;
    ASSERT_TRUE(ParseIso2709(kBook, record));
    EXPECT_EQ(record.Type(), 'a');
    EXPECT_EQ(record.First("001", 'a'), "");
    EXPECT_EQ(record.fields[0].data, "b1");
    EXPECT_EQ(record.First("245", 'c'), "Nora Roberts.");
    EXPECT_EQ(record.All("020", 'c'), std::vector<std::string>{"$7.50"});

    struct Case { const char* name; std::string bytes; };
    std::string wrongLength = kBook, noEnd = kBook, badEntry = kBook, beyond = kBook;
    wrongLength[4] = static_cast<char>(wrongLength[4] + 1);
    noEnd.back() = 'x';
    badEntry[27] = 'x';  // a field length that is no number
    beyond.replace(24 + 12 + 3, 4, "0999");  // the second field reaches past the record
    const Case cases[] = {{"length", wrongLength}, {"terminator", noEnd}, {"entry", badEntry}, {"bounds", beyond},
                          {"short", kBook.substr(0, 20)}};
    for (const Case& c : cases) EXPECT_FALSE(ParseIso2709(c.bytes, record)) << c.name;
}

TEST(Iso2709, TellsUtf8FromOtherBytes)
{
    const std::string ascii = "0123456789abcdef";
    struct Case { std::string bytes; bool utf8; };
    const Case cases[] = {{ascii, true},
                          {ascii + "\xe6\x95\xb0" + ascii, true},
                          {ascii + "\xca\xfd" + ascii, false},     // GBK
                          {ascii + "Caf\xe9" + ascii, false},      // Latin-1
                          {ascii + "\xe6\x95", false},             // cut short at the end
                          {"\xc0\x80" + ascii, false}};
    for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << c.bytes;
}

// Junk between records, a broken record and a final Ctrl-Z are skipped and
// named by their offset; the records around them are read.
TEST(Reader, SkipsWhatIsNoRecordAndGoesOn)
{
    std::string broken = kBook;
    broken[3] = '9';  // the leader claims more bytes than the record has
    const std::string junk = "garbage";
    const std::string bytes = junk + kBook + "\r\n" + broken + kBook + "\x1a\n";
    TempFolder dir;
    const ReadResult result = ReadFile(dir.File("in.mrc", bytes));
    ASSERT_EQ(result.records.size(), 2u);
    EXPECT_EQ(result.records[1].First("245", 'a'), "Rising tides /");
    ASSERT_EQ(result.skips.size(), 3u);
    EXPECT_EQ(result.skips[0].where, "offset 0");
    EXPECT_EQ(result.skips[0].why, "7 bytes that are no record");
    EXPECT_EQ(result.skips[1].where, "offset " + std::to_string(junk.size() + kBook.size() + 2));
    EXPECT_NE(result.skips[1].why.find("a broken record"), std::string::npos);
    EXPECT_EQ(result.skips[2].why, "a Ctrl-Z (end of a DOS text file)");

    // A leader that claims the next record too: that record is still read.
    std::string greedy = kBook;
    greedy.replace(0, 5, std::to_string(2 * kBook.size()));
    const ReadResult swallowed = ReadFile(dir.File("greedy.mrc", greedy + kBook));
    EXPECT_EQ(swallowed.records.size(), 1u);
    EXPECT_EQ(swallowed.skips.size(), 1u);

    // Junk longer than the read buffer, digits in it, and a record after it.
    std::string much(3 << 20, 'x');
    for (std::size_t i = 0; i < much.size(); i += 1000) much[i] = '7';
    const ReadResult far = ReadFile(dir.File("far.mrc", much + kBook));
    ASSERT_EQ(far.records.size(), 1u);
    ASSERT_EQ(far.skips.size(), 1u);
    EXPECT_EQ(far.skips[0].why, std::to_string(much.size()) + " bytes that are no record");
}

// Texts in MARC-8 (the leader says nothing), GBK (given, or UNIMARC that is
// no UTF-8) and UTF-8 come out in UTF-8.
TEST(Reader, DecodesEveryEncodingToUtf8)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::string record;
        Encoding encoding;
        const char* tag;
        const char* title;
    };
    const Case cases[] = {
        {"MARC-8 with a combining acute", Iso2709({{"245", "10\x1f" "aCaf\xe2" "e"}}, 'a', ' '), Encoding::Auto, "245",
         "Caf\xc3\xa9"},
        {"UTF-8", Iso2709({{"245", "10\x1f" "a\xe6\x95\xb0\xe6\x8d\xae"}}), Encoding::Auto, "245", "数据"},
        {"UNIMARC in GBK", Iso2709({{"200", "1 \x1f" "a\xca\xfd\xbe\xdd"}}, 'a', ' '), Encoding::Auto, "200", "数据"},
        {"GBK given", Iso2709({{"245", "10\x1f" "a\xca\xfd\xbe\xdd"}}, 'a', ' '), Encoding::Gbk, "245", "数据"},
        {"GBK with a broken pair at the end", Iso2709({{"200", "1 \x1f" "a\xca\xfd\xbe\xdd\xd6"}}, 'a', ' '),
         Encoding::Auto, "200", "数据?"},
        {"MARC-8 Chinese, all 7-bit", Iso2709({{"245", "10\x1f" "a\x1b$1!04K7o\x1b(B"}}, 'a', ' '), Encoding::Auto,
         "245", "中国"},
        {"Latin-1 given", Iso2709({{"245", "10\x1f" "aStr\xe6k\xf8velser"}}, 'a', ' '), Encoding::Latin1, "245",
         "Strækøvelser"},
    };
    for (const Case& c : cases) {
        const ReadResult result = ReadFile(dir.File("in.mrc", c.record), c.encoding);
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        EXPECT_EQ(result.records[0].First(c.tag, 'a'), c.title) << c.name;
    }
}

// A data field without the layout of one costs that field, not the record;
// records broken as a whole are named one by one.
TEST(Reader, ReadsRecordsWithOddFieldsAndNamesThem)
{
    const std::string odd = Iso2709({{"020", "  \x1f" "a0515123171"},
                                     {"245", "10\x1f" "aTitle"},
                                     {"650", "10xyz\x1f" "aSubject"},  // stray bytes before the first subfield
                                     {"600", "10Smith, John"},          // no subfield at all
                                     {"500", "1"},                      // shorter than its indicators
                                     {"952", "\x1f" "aMAIN"}});         // no indicators
    std::string brokenDirectory = kBook;
    brokenDirectory[27] = 'x';
    TempFolder dir;
    const ReadResult result = ReadFile(dir.File("in.mrc", odd + brokenDirectory + brokenDirectory + kBook));
    ASSERT_EQ(result.records.size(), 2u);
    const Record& record = result.records[0];
    EXPECT_EQ(record.First("245", 'a'), "Title");
    EXPECT_EQ(record.All("650", 'a'), std::vector<std::string>{"Subject"});
    EXPECT_EQ(record.Count("600") + record.Count("500"), 0u);
    EXPECT_EQ(record.First("952", 'a'), "MAIN");
    EXPECT_EQ(result.records[1].First("245", 'a'), "Rising tides /");

    ASSERT_EQ(result.skips.size(), 3u);
    EXPECT_EQ(result.skips[0].where, "offset 0");
    EXPECT_TRUE(result.skips[0].recordRead);
    EXPECT_EQ(result.skips[0].why,
              "field 650 has 3 stray bytes before its first subfield, field 600 has no subfields, field 500 is shorter "
              "than its two indicators, field 952 lacks its indicators; the rest of the record is read");
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_FALSE(result.skips[i].recordRead);
        EXPECT_EQ(result.skips[i].where, "offset " + std::to_string(odd.size() + (i - 1) * kBook.size()));
        EXPECT_EQ(result.skips[i].why, "a broken record (" + std::to_string(kBook.size()) +
                                           " bytes; its directory does not match its fields)");
    }
}

// Escapes that start no character: the marks around a title's part to skip
// in sorting (ESC H, ESC I) go silently; a stray ESC in MARC-8 goes with the
// record named, and the text around it stays.
TEST(Reader, LeavesOutEscapesThatAreNoCharacters)
{
    TempFolder dir;
    struct Case {
        const char* name;
        std::string record;
        const char* tag;
        const char* title;
        bool named;
    };
    const Case cases[] = {
        {"MARC-8 sort marks", Iso2709({{"245", "10\x1f" "a\x1bHL'\x1bIaltra faccia"}}, 'a', ' '), "245",
         "L'altra faccia", false},
        {"ASCII UNIMARC sort marks", Iso2709({{"200", "1 \x1f" "a\x1bHLe \x1bIpetit prince"}}, 'a', ' '), "200",
         "Le petit prince", false},
        {"GBK UNIMARC sort marks", Iso2709({{"200", "1 \x1f" "a\x1bHThe \x1bI\xca\xfd\xbe\xdd"}}, 'a', ' '), "200",
         "The 数据", false},
        {"stray escape", Iso2709({{"245", "10\x1f" "aDas\x1b Leben /\x1f" "cCaf\xe2" "e"}}, 'a', ' '), "245",
         "Das Leben /", true},
        {"stray escape after Chinese", Iso2709({{"245", "10\x1f" "a\x1b$1!04K7o\x1b" "q\x1b(B ok"}}, 'a', ' '), "245",
         "中国 ok", true},
        {"a combining mark at the end", Iso2709({{"245", "10\x1f" "aTitle\xe2"}}, 'a', ' '), "245", "Title", false},
    };
    for (const Case& c : cases) {
        const ReadResult result = ReadFile(dir.File("in.mrc", c.record));
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        EXPECT_EQ(result.records[0].First(c.tag, 'a'), c.title) << c.name;
        ASSERT_EQ(result.skips.size(), c.named ? 1u : 0u) << c.name;
        if (c.named) {
            EXPECT_EQ(result.skips[0].why, "field 245 has a stray escape, left out; the rest of the record is read");
            EXPECT_TRUE(result.skips[0].recordRead);
        }
    }
    // The subfield after the stray escape is read as ever.
    EXPECT_EQ(ReadFile(dir.File("in.mrc", cases[3].record)).records[0].First("245", 'c'), "Café");
}

TEST(Reader, ReadsMarcXmlRecordByRecord)
{
    const std::string xml =
        "<?xml version=\"1.0\"?>\n<marc:collection xmlns:marc=\"http://www.loc.gov/MARC21/slim\">\n"
        "<marc:record><marc:leader>00000nam a2200000 a 4500</marc:leader>"
        "<marc:datafield tag=\"020\" ind1=\" \" ind2=\" \"><marc:subfield code=\"a\">0152038655 :</marc:subfield>"
        "<marc:subfield code=\"c\">$15.95</marc:subfield></marc:datafield>"
        "<marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">数据结构</marc:subfield>"
        "</marc:datafield></marc:record>\n"
        "<marc:record><marc:datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><marc:subfield code=\"a\">No leader"
        "</marc:subfield></marc:datafield></marc:record>\n"
        "</marc:collection>\n";
    TempFolder dir;
    const ReadResult result = ReadFile(dir.File("in.xml", xml));
    ASSERT_EQ(result.records.size(), 1u);
    {
        // A record far beyond ISO 2709's 99,999 bytes keeps every field.
        std::string big = "<record><leader>00000nam a2200000 a 4500</leader>";
        for (int i = 0; i < 2000; ++i)
            big += "<datafield tag=\"952\" ind1=\" \" ind2=\" \"><subfield code=\"p\">" + std::string(60, 'x') +
                   "</subfield></datafield>";
        big += "<datafield tag=\"260\" ind1=\" \" ind2=\" \"><subfield code=\"b\">Last</subfield></datafield></record>";
        const ReadResult large = ReadFile(dir.File("big.xml", big));
        ASSERT_EQ(large.records.size(), 1u);
        EXPECT_EQ(large.records[0].Count("952"), 2000u);
        EXPECT_EQ(large.records[0].First("260", 'b'), "Last");
    }
    EXPECT_EQ(result.records[0].First("245", 'a'), "数据结构");
    EXPECT_EQ(result.records[0].First("020", 'c'), "$15.95");
    ASSERT_EQ(result.skips.size(), 1u);
    EXPECT_EQ(result.skips[0].where, "line 4");
}

// What library systems send over the web: MARC records inside the answer
// of a search (SRU) or a harvest (OAI-PMH), whose own elements are also
// called "record".
TEST(Reader, FindsMarcRecordsInsideOtherXml)
{
    const std::string marc =
        "<leader>00000nam a2200000 a 4500</leader>"
        "<datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><subfield code=\"a\">TITLE</subfield></datafield>";
    const std::string sru =
        "<?xml version=\"1.0\"?>\n<zs:searchRetrieveResponse xmlns:zs=\"http://www.loc.gov/zing/srw/\">"
        "<zs:records><zs:record><zs:recordSchema>marcxml</zs:recordSchema><zs:recordData>"
        "<record xmlns=\"http://www.loc.gov/MARC21/slim\">" + marc + "</record>"
        "</zs:recordData><zs:recordPosition>1</zs:recordPosition></zs:record>\n"
        "<zs:record><zs:recordData><mx:record xmlns:mx=\"info:lc/xmlns/marcxchange-v1\" format=\"UNIMARC\">"
        "<mx:leader>00000nam0 2200000   450 </mx:leader><mx:datafield tag=\"200\" ind1=\"1\" ind2=\" \">"
        "<mx:subfield code=\"a\">Second</mx:subfield></mx:datafield></mx:record></zs:recordData></zs:record>"
        "</zs:records></zs:searchRetrieveResponse>\n";
    const std::string oai =
        "<?xml version=\"1.0\"?>\n<OAI-PMH xmlns=\"http://www.openarchives.org/OAI/2.0/\"><ListRecords>"
        "<record><header><identifier>oai:1</identifier></header><metadata>"
        "<marc:record xmlns:marc=\"http://www.loc.gov/MARC21/slim\">" +
        marc + "</marc:record></metadata></record>"
        "<record><header status=\"deleted\"><identifier>oai:2</identifier></header></record>"
        "</ListRecords></OAI-PMH>\n";
    TempFolder dir;
    const ReadResult fromSru = ReadFile(dir.File("sru.xml", sru));
    ASSERT_EQ(fromSru.records.size(), 2u);
    EXPECT_EQ(fromSru.records[0].First("245", 'a'), "TITLE");
    EXPECT_EQ(fromSru.records[1].First("200", 'a'), "Second");
    EXPECT_TRUE(fromSru.skips.empty());
    const ReadResult fromOai = ReadFile(dir.File("oai.xml", oai));
    ASSERT_EQ(fromOai.records.size(), 1u);
    EXPECT_EQ(fromOai.records[0].First("245", 'a'), "TITLE");
    EXPECT_TRUE(fromOai.skips.empty());
}

// Libraries' search services answer with MARC records in namespaces of
// their own (CNMARC under the national library's, KORMARC, UNIMARC), also
// inside a wrapper element called "record"; an element that is only called
// "record" is no record and no skip.
TEST(Reader, FindsMarcRecordsInAnyNamespace)
{
    const std::string cnmarc =
        "<record xmlns=\"http://www.nlc.cn/\"><leader>00000nam0 2200000   450 </leader>"
        "<controlfield tag=\"001\">012345</controlfield>"
        "<datafield tag=\"200\" ind1=\"1\" ind2=\" \"><subfield code=\"a\">红楼梦</subfield></datafield></record>";
    const std::string sru =
        "<?xml version=\"1.0\"?>\n<zs:searchRetrieveResponse xmlns:zs=\"http://www.loc.gov/zing/srw/\"><zs:records>"
        "<zs:record><zs:recordSchema>cnmarc</zs:recordSchema><zs:recordData>" + cnmarc +
        "</zs:recordData><zs:recordPosition>1</zs:recordPosition></zs:record>\n"
        "<zs:record><zs:recordData><k:record xmlns:k=\"http://www.nl.go.kr/kormarc\">"
        "<k:leader>00000nam  2200000 c 4500</k:leader><k:datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
        "<k:subfield code=\"a\">Second</k:subfield></k:datafield></k:record></zs:recordData></zs:record>\n"
        "<zs:record><zs:recordData><u:record xmlns:u=\"urn:example:unimarc\"><u:datafield tag=\"200\" ind1=\"1\" "
        "ind2=\" \"><u:subfield code=\"a\">No leader</u:subfield></u:datafield></u:record></zs:recordData>"
        "</zs:record>\n"
        "<zs:record><zs:recordData><dc:record xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Only called so"
        "</dc:title></dc:record></zs:recordData></zs:record></zs:records></zs:searchRetrieveResponse>\n";
    const std::string oai =
        "<?xml version=\"1.0\"?>\n<OAI-PMH xmlns=\"http://www.openarchives.org/OAI/2.0/\"><ListRecords>"
        "<record><header><identifier>oai:1</identifier></header><metadata>" + cnmarc + "</metadata></record>"
        "</ListRecords></OAI-PMH>\n";
    TempFolder dir;
    const ReadResult fromSru = ReadFile(dir.File("sru.xml", sru));
    ASSERT_EQ(fromSru.records.size(), 2u);
    EXPECT_EQ(fromSru.records[0].First("200", 'a'), "红楼梦");
    EXPECT_EQ(fromSru.records[0].fields[0].data, "012345");
    EXPECT_EQ(fromSru.records[0].leader, "00000nam0 2200000   450 ");
    EXPECT_EQ(fromSru.records[1].First("245", 'a'), "Second");
    ASSERT_EQ(fromSru.skips.size(), 1u);
    EXPECT_EQ(fromSru.skips[0].where, "line 4");
    EXPECT_EQ(fromSru.skips[0].why, "a record without a leader");
    const ReadResult fromOai = ReadFile(dir.File("oai.xml", oai));
    ASSERT_EQ(fromOai.records.size(), 1u);
    EXPECT_EQ(fromOai.records[0].First("200", 'a'), "红楼梦");
    EXPECT_TRUE(fromOai.skips.empty());
}

// XML as library systems write it: in code page 936, in UTF-16, with a
// leader set on lines of its own; and XML that only pretends to be records.
TEST(Reader, ReadsXmlInEveryFormItComes)
{
    const auto collection = [](const std::string& declaration, const std::string& leader, const std::string& title) {
        return declaration + "<collection xmlns=\"http://www.loc.gov/MARC21/slim\"><record><leader>" + leader +
               "</leader><datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><subfield code=\"a\">" + title +
               "</subfield></datafield></record></collection>\n";
    };
    const std::string leader = "00000nam a2200000 a 4500";
    // "<c>" in UTF-16, little-endian with its byte order mark.
    std::string utf16 = "\xff\xfe";
    for (const char c : collection("", leader, "Wide")) utf16 += std::string{c, '\0'};
    struct Case {
        const char* name;
        std::string xml;
        const char* title;
    };
    const Case cases[] = {
        {"code page 936", collection("<?xml version=\"1.0\" encoding=\"GBK\"?>", leader, "\xca\xfd\xbe\xdd \x80"), "数据 €"},
        {"GB2312 declared", collection("<?xml version=\"1.0\" encoding=\"gb2312\"?>", leader, "\xca\xfd"), "数"},
        {"leader on a line of its own", collection("", "\n    " + leader + "\n  ", "Indented"), "Indented"},
        {"leader without its last blank", collection("", "00000nam0 2200000   450", "Short"), "Short"},
        {"UTF-16", utf16, "Wide"},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        const ReadResult result = ReadFile(dir.File("in.xml", c.xml));
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        EXPECT_EQ(result.records[0].First("245", 'a'), c.title) << c.name;
        EXPECT_EQ(result.records[0].leader.size(), 24u) << c.name;
        EXPECT_TRUE(result.skips.empty()) << c.name;
    }

    // Entities that grow a thousand million times are refused at once, and
    // libxml2's reason is named.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE c [<!ENTITY a \"aaaaaaaaaa\">";
    for (char e = 'b'; e <= 'j'; ++e) {
        laughs += std::string("<!ENTITY ") + e + " \"";
        for (int i = 0; i < 10; ++i) laughs += std::string("&") + char(e - 1) + ";";
        laughs += "\">";
    }
    laughs += "]>\n" + collection("", leader, "&j;");
    const ReadResult refused = ReadFile(dir.File("laughs.xml", laughs));
    EXPECT_TRUE(refused.records.empty());
    ASSERT_FALSE(refused.skips.empty());
    EXPECT_NE(refused.skips.back().why.find("no well-formed XML (Detected an entity reference loop)"), std::string::npos)
        << refused.skips.back().why;
}

TEST(HoldingsFields, NumbersTextsAndPrices)
{
    struct Case { const char* in; const char* out; };
    const Case numbers[] = {{"051512317X (pbk.) :", "9780515123173"}, {"0-7645-2043-X", "9780764520433"},
                            {" 978-7-301-00000-7", "9787301000007"}, {"lccn 6520721", ""},
                            {"12345", ""}, {"", ""}};
    for (const Case& c : numbers) EXPECT_EQ(BookNumberIn(c.in), c.out) << c.in;
    const Case texts[] = {{"Rising tides /", "Rising tides"}, {"New York :", "New York"}, {"Jove Books,", "Jove Books"},
                          {"c1998.", "c1998"}, {"a\r\nb\x1a" "c", "a  b c"}, {" = Parallel ;", "Parallel"}};
    for (const Case& c : texts) EXPECT_EQ(CleanText(c.in), c.out) << c.in;
    const Case prices[] = {{"$7.50", "7.50"}, {"CNY25.00", "25.00"}, {"25.00\xe5\x85\x83", "25.00"}, {"12.", "12"},
                           {"free", ""},     {"1,250.00", "1250.00"}, {"$.50", "0.50"}, {"3, 4", "3"}};
    for (const Case& c : prices) EXPECT_EQ(PriceIn(c.in), c.out) << c.in;
}

TEST(HoldingsFields, LinesOfMarc21AndUnimarcRecords)
{
    Record record;
    ASSERT_TRUE(ParseIso2709(
        Iso2709({{"020", "  \x1f" "a051512317X (pbk.) :\x1f" "c$7.50"},
                 {"020", "  \x1f" "a9780515123173"},  // the same book again
                 {"020", "  \x1f" "a0-7645-2043-X"},
                 {"245", "10\x1f" "6880-01\x1f" "aShu ju jie gou /\x1f" "bdi er ban\x1f" "cYan Weimin."},
                 {"880", "10\x1f" "6245-01\x1f" "a\xe6\x95\xb0\xe6\x8d\xae\xe7\xbb\x93\xe6\x9e\x84 /"},
                 {"264", " 1\x1f" "aBeijing :\x1f" "bQinghua^^ da xue chu ban she,\x1f" "c2011."},
                 {"852", "  \x1f" "bMain"}, {"952", "  \x1f" "bA"}, {"952", "  \x1f" "bB"}}),
        record));
    const std::string rest = "^^\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9^^di er ban^^Yan Weimin^^Qinghua^ da xue chu ban she^^2011^^7.50^^";
    EXPECT_EQ(HoldingsLines(record, {}),
              (std::vector<std::string>{"9780515123173" + rest + "2", "9780764520433" + rest + "2"}));
    EXPECT_EQ(HoldingsLines(record, {Flavour::Auto, "852"})[0].back(), '1');

    ASSERT_TRUE(ParseIso2709(Iso2709({{"010", "  \x1f" "a7-302-02368-9\x1f" "dCNY25.00"},
                                      {"200", "1 \x1f" "aTitle\x1f" "eSub\x1f" "fAuthor"},
                                      {"210", "  \x1f" "aBeijing\x1f" "cPublisher\x1f" "d1997"},
                                      {"905", "  \x1f" "ax"}}),
                             record));
    EXPECT_EQ(HoldingsLines(record, {}),
              std::vector<std::string>{"9787302023685^^Title^^Sub^^Author^^Publisher^^1997^^25.00^^1"});
    // No number: one line, found by its title.
    ASSERT_TRUE(ParseIso2709(Iso2709({{"245", "10\x1f" "aNo number."}}), record));
    EXPECT_EQ(HoldingsLines(record, {}), std::vector<std::string>{"^^No number^^^^^^^^^^^^0"});
    ASSERT_TRUE(ParseIso2709(Iso2709({{"245", "10\x1f" "aAuthority"}}, 'z'), record));
    EXPECT_EQ(NotABook(record), "an authority record");
}

// Titles are found by their words: the marks around a part to skip in
// sorting, in whatever form a record holds them, and full-width punctuation
// at either end do not stand in the way.
TEST(HoldingsFields, TitlesLoseSortMarksAndWidePunctuation)
{
    struct Case { const char* in; const char* out; };
    const Case texts[] = {
        {"\xc2\x88L'\xc2\x89" "altra faccia", "L'altra faccia"},     // NSB, NSE
        {"\xc2\x98The \xc2\x9c" "divine comedy", "The divine comedy"},
        {"a\xc2\xa0" "b\xc2\xa0", "a b"},                           // no-break spaces
        {"数据结构／", "数据结构"}, {"　北京：", "北京"}, {"上册；", "上册"}, {"，编。", "编"},
        {"＝Title．", "Title"}, {"数据 ／ ", "数据"}, {"中：国", "中：国"},
    };
    for (const Case& c : texts) EXPECT_EQ(CleanText(c.in), c.out) << c.in;

    // MARC-8 writes them as 0x88 and 0x89.
    TempFolder dir;
    const std::string marc8 = Iso2709({{"245", "14\x1f" "a\x88The \x89" "divine comedy."}}, 'a', ' ');
    const ReadResult result = ReadFile(dir.File("in.mrc", marc8));
    ASSERT_EQ(result.records.size(), 1u);
    EXPECT_EQ(HoldingsLines(result.records[0], {}), std::vector<std::string>{"^^The divine comedy^^^^^^^^^^^^0"});
}

// A Latin letter with a diacritic that code page 936 lacks keeps its base
// letter however the record writes it: whole, as a letter and a combining
// mark, or in MARC-8 with the mark before the letter; a mark over two
// letters (T︠S︡, as romanised Russian has it) goes. A letter code page 936
// has stays; only one without a base letter (Þ) is "?" and counted.
TEST(HoldingsFields, LettersGbkLacksKeepTheirBaseLetter)
{
    const auto xml = [](const std::string& title, const std::string& author, const std::string& publisher) {
        return "<record><leader>00000nam a2200000 a 4500</leader><datafield tag=\"245\" ind1=\"1\" ind2=\"0\">"
               "<subfield code=\"a\">" + title + "</subfield><subfield code=\"c\">" + author +
               "</subfield></datafield><datafield tag=\"264\" ind1=\" \" ind2=\"1\"><subfield code=\"b\">" +
               publisher + "</subfield></datafield></record>";
    };
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {
        {"in.xml", xml("FO\u0308RNUFT OCH \u00deING /",
                       "S\u00f8ren A\u030angstro\u0308m ; Marina T\ufe20S\ufe21vetaeva.", "E\u0301ditions Galile\u0301e,")},
        {"in.mrc", Iso2709({{"245", "10\x1f" "aFÖRNUFT OCH ÞING /\x1f" "cSøren Ångström ; Marina T︠S︡vetaeva."},
                            {"264", " 1\x1f" "bÉditions Galilée,"}})},
        {"marc8.mrc",
         Iso2709({{"245", "10\x1f" "aF\xe8ORNUFT OCH \xa4ING /\x1f"
                          "cS\xb2ren \xea" "Angstr\xe8om ; Marina \xebT\xecSvetaeva."},
                  {"264", " 1\x1f" "b\xe2" "Editions Galil\xe2" "ee,"}},
                 'a', ' ')},
    };
    const std::string line = "^^FORNUFT OCH ?ING^^^^Soren Angstrom ; Marina TSvetaeva^^Editions Galil\xa8\xa6" "e^^^^^^0";
    TempFolder dir;
    for (const Case& c : cases) {
        const ReadResult result = ReadFile(dir.File(c.name, c.file));
        ASSERT_EQ(result.records.size(), 1u) << c.name;
        std::size_t replaced = 0;
        EXPECT_EQ(HoldingsLines(result.records[0], {}, &replaced), std::vector<std::string>{line}) << c.name;
        EXPECT_EQ(replaced, 1u) << c.name;
    }
}

TEST(HoldingsFields, NamesRecordsThatAreNoBooks)
{
    const std::pair<char, const char*> types[] = {{'a', ""}, {'x', "a holdings record"}, {'y', "a holdings record"},
                                                  {'u', "a holdings record"}, {'v', "a holdings record"},
                                                  {'z', "an authority record"}};
    Record record;
    for (const auto& [type, why] : types) {
        ASSERT_TRUE(ParseIso2709(Iso2709({{"245", "10\x1f" "aT"}}, type), record));
        EXPECT_EQ(NotABook(record), why) << type;
    }
}

TEST(Orders, EveryPurchaseBecomesAnOrderRecord)
{
    TempFolder dir;
    // 数据结构, 清华大学出版社
    const std::string store = dir.File("sel_book.dat",
                                       "3\r\n1^^9787302023685^^\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9^^"
                                       "\xc7\xe5\xbb\xaa\xb4\xf3\xd1\xa7\xb3\xf6\xb0\xe6\xc9\xe7^^25.80^^2\r\n"
                                       "2^^^^Euro \x80 edition^^^^0.00^^1\r\n");
    OrderOptions options;
    options.tag = "975";
    options.fundCode = 'h';
    options.fund = "BOOKS";
    EXPECT_EQ(WriteOrders(store, dir.File("orders.mrc"), OrderFormat::Iso2709, options), 2u);
    const ReadResult result = ReadFile(dir.File("orders.mrc"));
    ASSERT_EQ(result.records.size(), 2u);
    const Record& first = result.records[0];
    EXPECT_EQ(first.leader.substr(5, 7), "nam a22");
    EXPECT_EQ(first.leader.substr(17), "5  4500");
    EXPECT_EQ(first.First("020", 'a'), "9787302023685");
    EXPECT_EQ(first.First("245", 'a'), "数据结构.");
    EXPECT_EQ(first.First("264", 'b'), "清华大学出版社");
    EXPECT_EQ(first.First("975", 'p'), "25.80");
    EXPECT_EQ(first.First("975", 'q'), "2");
    EXPECT_EQ(first.First("975", 'h'), "BOOKS");
    EXPECT_EQ(result.records[1].Count("020"), 0u);
    EXPECT_EQ(result.records[1].First("245", 'a'), "Euro € edition.");

    EXPECT_EQ(WriteOrders(store, dir.File("orders.xml"), OrderFormat::MarcXml, {}), 2u);
    const ReadResult xml = ReadFile(dir.File("orders.xml"));
    ASSERT_EQ(xml.records.size(), 2u);
    EXPECT_EQ(xml.records[0].First("970", 'p'), "25.80");

    // An empty selection gives an empty collection; a missing store no file.
    const std::string empty = dir.File("empty.dat", "1\r\n");
    EXPECT_EQ(WriteOrders(empty, dir.File("none.xml"), OrderFormat::MarcXml, {}), 0u);
    EXPECT_TRUE(ReadFile(dir.File("none.xml")).records.empty());
    EXPECT_THROW(WriteOrders(dir.File("missing.dat"), dir.File("x.mrc"), OrderFormat::Iso2709, {}), std::exception);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.mrc")));
}

TEST(Orders, APurchaseCarriesTheTripsTermsItWasBoughtUnder)
{
    TempFolder dir;
    const std::string store = dir.File("sel_book.dat", "1\r\n"), scratch = dir.File("sel_book.tmp");
    trip::SavePurchase(store, scratch, "9787302023685", "T", "", 25.8, 2, bookdata::kNewEntry, {"XH", 7500, "ZW"});
    trip::SavePurchase(store, scratch, "9787111111111", "U", "", 10, 1, bookdata::kNewEntry, {"GONE", 7750, ""});
    bookdata::SaveSelectionEntry(store, scratch, "9787222222222", "V", "", 5, 1, bookdata::kNewEntry);
    const std::string before = dir.File("before.xml");
    OrderOptions options;
    options.fund = "BOOKS";
    WriteOrders(store, before, OrderFormat::MarcXml, options);
    // Without trip.ini the orders are as they always were.
    for (const Record& record : ReadFile(before).records) {
        EXPECT_EQ(record.Count("970"), 1u);
        EXPECT_EQ(record.First("970", 'f'), "BOOKS");
        EXPECT_EQ(record.First("970", 'v'), "");
        EXPECT_EQ(record.First("970", 'e'), "");
    }

    dir.File("trip.ini", "[vendor XH]\nname = 新华书店\ndiscount = 75折\n[fund ZW]\n");
    ASSERT_EQ(WriteOrders(store, dir.File("orders.xml"), OrderFormat::MarcXml, options), 3u);
    const std::vector<Record> records = ReadFile(dir.File("orders.xml")).records;
    ASSERT_EQ(records.size(), 3u);
    const struct {
        const char *vendor, *discount, *net, *fund;
    } expected[] = {
        // In the store's order: a vendor the terms no longer list and no
        // fund of its own; bought without terms; 25.80 at 75折, one copy.
        {"GONE", "22.5", "7.75", "BOOKS"},
        {"", "", "", "BOOKS"},
        {"新华书店", "25", "19.35", "ZW"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const Record& r = records[i];
        SCOPED_TRACE(r.First("020", 'a'));
        EXPECT_EQ(r.First("970", 'v'), expected[i].vendor);
        EXPECT_EQ(r.First("970", 'd'), expected[i].discount);
        EXPECT_EQ(r.First("970", 'e'), expected[i].net);
        EXPECT_EQ(r.First("970", 'f'), expected[i].fund);
    }
}
