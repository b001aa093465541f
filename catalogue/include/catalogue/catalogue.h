// A vendor's catalogue of books on offer, read from an .xlsx or .xls
// workbook, CSV or tab-separated text, MARC records (ISO 2709 or MARCXML,
// MARC 21 or UNIMARC) or a holdings file, told apart by content.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/headings.h"

namespace catalogue {

// One book on offer. Every text is code page 936, trimmed, without control
// characters, safe between "^^" separators. The views stay valid as long as
// the Catalogue that holds the record (also when it is moved).
struct Record {
    std::string_view bookNumber;  // 13 digits
    std::string_view title;       // mainTitle + " " + volume + "：" + subtitle, each part only when present
    std::string_view mainTitle;
    std::string_view volume;
    std::string_view subtitle;
    std::string_view author;
    std::string_view publisher;
    std::string_view date;       // as shown
    std::string_view priceText;  // two decimals ("19.80"); empty when none
    double price = 0;            // 0 when none
    std::string_view classNumber;
    std::string_view origin;  // "工作表 第N行", "第N行" or "第N条记录"
};

// Rows and records left out, by reason; fully empty rows are not counted.
struct Skips {
    std::size_t noBookNumber = 0;
    // Of those, the book numbers written in scientific notation ("9.78711E+12",
    // as Excel writes numbers into CSV), and the first of them, trimmed.
    std::size_t scientific = 0;
    std::string scientificExample;
    std::size_t noTitle = 0;
    std::size_t damaged = 0;  // MARC records, or bytes between them, too damaged to read
};

// Book numbers that more than one record has.
struct Duplicates {
    std::size_t numbers = 0;  // such book numbers
    std::size_t extra = 0;    // their records after the first of each
};

// The columns one table (a sheet, or a text file) was read by.
struct TableColumns {
    std::string sheet;  // UTF-8; empty for a text file
    // By Column: the heading of the column taken (UTF-8, cleaned, its first
    // kHeadingBytes at most); empty when the table has none.
    std::array<std::string, kColumnCount> headings;
    // By Column: how many of the table's records have that field.
    std::array<std::size_t, kColumnCount> filled{};
    std::size_t records = 0;
};

class Catalogue {
public:
    // An empty catalogue: no records, no format, no file.
    Catalogue();
    // Loads the file named by the UTF-8 `path`. Raises CatalogueError (not a
    // catalogue, an encrypted workbook, a broken file, a file beyond a limit)
    // or bookdata::IoError (a file gone or unreadable).
    explicit Catalogue(const std::string& path);
    ~Catalogue();
    Catalogue(Catalogue&&) noexcept;
    Catalogue& operator=(Catalogue&&) noexcept;

    // Loads `path` in place of what is held; on failure raises as the
    // constructor does and keeps what was held.
    void Load(const std::string& path);

    // The first record in file order whose book number is `isbn13`; null when none.
    const Record* Find(std::string_view isbn13) const;
    // Every record whose book number is `isbn13`, in file order.
    std::vector<const Record*> FindAll(std::string_view isbn13) const;

    const std::vector<Record>& Records() const;
    std::size_t Size() const;
    const Skips& Skipped() const;
    const Duplicates& Duplicated() const;
    // The tables read, in file order; none for MARC records and a holdings file.
    const std::vector<TableColumns>& Tables() const;
    // Characters that code page 936 lacks, written as "?".
    std::size_t Replaced() const;
    // "xlsx", "xls", "csv", "marc", "marcxml" or "holdings"; empty when none is loaded.
    const std::string& Format() const;
    // The path as given to Load.
    const std::string& FileName() const;

    struct Data;

private:
    std::unique_ptr<Data> data_;
};

}  // namespace catalogue
