// Two copies of the program on one store, as on a shared folder: what one
// buys shows in the other's totals and listing within 2 seconds, and the
// other's focus and current purchase stay where they were.
#include <QElapsedTimer>
#include <QProcess>

#include "holdings_fixture.h"

class SharedStoreTest : public CommandTest {
protected:
    // Another program saves one purchase, book TAG-1, into the store.
    void SaveElsewhere(const char* tag)
    {
        // Started from the scratch folder: under Wine a program is started
        // by its Windows path.
        const std::filesystem::path saverPath = dir.path() / std::filesystem::path(SHELVO_RACE_SAVER).filename();
        if (!std::filesystem::exists(saverPath)) std::filesystem::copy_file(SHELVO_RACE_SAVER, saverPath);
        QProcess saver;
        saver.start(QString::fromStdString(testing_support::Utf8Of(saverPath)),
                    {QString::fromStdString(testing_support::Utf8Of(dir.path())), tag, "1"});
        ASSERT_TRUE(saver.waitForStarted(10000));
        ASSERT_TRUE(saver.waitForReadyRead(10000));
        testing_support::WriteBytes(dir.File("go"), "");
        ASSERT_TRUE(saver.waitForFinished(10000));
        ASSERT_EQ(saver.exitCode(), 0);
        std::filesystem::remove(dir.path() / "go");
    }
    // Milliseconds until `done`, at most 5 seconds.
    qint64 WaitFor(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000) QTest::qWait(20);
        return clock.elapsed();
    }
};

TEST_F(SharedStoreTest, AnotherCopysPurchaseShowsWithinTwoSeconds)
{
    WriteStore("3\r\n1^^9787111075851^^A^^P^^10.00^^1\r\n2^^9787000010000^^B^^Q^^20.00^^2\r\n");
    Open();
    ChooseHoldings();
    Key(Qt::Key_Tab);  // away from the search box, to the first purchase
    Button("listAllButton")->click();
    Grid("purchasesGrid")->SetRow(2);
    widgets::SetFocus(Edit("titleBox"));
    Type("par");  // typed, not yet searched
    ASSERT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共2种，3册，50.00元"));

    SaveElsewhere("Z");
    const qint64 ms = WaitFor([&] { return Grid("purchasesGrid")->RowCount() == 4; });
    EXPECT_LE(ms, 2000);
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共3种，4册，51.50元"));
    EXPECT_EQ(Column(Grid("purchasesGrid"), bookdata::SelectionColumn::BookNumber),
              (std::vector<std::string>{"9787111075851", "9787000010000", "Z-1"}));
    // The same purchase current, the focus and the half-typed text untouched.
    EXPECT_EQ(Grid("purchasesGrid")->Cells(bookdata::SelectionColumn::Number, Grid("purchasesGrid")->Row()), "2");
    EXPECT_EQ(Focused(), Edit("titleBox"));
    EXPECT_EQ(Edit("titleBox")->text(), "par");

    // A search for the book a colleague has chosen shows it as chosen.
    widgets::SetFocus(Edit("numberBox"));
    Type("Z-1");
    Key(Qt::Key_Return);
    EXPECT_EQ(Column(Grid("purchasesGrid"), bookdata::SelectionColumn::BookNumber), (std::vector<std::string>{"Z-1"}));
}

// A listing made again under an open entry panel could put another
// purchase in the row the panel was opened on, and the change would go to it.
TEST_F(SharedStoreTest, AnOpenEntryPanelKeepsItsRowUntilItCloses)
{
    WriteStore("3\r\n1^^9787111075851^^A^^P^^10.00^^1\r\n2^^9787000010000^^B^^Q^^20.00^^2\r\n");
    Open();
    Button("listAllButton")->click();
    Grid("purchasesGrid")->SetRow(1);
    Button("changeButton")->click();
    ASSERT_FALSE(Control("entryPanel")->isHidden());
    // Another program's store, its new purchase first.
    WriteStore("4\r\n3^^9787300000001^^C^^R^^1.50^^1\r\n1^^9787111075851^^A^^P^^10.00^^1\r\n"
               "2^^9787000010000^^B^^Q^^20.00^^2\r\n");
    const QString three = QString::fromUtf8("总共3种，4册，51.50元");
    EXPECT_LE(WaitFor([&] { return Ui(Label("totalsLabel")->Caption()) == three; }), 2000);
    EXPECT_EQ(Grid("purchasesGrid")->Cells(bookdata::SelectionColumn::BookNumber, 1), "9787111075851");
    Edit("entryCopiesBox")->setText("5");
    Button("confirmButton")->click();
    EXPECT_NE(Store().find("^^9787111075851^^A^^P^^10.00^^5\r\n"), std::string::npos) << Store();
    EXPECT_NE(Store().find("3^^9787300000001^^C^^R^^1.50^^1\r\n"), std::string::npos) << Store();
    // Once the panel is closed, the listing catches up.
    EXPECT_EQ(WaitFor([&] { return Grid("purchasesGrid")->RowCount() == 4; }) <= 2000, true);
}

// The purchase asked about is the one deleted, also when another copy's
// change has listed the purchases again while the question was open.
TEST_F(SharedStoreTest, DeleteTakesThePurchaseAskedAbout)
{
    WriteStore("5\r\n1^^9787111075851^^A^^P^^10.00^^1\r\n3^^9787300000001^^C^^R^^1.50^^1\r\n"
               "4^^9787000010000^^B^^Q^^20.00^^2\r\n");
    Open();
    // Found here: the question runs inside the window's command.
    widgets::StringGrid* purchases = Grid("purchasesGrid");
    Button("listAllButton")->click();
    purchases->SetRow(2);
    ASSERT_EQ(purchases->Cells(bookdata::SelectionColumn::Number, 2), "3");
    dialogs.WhileAsking([&] {
        // Another copy deletes purchase 3; this one lists the rest again.
        WriteStore("5\r\n1^^9787111075851^^A^^P^^10.00^^1\r\n4^^9787000010000^^B^^Q^^20.00^^2\r\n");
        WaitFor([&] { return purchases->RowCount() == 3; });
        ASSERT_EQ(purchases->Cells(bookdata::SelectionColumn::Number, 2), "4");
    });
    dialogs.AnswerQuestion(true);
    Button("deleteButton")->click();
    // Purchase 3 is gone already: nothing else goes with it.
    EXPECT_NE(Store().find("1^^9787111075851"), std::string::npos) << Store();
    EXPECT_NE(Store().find("4^^9787000010000"), std::string::npos) << Store();
}
