// Book numbers as typed or as written in a holdings file, brought into the
// thirteen-digit form every lookup compares with.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace bookdata {

// True when every byte is a digit 0-9; true for the empty text.
bool IsAllDigits(std::string_view text);

// A ten-character ISBN (hyphens removed; nine digits and any tenth byte)
// becomes "978", its nine digits and a new check digit; thirteen digits stay
// as they are; anything else comes back trimmed.
std::string NormalizeIsbn(std::string_view typed);

// A book number's thirteen digits.
using Isbn13 = std::array<char, 13>;

// The thirteen digits a book number written in a holdings file stands for:
// its hyphens, blanks and control characters (bytes 0 to 32) left out, ten
// characters (nine digits and any tenth byte, so a wrong or lower-case old
// check character does no harm) become what NormalizeIsbn makes of them and
// thirteen digits stay. Nothing when what is left is neither.
std::optional<Isbn13> Isbn13Of(std::string_view written);

// What a typed book number's check digit says. Ten characters (hyphens
// removed, blanks around trimmed: nine digits and a digit or "X") and
// thirteen digits carry one; anything else is None.
enum class CheckDigit { None, Right, Wrong };
CheckDigit IsbnCheckDigit(std::string_view typed);

}  // namespace bookdata
