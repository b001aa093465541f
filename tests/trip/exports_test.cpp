// The purchase lists of a trip with terms: each purchase's vendor, discount,
// net amount and fund after the store's own columns.
#include <gtest/gtest.h>

#include "bookdata/export.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/utf8.h"
#include "test_support.h"
#include "trip/exports.h"
#include "trip/purchase_terms.h"

namespace {

using testing_support::ReadBytes;

TEST(TripExports, EachPurchaseWithItsVendorDiscountNetAmountAndFund)
{
    testing_support::TempDir dir;
    const std::string store = dir.File("sel_book.dat"), scratch = dir.File("sel_book.tmp");
    bookdata::ComputeTotals(store);
    trip::SavePurchase(store, scratch, "9787111111111", "A", "P", 25.8, 3, bookdata::kNewEntry, {"XH", 7500, "ZW"});
    bookdata::SaveSelectionEntry(store, scratch, "9787222222222", "B", "", 10, 1, bookdata::kNewEntry);
    // A vendor and a fund the terms no longer list keep their codes.
    trip::SavePurchase(store, scratch, "9787333333333", "C,=1", "", 9.99, 1, bookdata::kNewEntry, {"OLD", 8000, "GONE"});

    trip::Terms terms = trip::ParseTerms("[vendor XH]\nname = 新华书店\ndiscount = 75折\n"
                                         "[fund ZW]\nname = 中文图书经费\n",
                                         "trip.ini");
    const auto exported = [&](bookdata::ExportFormat format) {
        const std::string out = dir.File("list");
        bookdata::ExportSelection(format, store, out, "T", "D", scratch, trip::ExportColumns(store, terms));
        return bookdata::GbkToUtf8(ReadBytes(out));
    };
    EXPECT_EQ(exported(bookdata::ExportFormat::Csv),
              "选购图书清单  日期：D\r\n"
              "序号,ISBN,题名,出版社,单价,册数,书商,折扣,实洋,经费\r\n"
              "1,9787111111111,A,P,25.80,3,新华书店,75折,58.05,中文图书经费\r\n"
              "2,9787222222222,B,,10.00,1,,,10.00,\r\n"
              "3,9787333333333,\"C,=1\",,9.99,1,OLD,8折,7.99,GONE\r\n"
              "T\r\n");
    const std::string html = exported(bookdata::ExportFormat::Html);
    EXPECT_NE(html.find("<td>册数</td><td>书商</td><td>折扣</td><td>实洋</td><td>经费</td></tr>"), std::string::npos);
    EXPECT_NE(html.find("<td>3</td><td>新华书店</td><td>75折</td><td>58.05</td><td>中文图书经费</td></tr>"),
              std::string::npos);
}

}  // namespace
