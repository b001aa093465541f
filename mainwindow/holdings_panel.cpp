/*
 * Shows search hits in a grid and keeps the columns fitted to its width and row count. Show and
 * Clear both pass their count to Listed, which refits only when the running numbers need another
 * width; Fit sets a new size and refits regardless.
 */
#include "holdings_panel.h"

#include <algorithm>
#include <string>

#include "bookdata/text.h"
#include "look.h"

using namespace look;

HoldingsPanel::HoldingsPanel(QWidget* window)
    : QObject(window),
      grid_(MakeGrid(window, "holdingsGrid", bookdata::HoldingsColumn::Count, widgets::StringGrid::Selects::Rows, 0,
                     40, 745, 161))
{
    grid_->setFocusPolicy(Qt::StrongFocus);
}

void HoldingsPanel::Show(std::shared_ptr<const HoldingsHits> hits)
{
    // Counted first, since `hits` is moved away in the next call.
    const std::size_t count = hits->Count();
    grid_->ShowMadeRows(count, HoldingsHits::Cells(std::move(hits)));
    answersSearch_ = true;
    Listed(count);
}

void HoldingsPanel::Clear()
{
    grid_->Clear();
    Listed(0);
}

int HoldingsPanel::RunningWidth(std::size_t rows) const
{
    // Measures as many nines as the count has digits: 250 rows are measured as "999".
    return FitWidth(grid_, std::string(std::to_string(rows).size(), '9').c_str(), 32);
}

void HoldingsPanel::Listed(std::size_t rows)
{
    // The columns change only when the running number needs another width:
    // widths the buyer dragged stay.
    const bool refit = RunningWidth(rows) != RunningWidth(listed_);
    // Set after the comparison, which needs the old count, and before FitColumns, which reads the
    // new one.
    listed_ = rows;
    if (refit) FitColumns();
}

std::string HoldingsPanel::Current(int column) const { return bookdata::Trim(grid_->Cells(column, grid_->Row())); }

void HoldingsPanel::Fit(int width, int height)
{
    look::SetWidth(grid_, width);
    look::SetHeight(grid_, height);
    FitColumns();
}

void HoldingsPanel::FitColumns()
{
    // Numbers are never cut; the texts share what is left.
    namespace Column = bookdata::HoldingsColumn;
    const int running = RunningWidth(listed_);
    const int number = FitWidth(grid_, kWidestNumber, 81), stock = FitWidth(grid_, kWidestCount, 26),
              price = FitWidth(grid_, kWidestPrice, 32);
    // The 259 holds the base widths 32, 81, 26, 32 and 56 plus 32 more; growth beyond a base comes
    // off too. At width 745 without growth, 486 / 5 gives 97, so the title gets 194.
    const int q = (grid_->width() - 259 - (running - 32) - (number - 81) - (stock - 26) - (price - 32)) / 5;
    SetColumns(grid_, {
                          {Column::RunningNumber, "序号", running},
                          {Column::BookNumber, "  标准书号", number},
                          {Column::Title, "            题名", 2 * q},
                          {Column::Publisher, "    出版社", q},
                          {Column::Author, "    作者", q},
                          {Column::Stock, "库存", stock},
                          {Column::UnitPrice, " 单价", price},
                          {Column::PublicationDate, "出版日期", 56},
                          {Column::Subtitle, "    副题名", q},
                      });
}
