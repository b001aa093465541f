// What the entry panel's price and copies boxes hold, read by one rule for
// storing the purchase and for showing what it costs.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "bookdata/convert.h"
#include "bookdata/errors.h"

// The typed price as a double; nothing when it is no number, below 0 or too
// large for a double.
inline std::optional<double> PriceFromText(const std::string& text)
{
    try {
        const double price = static_cast<double>(bookdata::StrToFloat(text));
        if (std::isfinite(price) && price >= 0) return price;
    } catch (const bookdata::ConvertError&) {
    }
    return std::nullopt;
}

// The typed copies; nothing when they are no whole number or fewer than one.
inline std::optional<std::int32_t> CopiesFromText(const std::string& text)
{
    try {
        const std::int32_t copies = bookdata::StrToInt(text);
        if (copies >= 1) return copies;
    } catch (const bookdata::ConvertError&) {
    }
    return std::nullopt;
}

