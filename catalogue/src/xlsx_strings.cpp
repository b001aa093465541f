/*
 * Reads a workbook's shared strings into one long buffer, with the end offset of each string kept
 * beside it. Cells refer to a string by its position, so every <si> must add exactly one entry, in
 * order, even when it is empty. Limits on count and bytes are enforced as the strings come in.
 */
#include "catalogue/errors.h"
#include "catalogue/xlsx.h"
#include "catalogue/xml.h"

namespace catalogue {

namespace {
const std::string kBytesLimit = "共享字符串超过 " + std::to_string(kMaxSharedStringBytes >> 20) + " MiB";
}

void SharedStrings::Add(std::string_view text)
{
    if (ends_.size() >= kMaxSharedStrings)
        throw TooLarge("共享字符串超过 " + std::to_string(kMaxSharedStrings) + " 条");
    // The buffer never exceeds the limit, so the subtraction can't wrap.
    if (text.size() > kMaxSharedStringBytes - text_.size()) throw TooLarge(kBytesLimit);
    text_.append(text);
    ends_.push_back(text_.size());
}

// The view points into the shared buffer and holds only until the next Add, which may move it.
std::string_view SharedStrings::At(std::size_t index) const
{
    if (index >= ends_.size()) return {};
    // After adding "ab", "" and "cde" the ends are 2, 2 and 5, so index 2 starts at 2 and is 3
    // long.
    const std::uint64_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(text_).substr(begin, ends_[index] - begin);
}

void ReadSharedStrings(ByteSource& part, SharedStrings& strings)
{
    XmlReader xml(part, "共享字符串");
    std::string text;
    int phonetic = 0;  // inside <rPh> (or <phoneticPr>)
    bool inText = false, inItem = false;
    while (xml.Next()) {
        switch (xml.Type()) {
            case XmlReader::Node::Start: {
                const std::string_view name = xml.Name();
                if (name == "si") {
                    text.clear();
                    inItem = !xml.Empty();
                    if (!inItem) strings.Add({});
                } else if (name == "rPh") {
                    if (!xml.Empty()) ++phonetic;
                } else if (name == "t") {
                    inText = !xml.Empty();
                }
                break;
            }
            case XmlReader::Node::End: {
                const std::string_view name = xml.Name();
                if (name == "si" && inItem) {
                    // Rich text comes in several <t> runs, joined by now into one string.
                    strings.Add(text);
                    inItem = false;
                } else if (name == "rPh" && phonetic > 0) {
                    --phonetic;
                } else if (name == "t") {
                    inText = false;
                }
                break;
            }
            case XmlReader::Node::Text:
                if (inItem && inText && phonetic == 0) {
                    // Checked while gathering, so that a single huge item is stopped before it
                    // reaches Add.
                    if (text.size() + xml.Text().size() > kMaxSharedStringBytes) throw TooLarge(kBytesLimit);
                    text.append(xml.Text());
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace catalogue
