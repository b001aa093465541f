#include "marc/record.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace

bool ParseIso2709(std::string_view bytes, Record& record)
{
    record.leader.clear();
    record.fields.clear();
    std::size_t length = 0, base = 0;
    if (bytes.size() < 26 || !Number(bytes.substr(0, 5), length) || length != bytes.size() ||
        !Number(bytes.substr(12, 5), base) || base < 25 || base >= length || bytes[base - 1] != kFieldEnd ||
        bytes[length - 1] != kRecordEnd)
        return false;
    record.leader.assign(bytes.substr(0, 24));
    // Entry: tag, field length, start; widths from the leader, 4 and 5 as
    // nearly every record says.
    const std::size_t lengthWidth = bytes[20] >= '1' && bytes[20] <= '9' ? static_cast<std::size_t>(bytes[20] - '0') : 4;
    const std::size_t startWidth = bytes[21] >= '1' && bytes[21] <= '9' ? static_cast<std::size_t>(bytes[21] - '0') : 5;
    const std::size_t entryWidth = 3 + lengthWidth + startWidth;
    if ((base - 1 - 24) % entryWidth != 0) return false;
    // The fields fill the data up to the record's end: a leader that claims
    // more (and takes in the next record) is caught here.
    std::size_t dataEnd = base;
    for (std::size_t at = 24; at + 1 < base; at += entryWidth) {
        Field field;
        field.tag.assign(bytes.substr(at, 3));
        std::size_t size = 0, start = 0;
        if (!Number(bytes.substr(at + 3, lengthWidth), size) || !Number(bytes.substr(at + 3 + lengthWidth, startWidth), start))
            return false;
        if (size == 0 || base + start + size > length - 1 || bytes[base + start + size - 1] != kFieldEnd) return false;
        dataEnd = std::max(dataEnd, base + start + size);
        const std::string_view text = bytes.substr(base + start, size - 1);
        if (IsControlTag(field.tag)) {
            field.data.assign(text);
        } else {
            if (text.size() < 2) return false;
            field.indicators.assign(text.substr(0, 2));
            std::string_view rest = text.substr(2);
            while (!rest.empty()) {
                if (rest[0] != kSubfieldMark) return false;
                const std::size_t next = rest.find(kSubfieldMark, 1);
                const std::string_view subfield = rest.substr(1, next == std::string_view::npos ? std::string_view::npos : next - 1);
                if (!subfield.empty()) field.subfields.push_back({subfield[0], std::string(subfield.substr(1))});
                rest = next == std::string_view::npos ? std::string_view() : rest.substr(next);
            }
        }
        record.fields.push_back(std::move(field));
    }
    return dataEnd == length - 1;
}

std::string Record::First(std::string_view tag, char code) const
{
    for (const Field& field : fields) {
        if (field.tag != tag) continue;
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
        if (field.tag != tag) continue;
        for (const Subfield& subfield : field.subfields) {
            if (subfield.code == code) values.push_back(subfield.value);
        }
    }
    return values;
}

std::size_t Record::Count(std::string_view tag) const
{
    std::size_t n = 0;
    for (const Field& field : fields) n += field.tag == tag;
    return n;
}

std::string Record::Linked(std::string_view tag, char code) const
{
    const std::string link = std::string(tag) + "-";
    for (const Field& field : fields) {
        if (field.tag != "880") continue;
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
