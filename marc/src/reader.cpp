#include "marc/reader.h"

#include "marc/codepage.h"

#include <libxml/xmlreader.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "bookdata/file.h"

namespace marc {

namespace {

constexpr char kFieldEnd = 0x1e;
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

// MARC-8 through YAZ, the one reader of its escapes and character sets:
// the record is read with the conversion and written back as ISO 2709 in
// UTF-8. Combining marks are composed with their letters where Unicode can.
class Marc8Decoder {
public:
    Marc8Decoder() : marc_(yaz_marc_create()), out_(wrbuf_alloc()), cd_(yaz_iconv_open("utf-8", "marc8s"))
    {
        if (!cd_) throw ReadError("YAZ has no MARC-8 converter");
        yaz_marc_xml(marc_, YAZ_MARC_ISO2709);
        yaz_marc_iconv(marc_, cd_);
    }
    ~Marc8Decoder()
    {
        yaz_iconv_close(cd_);
        wrbuf_destroy(out_);
        yaz_marc_destroy(marc_);
    }
    Marc8Decoder(const Marc8Decoder&) = delete;
    Marc8Decoder& operator=(const Marc8Decoder&) = delete;

    bool Decode(std::string_view bytes, Record& record)
    {
        if (yaz_marc_read_iso2709(marc_, bytes.data(), static_cast<int>(bytes.size())) <= 0) return false;
        yaz_marc_modify_leader(marc_, 9, "a");
        wrbuf_rewind(out_);
        if (yaz_marc_write_iso2709(marc_, out_) != 0) return false;
        return ParseIso2709(std::string_view(wrbuf_buf(out_), wrbuf_len(out_)), record);
    }

private:
    yaz_marc_t marc_;
    WRBUF out_;
    yaz_iconv_t cd_;
};

// The encoding a record's texts are read in. MARC-8 switches to other
// character sets with ESC, so a MARC-8 record may hold no byte above 0x7F.
Encoding EncodingOf(std::string_view bytes, const Record& raw, Encoding given)
{
    if (given != Encoding::Auto) return given;
    const bool unimarc = LooksUnimarc(raw);
    if (!unimarc && bytes[9] != 'a' && bytes.find('\x1b') != std::string_view::npos) return Encoding::Marc8;
    if (IsUtf8(bytes)) return Encoding::Utf8;
    if (unimarc) return Encoding::Gbk;
    return bytes[9] == 'a' ? Encoding::Utf8 : Encoding::Marc8;
}

// Every text of the record through `convert`.
template <typename Convert>
void ConvertTexts(Record& record, Convert convert)
{
    for (Field& field : record.fields) {
        field.data = convert(field.data);
        for (Subfield& subfield : field.subfields) subfield.value = convert(subfield.value);
    }
}

std::string Text(const xmlNode* node)
{
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

std::string Attribute(const xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool Named(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// A MARCXML <record> element as a record; false without a leader. A
// subfield without a code is left out, not the whole record.
bool FromMarcXml(const xmlNode* node, Record& record)
{
    record.leader.clear();
    record.fields.clear();
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (Named(child, "leader")) {
            record.leader = Text(child);
        } else if (Named(child, "controlfield")) {
            record.fields.push_back({Attribute(child, "tag"), "", Text(child), {}});
        } else if (Named(child, "datafield")) {
            Field field{Attribute(child, "tag"), Attribute(child, "ind1") + Attribute(child, "ind2"), "", {}};
            for (const xmlNode* sub = child->children; sub; sub = sub->next) {
                const std::string code = Attribute(sub, "code");
                if (Named(sub, "subfield") && code.size() == 1) field.subfields.push_back({code[0], Text(sub)});
            }
            record.fields.push_back(std::move(field));
        }
    }
    return record.leader.size() == 24;
}

}  // namespace

class Reader::Impl {
public:
    virtual ~Impl() = default;
    virtual bool Next(Record& record, std::string& where) = 0;
    virtual std::uint64_t Consumed() const = 0;
    std::uint64_t size = 0;
};

namespace {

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
            const std::size_t length = Candidate(0);
            if (length == 0) {
                SkipJunk(offset);
                continue;
            }
            const std::string_view bytes(buffer_.data() + begin_, length);
            begin_ += length;
            where = "offset " + std::to_string(offset);
            if (Decode(bytes, record)) {
                return true;
            }
            onSkip_({where, "a record whose fields cannot be read"});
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

    // The length of the whole record that begins `at` bytes on, or 0.
    std::size_t Candidate(std::size_t at)
    {
        if (!Fill(at + 24)) return 0;
        const char* leader = buffer_.data() + begin_ + at;
        if (!Digits(leader, 5) || !Digits(leader + 12, 5)) return 0;
        const std::size_t length = Number(leader, 5), base = Number(leader + 12, 5);
        if (length < 26 || base < 25 || base >= length || !Fill(at + length)) return 0;
        const char* record = buffer_.data() + begin_ + at;
        if (record[length - 1] != kRecordEnd || record[base - 1] != kFieldEnd) return 0;
        Record structure;
        return ParseIso2709(std::string_view(record, length), structure) ? length : 0;
    }

    // Skips from the current place to where the next whole record begins,
    // however far that is, and reports what was skipped.
    void SkipJunk(std::uint64_t offset)
    {
        std::string head;  // the first bytes, to tell what was skipped
        std::uint64_t skipped = 0;
        for (;;) {
            if (head.size() < 5) head += At(0);
            ++begin_;
            ++skipped;
            if (!Fill(1)) break;
            if (At(0) >= '0' && At(0) <= '9' && Candidate(0)) break;
        }
        std::string why;
        if (head == "\x1a" || head == "\x1a\n" || head == "\x1a\r\n")
            why = "a Ctrl-Z (end of a DOS text file)";
        else if (head.size() == 5 && Digits(head.data(), 5))
            why = "a broken record (" + std::to_string(skipped) + " bytes; its leader gives other lengths)";
        else
            why = std::to_string(skipped) + " bytes that are no record";
        onSkip_({"offset " + std::to_string(offset), why});
    }

    bool Decode(std::string_view bytes, Record& record)
    {
        Record raw;
        if (!ParseIso2709(bytes, raw)) return false;
        const Encoding encoding = EncodingOf(bytes, raw, encoding_);
        if (encoding == Encoding::Marc8) return marc8_.Decode(bytes, record);
        // GBK and Latin-1 are read here: YAZ drops a whole subfield at one
        // byte it cannot convert, this keeps the rest and writes "?".
        if (encoding == Encoding::Gbk) ConvertTexts(raw, GbkToUtf8);
        if (encoding == Encoding::Latin1) ConvertTexts(raw, Latin1ToUtf8);
        record = std::move(raw);
        return true;
    }

    std::unique_ptr<bookdata::InFile> file_;
    Encoding encoding_;
    std::function<void(const Skip&)> onSkip_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    std::uint64_t base_ = 0;
    bool eof_ = false;
    Marc8Decoder marc8_;
};

// The namespaces of MARC records in XML: MARC 21 slim, MarcXchange (ISO
// 25577, common for UNIMARC), and none at all.
bool IsMarcNamespace(const xmlChar* uri)
{
    if (!uri) return true;
    const char* name = reinterpret_cast<const char*>(uri);
    return std::strcmp(name, "http://www.loc.gov/MARC21/slim") == 0 ||
           std::strcmp(name, "info:lc/xmlns/marcxchange-v1") == 0;
}

// MARCXML: each MARC <record> element is expanded on its own and freed once
// read, wherever it stands: in a collection, or wrapped in the answer of a
// search (SRU) or harvesting (OAI-PMH) service.
class MarcXmlReader : public Reader::Impl {
public:
    MarcXmlReader(std::unique_ptr<bookdata::InFile> file, std::string head, std::function<void(const Skip&)> onSkip)
        : file_(std::move(file)), head_(std::move(head)), onSkip_(std::move(onSkip)),
          reader_(xmlReaderForIO(&MarcXmlReader::ReadSome, nullptr, this, nullptr, nullptr,
                                 XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_COMPACT))
    {
        if (!reader_) throw ReadError("cannot read the file as XML");
        Step(xmlTextReaderRead(reader_));
    }
    ~MarcXmlReader() override { xmlFreeTextReader(reader_); }

    bool Next(Record& record, std::string& where) override
    {
        while (status_ == 1) {
            if (!AtMarcRecord()) {
                Step(xmlTextReaderRead(reader_));
                continue;
            }
            xmlNodePtr node = xmlTextReaderExpand(reader_);
            RethrowReadFailure();
            where = "line " + std::to_string(node ? xmlGetLineNo(node) : xmlTextReaderGetParserLineNumber(reader_));
            const bool read = node && FromMarcXml(node, record);
            Step(xmlTextReaderNext(reader_));
            if (read) return true;
            onSkip_({where, node ? "a record without a leader" : "XML that cannot be read"});
        }
        if (status_ < 0) onSkip_({"line " + std::to_string(xmlTextReaderGetParserLineNumber(reader_)),
                                  "the rest of the file: it is no well-formed XML"});
        return false;
    }

    std::uint64_t Consumed() const override
    {
        const long n = xmlTextReaderByteConsumed(reader_);
        return n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }

private:
    bool AtMarcRecord() const
    {
        return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT &&
               std::strcmp(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader_)), "record") == 0 &&
               IsMarcNamespace(xmlTextReaderConstNamespaceUri(reader_));
    }

    void Step(int status)
    {
        status_ = status;
        RethrowReadFailure();
    }

    // A read error of the file is the caller's, not a fault of the XML.
    void RethrowReadFailure()
    {
        if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
    }

    // libxml2's input: the bytes read to tell the format, then the file.
    static int ReadSome(void* context, char* buffer, int size)
    {
        auto* self = static_cast<MarcXmlReader*>(context);
        try {
            if (!self->head_.empty()) {
                const std::size_t n = std::min(self->head_.size(), static_cast<std::size_t>(size));
                std::memcpy(buffer, self->head_.data(), n);
                self->head_.erase(0, n);
                return static_cast<int>(n);
            }
            return static_cast<int>(self->file_->Read(buffer, static_cast<std::size_t>(size)));
        } catch (...) {
            self->failure_ = std::current_exception();
            return -1;
        }
    }

    std::unique_ptr<bookdata::InFile> file_;
    std::string head_;
    std::function<void(const Skip&)> onSkip_;
    std::exception_ptr failure_;
    xmlTextReaderPtr reader_;
    int status_ = 0;
};

}  // namespace

Reader::Reader(const std::string& path, Encoding encoding, std::function<void(const Skip&)> onSkip)
{
    auto file = std::make_unique<bookdata::InFile>(path);
    const std::uint64_t size = file->Size();
    // A MARCXML file starts with "<" (after a byte order mark and blanks);
    // an ISO 2709 record with the digits of its length.
    std::string head(4096, '\0');
    head.resize(file->Read(head.data(), head.size()));
    std::size_t at = head.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    at = head.find_first_not_of(" \t\r\n", at);
    if (at != std::string::npos && head[at] == '<') {
        impl_ = std::make_unique<MarcXmlReader>(std::move(file), std::move(head), std::move(onSkip));
    } else {
        impl_ = std::make_unique<Iso2709Reader>(std::move(file), head, encoding, std::move(onSkip));
    }
    impl_->size = size;
}

Reader::~Reader() = default;

bool Reader::Next(Record& record, std::string& where) { return impl_->Next(record, where); }
std::uint64_t Reader::Consumed() const { return impl_->Consumed(); }
std::uint64_t Reader::Size() const { return impl_->size; }

}  // namespace marc
