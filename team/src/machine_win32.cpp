/*
 * Gives MachineName from the Windows computer name, converted by hand from UTF-16 to UTF-8; an
 * empty string when the system call fails.
 */
#include <windows.h>

#include "folder_mark.h"

namespace team {

std::string MachineName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Going in, the size counts the terminating zero; coming back, it is the length without it,
    // which is what the loop below relies on.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size)) return {};
    std::string utf8;
    for (DWORD i = 0; i < size; ++i) {
        const wchar_t c = name[i];
        // One, two or three bytes by the size of the code unit: 张 (0x5f20) takes the last branch
        // and becomes e5 bc a0.
        if (c < 0x80) utf8 += static_cast<char>(c);
        else if (c < 0x800) utf8 += {static_cast<char>(0xc0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3f))};
        else
            utf8 += {static_cast<char>(0xe0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3f)),
                     static_cast<char>(0x80 | (c & 0x3f))};
    }
    return utf8;
}

}  // namespace team
