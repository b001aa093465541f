// One of two programs saving purchases into one store at the same time:
// arguments folder, tag, number of saves. Writes "ready" to stdout, waits for
// the file folder/go, then saves the books TAG-1, TAG-2, ... back to back,
// reading the totals after each save as the window does. Logs every save as
// "ok BOOK NUMBER" or "failed BOOK MESSAGE" in folder/TAG.log, and a read
// that fails as "read MESSAGE".
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "saver_process.h"
#include "store_operations.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = crash_test::Arguments(argc, argv);
    if (arguments.size() != 4) {
        std::fprintf(stderr, "usage: %s FOLDER TAG SAVES\n", argv[0]);
        return 2;
    }
    const std::string& folder = arguments[1];
    const std::string& tag = arguments[2];
    const int saves = std::stoi(arguments[3]);
    const std::string store = crash_test::StorePath(folder), scratch = crash_test::ScratchPath(folder);
    std::ofstream log(crash_test::PathOf(folder + "/" + tag + ".log"), std::ios::binary);
    if (!log || std::fputs("ready\n", stdout) < 0 || std::fflush(stdout) != 0) return 2;
    while (!bookdata::FileExists(folder + "/go")) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    for (int i = 1; i <= saves; ++i) {
        const std::string book = tag + "-" + std::to_string(i);
        try {
            const std::int32_t number =
                bookdata::SaveSelectionEntry(store, scratch, book, "T", "P", 1.5, 1, bookdata::kNewEntry);
            log << "ok " << book << ' ' << number << '\n';
        } catch (const bookdata::Error& e) {
            log << "failed " << book << ' ' << e.what() << '\n';
        }
        try {
            bookdata::ComputeTotals(store);
        } catch (const bookdata::Error& e) {
            log << "read " << e.what() << '\n';
        }
    }
    return log.flush() ? 0 : 2;
}
