// One fast pass over a read buffer of text lines, for searching large text
// files: finds a fixed run of bytes the way grep -F does, and at the same time
// the bytes that make a line's text differ from its raw bytes.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

class HitScanner {
public:
    // The next place of interest in [begin, end): the needle occurs there
    // (never for the empty needle), or, when `special`, a Ctrl-Z or a CR not
    // followed by an LF stands there (a CR at end - 1 counts). `at` is `end`
    // when there is none.
    struct Hit {
        const char* at;
        bool special;
    };

    // How many bytes are tested at a time: the widest the processor has (32
    // with AVX2, else 16 with SSE2) unless told; a width the processor
    // lacks gives way to the next narrower. The results are the same.
    enum class Width { Widest, ThirtyTwo, Sixteen, One };

    explicit HitScanner(std::string_view needle, Width width = Width::Widest);

    Hit Next(const char* begin, const char* end) const;

private:
    // Candidates are the places where the needle's first and last bytes both
    // occur, tested many at a time; only those are compared in full.
    Hit NextAvx2(const char* begin, const char* end) const;
    Hit NextSse2(const char* begin, const char* end) const;
    Hit NextScalar(const char* begin, const char* end) const;
    bool IsNeedleAt(const char* p) const;

    std::string needle_;
    Width width_;
};

}  // namespace bookdata
