/*
 * Works out, for each cell style of a workbook, the format its dates are shown in. The custom
 * formats and the format ids of the styles are gathered first and matched only after the whole
 * part is read, so their order in the part does not matter. The resulting list is indexed by a
 * cell's style number, with an empty string for a style that shows no date.
 */
#include <charconv>
#include <cstdio>
#include <map>

#include "catalogue/xlsx.h"
#include "catalogue/xml.h"

namespace catalogue {

namespace {

int ToInt(std::string_view s, int fallback)
{
    int v = fallback;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : fallback;
}

// The built-in date formats as a Chinese Excel shows them.
std::string BuiltInDateFormat(int id)
{
    switch (id) {
        case 14:
            return "yyyy/m/d";
        case 15:
            return "d-mmm-yy";
        case 16:
            return "d-mmm";
        case 17:
            return "mmm-yy";
        case 22:
            return "yyyy/m/d h:mm";
        case 27:
        case 34:
        case 36:
        case 50:
        case 57:
            return "yyyy\"年\"m\"月\"";
        case 28:
        case 29:
        case 35:
        case 51:
        case 58:
            return "m\"月\"d\"日\"";
        case 30:
            return "m-d-yy";
        case 31:
        case 52:
        case 53:
        case 54:
            return "yyyy\"年\"m\"月\"d\"日\"";
        default:
            return {};
    }
}

// True when the code's first section shows a date: a y, m or d outside
// quotes, brackets and escapes (an "m" with no y or d is taken for minutes
// only after h).
bool IsDateFormat(std::string_view code)
{
    bool quoted = false, bracket = false, date = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            // Letters in quotes or brackets are no date codes: the d in 0"d" or in [Red]0 does not
            // count.
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The next character belongs to this one and must not be taken for a code.
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == 'y' || c == 'Y' || c == 'd' || c == 'D' || c == 'm' || c == 'M') {
            date = true;
        } else if (c == '@') {
            // A section with @ shows text, whatever letters came before it.
            return false;
        }
    }
    return date;
}

}  // namespace

void ReadStyles(ByteSource& part, CellStyles& styles)
{
    XmlReader xml(part, "样式");
    std::map<int, std::string> custom;
    bool inCellXfs = false;
    std::vector<int> formatIds;
    std::string id, code;
    while (xml.Next()) {
        if (xml.Type() == XmlReader::Node::Start) {
            const std::string_view name = xml.Name();
            if (name == "numFmt") {
                xml.Attributes({{"numFmtId", &id}, {"formatCode", &code}});
                custom[ToInt(id, -1)] = code;
            } else if (name == "cellXfs") {
                // <xf> also occurs under cellStyleXfs; counting those would shift every index.
                inCellXfs = !xml.Empty();
            } else if (name == "xf" && inCellXfs) {
                // An entry is added even for a missing or unreadable id, to keep the positions
                // right.
                formatIds.push_back(ToInt(xml.Attribute("numFmtId"), 0));
            }
        } else if (xml.Type() == XmlReader::Node::End && xml.Name() == "cellXfs") {
            inCellXfs = false;
        }
    }
    // Only the list is replaced; date1904 comes from the workbook part and is left as it was.
    styles.dateFormats.clear();
    for (const int f : formatIds) {
        const auto found = custom.find(f);
        // A format defined in the file wins over the built-in one with the same id.
        std::string format = found != custom.end() ? found->second : BuiltInDateFormat(f);
        styles.dateFormats.push_back(IsDateFormat(format) ? format : std::string());
    }
}

}  // namespace catalogue
