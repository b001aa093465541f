// The window's search by book number on a generated 1,000,000-record holdings
// file, without and with a vendor's catalogue loaded: the time from the
// search command to the grids and panels filled. Usage:
//   window_search_bench [RECORDS] [SEARCHES]
// The catalogue (200,000 titles, CSV) lists half of the books searched; of
// those, half the library holds.
#include <QApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bookdata/appstate.h"
#include "bookdata/textfile.h"
#include "frmShelvo.h"
#include "holdings_generator.h"
#include "platform/scripted_dialogs.h"

namespace {

struct Books {
    std::vector<std::string> held, notHeld;
};

// The holdings file, and numbers of books it holds and does not hold.
Books WriteHoldings(const std::string& path, std::size_t records)
{
    Books books;
    bench::HoldingsGenerator generator(11);
    bookdata::TextWriter out(path);
    out.WriteLine(bookdata::HoldingsHeaderLine);
    for (std::size_t i = 0; i < records; ++i) {
        const bookdata::HoldingsRecord record = generator.Next();
        out.WriteLine(bookdata::HoldingsLine(record));
        if (i % (records / 1000 + 1) == 0) books.held.push_back(record.BookNumber);
    }
    out.Close();
    bench::HoldingsGenerator others(12345);
    for (std::size_t i = 0; i < books.held.size(); ++i) books.notHeld.push_back(others.Next().BookNumber);
    return books;
}

// A catalogue of `titles` books listing every other number of both lists.
void WriteCatalogue(const std::string& path, const Books& books, std::size_t titles)
{
    bookdata::TextWriter out(path);
    out.WriteLine("ISBN,\xcc\xe2\xc3\xfb,\xb3\xf6\xb0\xe6\xc9\xe7,\xb6\xa8\xbc\xdb");  // ISBN,题名,出版社,定价
    bench::HoldingsGenerator generator(777);
    std::size_t written = 0;
    for (const auto* list : {&books.held, &books.notHeld}) {
        for (std::size_t i = 0; i < list->size(); i += 2, ++written) {
            const bookdata::HoldingsRecord record = generator.Next();
            out.WriteLine((*list)[i] + "," + record.Title + "," + record.Publisher + "," + record.UnitPrice);
        }
    }
    for (; written < titles; ++written) {
        const bookdata::HoldingsRecord record = generator.Next();
        out.WriteLine(record.BookNumber + "," + record.Title + "," + record.Publisher + "," + record.UnitPrice);
    }
    out.Close();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Milliseconds of each search, held and not held books taken in turn.
std::vector<double> Searches(TShelvoMain& window, const Books& books, std::size_t count)
{
    std::vector<double> ms;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& list = i % 2 == 0 ? books.held : books.notHeld;
        window.edBookId->SetText(list[(i / 2) % list.size()]);
        const auto start = std::chrono::steady_clock::now();
        window.btBookIdClick();
        QApplication::processEvents();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 200;
    const std::string folder = std::string(SHELVO_BENCH_DATA_DIR) + "/window_search/";
    std::filesystem::create_directories(folder);
    const std::string holdings = folder + "holdings.txt", catalogue = folder + "catalogue.csv";
    const Books books = WriteHoldings(holdings, records);
    WriteCatalogue(catalogue, books, 200000);

    platform::ScriptedDialogs dialogs;
    std::filesystem::remove(folder + "sel_book.dat");
    TShelvoMain window(folder, nullptr);
    window.show();
    dialogs.ChooseFile(QString::fromStdString(holdings));
    window.btSelectClick();
    Searches(window, books, 10);  // the file in the page cache
    const auto without = Searches(window, books, count);
    dialogs.ChooseFile(QString::fromStdString(catalogue));
    const auto loadStart = std::chrono::steady_clock::now();
    window.btCatalogueClick();
    const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    const auto with = Searches(window, books, count);

    // Searches i: held when i is even; listed in the catalogue when i / 2 is.
    const auto part = [&](const std::vector<double>& all, bool held, bool listed) {
        std::vector<double> v;
        for (std::size_t i = 0; i < all.size(); ++i)
            if ((i % 2 == 0) == held && ((i / 2) % 2 == 0) == listed) v.push_back(all[i]);
        return Median(v);
    };
    std::printf("%zu records, %zu searches each; catalogue of 200000 titles loaded in %.0f ms\n", records, count, loadMs);
    std::printf("median ms          all  held,listed  held,unlisted  not held,listed  not held,unlisted\n");
    for (const auto& [name, v] : {std::pair{"without catalogue", &without}, std::pair{"with catalogue   ", &with}}) {
        std::printf("%s %6.1f %12.1f %14.1f %16.1f %18.1f\n", name, Median(*v), part(*v, true, true),
                    part(*v, true, false), part(*v, false, true), part(*v, false, false));
    }
    std::printf("ratio             %6.2f %12.2f %14.2f %16.2f %18.2f\n", Median(with) / Median(without),
                part(with, true, true) / part(without, true, true), part(with, true, false) / part(without, true, false),
                part(with, false, true) / part(without, false, true),
                part(with, false, false) / part(without, false, false));
    return 0;
}
