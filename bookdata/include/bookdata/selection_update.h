// Changes to the selection store. Each change reads the store whole, writes
// the changed store into the scratch copy and then replaces the store by that
// copy atomically, so a change that fails leaves the store as it was and an
// interrupted one leaves either the old or the new store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bookdata {

// False for a book number, title or publisher whose trimmed text would
// break its record: it holds "^^", CR, LF or Ctrl-Z (which ends a text
// file), or ends with "^" or with a lone lead byte (either would join the
// separator after it one byte early).
bool IsStorableText(std::string_view text);

// No record to replace: SaveSelectionEntry adds. Not a number, so that it
// never matches a record, whatever numbers a hand-edited store holds.
inline constexpr std::optional<std::int32_t> kNewEntry = std::nullopt;

// Writes the trimmed entry under the counter's number, before the first
// record whose book number sorts after it, dropping every record numbered
// `replace` (none for kNewEntry); raises the counter. Returns the entry's number. Raises
// UnstorableTextError, writing nothing, for a text that would break the
// record; ConvertError for a malformed counter or record number.
std::int32_t SaveSelectionEntry(const std::string& storePath, const std::string& tmpPath, std::string_view isbn,
                                std::string_view title, std::string_view publisher, double price, std::int32_t copies,
                                std::optional<std::int32_t> replace);

// Drops every record numbered `number`; the counter stays.
void DeleteSelectionEntry(const std::string& storePath, const std::string& tmpPath, std::int32_t number);

// Keeps the selection in the scratch copy, then empties the store to the
// counter line "1". When the scratch copy cannot be written the store stays.
void ResetSelection(const std::string& storePath, const std::string& tmpPath);

}  // namespace bookdata
