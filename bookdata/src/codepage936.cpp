#include "bookdata/codepage936.h"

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
        out += '?';
        return false;
    }
    if (code > 0xff) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xff);
    return true;
}

}  // namespace bookdata
