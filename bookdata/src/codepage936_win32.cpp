// Code page 936 from the system's own tables.
#include <windows.h>

#include "codepage936_system.h"

namespace bookdata::detail {

void ForEachCp936Pair(const std::function<void(unsigned char lead, unsigned char trail, char16_t character)>& each)
{
    for (unsigned lead = 0x81; lead <= 0xfe; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xfe; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            wchar_t c[2] = {};
            if (::MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, c, 2) == 1)
                each(static_cast<unsigned char>(lead), static_cast<unsigned char>(trail), static_cast<char16_t>(c[0]));
        }
    }
}

}  // namespace bookdata::detail
