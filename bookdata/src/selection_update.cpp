#include "bookdata/selection_update.h"

#include <cmath>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"

namespace bookdata {

// Beside the file the store finally names, so that programs reaching it
// through a link and directly take the same lock.
std::string StoreLockPath(const std::string& storePath) { return LinkTarget(storePath) + ".lock"; }

std::string StorePresencePath(const std::string& storePath) { return LinkTarget(storePath) + ".inuse"; }

namespace {

// Held by every change from reading the store to replacing it.
class StoreChange {
public:
    StoreChange(const std::string& storePath, const std::string& tmpPath)
        : lock_(StoreLockPath(storePath), kStoreLockPatience)
    {
        // Writing a scratch copy that is the store under another name
        // would empty the store.
        if (SameFile(tmpPath, storePath)) throw IoError(IoCode::InUse);
    }

private:
    FileLock lock_;
};

}  // namespace

void CreateSelectionStore(const std::string& storePath)
{
    FileLock lock(StoreLockPath(storePath), kStoreLockPatience);
    if (!FileExists(storePath)) WriteFileAtomically(storePath, "1\r\n");
}

namespace {

void RequireStorable(std::string_view text, const char* what)
{
    if (!IsStorableText(text))
        throw UnstorableTextError(
            std::string("The ") + what +
            " cannot be stored: it contains ^^, a line break or Ctrl-Z, or ends with ^ or half a character");
}

// The bytes before the first separator (all of a line without one) are no
// number: the empty text is converted and fails.
std::int32_t RecordNumber(std::string_view line)
{
    const auto at = line.find(kSeparator);
    return StrToInt(at == std::string_view::npos ? std::string_view() : line.substr(0, at));
}

// Field 2 as stored, untrimmed; empty when the line has no second separator.
std::string_view BookNumberField(std::string_view line)
{
    const auto first = line.find(kSeparator);
    if (first == std::string_view::npos) return {};
    const auto start = first + kSeparator.size();
    const auto second = line.find(kSeparator, start);
    if (second == std::string_view::npos) return {};
    return line.substr(start, second - start);
}

}  // namespace

std::int32_t SaveSelectionEntry(const std::string& storePath, const std::string& tmpPath, std::string_view isbn,
                                std::string_view title, std::string_view publisher, double price, std::int32_t copies,
                                std::optional<std::int32_t> replace, const BeforeEntryStored& beforeStored)
{
    const std::string_view trimmedIsbn = TrimView(isbn);
    const std::string_view trimmedTitle = TrimView(title);
    const std::string_view trimmedPublisher = TrimView(publisher);
    RequireStorable(trimmedIsbn, "book number");
    RequireStorable(trimmedTitle, "title");
    RequireStorable(trimmedPublisher, "publisher");
    // A price beyond the range of a double would be written as INF, which
    // no reader of the store takes back.
    if (!std::isfinite(price)) throw ConvertError("'" + FormatFixed2(price) + "' is not a valid floating point value");

    const StoreChange change(storePath, tmpPath);
    std::int32_t counter = 0;
    std::string entry;
    {
        TextReader store(storePath);
        TextWriter scratch(tmpPath, {storePath});
        counter = StrToInt(store.ReadLine());
        // Past the largest number the counter line no longer converts, so
        // further saves fail instead of handing out negative numbers.
        scratch.WriteLine(IntToStr(std::int64_t{counter} + 1));
        entry = SelectionLine(counter, trimmedIsbn, trimmedTitle, trimmedPublisher, price, copies);
        bool inserted = false;
        while (!store.Eof()) {
            const std::string line = store.ReadLine();
            // Every record number is converted, so a malformed store stops
            // an add as it stops a change.
            const std::int32_t number = RecordNumber(line);
            if (replace && number == *replace) continue;
            if (!inserted && CompareBytes(BookNumberField(line), trimmedIsbn) > 0) {
                scratch.WriteLine(entry);
                inserted = true;
            }
            scratch.WriteLine(line);
        }
        if (!inserted) scratch.WriteLine(entry);
        scratch.Close();
    }
    if (beforeStored) beforeStored(counter, entry);
    ReplaceFileAtomically(tmpPath, storePath);
    return counter;
}

void DeleteSelectionEntry(const std::string& storePath, const std::string& tmpPath, std::int32_t number)
{
    const StoreChange change(storePath, tmpPath);
    {
        TextReader store(storePath);
        TextWriter scratch(tmpPath, {storePath});
        scratch.WriteLine(store.ReadLine());
        while (!store.Eof()) {
            const std::string line = store.ReadLine();
            if (RecordNumber(line) != number) scratch.WriteLine(line);
        }
        scratch.Close();
    }
    ReplaceFileAtomically(tmpPath, storePath);
}

void ResetSelection(const std::string& storePath, const std::string& tmpPath)
{
    const StoreChange change(storePath, tmpPath);
    ReplaceFileAtomically(storePath, tmpPath);
    WriteFileAtomically(storePath, "1\r\n");
}

namespace {

// The store's path without its extension, where the store's name has one.
std::string WithoutExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t folder = path.find_last_of(kPathSeparators);
    if (dot == std::string::npos || (folder != std::string::npos && dot < folder)) return path;
    return path.substr(0, dot);
}

// True when something, a file or anything else, has the name.
bool NameTaken(const std::string& path)
{
    if (FileExists(path)) return true;
    try {
        RequireRegularOrMissing(path);
    } catch (const IoError&) {
        return true;
    }
    return false;
}

}  // namespace

std::string SelectionBackupPath(const std::string& storePath, std::string_view when)
{
    const std::string stem = WithoutExtension(storePath) + "." + std::string(when);
    std::string backup = stem + ".bak";
    for (int n = 2; NameTaken(backup); ++n) backup = stem + "-" + IntToStr(n) + ".bak";
    return backup;
}

std::string BackUpAndResetSelection(const std::string& storePath, const std::string& tmpPath, std::string_view when)
{
    const StoreChange change(storePath, tmpPath);
    const std::string backup = SelectionBackupPath(storePath, when);
    ReplaceFileAtomically(storePath, backup);
    ReplaceFileAtomically(storePath, tmpPath);
    WriteFileAtomically(storePath, "1\r\n");
    return backup;
}

}  // namespace bookdata
