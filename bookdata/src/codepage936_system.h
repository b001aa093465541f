// Where the tables of code page 936 come from: one source per system.
#pragma once

#include <functional>

namespace bookdata::detail {

// Calls `each` with every double byte that code page 936 gives a character
// of the basic plane, and that character.
void ForEachCp936Pair(const std::function<void(unsigned char lead, unsigned char trail, char16_t character)>& each);

}  // namespace bookdata::detail
