// The parts of an .xlsx workbook, read as streams: shared strings, styles
// (which cells show dates), sheets row by row, and the workbook as a whole.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/cells.h"
#include "catalogue/collector.h"
#include "catalogue/source.h"

namespace catalogue {

// The shared strings in one buffer.
class SharedStrings {
public:
    void Add(std::string_view text);
    // Empty for an index beyond the table.
    std::string_view At(std::size_t index) const;
    std::size_t Size() const { return ends_.size(); }

private:
    std::string text_;
    std::vector<std::uint64_t> ends_;
};

// Each <si>'s text: its runs joined, phonetic runs left out. Raises
// CatalogueError for a part that is no well-formed XML.
void ReadSharedStrings(ByteSource& part, SharedStrings& strings);

struct CellStyles {
    // By style index: the format code of a date format; empty for any other.
    std::vector<std::string> dateFormats;
    bool date1904 = false;
};

// The date formats of the cell styles of styles.xml.
void ReadStyles(ByteSource& part, CellStyles& styles);

// A date serial number as `format` shows it ("yyyy-mm-dd", "yyyy\"年\"m\"月\"").
std::string ShowDate(double serial, std::string_view format, bool date1904);

// Reads a sheet's rows in order and hands each (numbered from 1) to `take`,
// which answers how many columns from the left it wants of the rows after
// (0: no more rows). Raises CatalogueError for a cell or row beyond
// XFD1048576 (too large) or XML that is not well-formed (broken).
void ReadSheet(ByteSource& part, const SharedStrings& strings, const CellStyles& styles,
               const std::function<std::size_t(std::uint32_t, const Row&)>& take);

// Column (from 0) and row (from 1) of a reference such as "AB12"; either is
// 0 / -1 when missing. Raises CatalogueError (too large) beyond XFD1048576;
// false for text that is no reference.
bool ParseCellReference(std::string_view ref, int& column, std::uint32_t& row);

// Every sheet of the workbook in `bytes`, in the workbook's order, into
// `collector`. Raises CatalogueError: not a catalogue when no sheet has a
// heading row, broken, too large.
void ReadXlsx(std::string_view bytes, Collector& collector);

}  // namespace catalogue
