// The holdings grid: the records the last search found in the holdings file.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "holdings_hits.h"
#include "widgets/string_grid.h"

class HoldingsPanel : public QObject {
    Q_OBJECT
public:
    explicit HoldingsPanel(QWidget* window);

    // The hits of the search just made.
    void Show(std::shared_ptr<const HoldingsHits> hits);
    // A search begins: until its hits are shown, the rows listed (kept from
    // before when the file cannot be read) answer no search.
    void SearchBegins() { answersSearch_ = false; }
    bool AnswersLastSearch() const { return answersSearch_; }
    // No rows: the headings and one empty row.
    void Clear();
    // The rows listed now (0 when none).
    int Rows() const { return grid_->RowCount() - 1; }
    // The rows listed are kept as text: nothing of the file they came from
    // is needed any more.
    void HoldRowsAsText() { grid_->HoldRowsAsText(); }
    // A cell of the current row, without the blanks around it (code page 936).
    std::string Current(int column) const;
    // At the top of the window, `width` wide and `height` tall; its columns
    // share the width.
    void Fit(int width, int height);
    int Bottom() const { return grid_->y() + grid_->height(); }
    QWidget* Stop() const { return grid_; }

private:
    // The columns share the grid's width; the running number is as wide as
    // the listing's last, which tells how many records were found.
    void FitColumns();
    // The width of the running number of a listing of `rows`.
    int RunningWidth(std::size_t rows) const;
    void Listed(std::size_t rows);

    widgets::StringGrid* grid_;
    bool answersSearch_ = false;
    std::size_t listed_ = 0;  // rows of the listing shown
};
