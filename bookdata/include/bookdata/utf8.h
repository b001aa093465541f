// Code page 936 (the program's files) <-> UTF-8 (MARC records, the team
// server), as the window reads and writes it on every system.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// A character that code page 936 cannot hold becomes "?"; so do bytes that
// are no UTF-8. Adds the number of such characters to `*replaced`.
std::string Utf8ToGbk(std::string_view utf8, std::size_t* replaced = nullptr);

// A byte that starts no character becomes "?"; 0x80 is the euro sign.
std::string GbkToUtf8(std::string_view gbk);

std::string Latin1ToUtf8(std::string_view latin1);

// Appends the character `c` in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace bookdata
