#include "store_operations.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "bookdata/convert.h"
#include "bookdata/selection_update.h"
#include "bookdata/textfile.h"
#include "trip/purchase_terms.h"

namespace crash_test {

namespace {

// 数据结构, 概论, 乛 (second byte "^"), 中国
const std::array<std::string, 4> kTitleParts = {"\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9", "\xb8\xc5\xc2\xdb", "\x81^x",
                                                "\xd6\xd0\xb9\xfa"};
// 出版社
const std::string kPublisher = "\xb3\xf6\xb0\xe6\xc9\xe7";
const std::array<std::string, 4> kCommonIsbns = {"9787111111111", "978711111111X", "978711111111x", "7111111111"};

std::int32_t Counter(const std::string& store)
{
    bookdata::TextReader reader(store);
    return bookdata::StrToInt(reader.ReadLine());
}

std::string RandomIsbn(std::mt19937_64& rng)
{
    const auto pick = rng() % 10;
    if (pick == 0) return "";
    if (pick < 4) return kCommonIsbns[rng() % kCommonIsbns.size()];
    std::string isbn = "978";
    for (int i = 0; i < 10; ++i) isbn += static_cast<char>('0' + rng() % 10);
    return isbn;
}

}  // namespace

std::string MakeScratchFolder(const std::string& prefix)
{
    std::random_device random;
    std::filesystem::path folder;
    do {
        folder = std::filesystem::temp_directory_path() / PathOf(prefix + std::to_string(random()));
    } while (!std::filesystem::create_directory(folder));
    return Utf8Of(folder);
}

std::string StorePath(const std::string& folder)
{
    return folder + "/sel_book.dat";
}
std::string ScratchPath(const std::string& folder)
{
    return folder + "/sel_book.tmp";
}

void ApplyChange(const std::string& folder, std::uint64_t seed, std::int64_t index, Saves saves)
{
    const std::string store = StorePath(folder), scratch = ScratchPath(folder);
    std::mt19937_64 rng(seed ^ (static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ull));
    const std::int32_t recent = Counter(store) - 1 - static_cast<std::int32_t>(rng() % 20);
    const auto kind = rng() % 100;
    if (kind < 2) {
        bookdata::ResetSelection(store, scratch);
    } else if (kind < 22) {
        bookdata::DeleteSelectionEntry(store, scratch, recent);
    } else {
        const std::string title = kTitleParts[rng() % kTitleParts.size()] + " " + std::to_string(index);
        const double price = static_cast<double>(rng() % 100000) / 100;
        const auto copies = static_cast<std::int32_t>(rng() % 5) + 1;
        const std::string isbn = RandomIsbn(rng);
        const std::optional<std::int32_t> replace = kind < 40 ? std::optional(recent) : bookdata::kNewEntry;
        if (saves == Saves::Plain) {
            bookdata::SaveSelectionEntry(store, scratch, isbn, title, kPublisher, price, copies, replace);
        } else {
            // 书店 and a plain code; any discount; a fund or none.
            const trip::PurchaseTerms terms{rng() % 2 ? "\xe4\xb9\xa6\xe5\xba\x97" : "XH",
                                            static_cast<trip::Discount>(rng() % trip::kNoDiscount + 1),
                                            rng() % 3 ? "ZW" : ""};
            trip::SavePurchase(store, scratch, isbn, title, kPublisher, price, copies, replace, terms);
        }
    }
}

std::string StateOf(const std::string& folder, Saves saves)
{
    const std::string store = StorePath(folder);
    std::ifstream in(PathOf(store), std::ios::binary);
    std::string state(std::istreambuf_iterator<char>(in), {});
    if (saves == Saves::Plain) return state;
    state += "-- terms\n";
    for (const trip::StoredPurchase& purchase : trip::ReadStoredPurchases(store)) {
        if (!purchase.terms) continue;
        state += std::to_string(purchase.number) + " " + purchase.terms->vendor + " " +
                 std::to_string(purchase.terms->discount) + " " + purchase.terms->fund + "\n";
    }
    return state;
}

}  // namespace crash_test
