// The whole-number and decimal conversions on any text. An accepted text must
// be what the number rules read, give the same value after formatting, and
// every accepted decimal must format as a well-formed price.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "fuzz_support.h"
#include "reference_numbers.h"

namespace {

using fuzz::Require;

// An optional "-", the integer digits without leading zeros (or "0"), ".",
// two decimals; "-0.00" is not allowed. Infinities and NaN have fixed names.
bool IsWellFormedFixed2(const std::string& text)
{
    if (text == "INF" || text == "-INF" || text == "NAN") return true;
    const std::string_view number = std::string_view(text).substr(text.starts_with('-') ? 1 : 0);
    if (number.size() < 4 || number[number.size() - 3] != '.') return false;
    const std::string_view whole = number.substr(0, number.size() - 3);
    const std::string_view decimals = number.substr(number.size() - 2);
    for (const std::string_view digits : {whole, decimals})
        for (const char c : digits)
            if (!fuzz::IsDecimalDigit(c)) return false;
    if (whole.size() > 1 && whole[0] == '0') return false;
    return !(text.starts_with('-') && number == "0.00");
}

// FormatFixed2 of `value` is well-formed, carries the value's sign, and lies
// within half a cent (plus the 18-digit rounding) of the value.
void CheckFixed2(long double value)
{
    const std::string text = bookdata::FormatFixed2(value);
    Require(IsWellFormedFixed2(text), "FormatFixed2 gave a malformed text");
    if (!std::isfinite(value)) return;
    Require(!text.starts_with('-') || value < 0, "FormatFixed2 put a minus before a value that is not negative");

    const long double back = std::strtold(text.c_str(), nullptr);
    if (std::isinf(back)) {
        Require(std::fabs(value) > 1e4931L, "FormatFixed2 of a moderate value reads back as infinite");
        return;
    }
    const long double tolerance = 0.005L * (1 + 1e-15L) + std::fabs(value) * 1e-17L;
    Require(std::fabs(back - value) <= tolerance, "FormatFixed2 is further than half a cent from the value");
}

void CheckStrToInt(std::string_view text)
{
    std::optional<std::int32_t> value;
    try {
        value = bookdata::StrToInt(text);
    } catch (const bookdata::ConvertError& e) {
        Require(e.what() == fuzz::IntErrorText(text), "StrToInt raised a wrong message");
    }
    Require(value == fuzz::ReferenceInt(text), "StrToInt disagrees with the whole-number rule");
    if (!value) return;
    Require(bookdata::StrToInt(bookdata::IntToStr(*value)) == *value, "IntToStr does not read back as the same value");

    // A decimal whole number is also a decimal number of the same value.
    const std::string_view s = text.substr(text.find_first_not_of(' '));
    const bool decimal =
        s[0] == '+' || s[0] == '-' || (fuzz::IsDecimalDigit(s[0]) && !s.starts_with("0x") && !s.starts_with("0X"));
    if (decimal) Require(bookdata::StrToFloat(text) == *value, "StrToFloat reads a whole number differently");
}

void CheckStrToFloat(std::string_view text)
{
    const fuzz::DecimalForm form = fuzz::ReadDecimalForm(text);
    // Up to 10^4932 a number may still fit the extended range; beyond it overflows.
    constexpr std::int64_t kLargestPower = 4932;
    std::optional<long double> value;
    try {
        value = bookdata::StrToFloat(text);
    } catch (const bookdata::ConvertError& e) {
        Require(e.what() == fuzz::FloatErrorText(text), "StrToFloat raised a wrong message");
        Require(!form.valid || (!form.zero && form.exponent >= kLargestPower),
                "StrToFloat refused a decimal number within range");
        return;
    }
    Require(form.valid, "StrToFloat accepted a text that is not a decimal number");
    Require(form.zero || form.exponent <= kLargestPower, "StrToFloat accepted a number beyond the extended range");
    Require(std::isfinite(*value), "StrToFloat gave an infinite value");
    Require(std::signbit(*value) == form.negative, "StrToFloat lost the sign");
    Require(form.zero == (*value == 0) || form.exponent < -4900, "StrToFloat turned a number into zero or back");

    CheckFixed2(*value);
    CheckFixed2(static_cast<double>(*value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckStrToInt(text);
    CheckStrToFloat(text);

    // Amounts are sums of products and may be any double.
    if (size >= sizeof(double)) {
        double amount;
        std::memcpy(&amount, data, sizeof amount);
        CheckFixed2(amount);
    }
    return 0;
}
