// Text rules on code page 936 byte strings: no conversion, no case folding.
// A double-byte character has a lead byte of 129 to 254.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bookdata {

// The field separator of the holdings file and the selection store.
inline constexpr std::string_view kSeparator = "^^";

inline bool IsLeadByte(unsigned char c) { return c >= 129 && c <= 254; }

// False for a field whose trimmed text would break its record: it holds
// "^^", CR, LF or Ctrl-Z (which ends a text file), or ends with "^" or with a
// lone lead byte (either would join the separator after it one byte early).
bool IsStorableText(std::string_view text);

// The field made storable with the least change: CR, LF and Ctrl-Z become
// blanks, a "^" right after a "^" goes, and so does a "^" or a lone lead
// byte ending the trimmed text; a double-byte character ending it in "^"
// becomes "?". IsStorableText holds for the result.
std::string StorableText(std::string_view text);

// The fields of a line, split at every "^^"; a line without one is one field.
std::vector<std::string_view> SplitFields(std::string_view line);

// Removes every byte of code 0 to 32 from both ends.
std::string Trim(std::string_view s);
std::string_view TrimView(std::string_view s);

// First position (from 1) of `piece` in `text`, byte by byte; 0 when it does
// not occur or either text is empty. A match may start inside a character.
std::size_t BytePos(std::string_view piece, std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right, matching only
// where a character begins.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Byte by byte as unsigned values; a text sorts before the longer texts it
// begins. Negative, zero or positive.
int CompareBytes(std::string_view a, std::string_view b);

}  // namespace bookdata
