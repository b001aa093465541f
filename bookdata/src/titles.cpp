#include "bookdata/titles.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bookdata/utf8.h"

namespace bookdata {

namespace {

// A byte that starts no character: no part of a core, so that it never joins
// the bytes after it into another character.
constexpr char32_t kUndecodable = U'\uFFFD';
// How many characters a search run holds at the most.
constexpr std::size_t kRunCharacters = 2;

// One character of a title and where its bytes lie.
struct Character {
    char32_t c;
    std::size_t begin, end;
};

char32_t Folded(char32_t c)
{
    if (c >= U'Ａ' && c <= U'～') c -= 0xFEE0;  // full-width ASCII
    if (c == U'\u3000') c = U' ';
    if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    return c;
}

std::vector<Character> Characters(std::string_view gbk)
{
    std::vector<Character> out;
    for (std::size_t i = 0; i < gbk.size();) {
        const GbkCharacter read = ReadGbkCharacter(gbk, i);
        out.push_back({Folded(read.bad ? kUndecodable : read.character), i, i + read.size});
        i += read.size;
    }
    return out;
}

bool IsOpening(char32_t c) { return std::u32string_view(U"（(【[〔{〖").find(c) != std::u32string_view::npos; }
bool IsClosing(char32_t c) { return std::u32string_view(U"）)】]〕}〗").find(c) != std::u32string_view::npos; }

bool IsBlankOrPunctuation(char32_t c)
{
    return c <= U' ' ||
           std::u32string_view(U"·•・:：,，、.。;；-－—–_~～《》〈〉<>“”\"'‘’!！?？/／\\|")
                   .find(c) != std::u32string_view::npos;
}

bool IsNumeral(char32_t c)
{
    return (c >= U'0' && c <= U'9') || std::u32string_view(U"一二三四五六七八九十百千零〇两").find(c) != std::u32string_view::npos;
}

// Words that end a title without making it another work; a word that ends
// another comes first.
constexpr std::array<std::u32string_view, 30> kEndWords = {
    U"周年纪念版", U"修订版", U"修订本", U"增订版", U"增订本", U"最新版", U"全新版", U"新版",   U"精装版", U"精装本", U"精装",
    U"平装版", U"平装本", U"平装",   U"简装本", U"纪念版", U"珍藏版", U"典藏版", U"插图版", U"插图本", U"彩图版",
    U"注音版", U"套装",   U"合订本", U"上册",   U"中册",   U"下册",   U"上卷",   U"中卷",   U"下卷"};

// Units counted by "第N…" and "全N…".
constexpr std::array<std::u32string_view, 7> kNumberedUnits = {U"分册", U"版", U"卷", U"册", U"部", U"辑", U"集"};

bool EndsWith(const std::u32string& text, std::u32string_view end)
{
    return text.size() >= end.size() && std::u32string_view(text).substr(text.size() - end.size()) == end;
}

// How many characters at the end of `text` are one edition, binding or
// volume word; 0 for none.
std::size_t EndWordLength(const std::u32string& text)
{
    for (std::u32string_view word : kEndWords) {
        if (!EndsWith(text, word)) continue;
        std::size_t length = word.size();
        // "50周年纪念版"
        if (word == U"周年纪念版")
            while (length < text.size() && IsNumeral(text[text.size() - length - 1])) ++length;
        return length;
    }
    for (std::u32string_view unit : kNumberedUnits) {
        if (!EndsWith(text, unit)) continue;
        std::size_t at = text.size() - unit.size();
        std::size_t digits = 0;
        while (at > 0 && IsNumeral(text[at - 1])) --at, ++digits;
        if (digits == 0 || at == 0) continue;
        if (text[at - 1] == U'第' || (text[at - 1] == U'全' && unit != U"版")) return text.size() - at + 1;
    }
    return 0;
}

// The characters of `title` its core keeps, by position.
std::vector<bool> Kept(const std::vector<Character>& title)
{
    std::vector<bool> kept(title.size(), false);
    std::vector<std::size_t> order;  // positions of the kept characters
    int depth = 0;
    for (std::size_t i = 0; i < title.size(); ++i) {
        const char32_t c = title[i].c;
        if (IsOpening(c)) ++depth;
        else if (IsClosing(c)) depth = depth > 0 ? depth - 1 : 0;
        else if (depth == 0 && c != kUndecodable && !IsBlankOrPunctuation(c)) order.push_back(i);
    }
    std::u32string text;
    for (std::size_t i : order) text += title[i].c;
    // "算法导论 第3版 精装": words go from the end as long as one is there and
    // something stays before it.
    while (const std::size_t length = EndWordLength(text)) {
        if (length >= text.size()) break;
        text.resize(text.size() - length);
        order.resize(text.size());
    }
    for (std::size_t i : order) kept[i] = true;
    return kept;
}

}  // namespace

std::string TitleCore(std::string_view title)
{
    const std::vector<Character> characters = Characters(title);
    const std::vector<bool> kept = Kept(characters);
    std::string core;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (!kept[i]) continue;
        const char32_t c = characters[i].c;
        if (c < 0x80) core += static_cast<char>(c);
        else core.append(title.substr(characters[i].begin, characters[i].end - characters[i].begin));
    }
    return core;
}

bool TitlesMeet(std::string_view a, std::string_view b)
{
    const std::string core = TitleCore(a);
    return !core.empty() && core == TitleCore(b);
}

std::string TitleSearchRun(std::string_view title)
{
    const std::vector<Character> characters = Characters(title);
    const std::vector<bool> kept = Kept(characters);
    // The longest run of kept characters the core holds as written (a
    // full-width letter is not), by characters.
    std::size_t best = 0, bestCharacters = 0;
    for (std::size_t i = 0; i < characters.size();) {
        std::size_t j = i;
        while (j < characters.size() && kept[j] && !(characters[j].c < 0x80 && characters[j].end - characters[j].begin == 2))
            ++j;
        if (j - i > bestCharacters) best = i, bestCharacters = j - i;
        i = j > i ? j : i + 1;
    }
    if (bestCharacters == 0) return {};
    // Its first two characters: another title of the work may break the run
    // further on with a blank or a colon.
    const std::size_t last = best + std::min<std::size_t>(bestCharacters, kRunCharacters) - 1;
    return std::string(title.substr(characters[best].begin, characters[last].end - characters[best].begin));
}

}  // namespace bookdata
