// The rows of one sheet (or of a text table) to records: finds the heading
// row among the first rows, chooses the columns, then turns each row below
// it into a record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/cells.h"
#include "catalogue/collector.h"
#include "catalogue/headings.h"

namespace catalogue {

// How many rows below the heading row are held back, at the most, to see
// which of several book-number columns holds book numbers.
inline constexpr std::size_t kBookNumberSampleRows = 200;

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

    // After the last row (or an answer of 0): reads the rows held back and
    // hands the collector the columns the table was read by. Of several
    // book-number columns, the one with the most ISBNs (978, 979) among the
    // first kBookNumberSampleRows rows is taken; of as many, the better
    // heading.
    void Finish();

    bool FoundHeadings() const { return choices_.has_value(); }

private:
    void Read(std::uint32_t rowNumber, const Row& row);
    void ChooseBookNumberColumn();

    Collector& collector_;
    std::string sheet_;
    std::optional<ColumnChoices> choices_;
    std::array<int, kColumnCount> columns_{};            // the column taken for each field, -1 for none
    bool chosen_ = false;                                // whether columns_ is known
    std::vector<std::pair<int, std::string>> headings_;  // of the columns that may be taken, by column
    std::vector<std::pair<std::uint32_t, Row>> heldBack_;
    TableColumns read_;
    std::size_t rowsSeen_ = 0;
    std::size_t width_ = 0;  // the columns used, once the headings are known
};

}  // namespace catalogue
