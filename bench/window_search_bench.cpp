// The window's search by book number on a generated holdings file
// (1,000,000 records unless told), without and with a vendor's catalogue
// loaded: the time from the Enter pressed in the book-number box to the
// grids and panels filled and painted, and the time and memory the holdings
// file takes to load; then a title search for a common word (中国, in about
// one title in six): Enter to painted, and what it adds to the window's
// resident memory. Usage:
//   window_search_bench [RECORDS] [SEARCHES] [TEAM-SERVER]
// With a team server (a connection string), the searches are made again in
// a window linked to that team. Runs on the display in DISPLAY (a virtual one under Xvfb), else off
// screen. Held and not held books take turns; the catalogue (200,000
// titles, CSV) lists half of the books searched.
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QSettings>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bookdata/store_folder.h"
#include "bookdata/textfile.h"
#include "main_window.h"
#include "holdings_generator.h"
#include "widgets/scripted_dialogs.h"

namespace {

// The window's control named `name`, of type T; the benchmark stops when
// the window has no such control.
template <typename T>
T* Find(const MainWindow& window, const char* name)
{
    const QList<QWidget*> found = window.findChildren<QWidget*>(QString::fromLatin1(name));
    T* control = found.size() == 1 ? dynamic_cast<T*>(found.front()) : nullptr;
    if (!control) {
        std::fprintf(stderr, "window_search_bench: no single control \"%s\" of the kind used\n", name);
        std::exit(2);
    }
    return control;
}

// A command clicked shows its failure in an error box: then the benchmark
// stops, saying what failed.
void StopOnErrorBox(widgets::ScriptedDialogs& dialogs, const char* what)
{
    for (const auto& shown : dialogs.TakeShown()) {
        if (shown.kind != widgets::ScriptedDialogs::Kind::Error) continue;
        std::fprintf(stderr, "window_search_bench: %s: %s\n", what, shown.text.toUtf8().constData());
        std::exit(2);
    }
}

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

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

double MegabytesResident()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

struct Timings {
    std::vector<double> answer;  // Enter to the grids and the offer painted
    std::vector<double> all;     // Enter to every event handled, the look for the same title included
};

// Enter pressed and let go in the window: the key is handled as it is sent;
// then the window is painted at once.
void PressEnterAndPaint(MainWindow& window)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    QCoreApplication::sendEvent(window.windowHandle(), &release);
    window.repaint();
}

// Milliseconds of each search, held and not held books taken in turn: the
// number typed into the box, then the time from Enter on.
Timings Searches(MainWindow& window, const Books& books, std::size_t count)
{
    Timings timings;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& list = i % 2 == 0 ? books.held : books.notHeld;
        auto* box = Find<widgets::EditBox>(window, "numberBox");
        box->SetText(list[(i / 2) % list.size()]);
        box->setFocus();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        PressEnterAndPaint(window);
        const auto answered = std::chrono::steady_clock::now();
        // Then what was left for later is done.
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        const auto ms = [&](auto at) { return std::chrono::duration<double, std::milli>(at - start).count(); };
        timings.answer.push_back(ms(answered));
        timings.all.push_back(ms(end));
    }
    return timings;
}

// Milliseconds from Enter in the title box to the window painted, for
// `count` searches of `word`, and the resident memory they add.
struct TitleSearches {
    std::vector<double> ms;
    int hits = 0;
    double residentGrowth = 0;
};

TitleSearches SearchTitles(MainWindow& window, const QString& word, std::size_t count)
{
    TitleSearches result;
    const double before = MegabytesResident();
    double most = before;
    for (std::size_t i = 0; i < count; ++i) {
        auto* box = Find<widgets::EditBox>(window, "titleBox");
        box->setText(word);
        box->setFocus();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        PressEnterAndPaint(window);
        result.ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        QApplication::processEvents();
        most = std::max(most, MegabytesResident());
    }
    result.hits = Find<widgets::StringGrid>(window, "holdingsGrid")->RowCount() - 1;
    result.residentGrowth = most - before;
    return result;
}

void Print(const char* name, const std::vector<double>& all, bool withCatalogue)
{
    // Searches i: held when i is even; listed in the catalogue when i / 2 is.
    const auto part = [&](int held, int listed) {
        std::vector<double> v;
        for (std::size_t i = 0; i < all.size(); ++i)
            if ((held < 0 || (i % 2 == 0) == (held == 1)) && (listed < 0 || ((i / 2) % 2 == 0) == (listed == 1)))
                v.push_back(all[i]);
        return v;
    };
    const auto show = [&](const char* what, const std::vector<double>& v) {
        std::printf("  %-22s median %7.2f ms  p95 %7.2f ms  (%zu searches)\n", what, Median(v), Percentile(v, 0.95),
                    v.size());
    };
    std::printf("%s\n", name);
    show("all", all);
    show("held", part(1, -1));
    show("not held", part(0, -1));
    if (!withCatalogue) return;
    show("held, listed", part(1, 1));
    show("held, unlisted", part(1, 0));
    show("not held, listed", part(0, 1));
    show("not held, unlisted", part(0, 0));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 200;
    const std::string folder = std::string(SHELVO_BENCH_DATA_DIR) + "/window_search/";
    std::filesystem::create_directories(folder);
    const std::string holdings = folder + "holdings.txt", catalogue = folder + "catalogue.csv";
    const Books books = WriteHoldings(holdings, records);
    WriteCatalogue(catalogue, books, 200000);

    widgets::ScriptedDialogs dialogs;
    // The files chosen here are remembered in the benchmark's folder, not
    // in the user's settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(folder + "settings"));
    std::filesystem::remove(folder + "sel_book.dat");
    std::filesystem::remove(folder + "team.ini");
    auto alone = std::make_unique<MainWindow>(folder, nullptr);
    MainWindow& window = *alone;
    window.show();
    QApplication::processEvents();
    const double residentBefore = MegabytesResident();
    dialogs.ChooseFile(QString::fromStdString(holdings));
    QPushButton* holdingsFileButton = Find<QPushButton>(window, "holdingsFileButton");
    const auto loadStart = std::chrono::steady_clock::now();
    holdingsFileButton->click();
    const double loadMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - loadStart).count();
    StopOnErrorBox(dialogs, "choosing the holdings file");
    const double residentAfter = MegabytesResident();
    const double fileMb = static_cast<double>(std::filesystem::file_size(holdings)) / 1e6;

    Searches(window, books, 10);  // the first searches settle the caches
    const auto without = Searches(window, books, count);
    dialogs.ChooseFile(QString::fromStdString(catalogue));
    Find<QPushButton>(window, "catalogueButton")->click();
    StopOnErrorBox(dialogs, "choosing the catalogue");
    const auto with = Searches(window, books, count);

    std::printf("%zu records (%.0f MB): holdings chosen and loaded in %.0f ms; resident memory %+.0f MB, "
                "%.1f bytes per record beside the file's own bytes\n",
                records, fileMb, loadMs, residentAfter - residentBefore,
                (residentAfter - residentBefore - fileMb) * 1e6 / static_cast<double>(records));
    std::printf("From Enter in the book-number box to the search's answer painted:\n");
    Print("without catalogue", without.answer, false);
    Print("with a 200,000-title catalogue", with.answer, true);
    std::printf("ratio of medians, with / without catalogue: %.2f\n", Median(with.answer) / Median(without.answer));
    std::printf("From Enter to every event handled (with a catalogue: the look for the same title too):\n");
    Print("without catalogue", without.all, false);
    Print("with a 200,000-title catalogue", with.all, true);

    const TitleSearches titles = SearchTitles(window, QString::fromUtf8("中国"), 20);
    std::printf("Title search for 中国 (%d hits, %.1f%% of the records), Enter to painted: median %.2f ms, p95 %.2f ms "
                "(%zu searches); resident memory %+.0f MB at the most\n",
                titles.hits, 100.0 * titles.hits / static_cast<double>(records), Median(titles.ms),
                Percentile(titles.ms, 0.95), titles.ms.size(), titles.residentGrowth);
    if (argc < 4) return 0;

    // The same searches in a window linked to a buying team (its server
    // given by a connection string), in a folder of its own.
    alone.reset();
    const std::string teamFolder = folder + "team/";
    std::filesystem::create_directories(teamFolder);
    std::filesystem::remove(teamFolder + "sel_book.dat");
    std::ofstream(teamFolder + "team.ini") << "[team]\nserver=" << argv[3] << "\nbuyer=bench\n";
    MainWindow linked(teamFolder, nullptr);
    linked.show();
    dialogs.ChooseFile(QString::fromStdString(holdings));
    Find<QPushButton>(linked, "holdingsFileButton")->click();
    StopOnErrorBox(dialogs, "choosing the holdings file in the team's window");
    const auto waitStart = std::chrono::steady_clock::now();
    const widgets::Panel* statusLine = Find<widgets::Panel>(linked, "statusLine");
    while (!statusLine->Caption().contains(QString::fromUtf8("已连接")) &&
           std::chrono::steady_clock::now() - waitStart < std::chrono::seconds(30))
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("team: %s\n", statusLine->Caption().toUtf8().constData());
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 50);
    Searches(linked, books, 10);
    const auto team = Searches(linked, books, count);
    std::printf("From Enter in the book-number box to the search's answer painted, alone and in the team:\n");
    Print("alone, no catalogue", without.answer, false);
    Print("team connected, no catalogue", team.answer, false);
    std::printf("median difference, team - alone: %+.2f ms\n", Median(team.answer) - Median(without.answer));
    return 0;
}
