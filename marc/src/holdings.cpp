#include "marc/holdings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

#include "bookdata/holdings.h"
#include "bookdata/isbn.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"

namespace marc {

namespace {

bool IsBlank(unsigned char c) { return c <= ' '; }
bool IsIsbdMark(char c) { return c == '/' || c == ':' || c == ';' || c == '=' || c == ',' || c == '.'; }

// The ideographic space and the full-width ISBD marks 。，．／：；＝.
constexpr std::string_view kWideMarks[] = {"\xe3\x80\x80", "\xe3\x80\x82", "\xef\xbc\x8c", "\xef\xbc\x8e",
                                           "\xef\xbc\x8f", "\xef\xbc\x9a", "\xef\xbc\x9b", "\xef\xbc\x9d"};

// The bytes of the blank or ISBD mark that `text` begins with (or ends with,
// when `atEnd`), full-width ones too; 0 when none.
std::size_t EdgeMark(std::string_view text, bool atEnd)
{
    if (text.empty()) return 0;
    const char c = atEnd ? text.back() : text.front();
    if (c == ' ' || IsIsbdMark(c)) return 1;
    // Each starts with E3 or EF.
    const std::size_t at = atEnd && text.size() >= 3 ? text.size() - 3 : 0;
    if (text[at] != '\xe3' && text[at] != '\xef') return 0;
    for (const std::string_view mark : kWideMarks) {
        if (atEnd ? text.ends_with(mark) : text.starts_with(mark)) return mark.size();
    }
    return 0;
}

// The source of each of the eight fields for one flavour.
struct Layout {
    const char* numberTag;
    const char* titleTag;
    char title, subtitle;
    const char* authorTag;
    char author;
    const char* fallbackAuthorTag;  // when the title field names none
    char fallbackAuthor;
    std::array<const char*, 2> publicationTags;
    char publisher, date;
    char price;
    const char* priceTag;  // a price field of its own, when the number field has none
    char priceCode;
    std::array<const char*, 2> itemTags;
};

constexpr Layout kMarc21 = {"020", "245", 'a', 'b', "245", 'c', "100", 'a', {"264", "260"}, 'b', 'c', 'c', "365", 'b',
                            {"952", "852"}};
constexpr Layout kUnimarc = {"010", "200", 'a', 'e', "200", 'f', "700", 'a', {"210", "214"}, 'c', 'd', 'd', "", ' ',
                             {"995", "905"}};

std::string_view Title(const Record& record, const Layout& layout, char code)
{
    // A record in Latin script may give the Chinese title in its linked 880.
    const std::string_view linked = record.Linked(layout.titleTag, code);
    return linked.empty() ? record.First(layout.titleTag, code) : linked;
}

std::string_view FromFirstOf(const Record& record, const std::array<const char*, 2>& tags, char code)
{
    for (const char* tag : tags) {
        const std::string_view value = record.First(tag, code);
        if (!value.empty()) return value;
    }
    return {};
}

std::size_t Stock(const Record& record, const Layout& layout, const std::string& itemTag)
{
    if (!itemTag.empty()) return record.Count(itemTag);
    for (const char* tag : layout.itemTags) {
        if (const std::size_t n = record.Count(tag)) return n;
    }
    return 0;
}

std::string LineField(std::string_view utf8, std::size_t* replaced)
{
    return bookdata::StorableText(bookdata::Utf8ToGbk(CleanText(utf8), replaced));
}

}  // namespace

std::string NotABook(const Record& record)
{
    switch (record.Type()) {
    case 'w': return "a classification record";
    case 'z': return "an authority record";
    case 'u':
    case 'v':
    case 'x':
    case 'y': return "a holdings record";
    case 'q': return "a community information record";
    default: return {};
    }
}

std::string BookNumberIn(std::string_view value)
{
    std::size_t start = 0;
    while (start < value.size() && IsBlank(static_cast<unsigned char>(value[start]))) ++start;
    std::size_t end = start;
    while (end < value.size() && (std::isdigit(static_cast<unsigned char>(value[end])) || value[end] == 'X' ||
                                  value[end] == 'x' || value[end] == '-'))
        ++end;
    const std::string number = bookdata::NormalizeIsbn(value.substr(start, end - start));
    return number.size() == 13 && bookdata::IsAllDigits(number) ? number : std::string();
}

std::string CleanText(std::string_view utf8)
{
    std::string text(utf8);
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == 0x7f; }, ' ');
    // C1 controls (U+0080-U+009F: the marks around a part of a title to skip
    // in sorting) go; a no-break space (U+00A0) is a blank.
    std::size_t out = text.find('\xc2');
    for (std::size_t i = out; i < text.size(); ++i) {
        const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (text[i] == '\xc2' && next >= 0x80 && next <= 0xa0) {
            if (next == 0xa0) text[out++] = ' ';
            ++i;
        } else {
            text[out++] = text[i];
        }
    }
    if (out < text.size()) text.resize(out);
    std::string_view rest = text;
    while (const std::size_t n = EdgeMark(rest, false)) rest.remove_prefix(n);
    while (const std::size_t n = EdgeMark(rest, true)) rest.remove_suffix(n);
    const auto begin = static_cast<std::size_t>(rest.data() - text.data());
    text.erase(begin + rest.size());
    text.erase(0, begin);
    return text;
}


std::string PriceIn(std::string_view text)
{
    // Thousands separated by commas: "1,250.00".
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto digit = [&text](std::size_t at) { return std::isdigit(static_cast<unsigned char>(text[at])) != 0; };
        const bool thousands =
            text[i] == ',' && i > 0 && digit(i - 1) && i + 3 < text.size() && digit(i + 1) && digit(i + 2) && digit(i + 3);
        if (!thousands) digits += text[i];
    }
    std::size_t start = 0;
    while (start < digits.size() && !std::isdigit(static_cast<unsigned char>(digits[start]))) ++start;
    std::size_t end = start;
    bool point = false;
    while (end < digits.size() && (std::isdigit(static_cast<unsigned char>(digits[end])) ||
                                   (digits[end] == '.' && !point && end + 1 < digits.size() &&
                                    std::isdigit(static_cast<unsigned char>(digits[end + 1]))))) {
        point = point || digits[end] == '.';
        ++end;
    }
    std::string price = digits.substr(start, end - start);
    // ".50": the point before the first digit belongs to the price.
    if (start > 0 && digits[start - 1] == '.' && !point && !price.empty()) price = "0." + price;
    return price;
}

std::vector<std::string> HoldingsLines(const Record& record, const HoldingsOptions& options, std::size_t* replaced)
{
    const bool unimarc = options.flavour == Flavour::Unimarc || (options.flavour == Flavour::Auto && LooksUnimarc(record));
    const Layout& layout = unimarc ? kUnimarc : kMarc21;

    std::string_view author = record.First(layout.authorTag, layout.author);
    if (author.empty()) author = record.First(layout.fallbackAuthorTag, layout.fallbackAuthor);
    std::string price = PriceIn(record.First(layout.numberTag, layout.price));
    if (price.empty() && *layout.priceTag) price = PriceIn(record.First(layout.priceTag, layout.priceCode));

    bookdata::HoldingsRecord line;
    line.Title = LineField(Title(record, layout, layout.title), replaced);
    line.Subtitle = LineField(Title(record, layout, layout.subtitle), replaced);
    line.Author = LineField(author, replaced);
    line.Publisher = LineField(FromFirstOf(record, layout.publicationTags, layout.publisher), replaced);
    line.PublicationDate = LineField(FromFirstOf(record, layout.publicationTags, layout.date), replaced);
    line.UnitPrice = LineField(price, replaced);
    line.Stock = std::to_string(Stock(record, layout, options.itemTag));

    std::vector<std::string> numbers;
    for (const std::string& value : record.All(layout.numberTag, 'a')) {
        const std::string number = BookNumberIn(value);
        if (!number.empty() && std::find(numbers.begin(), numbers.end(), number) == numbers.end())
            numbers.push_back(number);
    }
    if (numbers.empty()) numbers.emplace_back();
    std::vector<std::string> lines;
    for (const std::string& number : numbers) {
        line.BookNumber = number;
        lines.push_back(bookdata::HoldingsLine(line));
    }
    return lines;
}

}  // namespace marc
