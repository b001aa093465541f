// Column headings of catalogues, in Chinese and English, and the heading row
// of a sheet.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "catalogue/cells.h"

namespace catalogue {

// The columns a record is made of; Other is a heading known to be none of
// them (pages, format, copies, ...).
enum class Column { None, BookNumber, Title, Volume, Subtitle, Author, Publisher, Date, Price, ClassNumber, Other };
inline constexpr std::size_t kColumnCount = 11;

struct HeadingMatch {
    Column column = Column::None;
    int rank = 0;  // among headings of one column, the lower rank wins ("定价" over "码洋")
};

// The heading's key: bracketed tags and notes ("(200#a)", "（元）", "[010$d]",
// "【必填】") removed, blanks removed, full-width letters and digits made
// ASCII, ASCII letters made lower case.
std::string HeadingKey(std::string_view utf8);

// How much of a cell is looked at for a heading: headings are short.
inline constexpr std::size_t kHeadingBytes = 256;

// The column a heading names, by the key of the cell's first kHeadingBytes;
// Column::None for an unknown one.
HeadingMatch MatchHeading(std::string_view utf8);

// Where each column is: -1 when the row has no heading for it.
using ColumnMap = std::array<int, kColumnCount>;

// The columns of a heading row: one that names both a book number and a
// title column; nullopt for any other row.
std::optional<ColumnMap> HeadingColumns(const Row& row);

// How many rows from the top of a sheet may come before its heading row.
inline constexpr std::size_t kHeadingSearchRows = 30;

// What a heading row is looked for by, for the "not a catalogue" message.
extern const char* const kLookedFor;

}  // namespace catalogue
