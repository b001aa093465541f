// Code page 936 on Windows: what the window writes for a text is what the
// system's own converter wrote for it, byte for byte.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <sstream>
#include <string>

#include "bookdata/utf8.h"

using namespace bookdata;

// Every character of the basic plane, as WideCharToMultiByte writes it with
// no best fit and "?" for what code page 936 lacks.
TEST(Cp936OnWindows, WritesEveryCharacterAsTheSystemDoes)
{
    int differing = 0;
    std::ostringstream first;
    for (unsigned code = 1; code < 0x10000; ++code) {
        if (code >= 0xd800 && code < 0xe000) continue;
        const wchar_t wide = static_cast<wchar_t>(code);
        char bytes[8];
        const int n = ::WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, sizeof bytes, "?", nullptr);
        ASSERT_GT(n, 0) << std::hex << code;
        const std::string ours = Utf16ToGbk(std::u16string(1, static_cast<char16_t>(code)));
        if (ours == std::string(bytes, static_cast<std::size_t>(n))) continue;
        if (++differing <= 10) first << std::hex << " U+" << code;
    }
    EXPECT_EQ(differing, 0) << "first:" << first.str();
}
