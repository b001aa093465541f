#include "byte_search.h"

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bookdata {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = 26;
}  // namespace

ByteSearcher::ByteSearcher(std::string_view needle) : needle_(needle) {}

const char* ByteSearcher::Find(const char* begin, const char* end) const
{
    const std::size_t n = needle_.size();
    if (n == 0 || static_cast<std::size_t>(end - begin) < n) return end;
    if (n == 1) {
        const void* hit = std::memchr(begin, needle_[0], static_cast<std::size_t>(end - begin));
        return hit ? static_cast<const char*>(hit) : end;
    }
    const char first = needle_.front();
    const char last = needle_.back();
    const char* inner = needle_.data() + 1;
    const std::size_t innerSize = n - 2;
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i firstBytes = _mm_set1_epi8(first);
    const __m128i lastBytes = _mm_set1_epi8(last);
    while (static_cast<std::size_t>(end - p) >= 16 + n - 1) {
        const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 1));
        unsigned candidates = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, firstBytes), _mm_cmpeq_epi8(atLast, lastBytes))));
        while (candidates != 0) {
            const char* start = p + __builtin_ctz(candidates);
            if (std::memcmp(start + 1, inner, innerSize) == 0) return start;
            candidates &= candidates - 1;
        }
        p += 16;
    }
#endif
    for (const char* lastStart = end - n; p <= lastStart; ++p) {
        if (p[0] == first && p[n - 1] == last && std::memcmp(p + 1, inner, innerSize) == 0) return p;
    }
    return end;
}

const char* FindLoneCrOrCtrlZ(const char* begin, const char* end)
{
    const char* p = begin;
#if defined(__SSE2__)
    const __m128i crs = _mm_set1_epi8(kCr);
    const __m128i lfs = _mm_set1_epi8(kLf);
    const __m128i ctrlZs = _mm_set1_epi8(kCtrlZ);
    while (end - p >= 17) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lfs), _mm_cmpeq_epi8(here, crs));
        const unsigned found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(loneCr, _mm_cmpeq_epi8(here, ctrlZs))));
        if (found != 0) return p + __builtin_ctz(found);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        if (*p == kCtrlZ) return p;
        if (*p == kCr && (p + 1 == end || p[1] != kLf)) return p;
    }
    return end;
}

}  // namespace bookdata
