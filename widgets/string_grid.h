// A grid of text cells. Row 0 holds the column headings; rows from 1 hold
// the cells. Column 0 is drawn in the heading colour. Cells are code page
// 936 bytes, addressed by column index and row, and cannot be edited. A
// listing too long to hold as text has its rows made as they are shown.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace widgets {

// Makes the cells of the `index`th row (from 0) of a listing.
using RowMaker = std::function<std::vector<std::string>(std::size_t index)>;

class StringGridModel : public QAbstractTableModel {
public:
    explicit StringGridModel(int columns, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int Rows() const { return make_ ? madeRows_ : static_cast<int>(rows_.size()); }
    void SetRows(int rows);
    // More or fewer columns; the cells of the columns kept stay.
    void SetColumns(int columns);
    const std::string& Cell(int column, int row) const;
    void SetCell(int column, int row, const std::string& text);
    void SetHeading(int column, const std::string& text);
    const std::string& Heading(int column) const;
    // Writes whole rows from `firstRow` on, adding rows as needed.
    void PutRows(int firstRow, const std::vector<std::vector<std::string>>& rows);
    // Replaces the rows by `count` (at least 1) rows that `make` makes when
    // they are asked for. Rows are removed and inserted, as PutRows does
    // after SetRows(1): the columns keep their widths and places. Any other
    // change of the cells first makes every row that stays.
    void ShowMadeRows(int count, RowMaker make);
    // Makes every row and holds it as text, so that nothing of what made
    // them is needed any more.
    void HoldRowsAsText();
    // The maker now makes another row `row` (from 0): it is made again.
    void MadeRowChanged(int row);

private:
    const std::vector<std::string>& MadeRow(int row) const;
    // Back to rows held as text: the first `keep` made rows are made.
    void HoldMadeRows(int keep);

    int columns_;
    std::vector<std::string> headings_;
    std::vector<std::vector<std::string>> rows_;  // the cell rows, grid row 1 first
    RowMaker make_;  // set while the rows are made when shown
    int madeRows_ = 0;
    // The rows made last, at most kMadeRowsKept of them, oldest first.
    static constexpr std::size_t kMadeRowsKept = 256;
    mutable std::map<int, std::vector<std::string>> made_;
    mutable std::deque<int> madeOrder_;
};

class StringGrid : public QTableView {
public:
    enum class Selects { Rows, Cells };
    StringGrid(int columns, Selects selects, QWidget* parent);

    // The number of rows, the heading row included (at least 2).
    int RowCount() const { return model_->Rows() + 1; }
    void SetRowCount(int count);
    // Back to the heading row and one empty row.
    void Clear();
    // The current row, from 1.
    int Row() const;
    void SetRow(int row);
    int ColCount() const { return model_->columnCount(); }
    void SetColCount(int count) { model_->SetColumns(count); }

    const std::string& Cells(int column, int row) const;
    void SetCells(int column, int row, const std::string& text);
    // Writes rows from grid row `firstRow` on; the grid grows as needed.
    void PutRows(int firstRow, const std::vector<std::vector<std::string>>& rows);
    // Lists `count` rows made as they are shown, the current row the first,
    // as Clear and PutRows(1, …) would list them; none is Clear.
    void ShowMadeRows(std::size_t count, RowMaker make);
    void HoldRowsAsText();
    // The row `row` (from 1) of a made listing is made again.
    void RowChanged(int row);
    void SetColWidth(int column, int width);
    int ColWidth(int column) const;

    void keyboardSearch(const QString& search) override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void KeepCurrentRow(int row);

    StringGridModel* model_;
};

}  // namespace widgets
