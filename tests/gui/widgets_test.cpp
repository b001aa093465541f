// The widget kit: code page 936 at the screen, focus rules, the grid
// and the right-aligned label.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <set>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "widgets/controls.h"
#include "widgets/gbk.h"
#include "widgets/guard.h"
#include "widgets/scripted_dialogs.h"
#include "widgets/string_grid.h"
#include "widgets/translations.h"

using namespace widgets;

// One table for every system: code page 936 as Windows has it, read and
// written by bookdata's one rule, so that Linux and Windows show the same
// text for the same bytes.
TEST(Gbk, ConvertsAsWindowsCodePage936)
{
    struct Case { std::string gbk; const char* utf8; };
    const Case both[] = {
        {"\xca\xfd\xbe\xdd\xbd\xe1\xb9\xb9", "数据结构"},
        {"abc 123", "abc 123"},
        {"", ""},
        {"\xa1\xa2\xa1\xb0^^\xa1\xb1", "、“^^”"},
        {"\xa1\xa4\xa1\xaa", "·—"},
        {"\x80", "€"},
        {"\xff", "\uf8f5"},
        // The user-defined areas and the private-use characters among the
        // rest (rare characters in some library systems) keep their bytes.
        {"\xfe\xfe\xaa\xa1\xa1\x40\xa7\xa0", "\ue4c5\ue000\ue4c6\ue765"},
        {"\xa2\xe3\xa6\xd9\xa8\xbc\xfe\x51\xfe\xa0", "\ue76c\ue78d\ue7c7\ue816\ue864"},
    };
    for (const Case& c : both) {
        EXPECT_EQ(ToGbk(QString::fromUtf8(c.utf8)), c.gbk) << c.utf8;
        EXPECT_EQ(FromGbk(c.gbk), QString::fromUtf8(c.utf8)) << c.utf8;
    }
    // A lead byte that starts no character is "?", and the byte after it is
    // read again on its own.
    struct Decoded { std::string gbk; QString text; };
    const Decoded fromGbk[] = {
        {"ok\x81", "ok?"},                                            // a pair cut short
        {"\x81\x20x\x81\x7f" "a\x81,", "? x?\x7f" "a?,"},             // before a byte that cannot trail
        {std::string("\x81\0a", 3), QString("?") + QChar(0) + "a"},  // before NUL
        {"\x81\xff", QString("?") + QChar(0xf8f5)},                   // before 0xFF
        {"\x81\xca\xfd", QString::fromUtf8("伿?")},                    // a lead byte can trail
    };
    for (const Decoded& c : fromGbk) EXPECT_EQ(FromGbk(c.gbk), c.text) << c.gbk;
    struct Encoded { QString text; std::string gbk; };
    const Encoded toGbk[] = {
        {QString::fromUtf8("한글"), "??"},  // no place in code page 936
        {QString::fromUtf8("a😀b"), "a?b"},  // one character outside the basic plane, one "?"
        {QString(QChar(0xd800)), "?"},      // half of one
        {QString(QChar(0xdc00)) + "x", "?x"},
        // A letter code page 936 lacks is "?" too, as Windows writes it: the
        // window changes no letter typed for another.
        {QString::fromUtf8("FÖRNUFT Straße"), "F?RNUFT Stra?e"},
        {QString::fromUtf8("cafe\u0301"), "cafe?"},
        {QString(QChar(0x80)), "?"},
        {QString(QChar(0)) + "a", std::string("\0a", 2)},
    };
    for (const Encoded& c : toGbk) EXPECT_EQ(ToGbk(c.text), c.gbk) << c.text.toStdString();
}

// No text the program shows and takes back is changed: every pair of bytes
// that reads as a character writes back as the same pair.
TEST(Gbk, EveryCharacterWritesBackAsItsBytes)
{
    int characters = 0;
    for (int lead = 0x81; lead <= 0xfe; ++lead) {
        for (int trail = 0x40; trail <= 0xfe; ++trail) {
            const std::string pair = {static_cast<char>(lead), static_cast<char>(trail)};
            const QString text = FromGbk(pair);
            if (text.size() != 1 || text == "?") continue;  // no character
            ++characters;
            EXPECT_EQ(ToGbk(text), pair) << std::hex << lead << trail;
        }
    }
    EXPECT_EQ(characters, 23940);  // every double byte of code page 936
}

TEST(ErrorBox, TitleFromAnyExecutableName)
{
    struct Case { const char* path; const char* title; };
    const Case cases[] = {
        {"/opt/shelvo/SHELVO", "Shelvo"},
        {"C:\\图书 采购\\图书采购.EXE", "图书采购"},
        {"/x/书BOOK.exe", "书book"},
        {"/x/한BOOK.exe", "?book"},  // code page 936 has no place for the first character
        {"/opt/书店SHELVO", "书店shelvo"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorBoxTitle(c.path), QString::fromUtf8(c.title)) << c.path;
}

// Every error carries its message in UTF-8, whichever part of the program
// raised it, and the error box shows it the same on every system.
TEST(ErrorBox, ShowsEveryErrorsMessageInItsCharacters)
{
    try {
        bookdata::StrToInt(ToGbk(QString::fromUtf8("十二册")));
        ADD_FAILURE() << "a count in words taken";
    } catch (const bookdata::ConvertError& e) {
        EXPECT_EQ(ErrorText(e), QString::fromUtf8("'十二册' is not a valid integer value."));
    }
    EXPECT_EQ(ErrorText(bookdata::IoError(bookdata::IoCode::FileNotFound)), "File not found.");
    EXPECT_EQ(ErrorText(std::runtime_error("C:\\图书 采购\\征订目录.xls: File not found")),
              QString::fromUtf8("C:\\图书 采购\\征订目录.xls: File not found."));
    EXPECT_EQ(ErrorText(std::runtime_error("不是征订目录")), QString::fromUtf8("不是征订目录."));
    EXPECT_EQ(ErrorText(std::runtime_error("")), "");

    ScriptedDialogs dialogs;
    Guarded([] { bookdata::StrToFloat("\xb6\xfe\xca\xae\xd4\xaa"); });  // 二十元
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown()[0].text, QString::fromUtf8("'二十元' is not a valid floating point value."));
}

// Qt's own buttons and dialogs read in Chinese like the rest of the program.
TEST(Translations, QtTextsAreChinese)
{
    ASSERT_TRUE(LoadQtTranslations());
    QMessageBox box(QMessageBox::Information, "", "", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("是(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("否(&N)"));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("另存为"));
    EXPECT_EQ(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->text(),
              QString::fromUtf8("保存(&S)"));
}

TEST(Focus, DisabledOrHiddenControlsRefuseTheFocus)
{
    QWidget window;
    auto* container = new QWidget(&window);
    auto* inside = new EditBox(container);
    auto* direct = new EditBox(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_NO_THROW(SetFocus(direct));
    direct->setEnabled(false);
    EXPECT_THROW(SetFocus(direct), FocusError);
    container->hide();
    EXPECT_THROW(SetFocus(inside), FocusError);
    container->show();
    container->setEnabled(false);  // disabled through its container
    EXPECT_THROW(SetFocus(inside), FocusError);

    ScriptedDialogs dialogs;
    Guarded([&] { SetFocus(inside); });
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Kind::Error);
    EXPECT_EQ(dialogs.shown()[0].text, "Cannot focus a disabled or invisible window.");
}

TEST(EditBox, SelectsItsTextUnlessFocusedByTheMouse)
{
    QWidget window;
    auto* first = new EditBox(&window);
    auto* second = new EditBox(&window);
    second->move(0, 40);
    second->setText("9787111111111");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SetFocus(first);
    SetFocus(second);
    EXPECT_EQ(second->selectedText(), "9787111111111");
    SetFocus(first);
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_TRUE(second->selectedText().isEmpty());
    // Focus given back by a closing menu keeps the caret where it was.
    second->setCursorPosition(4);
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(second, &back);
    EXPECT_TRUE(second->selectedText().isEmpty());
}

TEST(StringGrid, RowsCellsAndCurrentRow)
{
    StringGrid grid(3, StringGrid::Selects::Cells, nullptr);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Row(), 1);
    grid.SetCells(0, 0, "head");
    grid.PutRows(1, {{"1", "a", "x"}, {"2", "b", "y"}, {"3", "c"}});
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 0), "head");
    EXPECT_EQ(grid.Cells(2, 3), "");
    grid.SetRow(3);
    grid.SetRowCount(2);  // lowered: the current row moves into the grid
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Cells(1, 1), "a");
    grid.SetRowCount(3);  // raised: the new row is empty
    EXPECT_EQ(grid.Cells(1, 2), "");
    grid.SetRowCount(0);  // never below the heading row and one row
    EXPECT_EQ(grid.RowCount(), 2);
    // Pressing a heading (to move a column) leaves the current row alone.
    grid.PutRows(1, {{"1"}, {"2"}, {"3"}});
    grid.show();
    grid.SetRow(3);
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(grid.Row(), 3);
    grid.keyboardSearch("1");
    EXPECT_EQ(grid.Row(), 3);
    // ... and columns can still be dragged to another place.
    QWidget* heading = grid.horizontalHeader()->viewport();
    const int x1 = grid.columnViewportPosition(1) + 5, x2 = grid.columnViewportPosition(2) + grid.columnWidth(2) - 3;
    QTest::mousePress(heading, Qt::LeftButton, {}, QPoint(x1, 5));
    for (int x = x1; x <= x2; x += 5) QTest::mouseMove(heading, QPoint(x, 5));
    QTest::mouseRelease(heading, Qt::LeftButton, {}, QPoint(x2, 5));
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(1), 2);
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid.tabKeyNavigation());
}

// A long listing whose rows are made as they are shown: only what is shown
// or asked for is made, the columns keep their widths, and a change of the
// cells, Clear or HoldRowsAsText leaves rows held as text that need the
// maker no more.
TEST(StringGrid, MadeRowsAreMadeOnlyWhenShownOrAskedFor)
{
    StringGrid grid(3, StringGrid::Selects::Rows, nullptr);
    grid.resize(300, 120);
    grid.SetColWidth(1, 77);
    grid.PutRows(1, {{"x", "old"}, {"y", "old"}});
    grid.SetRow(2);
    auto made = std::make_shared<std::set<std::size_t>>();
    const auto maker = [made](std::size_t i) {
        made->insert(i);
        return std::vector<std::string>{std::to_string(i + 1), "t" + std::to_string(i)};
    };
    grid.ShowMadeRows(1000000, maker);
    EXPECT_EQ(grid.RowCount(), 1000001);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.ColWidth(1), 77);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QApplication::processEvents();
    EXPECT_FALSE(made->empty());
    EXPECT_LT(made->size(), 50u);  // the rows painted, not the million
    EXPECT_EQ(grid.Cells(1, 999999), "t999998");
    EXPECT_EQ(grid.Cells(2, 999999), "");  // a column the maker gave nothing for
    EXPECT_EQ(grid.model()->data(grid.model()->index(4, 1)).toString(), "t4");

    grid.ShowMadeRows(3, maker);
    grid.SetCells(0, 2, "changed");
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 2), "changed");
    EXPECT_EQ(grid.Cells(1, 3), "t2");

    grid.ShowMadeRows(2, maker);
    grid.HoldRowsAsText();
    made->clear();
    EXPECT_EQ(grid.Cells(1, 2), "t1");
    EXPECT_TRUE(made->empty());

    grid.ShowMadeRows(5, maker);
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(1, 1), "");
    grid.ShowMadeRows(0, maker);  // nothing found: as Clear
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(1, 1), "");
}

TEST(Label, RightAlignedLabelKeepsItsRightEdge)
{
    QWidget window;
    Label label("abc", &window, true);
    label.setGeometry(100, 0, 30, 12);
    label.SetCaption("a much longer caption");
    EXPECT_EQ(label.geometry().right(), 129);
    EXPECT_GT(label.width(), 30);
    label.SetCaption("x");
    EXPECT_EQ(label.geometry().right(), 129);
}
