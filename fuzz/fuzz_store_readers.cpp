// The selection store readers on any file content. The input is the whole
// store; the text after its last line feed is also the search key. Only
// bookdata::Error may leave the readers, and totals and listings in each mode
// must match a plain reading of the store's lines.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/selection.h"
#include "fuzz_support.h"
#include "reference_lines.h"
#include "reference_numbers.h"

namespace {

using bookdata::SelectionFilter;
using bookdata::SelectionRow;
using fuzz::Require;

struct Listing {
    std::vector<SelectionRow> rows;
    std::optional<std::string> error;
};

struct Totals {
    bookdata::SelectionTotals totals;
    bool failed = false;
    std::optional<std::string> error;  // the exact text, where the rules fix it
};

Listing ListStore(const std::string& path, SelectionFilter filter, std::string_view key)
{
    Listing listing;
    try {
        const std::size_t count =
            bookdata::ListSelection(path, filter, key, [&](const SelectionRow& row) { listing.rows.push_back(row); });
        Require(count == listing.rows.size(), "ListSelection counted other rows than it handed out");
    } catch (const bookdata::Error& e) {
        listing.error = e.what();
    }
    return listing;
}

// Lines of 10 bytes or more with a separator; the number converts before the
// filter; the three first separators are needed; a short record keeps the
// fields it has, the text after its last separator included.
Listing ReferenceListing(const std::vector<std::string>& lines, SelectionFilter filter, std::string_view key)
{
    Listing listing;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.size() < 10) continue;
        const auto fields = fuzz::SplitFields(line);
        if (fields.size() < 2) continue;
        const auto number = fuzz::ReferenceInt(fields[0]);
        if (!number) {
            listing.error = fuzz::IntErrorText(fields[0]);
            break;
        }
        if (fields.size() < 4) continue;
        const std::string_view isbn = fields[1], title = fields[2];
        if (filter == SelectionFilter::Isbn && fuzz::TrimControls(isbn) != key) continue;
        if (filter == SelectionFilter::Name && (key.empty() || title.find(key) == std::string_view::npos)) continue;

        SelectionRow row;
        row[0] = std::to_string(*number);
        row[1] = filter == SelectionFilter::Name ? std::string(isbn) : fuzz::TrimControls(isbn);
        row[2] = title;
        row[3] = fields[3];
        if (fields.size() == 5) row[4] = fuzz::PaddedPrice(fields[4]);
        if (fields.size() >= 6) {
            row[4] = fuzz::PaddedPrice(fields[4]);
            row[5] = fuzz::PaddedCount(fuzz::FromField(line, fields, 5));
        }
        listing.rows.push_back(row);
    }
    return listing;
}

Totals ComputeStoreTotals(const std::string& path)
{
    Totals totals;
    try {
        const auto computed = bookdata::ComputeTotals(path);
        Require(computed.has_value(), "ComputeTotals took an existing store for a new one");
        totals.totals = *computed;
    } catch (const bookdata::Error& e) {
        totals.failed = true;
        totals.error = e.what();
    }
    return totals;
}

// Every line after the first is a record of six fields at least; the copies
// (all after the fifth separator) convert first, then the price.
Totals ReferenceTotals(const std::vector<std::string>& lines)
{
    Totals totals;
    std::uint32_t copies = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ++totals.totals.Kinds;
        const auto fields = fuzz::SplitFields(lines[i]);
        totals.failed = true;
        if (fields.size() < 6) return totals;
        const std::string_view copiesText = fuzz::FromField(lines[i], fields, 5);
        const auto count = fuzz::ReferenceInt(copiesText);
        if (!count) {
            totals.error = fuzz::IntErrorText(copiesText);
            return totals;
        }
        long double price;
        try {
            price = bookdata::StrToFloat(fields[4]);
        } catch (const bookdata::ConvertError&) {
            totals.error = fuzz::FloatErrorText(fields[4]);
            return totals;
        }
        totals.failed = false;
        copies += static_cast<std::uint32_t>(*count);
        totals.totals.Amount = static_cast<double>(totals.totals.Amount + price * *count);
    }
    totals.totals.Copies = static_cast<std::int32_t>(copies);
    return totals;
}

void CheckTotals(const std::string& path, const std::vector<std::string>& lines)
{
    const Totals got = ComputeStoreTotals(path);
    const Totals expected = ReferenceTotals(lines);
    Require(got.failed == expected.failed, "ComputeTotals fails where the store rules do not, or the other way");
    if (expected.failed) {
        Require(!expected.error || got.error == expected.error, "ComputeTotals raised a wrong message");
        return;
    }
    Require(got.totals.Kinds == expected.totals.Kinds, "ComputeTotals counted the records wrongly");
    Require(got.totals.Copies == expected.totals.Copies, "ComputeTotals summed the copies wrongly");
    const bool bothNan = std::isnan(got.totals.Amount) && std::isnan(expected.totals.Amount);
    Require(bothNan || got.totals.Amount == expected.totals.Amount, "ComputeTotals summed the amount wrongly");
}

void CheckListing(const std::string& path, const std::vector<std::string>& lines, SelectionFilter filter,
                  std::string_view key)
{
    const Listing got = ListStore(path, filter, key);
    const Listing expected = ReferenceListing(lines, filter, key);
    Require(got.error == expected.error, "ListSelection raised where the store rules do not, or another message");
    Require(got.rows == expected.rows, "ListSelection listed other rows than the store rules give");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile store("sel_book.dat");
    store.Write(data, size);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view key = bytes.substr(bytes.rfind('\n') + 1);
    const std::vector<std::string> lines = fuzz::ReferenceLines(bytes);

    CheckTotals(store.Path(), lines);
    for (const SelectionFilter filter : {SelectionFilter::Isbn, SelectionFilter::Name, SelectionFilter::All})
        CheckListing(store.Path(), lines, filter, key);
    return 0;
}
