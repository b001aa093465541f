// A zip archive in memory (minizip), its parts read as streams within the
// limits: kMaxUnpackedBytes for all parts together, kMaxPackingRatio for
// each part once past kRatioFloor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/source.h"

namespace catalogue {

class ZipArchive {
public:
    // `bytes` must outlive the archive. Raises CatalogueError (broken) when
    // its directory cannot be read: a truncated or damaged file.
    explicit ZipArchive(std::string_view bytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The part's name as the archive has it, found by `name` in any case;
    // empty when there is none.
    std::string Find(std::string_view name) const;

    // A stream of the part (as Find names it); one at a time. Raises
    // CatalogueError when the part cannot be opened, claims more than the
    // limits, or, while read, turns out broken or beyond the limits.
    std::unique_ptr<ByteSource> Open(const std::string& name);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace catalogue
