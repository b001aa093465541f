// The holdings file read once into memory, with an index of its book
// numbers, each record under the thirteen digits its number stands for (or
// the number itself when it stands for none): a search by book number
// answers from the index, a search by title scans the bytes in memory. Rows,
// their order and every record rule are those of LookupHoldings. Nothing is
// held open once loaded: the library's system may write, replace or delete
// the file meanwhile, and Unchanged() tells whether it has.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/key_index.h"

namespace bookdata {

class LoadedHoldings {
public:
    // Reads and indexes the file named by Trim(path). Raises IoError as
    // LookupHoldings does for a file that cannot be opened or read, and
    // std::bad_alloc for a file that does not fit in memory.
    explicit LoadedHoldings(const std::string& path);

    // As LookupHoldings on the file as it was read.
    std::size_t Lookup(HoldingsSearch search, std::string_view key,
                       const std::function<void(const HoldingsRow&)>& onRow) const;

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

    std::string path_;
    FileStamp stamp_;
    // An LF, then the file's bytes.
    std::unique_ptr<MemoryBlock> bytes_;
    std::size_t size_ = 0;
    KeyIndex index_;
};

}  // namespace bookdata
