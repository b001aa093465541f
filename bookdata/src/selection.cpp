/*
 * Formats, totals and lists the records of a selection store, a text file whose first line is
 * passed over and whose other lines hold fields split by a separator. Both readers cut fields off
 * the front of a line one after another, so the field order written by the line builder must stay
 * in step with them. They treat incomplete lines differently: totalling counts every line, while
 * listing passes over those too short to hold a title field.
 */
#include "bookdata/selection.h"

#include "bookdata/convert.h"
#include "bookdata/file.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"

namespace bookdata {

// The literal is split before each "0" because a hex escape takes in all hex digits that follow
// it.
const std::string EmptyTotalsText = "\xd7\xdc\xb9\xb2" "0\xd6\xd6\xa3\xac" "0\xb2\xe1\xa3\xac" "0.00\xd4\xaa";

std::string TotalsText(const SelectionTotals& totals)
{
    return "\xd7\xdc\xb9\xb2" + IntToStr(totals.Kinds) + "\xd6\xd6\xa3\xac" + IntToStr(totals.Copies) +
           "\xb2\xe1\xa3\xac" + FormatFixed2(totals.Amount) + "\xd4\xaa";
}

// Six fields with five separators and none at the end: ComputeTotals skips four fields, takes the
// price, and reads what is left as the copies.
std::string SelectionLine(std::int32_t number, std::string_view isbn, std::string_view title,
                          std::string_view publisher, double price, std::int32_t copies)
{
    std::string line = IntToStr(number);
    for (std::string_view field : {isbn, title, publisher}) {
        line += kSeparator;
        line += field;
    }
    line += kSeparator;
    line += FormatFixed2(price);
    line += kSeparator;
    line += IntToStr(copies);
    return line;
}

// Lines prices up on five characters: "9.50" becomes " 9.50", while "12.50" and other lengths stay
// as they are.
std::string PadPrice(std::string_view price)
{
    return price.size() == 4 ? " " + std::string(price) : std::string(price);
}

// Pads to three characters, so "5" gets two spaces and "12" one; empty text stays empty.
std::string PadCount(std::string_view count)
{
    if (count.size() == 2) return " " + std::string(count);
    if (count.size() == 1) return "  " + std::string(count);
    return std::string(count);
}

namespace {

// Cuts `rest` at its first separator: returns the field before it and keeps
// what follows in `rest`. Without a separator, returns nothing and leaves
// `rest` as it was.
std::optional<std::string_view> NextField(std::string_view& rest)
{
    const auto at = rest.find(kSeparator);
    if (at == std::string_view::npos) return std::nullopt;
    const std::string_view field = rest.substr(0, at);
    rest.remove_prefix(at + kSeparator.size());
    return field;
}

// Signed overflow is undefined, so the sum is formed unsigned: 2147483647 + 1 gives -2147483648.
std::int32_t AddWrapping(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// An empty result means there was no file and a store has just been created; an existing store
// gives totals even when it has no records.
std::optional<SelectionTotals> ComputeTotals(const std::string& path)
{
    if (!FileExists(path)) {
        CreateSelectionStore(path);
        return std::nullopt;
    }
    TextReader store(path);
    SelectionTotals totals;
    store.ReadLine();
    while (!store.Eof()) {
        // Counted before the line is looked at, so a blank or short line adds a kind too.
        totals.Kinds = AddWrapping(static_cast<std::int32_t>(totals.Kinds), 1);
        const std::string line = store.ReadLine();
        std::string_view rest = line;
        // NextField leaves the rest alone when no separator remains, so on a line with fewer
        // fields the last one ends up as the price text and the copies text stays empty.
        for (int i = 0; i < 4; ++i) NextField(rest);
        std::string_view priceText = rest, copiesText;
        if (const auto price = NextField(rest)) {
            priceText = *price;
            copiesText = rest;
        }
        const std::int32_t copies = StrToInt(copiesText);
        totals.Copies = AddWrapping(static_cast<std::int32_t>(totals.Copies), copies);
        const long double price = StrToFloat(priceText);
        // Each product is added in long double, and the running amount is rounded to double after
        // every record.
        totals.Amount = static_cast<double>(static_cast<long double>(totals.Amount) + price * copies);
    }
    return totals;
}

// The stored number is trimmed but the key is not, so a key with spaces around it matches no
// number. By name, the key may stand anywhere in the title.
bool SelectionMatches(SelectionFilter filter, std::string_view key, std::string_view isbn, std::string_view title)
{
    switch (filter) {
    case SelectionFilter::Isbn: return TrimView(isbn) == key;
    case SelectionFilter::Name: return BytePos(key, title) != 0;
    case SelectionFilter::All: break;
    }
    return true;
}

// Returns how many rows went to onRow. The optional onOpened runs once the store is open, before
// any line is read.
std::size_t ListSelection(const std::string& path, SelectionFilter filter, std::string_view key,
                          const std::function<void(const SelectionRow&)>& onRow,
                          const std::function<void()>& onOpened)
{
    TextReader store(path);
    if (onOpened) onOpened();
    store.ReadLine();
    std::size_t listed = 0;
    while (!store.Eof()) {
        const std::string line = store.ReadLine();
        if (line.size() < 10) continue;
        std::string_view rest = line;
        const auto numberText = NextField(rest);
        if (!numberText) continue;
        const std::int32_t number = StrToInt(*numberText);
        const auto isbn = NextField(rest);
        if (!isbn) continue;
        const auto title = NextField(rest);
        if (!title) continue;

        if (!SelectionMatches(filter, key, *isbn, *title)) continue;

        SelectionRow row;
        row[SelectionColumn::Number] = IntToStr(number);
        // A search by name shows the number as stored, surrounding spaces included; the other
        // filters show it trimmed.
        row[SelectionColumn::BookNumber] = filter == SelectionFilter::Name ? std::string(*isbn) : Trim(*isbn);
        row[SelectionColumn::Title] = std::string(*title);
        // A short record, lacking its fourth or fifth separator, keeps the
        // fields it has, the text after its last separator included, and
        // leaves the rest empty.
        if (const auto publisher = NextField(rest)) {
            row[SelectionColumn::Publisher] = std::string(*publisher);
            if (const auto price = NextField(rest)) {
                row[SelectionColumn::UnitPrice] = PadPrice(*price);
                // Takes everything after the fifth separator, further separators included.
                row[SelectionColumn::Copies] = PadCount(rest);
            } else {
                row[SelectionColumn::UnitPrice] = PadPrice(rest);
            }
        } else {
            row[SelectionColumn::Publisher] = std::string(rest);
        }
        onRow(row);
        ++listed;
    }
    return listed;
}

}  // namespace bookdata
