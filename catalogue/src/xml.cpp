/*
 * Turns XML bytes from a ByteSource into events that the caller pulls with Next. A libxml2 push
 * parser is fed one piece at a time; its callbacks fill an event list, and Next hands that list
 * out before it reads another piece. Name, Text and Attributes look at the event handed out last,
 * so they need a Next that returned true. A document type or broken XML ends the reading with
 * BrokenFile.
 */
#include "catalogue/xml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "catalogue/errors.h"

namespace catalogue {

// Shortens the view as it goes; 0 means the end. With 10 bytes left and a size of 4, the calls
// return 4, 4, 2 and then 0.
std::size_t MemorySource::Read(char* buffer, std::size_t size)
{
    const std::size_t n = std::min(size, rest_.size());
    std::memcpy(buffer, rest_.data(), n);
    rest_.remove_prefix(n);
    return n;
}

namespace {

struct ContextFree {
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

struct Event {
    XmlReader::Node type = XmlReader::Node::Other;
    std::string_view name;  // in the parser's dictionary
    std::string text;
    std::vector<std::pair<std::string_view, std::string>> attributes;
    // Entries in use; the vector is not shrunk, so those past this number are left from an earlier
    // event.
    std::size_t attributeCount = 0;
};

constexpr std::size_t kPiece = 1 << 16;

}  // namespace

struct XmlReader::Parser {
    ByteSource* source = nullptr;
    std::unique_ptr<xmlParserCtxt, ContextFree> context;
    std::vector<Event> events;  // reused: only the first `count` are this piece's
    std::size_t count = 0, next = 0;
    bool ended = false, doctype = false;
    std::vector<char> piece = std::vector<char>(kPiece);

    // Reuses an old slot where there is one, keeping its strings' capacity. The reference holds
    // only until the next Push, since emplace_back may move the events.
    Event& Push(Node type)
    {
        if (count == events.size()) events.emplace_back();
        Event& e = events[count++];
        e.type = type;
        e.name = {};
        e.text.clear();
        e.attributeCount = 0;
        return e;
    }

    static Parser& Of(void* context) { return *static_cast<Parser*>(static_cast<xmlParserCtxtPtr>(context)->_private); }

    static void Start(void* context, const xmlChar* localname, const xmlChar*, const xmlChar*, int, const xmlChar**,
                      int attributeCount, int, const xmlChar** attributes)
    {
        Event& e = Of(context).Push(Node::Start);
        e.name = reinterpret_cast<const char*>(localname);
        const auto n = static_cast<std::size_t>(std::max(attributeCount, 0));
        if (e.attributes.size() < n) e.attributes.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Five pointers per attribute: local name, prefix, URI, value start, value end.
            // Attribute 2 thus starts at pointer 10. The value has no terminator, hence the end
            // pointer.
            const xmlChar* const* a = attributes + 5 * i;
            e.attributes[i].first = reinterpret_cast<const char*>(a[0]);
            e.attributes[i].second.assign(reinterpret_cast<const char*>(a[3]), reinterpret_cast<const char*>(a[4]));
        }
        e.attributeCount = n;
    }

    static void End(void* context, const xmlChar* localname, const xmlChar*, const xmlChar*)
    {
        Of(context).Push(Node::End).name = reinterpret_cast<const char*>(localname);
    }

    // Also takes CDATA, which joins the text beside it. Next empties the list for each piece, so a
    // text that crosses a piece's end can come out as two Text events, which the caller must join.
    static void Characters(void* context, const xmlChar* text, int length)
    {
        Parser& p = Of(context);
        // Text arrives in runs: one event for the run.
        Event& e = p.count > 0 && p.events[p.count - 1].type == Node::Text ? p.events[p.count - 1] : p.Push(Node::Text);
        e.text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(std::max(length, 0)));
    }

    static void DocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        // An exception must not pass through libxml2's C code, so the callback leaves a flag and
        // Next throws.
        Of(context).doctype = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
    }

    static xmlEntityPtr NoEntity(void* context, const xmlChar*)
    {
        Of(context).doctype = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
        return nullptr;
    }
};

namespace {
void Quiet(void*, const char*, ...) {}
void QuietStructured(void*, xmlErrorPtr) {}
}  // namespace

XmlReader::XmlReader(ByteSource& source, std::string part) : parser_(std::make_unique<Parser>()), part_(std::move(part))
{
    parser_->source = &source;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = Parser::Start;
    sax.endElementNs = Parser::End;
    sax.characters = Parser::Characters;
    sax.cdataBlock = Parser::Characters;
    sax.internalSubset = Parser::DocumentType;
    sax.externalSubset = Parser::DocumentType;
    sax.getEntity = Parser::NoEntity;
    sax.getParameterEntity = Parser::NoEntity;
    sax.warning = Quiet;
    sax.error = Quiet;
    sax.fatalError = Quiet;
    sax.serror = QuietStructured;
    // No bytes are given yet, so no callback can run before _private is set. Without user data,
    // callbacks receive the context itself, which Of relies on.
    parser_->context.reset(xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr));
    if (!parser_->context) throw BrokenFile(part_ + "读不出");
    parser_->context->_private = parser_.get();
    xmlCtxtUseOptions(parser_->context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlReader::~XmlReader() = default;

bool XmlReader::Next()
{
    Parser& p = *parser_;
    // A loop, because a piece can end inside a tag and give no event.
    while (p.next == p.count) {
        if (p.ended) return false;
        p.count = p.next = 0;
        const std::size_t n = p.source->Read(p.piece.data(), p.piece.size());
        p.ended = n == 0;
        // The empty last read goes in with the terminate flag, so that a document that breaks off
        // is reported.
        const int status = xmlParseChunk(p.context.get(), p.piece.data(), static_cast<int>(n), p.ended ? 1 : 0);
        // Tested before the status, since stopping the parser leaves an error there too.
        if (p.doctype) throw BrokenFile(part_ + "含有文档类型定义");
        if (status != 0 || !p.context->wellFormed) throw BrokenFile(part_ + "不是完好的 XML");
    }
    type_ = p.events[p.next++].type;
    return true;
}

std::string_view XmlReader::Name() const
{
    return parser_->events[parser_->next - 1].name;
}

std::string XmlReader::Attribute(const char* name) const
{
    std::string value;
    Attributes({{name, &value}});
    return value;
}

// Names match without their prefix, so r:id is found as id, and the first match wins. A missing
// attribute gives an empty string, just as an empty one does.
void XmlReader::Attributes(std::initializer_list<std::pair<const char*, std::string*>> wanted) const
{
    const Event& e = parser_->events[parser_->next - 1];
    for (const auto& [name, value] : wanted) {
        value->clear();
        for (std::size_t i = 0; i < e.attributeCount; ++i) {
            if (e.attributes[i].first == name) {
                *value = e.attributes[i].second;
                break;
            }
        }
    }
}

std::string_view XmlReader::Text() const
{
    return parser_->events[parser_->next - 1].text;
}

}  // namespace catalogue
