// Starts the saver, kills it at a random moment, and checks that the store
// is readable and equals, byte for byte, the store before or after the
// change it interrupted. The expected stores come from replaying the same
// changes in a reference folder. Arguments: the saver's path, and "terms"
// for saves that keep each purchase's trip terms, which must then be the
// ones before or after with the store. The environment
// may set SHELVO_CRASH_KILLS (default 200) and SHELVO_CRASH_SEED.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "bookdata/selection.h"
#include "saver_process.h"
#include "store_operations.h"

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(crash_test::PathOf(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::stoull(text) : fallback;
}

// The stores after 0, 1, 2, ... changes, replayed on demand.
class ExpectedStores {
public:
    ExpectedStores(std::string folder, std::uint64_t seed, crash_test::Saves saves)
        : folder_(std::move(folder)), seed_(seed), saves_(saves)
    {
        bookdata::ComputeTotals(crash_test::StorePath(folder_));
        stores_.push_back(crash_test::StateOf(folder_, saves_));
    }
    const std::string& After(std::int64_t changes)
    {
        while (static_cast<std::int64_t>(stores_.size()) <= changes) {
            const auto started = std::chrono::steady_clock::now();
            crash_test::ApplyChange(folder_, seed_, static_cast<std::int64_t>(stores_.size()), saves_);
            replayTime_ += std::chrono::steady_clock::now() - started;
            stores_.push_back(crash_test::StateOf(folder_, saves_));
        }
        return stores_[static_cast<std::size_t>(changes)];
    }

    // How long one change took when replayed here, on the same disk.
    std::chrono::microseconds AverageChange() const
    {
        const auto replayed = static_cast<std::int64_t>(stores_.size()) - 1;
        return std::chrono::duration_cast<std::chrono::microseconds>(replayTime_ / std::max<std::int64_t>(replayed, 1));
    }

private:
    std::string folder_;
    std::uint64_t seed_;
    crash_test::Saves saves_;
    std::vector<std::string> stores_;
    std::chrono::steady_clock::duration replayTime_{};
};

// The last change the saver logged as completed, or `fallback`.
std::int64_t LastLogged(const std::string& log, std::int64_t fallback)
{
    const std::string text = ReadBytes(log);
    const auto end = text.rfind('\n');
    if (end == std::string::npos) return fallback;
    const std::string complete = text.substr(0, end);  // a line cut short by the kill is left out
    const auto newline = complete.rfind('\n');
    return std::stoll(complete.substr(newline == std::string::npos ? 0 : newline + 1));
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = crash_test::Arguments(argc, argv);
    if (arguments.size() != 2 && !(arguments.size() == 3 && arguments[2] == "terms")) {
        std::fprintf(stderr, "usage: %s SAVER [terms]\n", argv[0]);
        return 2;
    }
    const auto saves = arguments.size() == 3 ? crash_test::Saves::WithTerms : crash_test::Saves::Plain;
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // the seed line before any error
    const auto kills = EnvNumber("SHELVO_CRASH_KILLS", 200);
    const auto seed = EnvNumber("SHELVO_CRASH_SEED", std::random_device{}());
    std::printf("seed %llu, %llu kills\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(kills));

    // Names with blanks, Chinese characters and characters no code page 936
    // text can hold, which the saver's arguments must carry.
    const std::string prefix = "shelvo crash 图书 한국어 ";
    const std::string work = crash_test::MakeScratchFolder(prefix), reference = crash_test::MakeScratchFolder(prefix);
    const std::string store = crash_test::StorePath(work), log = work + "/progress";
    int failures = 0;
    try {
        ExpectedStores expected(reference, seed, saves);
        bookdata::ComputeTotals(store);
        std::mt19937_64 rng(seed);
        expected.After(10);
        std::int64_t done = 0, idleKills = 0, keptOld = 0, tookNew = 0;
        const auto started = std::chrono::steady_clock::now();

        for (std::uint64_t kill = 1; kill <= kills && failures == 0; ++kill) {
            std::filesystem::remove(crash_test::PathOf(log));
            std::vector<std::string> saverArguments{work, std::to_string(seed), std::to_string(done)};
            if (saves == crash_test::Saves::WithTerms) saverArguments.push_back("terms");
            crash_test::SaverProcess saver(arguments[1], saverArguments);
            // 0.2 to 5 ms, longer when a busy disk makes changes slower, so
            // that kills land in every step of a change.
            const auto longest = std::max<std::int64_t>(5000, 2 * expected.AverageChange().count());
            saver.KillAfter(std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(200, longest)(rng)));

            const std::int64_t logged = LastLogged(log, done);
            if (logged == done) ++idleKills;
            const std::string actual = crash_test::StateOf(work, saves);
            try {
                if (!bookdata::ComputeTotals(store)) throw std::runtime_error("the store was missing");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "kill %llu: the store cannot be totalled: %s\n",
                             static_cast<unsigned long long>(kill), e.what());
                ++failures;
            }
            if (actual == expected.After(logged)) {
                done = logged;
                ++keptOld;
            } else if (actual == expected.After(logged + 1)) {
                done = logged + 1;
                ++tookNew;
            } else {
                std::fprintf(stderr, "kill %llu after change %lld: the store%s is neither the one before nor after\n",
                             static_cast<unsigned long long>(kill), static_cast<long long>(logged + 1),
                             saves == crash_test::Saves::WithTerms ? " with its terms" : "");
                ++failures;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf(
            "%lld changes completed in %.1f s; after each kill the store was the one before the interrupted "
            "change %lld times and the one after it %lld times; %lld kills came before the first change "
            "of their run completed; a change took %.1f ms on average\n",
            static_cast<long long>(done), seconds, static_cast<long long>(keptOld), static_cast<long long>(tookNew),
            static_cast<long long>(idleKills), static_cast<double>(expected.AverageChange().count()) / 1000);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "crash test: %s\n", e.what());
        ++failures;
    }
    std::error_code ignored;
    std::filesystem::remove_all(crash_test::PathOf(work), ignored);
    std::filesystem::remove_all(crash_test::PathOf(reference), ignored);
    std::printf(failures == 0 ? "passed\n" : "FAILED\n");
    return failures == 0 ? 0 : 1;
}
