#include "bookdata/loaded_holdings.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <thread>

#include "bookdata/errors.h"
#include "bookdata/isbn.h"
#include "bookdata/text.h"
#include "holdings_lines.h"

namespace bookdata {

using detail::kCtrlZ;
using detail::kLf;

LoadedHoldings::LoadedHoldings(const std::string& path) : path_(path)
{
    InFile file(Trim(path));
    // Taken before reading: a change while reading makes the next check fail.
    stamp_ = file.Stamp();
    Read(file);
    Index();
}

void LoadedHoldings::Read(InFile& file)
{
    const std::uint64_t size = file.Size();
    if (size >= std::numeric_limits<std::size_t>::max() / 2) throw std::bad_alloc();
    bytes_ = std::make_unique<MemoryBlock>(static_cast<std::size_t>(size) + 1);
    bytes_->data()[0] = kLf;
    char* const data = bytes_->data() + 1;
    // A file cut while read is taken as far as it goes.
    while (size_ < size) {
        const std::size_t got = file.Read(data + size_, static_cast<std::size_t>(size) - size_);
        if (got == 0) return;
        size_ += got;
    }
    // Some file systems tell a size short of what the file holds (nothing
    // at all for files made as they are read): what is left is read too.
    std::string rest;
    char chunk[64 * 1024];
    for (std::size_t got; (got = file.Read(chunk, sizeof chunk)) != 0;) rest.append(chunk, got);
    if (rest.empty()) return;
    auto whole = std::make_unique<MemoryBlock>(size_ + rest.size() + 1);
    std::memcpy(whole->data(), bytes_->data(), size_ + 1);
    std::memcpy(whole->data() + 1 + size_, rest.data(), rest.size());
    bytes_ = std::move(whole);
    size_ += rest.size();
}

namespace {

// Lines that may be records: a record's text has 10 bytes or more, and a
// line's text is no longer than its bytes. Blank and short lines cost the
// index nothing.
std::size_t CountLongLines(const char* begin, const char* end)
{
    std::size_t count = 0;
    for (const char* line = begin; line < end;) {
        const char* const lineEnd = detail::LineEnd(line, end);
        if (lineEnd - line >= 10) ++count;
        if (lineEnd == end) break;
        line = lineEnd + 1;
    }
    return count;
}

// Adds book numbers a few at a time under their index keys, the keys' slots
// fetched ahead: the slots are spread over memory far larger than the
// processor's caches.
class BatchAdder {
public:
    explicit BatchAdder(KeyIndex& index) : index_(index) {}
    ~BatchAdder() { Flush(); }

    void Add(std::string_view number, std::uint64_t position)
    {
        const std::string_view key = detail::IndexKey(number, digits_[size_]);
        index_.Prefetch(key);
        keys_[size_] = key;
        positions_[size_] = position;
        if (++size_ == kBatch) Flush();
    }

    void Flush()
    {
        for (std::size_t i = 0; i < size_; ++i) index_.Add(keys_[i], positions_[i]);
        size_ = 0;
    }

private:
    static constexpr std::size_t kBatch = 16;
    KeyIndex& index_;
    std::string_view keys_[kBatch];
    Isbn13 digits_[kBatch];
    std::uint64_t positions_[kBatch];
    std::size_t size_ = 0;
};

}  // namespace

void LoadedHoldings::Index()
{
    const char* const begin = bytes_->data() + 1;
    const char* const end = begin + size_;
    index_ = KeyIndex(CountLongLines(begin, end));
    // The header line is passed over; a Ctrl-Z at the start of a line ends
    // the file.
    const char* const header = detail::LineEnd(begin, end);
    if (header == end || *begin == kCtrlZ) return;
    BatchAdder adder(index_);
    std::string scratch;
    // The next CR from where the search has got to: one search over the
    // whole file finds them all, and a line whose only CR ends it is taken
    // as it is.
    const char* cr = begin;
    for (const char* line = header + 1; line < end;) {
        if (*line == kCtrlZ) return;
        const char* const lineEnd = detail::LineEnd(line, end);
        if (cr < line) cr = detail::Find(line, end, detail::kCr);
        std::string_view text(line, static_cast<std::size_t>(lineEnd - line));
        if (cr + 1 == lineEnd) {
            text.remove_suffix(1);
        } else if (cr < lineEnd) {
            text = detail::LineText(line, lineEnd, scratch);
            // Its key lives in scratch and goes in at once: what waits goes
            // first, so that a key's lines stay in file order.
            adder.Flush();
        }
        std::string_view number;
        if (detail::RecordBookNumber(text, number)) {
            if (number.data() == scratch.data()) {
                Isbn13 digits;
                index_.Add(detail::IndexKey(number, digits), static_cast<std::uint64_t>(line - begin));
            } else {
                adder.Add(number, static_cast<std::uint64_t>(line - begin));
            }
        }
        if (lineEnd == end) return;
        line = lineEnd + 1;
    }
}

void LoadedHoldings::Search(HoldingsSearch search, std::string_view key, detail::RecordMatcher& matcher) const
{
    const char* const begin = bytes_->data() + 1;
    const char* const end = begin + size_;
    detail::LineExaminer examiner(search, key, matcher);
    if (search == HoldingsSearch::ByTitlePart) {
        examiner.ExamineLines(begin, end);
        return;
    }
    // Lines of one index key come in file order, each once.
    Isbn13 digits;
    index_.Candidates(detail::IndexKey(key, digits),
                      [&](std::uint64_t at) { examiner.ExamineLine(begin + at, detail::LineEnd(begin + at, end)); });
}

std::size_t LoadedHoldings::Lookup(HoldingsSearch search, std::string_view key,
                                   const std::function<void(const HoldingsRow&)>& onRow) const
{
    detail::RecordMatcher matcher(search, key, onRow);
    Search(search, key, matcher);
    return matcher.found();
}

std::vector<std::uint64_t> LoadedHoldings::Find(HoldingsSearch search, std::string_view key) const
{
    // Below this a title is found before threads would have started.
    constexpr std::size_t kBytesForParts = 16 << 20;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return Find(search, key, size_ < kBytesForParts ? 1 : std::min<std::size_t>(cores, 8));
}

std::vector<std::uint64_t> LoadedHoldings::Find(HoldingsSearch search, std::string_view key, std::size_t parts) const
{
    const char* const base = bytes_->data() + 1;
    if (search == HoldingsSearch::ByBookNumber || parts <= 1) {
        std::vector<std::uint64_t> positions;
        detail::RecordMatcher matcher(search, key, base, positions);
        Search(search, key, matcher);
        return positions;
    }
    // Pieces that start at line starts, searched at once; a piece whose
    // file ended (a Ctrl-Z starting a line) ends the answer.
    const char* const end = base + size_;
    std::vector<const char*> starts{base};
    for (std::size_t i = 1; i < parts; ++i) {
        const char* at = detail::LineEnd(std::max(base + size_ / parts * i, starts.back()), end);
        if (at == end) break;
        if (at + 1 > starts.back()) starts.push_back(at + 1);
    }
    starts.push_back(end);
    const std::size_t pieces = starts.size() - 1;
    std::vector<std::vector<std::uint64_t>> found(pieces);
    std::vector<char> goesOn(pieces, 1);
    std::vector<std::exception_ptr> failed(pieces);
    const auto searchPiece = [&](std::size_t k) {
        try {
            detail::RecordMatcher matcher(search, key, base, found[k]);
            detail::LineExaminer examiner(search, key, matcher);
            if (k > 0) examiner.StartAfterHeader();
            goesOn[k] = examiner.ExamineLines(starts[k], starts[k + 1]);
        } catch (...) {
            failed[k] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t k = 1; k < pieces; ++k) threads.emplace_back(searchPiece, k);
        searchPiece(0);
    }
    std::size_t total = 0, kept = 0;
    while (kept < pieces) {
        if (failed[kept]) std::rethrow_exception(failed[kept]);
        total += found[kept].size();
        if (!goesOn[kept++]) break;
    }
    std::vector<std::uint64_t> positions;
    positions.reserve(total);
    for (std::size_t k = 0; k < kept; ++k) {
        positions.insert(positions.end(), found[k].begin(), found[k].end());
        std::vector<std::uint64_t>().swap(found[k]);
    }
    return positions;
}

HoldingsRow LoadedHoldings::RowAt(std::uint64_t position, std::size_t runningNumber) const
{
    const char* const begin = bytes_->data() + 1;
    const char* const line = begin + position;
    std::string scratch;
    const std::string_view text = detail::LineText(line, detail::LineEnd(line, begin + size_), scratch);
    return detail::RowOfRecord(detail::SplitRecord(text), runningNumber);
}

bool LoadedHoldings::Unchanged() const
{
    // Opened, not only looked at: a file that can no longer be read is
    // reported by the next search, as the scan would report it.
    try {
        return InFile(Trim(path_)).Stamp() == stamp_;
    } catch (const IoError&) {
        return false;
    }
}

}  // namespace bookdata
