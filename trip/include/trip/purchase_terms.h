// Each purchase's vendor, discount and fund, in sel_book.trip beside the
// store: the store itself stays in the format other programs read. A line
// names its purchase by number, book number, unit price and copies as the
// store holds them, so that it applies only to the record it was written
// with: a line whose record never reached the store (a save cut short), or
// whose number a reset or another program's save has since given to
// another book, price or copies, is never taken for that purchase's. (Only
// the same book at the same price and copies under the same number, saved
// by a program that keeps no terms, would take the old line's.) Lines stay
// when their purchase is changed, deleted or reset, so that a store brought
// back from a backup finds its purchases' terms again: the file is looked
// up by record, not summed. Code page 936, CR LF, one line a purchase:
//   number^^book number^^unit price^^copies^^vendor^^discount^^fund
// the discount as a share ("0.75"), vendor and fund by code (empty for none).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trip/spending.h"
#include "trip/terms.h"

namespace trip {

struct PurchaseTerms {
    std::string vendor;  // code; empty for none
    Discount discount = kNoDiscount;
    std::string fund;  // code; empty for none

    bool operator==(const PurchaseTerms&) const = default;
};

// sel_book.trip beside the store sel_book.dat.
std::string PurchaseTermsPath(const std::string& storePath);

// The lines of sel_book.trip, by the records they were written with.
class PurchaseTermsFile {
public:
    // Reads sel_book.trip beside the store `storePath` (none is no line);
    // lines that are not whole are passed over. Raises TermsError for a file
    // too large to be one, IoError when it cannot be read.
    explicit PurchaseTermsFile(const std::string& storePath);
    // The terms written with the store record `record`, its line as the
    // store holds it; null when none were.
    const PurchaseTerms* Of(std::string_view record) const;
    const PurchaseTerms* Of(std::string_view number, std::string_view bookNumber, std::string_view price,
                            std::string_view copies) const;
    bool Empty() const { return byRecord_.empty(); }

private:
    std::map<std::string, PurchaseTerms, std::less<>> byRecord_;
};

// A purchase of the store as the trip counts it, with its terms when it has
// a line of its own.
struct StoredPurchase {
    std::int32_t number = 0;
    std::string bookNumber;  // code page 936, as stored
    Line line;               // without terms: no discount, no fund
    std::optional<PurchaseTerms> terms;
};

// A unit price as the store holds it, in fen: as PriceFen reads it, and a
// price PriceFen does not take (a store edited by hand: "1e3", "-2.50", far
// too large) as the store's own totals read it, bounded as ListFen is.
std::int64_t StoredPriceFen(const std::string& price);

// Every purchase of the store, in the store's order, each with its terms.
// Raises as reading the store does (ConvertError for a malformed record);
// lines of sel_book.trip that are not whole are passed over.
std::vector<StoredPurchase> ReadStoredPurchases(const std::string& storePath);

// The lines of `purchases`, for Spend and Overruns.
std::vector<Line> LinesOf(const std::vector<StoredPurchase>& purchases);

// As bookdata::SaveSelectionEntry, and the purchase's terms with it: under
// the store's lock sel_book.trip gains the purchase's line before the store
// is replaced, so that a save cut short at any point leaves the store and
// the terms its purchases have either as before or as after. Raises as
// SaveSelectionEntry does, IoError when sel_book.trip cannot be written,
// and TermsError for a code that has no place in the file; the store is
// then as it was.
std::int32_t SavePurchase(const std::string& storePath, const std::string& tmpPath, std::string_view isbn,
                          std::string_view title, std::string_view publisher, double price, std::int32_t copies,
                          std::optional<std::int32_t> replace, const PurchaseTerms& terms);

}  // namespace trip
