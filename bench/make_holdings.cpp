// make_holdings OUT RECORDS [SEED]: writes a holdings file of RECORDS
// generated records; the same SEED (default 1) gives the same file.
#include <cstdio>
#include <exception>
#include <string>

#include "holdings_generator.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: make_holdings OUT RECORDS [SEED]\n");
        return 2;
    }
    try {
        const std::size_t records = std::stoul(argv[2]);
        const std::uint64_t seed = argc == 4 ? std::stoull(argv[3]) : 1;
        bench::WriteHoldingsFile(argv[1], records, seed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_holdings: %s\n", e.what());
        return 1;
    }
    return 0;
}
