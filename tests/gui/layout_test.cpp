// The window's layout at its first size and after resizing.
#include "window_fixture.h"

namespace {

struct Geometry { const char* name; int left, top, width, height; };

void ExpectGeometry(QWidget* window, const Geometry& g)
{
    auto* w = window->findChild<QWidget*>(g.name);
    ASSERT_NE(w, nullptr) << g.name;
    EXPECT_EQ(w->geometry(), QRect(g.left, g.top, g.width, g.height)) << g.name;
}

std::vector<int> Widths(const widgets::StringGrid* grid)
{
    std::vector<int> widths;
    for (int c = 0; c < grid->ColCount(); ++c) widths.push_back(grid->ColWidth(c));
    return widths;
}

// Whatever the font: the fixed columns at least their design widths, the
// texts sharing what is left, the title twice the others' share.
void ExpectColumnRules(const TShelvoMain& window)
{
    namespace H = bookdata::HoldingsColumn;
    const std::vector<int> d = Widths(window.lstDetail);
    EXPECT_EQ(d[H::RunningNumber], 32);
    EXPECT_EQ(d[H::PublicationDate], 56);
    EXPECT_GE(d[H::BookNumber], 81);
    EXPECT_GE(d[H::Stock], 26);
    EXPECT_GE(d[H::UnitPrice], 32);
    EXPECT_EQ(d[H::Title], 2 * d[H::Publisher]);
    EXPECT_EQ(d[H::Author], d[H::Publisher]);
    EXPECT_EQ(d[H::Subtitle], d[H::Publisher]);
    namespace S = bookdata::SelectionColumn;
    const std::vector<int> o = Widths(window.lstOk);
    EXPECT_EQ(o[S::Number], 32);
    EXPECT_GE(o[S::BookNumber], 81);
    EXPECT_GE(o[S::UnitPrice], 32);
    EXPECT_GE(o[S::Copies], 32);
    EXPECT_EQ(o[S::Title], 2 * o[S::Publisher]);
}

}  // namespace

class LayoutTest : public WindowTest {};

TEST_F(LayoutTest, FirstSizeMatchesTheDesign)
{
    Open();
    EXPECT_EQ(window->OuterWidth(), 753);
    EXPECT_EQ(window->OuterHeight(), 522);
    EXPECT_EQ(window->size(), QSize(745, 495));
    const Geometry expected[] = {
        {"lstDetail", 0, 40, 745, 173}, {"lstOk", 0, 233, 521, 241},   {"palBottom", 0, 476, 745, 19},
        {"beLine", 0, 34, 745, 2},      {"lbCur", 0, 217, 84, 12},     {"lbSum", 401, 217, 120, 12},
        {"palSel", 525, 217, 217, 257}, {"grpInput", 389, 89, 353, 129},
        // The search row and the notices keep their design places.
        {"Label1", 8, 16, 96, 12},      {"edBookId", 104, 8, 121, 23}, {"btBookId", 224, 8, 57, 23},
        {"edName", 336, 8, 169, 23},    {"btName", 504, 8, 57, 23},    {"btSelect", 568, 8, 105, 23},
        {"btExit", 680, 8, 57, 23},     {"palWait", 208, 96, 289, 41}, {"palMess1", 56, 96, 185, 41},
        {"palMess2", 56, 272, 305, 41}, {"btAdd", 0, 0, 217, 41},      {"rbCSV", 8, 95, 97, 17},
        {"edNum", 208, 96, 73, 20},     {"Image1", 8, 8, 192, 79},
    };
    for (const Geometry& g : expected)
        if (HasSimSunMetrics() || g.name != std::string("lbSum")) ExpectGeometry(window.get(), g);
    EXPECT_EQ(window->lbSum->geometry().right(), window->lstOk->geometry().right());
    // With SimSun's metrics, the widths the grids' numbers need (whatever
    // the font, NumbersAreNeverCut checks the cells).
    ExpectColumnRules(*window);
    if (HasSimSunMetrics()) {
        EXPECT_EQ(Widths(window->lstDetail), (std::vector<int>{32, 81, 188, 94, 94, 27, 45, 56, 94}));
        EXPECT_EQ(Widths(window->lstOk), (std::vector<int>{32, 81, 198, 99, 45, 32}));
    }
    // palBottom sits flush with the bottom of the client area.
    EXPECT_EQ(window->palBottom->geometry().bottom() + 1, window->height());
}

TEST_F(LayoutTest, ResizingRecomputesPlacesAndColumnShares)
{
    Open();
    window->lstDetail->setColumnWidth(2, 10);  // a width the user dragged
    window->resize(1024 - TShelvoMain::kFrameWidth, 700 - TShelvoMain::kFrameHeight);
    QApplication::processEvents();
    ExpectColumnRules(*window);
    if (HasSimSunMetrics()) {
        const int q = 148, r = 190;
        EXPECT_EQ(Widths(window->lstDetail), (std::vector<int>{32, 81, 2 * q, q, q, 27, 45, 56, q}));
        EXPECT_EQ(Widths(window->lstOk), (std::vector<int>{32, 81, 2 * r, r, 45, 32}));
    }
    EXPECT_GT(window->lstDetail->ColWidth(2), 10);  // the dragged width is recomputed
    ExpectGeometry(window.get(), {"lstDetail", 0, 40, 1016, 700 - 349});
    ExpectGeometry(window.get(), {"lstOk", 0, 700 - 289, 1024 - 232, 241});
    ExpectGeometry(window.get(), {"palSel", 1024 - 228, 700 - 305, 217, 257});
    ExpectGeometry(window.get(), {"grpInput", 1024 - 364, 700 - 433, 353, 129});
    ExpectGeometry(window.get(), {"btExit", 680, 8, 57, 23});
    // The totals label keeps its right edge over the right edge of lstOk.
    EXPECT_EQ(window->lbSum->geometry().right(), window->lstOk->geometry().right());
}

TEST_F(LayoutTest, SmallWindowClampsSizesToZero)
{
    Open();
    window->resize(300 - TShelvoMain::kFrameWidth, 300 - TShelvoMain::kFrameHeight);
    QApplication::processEvents();
    EXPECT_EQ(window->lstDetail->height(), 0);
    EXPECT_EQ(window->lstOk->width(), 68);
    for (int c = 0; c < window->lstOk->ColCount(); ++c) EXPECT_GE(window->lstOk->ColWidth(c), 0);
}

TEST_F(LayoutTest, HeadingsAndStateAtStart)
{
    Open();
    const char* detail[] = {"序号", "  标准书号", "            题名", "    出版社", "    作者",
                            "库存", " 单价",      "出版日期",         "    副题名"};
    for (int c = 0; c < 9; ++c) EXPECT_EQ(Ui(window->lstDetail->Cells(c, 0)), QString::fromUtf8(detail[c]));
    const char* ok[] = {" ID", "  标准书号", "            题名", "    出版社", " 单价", " 册数"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Ui(window->lstOk->Cells(c, 0)), QString::fromUtf8(ok[c]));
    EXPECT_EQ(window->lstDetail->RowCount(), 2);
    EXPECT_EQ(window->lstOk->RowCount(), 2);

    for (QWidget* w : std::initializer_list<QWidget*>{window->edBookId, window->btBookId, window->edName,
                                                      window->btName})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{window->palWait, window->palMess1, window->palMess2,
                                                      window->grpInput})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(Focused(), window->btSelect);
    EXPECT_TRUE(window->rbCSV->isChecked());
    EXPECT_FALSE(window->rbHTML->isChecked());
    EXPECT_EQ(window->btAdd->toolTip(), QString::fromUtf8("增加复本，快捷键F9"));
    EXPECT_EQ(window->edISBN->text(), "edISBN");
    EXPECT_TRUE(window->windowTitle().startsWith(QString::fromUtf8("图书查询           ")));
    EXPECT_TRUE(window->windowTitle().endsWith("        [2012.7]"));
}
