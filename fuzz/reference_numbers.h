// The number rules read plainly, digit by digit, to compare the conversions
// with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bookdata/utf8.h"

namespace fuzz {

inline bool IsDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline int HexDigitValue(char c)
{
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Leading blanks; then a signed decimal number within 32 bits, or an unsigned
// hexadecimal number after "$", "0x", "0X", "x" or "X" of at most 32 bits
// (leading zeros aside), read as two's complement. Nothing may follow.
inline std::optional<std::int32_t> ReferenceInt(std::string_view text)
{
    std::string_view s = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    bool hex = true, negative = false;
    if (s.starts_with("0x") || s.starts_with("0X")) {
        s.remove_prefix(2);
    } else if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X')) {
        s.remove_prefix(1);
    } else {
        hex = false;
        negative = s.starts_with('-');
        if (negative || s.starts_with('+')) s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    for (const char c : s)
        if (hex ? HexDigitValue(c) < 0 : !IsDecimalDigit(c)) return std::nullopt;
    s.remove_prefix(std::min(s.find_first_not_of('0'), s.size() - 1));

    if (hex) {
        if (s.size() > 8) return std::nullopt;
        std::uint32_t v = 0;
        for (const char c : s) v = v * 16 + static_cast<std::uint32_t>(HexDigitValue(c));
        return static_cast<std::int32_t>(v);
    }
    const std::string_view limit = negative ? "2147483648" : "2147483647";
    if (s.size() > limit.size() || (s.size() == limit.size() && s > limit)) return std::nullopt;
    std::int64_t v = 0;
    for (const char c : s) v = v * 10 + (c - '0');
    return static_cast<std::int32_t>(negative ? -v : v);
}

// The thirteen digits a holdings book number stands for: with every hyphen
// and every byte of code 0 to 32 left out, thirteen digits are themselves,
// and nine digits with any tenth byte are "978", the nine digits and the one
// digit that makes the sum of all thirteen, weighted 1, 3, 1, 3, ..., a
// multiple of ten. Empty for anything else.
inline std::string ReferenceIsbn13(std::string_view written)
{
    std::string kept;
    for (const char c : written)
        if (c != '-' && static_cast<unsigned char>(c) > 32) kept += c;
    const auto allDigits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), IsDecimalDigit); };
    if (kept.size() == 13 && allDigits(kept)) return kept;
    if (kept.size() != 10 || !allDigits(std::string_view(kept).substr(0, 9))) return {};
    for (char check = '0'; check <= '9'; ++check) {
        const std::string isbn = "978" + kept.substr(0, 9) + check;
        int sum = 0;
        for (std::size_t i = 0; i < isbn.size(); ++i) sum += (isbn[i] - '0') * (i % 2 == 0 ? 1 : 3);
        if (sum % 10 == 0) return isbn;
    }
    return {};
}

// The conversion errors' messages as what() gives them: a C string, so they
// end at the first NUL byte of the text.
inline std::string ErrorWhat(std::string message)
{
    return message.substr(0, message.find('\0'));
}

// The text quoted in the message as every message is written: in UTF-8.
inline std::string IntErrorText(std::string_view text)
{
    return ErrorWhat("'" + bookdata::GbkToUtf8(text) + "' is not a valid integer value");
}

inline std::string FloatErrorText(std::string_view text)
{
    return ErrorWhat("'" + bookdata::GbkToUtf8(text) + "' is not a valid floating point value");
}

// What the decimal-number rule sees in a text: whether it has the form
// (blanks around, sign, digits with at most one ".", at least one digit or
// the ".", optional exponent), its sign, and for a non-zero number the power
// of ten of its first non-zero digit, saturated far outside any float's range.
struct DecimalForm {
    bool valid = false;
    bool negative = false;
    bool zero = true;
    std::int64_t exponent = 0;
};

inline DecimalForm ReadDecimalForm(std::string_view text)
{
    constexpr std::int64_t kSaturated = 1'000'000'000'000;
    DecimalForm form;
    std::string_view s = text.substr(std::min(text.find_first_not_of(' '), text.size()));
    s = s.substr(0, s.find_last_not_of(' ') + 1);

    std::size_t k = 0;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) form.negative = s[k++] == '-';
    const std::size_t wholeAt = k;
    while (k < s.size() && IsDecimalDigit(s[k])) ++k;
    const std::string_view whole = s.substr(wholeAt, k - wholeAt);
    std::string_view fraction;
    bool point = false;
    if (k < s.size() && s[k] == '.') {
        point = true;
        const std::size_t fractionAt = ++k;
        while (k < s.size() && IsDecimalDigit(s[k])) ++k;
        fraction = s.substr(fractionAt, k - fractionAt);
    }
    if (whole.empty() && fraction.empty() && !point) return form;

    std::int64_t power = 0;
    if (k < s.size() && (s[k] == 'e' || s[k] == 'E')) {
        ++k;
        bool negativePower = false;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) negativePower = s[k++] == '-';
        const std::size_t powerAt = k;
        for (; k < s.size() && IsDecimalDigit(s[k]); ++k) power = std::min(power * 10 + (s[k] - '0'), kSaturated);
        if (k == powerAt) return form;
        if (negativePower) power = -power;
    }
    if (k != s.size()) return form;
    form.valid = true;

    if (const auto first = whole.find_first_not_of('0'); first != std::string_view::npos) {
        form.zero = false;
        form.exponent = static_cast<std::int64_t>(whole.size() - first) - 1 + power;
    } else if (const auto firstDecimal = fraction.find_first_not_of('0'); firstDecimal != std::string_view::npos) {
        form.zero = false;
        form.exponent = -static_cast<std::int64_t>(firstDecimal) - 1 + power;
    }
    return form;
}

}  // namespace fuzz
