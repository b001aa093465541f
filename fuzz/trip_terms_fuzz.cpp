// trip.ini's reader against its writer: any bytes are read or refused with
// TermsError, never anything else; terms that are read are written so that
// they read back as the same terms; every discount and amount read is
// written back as what reads the same.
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
    return 0;
}
