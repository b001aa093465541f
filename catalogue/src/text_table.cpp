/*
 * Turns delimited text into rows and feeds them to a TableReader until it wants no more. The
 * separator is found by trial: the opening rows are split by tab, comma and semicolon in turn, and
 * the split that shows the widest heading row wins. The text is then split again from its start
 * with that separator. Both passes share one splitter, which carries its position and line count
 * from row to row.
 */
#include "catalogue/text_table.h"

#include "catalogue/errors.h"
#include "catalogue/headings.h"
#include "catalogue/table.h"

namespace catalogue {

namespace {

// The rows of a text one at a time, its lines counted for messages.
class RowSplitter {
public:
    RowSplitter(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // The next row into `row`; false at the end of the text.
    bool Next(Row& row);

private:
    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
};

bool RowSplitter::Next(Row& row)
{
    // A line break at the very end of the text therefore adds no empty row after it.
    if (at_ >= text_.size()) return false;
    row.clear();
    row.emplace_back();
    const std::size_t start = at_, startLine = line_;
    bool quoted = false, wasQuoted = false;
    std::size_t quoteLine = 0;
    // Whether the cell holds only blanks so far, looked at up to `checked`:
    // each byte is looked at once.
    bool blank = true;
    std::size_t checked = 0;
    while (at_ < text_.size()) {
        // Without this limit an unclosed quote would take the whole rest of the text into one
        // cell.
        if (at_ - start > kMaxRowBytes) {
            if (quoted) throw BrokenFile("第" + std::to_string(quoteLine) + "行的引号不成对（1 MiB 内没有收尾的引号）");
            throw TooLarge("第" + std::to_string(startLine) + "行超过 1 MiB");
        }
        const char c = text_[at_++];
        std::string& cell = row.back().text;
        if (quoted) {
            // A doubled quote stands for one: "a""b" gives a"b.
            if (c == '"' && at_ < text_.size() && text_[at_] == '"') {
                cell += text_[at_++];
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
                // A CR followed by LF is passed over here and counted at the LF, so the pair is
                // one line.
                if (c == '\n' || (c == '\r' && (at_ == text_.size() || text_[at_] != '\n'))) ++line_;
            }
            continue;
        }
        // A quote opens a quoted cell only when nothing but blanks comes before it, and those
        // blanks are dropped. In 5" disk it is plain text, as it is after a closing quote: "a"b"
        // gives ab".
        if (c == '"' && !wasQuoted) {
            if (blank && checked < cell.size()) blank = CleanText(std::string_view(cell).substr(checked)).empty();
            checked = cell.size();
            if (blank) {
                cell.clear();
                quoted = wasQuoted = true;
                quoteLine = line_;
                continue;
            }
        }
        if (c == separator_) {
            row.emplace_back();
            wasQuoted = false;
            blank = true;
            checked = 0;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
            ++line_;
            return true;
        } else {
            cell += c;
        }
    }
    if (quoted) throw BrokenFile("第" + std::to_string(quoteLine) + "行的引号不成对（到文件末尾也没有收尾的引号）");
    return true;
}

}  // namespace

std::vector<Row> SplitRows(std::string_view text, char separator, std::size_t limit)
{
    std::vector<Row> rows;
    RowSplitter splitter(text, separator);
    Row row;
    while ((limit == 0 || rows.size() < limit) && splitter.Next(row)) rows.push_back(row);
    return rows;
}

// Gives 0 when no separator shows a heading row. On equal widths the earlier one in the list
// stays, as only a wider row replaces it.
char FindSeparator(std::string_view text)
{
    char best = 0;
    std::size_t bestColumns = 0;
    for (const char separator : {'\t', ',', ';'}) {
        RowSplitter splitter(text, separator);
        Row row;
        try {
            for (std::size_t n = 0; n < kHeadingSearchRows && splitter.Next(row); ++n) {
                if (HeadingColumns(row) && row.size() > bestColumns) {
                    best = separator;
                    bestColumns = row.size();
                    break;
                }
            }
        } catch (const CatalogueError&) {
            // Split this way the text breaks before a heading row: not this separator.
        }
    }
    return best;
}

void ReadTextTable(std::string_view bytes, Collector& collector)
{
    std::size_t replaced = 0;
    std::string storage;
    // The result may point into `bytes` or into `storage`, so both must outlive the splitter.
    const std::string_view text = DecodeText(bytes, storage, &replaced);
    const char separator = FindSeparator(text);
    if (!separator) throw NotACatalogue();
    collector.AddReplaced(replaced);
    TableReader table(collector, {});
    RowSplitter splitter(text, separator);
    std::uint32_t number = 0;
    Row row;
    while (splitter.Next(row)) {
        if (table.Take(++number, row) == 0) break;
    }
    table.Finish();
}

}  // namespace catalogue
