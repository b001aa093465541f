// What a trip has spent and may still spend: each purchase at its list
// price (码洋) and at its vendor's discount (实洋), the totals the window
// shows, and the questions a purchase that goes over the budget, a fund's
// amount or the copy limit asks. Amounts are whole fen; texts UTF-8.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "trip/terms.h"

namespace trip {

// A purchase as the trip counts it.
struct Line {
    std::int64_t unitFen = 0;  // list price of one copy
    std::int64_t copies = 0;
    Discount discount = kNoDiscount;
    std::string fund;  // code; empty for none
};

// The list price of the line's copies, and what they cost at its discount,
// rounded half up to the fen; amounts no trip reaches (10^18 fen) stop
// there, as the totals do, rather than wrap.
std::int64_t ListFen(const Line& line);
std::int64_t NetFen(const Line& line);

// The price of one copy as the store writes it ("25.80") in fen; rounded
// half up to the fen, nothing for a text that is no price.
std::optional<std::int64_t> PriceFen(const std::string& price);

struct Spending {
    std::int64_t kinds = 0, copies = 0;
    std::int64_t listFen = 0, netFen = 0;
    std::map<std::string, std::int64_t> netByFund;  // fund code -> 实洋
};
Spending Spend(const std::vector<Line>& lines);

// "总共3种，4册，码洋129.00元，实洋96.75元", and with a budget
// "，预算余79903.25元" (below zero: "预算余-12.00元").
std::string TotalsText(const Spending& spent, const Terms& terms);
// The budget left; nothing without a budget.
std::optional<std::int64_t> BudgetLeft(const Spending& spent, const Terms& terms);

// What the purchase `adding` would go over, one line each, before it is
// stored: the budget, its fund's amount, the copy limit ("复本超限：馆藏2册，
// 本次已选1册，上限3册", `held` the library's copies and `chosen` this
// trip's of the title). Empty when it goes over nothing.
std::vector<std::string> Overruns(const Terms& terms, const Spending& spent, const Line& adding, std::int64_t held,
                                  std::int64_t chosen);

// Fen as the window shows them: "129.00", "-12.50".
std::string Yuan(std::int64_t fen);

}  // namespace trip
