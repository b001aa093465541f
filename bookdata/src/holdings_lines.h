// The record rules of the holdings file applied to its bytes in memory: what
// a line's text is, which lines are records, which records match a search.
// Shared by the scan of the file and by the index of a loaded file.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "bookdata/convert.h"
#include "bookdata/hit_scanner.h"
#include "bookdata/holdings.h"
#include "bookdata/selection.h"
#include "bookdata/text.h"

namespace bookdata::detail {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = 26;

// The first `c` in [from, end), or `end`.
inline const char* Find(const char* from, const char* end, char c)
{
    const void* at = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return at ? static_cast<const char*>(at) : end;
}

// The end of the line that starts at `from`: its LF, or `end`.
inline const char* LineEnd(const char* from, const char* end) { return Find(from, end, kLf); }

// The text of the line held in [begin, end): its bytes without CRs (a CR
// before the line's LF ends the line; any other is left out).
inline std::string_view LineText(const char* begin, const char* end, std::string& scratch)
{
    std::string_view line(begin, static_cast<std::size_t>(end - begin));
    const std::size_t cr = line.find(kCr);
    if (cr == std::string_view::npos) return line;
    if (cr + 1 == line.size()) return line.substr(0, cr);
    scratch.assign(line);
    scratch.erase(std::remove(scratch.begin(), scratch.end(), kCr), scratch.end());
    return scratch;
}

// The book number of a record line's text; nothing for a line that is no
// record (under 10 bytes, or without a separator).
inline bool RecordBookNumber(std::string_view line, std::string_view& number)
{
    if (line.size() < 10) return false;
    const std::size_t at = line.find(kSeparator);
    if (at == std::string_view::npos) return false;
    number = line.substr(0, at);
    return true;
}

// Applies the record rules to one line's text and hands out the row of each
// matching record, numbered in the order they are examined.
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

// Searches the key across whole runs of lines; only the lines around a hit
// are split and tested. A line whose text differs from its raw bytes by more
// than the CR of its line end (a lone CR, which the text leaves out) or that
// holds a Ctrl-Z (which ends the file at the start of a line) is a hit of
// its own, so that it is always tested on its text. The first line examined
// is the header, passed over.
class LineExaminer {
public:
    LineExaminer(HoldingsSearch search, std::string_view key, RecordMatcher& matcher)
        : byBookNumber_(search == HoldingsSearch::ByBookNumber),
          // A book number stands at the start of its line, right after an LF.
          scanner_(byBookNumber_ ? "\n" + std::string(key) : std::string(key)),
          matcher_(matcher)
    {
    }

    // Examines the lines in [begin, end), which starts at a line start and
    // ends after an LF or at the end of the file; begin[-1] must be an LF.
    // False once the file has ended.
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
        matcher_.Examine(LineText(begin, end, scratch_));
        return true;
    }

private:
    static const char* LineStart(const char* begin, const char* at)
    {
        while (at != begin && at[-1] != kLf) --at;
        return at;
    }

    bool byBookNumber_;
    HitScanner scanner_;
    RecordMatcher& matcher_;
    std::string scratch_;
    bool inHeader_ = true;
};

}  // namespace bookdata::detail
