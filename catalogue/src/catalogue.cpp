/*
 * Loads a catalogue file of any supported kind and answers lookups by book number. A load fills a
 * fresh Data: the file is read whole, its first bytes decide which reader runs, and that reader
 * passes its records through a Collector, whose Finish builds the index that Find and FindAll use.
 * The new Data replaces the old one only after all of this has succeeded, so a load that throws
 * leaves the catalogue as it was. Record pointers point into the current Data and end with it at
 * the next successful Load.
 */
#include "catalogue/catalogue.h"

#include <algorithm>

#include "bookdata/file.h"
#include "catalogue/collector.h"
#include "catalogue/errors.h"
#include "catalogue/marc_source.h"
#include "catalogue/ole.h"
#include "catalogue/sniff.h"
#include "catalogue/text_table.h"
#include "catalogue/xlsx.h"

namespace catalogue {

namespace {

std::string ReadWhole(const std::string& path)
{
    bool grew = false;
    std::optional<std::string> bytes = bookdata::ReadWholeFile(path, kMaxFileBytes, &grew);
    if (!bytes) throw TooLarge(grew ? "文件在读入时变大了" : "文件超过 512 MiB");
    return std::move(*bytes);
}

void Read(const std::string& path, Catalogue::Data& data)
{
    Collector collector(data);
    std::string bytes = ReadWhole(path);
    switch (Sniff(std::string_view(bytes).substr(0, 1 << 16))) {
        case FileKind::Zip:
            data.format = "xlsx";
            ReadXlsx(bytes, collector);
            break;
        case FileKind::Ole: {
            const std::vector<std::string> names = OleEntryNames(bytes);
            // Tested before the workbook streams, so that an encrypted file gets its own message
            // and not the general one.
            if (IsEncryptedPackage(names)) throw EncryptedWorkbook();
            if (std::find(names.begin(), names.end(), "Workbook") == names.end() &&
                std::find(names.begin(), names.end(), "Book") == names.end())
                throw NotACatalogue();
            // Swapping with an empty string gives the memory back, which clear() need not do.
            // ReadXls is given the path, so the bytes, up to 512 MiB, need not be held beside it.
            std::string().swap(bytes);
            data.format = "xls";
            ReadXls(path, collector);
            break;
        }
        case FileKind::Holdings:
            data.format = "holdings";
            ReadHoldings(bytes, collector);
            break;
        case FileKind::Iso2709:
        case FileKind::MarcXml: {
            // Has to be asked while the bytes are still there; the next line lets them go.
            const bool xml = Sniff(bytes) == FileKind::MarcXml;
            std::string().swap(bytes);
            data.format = xml ? "marcxml" : "marc";
            ReadMarc(path, collector);
            break;
        }
        case FileKind::Text:
            data.format = "csv";
            ReadTextTable(bytes, collector);
            break;
    }
    // Comes after the last record, since the index is built over the records added so far.
    collector.Finish();
    data.fileName = path;
}

// What a moved-from catalogue answers.
const Catalogue::Data& Empty()
{
    static const Catalogue::Data empty;
    return empty;
}

}  // namespace

// Starts with an empty Data, not null, so data_ is null only after a move.
Catalogue::Catalogue() : data_(std::make_unique<Data>()) {}

Catalogue::Catalogue(const std::string& path) : Catalogue()
{
    Load(path);
}

// Defaulted here because unique_ptr needs Data to be a complete type to destroy it, which
// collector.h makes it.
Catalogue::~Catalogue() = default;
Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue& Catalogue::operator=(Catalogue&&) noexcept = default;

void Catalogue::Load(const std::string& path)
{
    auto data = std::make_unique<Data>();
    Read(path, *data);
    data_ = std::move(data);
}

const Record* Catalogue::Find(std::string_view isbn13) const
{
    if (!data_) return nullptr;
    const Record* first = nullptr;
    data_->index.Candidates(isbn13, [&](std::uint64_t at) {
        const Record& record = data_->records[at];
        // The index gives candidates only, so the number is compared again. Testing `first` keeps
        // the earliest match while the walk goes on.
        if (!first && record.bookNumber == isbn13) first = &record;
    });
    return first;
}

std::vector<const Record*> Catalogue::FindAll(std::string_view isbn13) const
{
    std::vector<const Record*> found;
    if (!data_) return found;
    data_->index.Candidates(isbn13, [&](std::uint64_t at) {
        const Record& record = data_->records[at];
        if (record.bookNumber == isbn13) found.push_back(&record);
    });
    return found;
}

const std::vector<Record>& Catalogue::Records() const
{
    return (data_ ? *data_ : Empty()).records;
}
std::size_t Catalogue::Size() const
{
    return Records().size();
}
const Skips& Catalogue::Skipped() const
{
    return (data_ ? *data_ : Empty()).skips;
}
const Duplicates& Catalogue::Duplicated() const
{
    return (data_ ? *data_ : Empty()).duplicates;
}
const std::vector<TableColumns>& Catalogue::Tables() const
{
    return (data_ ? *data_ : Empty()).tables;
}
std::size_t Catalogue::Replaced() const
{
    return (data_ ? *data_ : Empty()).replaced;
}
const std::string& Catalogue::Format() const
{
    return (data_ ? *data_ : Empty()).format;
}
const std::string& Catalogue::FileName() const
{
    return (data_ ? *data_ : Empty()).fileName;
}

}  // namespace catalogue
