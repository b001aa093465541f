// Reads MARC records one at a time from an ISO 2709 or a MARCXML file
// (told apart by their first byte; only a regular file), so that memory
// stays flat whatever the file's size. Every record comes out in UTF-8; records that are broken or
// junk between records are skipped and reported with their position.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>

#include "marc/record.h"

namespace marc {

// What the bytes of a record's texts are. Auto: UTF-8 when the leader says
// so or the record is valid UTF-8, else MARC-8 for MARC 21 and GBK for
// UNIMARC (whose leader has no such flag).
enum class Encoding { Auto, Utf8, Marc8, Gbk, Latin1 };

// What is left out: a record or bytes between records, or, when
// `recordRead`, a part of a record that is read all the same.
struct Skip {
    std::string where;  // "offset N" or "line N"
    std::string why;
    bool recordRead = false;
};

class Reader {
public:
    Reader(const std::string& path, Encoding encoding, std::function<void(const Skip&)> onSkip);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The next record; false at the end of the file. `where` tells its
    // position as a skip would.
    bool Next(Record& record, std::string& where);

    // Bytes of the file consumed so far, and its size (0 when unknown).
    std::uint64_t Consumed() const;
    std::uint64_t Size() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Thrown when a file cannot be read as MARC at all; a file that cannot be
// opened or read raises bookdata::IoError.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace marc
