// Code page 936 as bookdata reads and writes it, the same on every system.
#include "widgets/gbk.h"

#include "bookdata/utf8.h"

namespace widgets {

QString FromGbk(const std::string& bytes)
{
    const std::string utf8 = bookdata::GbkToUtf8(bytes);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string ToGbk(const QString& text)
{
    return bookdata::Utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                    static_cast<std::size_t>(text.size())));
}

}  // namespace widgets
