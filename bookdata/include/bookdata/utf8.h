// Code page 936 (the program's files) <-> UTF-8 (MARC records, the team
// server), as the window reads and writes it on every system.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// Each character as AppendCp936 writes it (a Latin letter with a diacritic
// that code page 936 lacks as its base letter, a combining mark as nothing,
// "?" for what has neither), but a letter and a combining mark that code
// page 936 holds as one character (e and U+0301) as that character. Bytes
// that are no UTF-8 become "?" as well. Adds the number of "?" to
// `*replaced`.
std::string Utf8ToGbk(std::string_view utf8, std::size_t* replaced = nullptr);

// A byte that starts no character becomes "?"; 0x80 is the euro sign.
std::string GbkToUtf8(std::string_view gbk);

std::string Latin1ToUtf8(std::string_view latin1);

// Appends the character `c` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace bookdata
