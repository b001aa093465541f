// catalogue_bench FILE [LOADS]: loads the catalogue FILE LOADS times (5 by
// default) and prints the median load time, then the median time of a
// lookup over every record's book number and as many misses. With LOADS 1
// it loads once and stops, for /usr/bin/time -v to take the peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: catalogue_bench FILE [LOADS]\n");
        return 2;
    }
    const int loads = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<double> seconds;
    catalogue::Catalogue books;
    for (int i = 0; i < loads; ++i) {
        const auto start = Clock::now();
        books.Load(argv[1]);
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::printf("records %zu, skipped %zu + %zu, load median %.3f s over %d\n", books.Size(),
                books.Skipped().noBookNumber, books.Skipped().noTitle, Median(seconds), loads);
    if (loads == 1) return 0;

    std::vector<std::string> keys;
    for (const catalogue::Record& r : books.Records()) {
        keys.emplace_back(r.bookNumber);
        std::string miss(r.bookNumber);
        miss[3] = miss[3] == '0' ? '1' : '0';
        keys.push_back(miss);
    }
    std::vector<double> lookups;
    std::size_t found = 0;
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        for (const std::string& key : keys) found += books.Find(key) != nullptr;
        lookups.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                          static_cast<double>(keys.size()));
    }
    std::printf("lookup median %.3f us over %zu keys x 5 rounds (%zu found)\n", Median(lookups), keys.size(), found);
    return 0;
}
