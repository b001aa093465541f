// The trip's terms: discounts and amounts as buyers write them, trip.ini
// read in either encoding and refused line by line, and written back.
#include <gtest/gtest.h>

#include <thread>

#include "bookdata/file.h"
#include "bookdata/selection_update.h"
#include "bookdata/utf8.h"
#include "test_support.h"
#include "trip/terms.h"

namespace {

using trip::Discount;

TEST(Discounts, EveryWayBuyersWriteThemAndNothingElse)
{
    const std::pair<const char*, std::optional<Discount>> cases[] = {
        {"75折", 7500},   {"7.5折", 7500}, {"8折", 8000},     {" 95折 ", 9500}, {"72.5折", 7250},
        {"10折", 10000},  {"10.0折", 10000}, {"10.00折", 10000}, {"10.5折", 1050}, {"75%", 7500},   {"75％", 7500},    {"7.5%", 750},    {"100%", 10000},
        {"0.75", 7500},   {"1", 10000},    {"0.755", 7550},   {"不打折", 10000},
        {"75", std::nullopt},    {"0", std::nullopt},     {"0折", std::nullopt},  {"-0.5", std::nullopt},
        {"1.5", std::nullopt},   {"101%", std::nullopt},  {"750折", std::nullopt}, {"七五折", std::nullopt},
        {"", std::nullopt},      {"0.12345", std::nullopt}, {"75 %x", std::nullopt}, {".75", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(trip::ParseDiscount(text), expected) << text;
}

TEST(Discounts, EachIsWrittenAsABuyerReadsItAndReadsBackTheSame)
{
    EXPECT_EQ(trip::DiscountText(7500), "75折");
    EXPECT_EQ(trip::DiscountText(8000), "8折");
    EXPECT_EQ(trip::DiscountText(7250), "72.5折");
    EXPECT_EQ(trip::DiscountText(10000), "不打折");
    for (Discount d = 1; d <= trip::kNoDiscount; ++d) ASSERT_EQ(trip::ParseDiscount(trip::DiscountText(d)), d) << d;
}

TEST(Amounts, BudgetsWithAndWithoutSeparators)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"80000", 8000000},       {"80,000", 8000000},    {"80，000", 8000000}, {"1,234,567.89", 123456789},
        {"80000.5", 8000050},     {"80000元", 8000000},   {" 3,000 元", 300000}, {"0.01", 1},
        {"0", std::nullopt},      {"-5", std::nullopt},   {"1,23", std::nullopt}, {"1234,567", std::nullopt},
        {"1,2345", std::nullopt}, {"8万", std::nullopt},  {"80 000", std::nullopt}, {"1.234", std::nullopt},
        {",100", std::nullopt},   {"100.", std::nullopt}, {"", std::nullopt},     {"1,000,00.5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(trip::ParseAmount(text), expected) << text;
    EXPECT_EQ(trip::AmountText(8000000), "80000");
    EXPECT_EQ(trip::AmountText(8000005), "80000.05");
}

const char* const kExample =
    "[trip]\n"
    "name = 2026春季书展\n"
    "budget = 80000          ; 元, the whole trip (optional)\n"
    "copy_limit = 3          ; counting the library's stock\n"
    "[vendor XH]             ; a code of the library's choosing\n"
    "name = 新华书店\n"
    "discount = 75折         ; also 7.5折, 75%, 0.75\n"
    "[vendor HF]\n"
    "discount = 0.8\n"
    "# a fund\n"
    "[fund ZW]\n"
    "name = 中文图书经费\n"
    "amount = 50000\n";

void ExpectExample(const trip::Terms& terms)
{
    EXPECT_EQ(terms.name, "2026春季书展");
    EXPECT_EQ(terms.budget, 8000000);
    EXPECT_EQ(terms.copyLimit, 3);
    ASSERT_EQ(terms.vendors.size(), 2u);
    EXPECT_EQ(terms.vendors[0].code, "XH");
    EXPECT_EQ(terms.vendors[0].name, "新华书店");
    EXPECT_EQ(terms.vendors[0].discount, 7500);
    EXPECT_EQ(terms.vendors[1].name, "HF");  // no name: the code
    EXPECT_EQ(terms.vendors[1].discount, 8000);
    ASSERT_EQ(terms.funds.size(), 1u);
    EXPECT_EQ(terms.funds[0].name, "中文图书经费");
    EXPECT_EQ(terms.funds[0].amount, 5000000);
    EXPECT_EQ(terms.currentVendor, "XH");  // the first until chosen
    EXPECT_EQ(terms.currentFund, "ZW");
}

TEST(TermsFile, TheLibrarysFileInUtf8OrCodePage936WithCrLfOrABom)
{
    ExpectExample(trip::ParseTerms(kExample, "trip.ini"));
    ExpectExample(trip::ParseTerms(bookdata::Utf8ToGbk(kExample), "trip.ini"));
    std::string crlf;
    for (const char c : std::string(kExample)) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    ExpectExample(trip::ParseTerms("\xef\xbb\xbf" + crlf, "trip.ini"));
    // A ";" right after "=" starts a comment too, as after a blank.
    EXPECT_EQ(trip::ParseTerms("[trip]\nname =;none\n", "trip.ini").name, "");
}

TEST(TermsFile, WhatCannotBeUsedIsRefusedNamingItsLine)
{
    struct Case {
        std::string text;
        int line;
        const char* says;
    };
    const Case cases[] = {
        {"[trip]\nbudget = 8万\n", 2, "budget 写作“8万”"},
        {"[trip]\ncopy_limit = 0\n", 2, "copy_limit"},
        {"[vendor XH]\ndiscount = 75\n", 2, "discount 写作“75”"},
        {"[vendor X^^H]\n", 1, "代码“X^^H”不能用"},
        {"[vendor]\n", 1, "代码“”不能用"},
        {"[vendor XH]\n[vendor XH]\n", 2, "出现了两次"},
        {"[vendor XH]\nname = a\nname = b\n", 3, "“name”在这一节中出现了两次"},
        {"[trip]\nbudjet = 5\n", 2, "没有键“budjet”"},
        {"[vendor XH]\namount = 5\n", 2, "没有键“amount”"},
        {"[trips]\n", 1, "不认识的节"},
        {"budget = 5\n", 1, "不在任何节中"},
        {"[trip]\njust words\n", 2, "不是“键 = 值”"},
        {"[trip\n", 1, "缺少“]”"},
        {"[trip]\ncurrent_vendor = XX\n[vendor XH]\n", 2, "没有这个书商"},
        {"[trip]\nname = 书\x01展\n", 2, "控制字符"},
        {std::string("[trip]\nname = a\0b\n", 18), 2, "零字节"},
        {"[trip]\nname = 春季\xe4\xb9", 2, "文件不完整"},  // a UTF-8 file cut short
    };
    for (const Case& c : cases) {
        try {
            trip::ParseTerms(c.text, "trip.ini");
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const trip::TermsError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text << "\n" << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("采购条件文件“trip.ini”", 0), 0u) << e.what();
        }
    }
}

TEST(TermsFile, WrittenBackItReadsAsTheSameTerms)
{
    trip::Terms terms = trip::ParseTerms(kExample, "trip.ini");
    terms.currentVendor = "HF";
    terms.vendors[1].discount = 7250;
    const trip::Terms again = trip::ParseTerms(trip::FormatTerms(terms), "trip.ini");
    EXPECT_EQ(trip::FormatTerms(again), trip::FormatTerms(terms));
    EXPECT_EQ(again.currentVendor, "HF");
    EXPECT_EQ(again.vendors[1].discount, 7250);
    EXPECT_EQ(again.budget, terms.budget);

    // A text that would not read back the same is refused, not written.
    for (const char* name : {"新华 ; 总店", ";新华", "a\r\nb", " padded"}) {
        trip::Terms bad = terms;
        bad.vendors[0].name = name;
        EXPECT_THROW(trip::FormatTerms(bad), trip::TermsError) << name;
    }
}

TEST(TermsFile, BesideTheStoreReadAndSavedUnderTheStoresLock)
{
    testing_support::TempDir dir;
    const std::string store = dir.File("sel_book.dat");
    EXPECT_EQ(trip::TermsPath(store), dir.File("trip.ini"));
    EXPECT_FALSE(trip::ReadTerms(store).has_value());  // no file, no terms

    testing_support::WriteBytes(dir.File("trip.ini"), kExample);
    trip::Terms terms = *trip::ReadTerms(store);
    ExpectExample(terms);
    terms.budget = 300000;
    trip::SaveTerms(store, terms);
    EXPECT_EQ(trip::ReadTerms(store)->budget, 300000);

    // While another copy of the program changes the store, the terms wait
    // and then stay as they were.
    const std::string before = testing_support::ReadBytes(dir.File("trip.ini"));
    std::optional<bookdata::FileLock> held;
    std::thread other([&] { held.emplace(bookdata::StoreLockPath(store), std::chrono::milliseconds(0)); });
    other.join();
    terms.budget = 100;
    try {
        trip::SaveTerms(store, terms);
        ADD_FAILURE() << "saved while the store was locked";
    } catch (const bookdata::IoError& e) {
        EXPECT_EQ(e.code(), static_cast<int>(bookdata::IoCode::InUse));
    }
    EXPECT_EQ(testing_support::ReadBytes(dir.File("trip.ini")), before);
}

TEST(CurrentChoice, OnlyItsLinesChangeInTheFilesOwnEncodingAndLineEnds)
{
    const std::string gbkNote = bookdata::Utf8ToGbk("; 备注：张三\r\n");
    const std::string gbkVendor = bookdata::Utf8ToGbk("[vendor 新华]\r\nname = 新华书店\r\ndiscount = 80折\r\n");
    const struct {
        std::string before, after;
    } cases[] = {
        // Code page 936 with CR LF, a comment and a choice made before.
        {gbkNote + "[trip]\r\nbudget = 80,000\r\ncurrent_vendor = XH ; old\r\n\r\n" + gbkVendor +
             "[vendor XH]\r\n[fund ZW]\r\n",
         gbkNote + "[trip]\r\n" + bookdata::Utf8ToGbk("current_vendor = 新华\r\n") +
             "current_fund = ZW\r\nbudget = 80,000\r\n\r\n" + gbkVendor + "[vendor XH]\r\n[fund ZW]\r\n"},
        // UTF-8 with a byte order mark and LF, no [trip] and no last line end.
        {"\xef\xbb\xbf# 书展\n[vendor 新华]\n[fund ZW]",
         "\xef\xbb\xbf[trip]\ncurrent_vendor = 新华\ncurrent_fund = ZW\n# 书展\n[vendor 新华]\n[fund ZW]"},
        // Code page 936 after a byte order mark.
        {"\xef\xbb\xbf[trip]\r\n" + bookdata::Utf8ToGbk("name = 书展\r\n[vendor 新华]\r\n[fund ZW]\r\n"),
         "\xef\xbb\xbf[trip]\r\n" + bookdata::Utf8ToGbk("current_vendor = 新华\r\ncurrent_fund = ZW\r\n"
                                                         "name = 书展\r\n[vendor 新华]\r\n[fund ZW]\r\n")},
        // A [trip] header as the file's last line.
        {"[vendor 新华]\n[fund ZW]\n [ Trip ]", "[vendor 新华]\n[fund ZW]\n [ Trip ]\ncurrent_vendor = 新华\ncurrent_fund = ZW\n"},
    };
    for (const auto& c : cases) {
        const std::string after = trip::WithCurrentChoice(c.before, "新华", "ZW");
        EXPECT_EQ(after, c.after) << c.before;
        const trip::Terms read = trip::ParseTerms(after, "trip.ini");
        EXPECT_EQ(read.currentVendor, "新华");
        EXPECT_EQ(read.currentFund, "ZW");
    }
}

TEST(CurrentChoice, ACodeTheFileDoesNotListIsRefusedAndTheFileStays)
{
    testing_support::TempDir dir;
    const std::string store = dir.File("sel_book.dat"), terms = "[vendor XH]\n[vendor SC]\n";
    testing_support::WriteBytes(dir.File("trip.ini"), terms);
    EXPECT_THROW(trip::SaveCurrentChoice(store, "NO", ""), trip::TermsError);
    EXPECT_EQ(testing_support::ReadBytes(dir.File("trip.ini")), terms);
    trip::SaveCurrentChoice(store, "SC", "");
    EXPECT_EQ(testing_support::ReadBytes(dir.File("trip.ini")), "[trip]\ncurrent_vendor = SC\n" + terms);
}

}  // namespace
