// The records a search of the loaded holdings file found: their places in
// the file, each made into a row only when the grid shows it. A search that
// finds a million records costs eight bytes a record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bookdata/holdings.h"
#include "bookdata/loaded_holdings.h"
#include "widgets/string_grid.h"

class HoldingsHits {
public:
    // The records of `holdings` found by `search` for `key`, in the order
    // the file holds them.
    static std::shared_ptr<const HoldingsHits> Find(std::shared_ptr<const bookdata::LoadedHoldings> holdings,
                                                    bookdata::HoldingsSearch search, const std::string& key);

    std::size_t Count() const { return positions_.size(); }
    // The `index`th hit (from 0) as the grid shows it, numbered from 1.
    bookdata::HoldingsRow RowAt(std::size_t index) const;
    // Makes the grid's cells of a hit; it keeps `hits` as long as it lives.
    static widgets::RowMaker Cells(std::shared_ptr<const HoldingsHits> hits);

private:
    HoldingsHits(std::shared_ptr<const bookdata::LoadedHoldings> holdings, std::vector<std::uint64_t> positions)
        : holdings_(std::move(holdings)), positions_(std::move(positions))
    {
    }

    std::shared_ptr<const bookdata::LoadedHoldings> holdings_;
    std::vector<std::uint64_t> positions_;
};
