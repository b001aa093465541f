#include "purchase_list.h"

namespace SelectionColumn = bookdata::SelectionColumn;

void PurchaseList::Assign(std::vector<ListedPurchase> purchases, bool withBuyer)
{
    // A new list of its own: the grid may still make rows of the last one.
    purchases_ = std::make_shared<std::vector<ListedPurchase>>(std::move(purchases));
    withBuyer_ = withBuyer;
}

const ListedPurchase* PurchaseList::PurchaseAt(int row) const
{
    return row >= 1 && row <= Size() ? &(*purchases_)[static_cast<std::size_t>(row - 1)] : nullptr;
}

ListedPurchase* PurchaseList::PurchaseAt(int row)
{
    return row >= 1 && row <= Size() ? &(*purchases_)[static_cast<std::size_t>(row - 1)] : nullptr;
}

int PurchaseList::RowOf(const std::string& number, const std::string& store) const
{
    for (int row = 1; row <= Size(); ++row) {
        const ListedPurchase& p = *PurchaseAt(row);
        if (p.cells[SelectionColumn::Number] == number && p.store == store) return row;
    }
    return 0;
}

widgets::RowMaker PurchaseList::Cells() const
{
    return [purchases = purchases_, withBuyer = withBuyer_](std::size_t index) {
        const ListedPurchase& p = (*purchases)[index];
        std::vector<std::string> cells(p.cells.begin(), p.cells.end());
        if (withBuyer) cells.push_back(p.buyer);
        return cells;
    };
}
