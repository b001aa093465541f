// The window's look: its font, colours and the makers of its controls, each
// placed where the design puts it and named for what it is.
#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "widgets/controls.h"
#include "widgets/string_grid.h"

namespace look {

// "宋体" at `pixels`; SimSun's stand-ins are registered on first use.
QFont SongFont(int pixels, bool bold = false);
void SetTextColour(QWidget* w, const QColor& colour);
void SetBackground(QWidget* w, const QColor& colour);

template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

widgets::Label* MakeLabel(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h);
// A button that Enter clicks only when it has the focus.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h);
widgets::EditBox* MakeEdit(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h,
                           int pixels);
// A notice: white on red, raised, hidden until shown.
widgets::Panel* MakeNotice(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h,
                           int pixels);
widgets::StringGrid* MakeGrid(QWidget* parent, const char* name, int columns, widgets::StringGrid::Selects selects,
                              int l, int t, int w, int h);

void SetWidth(QWidget* w, int width);
void SetHeight(QWidget* w, int height);
void SetTop(QWidget* w, int top);
void SetLeft(QWidget* w, int left);

// A grid column: its heading and its width.
struct GridColumn {
    int column;
    const char* heading;  // UTF-8
    int width;
};
void SetColumns(widgets::StringGrid* grid, std::initializer_list<GridColumn> columns);
// The width of a column of numbers: `rule` pixels, or more when the grid's
// font needs them for `widest` (a cell's text starts 2 pixels in and the
// grid line takes the last one).
int FitWidth(const widgets::StringGrid* grid, const char* widest, int rule);
// The widest book number, price and count the grids show whole.
inline constexpr const char* kWidestNumber = "9787111075851";
inline constexpr const char* kWidestPrice = "9999.99";
inline constexpr const char* kWidestCount = "9999";

}  // namespace look
