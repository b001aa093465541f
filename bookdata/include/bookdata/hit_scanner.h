// Fast byte scans over a read buffer, for searching large text files.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// Finds a fixed run of bytes the way grep -F does: candidates are the places
// where the needle's first and last bytes both occur, tested 16 at a time;
// only those are compared in full.
class ByteSearcher {
public:
    explicit ByteSearcher(std::string_view needle);

    // First occurrence of the needle in [begin, end); `end` when there is
    // none, and always for the empty needle.
    const char* Find(const char* begin, const char* end) const;

private:
    std::string needle_;
};

// First Ctrl-Z, or carriage return not followed by a line feed, in
// [begin, end); `end` when there is none. A carriage return at end - 1 counts.
const char* FindLoneCrOrCtrlZ(const char* begin, const char* end);

}  // namespace bookdata
