// A buyer without a window, for the race test and the team benchmark: in
// FOLDER (which holds team.ini) it buys COUNT books numbered PREFIX0,
// PREFIX1, ..., one every PACE milliseconds, through the store and the team
// link as the window does, and prints "done N" for each purchase stored.
// Then it waits until the server has them all and exits 0 (1 when it does
// not within a minute).
//   team_buyer FOLDER COUNT PREFIX [PACE] [--watch LOG OTHERS] [--leave] [--ready]
// With --leave it exits as soon as it has bought, sent or not, as a buyer
// closes the program.
// With --watch it also writes, for every other store's purchase it hears of,
// "STORE NUMBER MICROSECONDS" (steady clock) into LOG, and stays until it has
// heard of OTHERS of them; its own purchases go to standard output as
// "done N MICROSECONDS".
// With --ready it buys only once the link has connected and sent the store,
// and prints "sent MICROSECONDS" once everything is on the server; with
// --go FILE it then prints "ready" and waits for FILE to exist before buying.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "bookdata/file.h"
#include "bookdata/selection_update.h"
#include "team/client.h"

namespace {

long long Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: team_buyer FOLDER COUNT PREFIX [PACE] [--watch LOG]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int count = std::stoi(argv[2]);
    const std::string prefix = argv[3];
    const int pace = argc > 4 && argv[4][0] != '-' ? std::stoi(argv[4]) : 0;
    std::string watchLog;
    std::size_t others = 0;
    bool leave = false;
    bool ready = false;
    std::string go;
    for (int i = 4; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--go") go = argv[i + 1];
    for (int i = 4; i < argc; ++i) leave = leave || std::string(argv[i]) == "--leave";
    for (int i = 4; i < argc; ++i) ready = ready || std::string(argv[i]) == "--ready";
    for (int i = 4; i + 2 < argc; ++i) {
        if (std::string(argv[i]) != "--watch") continue;
        watchLog = argv[i + 1];
        others = std::stoul(argv[i + 2]);
    }
    try {
        const auto config = team::ReadConfig(folder + "team.ini");
        if (!config) {
            std::fprintf(stderr, "no team.ini in %s\n", folder.c_str());
            return 2;
        }
        const std::string store = folder + "sel_book.dat", scratch = folder + "sel_book.tmp";
        if (!bookdata::FileExists(store)) bookdata::CreateSelectionStore(store);

        std::ofstream watch;
        std::set<std::pair<std::string, std::int32_t>> heard;
        std::atomic<team::Client*> link = nullptr;
        std::atomic<std::size_t> heardCount = 0;
        // When the link first told of news not yet looked at (0: none). The
        // looking is done on a thread of its own, so that the link's thread
        // is held up no more than a window's would be.
        std::atomic<long long> news = 0;
        std::atomic<bool> stop = false;
        std::function<void()> changed;
        std::thread scanner;
        if (!watchLog.empty()) {
            watch.open(watchLog);
            changed = [&] {
                long long none = 0;
                news.compare_exchange_strong(none, Now());
            };
            scanner = std::thread([&] {
                while (!stop) {
                    team::Client* client = link;
                    const long long when = client ? news.exchange(0) : 0;
                    if (when == 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        continue;
                    }
                    const auto others = client->Others();
                    for (const team::Purchase& p : *others)
                        if (heard.insert({p.store, p.number}).second)
                            watch << p.store << ' ' << p.number << ' ' << when << '\n';
                    heardCount = heard.size();
                }
            });
        }
        team::Client client(*config, store, team::StoreId(store), changed);
        // Stopped before the link goes, however this ends.
        struct Joiner {
            std::thread& thread;
            std::atomic<bool>& stop;
            ~Joiner()
            {
                stop = true;
                if (thread.joinable()) thread.join();
            }
        } joiner{scanner, stop};
        link = &client;
        const auto readyBy = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (ready && !client.Sent()) {
            if (std::chrono::steady_clock::now() > readyBy) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!go.empty()) {
            std::printf("ready\n");
            std::fflush(stdout);
            while (!bookdata::FileExists(go)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < count; ++i) {
            const std::string isbn = prefix + std::to_string(i);
            const std::int32_t number = bookdata::SaveSelectionEntry(store, scratch, isbn, "T " + isbn, "P", 1.5, 1,
                                                                     bookdata::kNewEntry);
            client.StoreChanged();
            std::printf("done %d %lld\n", number, Now());
            std::fflush(stdout);
            if (pace > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pace));
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!leave && (!client.Sent() || heardCount < others)) {
            if (std::chrono::steady_clock::now() > end) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(ready ? 1 : 10));
        }
        if (ready) std::printf("sent %lld\n", Now());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "team_buyer: %s\n", e.what());
        return 1;
    }
    return 0;
}
