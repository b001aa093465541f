// Each purchase's vendor, discount and fund in sel_book.trip: kept with the
// purchase it was saved with, never lent to another record numbered alike,
// and the store's own bytes as a save without terms writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "test_support.h"
#include "trip/purchase_terms.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;
using trip::PurchaseTerms;

// 数据结构
const std::string kTitle = "\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9";

struct Store {
    TempDir dir;
    std::string path = dir.File("sel_book.dat"), scratch = dir.File("sel_book.tmp");
    Store() { bookdata::ComputeTotals(path); }

    std::int32_t Buy(const std::string& isbn, double price, int copies, const PurchaseTerms& terms,
                     std::optional<std::int32_t> replace = bookdata::kNewEntry)
    {
        return trip::SavePurchase(path, scratch, isbn, kTitle, "", price, copies, replace, terms);
    }
    std::int32_t BuyWithoutTerms(const std::string& isbn, double price, int copies)
    {
        return bookdata::SaveSelectionEntry(path, scratch, isbn, kTitle, "", price, copies, bookdata::kNewEntry);
    }
    // Number -> terms of every purchase that has some.
    std::map<std::int32_t, PurchaseTerms> Terms() const
    {
        std::map<std::int32_t, PurchaseTerms> terms;
        for (const auto& p : trip::ReadStoredPurchases(path))
            if (p.terms) terms[p.number] = *p.terms;
        return terms;
    }
};

const PurchaseTerms kXinhua{"XH", 7500, "ZW"};
const PurchaseTerms kShop{"书店", 8000, ""};

TEST(PurchaseTerms, EachPurchaseKeepsItsOwnAndTheStoreIsWrittenAsWithout)
{
    Store termed, plain;
    termed.Buy("9787111111111", 25.8, 2, kXinhua);
    termed.Buy("9787222222222", 10, 1, kShop);
    termed.BuyWithoutTerms("9787333333333", 5, 1);
    plain.BuyWithoutTerms("9787111111111", 25.8, 2);
    plain.BuyWithoutTerms("9787222222222", 10, 1);
    plain.BuyWithoutTerms("9787333333333", 5, 1);
    EXPECT_EQ(ReadBytes(termed.path), ReadBytes(plain.path));
    EXPECT_FALSE(bookdata::FileExists(trip::PurchaseTermsPath(plain.path)));

    const auto read = trip::ReadStoredPurchases(termed.path);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].terms, kXinhua);
    EXPECT_EQ(read[0].line.unitFen, 2580);
    EXPECT_EQ(read[0].line.copies, 2);
    EXPECT_EQ(read[0].line.discount, 7500);
    EXPECT_EQ(read[0].line.fund, "ZW");
    EXPECT_EQ(read[1].terms, kShop);
    EXPECT_EQ(read[2].terms, std::nullopt);
    EXPECT_EQ(read[2].line.discount, trip::kNoDiscount);
    // Code page 936, as every file beside the store.
    EXPECT_EQ(ReadBytes(trip::PurchaseTermsPath(termed.path)),
              "1^^9787111111111^^25.80^^2^^XH^^0.75^^ZW\r\n"
              "2^^9787222222222^^10.00^^1^^\xca\xe9\xb5\xea^^0.8^^\r\n");
}

TEST(PurchaseTerms, AChangeGetsItsOwnLineAndABackupBroughtBackFindsItsTermsAgain)
{
    Store store;
    const auto first = store.Buy("9787111111111", 20, 1, kXinhua);
    const auto changed = store.Buy("9787111111111", 20, 3, kShop, first);
    EXPECT_EQ(store.Terms(), (std::map<std::int32_t, PurchaseTerms>{{changed, kShop}}));

    const std::string backup = bookdata::BackUpAndResetSelection(store.path, store.scratch, "20261218-1000");
    // After the reset the numbers start again; the same book at the same
    // price and copies under the old number takes this save's terms.
    const auto again = store.Buy("9787111111111", 20, 3, kXinhua);
    const auto other = store.Buy("9787999999999", 1, 1, kXinhua);
    ASSERT_EQ(again, 1);
    EXPECT_EQ(store.Terms(), (std::map<std::int32_t, PurchaseTerms>{{again, kXinhua}, {other, kXinhua}}));

    WriteBytes(store.path, ReadBytes(backup));
    EXPECT_EQ(store.Terms(), (std::map<std::int32_t, PurchaseTerms>{{changed, kShop}}));
}

TEST(PurchaseTerms, ALineIsNeverLentToAnotherRecordOfItsNumber)
{
    Store store;
    store.Buy("9787111111111", 20, 1, kXinhua);
    // A line whose save was cut short before the store was replaced, and
    // lines no program writes.
    WriteBytes(trip::PurchaseTermsPath(store.path),
               ReadBytes(trip::PurchaseTermsPath(store.path)) +
                   "2^^9787222222222^^10.00^^1^^XH^^0.75^^ZW\r\n"
                   "3^^9787333333333^^5.00^^1^^XH^^0.75\r\n"
                   "3^^9787333333333^^5.00^^1^^XH^^75^^ZW\r\n"
                   "4^^9787444444444^^5.00^^1^^XH^^0.75^^ZW");
    // Another program's purchase under number 2, of another book.
    EXPECT_EQ(store.BuyWithoutTerms("9787555555555", 10, 1), 2);
    EXPECT_EQ(store.BuyWithoutTerms("9787333333333", 5, 1), 3);
    EXPECT_EQ(store.BuyWithoutTerms("9787444444444", 5, 1), 4);
    EXPECT_EQ(store.Terms(), (std::map<std::int32_t, PurchaseTerms>{{1, kXinhua}}));
}

TEST(PurchaseTerms, ASaveThatCannotKeepItsTermsChangesNothing)
{
    Store store;
    store.Buy("9787111111111", 20, 1, kXinhua);
    const std::string storeBefore = ReadBytes(store.path);
    const std::string termsBefore = ReadBytes(trip::PurchaseTermsPath(store.path));
    // A code no line can give back, and a store whose lock another holds.
    EXPECT_THROW(store.Buy("9787222222222", 1, 1, PurchaseTerms{"Ö", 7500, ""}), trip::TermsError);
    EXPECT_THROW(store.Buy("9787222222222", 1, 1, PurchaseTerms{"X^^Y", 7500, ""}), trip::TermsError);
    {
        std::optional<bookdata::FileLock> held;
        std::thread other([&] { held.emplace(bookdata::StoreLockPath(store.path), std::chrono::milliseconds(0)); });
        other.join();
        EXPECT_THROW(store.Buy("9787222222222", 1, 1, kXinhua), bookdata::IoError);
    }
    EXPECT_EQ(ReadBytes(store.path), storeBefore);
    EXPECT_EQ(ReadBytes(trip::PurchaseTermsPath(store.path)), termsBefore);

    // sel_book.trip cannot be written: the store stays as it was.
    Store blocked;
    std::filesystem::create_directory(testing_support::PathOf(trip::PurchaseTermsPath(blocked.path)));
    const std::string empty = ReadBytes(blocked.path);
    EXPECT_THROW(blocked.Buy("9787222222222", 1, 1, kXinhua), bookdata::IoError);
    EXPECT_EQ(ReadBytes(blocked.path), empty);
}

TEST(PurchaseTerms, PricesAStoreEditedByHandHolds)
{
    const std::pair<const char*, std::int64_t> cases[] = {
        {"25.80", 2580}, {"1e3", 100000}, {"-2.50", -250}, {"1e300", 1'000'000'000'000'000'000}, {"0.005", 1},
    };
    for (const auto& [price, fen] : cases) EXPECT_EQ(trip::StoredPriceFen(price), fen) << price;
}

TEST(PurchaseTerms, PathBesideTheStore)
{
    EXPECT_EQ(trip::PurchaseTermsPath("/a.b/sel_book.dat"), "/a.b/sel_book.trip");
    EXPECT_EQ(trip::PurchaseTermsPath("/a.b/store"), "/a.b/store.trip");
    EXPECT_EQ(trip::PurchaseTermsPath("C:\\x.y\\sel_book.dat"), "C:\\x.y\\sel_book.trip");
}

}  // namespace
