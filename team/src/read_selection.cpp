/*
 * Reads the team's current selection in one go: it opens a Server for the length of the call, asks
 * for the rows after revision 0 and returns those that PurchaseOf turns into a purchase, leaving
 * out deleted and unfit ones.
 */
#include "server.h"
#include "team/client.h"

namespace team {

std::vector<Purchase> ReadSelection(const Config& config)
{
    std::vector<Purchase> purchases;
    try {
        // Constructing it connects and also creates or upgrades the tables where needed, so this
        // read can fail for those reasons too.
        Server server(config);
        // The stamp trigger numbers rows from a sequence that starts at 1, so 0 lies before all of
        // them.
        for (const ServerRow& row : server.ChangedSince(0))
            if (std::optional<Purchase> purchase = PurchaseOf(row)) purchases.push_back(std::move(*purchase));
    } catch (const ServerError& e) {
        // Only the message is passed on; the error's kind is lost to the caller.
        throw std::runtime_error(e.what());
    }
    return purchases;
}

}  // namespace team
