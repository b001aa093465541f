// The rows of one sheet (or of a text table) to records: finds the heading
// row among the first rows, then turns each row below it into a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/cells.h"
#include "catalogue/collector.h"
#include "catalogue/headings.h"

namespace catalogue {

class TableReader {
public:
    // `sheet`: the sheet's name for the records' origin (UTF-8); empty for a
    // text table.
    TableReader(Collector& collector, std::string sheet);

    // Takes the row numbered `rowNumber` (from 1). Answers how many columns
    // from the left the rows after need: all of them while the heading row
    // is looked for, up to the last heading used after it, and 0 once the
    // sheet is known to hold no catalogue (no heading row among its first
    // rows), so the rest need not be read.
    std::size_t Take(std::uint32_t rowNumber, const Row& row);

    bool FoundHeadings() const { return columns_.has_value(); }

private:
    Collector& collector_;
    std::string sheet_;
    std::optional<ColumnMap> columns_;
    std::size_t rowsSeen_ = 0;
    std::size_t width_ = 0;  // the columns used, once the headings are known
};

}  // namespace catalogue
