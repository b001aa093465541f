/*
 * Streams a worksheet's XML and hands over each row as soon as it closes, so the sheet is never
 * held whole. What `take` returns is the number of columns wanted from then on, and 0 ends the
 * reading. Text is gathered while a cell is open and turned into a value at its end tag, with the
 * shared strings and styles read beforehand. One Row and a few strings are reused throughout, so
 * each must be cleared before it is filled again.
 */
#include <charconv>

#include "catalogue/errors.h"
#include "catalogue/xlsx.h"
#include "catalogue/xml.h"

namespace catalogue {

namespace {

const std::string kSheetLimit = "工作表超过 16384 列（XFD）或 1048576 行";

// The whole string must be a number: "12x" and "" both give the fallback.
std::size_t ToIndex(std::string_view s, std::size_t fallback)
{
    std::size_t v = fallback;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : fallback;
}

// The cell's value into `cell`; swaps buffers rather than allocating.
void CellValue(const std::string& type, const std::string& style, std::string& value, std::string& inlineText,
               const SharedStrings& strings, const CellStyles& styles, Cell& cell)
{
    // The cell still holds what an earlier row left in it, so each field is reset.
    cell.number = cell.date = false;
    cell.text.clear();
    cell.serial.clear();
    if (type == "s") {
        // An unreadable index becomes Size(), one past the last string, for which At gives an
        // empty text.
        const std::size_t index = ToIndex(value, strings.Size());
        cell.text = strings.At(index);
    } else if (type == "inlineStr") {
        // The old buffer goes back to the caller, which clears it at the next cell.
        cell.text.swap(inlineText);
    } else if (type == "b") {
        cell.text = value == "1" ? "TRUE" : value == "0" ? "FALSE" : value;
    } else if (type == "str" || type == "e" || type == "d") {
        cell.text.swap(value);
    } else if (!value.empty()) {
        // A cell without a style uses style 0. An index beyond the list is no date, and the value
        // stays a number.
        const std::size_t s = ToIndex(style, 0);
        if (s < styles.dateFormats.size() && !styles.dateFormats[s].empty()) {
            double serial = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), serial);
            cell.text = ec == std::errc() ? ShowDate(serial, styles.dateFormats[s], styles.date1904) : value;
            // ShowDate gives nothing for a serial out of range; the raw number is shown then.
            if (cell.text.empty()) cell.text = value;
            cell.date = true;
            cell.serial = value;
        } else {
            cell.text.swap(value);
            cell.number = true;
        }
    }
}

}  // namespace

// Reads "B3" as column 1, row 3, and "$AB$12" as column 27 (1 * 26 + 2, less 1), row 12. Columns
// count from 0 and rows from 1. Either part may be missing: column is then -1, or row 0. False
// means that neither is there or that something else follows; beyond the sheet limits it throws.
bool ParseCellReference(std::string_view ref, int& column, std::uint32_t& row)
{
    column = -1;
    row = 0;
    std::size_t i = 0;
    if (i < ref.size() && ref[i] == '$') ++i;
    std::uint64_t col = 0;
    std::size_t letters = 0;
    for (; i < ref.size(); ++i, ++letters) {
        const char c = ref[i];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        if (upper < 'A' || upper > 'Z') break;
        col = col * 26 + static_cast<std::uint64_t>(upper - 'A' + 1);
        // Tested at each letter, so a long run of letters can't overflow `col`; the row digits are
        // handled likewise.
        if (col > kMaxColumns) throw TooLarge(kSheetLimit);
    }
    if (i < ref.size() && ref[i] == '$') ++i;
    std::uint64_t r = 0;
    std::size_t digits = 0;
    for (; i < ref.size(); ++i, ++digits) {
        const char c = ref[i];
        if (c < '0' || c > '9') return false;
        r = r * 10 + static_cast<std::uint64_t>(c - '0');
        if (r > kMaxRows) throw TooLarge(kSheetLimit);
    }
    if (letters == 0 && digits == 0) return false;
    column = letters ? static_cast<int>(col - 1) : -1;
    row = static_cast<std::uint32_t>(r);
    return true;
}

void ReadSheet(ByteSource& part, const SharedStrings& strings, const CellStyles& styles,
               const std::function<std::size_t(std::uint32_t, const Row&)>& take)
{
    std::size_t width = kMaxColumns;  // cells from this column on are not wanted
    XmlReader xml(part, "工作表");
    Row row;
    std::uint32_t rowNumber = 0;
    bool inRow = false, inCell = false, inValue = false, inInline = false;
    // Depth inside <rPh>, whose text is a reading aid printed over the characters and no part of
    // the cell's text.
    int phonetic = 0;
    std::size_t column = 0, nextColumn = 0;
    std::string ref, type, style, value, inlineText;
    while (xml.Next()) {
        const XmlReader::Node node = xml.Type();
        if (node == XmlReader::Node::Text) {
            if (inValue)
                value.append(xml.Text());
            else if (inInline && phonetic == 0)
                inlineText.append(xml.Text());
            continue;
        }
        if (node == XmlReader::Node::Other) continue;
        const std::string_view name = xml.Name();
        if (node == XmlReader::Node::Start) {
            if (name == "row") {
                int ignored = 0;
                std::uint32_t r = 0;
                ref = xml.Attribute("r");
                // A row without a usable number follows the one before it.
                rowNumber = !ref.empty() && ParseCellReference(ref, ignored, r) && r > 0 ? r : rowNumber + 1;
                if (rowNumber > kMaxRows) throw TooLarge(kSheetLimit);
                // Cells keep their buffers from row to row.
                if (row.size() > width) row.resize(width);
                for (Cell& cell : row) {
                    cell.text.clear();
                    cell.serial.clear();
                    cell.number = cell.date = false;
                }
                nextColumn = 0;
                inRow = !xml.Empty();
                // A self-closing row has no end tag to wait for, so it is handed over here, with
                // its cells blank.
                if (!inRow && (width = take(rowNumber, row)) == 0) return;
            } else if (name == "c" && inRow) {
                xml.Attributes({{"r", &ref}, {"t", &type}, {"s", &style}});
                int c = -1;
                std::uint32_t r = 0;
                // A cell without a usable reference stands right after the one before it.
                column =
                    !ref.empty() && ParseCellReference(ref, c, r) && c >= 0 ? static_cast<std::size_t>(c) : nextColumn;
                if (column >= kMaxColumns) throw TooLarge(kSheetLimit);
                nextColumn = column + 1;
                value.clear();
                inlineText.clear();
                // A self-closing cell never reaches CellValue and stays blank, as the row's start
                // left it.
                inCell = !xml.Empty();
            } else if (name == "v" && inCell) {
                inValue = !xml.Empty();
            } else if (name == "t" && inCell) {
                inInline = !xml.Empty();
            } else if (name == "rPh" && inCell && !xml.Empty()) {
                ++phonetic;
            } else if (name == "dimension") {
                // A sheet that claims to reach beyond the limits is refused at once.
                const std::string dimension = xml.Attribute("ref");
                int c = 0;
                std::uint32_t r = 0;
                for (std::size_t from = 0; from <= dimension.size();) {
                    const std::size_t colon = std::min(dimension.find(':', from), dimension.size());
                    // Called only for its throw: "A1:XFD1048576" is checked as "A1" and
                    // "XFD1048576", and the results are not used.
                    ParseCellReference(std::string_view(dimension).substr(from, colon - from), c, r);
                    from = colon + 1;
                }
            }
        } else if (node == XmlReader::Node::End) {
            if (name == "row" && inRow) {
                inRow = false;
                if ((width = take(rowNumber, row)) == 0) return;
            } else if (name == "c" && inCell) {
                inCell = false;
                // Cells past the wanted width are skipped before any conversion. The row grows
                // only as far as a cell needs, and gaps stay blank.
                if (column < width) {
                    if (row.size() <= column) row.resize(column + 1);
                    CellValue(type, style, value, inlineText, strings, styles, row[column]);
                }
            } else if (name == "v") {
                inValue = false;
            } else if (name == "t") {
                inInline = false;
            } else if (name == "rPh" && phonetic > 0) {
                --phonetic;
            }
        }
    }
}

}  // namespace catalogue
