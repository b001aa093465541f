// shelvo-lookup [--rows] FILE isbn|title KEY: runs one holdings lookup with
// KEY as given, not normalised as the window normalises a typed number (13
// digits find the number in every form it is written in, anything else only
// itself), and prints the number of rows found; with --rows, first every
// row, its nine cells joined by tabs.
// shelvo-lookup --keys FILE isbn|title: reads and indexes FILE once, says how
// long that took and how much memory it holds, then answers each line of
// standard input as a KEY with the number of rows and the microseconds the
// lookup took, joined by a tab.
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/holdings.h"
#include "bookdata/loaded_holdings.h"
#include "console.h"

namespace {

using Clock = std::chrono::steady_clock;

void PrintRow(const bookdata::HoldingsRow& row)
{
    std::string line = row[0];
    for (std::size_t i = 1; i < row.size(); ++i) line += '\t' + row[i];
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void IgnoreRow(const bookdata::HoldingsRow&) {}

double MicrosecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void AnswerKeys(const std::string& path, bookdata::HoldingsSearch search)
{
    const auto start = Clock::now();
    const bookdata::LoadedHoldings holdings(path);
    std::fprintf(stderr, "loaded %zu records in %.0f ms, holding %zu bytes\n", holdings.Records(),
                 MicrosecondsSince(start) / 1000, holdings.Bytes());
    for (std::string key; std::getline(std::cin, key);) {
        if (!key.empty() && key.back() == '\r') key.pop_back();
        const auto lookup = Clock::now();
        const std::size_t found = holdings.Lookup(search, key, IgnoreRow);
        std::printf("%zu\t%.1f\n", found, MicrosecondsSince(lookup));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool printRows = !args.empty() && args.front() == "--rows";
    const bool keys = !args.empty() && args.front() == "--keys";
    if (printRows || keys) args.erase(args.begin());
    if (args.size() != (keys ? 2u : 3u) || (args[1] != "isbn" && args[1] != "title")) {
        std::fprintf(stderr, "usage: shelvo-lookup [--rows] FILE isbn|title KEY\n"
                             "       shelvo-lookup --keys FILE isbn|title <KEYS\n");
        return 2;
    }
    const auto search =
        args[1] == "isbn" ? bookdata::HoldingsSearch::ByBookNumber : bookdata::HoldingsSearch::ByTitlePart;
    try {
        if (keys) {
            AnswerKeys(std::string(args[0]), search);
            return 0;
        }
        const std::size_t found =
            bookdata::LookupHoldings(std::string(args[0]), search, args[2], printRows ? PrintRow : IgnoreRow);
        std::printf("%zu\n", found);
    } catch (const std::exception& e) {
        // What the window's error box would say (UTF-8, in the console's
        // characters), also for running out of memory.
        std::fflush(stdout);
        console::Print(stderr, "shelvo-lookup: " + bookdata::ErrorBoxText(e.what()) + "\n");
        return 1;
    }
    return 0;
}
