// One MARC record, as read from ISO 2709 with every text in UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marc {

struct Subfield {
    char code;
    std::string value;
};

struct Field {
    std::string tag;
    std::string indicators;          // two characters; empty for a control field
    std::string data;                // a control field's text
    std::vector<Subfield> subfields;
};

struct Record {
    std::string leader;
    std::vector<Field> fields;

    // The first non-empty subfield `code` of a field `tag`; empty when none.
    std::string_view First(std::string_view tag, char code) const;
    // Every subfield `code` of every field `tag`, in order.
    std::vector<std::string> All(std::string_view tag, char code) const;
    std::size_t Count(std::string_view tag) const;
    // Subfield `code` of the 880 field linked to field `tag` ($6 "tag-nn").
    std::string_view Linked(std::string_view tag, char code) const;
    // The record's type (leader position 6), or a blank.
    char Type() const { return leader.size() > 6 ? leader[6] : ' '; }
};

// Why `bytes` are no whole ISO 2709 record ("its leader gives other
// lengths", "its directory does not match its fields"); null for a record.
// The leader and the directory are checked, not what the fields hold.
const char* Iso2709Fault(std::string_view bytes);

// Parses one ISO 2709 record: leader, directory, fields (reusing the
// record's storage). False when Iso2709Fault names a fault. A data field
// without the layout of one is read as far as it goes, its subfields after
// any stray bytes, and left out when it has none; each is named in `*odd`
// ("field 650 has no subfields").
bool ParseIso2709(std::string_view bytes, Record& record, std::vector<std::string>* odd = nullptr);

// An ISO 2709 record of `fields` (tag, text), where a data field's text is
// its indicators and its "\x1f"-marked subfields; the record's length and
// base address are filled into `leader`.
std::string MakeIso2709(std::string leader, const std::vector<std::pair<std::string, std::string>>& fields);

// True for a UNIMARC record: a title field 200 and no MARC 21 title 245.
bool LooksUnimarc(const Record& record);

// True for bytes that are valid UTF-8.
bool IsUtf8(std::string_view bytes);

}  // namespace marc
