// The catalogue reader on any input. The first byte picks the reader: CSV or
// tab-separated text, sheet XML, shared strings XML, a zip read as a
// workbook, or the whole load of a file (sniffing included). Only
// CatalogueError and bookdata::Error may leave a reader, and every record
// must keep the record rules.
#include <cstdint>
#include <string>
#include <string_view>

#include "bookdata/errors.h"
#include "bookdata/isbn.h"
#include "bookdata/text.h"
#include "catalogue/catalogue.h"
#include "catalogue/collector.h"
#include "catalogue/errors.h"
#include "catalogue/text_table.h"
#include "catalogue/xlsx.h"
#include "fuzz_support.h"

namespace {

using fuzz::Require;

void CheckRecords(const catalogue::Catalogue& books)
{
    for (const catalogue::Record& r : books.Records()) {
        Require(r.bookNumber.size() == 13 && bookdata::IsAllDigits(r.bookNumber), "a book number is not 13 digits");
        Require(!r.mainTitle.empty() && r.title.starts_with(r.mainTitle), "a record has no title");
        // These fields may be empty, except the two titles tested above; what they do hold must be
        // storable and trimmed.
        for (const std::string_view field : {r.title, r.mainTitle, r.volume, r.subtitle, r.author, r.publisher, r.date,
                                             r.priceText, r.classNumber, r.origin}) {
            Require(bookdata::IsStorableText(field), "a field cannot be stored");
            Require(field == bookdata::TrimView(field), "a field is not trimmed");
        }
        // Several records may share a number, and Find must give the first. If it gave the later
        // of two, the check would fail at the earlier one, whose address is lower. This needs Find
        // to point into the list that Records returns.
        const catalogue::Record* found = books.Find(r.bookNumber);
        Require(found && found->bookNumber == r.bookNumber && found <= &r, "a lookup misses the first record");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no byte to pick a reader with.
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Static, so that all inputs of a run reuse one scratch file.
    static const fuzz::ScratchFile scratch("catalogue");
    // An exception that is not a bookdata::Error passes the catch below and ends the run as a
    // crash.
    try {
        // The remainder makes every byte value pick a reader: 7 gives 2, the shared strings.
        switch (data[0] % 5) {
            case 0: {
                // Hides the parameter of the same name within this case; input was taken from it
                // beforehand.
                catalogue::Catalogue::Data data;
                catalogue::Collector collector(data);
                catalogue::ReadTextTable(input, collector);
                break;
            }
            case 1: {
                catalogue::SharedStrings strings;
                // One string in the table gives cells of the made-up sheet something to refer to.
                strings.Add("9787111544937");
                catalogue::CellStyles styles;
                // The last format mixes quoted text with date and time fields.
                styles.dateFormats = {"", "yyyy-mm-dd", "yyyy\"年\"m\"月\" h:mm:ss"};
                catalogue::MemorySource source(input);
                catalogue::ReadSheet(source, strings, styles, [](std::uint32_t row, const catalogue::Row& r) {
                    // Row numbers count from 1, so 0 is refused as well as a number above
                    // kMaxRows.
                    Require(row >= 1 && row <= catalogue::kMaxRows, "a row number beyond the limits");
                    Require(r.size() <= catalogue::kMaxColumns, "a row beyond the column limit");
                    return catalogue::kMaxColumns;
                });
                break;
            }
            case 2: {
                catalogue::SharedStrings strings;
                catalogue::MemorySource source(input);
                catalogue::ReadSharedStrings(source, strings);
                break;
            }
            case 3: {
                catalogue::Catalogue::Data data;
                catalogue::Collector collector(data);
                catalogue::ReadXlsx(input, collector);
                break;
            }
            default: {
                // The selecting byte is left out, so the file holds just the bytes after it and
                // may be empty.
                scratch.Write(data + 1, size - 1);
                const catalogue::Catalogue books(scratch.Path());
                // Reached only when the load succeeds; the other cases do not check the records
                // they collect.
                CheckRecords(books);
            }
        }
    } catch (const bookdata::Error&) {
    }
    return 0;
}
