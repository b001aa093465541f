#include "trip/purchase_terms.h"

#include <algorithm>
#include <cmath>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"

namespace trip {

namespace {

namespace Column = bookdata::SelectionColumn;

// Far more than any trip's purchases: a larger file is none of ours.
constexpr std::uint64_t kLargestFile = 64u << 20;

// What names a purchase's record: number, book number, unit price, copies.
std::string RecordKey(std::string_view number, std::string_view bookNumber, std::string_view price,
                      std::string_view copies)
{
    std::string key(bookdata::TrimView(number));
    for (std::string_view field : {bookNumber, price, copies}) {
        key += bookdata::kSeparator;
        key += bookdata::TrimView(field);
    }
    return key;
}

constexpr std::size_t kFieldsPerLine = 7;

// The file's whole lines, in order; nothing when it is missing.
std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    bookdata::RequireRegularOrMissing(path);
    if (!bookdata::FileExists(path)) return lines;
    const std::optional<std::string> bytes = bookdata::ReadWholeFile(path, kLargestFile);
    if (!bytes) throw TermsError("sel_book.trip", 0, "文件大于64MB，不是 Shelvo 所写");
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) break;  // never written so: not whole
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// The key of a store record's line: its number, book number, and its last
// two fields, the price and the copies; empty for a line that is no record.
std::string RecordKeyOf(std::string_view record)
{
    const std::vector<std::string_view> f = bookdata::SplitFields(record);
    if (f.size() < 4) return {};
    return RecordKey(f[0], f[1], f[f.size() - 2], f.back());
}


// A code as the file holds it; TermsError for one it could not give back.
std::string CodeField(const std::string& code, const char* what)
{
    const std::string gbk = bookdata::Utf8ToGbk(code);
    if (gbk.find(bookdata::kSeparator) != std::string::npos || gbk.find_first_of("\r\n") != std::string::npos ||
        (!gbk.empty() && gbk.back() == '^') || bookdata::GbkToUtf8(gbk) != code)
        throw TermsError("sel_book.trip", 0, std::string(what) + "代码“" + code + "”不能写入");
    return gbk;
}

}  // namespace

std::string PurchaseTermsPath(const std::string& storePath)
{
    const std::size_t dot = storePath.rfind('.');
    const std::size_t folder = storePath.find_last_of("/\\");
    const bool extension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    return (extension ? storePath.substr(0, dot) : storePath) + ".trip";
}

PurchaseTermsFile::PurchaseTermsFile(const std::string& storePath)
{
    // The last line of a record counts.
    for (const std::string& line : FileLines(PurchaseTermsPath(storePath))) {
        const std::vector<std::string_view> f = bookdata::SplitFields(line);
        if (f.size() != kFieldsPerLine) continue;
        const std::optional<Discount> discount = ParseDiscount(f[5]);
        if (!discount) continue;
        byRecord_[RecordKey(f[0], f[1], f[2], f[3])] =
            PurchaseTerms{bookdata::GbkToUtf8(f[4]), *discount, bookdata::GbkToUtf8(f[6])};
    }
}

const PurchaseTerms* PurchaseTermsFile::Of(std::string_view record) const
{
    const auto found = byRecord_.find(RecordKeyOf(record));
    return found == byRecord_.end() ? nullptr : &found->second;
}

const PurchaseTerms* PurchaseTermsFile::Of(std::string_view number, std::string_view bookNumber,
                                           std::string_view price, std::string_view copies) const
{
    const auto found = byRecord_.find(RecordKey(number, bookNumber, price, copies));
    return found == byRecord_.end() ? nullptr : &found->second;
}

std::int64_t StoredPriceFen(const std::string& price)
{
    if (const auto fen = PriceFen(price)) return *fen;
    const double fen = static_cast<double>(bookdata::StrToFloat(price)) * 100;
    constexpr double kMost = 1e18;
    if (std::isnan(fen)) return 0;
    return std::llround(std::clamp(fen, -kMost, kMost));
}

std::vector<StoredPurchase> ReadStoredPurchases(const std::string& storePath)
{
    std::vector<StoredPurchase> purchases;
    std::optional<PurchaseTermsFile> terms;
    bookdata::ListSelection(
        storePath, bookdata::SelectionFilter::All, {},
        [&](const bookdata::SelectionRow& row) {
            StoredPurchase purchase;
            purchase.number = bookdata::StrToInt(bookdata::Trim(row[Column::Number]));
            purchase.bookNumber = bookdata::Trim(row[Column::BookNumber]);
            purchase.line.unitFen = StoredPriceFen(bookdata::Trim(row[Column::UnitPrice]));
            purchase.line.copies = bookdata::StrToInt(bookdata::Trim(row[Column::Copies]));
            if (!terms) terms.emplace(storePath);
            if (const PurchaseTerms* own = terms->Of(row[Column::Number], purchase.bookNumber,
                                                     row[Column::UnitPrice], row[Column::Copies])) {
                purchase.terms = *own;
                purchase.line.discount = own->discount;
                purchase.line.fund = own->fund;
            }
            purchases.push_back(std::move(purchase));
        });
    return purchases;
}

std::vector<Line> LinesOf(const std::vector<StoredPurchase>& purchases)
{
    std::vector<Line> lines;
    lines.reserve(purchases.size());
    for (const StoredPurchase& purchase : purchases) lines.push_back(purchase.line);
    return lines;
}

std::int32_t SavePurchase(const std::string& storePath, const std::string& tmpPath, std::string_view isbn,
                          std::string_view title, std::string_view publisher, double price, std::int32_t copies,
                          std::optional<std::int32_t> replace, const PurchaseTerms& terms)
{
    const std::string vendor = CodeField(terms.vendor, "书商");
    const std::string fund = CodeField(terms.fund, "经费");
    const std::string path = PurchaseTermsPath(storePath);
    return bookdata::SaveSelectionEntry(
        storePath, tmpPath, isbn, title, publisher, price, copies, replace,
        [&](std::int32_t, std::string_view record) {
            const std::string key = RecordKeyOf(record);
            // A line of the same record from a save cut short goes: the
            // file never grows by more than a line a purchase.
            std::string bytes;
            for (const std::string& line : FileLines(path)) {
                const std::vector<std::string_view> old = bookdata::SplitFields(line);
                if (old.size() == kFieldsPerLine && RecordKey(old[0], old[1], old[2], old[3]) == key) continue;
                bytes += line + "\r\n";
            }
            bytes += key + std::string(bookdata::kSeparator) + vendor + std::string(bookdata::kSeparator) +
                     DiscountShare(terms.discount) + std::string(bookdata::kSeparator) + fund + "\r\n";
            bookdata::WriteFileAtomically(path, bytes);
        });
}

}  // namespace trip
