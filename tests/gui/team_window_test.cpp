// A buyer's window linked to a team on a real server, driven by keys: a
// colleague's purchase shows in the totals and the listing without moving
// the focus or the current purchase; the buyer's own purchase reaches the
// colleague; a colleague's purchase cannot be changed here; the exported
// list holds both, each with its buyer.
#include <QElapsedTimer>

#include "bookdata/selection_update.h"
#include "bookdata/utf8.h"
#include "holdings_fixture.h"
#include "server.h"
#include "team/client.h"
#include "team_server.h"

namespace {

class TeamWindowTest : public CommandTest {
protected:
    void SetUp() override
    {
        CommandTest::SetUp();
        db = team_testing::FreshDatabase();
        { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
        team_testing::NameBuyers(db);
        testing_support::WriteBytes(dir.File("team.ini"),
                                    "[team]\nserver=" + team_testing::Conninfo("buyer1", db) + "\nbuyer=张三\n");
        bookdata::CreateSelectionStore(colleagueDir.File("sel_book.dat"));
        colleague = std::make_unique<team::Client>(team_testing::TeamConfig("buyer2", db, "李四"),
                                                   colleagueDir.File("sel_book.dat"),
                                                   team::StoreId(colleagueDir.File("sel_book.dat")), nullptr);
    }
    void TearDown() override
    {
        colleague.reset();
        CommandTest::TearDown();
    }

    // The colleague buys a book.
    void ColleagueBuys(const std::string& isbn, const char* title, double price, int copies)
    {
        bookdata::SaveSelectionEntry(colleagueDir.File("sel_book.dat"), colleagueDir.File("sel_book.tmp"), isbn,
                                     Gbk(QString::fromUtf8(title)), "P", price, copies, bookdata::kNewEntry);
        colleague->StoreChanged();
    }

    // Lets the window run until `done`, at most 10 seconds.
    bool Until(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000) QTest::qWait(10);
        return done();
    }

    QString StatusLine() const { return Panel("statusLine")->Caption(); }

    std::string db;
    testing_support::TempDir colleagueDir;
    std::unique_ptr<team::Client> colleague;
};

TEST_F(TeamWindowTest, BuyersSeeEachOthersPurchasesAndTheListNamesThem)
{
    Open();
    ChooseHoldings();
    widgets::StringGrid* purchases = Grid("purchasesGrid");
    ASSERT_TRUE(Until([&] { return StatusLine().contains(QString::fromUtf8("已连接")); })) << StatusLine().toStdString();
    EXPECT_TRUE(StatusLine().contains(QString::fromUtf8("（张三）"))) << StatusLine().toStdString();

    // 张三 searches a book; 李四 buys it meanwhile.
    Type("9787111075851\r");
    ASSERT_FALSE(Panel("chosenNotice")->isHidden()) << "not yet chosen by anyone";
    ColleagueBuys("9787111075851", "数据结构", 22, 2);
    ASSERT_TRUE(Until(
        [&] { return purchases->Cells(bookdata::SelectionColumn::Count, 1) == Gbk(QString::fromUtf8("李四")); }));
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共1种，2册，44.00元（本人0种，0册，0.00元）"));
    EXPECT_EQ(Focused(), Edit("numberBox"));
    // The colleague's copies count as chosen on this trip.
    EXPECT_EQ(Panel("chosenNotice")->Caption(), QString::fromUtf8("本次已选购2册"));

    // 张三 buys it too, by keys, after saying so.
    dialogs.AnswerQuestion(true);
    Key(Qt::Key_F9);
    Type("21.50\r1\r");
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("本次已选购此书2册，仍要再增加吗？")},
                           Notice("增加成功！")}));
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共2种，3册，65.50元（本人1种，1册，21.50元）"));
    EXPECT_EQ(Column(purchases, bookdata::SelectionColumn::Count),
              (std::vector<std::string>{Gbk(QString::fromUtf8("张三")), Gbk(QString::fromUtf8("李四"))}));
    ASSERT_TRUE(Until([&] { return colleague->Others()->size() == 1; }));
    EXPECT_EQ(Ui(colleague->Others()->front().buyer), QString::fromUtf8("张三"));
    EXPECT_EQ(colleague->Others()->front().price, "21.50");

    // A colleague's purchase shows while the buyer types elsewhere, and the
    // current purchase, the focus and the half-typed text stay.
    Button("listAllButton")->click();
    purchases->SetRow(2);
    widgets::SetFocus(Edit("titleBox"));
    Type("par");
    ColleagueBuys("9780306406157", "Signals, Noise", 9.5, 1);
    ASSERT_TRUE(Until([&] { return purchases->RowCount() == 4; }));
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共3种，4册，75.00元（本人1种，1册，21.50元）"));
    EXPECT_EQ(Ui(purchases->Cells(bookdata::SelectionColumn::Count, purchases->Row())), QString::fromUtf8("李四"));
    EXPECT_EQ(purchases->Cells(bookdata::SelectionColumn::BookNumber, purchases->Row()), "9787111075851");
    EXPECT_EQ(Focused(), Edit("titleBox"));
    EXPECT_EQ(Edit("titleBox")->text(), "par");

    // Only its buyer changes a purchase.
    Button("changeButton")->click();
    Button("deleteButton")->click();
    EXPECT_EQ(Boxes(), (std::vector{Notice("这是“李四”选购的图书，只能由其本人修改或删除。"),
                                    Notice("这是“李四”选购的图书，只能由其本人修改或删除。")}));
    EXPECT_TRUE(Control("entryPanel")->isHidden());

    // The team's list, each purchase with its buyer.
    const std::string list = dir.File("list.csv");
    dialogs.ChooseFile(QString::fromStdString(list));
    Radio("csvFormat")->setChecked(true);
    Button("exportButton")->click();
    const QString csv = Ui(testing_support::ReadBytes(list));
    EXPECT_TRUE(csv.contains(QString::fromUtf8("序号,ISBN,题名,出版社,单价,册数,采购人\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QString::fromUtf8("\r\n1,9787111075851,数据结构,清华大学出版社,21.50,1,张三\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QString::fromUtf8("\r\n3,9780306406157,\"Signals, Noise\",P,9.50,1,李四\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.contains(QString::fromUtf8("\r\n2,9787111075851,数据结构,P,22.00,2,李四\r\n"))) << csv.toStdString();
    EXPECT_TRUE(csv.endsWith(QString::fromUtf8("总共3种，4册，75.00元\r\n"))) << csv.toStdString();
}

// The buyer's own purchase made in another folder (another laptop) is not
// called a colleague's: it is changed where it was made.
TEST_F(TeamWindowTest, TheBuyersOwnPurchaseFromAnotherLaptopIsNotCalledAColleagues)
{
    testing_support::TempDir laptop;
    const std::string store = laptop.File("sel_book.dat");
    bookdata::CreateSelectionStore(store);
    bookdata::SaveSelectionEntry(store, laptop.File("sel_book.tmp"), "9787111075851", "T", "P", 22, 2,
                                 bookdata::kNewEntry);
    team::Client secondLaptop(team_testing::TeamConfig("buyer1", db, "张三"), store, team::StoreId(store), nullptr);
    Open();
    ChooseHoldings();
    widgets::StringGrid* purchases = Grid("purchasesGrid");
    Button("listAllButton")->click();
    ASSERT_TRUE(Until([&] { return purchases->Cells(bookdata::SelectionColumn::BookNumber, 1) == "9787111075851"; }));
    purchases->SetRow(1);
    Shown();
    Button("deleteButton")->click();
    EXPECT_EQ(Boxes(), (std::vector{Notice("这是本人在另一个文件夹（或另一台电脑）中选购的图书，请在那里修改或删除。")}));
    EXPECT_EQ(team_testing::Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE NOT deleted"),
              (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST_F(TeamWindowTest, WithoutTheServerTheBuyerWorksOnAndIsToldOnce)
{
    testing_support::WriteBytes(dir.File("team.ini"),
                                "[team]\nserver=host=127.0.0.1 port=1 dbname=x user=buyer1\nbuyer=张三\n");
    Open();
    ChooseHoldings();
    ASSERT_TRUE(Until([&] { return StatusLine().contains(QString::fromUtf8("离线")); })) << StatusLine().toStdString();
    Type("9787111075851\r");
    Key(Qt::Key_F9);
    Type("21.50\r1\r");
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")})) << "no box about the server";
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共1种，1册，21.50元（本人1种，1册，21.50元）"));
}

TEST_F(TeamWindowTest, AWrongSettingIsNamedAndTheWindowWorksAlone)
{
    testing_support::WriteBytes(dir.File("team.ini"), "[team]\nserver=host=127.0.0.1\n");
    Open();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Error);
    EXPECT_TRUE(shown[0].text.contains("team.ini")) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("缺少 [team] 的 buyer"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("独自工作"))) << shown[0].text.toStdString();
    EXPECT_EQ(Grid("purchasesGrid")->ColCount(), bookdata::SelectionColumn::Count);
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共0种，0册，0.00元"));
}

}  // namespace
