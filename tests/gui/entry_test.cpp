// The entry panel: add, modify, confirm, cancel; delete and show-all.
#include <set>

#include "holdings_fixture.h"

// Drives the entry panel through its buttons, keys and boxes, and checks the message boxes shown,
// the exact bytes of the store and what the grids and labels then show. A test opens the window,
// loads the holdings if it needs them, opens the panel with addButton, F9 or changeButton, fills
// it and confirms or cancels. Boxes() hands over what was shown since it was last read, so its
// place between two commands matters. The first line of the store is the number the next written
// row takes, which is why the expected files begin with a counter.
class EntryTest : public CommandTest {
protected:
    // Goes through the button, so the search needs neither focus nor Enter. The text stays in the
    // box until a confirm or cancel empties it.
    void SearchNumber(const char* number)
    {
        Edit("numberBox")->setText(number);
        Button("numberSearchButton")->click();
    }
    // Sets price and copies and leaves number, title and publisher as the panel or the test filled
    // them. It does not check the outcome; the caller reads Boxes() for that.
    void FillAndConfirm(const char* price, const char* copies)
    {
        Edit("entryPriceBox")->setText(price);
        Edit("entryCopiesBox")->setText(copies);
        Button("confirmButton")->click();
    }
};

TEST_F(EntryTest, AddFromTheCurrentHoldingsRow)
{
    Open();
    ChooseHoldings();
    // The old check digit 4 is dropped and 978 put in front; the twelve digits weighted 1 and 3 in
    // turn add up to 109, so the new check digit is 1.
    SearchNumber("7-111-07585-4");  // 9787111075851
    Button("addButton")->click();
    EXPECT_FALSE(Control("entryPanel")->isHidden());
    // Tells a confirm whether to append a row or rewrite one; the modify command leaves it false.
    EXPECT_TRUE(window->workspace().entryAdds);
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787111075851");
    EXPECT_EQ(Edit("entryTitleBox")->text(), QString::fromUtf8("数据结构"));
    EXPECT_EQ(Edit("entryPublisherBox")->text(), QString::fromUtf8("清华大学出版社"));
    EXPECT_EQ(Edit("entryPriceBox")->text(), "22.00");
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "1");  // no purchase confirmed yet
    EXPECT_EQ(Focused(), Edit("entryPriceBox"));
    // The price is selected whole, so typing a new one replaces it instead of adding to it.
    EXPECT_EQ(Edit("entryPriceBox")->selectedText(), "22.00");

    FillAndConfirm("21.5", "3");
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")}));
    // The store holds GBK text, so the expected title and publisher are converted. The new row
    // took number 1 and the counter moved from 1 to 2; 21.5 is written with two decimals.
    EXPECT_EQ(Store(), "2\r\n1^^9787111075851^^" + Gbk(QString::fromUtf8("数据结构^^清华大学出版社")) + "^^21.50^^3\r\n");
    // One title, 3 copies at 21.50 each: 64.50.
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共1种，3册，64.50元"));
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"1"}));  // listed by book number again
    EXPECT_EQ(Panel("chosenNotice")->Caption(), QString::fromUtf8("本次已选购3册"));
    EXPECT_TRUE(Panel("chosenNotice")->isVisible());
    EXPECT_EQ(window->workspace().lastCopies, 3);
    EXPECT_TRUE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Edit("numberBox")->text(), "");
    EXPECT_EQ(Focused(), Edit("numberBox"));

    Button("addButton")->click();  // the next add offers the last copies count
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "3");
}

TEST_F(EntryTest, AddWhenTheLibraryLacksTheBookAndBeforeAnySearch)
{
    Open();
    Button("addButton")->click();  // before any file or search
    // There is no holdings row to copy from and no number searched, so the four boxes start blank.
    for (auto* box : {Edit("entryNumberBox"), Edit("entryTitleBox"), Edit("entryPublisherBox"), Edit("entryPriceBox")})
        EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
    // A title alone is enough: a confirm refuses an entry when number and title are both blank.
    Edit("entryTitleBox")->setText(QString::fromUtf8("新书"));
    FillAndConfirm("10", "1");
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")}));
    EXPECT_EQ(window->workspace().listed, ListedPurchases::All);  // no listing yet: all purchases listed
    EXPECT_EQ(Column(Grid("purchasesGrid"), 2), (std::vector<std::string>{Gbk(QString::fromUtf8("新书"))}));

    ChooseHoldings();
    Shown();
    SearchNumber("9789999999999");
    // The checks below need a search that found nothing; with a holdings row found, the panel
    // would take its title from there.
    ASSERT_FALSE(Panel("notHeldNotice")->isHidden());
    Button("addButton")->click();
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9789999999999");  // taken from the search box
    EXPECT_EQ(Edit("entryTitleBox")->text(), "");
    // Also the copies of the purchase confirmed above, so the offered count is 1 either way.
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "1");
}

TEST_F(EntryTest, ConfirmedPurchaseStaysInViewWithoutANewSearch)
{
    Open();
    ChooseHoldings();
    // The search in run decides what the purchases grid lists, and both adds that follow must show
    // up in that listing.
    struct Case { const char* search; std::function<void()> run; };
    const Case cases[] = {
        {"by book number", [&] { SearchNumber("9787111075851"); }},
        {"by title", [&] {
             Edit("titleBox")->setText(QString::fromUtf8("数据"));
             Button("titleSearchButton")->click();
         }},
    };
    for (const Case& c : cases) {
        // Starts each case with no purchases and the counter back at 1, while the window stays
        // open. The row numbers expected below hold only if the window reads the file again.
        WriteStore("1\r\n");
        c.run();
        ASSERT_FALSE(Panel("chosenNotice")->isHidden()) << c.search;  // nothing bought yet
        // The second add comes without a new search: the first confirm
        // emptied the search box.
        // The second add of the book is asked about first.
        const bool byNumber = std::string(c.search) == "by book number";
        for (const char* copies : {"2", "3"}) {
            const bool second = std::string(copies) == "3";
            // The answer has to be queued before the question opens. The first add gets none,
            // because nothing of the book is chosen yet.
            if (second) dialogs.AnswerQuestion(true);
            Button("addButton")->click();
            FillAndConfirm("22", copies);
            std::vector<std::pair<Kind, QString>> expected;
            if (second) expected.emplace_back(Kind::Question, QString::fromUtf8("本次已选购此书2册，仍要再增加吗？"));
            expected.push_back(Notice("增加成功！"));
            EXPECT_EQ(Boxes(), expected) << c.search;
            const widgets::StringGrid* purchases = Grid("purchasesGrid");
            // Reading the copies at the current row shows that the grid moved to the purchase just
            // added. The cell pads a one-digit count with two blanks.
            EXPECT_EQ(purchases->Cells(5, purchases->Row()), std::string("  ") + copies) << c.search;
            // By number the notice tells the copies chosen; by title no
            // notice lies over the rows.
            EXPECT_EQ(Panel("chosenNotice")->isVisible(), byNumber) << c.search << " " << copies;
            if (byNumber) {
                // The notice adds up the book's rows: 2 after the first add, 2 + 3 = 5 after the
                // second.
                EXPECT_EQ(Panel("chosenNotice")->Caption(), QString::fromUtf8(second ? "本次已选购5册" : "本次已选购2册"));
            }
        }
        // Buying the book again adds a row of its own; the first row is not raised to 5 copies.
        EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"1", "2"})) << c.search;
        EXPECT_EQ(Grid("purchasesGrid")->Row(), 2) << c.search;
    }
}

TEST_F(EntryTest, ConfirmRefusesWhatCannotBeStored)
{
    Open();
    Button("addButton")->click();
    struct Case { const char* isbn; const char* title; const char* price; const char* copies; const char* notice;
                  const char* focus; };
    // Each row breaks one rule and names the box that must get the focus. Blanks alone count as
    // empty, and a comma is no decimal point.
    const Case cases[] = {
        {" ", "  ", "1", "1", "ISBN号和题名不能全部为空！", "entryNumberBox"},
        {"1", "", "1,5", "1", "单价有错！", "entryPriceBox"},
        {"1", "", "1e400", "1", "单价有错！", "entryPriceBox"},  // too large for a double
        {"1", "", " 2 ", "x", "需购册数有错！", "entryCopiesBox"},  // blanks around a price are allowed ...
        {"1", "", "2", " 3 ", "需购册数有错！", "entryCopiesBox"},   // ... but not after the copies
        {"1", "", "-0.01", "1", "单价有错！", "entryPriceBox"},
        {"1", "", "2", "0", "需购册数有错！", "entryCopiesBox"},
        {"1", "", "2", "-3", "需购册数有错！", "entryCopiesBox"},
        {"1", "T^^x", "2", "3", "ISBN号、题名或出版社中有不能保存的字符（“^^”、末尾的“^”或换行）！", "entryTitleBox"},
        {"97871^", "T", "2", "3", "ISBN号、题名或出版社中有不能保存的字符（“^^”、末尾的“^”或换行）！", "entryNumberBox"},
    };
    // A refused confirm leaves the panel open, so one click on addButton serves all the cases, and
    // each case refills every box.
    for (const Case& c : cases) {
        Edit("entryNumberBox")->setText(c.isbn);
        Edit("entryTitleBox")->setText(QString::fromUtf8(c.title));
        Edit("entryPublisherBox")->setText("P");
        FillAndConfirm(c.price, c.copies);
        EXPECT_EQ(Boxes(), (std::vector{Notice(c.notice)})) << c.notice;
        EXPECT_EQ(Focused()->objectName().toStdString(), c.focus);
        EXPECT_FALSE(Control("entryPanel")->isHidden());
    }
    Edit("entryNumberBox")->setText("97871");
    Edit("entryTitleBox")->setText("T");
    // Rows in the store end with a line break, so one inside a field would cut the row in two.
    // Number and title are valid here, which leaves the publisher as the box at fault.
    Edit("entryPublisherBox")->setText(QString::fromUtf8("出版\n社"));  // pasted text may carry a line break
    FillAndConfirm("2", "3");
    EXPECT_EQ(Focused(), Edit("entryPublisherBox"));
    // The refusals wrote no row and used up no number: the counter is still 1.
    EXPECT_EQ(Store(), "1\r\n");
    EXPECT_EQ(window->workspace().lastCopies, 0);

    Edit("entryPublisherBox")->setText("P");
    // A price of 0 passes although -0.01 is refused above; 0 copies are refused.
    FillAndConfirm("0", "1");  // a book given away
    EXPECT_EQ(Store(), "2\r\n1^^97871^^T^^P^^0.00^^1\r\n");
}

TEST_F(EntryTest, ModifyRewritesTheRowInPlace)
{
    // Row numbers 3 and 5 are in use and 9 is the next to give out, so an old number can be told
    // from a new one.
    WriteStore("9\r\n3^^9787000010000^^A^^P^^9.50^^3\r\n5^^9787111075851^^B^^Q^^12.00^^12\r\n");
    Open();
    Button("listAllButton")->click();
    Grid("purchasesGrid")->SetRow(1);
    Button("changeButton")->click();
    EXPECT_FALSE(window->workspace().entryAdds);
    EXPECT_EQ(Focused(), Edit("entryCopiesBox"));
    EXPECT_EQ(Edit("entryPriceBox")->text(), "9.50");
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "3");
    Edit("entryNumberBox")->setText("9789999999991");  // now sorts last in the store
    FillAndConfirm("12.5", "4");
    EXPECT_EQ(Boxes(), (std::vector{Notice("修改成功！")}));
    // The changed row gives up number 3 and takes 9, and the counter goes to 10. It moves behind
    // row 5 because the store is ordered by book number.
    EXPECT_EQ(Store(), "10\r\n5^^9787111075851^^B^^Q^^12.00^^12\r\n9^^9789999999991^^A^^P^^12.50^^4\r\n");
    // The grid row keeps its place until the next listing.
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"9", "5"}));
    EXPECT_EQ(Grid("purchasesGrid")->Cells(4, 1), "12.50");
    EXPECT_EQ(Grid("purchasesGrid")->Cells(5, 1), "  4");
    // A modify also sets the count that the next add offers.
    EXPECT_EQ(window->workspace().lastCopies, 4);
}

TEST_F(EntryTest, ModifyOnAnEmptyGridStopsWithTheConversionError)
{
    Open();
    Button("changeButton")->click();
    Edit("entryTitleBox")->setText("T");
    // Price and copies are valid, so the error can't come from them. The empty grid has no
    // purchase number to convert, and the confirm stops before it writes.
    FillAndConfirm("1", "1");
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{{Kind::Error, "'' is not a valid integer value."}}));
    EXPECT_EQ(Store(), "1\r\n");
    EXPECT_FALSE(Control("entryPanel")->isHidden());
}

TEST_F(EntryTest, CancelClearsTheSearchBoxOfTheLastSearch)
{
    Open();
    ChooseHoldings();
    Edit("titleBox")->setText(QString::fromUtf8("概论"));
    Button("titleSearchButton")->click();
    Button("addButton")->click();
    EXPECT_EQ(Edit("entryTitleBox")->text(), QString::fromUtf8("计算机概论"));
    Button("cancelButton")->click();
    EXPECT_TRUE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Edit("titleBox")->text(), "");
    // The last search was by title, so the title box is the one emptied and focused; after a
    // number search it would be the number box.
    EXPECT_EQ(Focused(), Edit("titleBox"));
    EXPECT_EQ(Store(), "1\r\n");
}

TEST_F(EntryTest, LeavingTheBookNumberBoxNormalisesIt)
{
    Open();
    Button("addButton")->click();
    // The number is rewritten when the focus leaves the box, so the box must have the focus first.
    widgets::SetFocus(Edit("entryNumberBox"));
    Edit("entryNumberBox")->setText(" 7-000-01000-X ");
    widgets::SetFocus(Edit("entryTitleBox"));
    // Blanks, hyphens and the old check character X go. The digits 978700001000 weigh up to 60, a
    // multiple of ten, so the new check digit is 0.
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787000010000");
}

TEST_F(EntryTest, ConfirmStoresTheBookNumberAsASearchFindsIt)
{
    Open();
    ChooseHoldings();
    struct Case { const char* typed; const char* stored; };
    // The first two are one book in its old and new form and must be stored alike. Text that is no
    // book number loses its outer blanks but keeps its hyphen.
    const Case cases[] = {
        {"7-301-00000-6", "9787301000007"},
        {" 978-7-301-00000-7 ", "9787301000007"},
        {"7301", "7301"},          // no book number: as typed
        {"ab-12 ", "ab-12"},
    };
    for (const Case& c : cases) {
        WriteStore("1\r\n");
        Key(Qt::Key_F9);
        Edit("entryTitleBox")->setText("T");
        Edit("entryPriceBox")->setText("9.50");
        Edit("entryCopiesBox")->setText("2");
        // Keeps the focus in the number box up to F8, so the rewriting on leaving the box has not
        // run and the confirm must do it itself.
        widgets::SetFocus(Edit("entryNumberBox"));
        Edit("entryNumberBox")->setText(c.typed);
        Key(Qt::Key_F8);  // confirmed before the focus left the box
        EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")})) << c.typed;
        // The publisher was left empty, hence the four carets in a row between title and price.
        EXPECT_EQ(Store(), std::string("2\r\n1^^") + c.stored + "^^T^^^^9.50^^2\r\n") << c.typed;
        // The same typing in the search box finds the purchase.
        Edit("numberBox")->setText(c.typed);
        Button("numberSearchButton")->click();
        EXPECT_EQ(Column(Grid("purchasesGrid"), 1), (std::vector<std::string>{c.stored})) << c.typed;
        EXPECT_EQ(Panel("chosenNotice")->Caption(), QString::fromUtf8("本次已选购2册")) << c.typed;
    }

    // Modify rewrites its row with the normalised number too.
    Button("listAllButton")->click();
    Button("changeButton")->click();
    widgets::SetFocus(Edit("entryNumberBox"));
    Edit("entryNumberBox")->setText("0-306-40615-2");
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector{Notice("修改成功！")}));
    EXPECT_EQ(Grid("purchasesGrid")->Cells(1, 1), "9780306406157");
    // The fragment starts after the row number, because a modify gives the row a new one.
    EXPECT_NE(Store().find("^^9780306406157^^T^^"), std::string::npos);
}

TEST_F(EntryTest, CommandsActOnTheOneHighlightedRow)
{
    WriteStore("4\r\n1^^a^^A^^P^^1.00^^1\r\n2^^b^^B^^Q^^2.00^^2\r\n3^^c^^C^^R^^3.00^^3\r\n");
    Open();
    // The store already has purchases, so choosing the holdings asks whether to delete them; No
    // keeps the three rows this test needs.
    dialogs.AnswerQuestion(false);
    ChooseHoldings();
    Edit("titleBox")->setText("Signals");
    Button("titleSearchButton")->click();
    Button("listAllButton")->click();
    // Row counts include the heading: two books found and three purchases.
    ASSERT_EQ(Grid("holdingsGrid")->RowCount(), 3);
    ASSERT_EQ(Grid("purchasesGrid")->RowCount(), 4);

    using Gesture = std::function<void(widgets::StringGrid*, int last)>;
    // Grid rows count from 1 below the heading and model rows from 0, hence the row - 1.
    const auto at = [](widgets::StringGrid* grid, int row) {
        return grid->visualRect(grid->model()->index(row - 1, 1)).center();
    };
    // Each gesture ends on the last row in a way that could highlight several rows in a list with
    // multiple selection or, with Ctrl on a selected row, none.
    const std::pair<const char*, Gesture> gestures[] = {
        {"drag", [&](widgets::StringGrid* grid, int last) {
             QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(grid, 1));
             for (int r = 2; r <= last; ++r) QTest::mouseMove(grid->viewport(), at(grid, r));
             QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(grid, last));
         }},
        {"shift+click", [&](widgets::StringGrid* grid, int last) {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(grid, 1));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(grid, last));
         }},
        {"shift+down", [&](widgets::StringGrid* grid, int last) {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(grid, 1));
             for (int r = 2; r <= last; ++r) Key(Qt::Key_Down, Qt::ShiftModifier);
         }},
        {"ctrl+click", [&](widgets::StringGrid* grid, int last) {
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at(grid, last));
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, at(grid, last));
         }},
    };
    struct Case { widgets::StringGrid* grid; QPushButton* command; const char* title; };
    const Case cases[] = {
        {Grid("purchasesGrid"), Button("changeButton"), "C"},             // modify takes the last row
        {Grid("holdingsGrid"), Button("addButton"), "Signals 2"},  // add is filled from it
    };
    for (const Case& c : cases) {
        for (const auto& [name, gesture] : gestures) {
            const int last = c.grid->RowCount() - 1;
            gesture(c.grid, last);
            ASSERT_EQ(c.grid->Row(), last) << name;
            std::set<int> highlighted;
            // A highlighted row can give one index per column; the set folds them into one, and +
            // 1 turns the model row into a grid row.
            for (const QModelIndex& index : c.grid->selectionModel()->selectedIndexes())
                highlighted.insert(index.row() + 1);
            EXPECT_EQ(highlighted, std::set<int>{last}) << c.title << " " << name;
            // The title in the panel shows which row the command really took, whatever was
            // highlighted.
            c.command->click();
            EXPECT_EQ(Edit("entryTitleBox")->text(), c.title) << name;
            // Closes the panel unsaved, so the store and both grids are the same for the next
            // gesture.
            Button("cancelButton")->click();
        }
    }
}

TEST_F(EntryTest, DeleteAskedFirst)
{
    const std::string store = "7\r\n3^^a^^A^^P^^1.00^^1\r\n5^^b^^B^^Q^^2.00^^2\r\n";
    WriteStore(store);
    Open();
    Button("listAllButton")->click();
    // The second row is purchase 5, so a delete that wrongly took the first row would show in the
    // store.
    Grid("purchasesGrid")->SetRow(2);
    dialogs.AnswerQuestion(false);
    Button("deleteButton")->click();
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("您确定要删除当前选购图书？")}}));
    EXPECT_EQ(Store(), store);

    dialogs.AnswerQuestion(true);
    Button("deleteButton")->click();
    EXPECT_EQ(Boxes().size(), 1u);  // the question only: no notice on success
    // The counter stays at 7: deleting a row does not free its number for a later purchase.
    EXPECT_EQ(Store(), "7\r\n3^^a^^A^^P^^1.00^^1\r\n");
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"3"}));
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共1种，1册，1.00元"));
}
