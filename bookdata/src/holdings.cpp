#include "bookdata/holdings.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "bookdata/convert.h"
#include "bookdata/file.h"
#include "bookdata/hit_scanner.h"
#include "bookdata/selection.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"

namespace bookdata {

const std::string HoldingsHeaderLine = "THIS IS BIANMA DATA";

bool IsHoldingsFile(const std::string& path)
{
    TextReader file(Trim(path));
    return file.ReadLine() == HoldingsHeaderLine;
}

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = 26;
constexpr std::size_t kDefaultReadSize = 96 * 1024;

// Applies the record rules to one line's text and hands out the row of each
// matching record.
class RecordMatcher {
public:
    RecordMatcher(HoldingsSearch search, std::string_view key, const std::function<void(const HoldingsRow&)>& onRow)
        : search_(search), key_(key), onRow_(onRow)
    {
    }

    void Examine(std::string_view line)
    {
        if (line.size() < 10) return;
        std::array<std::string_view, HoldingsField::Count> fields{};
        int separators = 0;
        std::string_view rest = line;
        for (; separators < HoldingsField::Count - 1; ++separators) {
            const std::size_t at = rest.find(kSeparator);
            if (at == std::string_view::npos) break;
            fields[separators] = rest.substr(0, at);
            rest.remove_prefix(at + kSeparator.size());
        }
        if (separators == 0) return;
        fields[separators] = separators == HoldingsField::Count - 1 ? rest.substr(0, rest.find(kSeparator)) : rest;

        const bool matches = search_ == HoldingsSearch::ByBookNumber
                                 ? fields[HoldingsField::BookNumber] == key_
                                 : separators > HoldingsField::Title && BytePos(key_, fields[HoldingsField::Title]) != 0;
        if (!matches) return;

        ++found_;
        HoldingsRow row;
        row[HoldingsColumn::RunningNumber] = IntToStr(static_cast<std::int64_t>(found_));
        row[HoldingsColumn::BookNumber] = fields[HoldingsField::BookNumber];
        row[HoldingsColumn::Title] = fields[HoldingsField::Title];
        row[HoldingsColumn::Publisher] = fields[HoldingsField::Publisher];
        row[HoldingsColumn::Author] = fields[HoldingsField::Author];
        row[HoldingsColumn::Stock] = PadCount(fields[HoldingsField::Stock]);
        row[HoldingsColumn::UnitPrice] = PadPrice(fields[HoldingsField::UnitPrice]);
        row[HoldingsColumn::PublicationDate] = fields[HoldingsField::PublicationDate];
        row[HoldingsColumn::Subtitle] = fields[HoldingsField::Subtitle];
        onRow_(row);
    }

    std::size_t found() const { return found_; }

private:
    HoldingsSearch search_;
    std::string_view key_;
    const std::function<void(const HoldingsRow&)>& onRow_;
    std::size_t found_ = 0;
};

// Reads the file through one buffer and searches the key across whole runs
// of lines; only the lines around a hit are split and tested. A line whose
// text differs from its raw bytes by more than the CR of its line end (a lone
// CR, which the text leaves out) or that holds a Ctrl-Z (which ends the file
// at the start of a line) is a hit of its own, so that it is always tested on
// its text.
class HoldingsScan {
public:
    HoldingsScan(InFile& file, HoldingsSearch search, std::string_view key, RecordMatcher& matcher,
                 std::size_t readSize)
        : file_(file),
          byBookNumber_(search == HoldingsSearch::ByBookNumber),
          // A book number stands at the start of its line, right after an LF.
          scanner_(byBookNumber_ ? "\n" + std::string(key) : std::string(key)),
          matcher_(matcher),
          buffer_(1 + std::max<std::size_t>(readSize, 1))
    {
        // Every line, the first in the buffer included, follows an LF.
        buffer_[0] = kLf;
    }

    void Run()
    {
        std::size_t end = 1;  // buffer_[1, end) holds the start of a line not yet complete
        for (;;) {
            if (end == buffer_.size()) buffer_.resize(buffer_.size() * 2);
            char* const data = buffer_.data();
            const std::size_t got = file_.Read(data + end, buffer_.size() - end);
            const char* const stop = data + end + got;
            const char* linesEnd = stop;
            if (got != 0) {
                const char* lastLf = LastLf(data + end, stop);
                end += got;
                if (lastLf == nullptr) continue;
                linesEnd = lastLf + 1;
            }
            if (!ExamineLines(data + 1, linesEnd) || got == 0) return;
            const std::size_t carried = static_cast<std::size_t>(stop - linesEnd);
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

    static const char* LineStart(const char* begin, const char* at)
    {
        while (at != begin && at[-1] != kLf) --at;
        return at;
    }

    static const char* LineEnd(const char* from, const char* end)
    {
        const void* lf = std::memchr(from, kLf, static_cast<std::size_t>(end - from));
        return lf ? static_cast<const char*>(lf) : end;
    }

    // Examines the lines in [begin, end), which starts at a line start and
    // ends after an LF or at the end of the file. False once the file has
    // ended.
    bool ExamineLines(const char* begin, const char* end)
    {
        if (inHeader_) {
            const char* lf = LineEnd(begin, end);
            if (lf == end || *begin == kCtrlZ) return false;
            begin = lf + 1;
            inHeader_ = false;
        }
        const char* from = byBookNumber_ ? begin - 1 : begin;
        for (;;) {
            const HitScanner::Hit hit = scanner_.Next(from, end);
            if (hit.at == end) return true;
            const char* lineStart = byBookNumber_ && !hit.special ? hit.at + 1 : LineStart(begin, hit.at);
            const char* lineEnd = LineEnd(std::max(hit.at, lineStart), end);
            if (!ExamineLine(lineStart, lineEnd)) return false;
            if (lineEnd == end) return true;
            from = byBookNumber_ ? lineEnd : lineEnd + 1;
        }
    }

    // Tests the text of the line held in [begin, end). False when it starts
    // with a Ctrl-Z, which ends the file.
    bool ExamineLine(const char* begin, const char* end)
    {
        if (begin != end && *begin == kCtrlZ) return false;
        std::string_view line(begin, static_cast<std::size_t>(end - begin));
        const std::size_t cr = line.find(kCr);
        if (cr != std::string_view::npos && cr + 1 == line.size()) {
            line.remove_suffix(1);
        } else if (cr != std::string_view::npos) {
            scratch_.assign(line);
            scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), kCr), scratch_.end());
            line = scratch_;
        }
        matcher_.Examine(line);
        return true;
    }

    InFile& file_;
    bool byBookNumber_;
    HitScanner scanner_;
    RecordMatcher& matcher_;
    std::vector<char> buffer_;
    std::string scratch_;
    bool inHeader_ = true;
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
    RecordMatcher matcher(search, key, onRow);
    HoldingsScan(file, search, key, matcher, readSize).Run();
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
