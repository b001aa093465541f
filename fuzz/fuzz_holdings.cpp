// The holdings reader on any file content. The input is the whole file; the
// text after its last line feed, trimmed, is also the search key. Both kinds
// of lookup, read in large and in small pieces, must give the rows of a plain
// reading of the file's lines, and the header test must match its first line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/holdings.h"
#include "bookdata/loaded_holdings.h"
#include "fuzz_support.h"
#include "reference_lines.h"

namespace {

using bookdata::HoldingsRow;
using bookdata::HoldingsSearch;
using fuzz::Require;

struct Lookup {
    std::vector<HoldingsRow> rows;
    std::optional<std::string> error;
};

Lookup LookUp(const std::string& path, HoldingsSearch search, std::string_view key, std::optional<std::size_t> readSize)
{
    Lookup lookup;
    const auto collect = [&](const HoldingsRow& row) { lookup.rows.push_back(row); };
    try {
        const std::size_t count = readSize ? bookdata::LookupHoldings(path, search, key, collect, *readSize)
                                           : bookdata::LookupHoldings(path, search, key, collect);
        Require(count == lookup.rows.size(), "LookupHoldings counted other rows than it handed out");
    } catch (const bookdata::Error& e) {
        lookup.error = e.what();
    }
    return lookup;
}

// Lines of 10 bytes or more with a separator, split from the left; by title
// the title must be followed by a separator. A record with fewer than eight
// fields gets a row with empty cells for the fields it lacks.
std::vector<HoldingsRow> ReferenceLookup(const std::vector<std::string>& lines, HoldingsSearch search,
                                         std::string_view key)
{
    std::vector<HoldingsRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].size() < 10) continue;
        std::vector<std::string_view> fields = fuzz::SplitFields(lines[i]);
        if (fields.size() < 2) continue;
        if (search == HoldingsSearch::ByBookNumber && fields[0] != key) continue;
        if (search == HoldingsSearch::ByTitlePart &&
            (fields.size() < 3 || fields[1].find(key) == std::string_view::npos))
            continue;
        fields.resize(8);
        rows.push_back({std::to_string(rows.size() + 1), std::string(fields[0]), std::string(fields[1]),
                        std::string(fields[4]), std::string(fields[3]), fuzz::PaddedCount(fields[7]),
                        fuzz::PaddedPrice(fields[6]), std::string(fields[5]), std::string(fields[2])});
    }
    return rows;
}

void CheckHeader(const std::string& path, const std::vector<std::string>& lines)
{
    const bool expected = !lines.empty() && lines[0] == "THIS IS BIANMA DATA";
    bool got = false;
    try {
        got = bookdata::IsHoldingsFile(path);
    } catch (const bookdata::Error&) {
        Require(false, "IsHoldingsFile raised on a readable file");
    }
    Require(got == expected, "IsHoldingsFile disagrees with the first line");
}

void CheckLookup(const std::string& path, const std::vector<std::string>& lines, HoldingsSearch search,
                 std::string_view key, std::size_t readSize)
{
    const std::vector<HoldingsRow> expected = ReferenceLookup(lines, search, key);
    const Lookup whole = LookUp(path, search, key, std::nullopt);
    Require(!whole.error, "LookupHoldings raised on a readable file");
    Require(whole.rows == expected, "LookupHoldings listed other rows than the holdings rules give");
    const Lookup pieces = LookUp(path, search, key, readSize);
    Require(!pieces.error, "LookupHoldings raised on a readable file read in small pieces");
    Require(pieces.rows == expected, "LookupHoldings in small pieces listed other rows");
}

// The file loaded into memory, its book numbers indexed, against the rules:
// by the key and by the book numbers of the first records.
void CheckLoaded(const std::string& path, const std::vector<std::string>& lines, std::string_view key)
{
    const bookdata::LoadedHoldings loaded(path);
    std::vector<std::string> numbers{std::string(key)};
    for (std::size_t i = 1; i < lines.size() && numbers.size() < 5; ++i)
        if (const std::string number = lines[i].substr(0, lines[i].find("^^")); !number.empty()) numbers.push_back(number);
    for (const HoldingsSearch search : {HoldingsSearch::ByBookNumber, HoldingsSearch::ByTitlePart}) {
        for (const std::string& number : numbers) {
            std::vector<HoldingsRow> rows;
            const std::size_t count = loaded.Lookup(search, number, [&](const HoldingsRow& row) { rows.push_back(row); });
            Require(count == rows.size(), "LoadedHoldings counted other rows than it handed out");
            Require(rows == ReferenceLookup(lines, search, number), "LoadedHoldings listed other rows than the rules give");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile holdings("holdings.txt");
    holdings.Write(data, size);

    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = fuzz::ReferenceLines(bytes);
    // The file is named with blanks around it, as a path typed with them is.
    CheckHeader(" " + holdings.Path() + " ", lines);

    // The window only looks up non-empty, trimmed keys.
    const std::string key = fuzz::TrimControls(bytes.substr(bytes.rfind('\n') + 1));
    if (key.empty()) return 0;
    const std::size_t readSize = 1 + size % 64;
    CheckLookup(holdings.Path(), lines, HoldingsSearch::ByBookNumber, key, readSize);
    CheckLookup(" " + holdings.Path(), lines, HoldingsSearch::ByTitlePart, key, readSize);
    CheckLoaded(holdings.Path(), lines, key);
    return 0;
}
