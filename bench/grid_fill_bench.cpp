// Filling the selection grid with a long listing, as the window does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <string>
#include <vector>

#include "widgets/string_grid.h"

namespace {

// Six cells a row, to match the grid's six columns. The book number has thirteen digits
// throughout: row 0 gives 9787111071000, and after 9,000 rows the numbers start again.
std::vector<std::vector<std::string>> Rows(int count)
{
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back({std::to_string(i + 1), "978711107" + std::to_string(1000 + i % 9000),
                        "\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9 " + std::to_string(i), "\xc7\xe5\xbb\xaa", "22.00", "  3"});
    return rows;
}

void BM_FillGrid(benchmark::State& state)
{
    // Built once before the timed loop, so that only filling and painting are measured.
    const auto rows = Rows(static_cast<int>(state.range(0)));
    widgets::StringGrid grid(6, widgets::StringGrid::Selects::Cells, nullptr);
    grid.resize(521, 241);
    grid.show();
    for (auto _ : state) {
        // Cuts the grid back to two rows, so each round grows it again instead of overwriting a
        // full one.
        grid.SetRowCount(2);
        grid.PutRows(1, rows);
        QApplication::processEvents();  // the repaint that follows a listing
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FillGrid)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin as it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
