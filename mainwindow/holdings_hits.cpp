/*
 * Find pairs the positions with the holdings they index, and Cells hands out a closure that owns
 * both through the hits, so rows can still be made after the caller lets go.
 */
#include "holdings_hits.h"

std::shared_ptr<const HoldingsHits> HoldingsHits::Find(std::shared_ptr<const bookdata::LoadedHoldings> holdings,
                                                       bookdata::HoldingsSearch search, const std::string& key)
{
    // Searched before the move below, which leaves `holdings` null.
    std::vector<std::uint64_t> positions = holdings->Find(search, key);
    return std::shared_ptr<const HoldingsHits>(new HoldingsHits(std::move(holdings), std::move(positions)));
}

bookdata::HoldingsRow HoldingsHits::RowAt(std::size_t index) const
{
    return holdings_->RowAt(positions_[index], index + 1);
}

widgets::RowMaker HoldingsHits::Cells(std::shared_ptr<const HoldingsHits> hits)
{
    return [hits = std::move(hits)](std::size_t index) {
        const bookdata::HoldingsRow row = hits->RowAt(index);
        return std::vector<std::string>(row.begin(), row.end());
    };
}
