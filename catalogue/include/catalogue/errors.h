// The one failure a catalogue load raises besides bookdata::IoError (a file
// gone or unreadable, passed on as it is). Its text, in UTF-8, is the exact
// text the buyer is shown.
#pragma once

#include <cstdint>
#include <string>

#include "bookdata/errors.h"

namespace catalogue {

class CatalogueError : public bookdata::Error {
public:
    using bookdata::Error::Error;
};

// The limits a file is refused beyond.
inline constexpr std::uint64_t kMaxFileBytes = 512ull << 20;    // the file as it is on disk
inline constexpr std::uint64_t kMaxUnpackedBytes = 1ull << 30;  // all parts of a workbook, unpacked
inline constexpr std::uint64_t kMaxPackingRatio = 250;          // unpacked to packed, past kRatioFloor
inline constexpr std::uint64_t kRatioFloor = 16ull << 20;       // a part's bytes before the ratio counts
inline constexpr std::uint32_t kMaxColumns = 16384;             // XFD
inline constexpr std::uint32_t kMaxRows = 1048576;
inline constexpr std::uint64_t kMaxSharedStrings = 4000000;        // items of a workbook's shared strings
inline constexpr std::uint64_t kMaxSharedStringBytes = 256 << 20;  // their texts together
inline constexpr std::uint64_t kMaxSheets = 1000;

// The texts of the errors.
CatalogueError NotACatalogue();
CatalogueError EncryptedWorkbook();
CatalogueError BrokenFile(const std::string& what);  // `what`: which part, in Chinese
CatalogueError TooLarge(const std::string& limit);   // `limit`: the limit passed, in Chinese

}  // namespace catalogue
