// Choosing the holdings file and the two searches.
#include "holdings_fixture.h"

class SearchTest : public CommandTest {};

TEST_F(SearchTest, RejectedThenAcceptedHoldingsFile)
{
    Open();
    testing_support::WriteBytes(dir.File("other.txt"), "THIS IS BIANMA DATA \r\n1^^2\r\n");
    dialogs.ChooseFile(QString::fromStdString(dir.File("other.txt")));
    Button("holdingsFileButton")->click();
    EXPECT_EQ(Boxes(), (std::vector{Notice("此文件不是标准从《图书管理系统》中导出的库藏图书信息文件")}));
    EXPECT_FALSE(Edit("numberBox")->isEnabled());
    EXPECT_TRUE(window->workspace().holdingsPath.empty());
    // F2 stays inert: no holdings file has passed the test.
    Key(Qt::Key_F2);
    EXPECT_TRUE(Boxes().empty());

    ChooseHoldings();
    EXPECT_TRUE(Boxes().empty());  // nothing selected yet: no question
    EXPECT_EQ(window->workspace().holdingsPath, HoldingsPath());
    for (QWidget* w : std::initializer_list<QWidget*>{Edit("numberBox"), Button("numberSearchButton"), Edit("titleBox"),
                                                      Button("titleSearchButton")})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(Focused(), Edit("numberBox"));
    // The open dialog moved the working folder to the chosen file's.
    EXPECT_TRUE(std::filesystem::equivalent(testing_support::PathOf(QDir::currentPath().toStdString()),
                                            dir.path() / "trip"));

    // A later rejected choice keeps the accepted file and the enabled row.
    dialogs.ChooseFile(QString::fromStdString(dir.File("other.txt")));
    Button("holdingsFileButton")->click();
    EXPECT_EQ(window->workspace().holdingsPath, HoldingsPath());
    EXPECT_TRUE(Edit("numberBox")->isEnabled());
    Shown();
    dialogs.ChooseFile(std::nullopt);  // cancelled: nothing changes
    Button("holdingsFileButton")->click();
    EXPECT_EQ(window->workspace().holdingsPath, HoldingsPath());
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Open);
    EXPECT_EQ(shown[0].request.initialDir, ".");
    EXPECT_TRUE(shown[0].request.filter.isEmpty());
}

TEST_F(SearchTest, EarlierSelectionClearedOnYesKeptOnNo)
{
    const std::string store = "3\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n2^^x^^U^^Q^^1.00^^1\r\n";
    WriteStore(store);
    Open();
    Button("listAllButton")->click();
    dialogs.AnswerQuestion(false);
    ChooseHoldings();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, Kind::Question);
    EXPECT_TRUE(boxes[0].second.startsWith(QString::fromUtf8("系统中还包含上次选购图书的信息，\r\n是否删除以前的选购信息？\r\n")))
        << boxes[0].second.toStdString();
    EXPECT_EQ(Store(), store);
    EXPECT_TRUE(Edit("numberBox")->isEnabled());
    EXPECT_NE(Label("totalsLabel")->Caption(), bookdata::EmptyTotalsText);
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"1", "2"}));

    dialogs.AnswerQuestion(true);
    ChooseHoldings();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Store(), "1\r\n");
    EXPECT_EQ(testing_support::ReadBytes(TmpPath()), store);
    EXPECT_EQ(Label("totalsLabel")->Caption(), bookdata::EmptyTotalsText);
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{""}));  // the grid empties with the store
    EXPECT_EQ(Grid("purchasesGrid")->Cells(2, 1), "");

    ChooseHoldings();  // the label now shows the empty totals: no question
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(dialogs.ScriptUsedUp());
}

TEST_F(SearchTest, BookNumberSearchNormalisesAndFillsBothGrids)
{
    WriteStore("3\r\n1^^9780306406157^^Signals^^Plenum^^9.50^^2\r\n2^^9787000010000^^X^^Y^^1.00^^1\r\n");
    Open();
    ChooseHoldings();
    Shown();
    Edit("numberBox")->setText(" 0-306-40615-2 ");
    Button("numberSearchButton")->click();
    EXPECT_EQ(Edit("numberBox")->text(), "9780306406157");
    EXPECT_EQ(window->workspace().listed, ListedPurchases::OfBookNumber);
    EXPECT_TRUE(window->workspace().searchedByNumber);
    ASSERT_EQ(Grid("holdingsGrid")->RowCount(), 3);
    const std::vector<std::string> first = {"1", "9780306406157", "Signals, Noise", "Plenum", "Author", " 12",
                                            " 9.50", "1985", "sub"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(Grid("holdingsGrid")->Cells(c, 1), first[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(Grid("holdingsGrid")->Cells(0, 2), "2");
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(Panel("notHeldNotice")->isHidden());
    EXPECT_EQ(Panel("chosenNotice")->Caption(), QString::fromUtf8("本次已选购2册"));
    EXPECT_TRUE(Panel("waitNotice")->isHidden());
    EXPECT_EQ(Focused(), Edit("numberBox"));
    EXPECT_EQ(Edit("numberBox")->selectedText(), "9780306406157");
    EXPECT_TRUE(Boxes().empty());

    // A number the library lacks: notHeldNotice; nothing bought yet: chosenNotice.
    Edit("numberBox")->setText("9789999999999");
    Button("numberSearchButton")->click();
    EXPECT_FALSE(Panel("notHeldNotice")->isHidden());
    EXPECT_FALSE(Panel("chosenNotice")->isHidden());
    EXPECT_EQ(Grid("holdingsGrid")->RowCount(), 2);
    EXPECT_EQ(Grid("holdingsGrid")->Cells(1, 1), "");
}

TEST_F(SearchTest, TitleSearchThatFindsNothing)
{
    Open();
    ChooseHoldings();
    Edit("titleBox")->setText(QString::fromUtf8("不存在"));
    Button("titleSearchButton")->click();
    EXPECT_EQ(Grid("holdingsGrid")->RowCount(), 2);
    EXPECT_FALSE(Panel("notHeldNotice")->isHidden());
    EXPECT_FALSE(Panel("chosenNotice")->isHidden());
    EXPECT_EQ(window->workspace().listed, ListedPurchases::OfTitle);
    EXPECT_FALSE(window->workspace().searchedByNumber);
    EXPECT_EQ(Edit("titleBox")->text(), QString::fromUtf8("不存在"));
    EXPECT_EQ(Focused(), Edit("titleBox"));

    Edit("titleBox")->setText(QString::fromUtf8("概论"));
    Button("titleSearchButton")->click();
    EXPECT_EQ(Column(Grid("holdingsGrid"), 1), (std::vector<std::string>{"9787000010000"}));
    EXPECT_TRUE(Panel("notHeldNotice")->isHidden());
}

TEST_F(SearchTest, BlankBoxesShowTheirNotices)
{
    Open();
    ChooseHoldings();
    window->workspace().listed = ListedPurchases::All;
    Edit("numberBox")->setText("   ");
    Button("numberSearchButton")->click();
    Edit("titleBox")->setText("");
    Button("titleSearchButton")->click();
    EXPECT_EQ(Boxes(), (std::vector{Notice("标准书号不能为空"), Notice("题名不能为空")}));
    EXPECT_EQ(window->workspace().listed, ListedPurchases::All);
    EXPECT_EQ(Focused(), Edit("titleBox"));
}

TEST_F(SearchTest, HoldingsFileGoneShowsTheErrorAndKeepsTheGrid)
{
    Open();
    ChooseHoldings();
    Edit("numberBox")->setText("9787111075851");
    Button("numberSearchButton")->click();
    std::filesystem::remove(HoldingsPath());
    window->workspace().searchedByNumber = false;
    Button("numberSearchButton")->click();
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{{Kind::Error, "File not found."}}));
    EXPECT_EQ(Column(Grid("holdingsGrid"), 1), (std::vector<std::string>{"9787111075851"}));
    EXPECT_TRUE(Panel("waitNotice")->isHidden());
    EXPECT_FALSE(window->workspace().searchedByNumber);
    EXPECT_EQ(window->workspace().listed, ListedPurchases::OfBookNumber);
}

// The grid never shows rows of a file that is no longer the one searched.
TEST_F(SearchTest, ChoosingAnotherFileEmptiesTheGridAndItsNotice)
{
    Open();
    ChooseHoldings();
    const std::string other = dir.File("trip/other.txt");
    testing_support::WriteBytes(other, "THIS IS BIANMA DATA\r\n9787300000001^^Other^^^^A^^P^^2020^^1.00^^1\r\n");
    for (const char* number : {"9787111075851", "9789999999999"}) {
        SCOPED_TRACE(number);
        widgets::SetFocus(Edit("numberBox"));
        Type(number);
        Key(Qt::Key_Return);
        const bool held = std::string(number) == "9787111075851";
        EXPECT_EQ(Column(Grid("holdingsGrid"), 1), (std::vector<std::string>{held ? number : ""}));
        EXPECT_EQ(Panel("notHeldNotice")->isVisible(), !held);

        dialogs.ChooseFile(QString::fromStdString(other));
        Key(Qt::Key_F5);
        EXPECT_EQ(window->workspace().holdingsPath, other);
        EXPECT_EQ(Column(Grid("holdingsGrid"), 1), (std::vector<std::string>{""}));
        EXPECT_FALSE(Panel("notHeldNotice")->isVisible());
        ChooseHoldings();
    }
}

// A typist's slip in the check digit still searches, but is flagged until
// the next search; confirming such a number in the entry panel asks first.
TEST_F(SearchTest, AWrongCheckDigitIsFlaggedNotRefused)
{
    Open();
    ChooseHoldings();
    const auto search = [&](const char* typed) {
        widgets::SetFocus(Edit("numberBox"));
        Type(typed);
        Key(Qt::Key_Return);
    };
    struct Case {
        const char* typed;
        bool flagged;
    };
    for (const Case& c : {Case{"9787111075852", true}, Case{"9787111075851", false}, Case{"7-111-07585-1", true},
                          Case{"7-111-07585-4", false}, Case{"7-302-00000-x", false}, Case{"7-302-00001-X", true},
                          Case{"7301", false}}) {
        search(c.typed);
        EXPECT_EQ(Panel("checkDigitNotice")->isVisible(), c.flagged) << c.typed;
    }
    search("9787111075852");
    EXPECT_EQ(Panel("checkDigitNotice")->Caption(), QString::fromUtf8("书号校验位有误，请核对"));
    widgets::SetFocus(Edit("titleBox"));
    Type(QString::fromUtf8("x"));
    Key(Qt::Key_Return);
    EXPECT_FALSE(Panel("checkDigitNotice")->isVisible()) << "a title search is the next search";

    // The ten-character slip became a thirteen-digit number with a right
    // check digit; it is still asked about when confirmed.
    search("7-111-07585-1");
    ASSERT_EQ(Edit("numberBox")->text(), "9787111075851");
    Key(Qt::Key_F9);
    ASSERT_EQ(Edit("entryNumberBox")->text(), "9787111075851");
    dialogs.AnswerQuestion(false);
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("书号校验位有误，请核对。\n仍要保存此图书吗？")}}));
    EXPECT_EQ(Store(), "1\r\n");
    EXPECT_EQ(Focused(), Edit("entryNumberBox"));
    dialogs.AnswerQuestion(true);
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("书号校验位有误，请核对。\n仍要保存此图书吗？")},
                           {Kind::Notice, QString::fromUtf8("增加成功！")}}));
    EXPECT_EQ(Store().substr(0, 21), "2\r\n1^^9787111075851^^");

    // The same book searched again with a right number: nothing is asked
    // of its number (that it is chosen already, yes).
    search("7-111-07585-1");
    search("7-111-07585-4");
    dialogs.AnswerQuestion(true);
    Key(Qt::Key_F9);
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("本次已选购此书1册，仍要再增加吗？")},
                           {Kind::Notice, QString::fromUtf8("增加成功！")}}));

    // A right number confirmed asks nothing.
    search("9787000010000");
    Key(Qt::Key_F9);
    Edit("entryTitleBox")->setText("T");
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")}));
}

// The grids' numbers are whole at the window's first size and at larger
// ones, measured with each grid's own font: a cell's text starts 2 pixels
// in, and the grid line takes the column's last pixel.
TEST_F(SearchTest, NumbersAreNeverCut)
{
    std::filesystem::create_directories(dir.path() / "trip");
    testing_support::WriteBytes(HoldingsPath(), "THIS IS BIANMA DATA\r\n9787111075851^^T^^S^^A^^P^^2020^^9999.99^^9999\r\n");
    WriteStore("2\r\n1^^9787111075851^^T^^P^^9999.99^^9999\r\n");
    Open();
    dialogs.ChooseFile(QString::fromStdString(HoldingsPath()));
    Button("holdingsFileButton")->click();
    widgets::SetFocus(Edit("numberBox"));
    Type("9787111075851");
    Key(Qt::Key_Return);
    ASSERT_EQ(Grid("holdingsGrid")->Cells(bookdata::HoldingsColumn::UnitPrice, 1), "9999.99");
    ASSERT_EQ(Grid("purchasesGrid")->Cells(bookdata::SelectionColumn::Copies, 1), "9999");

    const auto expectWhole = [](const widgets::StringGrid* grid, std::initializer_list<int> columns) {
        const QFontMetrics metrics(grid->font());
        for (const int c : columns) {
            const QString text = widgets::FromGbk(grid->Cells(c, 1));
            EXPECT_LE(metrics.horizontalAdvance(text) + 3, grid->ColWidth(c))
                << grid->objectName().toStdString() << " column " << c << " " << text.toStdString();
        }
    };
    for (const QSize size : {window->size(), QSize(1016, 673), QSize(1592, 973)}) {
        window->resize(size);
        QApplication::processEvents();
        SCOPED_TRACE(size.width());
        namespace H = bookdata::HoldingsColumn;
        namespace S = bookdata::SelectionColumn;
        expectWhole(Grid("holdingsGrid"), {H::BookNumber, H::Stock, H::UnitPrice});
        expectWhole(Grid("purchasesGrid"), {S::BookNumber, S::UnitPrice, S::Copies});
        // The texts take what is left: in a larger window the title is the
        // widest column (at the first size, a font much wider than the
        // window's own leaves it less).
        if (size.width() > 1000) {
            for (int c = 0; c < Grid("holdingsGrid")->ColCount(); ++c)
                EXPECT_GE(Grid("holdingsGrid")->ColWidth(H::Title), Grid("holdingsGrid")->ColWidth(c));
        }
    }
}

// The running number of the last hit tells how many records a search found:
// it is never cut, however many; a short listing gives the column back.
TEST_F(SearchTest, TheLastHitsRunningNumberIsWhole)
{
    std::filesystem::create_directories(dir.path() / "trip");
    std::string file = "THIS IS BIANMA DATA\r\n";
    for (int i = 0; i < 123456; ++i) file += "9787111075851^^" + Gbk(QString::fromUtf8("中国")) + std::to_string(i) + "^^^^A^^P^^2020^^1.00^^1\r\n";
    file += "9787000010000^^Other^^^^A^^P^^2020^^1.00^^1\r\n";
    testing_support::WriteBytes(HoldingsPath(), file);
    Open();
    dialogs.ChooseFile(QString::fromStdString(HoldingsPath()));
    Button("holdingsFileButton")->click();
    widgets::StringGrid* grid = Grid("holdingsGrid");
    namespace H = bookdata::HoldingsColumn;
    const int designed = grid->ColWidth(H::RunningNumber);

    widgets::SetFocus(Edit("titleBox"));
    Type(QString::fromUtf8("中国\r"));
    ASSERT_EQ(grid->RowCount() - 1, 123456);
    const QFontMetrics metrics(grid->font());
    EXPECT_EQ(grid->Cells(H::RunningNumber, 123456), "123456");
    EXPECT_LE(metrics.horizontalAdvance("123456") + 3, grid->ColWidth(H::RunningNumber));
    EXPECT_EQ(grid->ColWidth(H::Title), 2 * grid->ColWidth(H::Publisher));  // the texts share what is left

    widgets::SetFocus(Edit("titleBox"));
    Type("Other\r");
    ASSERT_EQ(grid->RowCount() - 1, 1);
    EXPECT_EQ(grid->ColWidth(H::RunningNumber), designed);
}
