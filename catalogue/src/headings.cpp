#include "catalogue/headings.h"

#include <algorithm>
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

// The key and where blanks were taken out of it (before which of its bytes).
std::string KeyOf(std::string_view utf8, std::vector<std::size_t>* breaks)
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
    const std::string half = HalfWidth(text);
    for (std::size_t i = 0; i < half.size(); ++i) {
        const char c = half[i];
        const unsigned char u = static_cast<unsigned char>(c);
        // Blanks (also the no-break space), and the marks of "*书名", "书名：".
        const bool noBreakSpace = u == 0xc2 && i + 1 < half.size() && half[i + 1] == '\xa0';
        if (u <= ' ' || c == '*' || c == ':' || noBreakSpace) {
            if (breaks && !key.empty()) breaks->push_back(key.size());
            if (noBreakSpace) ++i;
            continue;
        }
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    }
    return key;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::size_t Characters(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

// Whether the name found at `at` in `key` is whole words there, as far as
// it is English: no letter joined on before or after it.
bool WholeWords(std::string_view key, const std::vector<std::size_t>& breaks, std::size_t at, std::string_view name)
{
    const auto broken = [&](std::size_t i) {
        return i == 0 || i == key.size() || std::find(breaks.begin(), breaks.end(), i) != breaks.end();
    };
    const std::size_t end = at + name.size();
    if (IsAsciiLetter(name.front()) && !broken(at) && IsAsciiLetter(key[at - 1])) return false;
    if (IsAsciiLetter(name.back()) && !broken(end) && IsAsciiLetter(key[end])) return false;
    return true;
}

struct Found {
    std::size_t begin, end;
    const HeadingName* name;
};

}  // namespace

std::string HeadingKey(std::string_view utf8)
{
    return KeyOf(utf8, nullptr);
}

HeadingMatch MatchHeading(std::string_view utf8)
{
    std::vector<std::size_t> breaks;
    const std::string key = KeyOf(utf8.substr(0, kHeadingBytes), &breaks);
    if (key.empty() || Characters(key) > kHeadingCharacters) return {};
    std::vector<Found> found;
    for (std::size_t i = 0; i < kHeadingNameCount; ++i) {
        const std::string_view name = kHeadingNames[i].key;
        for (std::size_t at = key.find(name); at != std::string::npos; at = key.find(name, at + 1)) {
            if (WholeWords(key, breaks, at, name)) found.push_back({at, at + name.size(), &kHeadingNames[i]});
        }
    }
    // A name within a longer one is that one's: "书名" in "丛书名", "题名" in "副题名".
    std::vector<Found> names;
    for (const Found& f : found) {
        const bool within = std::any_of(found.begin(), found.end(), [&f](const Found& g) {
            return g.begin <= f.begin && f.end <= g.end && g.end - g.begin > f.end - f.begin;
        });
        if (!within) names.push_back(f);
    }
    if (names.empty()) return {};
    const Column column = names.front().name->column;
    int rank = names.front().name->rank;
    bool whole = false, mixed = false, other = false;
    for (const Found& f : names) {
        mixed = mixed || f.name->column != column;
        other = other || f.name->column == Column::Other;
        rank = std::min(rank, f.name->rank);
        whole = whole || (f.begin == 0 && f.end == key.size());
    }
    if (other) return {Column::Other, 0};
    if (mixed) return {};
    return {column, 2 * rank + (whole ? 0 : 1)};
}

std::optional<ColumnChoices> HeadingColumns(const Row& row)
{
    struct Choice {
        int rank, cell;
    };
    std::array<std::vector<Choice>, kColumnCount> found;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (row[i].number) continue;
        const HeadingMatch match = MatchHeading(row[i].text);
        if (match.column == Column::None || match.column == Column::Other) continue;
        found[static_cast<std::size_t>(match.column)].push_back({match.rank, static_cast<int>(i)});
    }
    if (found[static_cast<std::size_t>(Column::BookNumber)].empty() ||
        found[static_cast<std::size_t>(Column::Title)].empty())
        return std::nullopt;
    ColumnChoices choices;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        std::stable_sort(found[c].begin(), found[c].end(),
                         [](const Choice& a, const Choice& b) { return a.rank < b.rank; });
        for (const Choice& choice : found[c]) choices[c].push_back(choice.cell);
    }
    return choices;
}

}  // namespace catalogue
