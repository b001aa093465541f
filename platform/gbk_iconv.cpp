// Code page 936 as Windows has it, so that a text reads and writes back the
// same on every system: tables made once from iconv's GB18030, whose double
// bytes are code page 936's but for the user-defined areas and a hundred
// characters that code page 936 keeps in private use.
#include "platform/gbk.h"

#include <iconv.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

constexpr char16_t kNone = 0;

bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xfe && c != 0x7f; }
std::size_t PairIndex(unsigned char lead, unsigned char trail) { return (lead - 0x81u) * 256u + trail; }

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
char16_t UserDefined(unsigned char lead, unsigned char trail)
{
    if (lead >= 0xaa && lead <= 0xaf && trail >= 0xa1) return char16_t(0xe000 + (lead - 0xaa) * 94 + (trail - 0xa1));
    if (lead >= 0xf8 && trail >= 0xa1) return char16_t(0xe234 + (lead - 0xf8) * 94 + (trail - 0xa1));
    if (lead >= 0xa1 && lead <= 0xa7 && trail <= 0xa0)
        return char16_t(0xe4c6 + (lead - 0xa1) * 96 + (trail < 0x7f ? trail - 0x40 : trail - 0x41));
    return kNone;
}

char16_t FromGb18030(iconv_t cd, unsigned char lead, unsigned char trail)
{
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char out[8];
    char* ip = in;
    char* op = out;
    std::size_t inLeft = 2, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &inLeft, &op, &outLeft) == static_cast<std::size_t>(-1) || op - out != 2) return kNone;
    const char16_t c = char16_t(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8);
    return c >= 0xd800 && c < 0xe000 ? kNone : c;
}

struct Tables {
    std::vector<char16_t> decode = std::vector<char16_t>(126 * 256, kNone);  // by PairIndex
    std::vector<std::uint16_t> encode = std::vector<std::uint16_t>(0x10000, 0);  // bytes, high one first

    Tables()
    {
        const iconv_t cd = iconv_open("UTF-16LE", "GB18030");
        if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("code page 936 is not available");
        for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
                if (!IsTrail(static_cast<unsigned char>(trail))) continue;
                char16_t c = UserDefined(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                const std::uint16_t bytes = static_cast<std::uint16_t>(lead << 8 | trail);
                for (const PrivateRun& run : kPrivateRuns) {
                    if (bytes >= run.first && bytes <= run.last) c = char16_t(run.character + (bytes - run.first));
                }
                if (c == kNone) c = FromGb18030(cd, static_cast<unsigned char>(lead), static_cast<unsigned char>(trail));
                if (c == kNone) continue;
                decode[PairIndex(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail))] = c;
                encode[c] = bytes;
            }
        }
        iconv_close(cd);
        encode[0x20ac] = 0x80;  // the euro sign has a byte of its own
        encode[0xf8f5] = 0xff;
    }
};

const Tables& TheTables()
{
    static const Tables tables;
    return tables;
}

}  // namespace

// A lead byte before a byte that cannot follow it is "?" with that byte; one
// before NUL or at the end is "?" alone.
QString FromGbk(const std::string& bytes)
{
    const Tables& tables = TheTables();
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += QChar(c);
        } else if (c == 0x80) {
            text += QChar(0x20ac);
        } else if (c == 0xff) {
            text += QChar(0xf8f5);
        } else if (i + 1 == bytes.size() || bytes[i + 1] == '\0') {
            text += QChar('?');
        } else {
            const char16_t pair = tables.decode[PairIndex(c, static_cast<unsigned char>(bytes[++i]))];
            text += QChar(pair == kNone ? u'?' : pair);
        }
    }
    return text;
}

// A character outside the basic plane is one character: one "?".
std::string ToGbk(const QString& text)
{
    const Tables& tables = TheTables();
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            bytes += static_cast<char>(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += '?';
            ++i;
            continue;
        }
        const std::uint16_t code = tables.encode[c];
        if (code == 0) {
            bytes += '?';
        } else if (code > 0xff) {
            bytes += static_cast<char>(code >> 8);
            bytes += static_cast<char>(code & 0xff);
        } else {
            bytes += static_cast<char>(code);
        }
    }
    return bytes;
}

}  // namespace platform
