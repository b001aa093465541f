// Starts the saver, kills it with SIGKILL at a random moment, and checks
// that the store is readable and equals, byte for byte, the store before or
// after the change it interrupted. The expected stores come from replaying
// the same changes in a reference folder. argv: the saver's path. The
// environment may set SHELVO_CRASH_KILLS (default 200) and SHELVO_CRASH_SEED.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bookdata/selection.h"
#include "store_operations.h"

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string MakeFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "shelvo-crash-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::stoull(text) : fallback;
}

// The stores after 0, 1, 2, ... changes, replayed on demand.
class ExpectedStores {
public:
    ExpectedStores(std::string folder, std::uint64_t seed) : folder_(std::move(folder)), seed_(seed)
    {
        bookdata::ComputeTotals(crash_test::StorePath(folder_));
        stores_.push_back(ReadBytes(crash_test::StorePath(folder_)));
    }
    const std::string& After(std::int64_t changes)
    {
        while (static_cast<std::int64_t>(stores_.size()) <= changes) {
            const auto started = std::chrono::steady_clock::now();
            crash_test::ApplyChange(folder_, seed_, static_cast<std::int64_t>(stores_.size()));
            replayTime_ += std::chrono::steady_clock::now() - started;
            stores_.push_back(ReadBytes(crash_test::StorePath(folder_)));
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

// Starts the saver and returns once it has started, so that the kill lands
// among its changes rather than in its start-up.
pid_t StartSaver(const std::string& saver, const std::string& folder, std::uint64_t seed, std::int64_t done)
{
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    const std::string seedText = std::to_string(seed), doneText = std::to_string(done);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(ready[1], STDOUT_FILENO);
        ::close(ready[0]);
        ::close(ready[1]);
        ::execl(saver.c_str(), saver.c_str(), folder.c_str(), seedText.c_str(), doneText.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started) throw std::runtime_error("the saver did not start");
    return pid;
}

void KillAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        throw std::runtime_error("the saver ended by itself with status " + std::to_string(status));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SAVER\n", argv[0]);
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // the seed line before any error
    const auto kills = EnvNumber("SHELVO_CRASH_KILLS", 200);
    const auto seed = EnvNumber("SHELVO_CRASH_SEED", std::random_device{}());
    std::printf("seed %llu, %llu kills\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(kills));

    const std::string work = MakeFolder(), reference = MakeFolder();
    const std::string store = crash_test::StorePath(work), log = work + "/progress";
    int failures = 0;
    try {
        ExpectedStores expected(reference, seed);
        bookdata::ComputeTotals(store);
        std::mt19937_64 rng(seed);
        expected.After(10);
        std::int64_t done = 0, idleKills = 0, keptOld = 0, tookNew = 0;
        const auto started = std::chrono::steady_clock::now();

        for (std::uint64_t kill = 1; kill <= kills && failures == 0; ++kill) {
            std::filesystem::remove(log);
            const pid_t pid = StartSaver(argv[1], work, seed, done);
            // 0.2 to 5 ms, longer when a busy disk makes changes slower, so
            // that kills land in every step of a change.
            const auto longest = std::max<std::int64_t>(5000, 2 * expected.AverageChange().count());
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(200, longest)(rng)));
            KillAndReap(pid);

            const std::int64_t logged = LastLogged(log, done);
            if (logged == done) ++idleKills;
            const std::string actual = ReadBytes(store);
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
                std::fprintf(stderr, "kill %llu after change %lld: the store is neither the one before nor after\n",
                             static_cast<unsigned long long>(kill), static_cast<long long>(logged + 1));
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
    std::filesystem::remove_all(work, ignored);
    std::filesystem::remove_all(reference, ignored);
    std::printf(failures == 0 ? "passed\n" : "FAILED\n");
    return failures == 0 ? 0 : 1;
}
