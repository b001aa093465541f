/*
 * Searches a holdings file on disk in one pass, without holding the whole file in memory. The
 * lookup chains three objects: the scan reads chunks and cuts them at line ends, the line examiner
 * picks candidate lines, and the record matcher tests them, counts hits and calls the caller back.
 * Rows arrive in file order while the file is still being read. A separate function joins a
 * record's fields back into one line.
 */
#include "bookdata/holdings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bookdata/file.h"
#include "bookdata/textfile.h"
#include "holdings_lines.h"

namespace bookdata {

const std::string HoldingsHeaderLine = "THIS IS BIANMA DATA";

// The whole first line has to equal the header. LookupHoldings makes no such check and passes over
// the first line whatever its text.
bool IsHoldingsFile(const std::string& path)
{
    TextReader file(Trim(path));
    return file.ReadLine() == HoldingsHeaderLine;
}

namespace {

using detail::kLf;

constexpr std::size_t kDefaultReadSize = 96 * 1024;

// Reads the file through one buffer and hands the examiner whole runs of
// lines; a line not yet complete is carried to the next read.
class HoldingsScan {
public:
    HoldingsScan(InFile& file, detail::LineExaminer& examiner, std::size_t readSize)
        : file_(file), examiner_(examiner), buffer_(1 + std::max<std::size_t>(readSize, 1))
    {
        // Every line, the first in the buffer included, follows an LF.
        buffer_[0] = kLf;
    }

    void Run()
    {
        std::size_t end = 1;  // buffer_[1, end) holds the start of a line not yet complete
        for (;;) {
            // A line longer than the buffer doubles it; with no room left, a read of zero bytes
            // would pass for the end of the file.
            if (end == buffer_.size()) buffer_.resize(buffer_.size() * 2);
            char* const data = buffer_.data();
            const std::size_t got = file_.Read(data + end, buffer_.size() - end);
            const char* const stop = data + end + got;
            const char* linesEnd = stop;
            if (got != 0) {
                // Only the new bytes are searched, since the carried ones hold no LF.
                const char* lastLf = LastLf(data + end, stop);
                end += got;
                if (lastLf == nullptr) continue;
                linesEnd = lastLf + 1;
            }
            // At the end of the file linesEnd equals stop, so a last line without an LF is
            // examined too.
            if (!examiner_.ExamineLines(data + 1, linesEnd) || got == 0) return;
            const std::size_t carried = static_cast<std::size_t>(stop - linesEnd);
            // The ranges may overlap, hence memmove. After "ab\ncd" the "cd" moves to index 1 and
            // end becomes 3.
            std::memmove(data + 1, linesEnd, carried);
            end = 1 + carried;
        }
    }

private:
    static const char* LastLf(const char* begin, const char* end)
    {
        for (const char* p = end; p != begin;) {
            if (*--p == kLf) return p;
        }
        return nullptr;
    }

    InFile& file_;
    detail::LineExaminer& examiner_;
    std::vector<char> buffer_;
};

}  // namespace

std::size_t LookupHoldings(const std::string& path, HoldingsSearch search, std::string_view key,
                           const std::function<void(const HoldingsRow&)>& onRow)
{
    return LookupHoldings(path, search, key, onRow, kDefaultReadSize);
}

std::size_t LookupHoldings(const std::string& path, HoldingsSearch search, std::string_view key,
                           const std::function<void(const HoldingsRow&)>& onRow, std::size_t readSize)
{
    InFile file(Trim(path));
    detail::RecordMatcher matcher(search, key, onRow);
    detail::LineExaminer examiner(search, key, matcher);
    HoldingsScan(file, examiner, readSize).Run();
    return matcher.found();
}

std::string HoldingsLine(const HoldingsRecord& record)
{
    std::string line = record.BookNumber;
    for (const std::string* field : {&record.Title, &record.Subtitle, &record.Author, &record.Publisher,
                                     &record.PublicationDate, &record.UnitPrice, &record.Stock}) {
        line += kSeparator;
        line += *field;
    }
    return line;
}

}  // namespace bookdata
