// Gathers a load's records: applies the skip rules, converts the texts into
// code page 936 kept in one store, and counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bookdata/key_index.h"
#include "catalogue/catalogue.h"
#include "catalogue/cells.h"

namespace catalogue {

// Texts copied into chunks that never move.
class TextStore {
public:
    std::string_view Keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
};

// A record's fields as found, UTF-8.
struct RawRecord {
    Cell bookNumber;
    std::string title, volume, subtitle, author, publisher, date;
    Cell price;
    std::string classNumber;
};

struct Catalogue::Data {
    TextStore texts;
    std::vector<Record> records;
    bookdata::KeyIndex index;  // book number to record number, in file order
    Skips skips;
    Duplicates duplicates;
    std::vector<TableColumns> tables;
    std::size_t replaced = 0;
    std::string format;
    std::string fileName;
};

class Collector {
public:
    explicit Collector(Catalogue::Data& data) : data_(data) {}

    // Adds the record and answers it (valid until the next Add), or counts
    // it skipped and answers null: no valid book number, or an empty title.
    // `origin` is UTF-8.
    const Record* Add(const RawRecord& raw, std::string_view origin);

    // Keeps the columns a table was read by.
    void AddTable(TableColumns table) { data_.tables.push_back(std::move(table)); }

    // Counts characters a source already wrote as "?".
    void AddReplaced(std::size_t count) { data_.replaced += count; }

    // Counts a record the source could not read.
    void AddDamaged() { ++data_.skips.damaged; }

    // Builds the lookup index over the records added and counts the book
    // numbers that more than one has.
    void Finish();

private:
    std::string_view Store(std::string_view utf8);

    Catalogue::Data& data_;
};

}  // namespace catalogue
