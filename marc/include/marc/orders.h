// The selection store's purchases as MARC 21 order records, which library
// systems load into their acquisitions: MARCXML or ISO 2709, UTF-8.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bookdata/selection.h"

namespace marc {

// What a vendor's catalogue adds to an order, in code page 936. Authors are
// separated by "，", "、", ";" and the like: the first goes into 100, the
// others into 700; the date into 264 $c; the class number (Chinese Library
// Classification) into 084.
struct OrderDetails {
    std::string authors;
    std::string date;
    std::string classNumber;
};

struct OrderOptions {
    std::string tag = "970";  // the order field
    char priceCode = 'p';
    char quantityCode = 'q';
    char fundCode = 'f';
    char currencyCode = 'y';
    char buyerCode = 'b';  // who chose the book, for a team's orders
    // A trip's terms (trip.ini and sel_book.trip beside the store): the
    // vendor's name, the discount as percent off the list price (Koha's
    // "discount"), the net price of one copy (Evergreen's estimated price);
    // the purchase's own fund replaces `fund`.
    char vendorCode = 'v';
    char discountCode = 'd';
    char netPriceCode = 'e';
    std::string fund;      // written when given
    std::string currency;  // written when given
    // The details of the book numbered by its argument (as stored); none
    // when not given or when it returns nothing.
    std::function<std::optional<OrderDetails>(const std::string& bookNumber)> details;
};

enum class OrderFormat { MarcXml, Iso2709 };

// Writes one record per purchase of the store at `storePath` into
// `outPath`, whole or not at all, each with the trip's terms it was bought
// under when trip.ini is beside the store; returns the number of records. Raises
// bookdata::Error for a store it cannot read or a file it cannot write, and
// IoError 32 when `outPath` is the store.
std::size_t WriteOrders(const std::string& storePath, const std::string& outPath, OrderFormat format,
                        const OrderOptions& options);

// What a trip's terms say of a purchase, as the order field holds it
// (UTF-8): "新华书店", "25" (percent off), "19.35", "ZW".
struct OrderTerms {
    std::string vendor, discountPercent, netPrice, fund;
};

// A purchase as an order: its fields as the store lists them, the record's
// id (001) and, for a team's orders, who chose it (code page 936); the
// trip's terms it was bought under, when it has some.
struct Order {
    bookdata::SelectionRow row;
    std::string id;
    std::string buyer;
    std::optional<OrderTerms> terms;
};

// Writes one record per order into `outPath`, as above.
std::size_t WriteOrders(const std::vector<Order>& orders, const std::string& outPath, OrderFormat format,
                        const OrderOptions& options);

}  // namespace marc
