#include "bookdata/utf8.h"

#include <cstdint>

#include "bookdata/codepage936.h"

namespace bookdata {

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

namespace {

// The character that starts at `at` and the number of its bytes; a byte that
// starts no valid character is one bad character (0) with the bytes that
// continue it.
char32_t NextUtf8(std::string_view text, std::size_t at, std::size_t& length)
{
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const std::size_t n = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    length = 1;
    while (length < n && at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xc0) == 0x80)
        ++length;
    if (c < 0x80) return c;
    if (length != n || c > 0xf4) return 0;
    char32_t code = c & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) code = code << 6 | (static_cast<unsigned char>(text[at + k]) & 0x3f);
    const bool overlong = (n == 2 && code < 0x80) || (n == 3 && code < 0x800) || (n == 4 && code < 0x10000);
    return overlong || (code >= 0xd800 && code < 0xe000) || code > 0x10ffff ? 0 : code;
}

}  // namespace

std::string Utf8ToGbk(std::string_view utf8, std::size_t* replaced)
{
    std::string out;
    out.reserve(utf8.size());
    char16_t last = 0;  // the character written last, from `lastAt` on
    std::size_t lastAt = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t ascii = i;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) ++ascii;
        if (ascii > i) {
            out.append(utf8.substr(i, ascii - i));
            i = ascii;
            last = static_cast<char16_t>(out.back());
            lastAt = out.size() - 1;
            continue;
        }
        std::size_t length = 0;
        const char32_t character = NextUtf8(utf8, i, length);
        i += length;
        // A bad character or one beyond the basic plane is "?" as well.
        const char16_t c = character > 0 && character < 0x10000 ? static_cast<char16_t>(character) : u'\xfffe';
        if (const char16_t composed = bookdata::Cp936Composed(last, c)) {
            out.resize(lastAt);
            bookdata::AppendCp936(out, composed);
            last = composed;
            continue;
        }
        last = c;
        lastAt = out.size();
        if (!bookdata::AppendCp936(out, c) && replaced) ++*replaced;
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    for (const char c : latin1) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string Utf16ToGbk(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool pair =
            c >= 0xd800 && c < 0xdc00 && i + 1 < text.size() && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000;
        const std::uint16_t code = c < 0x80 ? c : pair ? 0 : Cp936Code(c);
        if (pair) ++i;
        if (code == 0 && c != 0) {
            out += '?';
            continue;
        }
        if (code > 0xff) out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xff);
    }
    return out;
}

GbkCharacter ReadGbkCharacter(std::string_view gbk, std::size_t at)
{
    const unsigned char c = static_cast<unsigned char>(gbk[at]);
    if (const char16_t single = Cp936SingleByte(c); single != 0 || c == 0) return {single, 1, false};
    if (at + 1 < gbk.size()) {
        if (const char16_t pair = Cp936Character(c, static_cast<unsigned char>(gbk[at + 1]))) return {pair, 2, false};
    }
    return {u'?', 1, true};
}

std::string GbkToUtf8(std::string_view gbk, std::size_t* replaced)
{
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    for (std::size_t i = 0; i < gbk.size();) {
        if (static_cast<unsigned char>(gbk[i]) < 0x80) {
            out += gbk[i++];
            continue;
        }
        const GbkCharacter read = ReadGbkCharacter(gbk, i);
        AppendUtf8(out, read.character);
        if (read.bad && replaced) ++*replaced;
        i += read.size;
    }
    return out;
}

}  // namespace bookdata
