// The purchases: their grid with its label and totals, and the commands on
// them beside it (add, change, delete, list all, export and its format, the
// vendor's catalogue).
#pragma once

#include <QObject>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <string>
#include <vector>

#include "purchase_list.h"
#include "widgets/controls.h"
#include "widgets/string_grid.h"

class PurchasesPanel : public QObject {
    Q_OBJECT
public:
    explicit PurchasesPanel(QWidget* window);

    // The grid lists `purchases` as they are now; the current row goes back
    // to the first.
    void Show(const PurchaseList& purchases);
    void Clear();
    // The current row, from 1.
    int CurrentRow() const { return grid_->Row(); }
    void SetCurrentRow(int row) { grid_->SetRow(row); }
    // The purchase of row `row` (from 1) changed: it is made again.
    void RowChanged(int row) { grid_->RowChanged(row); }
    // In a team the grid ends with a column for the buyer.
    void ShowBuyers() { grid_->SetColCount(bookdata::SelectionColumn::Count + 1); }
    void ShowTotals(const std::string& totals) { totals_->SetCaption(totals); }
    // The trip's totals, red when they are over its budget.
    void ShowTripTotals(const std::string& totals, bool overBudget);
    bool ExportsCsv() const { return csv_->isChecked(); }

    int GridHeight() const { return grid_->height(); }
    int GridBottom() const { return grid_->y() + grid_->height(); }
    // The grid from `top` down, `width` wide, its label and totals above it
    // and the commands on its right; the commands' top left corner.
    QPoint Arrange(int top, int width);
    // The line between the label and the totals, for a notice; over the
    // label when the totals leave too little room beside it.
    QRect NoticeBand() const;

    // The commands above every control made so far: the design puts them
    // above the waiting notice and the status line, which they meet in a
    // small window.
    void RaiseCommands() { commands_->raise(); }

    QWidget* GridStop() const { return grid_; }
    // The commands in the order Tab visits them; of the two formats only the
    // one chosen, as in a radio group (`bothFormats`: both).
    std::vector<QWidget*> CommandStops(bool bothFormats = false) const;

signals:
    void add();
    void change();
    void remove();
    void exportList();
    void listAll();
    void chooseCatalogue();

private:
    static constexpr int kNarrowestNotice = 120;

    widgets::Label* label_;
    widgets::Label* totals_;
    widgets::StringGrid* grid_;
    QWidget* commands_;
    QRadioButton* html_;
    QRadioButton* csv_;
    QPushButton* changeButton_;
    QPushButton* deleteButton_;
    QPushButton* exportButton_;
    QPushButton* addButton_;
    QPushButton* listAllButton_;
    QPushButton* catalogueButton_;
};
