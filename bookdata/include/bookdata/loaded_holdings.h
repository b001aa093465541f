// The holdings file read once into memory, with an index of its book
// numbers, each record under the thirteen digits its number stands for (or
// the number itself when it stands for none): a search by book number
// answers from the index, a search by title scans the bytes in memory. Rows,
// their order and every record rule are those of LookupHoldings. Nothing is
// held open once loaded: the library's system may write, replace or delete
// the file meanwhile, and Unchanged() tells whether it has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/key_index.h"

namespace bookdata {

namespace detail {
class RecordMatcher;
}

class LoadedHoldings {
public:
    // Reads and indexes the file named by Trim(path). Raises IoError as
    // LookupHoldings does for a file that cannot be opened or read, and
    // std::bad_alloc for a file that does not fit in memory.
    explicit LoadedHoldings(const std::string& path);

    // As LookupHoldings on the file as it was read.
    std::size_t Lookup(HoldingsSearch search, std::string_view key,
                       const std::function<void(const HoldingsRow&)>& onRow) const;

    // The records Lookup finds, as the positions of their lines, in the
    // order Lookup hands them out: a search that finds a million records
    // costs eight bytes each, and RowAt makes the rows shown.
    std::vector<std::uint64_t> Find(HoldingsSearch search, std::string_view key) const;
    // The same, a title searched in `parts` pieces of the file at once (the
    // processor's cores, for a large file, when not told). Results do not
    // depend on it; tests use many parts on small files.
    std::vector<std::uint64_t> Find(HoldingsSearch search, std::string_view key, std::size_t parts) const;
    // The row Lookup hands out for the record at `position` (one that Find
    // gave) as its `runningNumber`th.
    HoldingsRow RowAt(std::uint64_t position, std::size_t runningNumber) const;

    // True while the file's stamp is the one it had when it was read; false
    // once it is changed, replaced, truncated, deleted or unreadable.
    bool Unchanged() const;

    // The path as given.
    const std::string& Path() const { return path_; }
    // Record lines in the index.
    std::size_t Records() const { return index_.Size(); }
    // Memory held: the file's bytes and the index.
    std::size_t Bytes() const { return size_ + 1 + index_.Bytes(); }

private:
    void Read(InFile& file);
    void Index();
    void Search(HoldingsSearch search, std::string_view key, detail::RecordMatcher& matcher) const;

    std::string path_;
    FileStamp stamp_;
    // An LF, then the file's bytes.
    std::unique_ptr<MemoryBlock> bytes_;
    std::size_t size_ = 0;
    KeyIndex index_;
};

}  // namespace bookdata
