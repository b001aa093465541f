#include "trip/exports.h"

#include <cstdlib>
#include <memory>

#include "bookdata/selection.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "trip/purchase_terms.h"
#include "trip/spending.h"

namespace trip {

namespace {

const char* const kHeadings[] = {"书商", "折扣", "实洋", "经费"};

// The record's last two fields, its unit price and copies.
std::pair<std::string, std::string> PriceAndCopies(std::string_view record)
{
    const std::vector<std::string_view> fields = bookdata::SplitFields(record);
    if (fields.size() < 3) return {};
    return {bookdata::Trim(fields[fields.size() - 2]), bookdata::Trim(fields.back())};
}

}  // namespace

bookdata::AddedColumns ExportColumns(const std::string& storePath, const Terms& terms)
{
    bookdata::AddedColumns columns;
    for (const char* heading : kHeadings) columns.headings.push_back(bookdata::Utf8ToGbk(heading));
    auto file = std::make_shared<const PurchaseTermsFile>(storePath);
    columns.cells = [file, terms](std::string_view record) {
        const auto [price, copies] = PriceAndCopies(record);
        Line line;
        line.unitFen = StoredPriceFen(price);
        line.copies = std::atoll(copies.c_str());
        const PurchaseTerms* own = file->Of(record);
        if (!own) return std::vector<std::string>{"", "", Yuan(NetFen(line)), ""};
        line.discount = own->discount;
        const Vendor* vendor = terms.FindVendor(own->vendor);
        const Fund* fund = terms.FindFund(own->fund);
        return std::vector<std::string>{bookdata::Utf8ToGbk(vendor ? vendor->name : own->vendor),
                                        bookdata::Utf8ToGbk(DiscountText(own->discount)), Yuan(NetFen(line)),
                                        bookdata::Utf8ToGbk(fund ? fund->name : own->fund)};
    };
    return columns;
}

}  // namespace trip
