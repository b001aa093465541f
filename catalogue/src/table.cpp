#include "catalogue/table.h"

#include <algorithm>
#include <utility>

#include "catalogue/errors.h"

namespace catalogue {

namespace {

const Cell kNoCell;

const Cell& At(const Row& row, int column)
{
    return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[static_cast<std::size_t>(column)]
                                                                        : kNoCell;
}

// A heading as a notice shows it: its first kHeadingBytes at most, in whole characters.
std::string ShownHeading(std::string_view text)
{
    std::size_t size = std::min(text.size(), kHeadingBytes);
    while (size < text.size() && size > 0 && (static_cast<unsigned char>(text[size]) & 0xc0) == 0x80) --size;
    return CleanText(text.substr(0, size));
}

std::string_view FieldOf(const Record& record, Column column)
{
    switch (column) {
        case Column::BookNumber:
            return record.bookNumber;
        case Column::Title:
            return record.mainTitle;
        case Column::Volume:
            return record.volume;
        case Column::Subtitle:
            return record.subtitle;
        case Column::Author:
            return record.author;
        case Column::Publisher:
            return record.publisher;
        case Column::Date:
            return record.date;
        case Column::Price:
            return record.priceText;
        case Column::ClassNumber:
            return record.classNumber;
        case Column::None:
        case Column::Other:
            break;
    }
    return {};
}

// A book number with the prefix of an ISBN, not some other 13-digit code.
bool IsIsbn(std::string_view number)
{
    return number.starts_with("978") || number.starts_with("979");
}

constexpr std::size_t Index(Column column)
{
    return static_cast<std::size_t>(column);
}

}  // namespace

TableReader::TableReader(Collector& collector, std::string sheet) : collector_(collector), sheet_(std::move(sheet))
{
    columns_.fill(-1);
}

std::size_t TableReader::Take(std::uint32_t rowNumber, const Row& row)
{
    if (!choices_) {
        // Rows are counted by number: a sheet may leave rows out.
        if (rowNumber > kHeadingSearchRows || ++rowsSeen_ > kHeadingSearchRows) return 0;
        choices_ = HeadingColumns(row);
        if (!choices_) return kMaxColumns;
        read_.sheet = sheet_;
        for (std::size_t c = 0; c < kColumnCount; ++c) {
            const std::vector<int>& cells = (*choices_)[c];
            if (cells.empty()) continue;
            columns_[c] = cells.front();
            for (const int cell : cells) {
                width_ = std::max(width_, static_cast<std::size_t>(cell + 1));
                headings_.emplace_back(cell, ShownHeading(At(row, cell).text));
            }
        }
        chosen_ = (*choices_)[Index(Column::BookNumber)].size() == 1;
        return width_;
    }
    if (IsEmptyRow(row, width_)) return width_;
    if (!chosen_) {
        heldBack_.emplace_back(rowNumber, row);
        if (heldBack_.size() >= kBookNumberSampleRows) ChooseBookNumberColumn();
        return width_;
    }
    Read(rowNumber, row);
    return width_;
}

void TableReader::ChooseBookNumberColumn()
{
    std::size_t most = 0;
    for (const int cell : (*choices_)[Index(Column::BookNumber)]) {
        const auto numbers =
            static_cast<std::size_t>(std::count_if(heldBack_.begin(), heldBack_.end(), [cell](const auto& held) {
                return IsIsbn(BookNumberOf(At(held.second, cell)));
            }));
        if (numbers > most) {
            most = numbers;
            columns_[Index(Column::BookNumber)] = cell;
        }
    }
    chosen_ = true;
    for (const auto& [rowNumber, row] : std::exchange(heldBack_, {})) Read(rowNumber, row);
}

void TableReader::Finish()
{
    if (!choices_) return;
    if (!chosen_) ChooseBookNumberColumn();
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        for (const auto& [cell, heading] : headings_) {
            if (cell == columns_[c]) read_.headings[c] = heading;
        }
    }
    collector_.AddTable(std::move(read_));
}

void TableReader::Read(std::uint32_t rowNumber, const Row& row)
{
    const auto at = [&](Column column) -> const Cell& { return At(row, columns_[Index(column)]); };
    RawRecord raw;
    raw.bookNumber = at(Column::BookNumber);
    raw.title = at(Column::Title).text;
    raw.volume = at(Column::Volume).text;
    raw.subtitle = at(Column::Subtitle).text;
    raw.author = at(Column::Author).text;
    raw.publisher = at(Column::Publisher).text;
    raw.date = at(Column::Date).text;
    raw.price = at(Column::Price);
    raw.classNumber = at(Column::ClassNumber).text;
    const std::string number = std::to_string(rowNumber);
    const Record* record = collector_.Add(raw, (sheet_.empty() ? "" : sheet_ + " ") + "第" + number + "行");
    if (!record) return;
    ++read_.records;
    for (std::size_t c = 0; c < kColumnCount; ++c) {
        if (columns_[c] >= 0 && !FieldOf(*record, static_cast<Column>(c)).empty()) ++read_.filled[c];
    }
}

}  // namespace catalogue
