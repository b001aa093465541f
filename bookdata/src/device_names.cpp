#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "bookdata/file.h"

namespace bookdata {

namespace {

bool IsDeviceName(std::string_view part)
{
    // The name before any extension, blanks after it not counted.
    std::string base(part.substr(0, part.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
    static const std::array<std::string_view, 6> kDevices = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end()) return true;
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
           base[3] <= '9';
}

}  // namespace

bool NamesWindowsDevice(std::string_view path)
{
    for (std::size_t begin = 0; begin <= path.size();) {
        const std::size_t end = std::min(path.find_first_of("\\/:", begin), path.size());
        if (IsDeviceName(path.substr(begin, end - begin))) return true;
        begin = end + 1;
    }
    return false;
}

}  // namespace bookdata
