// The table of known headings, kept apart from the matching rules.
#pragma once

#include <cstddef>

#include "catalogue/headings.h"

namespace catalogue {

struct HeadingName {
    const char* key;  // UTF-8, as HeadingKey makes it
    Column column;
    int rank;
};

extern const HeadingName kHeadingNames[];
extern const std::size_t kHeadingNameCount;

}  // namespace catalogue
