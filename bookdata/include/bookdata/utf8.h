// Text is code page 936 (GBK) in files, in the store, wherever bookdata
// applies the holdings file's byte rules and in the window's commands, which
// hand typed texts on to the store as they will be kept; it is Unicode
// (UTF-8, or UTF-16 in Qt) on the screen (the widget kit converts at its
// controls), in the team, the catalogue's cells and every error's message.
// This header is where one becomes the other, on every system.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// Each character as AppendCp936 writes it (a Latin letter with a diacritic
// that code page 936 lacks as its base letter, a combining mark as nothing,
// "?" for what has neither), but a letter and a combining mark that code
// page 936 holds as one character (e and U+0301) as that character. Bytes
// that are no UTF-8 become "?" as well. Adds the number of "?" to
// `*replaced`. For texts from MARC records, catalogues and the team.
std::string Utf8ToGbk(std::string_view utf8, std::size_t* replaced = nullptr);

// Each character's own code in code page 936, and "?" for one it lacks (a
// character outside the basic plane, or half of one, is one "?"): what the
// window writes for what is typed, with no letter changed for another.
std::string Utf16ToGbk(std::u16string_view text);

// The one way code page 936 is read, everywhere. A byte below 0x80 is
// itself; 0x80 is the euro sign and 0xFF U+F8F5, as Windows reads them (and
// both are written back as those bytes); a lead byte (0x81-0xFE) and a trail
// byte (0x40-0xFE but 0x7F) are the character of the pair. A lead byte at
// the end, or before a byte that cannot trail it (NUL, any byte below 0x40,
// 0x7F, 0xFF), starts no character: it becomes one "?" and the byte after it
// is read again on its own, so that a separator, a quote or a line end after
// a broken character stays what it is. "?" rather than U+FFFD because what is
// read goes back into code page 936 (the store, the exports), which has no
// U+FFFD and would write "?" for it anyway.
struct GbkCharacter {
    char16_t character;  // "?" for a byte that starts no character
    unsigned char size;  // 1 or 2 bytes
    bool bad;            // the byte at `at` starts no character
};
GbkCharacter ReadGbkCharacter(std::string_view gbk, std::size_t at);

// The whole text read as ReadGbkCharacter reads it. Adds the number of
// bytes that started no character to `*replaced`.
std::string GbkToUtf8(std::string_view gbk, std::size_t* replaced = nullptr);

std::string Latin1ToUtf8(std::string_view latin1);

// Appends the character `c` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace bookdata
