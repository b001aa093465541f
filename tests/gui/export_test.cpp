// The export command and its save dialog.
#include "bookdata/convert.h"
#include "holdings_fixture.h"

// Clicks the export button against scripted file dialogs and compares what was asked, what was
// written and which boxes appeared. A dialog's answer is queued with ChooseFile before the click
// that opens it. The store written by the test supplies the rows, and the tests read the exported
// files back as raw bytes, so encoding, quoting and line ends count too.
class ExportTest : public CommandTest {};

TEST_F(ExportTest, RefusedWhenNothingIsSelected)
{
    Open();
    Button("exportButton")->click();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);  // the notice only: no save dialog
    EXPECT_EQ(shown[0].kind, Kind::Notice);
    EXPECT_EQ(shown[0].text, QString::fromUtf8("没有选购任何图书！"));
}

TEST_F(ExportTest, CancelWritesNothingAndBothFormatsAreWritten)
{
    // The title holds a comma and angle brackets, so the CSV row has to quote it and the HTML row
    // has to escape it. The leading 3 is not a record count: one record follows.
    WriteStore("3\r\n1^^9787111111111^^T, <b>^^P^^35.00^^2\r\n");
    Open();
    // An empty optional plays the user cancelling the dialog.
    dialogs.ChooseFile(std::nullopt);
    Button("exportButton")->click();
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Save);
    EXPECT_EQ(shown[0].request.initialDir, ".");
    EXPECT_EQ(shown[0].request.defaultExt, "csv");
    EXPECT_EQ(shown[0].request.filter, QString::fromUtf8("逗号分隔文件(*.csv)|*.csv"));
    EXPECT_TRUE(QDir(QString::fromStdString(testing_support::Utf8Of(dir.path()))).entryList({"*.csv"}).isEmpty());

    // A folder apart from the test's own, so that the working directory check below can tell that
    // the save moved there.
    std::filesystem::create_directories(dir.path() / "out");
    dialogs.ChooseFile(QString::fromStdString(dir.File("out/list")));  // no extension typed
    Button("exportButton")->click();
    const std::string date = bookdata::TodayText();
    // The caption already holds the bytes that go into the file, so unlike the headings it is not
    // passed through Gbk().
    const std::string totals = Label("totalsLabel")->Caption();
    EXPECT_EQ(testing_support::ReadBytes(dir.File("out/list.csv")),
              Gbk(QString::fromUtf8("选购图书清单  日期：")) + date + "\r\n" + Gbk(QString::fromUtf8("序号,ISBN,题名,出版社,单价,册数")) +
                  "\r\n1,9787111111111,\"T, <b>\",P,35.00,2\r\n" + totals + "\r\n");
    EXPECT_TRUE(std::filesystem::equivalent(testing_support::PathOf(QDir::currentPath().toStdString()),
                                            dir.path() / "out"));

    Radio("htmlFormat")->setChecked(true);
    dialogs.ChooseFile(QString::fromStdString(dir.File("out/page")));
    Button("exportButton")->click();
    shown = Shown();
    // Both saves since the last Shown() are here: index 0 is the CSV one, index 1 the HTML one.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].request.defaultExt, "htm");
    EXPECT_EQ(shown[1].request.fileName, QString::fromStdString(dir.File("out/list.csv")));  // offered again
    const std::string html = testing_support::ReadBytes(dir.File("out/page.htm"));
    EXPECT_NE(html.find("<tr><td>1</td><td>9787111111111</td><td>T, &lt;b&gt;</td><td>P</td><td>35.00</td><td>2</td></tr>\r\n\r\n"),
              std::string::npos);
    // 16 is the 14 characters of the two closing tags plus CR and LF.
    EXPECT_EQ(html.substr(html.size() - 16), "</body></html>\r\n");
    EXPECT_TRUE(Boxes().empty());  // no message on success
}

// The store and its scratch copy, chosen as the list's file by their own or
// another name, are refused as files in use and stay as they were.
TEST_F(ExportTest, StoreAndScratchCopyAreNeverOverwritten)
{
    const std::string store = "3\r\n1^^9787111111111^^T^^P^^35.00^^2\r\n";
    WriteStore(store);
    // Both files start with the same bytes, so a write to either would show in the comparisons
    // below.
    testing_support::WriteBytes(TmpPath(), store);
    Open();
    for (const std::string& target : {StorePath(), TmpPath(), dir.File("./sel_book.tmp")}) {
        dialogs.ChooseFile(QString::fromStdString(target));
        Button("exportButton")->click();
        EXPECT_EQ(Boxes().back(), std::make_pair(Kind::Error, QString("I/O error 32."))) << target;
        EXPECT_EQ(Store(), store);
        EXPECT_EQ(testing_support::ReadBytes(TmpPath()), store);
    }
}
