// What the window works on between commands: the store's files, the
// holdings file chosen, and what the last commands leave for the next.
#pragma once

#include <cstdint>
#include <string>

// The purchases the selection grid was last asked to list.
enum class ListedPurchases {
    None,          // nothing yet: listing again lists all
    OfBookNumber,  // those of the book number searched
    OfTitle,       // those whose title holds the title searched
    All,
};

struct Workspace {
    std::string holdingsPath;  // the holdings file as chosen; empty until then
    std::string storePath;     // the selection store sel_book.dat
    std::string scratchPath;   // its scratch copy sel_book.tmp
    bool entryAdds = false;    // the entry panel adds a purchase (true) or changes the current one
    ListedPurchases listed = ListedPurchases::None;
    bool searchedByNumber = false;  // the last search was by book number
    std::int32_t lastCopies = 0;    // copies of the last purchase confirmed
};
