// The window's layout at its first size and after resizing.
#include "window_fixture.h"

namespace {

// Checks the main window's placement rules at three sizes: the first one, a larger one and one too
// small for the layout. Exact rectangles are compared through ExpectGeometry, while
// ExpectColumnRules states relations between column widths that hold under any font. Exact column
// widths are compared just when the font has SimSun's metrics. The last test covers headings,
// enabled state and focus of a newly opened window.
struct Geometry { const char* name; int left, top, width, height; };

// Looks the widget up by object name. The rectangle is relative to the widget's parent, so a
// control inside a panel can sit at 0, 0. A missing widget ends this helper, not the calling test,
// which goes on with its next check.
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
void ExpectColumnRules(const widgets::StringGrid* holdings, const widgets::StringGrid* purchases)
{
    namespace H = bookdata::HoldingsColumn;
    const std::vector<int> d = Widths(holdings);
    EXPECT_EQ(d[H::RunningNumber], 32);
    EXPECT_EQ(d[H::PublicationDate], 56);
    EXPECT_GE(d[H::BookNumber], 81);
    EXPECT_GE(d[H::Stock], 26);
    EXPECT_GE(d[H::UnitPrice], 32);
    // The title gets two shares and the other text columns one each, so the equality is exact: a
    // share is rounded first and then doubled.
    EXPECT_EQ(d[H::Title], 2 * d[H::Publisher]);
    EXPECT_EQ(d[H::Author], d[H::Publisher]);
    EXPECT_EQ(d[H::Subtitle], d[H::Publisher]);
    namespace S = bookdata::SelectionColumn;
    const std::vector<int> o = Widths(purchases);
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
    // The frame takes 8 pixels of the width and 27 of the height, which leaves the client area of
    // 745 x 495 checked next.
    EXPECT_EQ(window->OuterHeight(), 522);
    EXPECT_EQ(window->size(), QSize(745, 495));
    const Geometry expected[] = {
        {"holdingsGrid", 0, 40, 745, 173},
        {"purchasesGrid", 0, 233, 521, 241},
        {"statusLine", 0, 476, 745, 19},
        {"searchRule", 0, 34, 745, 2},
        {"purchasesLabel", 0, 217, 84, 12},
        {"totalsLabel", 401, 217, 120, 12},
        {"purchaseCommands", 525, 217, 217, 257},
        {"entryPanel", 389, 89, 353, 129},
        // The search row and the notices keep their design places.
        {"numberLabel", 8, 16, 96, 12},
        {"numberBox", 104, 8, 121, 23},
        {"numberSearchButton", 224, 8, 57, 23},
        {"titleBox", 336, 8, 169, 23},
        {"titleSearchButton", 504, 8, 57, 23},
        {"holdingsFileButton", 568, 8, 105, 23},
        {"closeButton", 680, 8, 57, 23},
        {"waitNotice", 208, 96, 289, 41},
        {"notHeldNotice", 56, 96, 185, 41},
        {"chosenNotice", 56, 272, 305, 41},
        {"addButton", 0, 0, 217, 41},
        {"csvFormat", 8, 95, 97, 17},
        {"entryCopiesBox", 208, 96, 73, 20},
        {"logo", 8, 8, 192, 79},
    };
    // The totals label is as wide as its text, so its left edge and width depend on the font. Its
    // rectangle is skipped without SimSun's metrics; the right edge is checked below in either
    // case.
    for (const Geometry& g : expected)
        if (HasSimSunMetrics() || g.name != std::string("totalsLabel")) ExpectGeometry(window.get(), g);
    EXPECT_EQ(Label("totalsLabel")->geometry().right(), Grid("purchasesGrid")->geometry().right());
    // With SimSun's metrics, the widths the grids' numbers need (whatever
    // the font, NumbersAreNeverCut checks the cells).
    ExpectColumnRules(Grid("holdingsGrid"), Grid("purchasesGrid"));
    if (HasSimSunMetrics()) {
        // The five text shares come out at 94: 188 for the title and 94 each for publisher, author
        // and subtitle.
        EXPECT_EQ(Widths(Grid("holdingsGrid")), (std::vector<int>{32, 81, 188, 94, 94, 27, 45, 56, 94}));
        // Three shares of 99 here: two for the title, one for the publisher.
        EXPECT_EQ(Widths(Grid("purchasesGrid")), (std::vector<int>{32, 81, 198, 99, 45, 32}));
    }
    // The status line sits flush with the bottom of the client area.
    EXPECT_EQ(Panel("statusLine")->geometry().bottom() + 1, window->height());
}

TEST_F(LayoutTest, ResizingRecomputesPlacesAndColumnShares)
{
    Open();
    Grid("holdingsGrid")->setColumnWidth(2, 10);  // a width the user dragged
    // The size meant is the outer one, 1024 x 700, while resize() takes the client size, so the
    // frame is taken off.
    window->resize(1024 - MainWindow::kFrameWidth, 700 - MainWindow::kFrameHeight);
    QApplication::processEvents();
    ExpectColumnRules(Grid("holdingsGrid"), Grid("purchasesGrid"));
    if (HasSimSunMetrics()) {
        // Both grids are 271 pixels wider than at first (745 to 1016 and 521 to 792). The holdings
        // grid spreads that over five shares, 94 to 148, and the purchases grid over three, 99 to
        // 190.
        const int q = 148, r = 190;
        EXPECT_EQ(Widths(Grid("holdingsGrid")), (std::vector<int>{32, 81, 2 * q, q, q, 27, 45, 56, q}));
        EXPECT_EQ(Widths(Grid("purchasesGrid")), (std::vector<int>{32, 81, 2 * r, r, 45, 32}));
    }
    EXPECT_GT(Grid("holdingsGrid")->ColWidth(2), 10);  // the dragged width is recomputed
    // Places are written as distances from the outer size. The same formula gives the first
    // height: 522 - 349 = 173.
    ExpectGeometry(window.get(), {"holdingsGrid", 0, 40, 1016, 700 - 349});
    // Moves with the bottom edge and widens with the right one, but keeps its height; at first
    // size 522 - 289 = 233 and 753 - 232 = 521.
    ExpectGeometry(window.get(), {"purchasesGrid", 0, 700 - 289, 1024 - 232, 241});
    // Anchored to the right and bottom edges at a fixed size, as is the entry panel on the next
    // line.
    ExpectGeometry(window.get(), {"purchaseCommands", 1024 - 228, 700 - 305, 217, 257});
    ExpectGeometry(window.get(), {"entryPanel", 1024 - 364, 700 - 433, 353, 129});
    // The search row does not follow the right edge, so this button stays where it was.
    ExpectGeometry(window.get(), {"closeButton", 680, 8, 57, 23});
    // The totals label keeps its right edge over the right edge of the purchases grid.
    EXPECT_EQ(Label("totalsLabel")->geometry().right(), Grid("purchasesGrid")->geometry().right());
}

TEST_F(LayoutTest, SmallWindowClampsSizesToZero)
{
    Open();
    window->resize(300 - MainWindow::kFrameWidth, 300 - MainWindow::kFrameHeight);
    QApplication::processEvents();
    // 300 - 349 would be -49, so the height stops at 0.
    EXPECT_EQ(Grid("holdingsGrid")->height(), 0);
    // 300 - 232 = 68, still above zero and therefore not clamped.
    EXPECT_EQ(Grid("purchasesGrid")->width(), 68);
    // The first two columns alone ask for 32 + 81 = 113 pixels, more than the grid's 68, so the
    // share left for the texts would be negative without a lower limit.
    for (int c = 0; c < Grid("purchasesGrid")->ColCount(); ++c) EXPECT_GE(Grid("purchasesGrid")->ColWidth(c), 0);
}

TEST_F(LayoutTest, HeadingsAndStateAtStart)
{
    Open();
    const char* detail[] = {"序号", "  标准书号", "            题名", "    出版社", "    作者",
                            "库存", " 单价",      "出版日期",         "    副题名"};
    // The leading spaces belong to the headings and are compared too.
    for (int c = 0; c < 9; ++c) EXPECT_EQ(Ui(Grid("holdingsGrid")->Cells(c, 0)), QString::fromUtf8(detail[c]));
    const char* ok[] = {" ID", "  标准书号", "            题名", "    出版社", " 单价", " 册数"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Ui(Grid("purchasesGrid")->Cells(c, 0)), QString::fromUtf8(ok[c]));
    // A grid without data still has its heading row and one blank row.
    EXPECT_EQ(Grid("holdingsGrid")->RowCount(), 2);
    EXPECT_EQ(Grid("purchasesGrid")->RowCount(), 2);

    for (QWidget* w : std::initializer_list<QWidget*>{Edit("numberBox"), Button("numberSearchButton"),
                                                      Edit("titleBox"), Button("titleSearchButton")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{Panel("waitNotice"), Panel("notHeldNotice"),
                                                      Panel("chosenNotice"), Control("entryPanel")})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // The search boxes are disabled at this point, so the focus begins on the button that enables
    // them.
    EXPECT_EQ(Focused(), Button("holdingsFileButton"));
    EXPECT_TRUE(Radio("csvFormat")->isChecked());
    EXPECT_FALSE(Radio("htmlFormat")->isChecked());
    EXPECT_EQ(Button("addButton")->toolTip(), QString::fromUtf8("增加复本，快捷键F9"));
    EXPECT_EQ(Edit("entryNumberBox")->text(), "edISBN");
    // Start and end of the title are checked separately, which leaves the text between them open.
    EXPECT_TRUE(window->windowTitle().startsWith(QString::fromUtf8("图书查询           ")));
    EXPECT_TRUE(window->windowTitle().endsWith("        [2012.7]"));
}
