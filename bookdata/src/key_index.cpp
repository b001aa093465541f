#include "bookdata/key_index.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace bookdata {

KeyIndex::KeyIndex(std::size_t keys) : capacity_(keys)
{
    // Linear probing stays short while at most three slots in four are taken.
    const std::size_t slots = std::bit_ceil(keys + keys / 3 + 1);
    slots_.assign(slots, 0);
    mask_ = slots - 1;
}

void KeyIndex::Add(std::string_view key, std::uint64_t position)
{
    if (size_ == capacity_) throw std::length_error("KeyIndex is full");
    if (position >= kPositionMask) throw std::length_error("KeyIndex position too large");
    const std::uint64_t hash = Hash(key);
    std::size_t at = hash & mask_;
    while (slots_[at] != 0) at = (at + 1) & mask_;
    slots_[at] = (hash >> kPositionBits << kPositionBits) | (position + 1);
    ++size_;
}

// 8 bytes at a time, each mixed in by a multiplication; the end mixed so
// that both the low bits (the slot) and the top bits (the tag) depend on
// every byte.
std::uint64_t KeyIndex::Hash(std::string_view key)
{
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = key.size() * kMul;
    const char* p = key.data();
    std::size_t n = key.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * kMul;
        h ^= h >> 29;
    }
    if (n > 0) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, n);
        h = (h ^ word) * kMul;
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

}  // namespace bookdata
