// Number conversions and formatting shared by every file and the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bookdata {

// Text to 32-bit signed integer: leading blanks, then a signed decimal
// number or an unsigned hexadecimal one ("$", "0x", "0X", "x", "X").
// Raises ConvertError "'text' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Text to extended precision: blanks around, sign, digits with at most one
// ".", optional exponent. Raises ConvertError
// "'text' is not a valid floating point value".
long double StrToFloat(std::string_view text);

// Decimal digits, "-" in front of negative values.
std::string IntToStr(std::int64_t value);

// Fixed notation with two decimals, as every price and amount is written:
// the nearest 18-significant-digit decimal, then rounded at the second
// decimal with halves away from zero.
std::string FormatFixed2(long double value);

// Today's local date as "yyyy-mm-dd".
std::string TodayText();

}  // namespace bookdata
