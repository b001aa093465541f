/*
 * Reads an old binary workbook through FreeXL and passes each sheet, row by row, to a TableReader
 * of its own. The handle is checked for a password and for sheets before a cell is read. FreeXL
 * works on one active sheet at a time, so a sheet is selected before its size and cells are asked
 * for. The workbook counts as a catalogue when at least one sheet has headings.
 */
#include <freexl.h>

#include <cstdio>
#include <memory>

#include "bookdata/file.h"
#include "catalogue/errors.h"
#include "catalogue/ole.h"
#include "catalogue/table.h"

namespace catalogue {

namespace {

struct FreeXlClose {
    void operator()(const void* handle) const { freexl_close(handle); }
};

// Fifteen significant digits hide binary rounding (0.1 + 0.2 shows as 0.3) and still write a
// 13-digit number in full, without an exponent.
std::string Number(double value)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

Cell CellAt(const void* xls, std::uint32_t row, std::uint16_t column)
{
    FreeXL_CellValue value;
    Cell cell;
    // A cell that can't be read is left empty and does not fail the sheet.
    if (freexl_get_cell_value(xls, row, column, &value) != FREEXL_OK) return cell;
    switch (value.type) {
        case FREEXL_CELL_INT:
            cell.text = std::to_string(value.value.int_value);
            cell.number = true;
            break;
        case FREEXL_CELL_DOUBLE:
            cell.text = Number(value.value.double_value);
            cell.number = true;
            break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            // A std::string must not be assigned from a null pointer.
            if (value.value.text_value) cell.text = value.value.text_value;
            break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            // FreeXL gives the date only, not the number behind it.
            if (value.value.text_value) cell.text = value.value.text_value;
            cell.date = true;
            break;
        default:
            break;
    }
    return cell;
}

}  // namespace

void ReadXls(const std::string& path, Collector& collector)
{
    const void* raw = nullptr;
    // FreeXL opens the file by a narrow name.
    const int opened = freexl_open(bookdata::NarrowPath(path).c_str(), &raw);
    // Owned before the checks below, so that a handle is closed on each way out, throws included.
    std::unique_ptr<const void, FreeXlClose> xls(raw);
    // The caller has seen a Workbook (or Book) stream: a workbook FreeXL
    // does not find, or one without sheets, is damaged.
    if (opened != FREEXL_OK || !xls) {
        if (opened == FREEXL_FILE_NOT_FOUND) throw BrokenFile("工作簿读不出");
        if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND) throw BrokenFile("工作簿的数据流读不出");
        // FreeXL also fails without an error code (FREEXL_OK, no handle).
        if (opened == FREEXL_OK) throw BrokenFile("工作簿的结构不对");
        throw BrokenFile("工作簿的结构不对（错误 " + std::to_string(opened) + "）");
    }
    unsigned int info = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw EncryptedWorkbook();
    unsigned int sheets = 0;
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        throw BrokenFile("工作簿中读不出工作表");
    bool found = false;
    for (unsigned short s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(xls.get(), s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(xls.get(), s) != FREEXL_OK)
            throw BrokenFile("工作表读不出");
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(xls.get(), &rows, &columns) != FREEXL_OK) throw BrokenFile("工作表读不出");
        TableReader table(collector, name ? name : "");
        Row row;
        for (std::uint32_t r = 0; r < rows; ++r) {
            // Every cell is reset, so nothing of the row before stays where this one is empty.
            row.assign(columns, Cell());
            for (std::uint16_t c = 0; c < columns; ++c) row[c] = CellAt(xls.get(), r, c);
            // FreeXL counts rows from 0, the reader from 1. A result of 0 ends this sheet only;
            // Finish still runs and the next sheet follows.
            if (table.Take(r + 1, row) == 0) break;
        }
        table.Finish();
        found = found || table.FoundHeadings();
    }
    if (!found) throw NotACatalogue();
}

}  // namespace catalogue
