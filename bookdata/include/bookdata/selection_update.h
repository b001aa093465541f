// Changes to the selection store. Each change reads the store whole, writes
// the changed store into the scratch copy and then replaces the store by that
// copy atomically, so a change that fails leaves the store as it was and an
// interrupted one leaves either the old or the new store. A change holds the
// store's lock from reading the store to replacing it, so that two programs
// on one store take turns; one that cannot get the lock within
// kStoreLockPatience fails with IoError 32 and changes nothing, as does a
// change whose scratch copy is another name of the store.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bookdata/text.h"

namespace bookdata {

inline constexpr std::chrono::milliseconds kStoreLockPatience{5000};

// The lock file beside the store; it stays once made.
std::string StoreLockPath(const std::string& storePath);

// The file on which the programs using the store hold their PresenceMark;
// it stays once made.
std::string StorePresencePath(const std::string& storePath);

// Creates the store of a first start, the counter line "1", unless another
// program made it first. Written atomically: the store is whole or absent.
void CreateSelectionStore(const std::string& storePath);

// No record to replace: SaveSelectionEntry adds. Not a number, so that it
// never matches a record, whatever numbers a hand-edited store holds.
inline constexpr std::optional<std::int32_t> kNewEntry = std::nullopt;

// What must change with the store, under its lock: called with the entry's
// number and its record's line once the changed store is in the scratch
// copy, before that copy replaces the store. What it raises stops the save,
// the store as it was.
using BeforeEntryStored = std::function<void(std::int32_t number, std::string_view record)>;

// Writes the trimmed entry under the counter's number, before the first
// record whose book number sorts after it, dropping every record numbered
// `replace` (none for kNewEntry); raises the counter. Returns the entry's number. Raises
// UnstorableTextError, writing nothing, for a text that would break the
// record; ConvertError for a malformed counter or record number.
std::int32_t SaveSelectionEntry(const std::string& storePath, const std::string& tmpPath, std::string_view isbn,
                                std::string_view title, std::string_view publisher, double price, std::int32_t copies,
                                std::optional<std::int32_t> replace, const BeforeEntryStored& beforeStored = {});

// Drops every record numbered `number`; the counter stays.
void DeleteSelectionEntry(const std::string& storePath, const std::string& tmpPath, std::int32_t number);

// Keeps the selection in the scratch copy, then empties the store to the
// counter line "1". When the scratch copy cannot be written the store stays;
// a failure leaves no replacement file behind.
void ResetSelection(const std::string& storePath, const std::string& tmpPath);

// Where BackUpAndResetSelection would keep the store now: "sel_book.<when>.bak"
// beside the store "sel_book.dat", with "-2", "-3", ... before ".bak" while
// that name is taken.
std::string SelectionBackupPath(const std::string& storePath, std::string_view when);

// As ResetSelection, but first copies the store, under the same lock, into a
// backup at SelectionBackupPath, which nothing else writes. Returns the backup's path. When the backup cannot be written the store
// stays as it was.
std::string BackUpAndResetSelection(const std::string& storePath, const std::string& tmpPath, std::string_view when);

}  // namespace bookdata
