// A streaming XML reader over a ByteSource: libxml2's SAX2 push parser fed
// a piece at a time, its events handed out one by one. No network, no
// document type (a part with one is refused as broken). Names are local
// names, without a prefix. Memory stays within a piece's events.
#pragma once

#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/source.h"

namespace catalogue {

class XmlReader {
public:
    enum class Node { Start, End, Text, Other };

    // `part` names the part in messages (UTF-8).
    XmlReader(ByteSource& source, std::string part);
    ~XmlReader();
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Moves to the next node; false at the end of the document. Raises
    // CatalogueError for XML that is not well-formed, and passes on what the
    // source raised.
    bool Next();

    Node Type() const { return type_; }
    // An element's local name.
    std::string_view Name() const;
    // False: every Start has its End, also "<c r='A1'/>".
    bool Empty() const { return false; }
    // The attribute of that local name of the current element; empty when none.
    std::string Attribute(const char* name) const;
    // Several at once: each `wanted` name's value into its string (cleared
    // first; left empty when the element has no such attribute).
    void Attributes(std::initializer_list<std::pair<const char*, std::string*>> wanted) const;
    // The text of a Text node.
    std::string_view Text() const;

    struct Parser;

private:
    std::unique_ptr<Parser> parser_;
    std::string part_;
    Node type_ = Node::Other;
};

}  // namespace catalogue
