#include "catalogue/text_table.h"
#include "marc/codepage.h"
#include "marc/record.h"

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
        marc::AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::string DecodeText(std::string_view bytes)
{
    if (bytes.starts_with("\xef\xbb\xbf"))
        bytes.remove_prefix(3);
    else if (bytes.starts_with("\xff\xfe"))
        return Utf16ToUtf8(bytes.substr(2), false);
    else if (bytes.starts_with("\xfe\xff"))
        return Utf16ToUtf8(bytes.substr(2), true);
    else if (!marc::IsUtf8(bytes))
        return marc::GbkToUtf8(bytes);
    return std::string(bytes);
}

}  // namespace catalogue
