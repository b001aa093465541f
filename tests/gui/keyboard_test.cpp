// The whole purchase from the keyboard, and the keys one by one.
#include "holdings_fixture.h"

// Plays key presses into the main window and follows the focus, the box texts, the notices and the
// store file. Holdings choices and answers to questions are scripted before the key that needs
// them, since the dialog is answered while that key is handled. Several tests depend on the order
// of keys: the focus left by one key decides what the next one does. HoldKey adds the event
// pattern of a key kept down, which tells an action on release from one on each repeat.
class KeyboardTest : public CommandTest {
protected:
    // A key held down: one press, auto-repeated pairs, one release.
    void HoldKey(Qt::Key key, int repeats)
    {
        // The events go to the native window rather than to a widget, so Qt's own focus routing
        // picks the receiver.
        QWindow* w = window->windowHandle();
        QTest::simulateEvent(w, true, key, Qt::NoModifier, QString(), false);
        // Each repeat is a release and a press, both flagged as auto-repeat. With 5 repeats the
        // window sees six presses and six releases, and just the last release is unflagged.
        for (int i = 0; i < repeats; ++i) {
            QTest::simulateEvent(w, false, key, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(w, true, key, Qt::NoModifier, QString(), true);
        }
        QTest::simulateEvent(w, false, key, Qt::NoModifier, QString(), false);
        QApplication::processEvents();
    }
};

TEST_F(KeyboardTest, WholePurchaseWithoutTheMouse)
{
    Open();
    // Scripted before Return is pressed, because the button's click opens the dialog at once.
    ScriptHoldingsChoice();
    ASSERT_EQ(Focused(), Button("holdingsFileButton"));
    Key(Qt::Key_Return);  // choose the holdings file
    ASSERT_EQ(Focused(), Edit("numberBox"));
    // A ten-digit number with hyphens. The search drops the old check digit, puts 978 in front and
    // works out a new one: the weighted sum of 978711107585 is 109, so the last digit is 1.
    Type("7-111-07585-4");
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit("numberBox")->text(), "9787111075851");
    EXPECT_EQ(Focused(), Edit("numberBox"));
    // The number stays selected so that the next one typed or scanned replaces it, as happens
    // further down.
    EXPECT_EQ(Edit("numberBox")->selectedText(), "9787111075851");
    EXPECT_EQ(Grid("holdingsGrid")->Cells(1, 1), "9787111075851");

    Key(Qt::Key_F9);
    // The search has already supplied number and title, so the focus starts at the price; without
    // a title it starts at the title box.
    ASSERT_EQ(Focused(), Edit("entryPriceBox"));
    Type("21.5");
    Key(Qt::Key_Return);
    ASSERT_EQ(Focused(), Edit("entryCopiesBox"));
    EXPECT_EQ(Edit("entryCopiesBox")->selectedText(), "1");
    Type("2");  // over the selected pre-filled count
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "2");
    Key(Qt::Key_Return);
    ASSERT_EQ(Focused(), Button("confirmButton"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")}));
    // The first line is the number for the next record: it was 1, the new record took it, and it
    // is now 2. The price 21.5 is stored with two decimals.
    EXPECT_EQ(Store(),
              "2\r\n1^^9787111075851^^" + Gbk(QString::fromUtf8("数据结构^^清华大学出版社")) + "^^21.50^^2\r\n");
    EXPECT_EQ(Focused(), Edit("numberBox"));
    EXPECT_TRUE(Control("entryPanel")->isHidden());

    // The next book by scanner: digits and Enter in quick succession.
    Type("9787000010000\r");
    EXPECT_EQ(Grid("holdingsGrid")->Cells(1, 1), "9787000010000");
    Key(Qt::Key_F9);
    Type("35");
    // F8 confirms straight from the price box, without walking on to the copies box or the button.
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector{Notice("增加成功！")}));
    // 21.50 x 2 + 35.00 x 2 = 113.00: the second book also went in with 2 copies, although no
    // count was typed for it.
    EXPECT_EQ(Ui(Label("totalsLabel")->Caption()), QString::fromUtf8("总共2种，4册，113.00元"));

    Key(Qt::Key_F6);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(KeyboardTest, FunctionKeysWaitForAHoldingsFileAndTheEntryPanel)
{
    Open();
    // F5, F6 and F9 are left out because they work in this state: they choose a file, close the
    // window and open the entry panel.
    for (Qt::Key key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F7, Qt::Key_F8}) Key(key);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Focused(), Button("holdingsFileButton"));
    EXPECT_EQ(Store(), "1\r\n");

    ScriptHoldingsChoice();
    Key(Qt::Key_F5);
    Key(Qt::Key_F3);
    EXPECT_EQ(Focused(), Edit("titleBox"));
    Key(Qt::Key_F1);
    EXPECT_EQ(Focused(), Edit("numberBox"));
    // The number box is still empty, so the search that runs shows itself by its notice.
    Key(Qt::Key_F2, Qt::ControlModifier);  // modifiers are not looked at
    EXPECT_EQ(Boxes(), (std::vector{Notice("标准书号不能为空")}));
    Edit("numberBox")->setText("123");
    Key(Qt::Key_F7);  // the panel is hidden: no cancel, the box keeps its text
    Key(Qt::Key_F8);
    EXPECT_EQ(Edit("numberBox")->text(), "123");
    EXPECT_TRUE(Boxes().empty());
    Key(Qt::Key_F9);
    EXPECT_FALSE(Control("entryPanel")->isHidden());
    Key(Qt::Key_F7);
    EXPECT_TRUE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Edit("numberBox")->text(), "");  // cancel empties the book number box
    EXPECT_EQ(Store(), "1\r\n");
}

TEST_F(KeyboardTest, AHeldKeyActsOnceWhenReleased)
{
    Open();
    ScriptHoldingsChoice();
    Key(Qt::Key_F5);
    Edit("numberBox")->setText("9787111075851");
    HoldKey(Qt::Key_F2, 5);
    EXPECT_EQ(Grid("holdingsGrid")->Cells(1, 1), "9787111075851");
    // A search with an empty box gives one notice, which makes the number of searches countable.
    Edit("numberBox")->clear();
    HoldKey(Qt::Key_F2, 5);
    EXPECT_EQ(Boxes(), (std::vector{Notice("标准书号不能为空")}));  // one search, one notice
}

TEST_F(KeyboardTest, EnterInABlankSearchBox)
{
    Open();
    ScriptHoldingsChoice();
    Key(Qt::Key_Return);
    // Spaces alone count as an empty number.
    Type("  ");
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes(), (std::vector{Notice("标准书号不能为空")}));
    EXPECT_EQ(Focused(), Edit("numberBox"));
}

TEST_F(KeyboardTest, EnterWalksTheEntryPanelAndConfirmsOnTheButton)
{
    Open();
    Key(Qt::Key_F9);
    EXPECT_EQ(Focused(), Edit("entryTitleBox"));  // nothing gave a title
    Key(Qt::Key_Backtab);
    ASSERT_EQ(Focused(), Edit("entryNumberBox"));
    Type("7-000-01000-2");
    // 7-000-01000-2 becomes 978700001000 plus a check digit; the weighted sum is 60, so that digit
    // is 0.
    Key(Qt::Key_Return);  // leaving the box normalises the number
    EXPECT_EQ(Focused(), Edit("entryTitleBox"));
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787000010000");
    // These two Returns pass over boxes left blank, which is why the stored record has two empty
    // fields between number and price.
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Type("3");
    Key(Qt::Key_Return);
    Type("5");
    Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), Button("confirmButton"));
    // Walking through the boxes has stored nothing yet; that takes the Return on the button.
    EXPECT_EQ(Store(), "1\r\n");
    // Confirming without a title asks first, so the yes has to be waiting before Return is
    // pressed.
    dialogs.AnswerQuestion(true);  // stored without a title all the same
    Key(Qt::Key_Return);
    EXPECT_EQ(Store(), "2\r\n1^^9787000010000^^^^^^3.00^^5\r\n");
}

TEST_F(KeyboardTest, TabCycleSkipsWhatCannotTakeTheFocus)
{
    Open();
    std::vector<QString> visited;
    // The cycle has 11 stops, so the twelfth Tab shows that it wraps round to the first one. The
    // search boxes are absent because they are disabled until a holdings file is chosen.
    for (int i = 0; i < 12; ++i) {
        Key(Qt::Key_Tab);
        visited.push_back(Focused()->objectName());
    }
    EXPECT_EQ(visited, (std::vector<QString>{"closeButton", "holdingsGrid", "purchasesGrid", "listAllButton",
                                             "exportButton", "csvFormat", "addButton", "changeButton", "deleteButton",
                                             "catalogueButton", "holdingsFileButton", "closeButton"}));
    // The two format buttons share one stop, which goes to whichever is checked.
    Radio("htmlFormat")->setChecked(true);
    widgets::SetFocus(Button("exportButton"));
    Key(Qt::Key_Tab);
    EXPECT_EQ(Focused(), Radio("htmlFormat"));
    Key(Qt::Key_Backtab);
    EXPECT_EQ(Focused(), Button("exportButton"));
    // Enter in a grid moves on along the same cycle.
    widgets::SetFocus(Grid("purchasesGrid"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Focused(), Button("listAllButton"));
}

TEST_F(KeyboardTest, EscapeAndModifiedEnterClickNothing)
{
    Open();
    Key(Qt::Key_Escape);
    // Without Ctrl this key would click the focused button and open the file dialog.
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Focused(), Button("holdingsFileButton"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(KeyboardTest, ClosingKeys)
{
    struct Case { const char* how; };
    for (const char* how : {"Ctrl+F6", "Enter on closeButton"}) {
        Open();
        if (std::string(how) == "Ctrl+F6") {
            Key(Qt::Key_F6, Qt::ControlModifier);
        } else {
            widgets::SetFocus(Button("closeButton"));
            // The keypad's Enter arrives with KeypadModifier set, which must not count as a
            // modified Enter the way Ctrl does.
            Key(Qt::Key_Enter, Qt::KeypadModifier);
        }
        EXPECT_FALSE(window->isVisible()) << how;
        // Drops the closed window so that the next pass opens a new one.
        window.reset();
    }
}

// Without a window manager the window is never made active, so it gets no
// focus events: Enter and Tab must still leave the next box's text selected,
// or "3" typed over the offered "1" copies would make 13.
TEST_F(KeyboardTest, MovesSelectTheNextBoxEvenInAWindowThatIsNotActive)
{
    Open();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::processEvents();
    ASSERT_FALSE(window->isActiveWindow());

    Key(Qt::Key_F9);
    // Focus is set directly here; the selection under test has to come from the Return and Tab
    // moves that follow.
    Edit("entryPriceBox")->setFocus();
    Type("12");
    Key(Qt::Key_Return);
    // Asks the window for its own focus widget, because the application-wide one does not point
    // into a window that is not active.
    ASSERT_EQ(window->focusWidget(), Edit("entryCopiesBox"));
    EXPECT_EQ(Edit("entryCopiesBox")->selectedText(), "1");
    Type("3");
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "3");
    Key(Qt::Key_Backtab);
    ASSERT_EQ(window->focusWidget(), Edit("entryPriceBox"));
    EXPECT_EQ(Edit("entryPriceBox")->selectedText(), "12");
    Key(Qt::Key_Tab);
    EXPECT_EQ(Edit("entryCopiesBox")->selectedText(), "3");
}
