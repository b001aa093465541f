#include "trip/spending.h"

#include <algorithm>
#include <cstdlib>

namespace trip {

namespace {

// No trip comes near it; amounts beyond stop there rather than wrap.
constexpr std::int64_t kMostFen = 1'000'000'000'000'000'000;

std::int64_t Bounded(__int128 fen)
{
    return static_cast<std::int64_t>(std::clamp<__int128>(fen, -kMostFen, kMostFen));
}

}  // namespace

std::int64_t ListFen(const Line& line) { return Bounded(static_cast<__int128>(line.unitFen) * line.copies); }

std::int64_t NetFen(const Line& line)
{
    const __int128 scaled = static_cast<__int128>(ListFen(line)) * line.discount;
    return Bounded((scaled + kNoDiscount / 2) / kNoDiscount);
}

std::optional<std::int64_t> PriceFen(const std::string& price)
{
    std::size_t start = price.find_first_not_of(' ');
    if (start == std::string::npos) return std::nullopt;
    const std::string text = price.substr(start, price.find_last_not_of(' ') - start + 1);
    std::int64_t whole = 0, fraction = 0;
    int digits = 0;
    bool point = false, any = false;
    for (const char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (!point) {
            if (whole > 100000000000LL) return std::nullopt;
            whole = whole * 10 + (c - '0');
        } else if (digits < 3) {
            fraction = fraction * 10 + (c - '0');
            ++digits;
        }
    }
    if (!any) return std::nullopt;
    while (digits < 3) {
        fraction *= 10;
        ++digits;
    }
    return whole * 100 + (fraction + 5) / 10;
}

Spending Spend(const std::vector<Line>& lines)
{
    Spending spent;
    for (const Line& line : lines) {
        ++spent.kinds;
        spent.copies += line.copies;
        spent.listFen = Bounded(static_cast<__int128>(spent.listFen) + ListFen(line));
        const std::int64_t net = NetFen(line);
        spent.netFen = Bounded(static_cast<__int128>(spent.netFen) + net);
        if (!line.fund.empty()) {
            std::int64_t& fund = spent.netByFund[line.fund];
            fund = Bounded(static_cast<__int128>(fund) + net);
        }
    }
    return spent;
}

std::string Yuan(std::int64_t fen)
{
    const std::int64_t magnitude = std::llabs(fen);
    return (fen < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + std::to_string(magnitude % 100 + 100).substr(1);
}

std::optional<std::int64_t> BudgetLeft(const Spending& spent, const Terms& terms)
{
    if (!terms.budget) return std::nullopt;
    return *terms.budget - spent.netFen;
}

std::string TotalsText(const Spending& spent, const Terms& terms)
{
    std::string text = "总共" + std::to_string(spent.kinds) + "种，" + std::to_string(spent.copies) + "册，码洋" +
                       Yuan(spent.listFen) + "元，实洋" + Yuan(spent.netFen) + "元";
    if (const auto left = BudgetLeft(spent, terms)) text += "，预算余" + Yuan(*left) + "元";
    return text;
}

std::vector<std::string> Overruns(const Terms& terms, const Spending& spent, const Line& adding, std::int64_t held,
                                  std::int64_t chosen)
{
    std::vector<std::string> over;
    const std::int64_t net = NetFen(adding);
    if (const auto left = BudgetLeft(spent, terms); left && net > *left)
        over.push_back("超出预算：预算余" + Yuan(*left) + "元，此书实洋" + Yuan(net) + "元");
    if (const Fund* fund = terms.FindFund(adding.fund); fund && fund->amount) {
        const auto used = spent.netByFund.find(fund->code);
        const std::int64_t left = *fund->amount - (used == spent.netByFund.end() ? 0 : used->second);
        if (net > left)
            over.push_back("超出经费“" + fund->name + "”：余" + Yuan(left) + "元，此书实洋" + Yuan(net) + "元");
    }
    if (terms.copyLimit && held + chosen + adding.copies > *terms.copyLimit)
        over.push_back("复本超限：馆藏" + std::to_string(held) + "册，本次已选" + std::to_string(chosen) + "册，上限" +
                       std::to_string(*terms.copyLimit) + "册");
    return over;
}

}  // namespace trip
