// shelvo-lookup [--rows] FILE isbn|title KEY: runs one holdings lookup with
// KEY as given and prints the number of rows found; with --rows, first every
// row, its nine cells joined by tabs.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/holdings.h"

namespace {

void PrintRow(const bookdata::HoldingsRow& row)
{
    std::string line = row[0];
    for (std::size_t i = 1; i < row.size(); ++i) line += '\t' + row[i];
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void IgnoreRow(const bookdata::HoldingsRow&) {}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const bool printRows = !args.empty() && args.front() == "--rows";
    if (printRows) args.erase(args.begin());
    if (args.size() != 3 || (args[1] != "isbn" && args[1] != "title")) {
        std::fprintf(stderr, "usage: shelvo-lookup [--rows] FILE isbn|title KEY\n");
        return 2;
    }
    const auto search =
        args[1] == "isbn" ? bookdata::HoldingsSearch::ByBookNumber : bookdata::HoldingsSearch::ByTitlePart;
    try {
        const std::size_t found =
            bookdata::LookupHoldings(std::string(args[0]), search, args[2], printRows ? PrintRow : IgnoreRow);
        std::printf("%zu\n", found);
    } catch (const std::exception& e) {
        // What the window's error box would say, also for running out of memory.
        std::fflush(stdout);
        std::fprintf(stderr, "shelvo-lookup: %s\n", bookdata::ErrorBoxText(e.what()).c_str());
        return 1;
    }
    return 0;
}
