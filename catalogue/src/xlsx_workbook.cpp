/*
 * Opens a workbook's zip archive and follows its relationships from the root to the workbook, and
 * from there to the sheets, shared strings and styles. The strings, styles and date system must be
 * known before the first sheet is read, as cells are converted while they stream past. Each sheet
 * gets its own TableReader, and all of them feed one collector. At least one sheet must have
 * headings.
 */
#include <map>
#include <set>

#include "catalogue/errors.h"
#include "catalogue/table.h"
#include "catalogue/xlsx.h"
#include "catalogue/xml.h"
#include "catalogue/zip.h"

namespace catalogue {

namespace {

struct Relationship {
    std::string type;    // the last part of its type URI: "worksheet", "sharedStrings", ...
    std::string target;  // the part's name in the archive
};

// `target` relative to the folder of `from` ("xl/workbook.xml"), or absolute.
std::string Resolve(const std::string& from, std::string_view target)
{
    // Names in the archive have no leading slash.
    if (target.starts_with('/')) return std::string(target.substr(1));
    std::string folder = from.substr(0, from.rfind('/') + 1);
    while (target.starts_with("../")) {
        target.remove_prefix(3);
        // From "xl/workbook.xml", "../custom/a.xml" takes "xl/" to "" and gives "custom/a.xml".
        // Further "../" steps stay at the root.
        if (!folder.empty()) folder.pop_back();
        folder.resize(folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/') + 1);
    }
    return folder + std::string(target);
}

// The relationships of part `from` by id; none when it has no .rels part.
std::map<std::string, Relationship> Relationships(ZipArchive& zip, const std::string& from)
{
    const std::size_t slash = from.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : from.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? from : from.substr(slash + 1);
    std::map<std::string, Relationship> relationships;
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; for the empty name, which stands
    // for the archive itself, "_rels/.rels".
    const std::string name = zip.Find(folder + "_rels/" + base + ".rels");
    if (name.empty()) return relationships;
    auto part = zip.Open(name);
    XmlReader xml(*part, name);
    std::string id, type, target, mode;
    while (xml.Next()) {
        if (xml.Type() != XmlReader::Node::Start || xml.Name() != "Relationship") continue;
        xml.Attributes({{"Id", &id}, {"Type", &type}, {"Target", &target}, {"TargetMode", &mode}});
        // An external target lies outside the archive and can't be resolved to a part.
        if (mode == "External") continue;
        // Only the last part of the type is kept, so that differing URI prefixes compare equal.
        relationships[id] = {type.substr(type.rfind('/') + 1), Resolve(from, target)};
    }
    return relationships;
}

// First in the order of the ids, not of the file; empty when there is none of that type.
std::string FirstOfType(const std::map<std::string, Relationship>& relationships, std::string_view type)
{
    for (const auto& [id, r] : relationships) {
        if (r.type == type) return r.target;
    }
    return {};
}

struct Sheet {
    std::string name;
    std::string part;
};

}  // namespace

void ReadXlsx(std::string_view bytes, Collector& collector)
{
    ZipArchive zip(bytes);
    std::string workbook = FirstOfType(Relationships(zip, ""), "officeDocument");
    // Without a relationship to go by, the usual place is tried.
    workbook = zip.Find(workbook.empty() ? "xl/workbook.xml" : workbook);
    if (workbook.empty()) throw NotACatalogue();
    const auto relationships = Relationships(zip, workbook);

    std::vector<Sheet> sheets;
    CellStyles styles;
    {
        auto part = zip.Open(workbook);
        XmlReader xml(*part, "工作簿");
        std::string name, id;
        std::uint64_t sheetCount = 0;
        while (xml.Next()) {
            if (xml.Type() != XmlReader::Node::Start) continue;
            if (xml.Name() == "sheet") {
                // Every sheet tag counts, also those of other types that are passed over below.
                if (++sheetCount > kMaxSheets) throw TooLarge("工作簿超过 " + std::to_string(kMaxSheets) + " 个工作表");
                xml.Attributes({{"name", &name}, {"id", &id}});
                const auto found = relationships.find(id);
                // Chart sheets and the like have no cells and are passed over. A worksheet whose
                // part is not in the archive is kept with an empty name, and reported when its
                // turn comes.
                if (found != relationships.end() && found->second.type == "worksheet")
                    sheets.push_back({name, zip.Find(found->second.target)});
            } else if (xml.Name() == "workbookPr") {
                const std::string date1904 = xml.Attribute("date1904");
                styles.date1904 = date1904 == "1" || date1904 == "true";
            }
        }
    }

    SharedStrings strings;
    if (const std::string part = zip.Find(FirstOfType(relationships, "sharedStrings")); !part.empty())
        ReadSharedStrings(*zip.Open(part), strings);
    if (const std::string part = zip.Find(FirstOfType(relationships, "styles")); !part.empty())
        ReadStyles(*zip.Open(part), styles);

    bool found = false;
    std::set<std::string> read;
    for (const Sheet& sheet : sheets) {
        // Sheets listed earlier have been read into the collector by then.
        if (sheet.part.empty()) throw BrokenFile("缺少工作表“" + sheet.name + "”");
        // Sheets listed twice over one part are read once.
        if (!read.insert(sheet.part).second) continue;
        TableReader table(collector, sheet.name);
        // The result of Take goes back to ReadSheet as the width wanted, which is how the reader
        // narrows or ends the sheet.
        ReadSheet(*zip.Open(sheet.part), strings, styles,
                  [&table](std::uint32_t number, const Row& row) { return table.Take(number, row); });
        table.Finish();
        found = found || table.FoundHeadings();
    }
    if (!found) throw NotACatalogue();
}

}  // namespace catalogue
