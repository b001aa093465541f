#include "catalogue/text_table.h"

#include "catalogue/errors.h"
#include "catalogue/headings.h"
#include "catalogue/table.h"

namespace catalogue {

namespace {

// Splits one row from `at`; moves `at` past its line end.
void NextRow(std::string_view text, std::size_t& at, char separator, Row& row)
{
    row.clear();
    row.emplace_back();
    bool quoted = false, wasQuoted = false;
    while (at < text.size()) {
        const char c = text[at++];
        if (quoted) {
            if (c != '"')
                row.back().text += c;
            else if (at < text.size() && text[at] == '"')
                row.back().text += text[at++];
            else
                quoted = false;
        } else if (c == '"' && !wasQuoted && CleanText(row.back().text).empty()) {
            row.back().text.clear();
            quoted = wasQuoted = true;
        } else if (c == separator) {
            row.emplace_back();
            wasQuoted = false;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r' && at < text.size() && text[at] == '\n') ++at;
            return;
        } else {
            row.back().text += c;
        }
    }
}

}  // namespace

std::vector<Row> SplitRows(std::string_view text, char separator, std::size_t limit)
{
    std::vector<Row> rows;
    std::size_t at = 0;
    Row row;
    while (at < text.size() && (limit == 0 || rows.size() < limit)) {
        NextRow(text, at, separator, row);
        rows.push_back(row);
    }
    return rows;
}

char FindSeparator(std::string_view text)
{
    char best = 0;
    std::size_t bestColumns = 0;
    for (const char separator : {'\t', ',', ';'}) {
        for (const Row& row : SplitRows(text, separator, kHeadingSearchRows)) {
            if (HeadingColumns(row) && row.size() > bestColumns) {
                best = separator;
                bestColumns = row.size();
                break;
            }
        }
    }
    return best;
}

void ReadTextTable(std::string_view bytes, Collector& collector)
{
    const std::string text = DecodeText(bytes);
    const char separator = FindSeparator(text);
    if (!separator) throw NotACatalogue();
    TableReader table(collector, {});
    std::size_t at = 0;
    std::uint32_t number = 0;
    Row row;
    while (at < text.size()) {
        NextRow(text, at, separator, row);
        if (table.Take(++number, row) == 0) break;
    }
}

}  // namespace catalogue
