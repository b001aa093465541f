// MARC records in XML: MARCXML and MarcXchange in any namespace, also inside
// other XML.
#include <libxml/encoding.h>
#include <libxml/xmlreader.h>

#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

#include "bookdata/utf8.h"
#include "reader_impl.h"

namespace marc {

namespace {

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

// A leader as XML may hold it: the white space around it is no part of it
// (a leader starts with digits), and a short one is filled with blanks.
bool LeaderOf(std::string& text)
{
    const std::size_t begin = text.find_first_not_of(" \t\r\n");
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    text = begin == std::string::npos ? std::string() : text.substr(begin, end + 1 - begin);
    if (text.size() >= 10 && text.size() < 24) text.resize(24, ' ');
    return text.size() == 24;
}

// Code page 936 for XML that declares it, read as the rest of the program
// reads it (bookdata::ReadGbkCharacter). A lead byte at the end of the
// input waits for the next call.
int Cp936ToUtf8(unsigned char* out, int* outLength, const unsigned char* in, int* inLength)
{
    const std::string_view bytes(reinterpret_cast<const char*>(in), static_cast<std::size_t>(*inLength));
    int read = 0, written = 0;
    std::string character;
    while (read < *inLength && written + 4 <= *outLength) {
        const bookdata::GbkCharacter c = bookdata::ReadGbkCharacter(bytes, static_cast<std::size_t>(read));
        if (c.bad && read + 1 == *inLength) break;
        character.clear();
        bookdata::AppendUtf8(character, c.character);
        std::memcpy(out + written, character.data(), character.size());
        written += static_cast<int>(character.size());
        read += c.size;
    }
    *inLength = read;
    *outLength = written;
    return written;
}

void RegisterCp936()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlNewCharEncodingHandler("GBK", Cp936ToUtf8, nullptr);
        for (const char* alias : {"GB2312", "CP936", "WINDOWS-936", "X-GBK", "EUC-CN"}) xmlAddEncodingAlias("GBK", alias);
    });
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
    return LeaderOf(record.leader);
}

// The namespaces of MARC records in XML: MARC 21 slim, MarcXchange (ISO
// 25577, common for UNIMARC), and none at all.
bool IsMarcNamespace(const xmlChar* uri)
{
    if (!uri) return true;
    const char* name = reinterpret_cast<const char*>(uri);
    return std::strcmp(name, "http://www.loc.gov/MARC21/slim") == 0 ||
           std::strcmp(name, "info:lc/xmlns/marcxchange-v1") == 0;
}

// True when the element holds a leader, a control field or a data field: a
// MARC record in a namespace of its own (CNMARC's, KORMARC's), not the
// wrapper of one that a search or harvesting service calls "record".
bool HoldsMarcFields(const xmlNode* node)
{
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (Named(child, "leader") || Named(child, "controlfield") || Named(child, "datafield")) return true;
    }
    return false;
}

// MARCXML: each MARC <record> element is expanded on its own and freed once
// read, wherever it stands and whatever its namespace: in a collection, or
// wrapped in the answer of a search (SRU) or harvesting (OAI-PMH) service.
class MarcXmlReader : public Reader::Impl {
public:
    MarcXmlReader(std::unique_ptr<bookdata::InFile> file, std::string head, std::function<void(const Skip&)> onSkip)
        : file_(std::move(file)), head_(std::move(head)), onSkip_(std::move(onSkip)),
          owned_(xmlReaderForIO(&MarcXmlReader::ReadSome, nullptr, this, nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_COMPACT)),
          reader_(owned_.get())
    {
        if (!reader_) throw ReadError("cannot read the file as XML");
        xmlTextReaderSetErrorHandler(reader_, &MarcXmlReader::OnError, this);
        Step(xmlTextReaderRead(reader_));
    }

    bool Next(Record& record, std::string& where) override
    {
        while (status_ == 1) {
            if (!AtRecord()) {
                Step(xmlTextReaderRead(reader_));
                continue;
            }
            const bool marcNamespace = IsMarcNamespace(xmlTextReaderConstNamespaceUri(reader_));
            xmlNodePtr node = xmlTextReaderExpand(reader_);
            RethrowReadFailure();
            if (!marcNamespace && !(node && HoldsMarcFields(node))) {
                // A wrapper, such as a search service's: the record may be inside.
                Step(xmlTextReaderRead(reader_));
                continue;
            }
            where = "line " + std::to_string(node ? xmlGetLineNo(node) : xmlTextReaderGetParserLineNumber(reader_));
            const bool read = node && FromMarcXml(node, record);
            Step(xmlTextReaderNext(reader_));
            if (read) return true;
            onSkip_({where, node ? "a record without a leader" : "XML that cannot be read"});
        }
        if (status_ < 0) onSkip_({"line " + std::to_string(xmlTextReaderGetParserLineNumber(reader_)),
                                  "the rest of the file: it is no well-formed XML (" + error_ + ")"});
        return false;
    }

    std::uint64_t Consumed() const override
    {
        const long n = xmlTextReaderByteConsumed(reader_);
        return n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }

private:
    // A <record> element in any namespace; one outside the MARC namespaces
    // is a MARC record only when it holds MARC fields.
    bool AtRecord() const
    {
        return xmlTextReaderNodeType(reader_) == XML_READER_TYPE_ELEMENT &&
               std::strcmp(reinterpret_cast<const char*>(xmlTextReaderConstLocalName(reader_)), "record") == 0;
    }

    void Step(int status)
    {
        status_ = status;
        RethrowReadFailure();
    }

    // libxml2's first complaint, for the message; nothing is printed.
    static void OnError(void* context, const char* message, xmlParserSeverities severity, xmlTextReaderLocatorPtr)
    {
        auto* self = static_cast<MarcXmlReader*>(context);
        if (!self->error_.empty() || !message || severity == XML_PARSER_SEVERITY_WARNING ||
            severity == XML_PARSER_SEVERITY_VALIDITY_WARNING)
            return;
        self->error_ = message;
        while (!self->error_.empty() && (self->error_.back() == '\n' || self->error_.back() == ' ')) self->error_.pop_back();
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
    std::string error_;
    struct FreeReader {
        void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
    };
    std::unique_ptr<xmlTextReader, FreeReader> owned_;
    xmlTextReaderPtr reader_;
    int status_ = 0;
};


}  // namespace

std::unique_ptr<Reader::Impl> MakeMarcXmlReader(std::unique_ptr<bookdata::InFile> file, std::string head,
                                                std::function<void(const Skip&)> onSkip)
{
    RegisterCp936();
    return std::make_unique<MarcXmlReader>(std::move(file), std::move(head), std::move(onSkip));
}

}  // namespace marc
