// The record rules of the holdings file applied to its bytes in memory: what
// a line's text is, which lines are records, which records match a search.
// Shared by the scan of the file and by the index of a loaded file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/convert.h"
#include "bookdata/hit_scanner.h"
#include "bookdata/holdings.h"
#include "bookdata/isbn.h"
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

// True when a key finds book numbers by the thirteen digits they stand for;
// any other key finds only the numbers that equal it.
inline bool IsIsbn13Key(std::string_view key)
{
    return key.size() == 13 && IsAllDigits(key);
}

// True when `key` finds a record whose book number is `number`: the number
// equals the key, or the key is thirteen digits and the number stands for
// them ("7-200-05045-8", "978-7-200-05045-5" for "9787200050455").
inline bool BookNumberFinds(std::string_view number, std::string_view key, bool keyIsIsbn13)
{
    if (number == key) return true;
    if (!keyIsIsbn13) return false;
    const std::optional<Isbn13> digits = Isbn13Of(number);
    return digits && std::string_view(digits->data(), digits->size()) == key;
}

// What a record is indexed under and a key is looked up under: the thirteen
// digits the number stands for, else the number itself. Whatever a key
// finds is indexed under the key's own index key. The digits are kept in
// `digits` when the number is not already them.
inline std::string_view IndexKey(std::string_view number, Isbn13& digits)
{
    if (IsIsbn13Key(number)) return number;
    const std::optional<Isbn13> isbn = Isbn13Of(number);
    if (!isbn) return number;
    digits = *isbn;
    return {digits.data(), digits.size()};
}

// A record line's fields, as far as the line has them, and how many
// separators it holds (at most one less than the fields; 0: no record).
struct RecordFields {
    std::array<std::string_view, HoldingsField::Count> fields{};
    int separators = 0;
};

inline RecordFields SplitRecord(std::string_view line)
{
    RecordFields record;
    std::string_view rest = line;
    for (; record.separators < HoldingsField::Count - 1; ++record.separators) {
        const std::size_t at = rest.find(kSeparator);
        if (at == std::string_view::npos) break;
        record.fields[record.separators] = rest.substr(0, at);
        rest.remove_prefix(at + kSeparator.size());
    }
    record.fields[record.separators] =
        record.separators == HoldingsField::Count - 1 ? rest.substr(0, rest.find(kSeparator)) : rest;
    return record;
}

// The grid row of a record, numbered `runningNumber`.
inline HoldingsRow RowOfRecord(const RecordFields& record, std::size_t runningNumber)
{
    const auto& fields = record.fields;
    HoldingsRow row;
    row[HoldingsColumn::RunningNumber] = IntToStr(static_cast<std::int64_t>(runningNumber));
    row[HoldingsColumn::BookNumber] = fields[HoldingsField::BookNumber];
    row[HoldingsColumn::Title] = fields[HoldingsField::Title];
    row[HoldingsColumn::Publisher] = fields[HoldingsField::Publisher];
    row[HoldingsColumn::Author] = fields[HoldingsField::Author];
    row[HoldingsColumn::Stock] = PadCount(fields[HoldingsField::Stock]);
    row[HoldingsColumn::UnitPrice] = PadPrice(fields[HoldingsField::UnitPrice]);
    row[HoldingsColumn::PublicationDate] = fields[HoldingsField::PublicationDate];
    row[HoldingsColumn::Subtitle] = fields[HoldingsField::Subtitle];
    return row;
}

// Applies the record rules to one line's text and hands out each matching
// record, numbered in the order they are examined: its row to `onRow`, or
// the position of its line (from `base`) into `positions`.
class RecordMatcher {
public:
    RecordMatcher(HoldingsSearch search, std::string_view key, const std::function<void(const HoldingsRow&)>& onRow)
        : search_(search), key_(key), keyIsIsbn13_(IsIsbn13Key(key)), onRow_(&onRow)
    {
    }
    RecordMatcher(HoldingsSearch search, std::string_view key, const char* base, std::vector<std::uint64_t>& positions)
        : search_(search), key_(key), keyIsIsbn13_(IsIsbn13Key(key)), base_(base), positions_(&positions)
    {
    }

    // `line` is the text of the line that starts at `lineStart`.
    void Examine(std::string_view line, const char* lineStart)
    {
        if (line.size() < 10) return;
        // By book number, the number is tested before the line is split.
        if (search_ == HoldingsSearch::ByBookNumber &&
            !BookNumberFinds(line.substr(0, line.find(kSeparator)), key_, keyIsIsbn13_))
            return;
        if (positions_) {
            // Only where the record is: the fields the rules look at, the
            // rest when its row is made.
            const std::size_t first = line.find(kSeparator);
            if (first == std::string_view::npos) return;
            if (search_ == HoldingsSearch::ByTitlePart) {
                const std::size_t begin = first + kSeparator.size(), end = line.find(kSeparator, begin);
                if (end == std::string_view::npos || BytePos(key_, line.substr(begin, end - begin)) == 0) return;
            }
            ++found_;
            positions_->push_back(static_cast<std::uint64_t>(lineStart - base_));
            return;
        }
        const RecordFields record = SplitRecord(line);
        if (record.separators == 0) return;
        if (search_ == HoldingsSearch::ByTitlePart &&
            !(record.separators > HoldingsField::Title && BytePos(key_, record.fields[HoldingsField::Title]) != 0))
            return;

        ++found_;
        (*onRow_)(RowOfRecord(record, found_));
    }

    std::size_t found() const { return found_; }

private:
    HoldingsSearch search_;
    std::string_view key_;
    bool keyIsIsbn13_;
    const std::function<void(const HoldingsRow&)>* onRow_ = nullptr;
    const char* base_ = nullptr;
    std::vector<std::uint64_t>* positions_ = nullptr;
    std::size_t found_ = 0;
};

// Searches the key across whole runs of lines; only the lines around a hit
// are split and tested. A line whose text differs from its raw bytes by more
// than the CR of its line end (a lone CR, which the text leaves out) or that
// holds a Ctrl-Z (which ends the file at the start of a line) is a hit of
// its own, so that it is always tested on its text. A thirteen-digit book
// number finds numbers written in other forms too, so by such a key every
// line is looked at instead. The first line examined is the header, passed
// over.
class LineExaminer {
public:
    LineExaminer(HoldingsSearch search, std::string_view key, RecordMatcher& matcher)
        : byBookNumber_(search == HoldingsSearch::ByBookNumber),
          byIsbn13_(byBookNumber_ && IsIsbn13Key(key)),
          // A book number stands at the start of its line, right after an LF.
          scanner_(byBookNumber_ ? "\n" + std::string(key) : std::string(key)),
          matcher_(matcher)
    {
        if (byIsbn13_) {
            std::memcpy(&keyHead_, key.data(), 8);
            std::memcpy(&keyTail_, key.data() + 5, 8);
        }
    }

    // For lines after the header: none of them is taken for it.
    void StartAfterHeader() { inHeader_ = false; }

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
        if (byIsbn13_) return ExamineEachLine(begin, end);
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
        matcher_.Examine(LineText(begin, end, scratch_), begin);
        return true;
    }

private:
    static const char* LineStart(const char* begin, const char* at)
    {
        while (at != begin && at[-1] != kLf) --at;
        return at;
    }

    bool ExamineEachLine(const char* begin, const char* end)
    {
        for (const char* line = begin; line != end;) {
            const char* const lineEnd = LineEnd(line, end);
            if (!HoldsOtherThirteenDigits(line, lineEnd) && !ExamineLine(line, lineEnd)) return false;
            if (lineEnd == end) return true;
            line = lineEnd + 1;
        }
        return true;
    }

    // True when the line's bytes start with thirteen digits other than the
    // key's: its number, whatever follows them, stands for those digits or
    // for none. The common case, passed over without taking out its text;
    // the thirteen bytes are tested as two words, bytes 0-7 and 5-12.
    bool HoldsOtherThirteenDigits(const char* line, const char* lineEnd) const
    {
        if (lineEnd - line < 13) return false;
        std::uint64_t head, tail;
        std::memcpy(&head, line, 8);
        std::memcpy(&tail, line + 5, 8);
        return (head != keyHead_ || tail != keyTail_) && AreDigits(head) && AreDigits(tail);
    }

    // True when each of the eight bytes is one of '0' to '9'.
    static bool AreDigits(std::uint64_t bytes)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101, kHigh = 0x80 * kOnes;
        // Below 0x80 no byte carries into the next: the high bit of each sum
        // tells whether the byte is at least '0', and at least '9' + 1.
        return (bytes & kHigh) == 0 &&
               ((bytes + (0x80 - '0') * kOnes) & ~(bytes + (0x80 - '9' - 1) * kOnes) & kHigh) == kHigh;
    }

    bool byBookNumber_;
    bool byIsbn13_;
    // The key's bytes 0-7 and 5-12, for a key of thirteen digits.
    std::uint64_t keyHead_ = 0, keyTail_ = 0;
    HitScanner scanner_;
    RecordMatcher& matcher_;
    std::string scratch_;
    bool inHeader_ = true;
};

}  // namespace bookdata::detail
