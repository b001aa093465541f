#include "marc/record.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace marc {

namespace {

constexpr char kFieldEnd = 0x1e;
constexpr char kRecordEnd = 0x1d;
constexpr char kSubfieldMark = 0x1f;

bool Number(std::string_view text, std::size_t& value)
{
    value = 0;
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

bool IsControlTag(std::string_view tag) { return tag.size() == 3 && tag[0] == '0' && tag[1] == '0'; }

// Compared byte by byte: a call to memcmp costs more for three characters.
bool HasTag(const Field& field, std::string_view tag)
{
    if (field.tag.size() != tag.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if (field.tag[i] != tag[i]) return false;
    }
    return true;
}

constexpr char kLengths[] = "its leader gives other lengths";
constexpr char kDirectory[] = "its directory does not match its fields";

// Checks the leader and the directory against the data and calls
// `onField(tag, text)` for each field in turn (its text without the field
// terminator); returns what does not hold together, or null.
template <typename OnField>
const char* WalkIso2709(std::string_view bytes, OnField onField)
{
    std::size_t length = 0, base = 0;
    if (bytes.size() < 26 || !Number(bytes.substr(0, 5), length) || length != bytes.size() ||
        !Number(bytes.substr(12, 5), base) || base < 25 || base >= length || bytes[base - 1] != kFieldEnd ||
        bytes[length - 1] != kRecordEnd)
        return kLengths;
    // Entry: tag, field length, start; widths from the leader, 4 and 5 as
    // nearly every record says.
    const std::size_t lengthWidth = bytes[20] >= '1' && bytes[20] <= '9' ? static_cast<std::size_t>(bytes[20] - '0') : 4;
    const std::size_t startWidth = bytes[21] >= '1' && bytes[21] <= '9' ? static_cast<std::size_t>(bytes[21] - '0') : 5;
    const std::size_t entryWidth = 3 + lengthWidth + startWidth;
    if ((base - 1 - 24) % entryWidth != 0) return kDirectory;
    // The fields fill the data up to the record's end: a leader that claims
    // more (and takes in the next record) is caught here.
    std::size_t dataEnd = base;
    for (std::size_t at = 24; at + 1 < base; at += entryWidth) {
        std::size_t size = 0, start = 0;
        if (!Number(bytes.substr(at + 3, lengthWidth), size) || !Number(bytes.substr(at + 3 + lengthWidth, startWidth), start))
            return kDirectory;
        if (size == 0 || base + start + size > length - 1 || bytes[base + start + size - 1] != kFieldEnd)
            return kDirectory;
        dataEnd = std::max(dataEnd, base + start + size);
        onField(bytes.substr(at, 3), bytes.substr(base + start, size - 1));
    }
    return dataEnd == length - 1 ? nullptr : kLengths;
}

// One field's text into `field`; false for a data field without a subfield
// to keep. A data field's odd layout is named in `*odd`.
bool ReadField(std::string_view tag, std::string_view text, Field& field, std::vector<std::string>* odd)
{
    field.tag.assign(tag);
    field.indicators.clear();
    field.data.clear();
    if (IsControlTag(tag)) {
        field.data.assign(text);
        field.subfields.clear();
        return true;
    }
    std::size_t kept = 0;
    const std::size_t first = text.find(kSubfieldMark);
    for (std::size_t at = first; at != std::string_view::npos;) {
        const std::size_t next = text.find(kSubfieldMark, at + 1);
        const std::string_view subfield = text.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        if (!subfield.empty()) {
            if (kept == field.subfields.size()) field.subfields.emplace_back();
            field.subfields[kept].code = subfield[0];
            field.subfields[kept++].value.assign(subfield.substr(1));
        }
        at = next;
    }
    field.subfields.resize(kept);
    // Before the first subfield stand the two indicators, and nothing else.
    const std::string_view head = text.substr(0, first);
    field.indicators.assign(head.substr(0, 2));
    if (head.size() == 2) return true;
    field.indicators.resize(2, ' ');
    std::string what;
    if (first == std::string_view::npos)
        what = head.size() < 2 ? "is shorter than its two indicators" : "has no subfields";
    else if (head.size() < 2)
        what = "lacks its indicators";
    else
        what = "has " + std::to_string(head.size() - 2) + " stray bytes before its first subfield";
    if (odd) odd->push_back("field " + std::string(tag) + " " + what);
    return first != std::string_view::npos;
}

}  // namespace

const char* Iso2709Fault(std::string_view bytes)
{
    return WalkIso2709(bytes, [](std::string_view, std::string_view) {});
}

bool ParseIso2709(std::string_view bytes, Record& record, std::vector<std::string>* odd)
{
    record.leader.assign(bytes.substr(0, 24));
    std::size_t used = 0;
    const char* fault = WalkIso2709(bytes, [&](std::string_view tag, std::string_view text) {
        if (used == record.fields.size()) record.fields.emplace_back();
        used += ReadField(tag, text, record.fields[used], odd);
    });
    record.fields.resize(used);
    return fault == nullptr;
}

std::string_view Record::First(std::string_view tag, char code) const
{
    for (const Field& field : fields) {
        if (!HasTag(field, tag)) continue;
        for (const Subfield& subfield : field.subfields) {
            if (subfield.code == code && !subfield.value.empty()) return subfield.value;
        }
    }
    return {};
}

std::vector<std::string> Record::All(std::string_view tag, char code) const
{
    std::vector<std::string> values;
    for (const Field& field : fields) {
        if (!HasTag(field, tag)) continue;
        for (const Subfield& subfield : field.subfields) {
            if (subfield.code == code) values.push_back(subfield.value);
        }
    }
    return values;
}

std::size_t Record::Count(std::string_view tag) const
{
    std::size_t n = 0;
    for (const Field& field : fields) n += HasTag(field, tag);
    return n;
}

std::string_view Record::Linked(std::string_view tag, char code) const
{
    const std::string link = std::string(tag) + "-";
    for (const Field& field : fields) {
        if (!HasTag(field, "880")) continue;
        bool linked = false;
        for (const Subfield& subfield : field.subfields) {
            if (subfield.code == '6') linked = subfield.value.compare(0, link.size(), link) == 0;
        }
        if (!linked) continue;
        for (const Subfield& subfield : field.subfields) {
            if (subfield.code == code && !subfield.value.empty()) return subfield.value;
        }
    }
    return {};
}

std::string MakeIso2709(std::string leader, const std::vector<std::pair<std::string, std::string>>& fields)
{
    std::string directory, data;
    for (const auto& [tag, text] : fields) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%.3s%04zu%05zu", tag.c_str(), text.size() + 1, data.size());
        directory += entry;
        data += text + static_cast<char>(kFieldEnd);
    }
    directory += kFieldEnd;
    const std::size_t base = 24 + directory.size(), length = base + data.size() + 1;
    char number[16];
    std::snprintf(number, sizeof number, "%05zu", length);
    leader.replace(0, 5, number, 5);
    std::snprintf(number, sizeof number, "%05zu", base);
    leader.replace(12, 5, number, 5);
    return leader + directory + data + kRecordEnd;
}

bool LooksUnimarc(const Record& record) { return record.Count("200") > 0 && record.Count("245") == 0; }

bool IsUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        // Runs of ASCII eight bytes at a time.
        for (std::uint64_t word = 0; i + 8 <= bytes.size(); i += 8) {
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080u) break;
        }
        if (i == bytes.size()) break;
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        std::size_t more = 0;
        if (c >= 0xc2 && c <= 0xdf)
            more = 1;
        else if (c >= 0xe0 && c <= 0xef)
            more = 2;
        else if (c >= 0xf0 && c <= 0xf4)
            more = 3;
        else if (c >= 0x80)
            return false;
        if (i + more >= bytes.size() && more > 0) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xc0) != 0x80) return false;
        }
        i += more + 1;
    }
    return true;
}

}  // namespace marc
