// The selection store's purchases as MARC 21 order records, which library
// systems load into their acquisitions: MARCXML or ISO 2709, UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace marc {

struct OrderOptions {
    std::string tag = "970";  // the order field
    char priceCode = 'p';
    char quantityCode = 'q';
    char fundCode = 'f';
    char currencyCode = 'y';
    std::string fund;      // written when given
    std::string currency;  // written when given
};

enum class OrderFormat { MarcXml, Iso2709 };

// Writes one record per purchase of the store at `storePath` into
// `outPath`, whole or not at all; returns the number of records. Raises
// bookdata::Error for a store it cannot read or a file it cannot write, and
// IoError 32 when `outPath` is the store.
std::size_t WriteOrders(const std::string& storePath, const std::string& outPath, OrderFormat format,
                        const OrderOptions& options);

}  // namespace marc
