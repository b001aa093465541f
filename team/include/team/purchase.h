// A purchase of the team's selection, as the window shows and exports it.
#pragma once

#include <cstdint>
#include <string>

namespace team {

// Texts in code page 936.
struct Purchase {
    std::string store;    // the id of the store it was chosen into
    std::int32_t number = 0;  // its number in that store
    std::string buyer;
    std::string isbn, title, publisher;
    std::string price;    // two decimals
    std::int32_t copies = 0;
};

}  // namespace team
