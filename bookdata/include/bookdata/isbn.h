// Book numbers as typed, brought into the thirteen-digit form every lookup
// compares with.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// True when every byte is a digit 0-9; true for the empty text.
bool IsAllDigits(std::string_view text);

// A ten-character ISBN (hyphens removed; nine digits and any tenth byte)
// becomes "978", its nine digits and a new check digit; thirteen digits stay
// as they are; anything else comes back trimmed.
std::string NormalizeIsbn(std::string_view typed);

// What a typed book number's check digit says. Ten characters (hyphens
// removed, blanks around trimmed: nine digits and a digit or "X") and
// thirteen digits carry one; anything else is None.
enum class CheckDigit { None, Right, Wrong };
CheckDigit IsbnCheckDigit(std::string_view typed);

}  // namespace bookdata
