// Code page 936 as Windows has it, on every system, so that a text reads and
// writes back the same everywhere: the characters of its double bytes and
// the codes of the characters of the basic plane, and what is written for a
// character it lacks. The tables are made on first use, from the system's
// own converter.
#pragma once

#include <cstdint>
#include <string>

namespace bookdata {

// The character of the double byte `lead` `trail`; 0 when it has none.
char16_t Cp936Character(unsigned char lead, unsigned char trail);

// The character of a byte of 128 or more on its own (the euro sign 0x80,
// and 0xFF); 0 for a lead byte.
char16_t Cp936SingleByte(unsigned char byte);

// The code of `c` in code page 936: below 0x100 one byte, else two with the
// lead byte high; 0 when code page 936 has no such character.
std::uint16_t Cp936Code(char16_t c);

// Appends the bytes of `c` in code page 936. A Latin letter with a
// diacritic that code page 936 lacks is written as its base letter (Ö and
// Ø as O, Å as A, ß as ss, Æ as AE), and a combining diacritic
// (U+0300-U+036F and the like) as nothing; any other character it lacks as
// "?", and then the result is false.
bool AppendCp936(std::string& out, char16_t c);

// The character code page 936 has for `base` followed by the combining mark
// `mark` (é for e and U+0301, ǚ for ü and U+030C); 0 when it has none.
char16_t Cp936Composed(char16_t base, char16_t mark);

}  // namespace bookdata
