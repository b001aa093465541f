// Lookups in a holdings file of 1,000,000 generated records (about 83 MB),
// the size of a large library's export.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_data.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/textfile.h"
#include "holdings_generator.h"

namespace {

constexpr std::size_t kRecords = 1000000;
constexpr std::uint64_t kSeed = 1;

// Matches about 1% of the lines: a single character, two bytes.
const std::string kCommonCharacter = "\xc2\xbc";  // 录

const std::string& LargeHoldingsFile()
{
    static const std::string path = [] {
        const std::string file = bench::BenchDataPath("holdings_1000000.txt");
        if (!bookdata::FileExists(file)) {
            // Written under another name first, so an interrupted run leaves no short file behind.
            bench::WriteHoldingsFile(file + ".part", kRecords, kSeed);
            std::filesystem::rename(file + ".part", file);
        }
        return file;
    }();
    return path;
}

// The book number of the record in the middle of the file.
std::string MiddleBookNumber()
{
    bench::HoldingsGenerator generator(kSeed);
    for (std::size_t i = 0; i < kRecords / 2; ++i) generator.Next();
    return generator.Next().BookNumber;
}

void RunLookup(benchmark::State& state, bookdata::HoldingsSearch search, const std::string& key)
{
    const std::string& path = LargeHoldingsFile();
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = bookdata::LookupHoldings(path, search, key,
                                        [](const bookdata::HoldingsRow& row) { benchmark::DoNotOptimize(row); });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_LookupHoldingsByBookNumber(benchmark::State& state)
{
    RunLookup(state, bookdata::HoldingsSearch::ByBookNumber, MiddleBookNumber());
}

void BM_LookupHoldingsByTitlePart(benchmark::State& state)
{
    RunLookup(state, bookdata::HoldingsSearch::ByTitlePart, kCommonCharacter);
}

// For comparison: only reading every line of the same file as text.
void BM_ReadHoldingsLineByLine(benchmark::State& state)
{
    const std::string& path = LargeHoldingsFile();
    for (auto _ : state) {
        bookdata::TextReader file(path);
        while (!file.Eof()) benchmark::DoNotOptimize(file.ReadLine());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
}

}  // namespace

BENCHMARK(BM_LookupHoldingsByBookNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupHoldingsByTitlePart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHoldingsLineByLine)->Unit(benchmark::kMillisecond);
