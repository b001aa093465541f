// Code page 936 as Windows has it, on every system, so that a text reads and
// writes back the same everywhere: the characters of its double bytes and
// the codes of the characters of the basic plane. The tables are made on
// first use, from the system's own converter.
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

// Appends the bytes of `c` in code page 936; "?" and false when it has none.
bool AppendCp936(std::string& out, char16_t c);

}  // namespace bookdata
