// Code page 936 (the program's files) <-> UTF-8 (MARC records).
#pragma once

#include <string>
#include <string_view>

namespace marc {

// A character that code page 936 cannot hold becomes "?"; so do bytes that
// are no UTF-8. Adds the number of such characters to `*replaced`.
std::string Utf8ToGbk(std::string_view utf8, std::size_t* replaced = nullptr);

// A byte that starts no character becomes "?".
std::string GbkToUtf8(std::string_view gbk);

std::string Latin1ToUtf8(std::string_view latin1);

}  // namespace marc
