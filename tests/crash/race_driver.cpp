// Two programs saving into one store at once: starts two race_savers on a
// fresh store, lets them go together and checks that every save reported
// done is in the store once under its number, none reported failed is, no
// read failed and the store stays readable. Argument: the saver's path;
// SHELVO_RACE_SAVES sets the saves per program (200 by default).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/selection.h"
#include "bookdata/textfile.h"
#include "saver_process.h"
#include "store_operations.h"

namespace {

int failures = 0;

void Check(bool ok, const std::string& what)
{
    if (ok) return;
    ++failures;
    if (failures <= 20) std::fprintf(stderr, "FAILED: %s\n", what.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments = crash_test::Arguments(argc, argv);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s SAVER\n", argv[0]);
        return 2;
    }
    const char* savesText = std::getenv("SHELVO_RACE_SAVES");
    const std::string saves = savesText ? savesText : "200";
    const std::string folder = crash_test::MakeScratchFolder("shelvo race 图书 ");
    const std::string store = crash_test::StorePath(folder);
    bookdata::ComputeTotals(store);

    const std::vector<std::string> tags = {"A", "B"};
    {
        std::vector<std::unique_ptr<crash_test::SaverProcess>> savers;
        for (const std::string& tag : tags)
            savers.push_back(std::make_unique<crash_test::SaverProcess>(arguments[1],
                                                                        std::vector<std::string>{folder, tag, saves}));
        std::ofstream(crash_test::PathOf(folder + "/go")).put('\n');
        for (auto& saver : savers) Check(saver->Wait() == 0, "a saver ended with an error");
    }

    // What the savers reported.
    std::map<std::string, std::int32_t> done;  // book -> number
    std::set<std::string> failed;
    std::map<std::string, int> failureTexts;
    for (const std::string& tag : tags) {
        std::ifstream log(crash_test::PathOf(folder + "/" + tag + ".log"));
        for (std::string line; std::getline(log, line);) {
            std::istringstream fields(line);
            std::string kind, book;
            fields >> kind >> book;
            if (kind == "ok") {
                std::int32_t number = 0;
                fields >> number;
                done[book] = number;
            } else if (kind == "failed") {
                failed.insert(book);
                std::string text;
                std::getline(fields, text);
                ++failureTexts[text];
            } else {
                Check(false, "a read failed: " + line);
            }
        }
    }

    // What the store holds.
    std::map<std::string, std::int32_t> stored;
    std::set<std::int32_t> numbers;
    try {
        const auto totals = bookdata::ComputeTotals(store);
        Check(totals && totals->Kinds == static_cast<std::int32_t>(done.size()),
              "the totals count other records than the saves reported done");
        bookdata::TextReader reader(store);
        const std::string counter = reader.ReadLine();
        Check(counter == std::to_string(done.size() + 1), "the counter is " + counter);
        while (!reader.Eof()) {
            const std::string line = reader.ReadLine();
            const auto first = line.find("^^"), second = line.find("^^", first + 2);
            const std::string book = line.substr(first + 2, second - first - 2);
            const std::int32_t number = std::stoi(line.substr(0, first));
            Check(stored.emplace(book, number).second, "stored twice: " + book);
            Check(numbers.insert(number).second, "number given twice: " + std::to_string(number));
        }
    } catch (const std::exception& e) {
        Check(false, std::string("the store is unreadable: ") + e.what());
    }
    for (const auto& [book, number] : done) {
        const auto at = stored.find(book);
        Check(at != stored.end(), "reported done but missing: " + book);
        Check(at == stored.end() || at->second == number, "stored under another number: " + book);
    }
    for (const std::string& book : failed) Check(!stored.count(book), "reported failed but stored: " + book);

    std::printf("%zu saves done, %zu failed", done.size(), failed.size());
    for (const auto& [text, count] : failureTexts) std::printf(" (%d x%s)", count, text.c_str());
    std::printf("; %d faults\n", failures);
    std::error_code ec;
    if (failures == 0) std::filesystem::remove_all(crash_test::PathOf(folder), ec);
    return failures == 0 ? 0 : 1;
}
