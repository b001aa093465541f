#include <utility>

#include "bookdata/utf8.h"
#include "catalogue/text_table.h"

namespace catalogue {

namespace {

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xdc00 && low < 0xe000) {
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
        bookdata::AppendUtf8(out, c);
    }
    return out;
}

// The bytes of the UTF-8 character at `i` (of two or more bytes), true; or
// of what is no character there (a stray byte, or the start of a character
// cut short), false.
std::pair<std::size_t, bool> Utf8Character(std::string_view s, std::size_t i)
{
    const auto at = [&s](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    std::size_t more = 0;
    unsigned char low = 0x80, high = 0xbf;  // the second byte's range
    if (c >= 0xc2 && c <= 0xdf) {
        more = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
        more = 2;
        if (c == 0xe0) low = 0xa0;
        if (c == 0xed) high = 0x9f;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
        more = 3;
        if (c == 0xf0) low = 0x90;
        if (c == 0xf4) high = 0x8f;
    } else {
        return {1, false};
    }
    std::size_t n = 1;
    for (; n <= more && i + n < s.size(); ++n) {
        const unsigned char t = at(i + n);
        if (n == 1 ? t < low || t > high : (t & 0xc0) != 0x80) break;
    }
    return {n, n == more + 1};
}

// Text that is UTF-8 but for stray bytes, each run that is no character
// written as one "?".
std::string RepairedUtf8(std::string_view bytes, std::size_t& replaced)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            out += bytes[i++];
            continue;
        }
        const auto [n, whole] = Utf8Character(bytes, i);
        if (whole) {
            out.append(bytes, i, n);
        } else {
            out += '?';
            ++replaced;
        }
        i += n;
    }
    return out;
}

}  // namespace

std::string_view DecodeText(std::string_view bytes, std::string& storage, std::size_t* replaced)
{
    std::size_t ignored = 0;
    std::size_t& count = replaced ? *replaced : ignored;
    if (bytes.starts_with("\xff\xfe")) return storage = Utf16ToUtf8(bytes.substr(2), false);
    if (bytes.starts_with("\xfe\xff")) return storage = Utf16ToUtf8(bytes.substr(2), true);
    const bool bom = bytes.starts_with("\xef\xbb\xbf");
    if (bom) bytes.remove_prefix(3);
    // Counted: GBK text read as UTF-8 makes a sequence now and then (about
    // one for five stray bytes), UTF-8 text with a stray byte makes many.
    std::size_t sequences = 0, stray = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const auto [n, whole] = Utf8Character(bytes, i);
        ++(whole ? sequences : stray);
        i += n;
    }
    if (stray == 0) return bytes;
    if (bom || sequences >= 4 * stray) return storage = RepairedUtf8(bytes, count);
    return storage = bookdata::GbkToUtf8(bytes, &count);
}

std::string DecodeText(std::string_view bytes, std::size_t* replaced)
{
    std::string storage;
    const std::string_view text = DecodeText(bytes, storage, replaced);
    return text.data() == storage.data() ? storage : std::string(text);
}

}  // namespace catalogue
