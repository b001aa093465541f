#include "bookdata/text.h"

#include <algorithm>
#include <cstring>

namespace bookdata {

std::string_view TrimView(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

std::string Trim(std::string_view s) { return std::string(TrimView(s)); }

namespace {

// The length of the last character of `text`, walked from its start: 2 for a
// lead byte and the byte after it, else 1; 0 for the empty text, and 1 for a
// lone lead byte at the end.
std::size_t LastCharacterSize(std::string_view text)
{
    std::size_t i = 0, size = 0;
    while (i < text.size()) {
        size = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        i += size;
    }
    return size;
}

bool EndsInsideACharacter(std::string_view text)
{
    return !text.empty() && LastCharacterSize(text) == 1 && IsLeadByte(static_cast<unsigned char>(text.back()));
}

bool IsLineBreakOrEnd(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }

}  // namespace

bool IsStorableText(std::string_view text)
{
    const std::string_view t = TrimView(text);
    return t.find(kSeparator) == std::string_view::npos &&
           std::find_if(t.begin(), t.end(), IsLineBreakOrEnd) == t.end() && (t.empty() || t.back() != '^') &&
           !EndsInsideACharacter(t);
}

std::string StorableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        const bool doubledCaret = n == 1 && text[i] == '^' && !out.empty() && out.back() == '^';
        if (!doubledCaret) out.append(text.substr(i, n));
        i += n;
    }
    std::replace_if(out.begin(), out.end(), IsLineBreakOrEnd, ' ');
    for (;;) {
        const std::string_view t = TrimView(out);
        const std::size_t end = static_cast<std::size_t>(t.data() - out.data()) + t.size();
        if (EndsInsideACharacter(t)) {
            out.erase(end - 1, 1);
        } else if (!t.empty() && t.back() == '^') {
            const std::size_t size = LastCharacterSize(t);
            out.replace(end - size, size, size == 2 ? "?" : "");
        } else {
            return out;
        }
    }
}

std::size_t BytePos(std::string_view piece, std::string_view text)
{
    if (piece.empty() || text.empty()) return 0;
    const auto at = text.find(piece);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, from.size(), from) == 0) {
            out += to;
            i += from.size();
        } else if (IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) {
            out.append(text, i, 2);
            i += 2;
        } else {
            out += text[i++];
        }
    }
    return out;
}

int CompareBytes(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    if (n > 0) {
        const int c = std::memcmp(a.data(), b.data(), n);
        if (c != 0) return c < 0 ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t at = line.find(kSeparator);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos) return fields;
        line.remove_prefix(at + kSeparator.size());
    }
}

}  // namespace bookdata
