/*
 * Finds the first place in a byte range where either the needle starts or a special byte stands: a
 * Ctrl-Z, or a CR without an LF after it. The constructor settles the block width the processor
 * can take, and Next picks the matching loop. Each wider loop passes the rest that is too short
 * for its blocks to the next narrower one, down to the byte-by-byte loop, so the width changes the
 * speed but not the hit. A hit is the position and whether it is special; `end` with false means
 * nothing was found.
 */
#include "bookdata/hit_scanner.h"

#include <cstddef>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define BOOKDATA_X86 1
#endif

namespace bookdata {

namespace {
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = 26;

// Blocks are tested as long as the needle's last byte, the byte after each
// position and the whole block lie before `end`.
bool BlockFits(const char* p, const char* end, std::size_t width, std::size_t needleSize)
{
    // With a width of 16 and a needle of 5, the load at offset 4 ends at byte 20, so 20 bytes must
    // be left. With a needle of 0 or 1 it is 17, for the byte after the last position.
    const std::size_t reach = width + (needleSize > 1 ? needleSize - 1 : 1);
    return static_cast<std::size_t>(end - p) >= reach;
}
}  // namespace

namespace {

HitScanner::Width Available(HitScanner::Width width)
{
#if defined(BOOKDATA_X86)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Without AVX2 the widest request falls back to 16, which every x86-64 processor can do.
    // Narrower requests are kept as they are.
    if (width == HitScanner::Width::Widest || width == HitScanner::Width::ThirtyTwo)
        return avx2 ? HitScanner::Width::ThirtyTwo : HitScanner::Width::Sixteen;
    return width;
#else
    (void)width;
    return HitScanner::Width::One;
#endif
}

}  // namespace

HitScanner::HitScanner(std::string_view needle, Width width) : needle_(needle), width_(Available(width)) {}

// Compares all but the first byte, which the callers have matched already. The needle must not be
// empty, or the length would wrap round, and all its bytes must lie before the range's end.
bool HitScanner::IsNeedleAt(const char* p) const
{
    return std::memcmp(p + 1, needle_.data() + 1, needle_.size() - 1) == 0;
}

HitScanner::Hit HitScanner::Next(const char* begin, const char* end) const
{
#if defined(BOOKDATA_X86)
    if (width_ == Width::ThirtyTwo) return NextAvx2(begin, end);
    if (width_ == Width::Sixteen) return NextSse2(begin, end);
#endif
    return NextScalar(begin, end);
}

HitScanner::Hit HitScanner::NextScalar(const char* p, const char* end) const
{
    const std::size_t n = needle_.size();
    for (; p < end; ++p) {
        // Tested before the needle, so a special byte wins where both begin. A CR as the very last
        // byte counts as lone.
        if (*p == kCtrlZ || (*p == kCr && (p + 1 == end || p[1] != kLf))) return {p, true};
        if (n != 0 && static_cast<std::size_t>(end - p) >= n && *p == needle_.front() && IsNeedleAt(p)) {
            return {p, false};
        }
    }
    return {end, false};
}

#if defined(BOOKDATA_X86)

__attribute__((target("avx2"))) HitScanner::Hit HitScanner::NextAvx2(const char* p, const char* end) const
{
    const std::size_t n = needle_.size();
    const std::size_t lastOffset = n > 0 ? n - 1 : 0;
    const __m256i firsts = _mm256_set1_epi8(n > 0 ? needle_.front() : 0);
    const __m256i lasts = _mm256_set1_epi8(n > 0 ? needle_.back() : 0);
    const __m256i crs = _mm256_set1_epi8(kCr);
    const __m256i lfs = _mm256_set1_epi8(kLf);
    const __m256i ctrlZs = _mm256_set1_epi8(kCtrlZ);
    // Without this an empty needle would take zero bytes for candidates and reach IsNeedleAt,
    // which cannot handle it.
    const unsigned useCandidates = n > 0 ? 0xffffffffu : 0u;
    for (; BlockFits(p, end, 32, n); p += 32) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i atLast = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + lastOffset));
        // A candidate has the needle's first and last byte at the right distance: for `abcd` an
        // `a` with a `d` three further on. This spares most full comparisons.
        const __m256i candidates =
            _mm256_and_si256(_mm256_cmpeq_epi8(here, firsts), _mm256_cmpeq_epi8(atLast, lasts));
        // andnot inverts its first operand: no LF next, and a CR here.
        const __m256i loneCr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lfs), _mm256_cmpeq_epi8(here, crs));
        const __m256i special = _mm256_or_si256(loneCr, _mm256_cmpeq_epi8(here, ctrlZs));
        const unsigned candidateBits = static_cast<unsigned>(_mm256_movemask_epi8(candidates)) & useCandidates;
        const unsigned specialBits = static_cast<unsigned>(_mm256_movemask_epi8(special));
        // Bit i stands for p + i, and the lowest is taken first, so the earliest hit is returned.
        // From binary 10100 comes position 2; events & (events - 1) then leaves 10000, position 4.
        for (unsigned events = candidateBits | specialBits; events != 0; events &= events - 1) {
            const unsigned bit = events & (0u - events);
            const char* at = p + __builtin_ctz(events);
            if (specialBits & bit) return {at, true};
            if (IsNeedleAt(at)) return {at, false};
        }
    }
    return NextSse2(p, end);
}

HitScanner::Hit HitScanner::NextSse2(const char* p, const char* end) const
{
    const std::size_t n = needle_.size();
    const std::size_t lastOffset = n > 0 ? n - 1 : 0;
    // The empty needle has no candidates: its candidate bits are cleared.
    const __m128i firsts = _mm_set1_epi8(n > 0 ? needle_.front() : 0);
    const __m128i lasts = _mm_set1_epi8(n > 0 ? needle_.back() : 0);
    const __m128i crs = _mm_set1_epi8(kCr);
    const __m128i lfs = _mm_set1_epi8(kLf);
    const __m128i ctrlZs = _mm_set1_epi8(kCtrlZ);
    const unsigned useCandidates = n > 0 ? 0xffffu : 0u;
    for (; BlockFits(p, end, 16, n); p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lastOffset));
        const __m128i candidates = _mm_and_si128(_mm_cmpeq_epi8(here, firsts), _mm_cmpeq_epi8(atLast, lasts));
        const __m128i loneCr = _mm_andnot_si128(_mm_cmpeq_epi8(next, lfs), _mm_cmpeq_epi8(here, crs));
        const __m128i special = _mm_or_si128(loneCr, _mm_cmpeq_epi8(here, ctrlZs));
        unsigned candidateBits = static_cast<unsigned>(_mm_movemask_epi8(candidates)) & useCandidates;
        const unsigned specialBits = static_cast<unsigned>(_mm_movemask_epi8(special));
        for (unsigned events = candidateBits | specialBits; events != 0; events &= events - 1) {
            const unsigned bit = events & (0u - events);
            const char* at = p + __builtin_ctz(events);
            if (specialBits & bit) return {at, true};
            if (IsNeedleAt(at)) return {at, false};
        }
    }
    // Everything before `p` has been ruled out, so the last bytes are searched from there.
    return NextScalar(p, end);
}

#endif

}  // namespace bookdata
