#include "bookdata/utf8.h"
#include "server.h"
#include "team/client.h"

namespace team {

std::vector<Purchase> ReadSelection(const Config& config)
{
    std::vector<Purchase> purchases;
    try {
        Server server(config);
        for (const ServerRow& row : server.ChangedSince(0)) {
            // As in the window: a row the team's tables would not take now is
            // no purchase.
            if (row.deleted || !Unfit(row).empty()) continue;
            purchases.push_back(Purchase{row.store, row.number, bookdata::Utf8ToGbk(row.buyer),
                                         bookdata::Utf8ToGbk(row.isbn), bookdata::Utf8ToGbk(row.title),
                                         bookdata::Utf8ToGbk(row.publisher), bookdata::Utf8ToGbk(row.price),
                                         row.copies});
        }
    } catch (const ServerError& e) {
        throw std::runtime_error(e.what());
    }
    return purchases;
}

}  // namespace team
