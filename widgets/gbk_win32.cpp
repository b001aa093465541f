// Code page 936 through the system's own tables.
#include "widgets/gbk.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace widgets {

namespace {

constexpr UINT kCodePage = 936;

}  // namespace

QString FromGbk(const std::string& bytes)
{
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered before the
    // call.
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    // The first call has no buffer and only returns the number of UTF-16 units needed; the second
    // fills a string of exactly that length. The size is passed explicitly, so no terminator is
    // counted or written.
    const int n = ::MultiByteToWideChar(kCodePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(kCodePage, 0, bytes.data(), size, wide.data(), n);
    return QString::fromStdWString(wide);
}

std::string ToGbk(const QString& text)
{
    // A character outside the basic plane is one character: one "?".
    std::wstring wide;
    wide.reserve(static_cast<std::size_t>(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // One "?" stands for both halves and the low one is skipped: "a", a pair and "b"
            // become "a?b". A lone half goes through unchanged to the conversion below.
            wide += L'?';
            ++i;
        } else {
            wide += static_cast<wchar_t>(c.unicode());
        }
    }
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    // Without WC_NO_BEST_FIT_CHARS Windows may put a similar-looking character where "?" is
    // promised.
    const int n = ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0, "?", nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide.data(), size, bytes.data(), n, "?", nullptr);
    return bytes;
}

}  // namespace widgets
