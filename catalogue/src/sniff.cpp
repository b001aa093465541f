#include "catalogue/sniff.h"

#include "bookdata/holdings.h"

namespace catalogue {

namespace {

bool Digits(std::string_view s)
{
    for (const char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return !s.empty();
}

}  // namespace

FileKind Sniff(std::string_view head)
{
    if (head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06")) return FileKind::Zip;
    if (head.starts_with(std::string_view("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8))) return FileKind::Ole;
    const std::string_view firstLine = head.substr(0, head.find_first_of("\r\n"));
    if (firstLine == bookdata::HoldingsHeaderLine) return FileKind::Holdings;
    // A leader: record length, indicator and subfield code counts, base address, "45" in its entry map.
    if (head.size() >= 24 && Digits(head.substr(0, 5)) && Digits(head.substr(12, 5)) && head.substr(20, 2) == "45")
        return FileKind::Iso2709;
    std::string_view xml = head;
    if (xml.starts_with("\xef\xbb\xbf")) xml.remove_prefix(3);
    while (!xml.empty() && (xml.front() == ' ' || xml.front() == '\t' || xml.front() == '\r' || xml.front() == '\n'))
        xml.remove_prefix(1);
    if (xml.starts_with('<')) {
        for (const std::string_view element : {"<record", ":record", "<collection", ":collection"}) {
            if (xml.find(element) != std::string_view::npos) return FileKind::MarcXml;
        }
    }
    return FileKind::Text;
}

}  // namespace catalogue
