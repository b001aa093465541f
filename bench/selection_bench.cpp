// Reading and changing a selection store of 10,000 records, far more books
// than one buying trip chooses.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_data.h"
#include "bookdata/convert.h"
#include "bookdata/holdings.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"
#include "holdings_generator.h"

namespace {

constexpr std::size_t kRecords = 10000;

struct Store {
    std::string path;
    std::string isbn;   // a book number in the store
    std::string title;  // a part of several titles
};

// The counter line, then the records in book-number order, as the program
// writes them: number^^book number^^title^^publisher^^unit price^^copies.
void WriteStore(const std::string& path)
{
    bench::HoldingsGenerator generator(7);
    std::vector<bookdata::HoldingsRecord> books;
    for (std::size_t i = 0; i < kRecords; ++i) books.push_back(generator.Next());
    std::stable_sort(books.begin(), books.end(), [](const auto& a, const auto& b) {
        return bookdata::CompareBytes(a.BookNumber, b.BookNumber) < 0;
    });
    bookdata::TextWriter store(path);
    store.WriteLine(bookdata::IntToStr(static_cast<std::int64_t>(kRecords + 1)));
    std::int64_t number = 0;
    for (const auto& book : books) {
        ++number;
        store.WriteLine(bookdata::SelectionLine(static_cast<std::int32_t>(number), book.BookNumber, book.Title,
                                                book.Publisher, static_cast<double>(bookdata::StrToFloat(book.UnitPrice)),
                                                static_cast<std::int32_t>(1 + number % 5)));
    }
    store.Close();
}

const Store& TenThousandRecordStore()
{
    static const Store store = [] {
        Store made{bench::BenchDataPath("sel_book_10000.dat"), "", "\xbc\xd2\xcd\xa5"};  // 家庭
        WriteStore(made.path);
        bench::HoldingsGenerator generator(7);
        for (std::size_t i = 0; i < kRecords / 2; ++i) generator.Next();
        made.isbn = generator.Next().BookNumber;
        return made;
    }();
    return store;
}

void BM_ComputeTotals(benchmark::State& state)
{
    const Store& store = TenThousandRecordStore();
    for (auto _ : state) benchmark::DoNotOptimize(bookdata::ComputeTotals(store.path));
}

void BM_ListSelection(benchmark::State& state, bookdata::SelectionFilter filter)
{
    const Store& store = TenThousandRecordStore();
    const std::string& key = filter == bookdata::SelectionFilter::Isbn ? store.isbn : store.title;
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = bookdata::ListSelection(store.path, filter, key,
                                       [](const bookdata::SelectionRow& row) { benchmark::DoNotOptimize(row); });
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// Each change rewrites the whole store through the scratch copy and replaces
// the store on the disk; every iteration after the first changes the entry
// the one before saved, so the store keeps its size.
void BM_SaveSelectionEntry(benchmark::State& state)
{
    const std::string store = bench::BenchDataPath("sel_book_save.dat");
    const std::string scratch = bench::BenchDataPath("sel_book_save.tmp");
    WriteStore(store);
    std::optional<std::int32_t> number = bookdata::kNewEntry;
    for (auto _ : state) {
        number = bookdata::SaveSelectionEntry(store, scratch, "9787111111111", "\xb8\xc5\xc2\xdb",  // 概论
                                              "\xbf\xc6\xd1\xa7\xb3\xf6\xb0\xe6\xc9\xe7",           // 科学出版社
                                              12.5, 2, number);
    }
}

}  // namespace

BENCHMARK(BM_ComputeTotals)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListSelection, ByBookNumber, bookdata::SelectionFilter::Isbn)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListSelection, ByTitlePart, bookdata::SelectionFilter::Name)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ListSelection, All, bookdata::SelectionFilter::All)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveSelectionEntry)->Unit(benchmark::kMillisecond);
