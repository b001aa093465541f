// Code page 936 through the tables Windows has, made on every system.
#include "widgets/gbk.h"

#include "bookdata/codepage936.h"

namespace widgets {

// A lead byte before a byte that cannot follow it is "?" with that byte; one
// before NUL or at the end is "?" alone.
QString FromGbk(const std::string& bytes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            text += QChar(c);
        } else if (const char16_t single = bookdata::Cp936SingleByte(c)) {
            text += QChar(single);
        } else if (i + 1 == bytes.size() || bytes[i + 1] == '\0') {
            text += QChar('?');
        } else {
            const char16_t pair = bookdata::Cp936Character(c, static_cast<unsigned char>(bytes[++i]));
            text += QChar(pair == 0 ? u'?' : pair);
        }
    }
    return text;
}

// A character outside the basic plane is one character: one "?".
std::string ToGbk(const QString& text)
{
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
        bookdata::AppendCp936(bytes, c);
    }
    return bytes;
}

}  // namespace widgets
