// The holdings file: the library's books as exported before a buying trip.
// Line 1 is "THIS IS BIANMA DATA"; every further line is one record of eight
// fields joined by "^^": book number, title, subtitle, author, publisher,
// publication date, unit price, stock.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace bookdata {

extern const std::string HoldingsHeaderLine;

// One record line, its fields as written: not trimmed, not converted.
struct HoldingsRecord {
    std::string BookNumber;
    std::string Title;
    std::string Subtitle;
    std::string Author;
    std::string Publisher;
    std::string PublicationDate;
    std::string UnitPrice;
    std::string Stock;
};

// The record's line, its eight fields joined by the separator, without the
// line end.
std::string HoldingsLine(const HoldingsRecord& record);

// The fields of a record line, in the order the line holds them.
namespace HoldingsField {
enum : int { BookNumber, Title, Subtitle, Author, Publisher, PublicationDate, UnitPrice, Stock, Count };
}

// The cells of a row of the holdings grid, in the grid's order. Stock is
// padded by PadCount, the unit price by PadPrice.
namespace HoldingsColumn {
enum : int { RunningNumber, BookNumber, Title, Publisher, Author, Stock, UnitPrice, PublicationDate, Subtitle, Count };
}
using HoldingsRow = std::array<std::string, HoldingsColumn::Count>;

enum class HoldingsSearch { ByBookNumber, ByTitlePart };

// True when the first line of the file named by Trim(path) is exactly the
// header line. Raises IoError when the file cannot be opened or read.
bool IsHoldingsFile(const std::string& path);

// Scans the file named by Trim(path), after its first line, for the records
// whose book number equals `key` or, when `key` is thirteen digits, stands
// for them as Isbn13Of reads it (old ten-character numbers, hyphens, blanks),
// or whose title contains `key` as a run of bytes. Any other key finds only
// the numbers equal to it. Hands `onRow` each record's row as it is found,
// once, numbered from 1 in file order, with the book number as written, and
// returns how many. Lines under 10 bytes or without "^^" are passed over,
// and by title so are lines whose title is not followed by "^^". A matching
// record with fewer than eight fields gets a row of its own with empty cells
// for the fields it lacks. Raises IoError when the file
// cannot be opened or read; rows handed out before stay with the caller.
std::size_t LookupHoldings(const std::string& path, HoldingsSearch search, std::string_view key,
                           const std::function<void(const HoldingsRow&)>& onRow);

// The same scan reading `readSize` bytes at a time. Results do not depend on
// it; tests use small sizes to put line and key boundaries between reads.
std::size_t LookupHoldings(const std::string& path, HoldingsSearch search, std::string_view key,
                           const std::function<void(const HoldingsRow&)>& onRow, std::size_t readSize);

}  // namespace bookdata
