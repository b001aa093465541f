// ISO 2709 records, in UTF-8, MARC-8, GBK or Latin-1.
#include <yaz/yaz-iconv.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bookdata/utf8.h"
#include "reader_impl.h"

namespace marc {

namespace {

constexpr char kRecordEnd = 0x1d;

bool Digits(const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
    }
    return true;
}

std::size_t Number(const char* p, std::size_t n)
{
    std::size_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = value * 10 + static_cast<std::size_t>(p[i] - '0');
    return value;
}

constexpr char kEsc = 0x1b;

// The length of the escape sequence at `at` that designates a MARC-8
// character set as YAZ reads it (ESC, "$" for a multibyte set, one of "(,"
// for G0 or ")-" for G1, "!", a set YAZ knows), or 0.
std::size_t Designation(std::string_view text, std::size_t at)
{
    std::size_t i = at + 1;
    const auto take = [&](std::string_view any) {
        if (i < text.size() && any.find(text[i]) != std::string_view::npos) ++i;
    };
    take("$");
    take("(,)-");
    take("!");
    const bool known = i < text.size() && std::string_view("BEsgbp1234NQS").find(text[i]) != std::string_view::npos;
    return known ? i + 1 - at : 0;
}

// Leaves out of a record's raw text the C1 controls written in seven bits,
// ESC and 0x40-0x5F (ESC H and ESC I mark the part of a title to skip in
// sorting); in MARC-8 also the ESCs that designate no character set, whose
// number it returns.
std::size_t LeaveOutEscapes(std::string& text, bool marc8)
{
    std::size_t stray = 0, out = text.find(kEsc);
    for (std::size_t i = out; i < text.size();) {
        const std::size_t set = text[i] == kEsc && marc8 ? Designation(text, i) : 0;
        if (text[i] != kEsc || set > 0) {
            for (const std::size_t end = i + std::max<std::size_t>(set, 1); i < end;) text[out++] = text[i++];
        } else if (i + 1 < text.size() && text[i + 1] >= 0x40 && text[i + 1] <= 0x5f) {
            i += 2;
        } else if (marc8) {
            ++stray;
            ++i;
        } else {
            text[out++] = text[i++];
        }
    }
    if (out < text.size()) text.resize(out);
    return stray;
}

// MARC-8 through YAZ's converter, each text from the default character sets
// on, as YAZ's own record reader does. Combining marks are composed with
// their letters where Unicode can.
class Marc8Decoder {
public:
    Marc8Decoder() : cd_(yaz_iconv_open("utf-8", "marc8s"))
    {
        if (!cd_) throw ReadError("YAZ has no MARC-8 converter");
    }
    ~Marc8Decoder() { yaz_iconv_close(cd_); }
    Marc8Decoder(const Marc8Decoder&) = delete;
    Marc8Decoder& operator=(const Marc8Decoder&) = delete;

    // `text` in UTF-8; false when stray ESCs were left out of it (YAZ
    // gives up at one). An unfinished character at the end is left out.
    bool Decode(std::string& text)
    {
        const bool whole = LeaveOutEscapes(text, true) == 0;
        out_.clear();
        if (text.find(kEsc) != std::string::npos) {
            Convert(text);
        } else {
            // In the default sets ASCII is itself (YAZ would drop control
            // characters); YAZ reads the rest: runs of other bytes with the
            // letter after them, which combining marks go before.
            const auto plain = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]) < 0x80; };
            for (std::size_t i = 0; i < text.size();) {
                const std::size_t start = i;
                while (i < text.size() && plain(i)) ++i;
                out_.append(text, start, i - start);
                if (i == text.size()) break;
                const std::size_t run = i;
                while (i < text.size() && !plain(i)) ++i;
                if (i < text.size()) ++i;
                Convert(std::string_view(text).substr(run, i - run));
            }
        }
        text.swap(out_);
        return whole;
    }

private:
    // Appends `input` in UTF-8 to out_, read from the default sets on.
    void Convert(std::string_view input)
    {
        yaz_iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        while (inLeft > 0) {
            const std::size_t start = out_.size();
            out_.resize(start + 3 * inLeft + 16);
            char* out = out_.data() + start;
            std::size_t outLeft = out_.size() - start;
            const std::size_t r = yaz_iconv(cd_, &in, &inLeft, &out, &outLeft);
            out_.resize(static_cast<std::size_t>(out - out_.data()));
            if (r == static_cast<std::size_t>(-1) && yaz_iconv_error(cd_) != YAZ_ICONV_E2BIG) break;
        }
    }

    yaz_iconv_t cd_;
    std::string out_;
};

// The encoding a record's texts are read in. MARC-8 switches to other
// character sets with ESC, so a MARC-8 record may hold no byte above 0x7F.
Encoding EncodingOf(std::string_view bytes, const Record& raw, Encoding given)
{
    if (given != Encoding::Auto) return given;
    const bool unimarc = LooksUnimarc(raw);
    if (!unimarc && bytes[9] != 'a' && bytes.find(kEsc) != std::string_view::npos) return Encoding::Marc8;
    if (IsUtf8(bytes)) return Encoding::Utf8;
    if (unimarc) return Encoding::Gbk;
    return bytes[9] == 'a' ? Encoding::Utf8 : Encoding::Marc8;
}

// Every text of the record through `convert`, but those in ASCII without
// ESC, which read the same in every encoding; a field that `convert` left
// stray ESCs out of (false) is named in `odd`.
template <typename Convert>
void ConvertTexts(Record& record, Convert convert, std::vector<std::string>& odd)
{
    const auto plain = [](std::string_view text) {
        return std::none_of(text.begin(), text.end(),
                            [](char c) { return c == kEsc || static_cast<unsigned char>(c) >= 0x80; });
    };
    for (Field& field : record.fields) {
        bool whole = plain(field.data) || convert(field.data);
        for (Subfield& subfield : field.subfields) whole = (plain(subfield.value) || convert(subfield.value)) && whole;
        if (!whole) odd.push_back("field " + field.tag + " has a stray escape, left out");
    }
}

// ISO 2709: records found by their leader's length, checked by their
// terminators and directory; anything else is skipped up to the next place
// where a whole record begins.
class Iso2709Reader : public Reader::Impl {
public:
    // `head`: the file's first bytes, already read from `file`.
    Iso2709Reader(std::unique_ptr<bookdata::InFile> file, const std::string& head, Encoding encoding,
                  std::function<void(const Skip&)> onSkip)
        : file_(std::move(file)), encoding_(encoding), onSkip_(std::move(onSkip)), buffer_(std::max<std::size_t>(1 << 20, head.size()))
    {
        std::memcpy(buffer_.data(), head.data(), head.size());
        end_ = head.size();
    }

    bool Next(Record& record, std::string& where) override
    {
        for (;;) {
            // Line ends between records are common and harmless.
            while (Fill(1) && (At(0) == '\n' || At(0) == '\r')) ++begin_;
            if (!Fill(1)) return false;
            const std::uint64_t offset = Offset();
            // Parsed straight away; SkipJunk() looks again at what is no record.
            const std::size_t length = LeaderLength();
            odd_.clear();
            if (length == 0 || !ParseIso2709(std::string_view(buffer_.data() + begin_, length), record, &odd_)) {
                SkipJunk(offset);
                continue;
            }
            const std::string_view bytes(buffer_.data() + begin_, length);
            begin_ += length;
            where = "offset " + std::to_string(offset);
            Decode(bytes, record);
            if (!odd_.empty()) onSkip_({where, Joined(odd_) + "; the rest of the record is read", true});
            return true;
        }
    }

    std::uint64_t Consumed() const override { return Offset(); }

private:
    char At(std::size_t i) const { return buffer_[begin_ + i]; }
    std::uint64_t Offset() const { return base_ + begin_; }

    // True when `need` bytes from begin_ are in the buffer.
    bool Fill(std::size_t need)
    {
        if (end_ - begin_ >= need) return true;
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            base_ += begin_;
            end_ -= begin_;
            begin_ = 0;
        }
        if (need > buffer_.size()) buffer_.resize(need);
        while (!eof_ && end_ < need) {
            const std::size_t n = file_->Read(buffer_.data() + end_, buffer_.size() - end_);
            eof_ = n == 0;
            end_ += n;
        }
        return end_ - begin_ >= need;
    }

    // The length a leader here gives, when the buffer holds that much; else 0.
    std::size_t LeaderLength()
    {
        if (!Fill(24) || !Digits(buffer_.data() + begin_, 5) || !Digits(buffer_.data() + begin_ + 12, 5)) return 0;
        const std::size_t length = Number(buffer_.data() + begin_, 5);
        return length >= 26 && Fill(length) ? length : 0;
    }

    // The length of the whole record that begins here, or 0; `*fault` tells
    // why bytes that begin as a leader does are no record (else null).
    std::size_t Candidate(const char** fault = nullptr)
    {
        const char* why = nullptr;
        std::size_t length = 0;
        if (Fill(24) && Digits(buffer_.data() + begin_, 5) && Digits(buffer_.data() + begin_ + 12, 5)) {
            length = Number(buffer_.data() + begin_, 5);
            if (length < 26)
                why = "its leader gives other lengths";
            else if (!Fill(length))
                why = "the file ends inside it";
            else
                why = Iso2709Fault(std::string_view(buffer_.data() + begin_, length));
        }
        if (fault) *fault = why;
        return why ? 0 : length;
    }

    // Skips from the current place to where the next record begins, whole or
    // broken (each broken one is named on its own), however far that is, and
    // reports what was skipped.
    void SkipJunk(std::uint64_t offset)
    {
        const char* broken = nullptr;
        Candidate(&broken);
        std::string head;  // the first bytes, to tell what was skipped
        std::uint64_t skipped = 0;
        for (;;) {
            if (head.size() < 5) head += At(0);
            const bool afterRecord = At(0) == kRecordEnd;
            ++begin_;
            ++skipped;
            if (!Fill(1)) break;
            const char* fault = nullptr;
            if (At(0) >= '0' && At(0) <= '9' && (Candidate(&fault) || (afterRecord && fault))) break;
        }
        std::string why;
        if (head == "\x1a" || head == "\x1a\n" || head == "\x1a\r\n")
            why = "a Ctrl-Z (end of a DOS text file)";
        else if (broken)
            why = "a broken record (" + std::to_string(skipped) + " bytes; " + broken + ")";
        else
            why = std::to_string(skipped) + " bytes that are no record";
        onSkip_({"offset " + std::to_string(offset), why});
    }

    // The parsed record's texts in UTF-8; what it leaves out goes into odd_.
    void Decode(std::string_view bytes, Record& record)
    {
        const Encoding encoding = EncodingOf(bytes, record, encoding_);
        if (encoding == Encoding::Marc8) {
            ConvertTexts(record, [this](std::string& text) { return marc8_.Decode(text); }, odd_);
            record.leader[9] = 'a';
            return;
        }
        if (encoding == Encoding::Utf8 && bytes.find(kEsc) == std::string_view::npos) return;
        const auto convert = [encoding](std::string& text) {
            LeaveOutEscapes(text, false);
            if (encoding == Encoding::Gbk) text = bookdata::GbkToUtf8(text);
            if (encoding == Encoding::Latin1) text = bookdata::Latin1ToUtf8(text);
            return true;
        };
        ConvertTexts(record, convert, odd_);
    }

    static std::string Joined(const std::vector<std::string>& parts)
    {
        std::string joined;
        for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
        return joined;
    }

    std::unique_ptr<bookdata::InFile> file_;
    Encoding encoding_;
    std::function<void(const Skip&)> onSkip_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::uint64_t base_ = 0;
    bool eof_ = false;
    Marc8Decoder marc8_;
    std::vector<std::string> odd_;
};

}  // namespace

std::unique_ptr<Reader::Impl> MakeIso2709Reader(std::unique_ptr<bookdata::InFile> file, const std::string& head,
                                                Encoding encoding, std::function<void(const Skip&)> onSkip)
{
    return std::make_unique<Iso2709Reader>(std::move(file), head, encoding, std::move(onSkip));
}

}  // namespace marc
