// What the status line says: the holdings file and the vendor's catalogue
// in use, and in a team the link's state in a few words, with the server's
// own words for the tip.
#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <string>

namespace team {
class Client;
}

struct CatalogueInUse {
    std::string path;  // UTF-8
    std::size_t books = 0;
};

struct StatusLine {
    QString text;
    QString tip;  // in a team: the server's own words; empty alone
};

// The line for `holdingsPath` (UTF-8, perhaps none yet), the catalogue when
// one is loaded, and the team's link when there is one.
StatusLine DescribeStatus(const std::string& holdingsPath, const std::optional<CatalogueInUse>& catalogue,
                          const team::Client* team);
