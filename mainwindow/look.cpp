#include "look.h"

#include <QFontMetrics>
#include <QPalette>
#include <algorithm>

#include "widgets/gbk.h"

namespace look {

namespace {

const char* const kSongTi = "宋体";

// "宋体" (SimSun) is matched by AR PL UMing CN, whose 12-pixel metrics are
// the same; without either the default font stands in.
void RegisterFontSubstitutes()
{
    static const bool done = [] {
        QFont::insertSubstitutions(QString::fromUtf8(kSongTi), {"SimSun", "AR PL UMing CN", "AR PL UMing TW"});
        QFont::insertSubstitutions("SimSun", {"AR PL UMing CN", "AR PL UMing TW"});
        return true;
    }();
    (void)done;
}

}  // namespace

QFont SongFont(int pixels, bool bold)
{
    RegisterFontSubstitutes();
    QFont font(QString::fromUtf8(kSongTi));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void SetTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

void SetBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

widgets::Label* MakeLabel(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    return Place(new widgets::Label(caption, parent), name, l, t, w, h);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* button = Place(new QPushButton(caption, parent), name, l, t, w, h);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

widgets::EditBox* MakeEdit(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h,
                           int pixels)
{
    auto* edit = Place(new widgets::EditBox(text, parent), name, l, t, w, h);
    edit->setFont(SongFont(pixels));
    SetTextColour(edit, QColor(0, 0, 128));
    return edit;
}

widgets::Panel* MakeNotice(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h,
                           int pixels)
{
    auto* panel = Place(new widgets::Panel(parent, caption), name, l, t, w, h);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    SetBackground(panel, Qt::red);
    SetTextColour(panel, Qt::white);
    panel->setFont(SongFont(pixels));
    panel->setFocusPolicy(Qt::NoFocus);
    panel->hide();
    return panel;
}

widgets::StringGrid* MakeGrid(QWidget* parent, const char* name, int columns, widgets::StringGrid::Selects selects,
                              int l, int t, int w, int h)
{
    auto* grid = Place(new widgets::StringGrid(columns, selects, parent), name, l, t, w, h);
    grid->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QPalette p = grid->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Light));
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    grid->setPalette(p);
    grid->setFont(SongFont(12));
    return grid;
}

void SetWidth(QWidget* w, int width) { w->resize(std::max(width, 0), w->height()); }
void SetHeight(QWidget* w, int height) { w->resize(w->width(), std::max(height, 0)); }
void SetTop(QWidget* w, int top) { w->move(w->x(), top); }
void SetLeft(QWidget* w, int left) { w->move(left, w->y()); }

void SetColumns(widgets::StringGrid* grid, std::initializer_list<GridColumn> columns)
{
    for (const GridColumn& c : columns) {
        grid->SetCells(c.column, 0, widgets::ToGbk(QString::fromUtf8(c.heading)));
        grid->SetColWidth(c.column, c.width);
    }
}

int FitWidth(const widgets::StringGrid* grid, const char* widest, int rule)
{
    return std::max(rule, QFontMetrics(grid->font()).horizontalAdvance(QString::fromLatin1(widest)) + 3);
}

}  // namespace look
