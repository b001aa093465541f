// An index of byte-string keys (book numbers) to positions (a record's byte
// offset in a file, a record's number in a list), built once and then read.
// It keeps no keys: it hands out the positions whose key may equal the one
// asked for, and the caller compares the key at each. 8 bytes per slot, at
// most three slots in four taken: under 22 bytes per key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bookdata {

class KeyIndex {
public:
    // Positions must be below this.
    static constexpr std::uint64_t kPositionLimit = std::uint64_t{1} << 40;

    KeyIndex() = default;
    // Room for `keys` keys; adding more raises std::length_error. Raises
    // std::bad_alloc when the memory cannot be had.
    explicit KeyIndex(std::size_t keys);

    void Add(std::string_view key, std::uint64_t position);

    // Asks the processor to fetch the slot where `key` goes, ahead of Add.
    void Prefetch(std::string_view key) const
    {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Hash(key) & mask_]);
    }

    // Calls `each(position)` for every position added under a key that may
    // equal `key`, in the order they were added: all those added under `key`
    // and, rarely, some others.
    template <class Each>
    void Candidates(std::string_view key, Each&& each) const
    {
        if (slots_.empty()) return;
        const std::uint64_t hash = Hash(key);
        const std::uint64_t tag = hash >> kPositionBits;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) return;
            if (slot >> kPositionBits == tag) each((slot & kPositionMask) - 1);
        }
    }

    std::size_t Size() const { return size_; }
    std::size_t Bytes() const { return slots_.size() * sizeof(std::uint64_t); }

    static std::uint64_t Hash(std::string_view key);

private:
    static constexpr int kPositionBits = 40;
    static constexpr std::uint64_t kPositionMask = kPositionLimit - 1;

    // Each slot: the key's tag (the hash's top 24 bits) above its position
    // plus one; 0 is a free slot.
    std::vector<std::uint64_t> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace bookdata
