// Makes store changes one after another until it is killed: argv folder,
// seed, number of changes already made. Writes "ready" to stdout once
// started and appends the number of every completed change to
// folder/progress. A process kill cannot lose what write() has handed to the
// kernel, so the log is not synced.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "store_operations.h"

namespace {
constexpr std::int64_t kMaxChangesPerRun = 100000;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER SEED DONE\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::uint64_t seed = std::stoull(argv[2]);
    const std::int64_t done = std::stoll(argv[3]);
    const int log = ::open((folder + "/progress").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (log < 0 || ::write(STDOUT_FILENO, "ready\n", 6) != 6) return 2;
    try {
        for (std::int64_t index = done + 1; index <= done + kMaxChangesPerRun; ++index) {
            crash_test::ApplyChange(folder, seed, index);
            const std::string entry = std::to_string(index) + "\n";
            if (::write(log, entry.data(), entry.size()) != static_cast<ssize_t>(entry.size())) return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "saver: %s\n", e.what());
        return 1;
    }
    return 3;  // never killed
}
