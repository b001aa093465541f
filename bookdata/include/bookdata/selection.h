// The selection store sel_book.dat: line 1 the counter, then one record per
// line, number^^book number^^title^^publisher^^unit price^^copies.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bookdata {

struct SelectionTotals {
    // A store's own counts wrap as 32-bit numbers do; a team's may pass them.
    std::int64_t Kinds = 0;
    std::int64_t Copies = 0;
    double Amount = 0;
};

// The cells of a row of the selection grid, which are the fields of a store
// record in its order. The unit price is padded by PadPrice, the copies by
// PadCount.
namespace SelectionColumn {
enum : int { Number, BookNumber, Title, Publisher, UnitPrice, Copies, Count };
}
using SelectionRow = std::array<std::string, SelectionColumn::Count>;

enum class SelectionFilter { Isbn, Name, All };

// "总共0种，0册，0.00元" in code page 936: what the totals label shows when
// nothing is selected.
extern const std::string EmptyTotalsText;

// "总共" Kinds "种，" Copies "册，" Amount "元".
std::string TotalsText(const SelectionTotals& totals);

// A record's line, without the line end: the fields as given, the price
// with two decimals.
std::string SelectionLine(std::int32_t number, std::string_view isbn, std::string_view title,
                          std::string_view publisher, double price, std::int32_t copies);

// A 4-byte price text gets one blank in front.
std::string PadPrice(std::string_view price);
// A 2-byte count gets one blank in front, a 1-byte count two.
std::string PadCount(std::string_view count);

// Whether a purchase with book number `isbn` and `title` passes the
// filter: by book number the trimmed number must equal `key`; by title `key`
// must occur in the title (an empty key matches nothing).
bool SelectionMatches(SelectionFilter filter, std::string_view key, std::string_view isbn, std::string_view title);

// Totals of the store, or nothing when no store existed and one holding the
// line "1" has just been created. Raises ConvertError at the first line that
// is not a record of six fields with a numeric price and copies.
std::optional<SelectionTotals> ComputeTotals(const std::string& path);

// Hands `onRow` the rows of the records that pass the filter, in file order,
// as they are found; returns how many (SelectionMatches on fields 2 and 3).
// Short lines and lines lacking one of the first three
// separators are skipped; a number text that does not convert raises.
// `onOpened`, when given, runs once the store is open, before any row.
std::size_t ListSelection(const std::string& path, SelectionFilter filter, std::string_view key,
                          const std::function<void(const SelectionRow&)>& onRow,
                          const std::function<void()>& onOpened = {});

}  // namespace bookdata
