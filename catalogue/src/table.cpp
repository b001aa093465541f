#include "catalogue/table.h"

#include <algorithm>
#include <utility>

#include "catalogue/errors.h"

namespace catalogue {

namespace {

const Cell kNoCell;

const Cell& At(const Row& row, const ColumnMap& columns, Column column)
{
    const int i = columns[static_cast<std::size_t>(column)];
    return i >= 0 && static_cast<std::size_t>(i) < row.size() ? row[static_cast<std::size_t>(i)] : kNoCell;
}

}  // namespace

TableReader::TableReader(Collector& collector, std::string sheet) : collector_(collector), sheet_(std::move(sheet)) {}

std::size_t TableReader::Take(std::uint32_t rowNumber, const Row& row)
{
    if (!columns_) {
        // Rows are counted by number: a sheet may leave rows out.
        if (rowNumber > kHeadingSearchRows || ++rowsSeen_ > kHeadingSearchRows) return 0;
        columns_ = HeadingColumns(row);
        if (!columns_) return kMaxColumns;
        for (const int c : *columns_) width_ = std::max(width_, static_cast<std::size_t>(c + 1));
        return width_;
    }
    if (IsEmptyRow(row, width_)) return width_;
    const ColumnMap& c = *columns_;
    RawRecord raw;
    raw.bookNumber = At(row, c, Column::BookNumber);
    raw.title = At(row, c, Column::Title).text;
    raw.volume = At(row, c, Column::Volume).text;
    raw.subtitle = At(row, c, Column::Subtitle).text;
    raw.author = At(row, c, Column::Author).text;
    raw.publisher = At(row, c, Column::Publisher).text;
    raw.date = At(row, c, Column::Date).text;
    raw.price = At(row, c, Column::Price);
    raw.classNumber = At(row, c, Column::ClassNumber).text;
    const std::string number = std::to_string(rowNumber);
    collector_.Add(raw, (sheet_.empty() ? "" : sheet_ + " ") + "第" + number + "行");
    return width_;
}

}  // namespace catalogue
