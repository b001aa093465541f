// Lookups in a holdings file of 1,000,000 generated records (about 83 MB),
// the size of a large library's export: scanning the file, and the file read
// into memory and indexed as the window does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench_data.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/loaded_holdings.h"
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

// The same records with every fourth book number in the old ten-character
// form with hyphens ("7-5063-1203-X"), as catalogued before 2007.
std::string TenCharacterForm(const std::string& isbn13)
{
    const std::string body = isbn13.substr(3, 9);
    int sum = 0;
    for (std::size_t i = 0; i < 9; ++i) sum += (body[i] - '0') * static_cast<int>(10 - i);
    const int check = (11 - sum % 11) % 11;
    return body.substr(0, 1) + "-" + body.substr(1, 4) + "-" + body.substr(5, 4) + "-" +
           (check == 10 ? 'X' : static_cast<char>('0' + check));
}

const std::string& OldNumbersHoldingsFile()
{
    static const std::string path = [] {
        const std::string file = bench::BenchDataPath("holdings_old_numbers_1000000.txt");
        if (!bookdata::FileExists(file)) {
            bookdata::TextWriter out(file + ".part");
            out.WriteLine(bookdata::HoldingsHeaderLine);
            bench::HoldingsGenerator generator(kSeed);
            for (std::size_t i = 0; i < kRecords; ++i) {
                bookdata::HoldingsRecord record = generator.Next();
                if (i % 4 == 0) record.BookNumber = TenCharacterForm(record.BookNumber);
                out.WriteLine(bookdata::HoldingsLine(record));
            }
            out.Close();
            std::filesystem::rename(file + ".part", file);
        }
        return file;
    }();
    return path;
}

// The thirteen-digit book numbers of 1024 records spread over the file;
// every fourth record, so each is in the old form in the file of old numbers.
std::vector<std::string> SpreadBookNumbers()
{
    std::vector<std::string> numbers;
    bench::HoldingsGenerator generator(kSeed);
    for (std::size_t i = 0; i < kRecords; ++i) {
        std::string number = generator.Next().BookNumber;
        if (i % 976 == 0 && numbers.size() < 1024) numbers.push_back(std::move(number));
    }
    return numbers;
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

// Reading the file into memory and indexing its book numbers, as the window
// does when the file is chosen.
void RunLoad(benchmark::State& state, const std::string& path)
{
    std::size_t records = 0, bytes = 0;
    for (auto _ : state) {
        const bookdata::LoadedHoldings holdings(path);
        records = holdings.Records();
        bytes = holdings.Bytes();
    }
    state.counters["records"] = static_cast<double>(records);
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_LoadHoldings(benchmark::State& state)
{
    RunLoad(state, LargeHoldingsFile());
}

void BM_LoadHoldingsWithOldNumbers(benchmark::State& state)
{
    RunLoad(state, OldNumbersHoldingsFile());
}

// One search by a scanned number in the loaded file, the numbers taken in
// turn from all over the file.
void RunLoadedLookup(benchmark::State& state, const std::string& path)
{
    const bookdata::LoadedHoldings holdings(path);
    const std::vector<std::string> numbers = SpreadBookNumbers();
    std::size_t next = 0, rows = 0;
    for (auto _ : state) {
        rows += holdings.Lookup(bookdata::HoldingsSearch::ByBookNumber, numbers[next],
                                [](const bookdata::HoldingsRow& row) { benchmark::DoNotOptimize(row); });
        next = (next + 1) % numbers.size();
    }
    state.counters["rows"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
}

void BM_LoadedLookupByBookNumber(benchmark::State& state)
{
    RunLoadedLookup(state, LargeHoldingsFile());
}

void BM_LoadedLookupByBookNumberWithOldNumbers(benchmark::State& state)
{
    RunLoadedLookup(state, OldNumbersHoldingsFile());
}

// The scan of the file of old numbers for a number written in the old form.
void BM_LookupHoldingsByOldBookNumber(benchmark::State& state)
{
    const std::string& path = OldNumbersHoldingsFile();
    const std::string key = SpreadBookNumbers()[0];
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = bookdata::LookupHoldings(path, bookdata::HoldingsSearch::ByBookNumber, key,
                                        [](const bookdata::HoldingsRow& row) { benchmark::DoNotOptimize(row); });
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(path)));
    state.counters["rows"] = static_cast<double>(rows);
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
BENCHMARK(BM_LookupHoldingsByOldBookNumber)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHoldingsLineByLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHoldings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadHoldingsWithOldNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadedLookupByBookNumber)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadedLookupByBookNumberWithOldNumbers)->Unit(benchmark::kMicrosecond);
