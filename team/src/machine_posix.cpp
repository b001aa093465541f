/*
 * Gives MachineName from the POSIX host name, or an empty string when that cannot be had.
 */
#include <unistd.h>

#include "folder_mark.h"

namespace team {

std::string MachineName()
{
    // Zero-filled and passed one byte short, so even a truncated name ends in a zero.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace team
