// The text-file and record rules read plainly, byte by byte, to compare the
// readers with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// The lines of a text file: a line ends at LF, every CR is left out, and a
// Ctrl-Z at the start of a line ends the file (elsewhere it is a byte of its
// line).
inline std::vector<std::string> ReferenceLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (const char c : bytes) {
        if (c == 26 && !open) break;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open = false;
            continue;
        }
        open = true;
        if (c != '\r') line += c;
    }
    if (open) lines.push_back(std::move(line));
    return lines;
}

// The texts between the "^^" separators of a line, found left to right.
inline std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (std::size_t at; (at = line.find("^^")) != std::string_view::npos; line.remove_prefix(at + 2))
        fields.push_back(line.substr(0, at));
    fields.push_back(line);
    return fields;
}

// Everything from field `n` (counted from 0) to the end of the line.
inline std::string_view FromField(std::string_view line, const std::vector<std::string_view>& fields, std::size_t n)
{
    return line.substr(static_cast<std::size_t>(fields[n].data() - line.data()));
}

inline std::string TrimControls(std::string_view s)
{
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
    return std::string(s);
}

// A price of exactly 4 bytes gets one blank in front.
inline std::string PaddedPrice(std::string_view price)
{
    return (price.size() == 4 ? " " : "") + std::string(price);
}

// A count of 1 byte gets two blanks in front, of 2 bytes one.
inline std::string PaddedCount(std::string_view count)
{
    return std::string(count.size() == 1 ? 2 : count.size() == 2 ? 1 : 0, ' ') + std::string(count);
}

}  // namespace fuzz
