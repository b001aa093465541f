// A stream of bytes read in pieces: a part of a zip, or bytes in memory.
#pragma once

#include <cstddef>
#include <string_view>

namespace catalogue {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Fills up to `size` bytes; 0 at the end. Raises CatalogueError when the
    // bytes cannot be had (broken, or beyond a limit).
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : rest_(bytes) {}
    std::size_t Read(char* buffer, std::size_t size) override;

private:
    std::string_view rest_;
};

}  // namespace catalogue
