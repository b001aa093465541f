#include "bookdata/codepage936.h"

#include <string_view>
#include <vector>

#include "codepage936_system.h"

namespace bookdata {

namespace {

constexpr char16_t kEuro = 0x20ac;
constexpr char16_t kByteFF = 0xf8f5;  // the private-use character Windows reads 0xFF as

std::size_t PairIndex(unsigned char lead, unsigned char trail) { return (lead - 0x81u) * 256u + trail; }

struct Tables {
    std::vector<char16_t> characters = std::vector<char16_t>(126 * 256, 0);  // by PairIndex
    std::vector<std::uint16_t> codes = std::vector<std::uint16_t>(0x10000, 0);

    Tables()
    {
        detail::ForEachCp936Pair([this](unsigned char lead, unsigned char trail, char16_t c) {
            characters[PairIndex(lead, trail)] = c;
            codes[c] = static_cast<std::uint16_t>(lead << 8 | trail);
        });
        for (unsigned c = 0; c < 0x80; ++c) codes[c] = static_cast<std::uint16_t>(c);
        codes[kEuro] = 0x80;
        codes[kByteFF] = 0xff;
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}

// The base letters of the Latin letters from U+00C0 to U+024F and from
// U+1E00 to U+1EFF, one for each: "." where there is none (Þ, Ŋ, ×), "*"
// for one of kLigatures.
constexpr std::string_view kBasesFromC0 =
    "AAAAAA*CEEEEIIIIDNOOOOO.OUUUUY.*aaaaaa*ceeeeiiiidnooooo.ouuuuy.y"  // U+00C0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi**JjKk.LlLlLlL"  // U+0100
    "lLlNnNnNnn..OoOoOo**RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"  // U+0140
    "b......................I..l.....Oo.............Uu....Zz........."  // U+0180
    "....*********AaIiOoUuUuUuUuUu.AaAa**GgGgKkOoOo..j***Gg..NnAa**Oo"  // U+01C0
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt..Hh......AaEeOoOoOoOoYy...j...CcL.."  // U+0200
    "...B..EeJj..RrYy";                                                 // U+0240
constexpr std::string_view kBasesFrom1E00 =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"   // U+1E00
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"   // U+1E40
    "WwWwWwWwWwXxXxYyZzZzZzhtwy.s..*.AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"   // U+1E80
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy......";  // U+1EC0

struct Ligature {
    char16_t letter;
    std::string_view bases;
};
constexpr Ligature kLigatures[] = {
    {0x00c6, "AE"}, {0x00df, "ss"}, {0x00e6, "ae"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0152, "OE"},
    {0x0153, "oe"}, {0x01c4, "DZ"}, {0x01c5, "Dz"}, {0x01c6, "dz"}, {0x01c7, "LJ"}, {0x01c8, "Lj"},
    {0x01c9, "lj"}, {0x01ca, "NJ"}, {0x01cb, "Nj"}, {0x01cc, "nj"}, {0x01e2, "AE"}, {0x01e3, "ae"},
    {0x01f1, "DZ"}, {0x01f2, "Dz"}, {0x01f3, "dz"}, {0x01fc, "AE"}, {0x01fd, "ae"}, {0x1e9e, "SS"},
};

// The letters written for `c`; empty when it has no base letter.
std::string_view BaseLetters(char16_t c)
{
    std::string_view base;
    if (c >= 0xc0 && c - 0xc0u < kBasesFromC0.size()) base = kBasesFromC0.substr(c - 0xc0u, 1);
    if (c >= 0x1e00 && c - 0x1e00u < kBasesFrom1E00.size()) base = kBasesFrom1E00.substr(c - 0x1e00u, 1);
    if (base == "*") {
        for (const Ligature& ligature : kLigatures) {
            if (ligature.letter == c) return ligature.bases;
        }
    }
    return base == "." || base == "*" ? std::string_view() : base;
}

// The diacritics that combine with the letter before them, MARC-8's among
// them (U+FE20-U+FE23: the halves of a mark over two letters).
bool IsCombiningMark(char16_t c)
{
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
           (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe20 && c <= 0xfe2f);
}

// A character and a combining mark that code page 936 holds as one
// character (the letters of pinyin, é, ê, ü, ≠): texts in UTF-8 often keep
// them apart.
struct Composition {
    char16_t base, mark, composed;
};
constexpr Composition kCompositions[] = {
    {0x003c, 0x0338, 0x226e}, {0x003d, 0x0338, 0x2260}, {0x003e, 0x0338, 0x226f}, {0x0061, 0x0300, 0x00e0},
    {0x0061, 0x0301, 0x00e1}, {0x0061, 0x0304, 0x0101}, {0x0061, 0x030c, 0x01ce}, {0x0065, 0x0300, 0x00e8},
    {0x0065, 0x0301, 0x00e9}, {0x0065, 0x0302, 0x00ea}, {0x0065, 0x0304, 0x0113}, {0x0065, 0x030c, 0x011b},
    {0x0069, 0x0300, 0x00ec}, {0x0069, 0x0301, 0x00ed}, {0x0069, 0x0304, 0x012b}, {0x0069, 0x030c, 0x01d0},
    {0x006e, 0x0301, 0x0144}, {0x006e, 0x030c, 0x0148}, {0x006f, 0x0300, 0x00f2}, {0x006f, 0x0301, 0x00f3},
    {0x006f, 0x0304, 0x014d}, {0x006f, 0x030c, 0x01d2}, {0x0075, 0x0300, 0x00f9}, {0x0075, 0x0301, 0x00fa},
    {0x0075, 0x0304, 0x016b}, {0x0075, 0x0308, 0x00fc}, {0x0075, 0x030c, 0x01d4}, {0x00fc, 0x0300, 0x01dc},
    {0x00fc, 0x0301, 0x01d8}, {0x00fc, 0x0304, 0x01d6}, {0x00fc, 0x030c, 0x01da},
};

}  // namespace

char16_t Cp936Character(unsigned char lead, unsigned char trail)
{
    if (lead < 0x81 || lead > 0xfe) return 0;
    return TheTables().characters[PairIndex(lead, trail)];
}

char16_t Cp936SingleByte(unsigned char byte)
{
    if (byte < 0x80) return byte;
    return byte == 0x80 ? kEuro : byte == 0xff ? kByteFF : 0;
}

std::uint16_t Cp936Code(char16_t c) { return TheTables().codes[c]; }

bool AppendCp936(std::string& out, char16_t c)
{
    const std::uint16_t code = c < 0x80 ? c : Cp936Code(c);
    if (code == 0 && c != 0) {
        if (IsCombiningMark(c)) return true;
        const std::string_view bases = BaseLetters(c);
        out += bases.empty() ? "?" : bases;
        return !bases.empty();
    }
    if (code > 0xff) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xff);
    return true;
}

char16_t Cp936Composed(char16_t base, char16_t mark)
{
    if (mark < 0x0300 || mark > 0x0338) return 0;
    for (const Composition& k : kCompositions) {
        if (k.base == base && k.mark == mark) return k.composed;
    }
    return 0;
}

}  // namespace bookdata
