// What a trip spends at its vendors' discounts, the totals the buyer
// watches, and the purchases that go over what the trip allows.
#include <gtest/gtest.h>

#include "trip/spending.h"

namespace {

trip::Terms Terms()
{
    return trip::ParseTerms("[trip]\nbudget = 3,000\ncopy_limit = 2\n"
                            "[vendor XH]\ndiscount = 75折\n[vendor HF]\ndiscount = 8折\n"
                            "[fund ZW]\nname = 中文图书经费\namount = 1000\n[fund WW]\n",
                            "trip.ini");
}

TEST(Spending, ListAndNetPricesRoundedToTheFenOnceALine)
{
    // 3 copies of 33.33 at 75折: 99.99 list, 74.9925 net -> 74.99.
    EXPECT_EQ(trip::NetFen({3333, 3, 7500, ""}), 7499);
    EXPECT_EQ(trip::NetFen({1, 1, 7500, ""}), 1);  // 0.0075 -> 0.01, half up
    EXPECT_EQ(trip::NetFen({1, 1, 4999, ""}), 0);
    EXPECT_EQ(trip::ListFen({2580, 2, 8000, ""}), 5160);
    const trip::Spending spent = trip::Spend({{2580, 2, 7500, "ZW"}, {10000, 1, 8000, "WW"}, {1000, 1, 10000, ""}});
    EXPECT_EQ(spent.kinds, 3);
    EXPECT_EQ(spent.copies, 4);
    EXPECT_EQ(spent.listFen, 16160);
    EXPECT_EQ(spent.netFen, 3870 + 8000 + 1000);
    EXPECT_EQ(spent.netByFund.at("ZW"), 3870);
    EXPECT_EQ(spent.netByFund.at("WW"), 8000);
}

TEST(Spending, AmountsNoTripReachesStopThereRatherThanWrap)
{
    constexpr std::int64_t kMost = 1'000'000'000'000'000'000;
    // 9,999,999,999.00 元 a copy, 2,000,000,000 copies at 75折.
    const trip::Line huge{999'999'999'900, 2'000'000'000, 7500, "ZW"};
    EXPECT_EQ(trip::ListFen(huge), kMost);
    EXPECT_EQ(trip::NetFen(huge), 750'000'000'000'000'000);
    const trip::Spending spent = trip::Spend({huge, huge});
    EXPECT_EQ(spent.netFen, kMost);
    EXPECT_EQ(spent.netByFund.at("ZW"), kMost);
    // Still over the budget, as it is.
    EXPECT_FALSE(trip::Overruns(Terms(), trip::Spend({}), huge, 0, 0).empty());
    EXPECT_EQ(trip::ListFen({-kMost, 3, 10000, ""}), -kMost);
}

TEST(Spending, PricesAsTheStoreWritesThem)
{
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"25.80", 2580}, {"  25.80", 2580}, {"0.00", 0}, {"128", 12800}, {"25.805", 2581}, {"9999.99", 999999},
        {"", std::nullopt}, {"x", std::nullopt}, {"-1.00", std::nullopt}, {"1.2.3", std::nullopt},
    };
    for (const auto& [text, fen] : cases) EXPECT_EQ(trip::PriceFen(text), fen) << text;
}

TEST(Spending, TotalsTellListNetAndTheBudgetLeft)
{
    const trip::Spending spent = trip::Spend({{2580, 2, 7500, "ZW"}});
    EXPECT_EQ(trip::TotalsText(spent, Terms()), "总共1种，2册，码洋51.60元，实洋38.70元，预算余2961.30元");
    trip::Terms noBudget = Terms();
    noBudget.budget.reset();
    EXPECT_EQ(trip::TotalsText(spent, noBudget), "总共1种，2册，码洋51.60元，实洋38.70元");
    const trip::Spending over = trip::Spend({{400000, 1, 7500, ""}});
    EXPECT_EQ(trip::TotalsText(over, Terms()), "总共1种，1册，码洋4000.00元，实洋3000.00元，预算余0.00元");
    EXPECT_EQ(trip::TotalsText(trip::Spend({{400100, 1, 7500, ""}}), Terms()),
              "总共1种，1册，码洋4001.00元，实洋3000.75元，预算余-0.75元");
}

TEST(Spending, APurchaseThatGoesOverIsNamedForEachLimit)
{
    const trip::Terms terms = Terms();
    const trip::Spending spent = trip::Spend({{100000, 1, 7500, "ZW"}});  // 750.00 of the fund's 1000, of the budget's 3000
    // Within everything.
    EXPECT_TRUE(trip::Overruns(terms, spent, {10000, 1, 7500, "ZW"}, 0, 0).empty());
    // Exactly the fund's rest is within it.
    EXPECT_TRUE(trip::Overruns(terms, spent, {25000, 1, 10000, "ZW"}, 0, 0).empty());
    EXPECT_EQ(trip::Overruns(terms, spent, {25001, 1, 10000, "ZW"}, 0, 0),
              (std::vector<std::string>{"超出经费“中文图书经费”：余250.00元，此书实洋250.01元"}));
    // A fund without an amount limits nothing; the budget does.
    EXPECT_EQ(trip::Overruns(terms, spent, {300000, 1, 8000, "WW"}, 0, 0),
              (std::vector<std::string>{"超出预算：预算余2250.00元，此书实洋2400.00元"}));
    // Copies held and chosen count against the limit of 2.
    EXPECT_TRUE(trip::Overruns(terms, spent, {1000, 1, 7500, ""}, 1, 0).empty());
    EXPECT_EQ(trip::Overruns(terms, spent, {1000, 1, 7500, ""}, 2, 1),
              (std::vector<std::string>{"复本超限：馆藏2册，本次已选1册，上限2册"}));
    EXPECT_EQ(trip::Overruns(terms, spent, {1000000, 3, 10000, "ZW"}, 0, 0).size(), 3u);
}

}  // namespace
