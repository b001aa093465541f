#include "bookdata/export.h"

#include "bookdata/convert.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"

namespace bookdata {

namespace {

// 选购图书清单  日期：
constexpr std::string_view kCsvTitle = "\xd1\xa1\xb9\xba\xcd\xbc\xca\xe9\xc7\xe5\xb5\xa5  \xc8\xd5\xc6\xda\xa3\xba";
// 序号,ISBN,题名,出版社,单价,册数
constexpr std::string_view kCsvHeading =
    "\xd0\xf2\xba\xc5,ISBN,\xcc\xe2\xc3\xfb,\xb3\xf6\xb0\xe6\xc9\xe7,\xb5\xa5\xbc\xdb,\xb2\xe1\xca\xfd";
// <html><meta charset="gbk"><title>选购图书清单</title><body>: the page says
// its character set, so that a browser needs no guess.
constexpr std::string_view kHtmlStart =
    "<html><meta charset=\"gbk\"><title>\xd1\xa1\xb9\xba\xcd\xbc\xca\xe9\xc7\xe5\xb5\xa5</title><body>";
// <B>选购图书清单</B>  日期：
constexpr std::string_view kHtmlTitle =
    "<B>\xd1\xa1\xb9\xba\xcd\xbc\xca\xe9\xc7\xe5\xb5\xa5</B>  \xc8\xd5\xc6\xda\xa3\xba";
constexpr std::string_view kHtmlTable =
    "<table width=\"98%\" border=\"1\" cellspacing=\"0\" cellpadding=\"0\" bordercolor=\"#CCCCCC\">";
// 序号 ISBN 题名 出版社 单价 册数
constexpr std::string_view kHtmlHeading =
    "<tr bgcolor=\"#CCCCCC\"><td>\xd0\xf2\xba\xc5</td><td>ISBN</td><td>\xcc\xe2\xc3\xfb</td><td>"
    "\xb3\xf6\xb0\xe6\xc9\xe7</td><td>\xb5\xa5\xbc\xdb</td><td>\xb2\xe1\xca\xfd</td></tr>";

// 采购人
constexpr std::string_view kBuyerHeading = "\xb2\xc9\xb9\xba\xc8\xcb";

// True when a spreadsheet would take `field` for a formula: it starts with
// = + - @, a tab or CR, and is no plain negative amount such as -3.00.
bool RunsAsFormula(std::string_view field)
{
    if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos) return false;
    if (field.front() != '-' || field.size() == 1) return true;
    const std::string_view amount = field.substr(1);
    const auto dot = amount.find('.');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return !(digits(amount.substr(0, dot)) && (dot == std::string_view::npos || digits(amount.substr(dot + 1))));
}

void AppendCsvField(std::string& out, std::string_view field)
{
    // A cell a spreadsheet would run is given a leading apostrophe: it then
    // shows as the text it is.
    std::string guarded;
    if (RunsAsFormula(field)) {
        guarded = "'" + std::string(field);
        field = guarded;
    }
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendHtmlText(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
}

void AppendField(ExportFormat format, std::string& out, std::string_view field)
{
    if (format == ExportFormat::Csv)
        AppendCsvField(out, field);
    else
        AppendHtmlText(out, field);
}

// Appends the fields of `rest`, split at every "^^" that starts a character
// (a lead byte takes the byte after it along), each escaped, joined by
// `separator`.
void AppendCells(ExportFormat format, std::string& out, std::string_view rest, std::string_view separator)
{
    std::size_t start = 0, i = 0;
    while (i < rest.size()) {
        if (rest.substr(i, kSeparator.size()) == kSeparator) {
            AppendField(format, out, rest.substr(start, i - start));
            out += separator;
            i += kSeparator.size();
            start = i;
        } else if (IsLeadByte(static_cast<unsigned char>(rest[i])) && i + 1 < rest.size()) {
            i += 2;
        } else {
            ++i;
        }
    }
    AppendField(format, out, rest.substr(start));
}

// The head, with the headings of `more` columns after the store's own.
void WriteHead(ExportFormat format, TextWriter& out, std::string_view dateText,
               const std::vector<std::string>& more = {})
{
    if (format == ExportFormat::Csv) {
        out.WriteLine(std::string(kCsvTitle) + std::string(dateText));
        std::string heading(kCsvHeading);
        for (const std::string& h : more) {
            heading += ',';
            AppendCsvField(heading, h);
        }
        out.WriteLine(heading);
        return;
    }
    std::string heading(kHtmlHeading);
    std::string cells;
    for (const std::string& h : more) {
        cells += "<td>";
        AppendHtmlText(cells, h);
        cells += "</td>";
    }
    heading.insert(heading.size() - 5, cells);
    for (const std::string& line : {std::string(kHtmlStart), std::string(kHtmlTitle) + std::string(dateText),
                                    std::string(kHtmlTable), heading}) {
        out.WriteLine(line);
        out.WriteLine("");
    }
}

void WriteTail(ExportFormat format, TextWriter& out, std::string_view totalsText)
{
    if (format == ExportFormat::Csv) {
        out.WriteLine(totalsText);
        return;
    }
    out.WriteLine("</table>");
    out.WriteLine("");
    std::string totals;
    AppendHtmlText(totals, totalsText);
    out.WriteLine(totals);
    out.WriteLine("");
    out.WriteLine("</body></html>");
}

}  // namespace

void ExportSelection(ExportFormat format, const std::string& sourcePath, const std::string& outputPath,
                     std::string_view totalsText, std::string_view dateText, const std::string& scratchPath,
                     const AddedColumns& added)
{
    TextReader source(sourcePath);
    TextWriter out(outputPath, {sourcePath, scratchPath});
    source.ReadLine();
    WriteHead(format, out, dateText, added.headings);
    const auto appendAdded = [&](std::string& row, std::string_view line, std::string_view separator) {
        if (!added.cells) return;
        for (const std::string& cell : added.cells(line)) {
            row += separator;
            AppendField(format, row, cell);
        }
    };

    std::int64_t rowNumber = 1;
    std::string row;
    while (!source.Eof()) {
        const std::string line = source.ReadLine();
        const auto first = line.find(kSeparator);
        if (first == std::string::npos) continue;
        const std::string_view rest = std::string_view(line).substr(first + kSeparator.size());
        row.clear();
        if (format == ExportFormat::Csv) {
            row += IntToStr(rowNumber);
            row += ',';
            AppendCells(format, row, rest, ",");
            appendAdded(row, line, ",");
            out.WriteLine(row);
        } else {
            row += "<tr><td>";
            row += IntToStr(rowNumber);
            row += "</td><td>";
            AppendCells(format, row, rest, "</td><td>");
            appendAdded(row, line, "</td><td>");
            row += "</td></tr>";
            out.WriteLine(row);
            out.WriteLine("");
        }
        ++rowNumber;
    }
    WriteTail(format, out, totalsText);
    out.Close();
}

void ExportTeamSelection(ExportFormat format, const std::vector<std::vector<std::string>>& rows,
                         const std::string& outputPath, std::string_view totalsText, std::string_view dateText,
                         const std::vector<std::string>& guarded)
{
    TextWriter out(outputPath, guarded);
    WriteHead(format, out, dateText, {std::string(kBuyerHeading)});
    std::int64_t rowNumber = 1;
    std::string line;
    const bool csv = format == ExportFormat::Csv;
    for (const auto& cells : rows) {
        line = csv ? "" : "<tr><td>";
        line += IntToStr(rowNumber++);
        for (const std::string& cell : cells) {
            line += csv ? "," : "</td><td>";
            AppendField(format, line, cell);
        }
        if (!csv) line += "</td></tr>";
        out.WriteLine(line);
        if (!csv) out.WriteLine("");
    }
    WriteTail(format, out, totalsText);
    out.Close();
}

}  // namespace bookdata
