// Start-up: the store next to the executable, the totals, a store that
// cannot be created.
#include <QProcess>

#include <filesystem>
#include <thread>

#include "widgets/guard.h"
#include "window_fixture.h"

class StartupTest : public WindowTest {};

TEST_F(StartupTest, FirstStartCreatesTheStoreWithTheEmptyTotals)
{
    Open();
    EXPECT_EQ(Store(), "1\r\n");
    EXPECT_FALSE(std::filesystem::exists(TmpPath()));
    EXPECT_EQ(Label("totalsLabel")->Caption(), bookdata::EmptyTotalsText);
    if (HasSimSunMetrics()) {
        EXPECT_EQ(Label("totalsLabel")->width(), 120);
    }
    EXPECT_EQ(window->workspace().storePath, StorePath());
    EXPECT_EQ(window->workspace().scratchPath, TmpPath());
    EXPECT_TRUE(window->workspace().searchedByNumber);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(StartupTest, TotalsOfAStoredSelection)
{
    WriteStore("4\r\n1^^a^^T^^P^^0.10^^3\r\n3^^b^^U^^Q^^19.90^^1\r\n");
    Open();
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共2种，4册，20.20元"));
    // A longer text grows to the left; the right edge stays over the purchases grid's.
    EXPECT_EQ(Label("totalsLabel")->geometry().right(), Grid("purchasesGrid")->geometry().right());
    EXPECT_EQ(Store(), "4\r\n1^^a^^T^^P^^0.10^^3\r\n3^^b^^U^^Q^^19.90^^1\r\n");
}

TEST_F(StartupTest, StoreThatCannotBeReadShowsTheErrorAndStillOpens)
{
    WriteStore("2\r\n1^^a^^T^^P^^x^^3\r\n");
    Open();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Error);
    EXPECT_EQ(shown[0].text, "'x' is not a valid floating point value.");
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), Ui(bookdata::EmptyTotalsText));
    EXPECT_FALSE(window->workspace().searchedByNumber);  // the steps after the failing one did not run
    EXPECT_TRUE(window->isVisible());
}

TEST_F(StartupTest, StoreThatCannotBeCreatedNamesItsFolderAndStillOpens)
{
    // A program folder that is gone, and one no one may create files in:
    // the message names the folder and what the buyer can do.
    struct Case { std::string folder; const char* text; };
    std::vector<Case> cases = {{Folder() + "gone/", "Invalid filename."}};
    if (std::filesystem::is_directory("/sys")) cases.push_back({"/sys/", "File access denied."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        window = std::make_unique<MainWindow>(c.folder, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, Kind::Error);
        EXPECT_EQ(shown[0].text, QString::fromUtf8("无法在文件夹“%1”中建立选购信息文件（%2）。\n"
                                                   "请把 Shelvo 复制到可以写入的文件夹（如桌面或U盘）中运行，"
                                                   "或使这个文件夹可以写入。")
                                     .arg(QString::fromStdString(c.folder), c.text));
        EXPECT_EQ(shown[0].caption, widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
        EXPECT_EQ(Label("totalsLabel")->Caption(), bookdata::EmptyTotalsText);
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(StartupTest, TheProgramKeepsItsStoreNextToTheExecutable)
{
    // The real program, copied into a folder whose name has a blank and
    // Chinese characters, started from another working folder.
    const std::filesystem::path folder = dir.path() / "程序 folder";
    std::filesystem::create_directory(folder);
    const std::filesystem::path exe = folder / std::filesystem::path(SHELVO_BINARY).filename();
    std::filesystem::copy_file(SHELVO_BINARY, exe);
    const std::filesystem::path elsewhere = dir.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);

    QProcess program;
    program.setWorkingDirectory(QString::fromStdString(testing_support::Utf8Of(elsewhere)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(env);
    program.start(QString::fromStdString(testing_support::Utf8Of(exe)), {});
    ASSERT_TRUE(program.waitForStarted(10000));
    const auto store = folder / "sel_book.dat";
    for (int i = 0; i < 200 && !std::filesystem::exists(store); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    program.kill();
    program.waitForFinished(5000);
    EXPECT_EQ(testing_support::ReadBytes(testing_support::Utf8Of(store)), "1\r\n");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "sel_book.dat"));
}

// A workspace knows its store's files and holds nothing else until a window
// starts on it: no holdings read, no catalogue, no team link, nothing bought.
TEST(Workspace, EmptyUntilAWindowStarts)
{
    const Workspace fresh("/folder/", nullptr);
    EXPECT_EQ(fresh.storePath, "/folder/sel_book.dat");
    EXPECT_EQ(fresh.scratchPath, "/folder/sel_book.tmp");
    EXPECT_TRUE(fresh.holdingsPath.empty());
    EXPECT_TRUE(fresh.HoldingsNeedReading());
    EXPECT_EQ(fresh.HoldingsRead(), nullptr);
    EXPECT_EQ(fresh.Catalogue(), nullptr);
    EXPECT_EQ(fresh.Team(), nullptr);
    EXPECT_TRUE(fresh.StoreEmpty());
    EXPECT_FALSE(fresh.OthersUseStore());
    EXPECT_FALSE(fresh.entryAdds);
    EXPECT_EQ(fresh.listed, ListedPurchases::None);
    EXPECT_FALSE(fresh.searchedByNumber);
    EXPECT_EQ(fresh.lastCopies, 0);
}
