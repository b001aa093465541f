// Cell values of a catalogue row and the rules that turn them into record
// fields. Texts are UTF-8 until StoreText makes them code page 936.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace catalogue {

struct Cell {
    Cell() = default;
    Cell(std::string shown, bool isNumber) : text(std::move(shown)), number(isNumber) {}

    std::string text;     // as shown, or a number cell's value as stored ("19.8", "9787111544937")
    bool number = false;  // a numeric cell (not a date)
    bool date = false;    // a number shown as a date: `text` is the date shown
    std::string serial;   // a date cell's number as stored; empty when not known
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

// True for a text cell that is a number in scientific notation, blanks and
// a leading apostrophe aside ("9.78711E+12", "9.787111544937e12"): a book
// number as Excel writes a number into CSV. BookNumberOf takes none of them.
bool IsScientificNotation(const Cell& cell);

// The highest price taken; above it a cell holds no price.
inline constexpr double kMaxPrice = 99999.99;

// A price with two decimals ("19.80") from "CNY19.80", "￥19.80", "19.80元",
// "19.8", "1,250.00", "19,80" (a decimal comma: one or two digits), a number
// cell or a date cell's number. Empty when the cell holds no number, or
// none that is sure to be the price: negative, with an exponent or in
// hexadecimal in a text, a number cell with more after the number, above
// kMaxPrice.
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
