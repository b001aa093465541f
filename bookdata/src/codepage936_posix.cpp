// Code page 936 from iconv's GB18030, whose double bytes are code page
// 936's but for the user-defined areas and a hundred characters that code
// page 936 keeps in private use.
#include <iconv.h>

#include <cstdint>
#include <stdexcept>

#include "codepage936_system.h"

namespace bookdata::detail {

namespace {

bool IsTrail(unsigned trail) { return trail >= 0x40 && trail <= 0xfe && trail != 0x7f; }

// Code page 936's private-use characters outside the user-defined areas,
// from A2E3 and A6D9 on: pairs of (double byte, character) where one
// character follows the one before it.
struct PrivateRun {
    std::uint16_t first;
    std::uint16_t last;
    char16_t character;
};
constexpr PrivateRun kPrivateRuns[] = {
    {0xa2e3, 0xa2e3, 0xe76c}, {0xa6d9, 0xa6df, 0xe78d}, {0xa6ec, 0xa6ed, 0xe794}, {0xa6f3, 0xa6f3, 0xe796},
    {0xa8bc, 0xa8bc, 0xe7c7}, {0xa8bf, 0xa8bf, 0xe7c8}, {0xa989, 0xa995, 0xe7e7}, {0xfe50, 0xfe7e, 0xe815},
    {0xfe80, 0xfea0, 0xe844},
};

// The user-defined areas: AAA1-AFFE, F8A1-FEFE and A140-A7A0, in that order
// from U+E000 on.
char16_t UserDefined(unsigned lead, unsigned trail)
{
    if (lead >= 0xaa && lead <= 0xaf && trail >= 0xa1) return char16_t(0xe000 + (lead - 0xaa) * 94 + (trail - 0xa1));
    if (lead >= 0xf8 && trail >= 0xa1) return char16_t(0xe234 + (lead - 0xf8) * 94 + (trail - 0xa1));
    if (lead >= 0xa1 && lead <= 0xa7 && trail <= 0xa0)
        return char16_t(0xe4c6 + (lead - 0xa1) * 96 + (trail < 0x7f ? trail - 0x40 : trail - 0x41));
    return 0;
}

char16_t FromGb18030(iconv_t cd, unsigned lead, unsigned trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t inLeft = 2, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<std::size_t>(-1) || op - out != 2) return 0;
    const char16_t c = char16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    return c >= 0xd800 && c < 0xe000 ? 0 : c;
}

}  // namespace

void ForEachCp936Pair(const std::function<void(unsigned char lead, unsigned char trail, char16_t character)>& each)
{
    const iconv_t cd = iconv_open("UTF-16LE", "GB18030");
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("code page 936 is not available");
    for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
            if (!IsTrail(trail)) continue;
            char16_t c = UserDefined(lead, trail);
            const unsigned bytes = lead << 8 | trail;
            for (const PrivateRun& run : kPrivateRuns) {
                if (bytes >= run.first && bytes <= run.last) c = char16_t(run.character + (bytes - run.first));
            }
            if (c == 0) c = FromGb18030(cd, lead, trail);
            if (c != 0) each(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail), c);
        }
    }
    iconv_close(cd);
}

}  // namespace bookdata::detail
