#include "bookdata/convert.h"

#include <cmath>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bookdata/errors.h"
#include "bookdata/utf8.h"

namespace bookdata {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c)
{
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text converted (code page 936) is quoted in UTF-8.
[[noreturn]] void BadInt(std::string_view text)
{
    throw ConvertError("'" + GbkToUtf8(text) + "' is not a valid integer value");
}

[[noreturn]] void BadFloat(std::string_view text)
{
    throw ConvertError("'" + GbkToUtf8(text) + "' is not a valid floating point value");
}

// strtold of a number written with ".", whatever locale the window toolkit
// installed: the "." becomes the separator strtold expects in that locale.
long double PointStrtold(std::string s)
{
    const char* const point = std::localeconv()->decimal_point;
    if (const auto dot = s.find('.'); dot != std::string::npos && point && std::strcmp(point, ".") != 0)
        s.replace(dot, 1, point);
    return std::strtold(s.c_str(), nullptr);
}

}  // namespace

std::int32_t StrToInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::string_view s = text.substr(i);
    if (s.empty()) BadInt(text);

    std::size_t hexStart = 0;
    if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') hexStart = 1;
    else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) hexStart = 2;
    if (hexStart > 0) {
        if (hexStart == s.size()) BadInt(text);
        std::uint64_t v = 0;
        for (std::size_t k = hexStart; k < s.size(); ++k) {
            const int d = HexValue(s[k]);
            if (d < 0) BadInt(text);
            v = v * 16 + static_cast<unsigned>(d);
            if (v > 0xFFFFFFFFu) BadInt(text);
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    }

    bool negative = false;
    std::size_t k = 0;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        k = 1;
    }
    if (k == s.size()) BadInt(text);
    std::int64_t v = 0;
    for (; k < s.size(); ++k) {
        if (!IsDigit(s[k])) BadInt(text);
        v = v * 10 + (s[k] - '0');
        if (v > 2147483648LL) BadInt(text);
    }
    if (negative) v = -v;
    if (v > 2147483647LL) BadInt(text);
    return static_cast<std::int32_t>(v);
}

long double StrToFloat(std::string_view text)
{
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    const std::string_view s = text.substr(b, e - b);

    // Check the form ourselves; strtold would also take "inf", "nan", hex.
    std::size_t k = 0;
    std::string normal;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) normal += s[k++];
    bool mantissa = false, point = false;
    for (; k < s.size(); ++k) {
        if (IsDigit(s[k])) mantissa = true;
        else if (s[k] == '.' && !point) point = true;
        else break;
        normal += s[k];
    }
    if (!mantissa && !point) BadFloat(text);
    if (!mantissa) normal += '0';  // a lone separator reads as zero
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        normal += 'e';
        ++k;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) normal += s[k++];
        bool exponent = false;
        for (; k < s.size() && IsDigit(s[k]); ++k) {
            exponent = true;
            normal += s[k];
        }
        if (!exponent) BadFloat(text);
    }
    if (k != s.size()) BadFloat(text);

    const long double v = PointStrtold(normal);
    if (std::isinf(v)) BadFloat(text);
    return v;
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

std::string FormatFixed2(long double value)
{
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";

    // 18 significant digits, as d.ddddddddddddddddde±x.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (IsDigit(*p)) digits += *p;
    const int exponent = std::atoi(p + 1);

    // Integer and decimal digits; the first digit stands at 10^exponent.
    std::string whole, frac;
    for (int pos = exponent; pos >= 0; --pos) {
        const int idx = exponent - pos;
        whole += idx < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(idx)] : '0';
    }
    for (int pos = -1; pos >= -3; --pos) {
        const int idx = exponent - pos;
        frac += idx >= 0 && idx < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(idx)] : '0';
    }
    if (whole.empty()) whole.push_back('0');  // below 1: the first digit is a decimal
    const bool roundUp = frac[2] >= '5';
    frac.resize(2);
    std::string number = whole + frac;
    if (roundUp) {
        int i = static_cast<int>(number.size()) - 1;
        for (; i >= 0; --i) {
            if (number[static_cast<std::size_t>(i)] == '9') {
                number[static_cast<std::size_t>(i)] = '0';
            } else {
                ++number[static_cast<std::size_t>(i)];
                break;
            }
        }
        if (i < 0) number.insert(number.begin(), '1');
    }
    const bool zero = number.find_first_not_of('0') == std::string::npos;
    std::string text = (value < 0 && !zero) ? "-" : "";
    text.append(number, 0, number.size() - 2).append(1, '.').append(number, number.size() - 2, 2);
    return text;
}

std::string TodayText()
{
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);  // the one thread reads the shared result at once
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return buf;
}

}  // namespace bookdata
