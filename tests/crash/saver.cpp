// Makes store changes one after another until it is killed: arguments
// folder, seed, number of changes already made, and "terms" for saves that
// keep each purchase's trip terms. Writes "ready" to stdout once
// started and appends the number of every completed change to
// folder/progress. A process kill cannot lose what a flush has handed to the
// system, so the log is not synced.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "saver_process.h"
#include "store_operations.h"

namespace {
constexpr std::int64_t kMaxChangesPerRun = 100000;
}

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = crash_test::Arguments(argc, argv);
    if (arguments.size() != 4 && !(arguments.size() == 5 && arguments[4] == "terms")) {
        std::fprintf(stderr, "usage: %s FOLDER SEED DONE [terms]\n", argv[0]);
        return 2;
    }
    const auto saves = arguments.size() == 5 ? crash_test::Saves::WithTerms : crash_test::Saves::Plain;
    const std::string& folder = arguments[1];
    const std::uint64_t seed = std::stoull(arguments[2]);
    const std::int64_t done = std::stoll(arguments[3]);
    std::ofstream log(crash_test::PathOf(folder + "/progress"), std::ios::binary | std::ios::app);
    if (!log || std::fputs("ready\n", stdout) < 0 || std::fflush(stdout) != 0) return 2;
    try {
        for (std::int64_t index = done + 1; index <= done + kMaxChangesPerRun; ++index) {
            crash_test::ApplyChange(folder, seed, index, saves);
            if (!(log << index << '\n').flush()) return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saver: %s\n", e.what());
        return 1;
    }
    return 3;  // never killed
}
