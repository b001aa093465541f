#include "bookdata/loaded_holdings.h"

#include <algorithm>
#include <limits>
#include <new>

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
    bytes_ = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
    bytes_[0] = kLf;
    char* const data = bytes_.get() + 1;
    // A file cut while read is taken as far as it goes.
    while (size_ < size) {
        const std::size_t got = file.Read(data + size_, static_cast<std::size_t>(size) - size_);
        if (got == 0) break;
        size_ += got;
    }
}

void LoadedHoldings::Index()
{
    const char* const begin = bytes_.get() + 1;
    const char* const end = begin + size_;
    index_ = KeyIndex(static_cast<std::size_t>(std::count(begin, end, kLf)));
    // The header line is passed over; a Ctrl-Z at the start of a line ends
    // the file.
    const char* const header = detail::LineEnd(begin, end);
    if (header == end || *begin == kCtrlZ) return;
    std::string scratch;
    for (const char* line = header + 1; line < end;) {
        if (*line == kCtrlZ) return;
        const char* const lineEnd = detail::LineEnd(line, end);
        std::string_view number;
        if (detail::RecordBookNumber(detail::LineText(line, lineEnd, scratch), number))
            index_.Add(number, static_cast<std::uint64_t>(line - begin));
        if (lineEnd == end) return;
        line = lineEnd + 1;
    }
}

std::size_t LoadedHoldings::Lookup(HoldingsSearch search, std::string_view key,
                                   const std::function<void(const HoldingsRow&)>& onRow) const
{
    const char* const begin = bytes_.get() + 1;
    const char* const end = begin + size_;
    detail::RecordMatcher matcher(search, key, onRow);
    detail::LineExaminer examiner(search, key, matcher);
    if (search == HoldingsSearch::ByTitlePart) {
        examiner.ExamineLines(begin, end);
        return matcher.found();
    }
    // Lines of one key come in file order.
    index_.Candidates(key, [&](std::uint64_t at) { examiner.ExamineLine(begin + at, detail::LineEnd(begin + at, end)); });
    return matcher.found();
}

bool LoadedHoldings::Unchanged() const
{
    const std::optional<FileStamp> now = StampOf(Trim(path_));
    return now && *now == stamp_;
}

}  // namespace bookdata
