// marc_bench [RECORDS]: times shelvo-marc holdings on a generated MARC 21
// file (1,000,000 records by default, made once in the build folder): three
// runs, the median's records per second and the tool's peak memory.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bookdata/file.h"
#include "holdings_words.h"
#include "bookdata/utf8.h"
#include "marc/record.h"

namespace {

// The list must not be empty, since its size is the divisor.
template <typename T>
const T& Pick(const std::vector<T>& items, std::mt19937_64& rng)
{
    return items[rng() % items.size()];
}

// Records as a library system exports them: a number with a qualifier,
// a Chinese title and responsibility, publication, 0 to 3 items.
void MakeFile(const std::string& path, std::size_t records)
{
    // The fixed seed makes the data repeatable from run to run of the same build.
    std::mt19937_64 rng(1);
    std::ofstream out(path, std::ios::binary);
    // The word lists are in code page 936, while the records are written as UTF-8.
    const auto utf8 = [](const std::string& gbk) { return bookdata::GbkToUtf8(gbk); };
    for (std::size_t i = 0; i < records; ++i) {
        std::string isbn = "7";
        for (int d = 0; d < 9; ++d) isbn += static_cast<char>('0' + rng() % 10);
        std::string title;
        for (int w = 0, n = 2 + static_cast<int>(rng() % 3); w < n; ++w) title += Pick(bench::kTitleWords, rng);
        const std::string author = Pick(bench::kSurnames, rng) + Pick(bench::kGivenNames, rng);
        // Apart from 001, each field starts with its two indicators, and \x1f opens each subfield.
        // The literals are split after \x1f because a hex escape takes in every hex digit that
        // follows: unsplit, the a, b or c of the subfield code would become part of the number.
        std::vector<std::pair<std::string, std::string>> fields = {
            {"001", "rec" + std::to_string(i)},
            {"020", "  \x1f" "a" + isbn + " (pbk.) :\x1f" "cCNY" + std::to_string(10 + rng() % 90) + ".00"},
            {"245", "10\x1f" "a" + utf8(title) + " /\x1f" "c" + utf8(author) + utf8(Pick(bench::kAuthorRoles, rng)) + "."},
            {"264", " 1\x1f" "aBeijing :\x1f" "b" + utf8(Pick(bench::kPublishers, rng)) + ",\x1f" "c20" +
                        std::to_string(10 + rng() % 15) + "."},
        };
        // The count is drawn once, as the loop starts; the items of one record share the same p
        // subfield.
        for (std::size_t k = rng() % 4; k > 0; --k) fields.push_back({"952", "  \x1f" "aMAIN\x1f" "p" + std::to_string(i)});
        // The a at position 9 of the leader (counting from 0) declares the record's text to be
        // Unicode, in keeping with the conversion above.
        out << marc::MakeIso2709("00000nam a2200000 a 4500", fields);
    }
}

// One run of the tool: wall-clock time, and peak resident memory in kilobytes, the unit Linux uses
// for ru_maxrss.
struct Run {
    double seconds;
    long peakKb;
};

// Runs the tool as a child process and waits for it with wait4, which reports the resources of
// that one child; the peak is therefore separate for each run and leaves out the benchmark's own
// memory. The time includes starting the process.
Run RunTool(const std::string& input, const std::string& output)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    // In the child, execl returns only if the tool could not be started. _exit then ends the child
    // without flushing the stdio buffers copied from the parent, and the 127 shows up as a failure
    // in the status check below.
    if (pid == 0) {
        ::execl(SHELVO_MARC_TOOL, SHELVO_MARC_TOOL, "holdings", input.c_str(), "-o", output.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "shelvo-marc failed\n");
    return {seconds, usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::string input = bench::BenchDataPath("marc21_" + std::to_string(records) + ".mrc");
    // An existing file is used as it is, and its name carries only the record count, so after a
    // change to MakeFile the old file has to be deleted by hand.
    if (!bookdata::FileExists(input)) MakeFile(input, records);
    const std::string output = bench::BenchDataPath("marc21_holdings.txt");
    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(RunTool(input, output));
    // Sorted by time, the middle one of the three runs is the median. The memory printed is the
    // highest peak of all three, not the median run's.
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    const Run& median = runs[1];
    std::printf("%zu records: median %.2f s (%.0f records/s), runs %.2f/%.2f/%.2f s; peak memory %.1f MB\n", records,
                median.seconds, static_cast<double>(records) / median.seconds, runs[0].seconds, runs[1].seconds,
                runs[2].seconds, static_cast<double>(std::max({runs[0].peakKb, runs[1].peakKb, runs[2].peakKb})) / 1024);
    return 0;
}
