// trip.ini's reader against its writer: any bytes are read or refused with
// TermsError, never anything else; terms that are read are written so that
// they read back as the same terms; every discount and amount read is
// written back as what reads the same; a buyer's choice of the last vendor
// and fund, written into the file as it is, reads back as that choice and
// changes nothing else.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "trip/terms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto discount = trip::ParseDiscount(bytes))
        fuzz::Require(trip::ParseDiscount(trip::DiscountText(*discount)) == discount, "a discount reads back");
    if (const auto fen = trip::ParseAmount(bytes))
        fuzz::Require(trip::ParseAmount(trip::AmountText(*fen)) == fen, "an amount reads back");
    trip::Terms terms;
    try {
        terms = trip::ParseTerms(bytes, "trip.ini");
    } catch (const trip::TermsError&) {
        return 0;
    }
    const std::string text = trip::FormatTerms(terms);
    fuzz::Require(trip::FormatTerms(trip::ParseTerms(text, "trip.ini")) == text, "terms read back as written");

    trip::Terms chosen = terms;
    chosen.currentVendor = terms.vendors.empty() ? "" : terms.vendors.back().code;
    chosen.currentFund = terms.funds.empty() ? "" : terms.funds.back().code;
    const std::string changed = trip::WithCurrentChoice(bytes, chosen.currentVendor, chosen.currentFund);
    trip::Terms read;
    try {
        read = trip::ParseTerms(changed, "trip.ini");
    } catch (const trip::TermsError&) {
        fuzz::Require(false, "a choice written into terms that read makes them unreadable");
    }
    fuzz::Require(trip::FormatTerms(read) == trip::FormatTerms(chosen), "a choice changes nothing else");
    return 0;
}
