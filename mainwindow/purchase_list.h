// The purchases the selection grid lists, one a row in the grid's order:
// the store's own and, in a team, the colleagues'. The grid's cells are made
// from them; commands find the purchase of a row here, not in the grid's
// text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bookdata/selection.h"
#include "widgets/string_grid.h"

struct ListedPurchase {
    bookdata::SelectionRow cells;  // as the store's listing gives them: price and copies padded
    std::string buyer;             // in a team: who chose it (code page 936); empty alone
    std::string store;             // in a team: the id of its store; empty alone
};

class PurchaseList {
public:
    // The purchases now listed; with `withBuyer` the grid shows the buyer last.
    void Assign(std::vector<ListedPurchase> purchases, bool withBuyer);
    int Size() const { return static_cast<int>(purchases_->size()); }
    // The purchase of grid row `row` (from 1); nullptr for a row that lists none.
    const ListedPurchase* PurchaseAt(int row) const;
    ListedPurchase* PurchaseAt(int row);
    // The grid row of the purchase numbered `number` in `store`; 0 when it
    // is not listed.
    int RowOf(const std::string& number, const std::string& store) const;
    // Makes the grid's cells of a row of the purchases now listed.
    widgets::RowMaker Cells() const;

private:
    std::shared_ptr<std::vector<ListedPurchase>> purchases_ = std::make_shared<std::vector<ListedPurchase>>();
    bool withBuyer_ = false;
};
