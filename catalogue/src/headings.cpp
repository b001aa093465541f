#include "catalogue/headings.h"

#include <iterator>
#include <string_view>

#include "headings_table.h"

namespace catalogue {

const char* const kLookedFor = "书号列（如 ISBN、书号、标准书号）和题名列（如 题名、书名、正题名）";

namespace {

// The brackets a tag or note stands in: ( ) （ ） [ ] ［ ］ 【 】 〔 〕 < > 《 》 are not notes.
struct Bracket {
    std::string_view open, close;
};
constexpr Bracket kBrackets[] = {{"(", ")"},
                                 {"[", "]"},
                                 {"\xef\xbc\x88", "\xef\xbc\x89"},
                                 {"\xef\xbc\xbb", "\xef\xbc\xbd"},
                                 {"\xe3\x80\x90", "\xe3\x80\x91"},
                                 {"\xe3\x80\x94", "\xe3\x80\x95"}};

}  // namespace

std::string HeadingKey(std::string_view utf8)
{
    // Brackets first: full-width ones are made ASCII below. A bracket whose
    // close is not found has none further on either: not looked for again.
    std::string text;
    std::string_view rest = utf8;
    bool unclosed[std::size(kBrackets)] = {};
    while (!rest.empty()) {
        bool skipped = false;
        for (std::size_t k = 0; k < std::size(kBrackets); ++k) {
            const Bracket& b = kBrackets[k];
            if (!rest.starts_with(b.open)) continue;
            const std::size_t close = unclosed[k] ? std::string_view::npos : rest.find(b.close, b.open.size());
            if (close == std::string_view::npos) {
                unclosed[k] = true;
                break;
            }
            rest.remove_prefix(close + b.close.size());
            skipped = true;
            break;
        }
        if (skipped) continue;
        text += rest.front();
        rest.remove_prefix(1);
    }
    std::string key;
    for (const char c : HalfWidth(text)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= ' ' || c == '*' || c == ':') continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    // A trailing full-width colon ("书名：") and a no-break space.
    for (const std::string_view tail : {std::string_view("\xef\xbc\x9a"), std::string_view("\xc2\xa0")}) {
        while (key.ends_with(tail)) key.resize(key.size() - tail.size());
    }
    return key;
}

HeadingMatch MatchHeading(std::string_view utf8)
{
    const std::string key = HeadingKey(utf8.substr(0, kHeadingBytes));
    if (key.empty()) return {};
    for (std::size_t i = 0; i < kHeadingNameCount; ++i) {
        if (key == kHeadingNames[i].key) return {kHeadingNames[i].column, kHeadingNames[i].rank};
    }
    return {};
}

std::optional<ColumnMap> HeadingColumns(const Row& row)
{
    ColumnMap columns;
    columns.fill(-1);
    std::array<int, kColumnCount> ranks{};
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].number) continue;
        const HeadingMatch match = MatchHeading(row[i].text);
        const auto c = static_cast<std::size_t>(match.column);
        if (match.column == Column::None || match.column == Column::Other) continue;
        if (columns[c] < 0 || match.rank < ranks[c]) {
            columns[c] = static_cast<int>(i);
            ranks[c] = match.rank;
        }
    }
    if (columns[static_cast<std::size_t>(Column::BookNumber)] < 0 ||
        columns[static_cast<std::size_t>(Column::Title)] < 0)
        return std::nullopt;
    return columns;
}

}  // namespace catalogue
