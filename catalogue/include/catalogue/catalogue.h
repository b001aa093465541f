// A vendor's catalogue of books on offer, read from an .xlsx or .xls
// workbook, CSV or tab-separated text, MARC records (ISO 2709 or MARCXML,
// MARC 21 or UNIMARC) or a holdings file, told apart by content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    std::size_t noTitle = 0;
    std::size_t damaged = 0;  // MARC records, or bytes between them, too damaged to read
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

    const std::vector<Record>& Records() const;
    std::size_t Size() const;
    const Skips& Skipped() const;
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
