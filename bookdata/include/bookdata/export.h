// The purchase list: the selection written as a comma-separated file or an
// HTML page, lines ending with CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bookdata {

enum class ExportFormat { Csv, Html };

// Columns after the store's own, such as what a trip's terms add: their
// headings and each record's cells (code page 936), from the record's line
// as the store holds it. Without any the lists are as they always were.
struct AddedColumns {
    std::vector<std::string> headings;
    std::function<std::vector<std::string>(std::string_view record)> cells;
};

// Reads the selection store at `sourcePath` line by line and writes a row per
// record (its running number and fields 2 to 6) between a head with
// `dateText` and the `totalsText` line. A CSV field a spreadsheet would run
// as a formula (a leading = + - @, tab or CR, other than a negative amount)
// gets a leading apostrophe; CSV fields holding a comma, a double quote, CR
// or LF are quoted; HTML field and totals texts are escaped. The
// source is opened first: when it is missing no output file is created.
// The output must be a regular file and neither the source nor the
// `scratchPath` under any name (IoError 5 and 32; nothing is written). Raises
// IoError. `added` columns follow the record's own, each escaped alike.
void ExportSelection(ExportFormat format, const std::string& sourcePath, const std::string& outputPath,
                     std::string_view totalsText, std::string_view dateText, const std::string& scratchPath = {},
                     const AddedColumns& added = {});

// The list of a buying team: `rows` hold each purchase's cells after the
// running number (book number, title, publisher, unit price, copies,
// buyer), written as ExportSelection writes the store's records, with the
// heading "采购人" last. The output is checked against `guarded` as
// ExportSelection checks it. Raises IoError.
void ExportTeamSelection(ExportFormat format, const std::vector<std::vector<std::string>>& rows,
                         const std::string& outputPath, std::string_view totalsText, std::string_view dateText,
                         const std::vector<std::string>& guarded);

}  // namespace bookdata
