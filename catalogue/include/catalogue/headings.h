// Column headings of catalogues, in Chinese and English, and the heading row
// of a sheet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/cells.h"

namespace catalogue {

// The columns a record is made of; Other is a heading known to be none of
// them (pages, format, copies, ...).
enum class Column { None, BookNumber, Title, Volume, Subtitle, Author, Publisher, Date, Price, ClassNumber, Other };
inline constexpr std::size_t kColumnCount = 11;

struct HeadingMatch {
    Column column = Column::None;
    // Among headings of one column the lower rank wins: a name before a
    // weaker one ("定价" before "码洋"), a heading that is a name before one
    // that only holds it ("书名" before "英文书名").
    int rank = 0;
};

// The heading's key: bracketed tags and notes ("(200#a)", "（元）", "[010$d]",
// "【必填】") removed, blanks removed, full-width letters and digits made
// ASCII, ASCII letters made lower case.
std::string HeadingKey(std::string_view utf8);

// How much of a cell is looked at for a heading: headings are short.
inline constexpr std::size_t kHeadingBytes = 256;
// A key of more characters is a note, no heading.
inline constexpr std::size_t kHeadingCharacters = 24;

// The column a heading names, by the names of the table its key holds
// ("书号/ISBN", "ISBN号码", "定价/元"): a name held within a longer one
// counts as the longer one ("书名" in "丛书名"); an English name counts only
// as whole words ("title" in "Book Title", not in "Booktitle"). Names of two
// columns in one heading give Other when one of them is Other ("作者简介",
// "折扣价格"), else None ("书号书名"). Column::None for a heading without a
// name, and for a key longer than kHeadingCharacters. Only the cell's first
// kHeadingBytes are looked at.
HeadingMatch MatchHeading(std::string_view utf8);

// By Column: the cells of a heading row that name it, the lowest rank first
// and, of one rank, from the left.
using ColumnChoices = std::array<std::vector<int>, kColumnCount>;

// The columns of a heading row: one that names both a book number and a
// title column; nullopt for any other row.
std::optional<ColumnChoices> HeadingColumns(const Row& row);

// How many rows from the top of a sheet may come before its heading row.
inline constexpr std::size_t kHeadingSearchRows = 30;

// What a heading row is looked for by, for the "not a catalogue" message.
extern const char* const kLookedFor;

}  // namespace catalogue
