// The holdings reader on any file content. The input is the whole file; the
// text after its last line feed, trimmed, is also the search key, and so are
// the book numbers of the first records and the thirteen digits they stand
// for. Both kinds of lookup, read in large and in small pieces, must give the
// rows of a plain reading of the file's lines, and the header test must match
// its first line.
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
#include "reference_numbers.h"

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

// Lines of 10 bytes or more with a separator, split from the left; by book
// number the number must be the key or, for a key of thirteen digits, stand
// for it; by title the title must be followed by a separator. A record with
// fewer than eight fields gets a row with empty cells for the fields it
// lacks.
std::vector<HoldingsRow> ReferenceLookup(const std::vector<std::string>& lines, HoldingsSearch search,
                                         std::string_view key)
{
    const bool keyIsThirteenDigits = key.size() == 13 && fuzz::ReferenceIsbn13(key) == key;
    std::vector<HoldingsRow> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].size() < 10) continue;
        std::vector<std::string_view> fields = fuzz::SplitFields(lines[i]);
        if (fields.size() < 2) continue;
        if (search == HoldingsSearch::ByBookNumber && fields[0] != key &&
            !(keyIsThirteenDigits && fuzz::ReferenceIsbn13(fields[0]) == key))
            continue;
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

// The key, the book numbers of the first records and the thirteen digits
// they stand for.
std::vector<std::string> KeysOf(const std::vector<std::string>& lines, const std::string& key)
{
    std::vector<std::string> keys{key};
    for (std::size_t i = 1, numbers = 0; i < lines.size() && numbers < 4; ++i) {
        const std::string number = lines[i].substr(0, lines[i].find("^^"));
        if (number.empty()) continue;
        ++numbers;
        keys.push_back(number);
        if (const std::string digits = fuzz::ReferenceIsbn13(number); !digits.empty() && digits != number)
            keys.push_back(digits);
    }
    return keys;
}

// The file loaded into memory, its book numbers indexed, against the rules.
void CheckLoaded(const std::string& path, const std::vector<std::string>& lines, const std::vector<std::string>& keys)
{
    const bookdata::LoadedHoldings loaded(path);
    for (const HoldingsSearch search : {HoldingsSearch::ByBookNumber, HoldingsSearch::ByTitlePart}) {
        for (const std::string& key : keys) {
            std::vector<HoldingsRow> rows;
            const std::size_t count = loaded.Lookup(search, key, [&](const HoldingsRow& row) { rows.push_back(row); });
            Require(count == rows.size(), "LoadedHoldings counted other rows than it handed out");
            Require(rows == ReferenceLookup(lines, search, key),
                    "LoadedHoldings listed other rows than the rules give");
            const std::vector<std::uint64_t> found = loaded.Find(search, key);
            Require(found.size() == rows.size(), "LoadedHoldings found other records than it listed");
            for (std::size_t i = 0; i < found.size(); ++i)
                Require(loaded.RowAt(found[i], i + 1) == rows[i], "A found record's row is not the one listed");
            for (const std::size_t parts : {2, 5})
                Require(loaded.Find(search, key, parts) == found, "A search in pieces found other records");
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
    const std::vector<std::string> keys = KeysOf(lines, key);
    for (const std::string& lookupKey : keys)
        CheckLookup(holdings.Path(), lines, HoldingsSearch::ByBookNumber, lookupKey, readSize);
    CheckLookup(" " + holdings.Path(), lines, HoldingsSearch::ByTitlePart, key, readSize);
    CheckLoaded(holdings.Path(), lines, keys);
    return 0;
}
