// Cell values of a catalogue row and the rules that turn them into record
// fields. Texts are UTF-8 until StoreText makes them code page 936.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace catalogue {

struct Cell {
    std::string text;     // as shown, or a number cell's value as stored ("19.8", "9787111544937")
    bool number = false;  // a numeric cell (not a date)
};

// A row's cells by column from 0; missing cells are empty.
using Row = std::vector<Cell>;

// True when none of the first `width` cells holds more than blanks.
bool IsEmptyRow(const Row& row, std::size_t width = static_cast<std::size_t>(-1));

// The 13-digit book number of a cell: a number cell gives its integer
// digits; a text loses a leading apostrophe, a leading "ISBN" or "ISBN:"
// (any case, full-width too), hyphens and blanks, then is normalised as the
// window's search does. Empty when the result is not 13 digits.
std::string BookNumberOf(const Cell& cell);

// A price with two decimals ("19.80") from "CNY19.80", "￥19.80", "19.80元",
// "19.8" or a number cell; empty when the cell holds no number.
std::string PriceOf(const Cell& cell);

// The text trimmed (ASCII blanks, the ideographic and the no-break space),
// control characters and line breaks made blanks.
std::string CleanText(std::string_view utf8);

// CleanText in code page 936, made storable between "^^" separators (bookdata::StorableText). Adds the
// characters code page 936 lacks (written as "?") to `*replaced`.
std::string StoreText(std::string_view utf8, std::size_t* replaced);

// Full-width ASCII (U+FF01-U+FF5E) and the ideographic space as their ASCII
// forms; every other byte as it was.
std::string HalfWidth(std::string_view utf8);

}  // namespace catalogue
