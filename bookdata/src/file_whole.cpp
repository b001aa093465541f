// Reading a whole file, common to every system.
#include "bookdata/file.h"

namespace bookdata {

std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t largest, bool* grew)
{
    if (grew) *grew = false;
    InFile file(path);
    if (file.Size() > largest) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    std::size_t got = 0;
    // A read may give less than asked, so this goes on until the buffer is full or the file ends
    // early; a file that shrank gives just the bytes it still had.
    while (got < bytes.size()) {
        const std::size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    char more[1];
    if (file.Read(more, 1) != 0) {
        if (grew) *grew = true;
        return std::nullopt;
    }
    return bytes;
}

}  // namespace bookdata
