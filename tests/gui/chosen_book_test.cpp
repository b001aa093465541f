// A book chosen already on this trip, and a book bought without a title:
// what the window says and asks before a second line or an empty title.
#include "holdings_fixture.h"

namespace {

const char* const kNotChosen = "暂时没有采购此图书，点击F9采购增加";

}  // namespace

class ChosenBookTest : public CommandTest {
protected:
    void Scan(const char* number)
    {
        widgets::SetFocus(Edit("numberBox"));
        Type(QString::fromLatin1(number) + "\r");
    }
    QString SelectionNotice() const
    {
        const widgets::Panel* notice = Panel("chosenNotice");
        return notice->isVisible() ? notice->Caption() : QString();
    }
    // F9 and Enter until the entry is confirmed: price, copies, OK.
    void BuyWithKeys()
    {
        Key(Qt::Key_F9);
        for (int i = 0; i < 3 && Control("entryPanel")->isVisible(); ++i) Key(Qt::Key_Return);
    }
    int StoreLines() const
    {
        const std::string store = Store();
        return static_cast<int>(std::count(store.begin(), store.end(), '\n'));
    }
};

TEST_F(ChosenBookTest, ABookChosenAlreadyIsSaidAndBoughtAgainOnlyAfterTheQuestion)
{
    WriteStore("2\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n");
    Open();
    dialogs.AnswerQuestion(false);  // keep the earlier selection
    ChooseHoldings();
    Boxes();

    Scan("7111075854");  // the old number of the same book
    EXPECT_EQ(SelectionNotice(), QString::fromUtf8("本次已选购2册"));
    // Above the grid: the purchases listed stay in sight.
    EXPECT_LE(Panel("chosenNotice")->geometry().bottom(), Grid("purchasesGrid")->y());

    // F9 asks, and Enter (No) leaves the store and puts the focus back for
    // the next scan.
    Key(Qt::Key_F9);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("本次已选购此书2册，仍要再增加吗？")}}));
    EXPECT_TRUE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Focused(), Edit("numberBox"));
    EXPECT_EQ(StoreLines(), 2);

    // Yes: a second line, and the notice counts it.
    dialogs.AnswerQuestion(true);
    BuyWithKeys();
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("本次已选购此书2册，仍要再增加吗？")},
                           Notice("增加成功！")}));
    EXPECT_EQ(StoreLines(), 3);
    EXPECT_EQ(SelectionNotice(), QString::fromUtf8("本次已选购3册"));

    // Deleting the new line: the book's first purchase is still there.
    const int row = Grid("purchasesGrid")->Row();
    ASSERT_EQ(Grid("purchasesGrid")->Cells(0, row), "2");
    dialogs.AnswerQuestion(true);
    Button("deleteButton")->click();
    Boxes();
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"1"}));
    EXPECT_EQ(SelectionNotice(), QString::fromUtf8("本次已选购2册"));

    // And deleting that one too: nothing of the book is chosen.
    Grid("purchasesGrid")->SetRow(1);
    dialogs.AnswerQuestion(true);
    Button("deleteButton")->click();
    Boxes();
    EXPECT_EQ(SelectionNotice(), QString::fromUtf8(kNotChosen));
    EXPECT_EQ(Panel("chosenNotice")->geometry(), QRect(56, 272, 305, 41));  // where it always was
    EXPECT_TRUE(dialogs.ScriptUsedUp());
}

TEST_F(ChosenBookTest, ANumberChangedInThePanelToOneChosenAlreadyIsAskedAbout)
{
    WriteStore("2\r\n1^^9787111075851^^T^^P^^22.00^^1\r\n");
    Open();
    dialogs.AnswerQuestion(false);
    ChooseHoldings();
    Scan("9787000010000");
    EXPECT_EQ(SelectionNotice(), QString::fromUtf8(kNotChosen));
    Boxes();
    Key(Qt::Key_F9);
    EXPECT_TRUE(Boxes().empty());  // not chosen: no question
    Edit("entryNumberBox")->setText("9787111075851");
    Button("confirmButton")->click();
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("本次已选购此书1册，仍要再增加吗？")}}));
    EXPECT_FALSE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Focused(), Edit("entryNumberBox"));
    EXPECT_EQ(StoreLines(), 2);
}

TEST_F(ChosenBookTest, ABookInNeitherFileStartsAtItsTitleAndIsNotStoredWithoutOne)
{
    Open();
    ChooseHoldings();
    Scan("9789999999991");
    ASSERT_TRUE(Panel("notHeldNotice")->isVisible());
    Key(Qt::Key_F9);
    EXPECT_EQ(Focused(), Edit("entryTitleBox"));

    // Enter through every box with the title left empty: asked, and No
    // keeps the panel open at the title.
    Edit("entryPriceBox")->setText("30");
    std::vector<std::pair<Kind, QString>> asked;
    dialogs.AnswerQuestion(false);
    for (int i = 0; i < 6 && asked.empty(); ++i) {
        Key(Qt::Key_Return);
        asked = Boxes();
    }
    EXPECT_EQ(asked, (std::vector<std::pair<Kind, QString>>{
                         {Kind::Question, QString::fromUtf8("题名为空，书商无法据此配书。\n仍要保存此图书吗？")}}));
    EXPECT_FALSE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Focused(), Edit("entryTitleBox"));
    EXPECT_EQ(StoreLines(), 1);

    // A title typed: stored without a question.
    Type(QString::fromUtf8("新书"));
    Button("confirmButton")->click();
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")}));
    EXPECT_EQ(Store(), "2\r\n1^^9789999999991^^" + Gbk(QString::fromUtf8("新书")) + "^^^^30.00^^1\r\n");

    // Yes stores it all the same.
    Scan("9789999999984");
    Key(Qt::Key_F9);
    Edit("entryPriceBox")->setText("5");
    dialogs.AnswerQuestion(true);
    Button("confirmButton")->click();
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("题名为空，书商无法据此配书。\n仍要保存此图书吗？")},
                           Notice("增加成功！")}));
    EXPECT_EQ(StoreLines(), 3);
}

TEST_F(ChosenBookTest, AHeldBookStartsAtThePriceAsBefore)
{
    Open();
    ChooseHoldings();
    Scan("9787111075851");
    Key(Qt::Key_F9);
    EXPECT_EQ(Focused(), Edit("entryPriceBox"));
    EXPECT_EQ(Edit("entryPriceBox")->selectedText(), "22.00");
}

TEST_F(ChosenBookTest, TheCatalogueOfferSaysTheBookIsChosenInsteadOfF9)
{
    Open();
    ChooseHoldings();
    testing_support::WriteBytes(dir.File("trip/目录.csv"),
                                Gbk(QString::fromUtf8("书号,题名,定价\r\n9787302000006,算法导论,128.00\r\n")));
    dialogs.ChooseFile(QString::fromStdString(dir.File("trip/目录.csv")));
    Key(Qt::Key_F11);
    Scan("9787302000006");
    const auto offer = [&] { return Label("offer")->isVisible() ? Label("offer")->text() : QString(); };
    EXPECT_TRUE(offer().contains(QString::fromUtf8("按F9选购"))) << offer().toStdString();
    BuyWithKeys();
    Boxes();
    Scan("9787302000006");
    EXPECT_TRUE(offer().contains(QString::fromUtf8("本次已选购1册"))) << offer().toStdString();
    EXPECT_FALSE(offer().contains(QString::fromUtf8("按F9"))) << offer().toStdString();
    EXPECT_EQ(SelectionNotice(), QString::fromUtf8("本次已选购1册"));
}

// A backlist book, which the holdings file writes in the old ten-character
// form, is found by its barcode and bought as the thirteen digits scanned.
TEST_F(ChosenBookTest, ABacklistBookIsFoundByItsBarcodeAndBoughtAsIt)
{
    Open();
    std::filesystem::create_directories(dir.path() / "trip");
    testing_support::WriteBytes(HoldingsPath(), Gbk(QString::fromUtf8("THIS IS BIANMA DATA\r\n"
                                                                       "7-200-05045-8^^北京往事^^^^某人^^北京出版社^^1990^^3.50^^2\r\n")));
    dialogs.ChooseFile(QString::fromStdString(HoldingsPath()));
    Button("holdingsFileButton")->click();
    Scan("9787200050455");
    EXPECT_EQ(Column(Grid("holdingsGrid"), 1), (std::vector<std::string>{"7-200-05045-8"}));
    EXPECT_FALSE(Panel("notHeldNotice")->isVisible());
    Key(Qt::Key_F9);
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787200050455");
    EXPECT_EQ(Edit("entryTitleBox")->text(), QString::fromUtf8("北京往事"));
}
