/*
 * Shows code page 936 cells in a Qt table whose grid rows count one higher than the model's, grid
 * row 0 being the headings. The model is in one of two states: it holds its rows as text, or it
 * has a row maker, a row count and a small cache of rows made when asked for. Writing a cell or
 * changing the number of rows first turns made rows into text. The view translates row numbers,
 * hands changes to the model and then puts the current row where it belongs.
 */
#include "widgets/string_grid.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPalette>
#include <algorithm>
#include <limits>
#include <stdexcept>

#include "widgets/gbk.h"

namespace widgets {

// Starts with one empty row. SetRows and ShowMadeRows raise smaller counts to 1, so the view has a
// row to make current.
StringGridModel::StringGridModel(int columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), headings_(static_cast<size_t>(columns)),
      rows_(1, std::vector<std::string>(static_cast<size_t>(columns)))
{
}

// A valid parent is a cell, and the cells of a table have no children.
int StringGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Rows(); }

int StringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : columns_; }

QVariant StringGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return FromGbk(Cell(index.column(), index.row()));
    if (role == Qt::BackgroundRole && index.column() == 0) return QPalette().color(QPalette::Button);
    if (role == Qt::ForegroundRole && index.column() == 0) return QPalette().color(QPalette::ButtonText);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant StringGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole) return FromGbk(headings_[static_cast<size_t>(section)]);
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void StringGridModel::SetRows(int rows)
{
    rows = std::max(rows, 1);
    // Only the made rows that stay are turned into text: going from 1000 made rows to 10 makes 10.
    // The removal is announced in there, so neither branch below then runs. When growing, all made
    // rows are kept and empty ones follow.
    if (make_) HoldMadeRows(std::min(rows, madeRows_));
    const int now = Rows();
    if (rows > now) {
        beginInsertRows({}, now, rows - 1);
        rows_.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(columns_)));
        endInsertRows();
    } else if (rows < now) {
        beginRemoveRows({}, rows, now - 1);
        rows_.resize(static_cast<size_t>(rows));
        endRemoveRows();
    }
}

// While rows are made, the returned reference points into the cache. Making another row can drop
// it, so copy the text before reading other rows.
const std::string& StringGridModel::Cell(int column, int row) const
{
    if (!make_) return rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column));
    if (row < 0 || row >= madeRows_ || column < 0 || column >= columns_) throw std::out_of_range("grid cell");
    static const std::string none;
    const std::vector<std::string>& cells = MadeRow(row);
    // A maker may give fewer cells than there are columns; the missing ones read as empty.
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : none;
}

const std::vector<std::string>& StringGridModel::MadeRow(int row) const
{
    if (const auto at = made_.find(row); at != made_.end()) return at->second;
    // The row made longest ago goes first, however recently it was read: with rows 0 to 255 held,
    // making row 256 drops row 0.
    if (madeOrder_.size() == kMadeRowsKept) {
        made_.erase(madeOrder_.front());
        madeOrder_.pop_front();
    }
    madeOrder_.push_back(row);
    return made_.emplace(row, make_(static_cast<std::size_t>(row))).first->second;
}

void StringGridModel::HoldMadeRows(int keep)
{
    const int now = madeRows_;
    // Rows() still counts by madeRows_ here, so that is what must shrink between the two
    // announcements.
    if (keep < now) {
        beginRemoveRows({}, keep, now - 1);
        madeRows_ = keep;
        endRemoveRows();
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(static_cast<std::size_t>(keep));
    for (int r = 0; r < keep; ++r) {
        // A copy, because the cache keeps at most 256 rows and may drop this one while later rows
        // are made. This loop has to end before make_ is cleared, since MadeRow calls it.
        std::vector<std::string> cells = MadeRow(r);
        // Text rows have one cell for each column; SetCell and Cell index them on that basis.
        cells.resize(static_cast<std::size_t>(columns_));
        rows.push_back(std::move(cells));
    }
    rows_ = std::move(rows);
    make_ = nullptr;
    madeRows_ = 0;
    made_.clear();
    madeOrder_.clear();
}

void StringGridModel::HoldRowsAsText()
{
    if (make_) HoldMadeRows(madeRows_);
}

void StringGridModel::MadeRowChanged(int row)
{
    if (!make_ || row < 0 || row >= madeRows_) return;
    // The cached row is dropped before the signal, so that the repaint it causes asks the maker
    // again. Rows already held as text are left alone, as their maker is gone.
    if (made_.erase(row) > 0) madeOrder_.erase(std::find(madeOrder_.begin(), madeOrder_.end(), row));
    emit dataChanged(index(row, 0), index(row, columns_ - 1));
}

void StringGridModel::ShowMadeRows(int count, RowMaker make)
{
    count = std::max(count, 1);
    // Shrinks to one row, swaps the source, then grows again. Going from 5 rows to 3 removes rows
    // 1 to 4, announces row 0 as changed and inserts rows 1 and 2. A model reset would be simpler
    // but would disturb the header.
    if (Rows() > 1) {
        beginRemoveRows({}, 1, Rows() - 1);
        if (make_) madeRows_ = 1;
        else rows_.resize(1);
        endRemoveRows();
    }
    make_ = std::move(make);
    madeRows_ = 1;
    rows_.clear();
    // Cached rows came from the previous maker and would otherwise be shown under the new one.
    made_.clear();
    madeOrder_.clear();
    emit dataChanged(index(0, 0), index(0, columns_ - 1));
    if (count > 1) {
        beginInsertRows({}, 1, count - 1);
        madeRows_ = count;
        endInsertRows();
    }
}

void StringGridModel::SetCell(int column, int row, const std::string& text)
{
    if (make_) HoldMadeRows(madeRows_);
    rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(column)) = text;
    emit dataChanged(index(row, column), index(row, column));
}

void StringGridModel::SetHeading(int column, const std::string& text)
{
    headings_.at(static_cast<size_t>(column)) = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

const std::string& StringGridModel::Heading(int column) const { return headings_.at(static_cast<size_t>(column)); }

void StringGridModel::SetColumns(int columns)
{
    beginResetModel();
    columns_ = columns;
    headings_.resize(static_cast<size_t>(columns));
    // Made rows need no resizing: rows_ is empty then, and Cell checks the width of each made row
    // as it reads it.
    for (auto& row : rows_) row.resize(static_cast<size_t>(columns));
    endResetModel();
}

void StringGridModel::PutRows(int firstRow, const std::vector<std::vector<std::string>>& rows)
{
    if (rows.empty()) return;
    if (make_) HoldMadeRows(madeRows_);
    // Three rows written from row 2 on end at row 4, so the model needs at least 5 rows. It is
    // never shortened here.
    const int last = firstRow + static_cast<int>(rows.size()) - 1;
    if (last >= Rows()) SetRows(last + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        auto& target = rows_[static_cast<size_t>(firstRow) + i];
        // Each row is replaced whole: with three columns, a row of just "a" leaves the other two
        // cells empty, and cells beyond the last column are dropped.
        for (size_t c = 0; c < target.size(); ++c) target[c] = c < rows[i].size() ? rows[i][c] : std::string();
    }
    emit dataChanged(index(firstRow, 0), index(last, columns_ - 1));
}

namespace {

// Draws a cell's text two pixels from its left edge and cuts what does not
// fit, without an ellipsis.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints everything itself without the base class, so no style decoration such as a focus
    // frame appears. Selection colours win over the model's colours for column 0.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant background = index.data(Qt::BackgroundRole);
        if (selected) painter->fillRect(option.rect, option.palette.highlight());
        else if (background.isValid()) painter->fillRect(option.rect, background.value<QColor>());
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : foreground.isValid() ? foreground.value<QColor>()
                                                        : option.palette.color(QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
    }
};

}  // namespace

StringGrid::StringGrid(int columns, Selects selects, QWidget* parent)
    : QTableView(parent), model_(new StringGridModel(columns, this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab then leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    // One row or cell at a time: what is highlighted is the current row the
    // commands act on.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(selects == Selects::Rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setFixedHeight(18);
    horizontalHeader()->setSectionsMovable(true);
    // Pressing a heading starts a column move; it must not select the
    // column, which would move the current row.
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setWordWrap(false);
    setItemDelegate(new CellDelegate(this));
    // Starts in the second column if there is one, as column 0 is drawn like a heading.
    setCurrentIndex(model_->index(0, 1 < columns ? 1 : 0));
}

void StringGrid::keyboardSearch(const QString&)
{
    // Typed characters (a scanner in the wrong box) never move the current row.
}

QItemSelectionModel::SelectionFlags StringGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Ctrl+click would take the highlight off the current row.
    const auto flags = QTableView::selectionCommand(index, event);
    // NoUpdate leaves the selection as it is; other commands pass unchanged.
    return flags.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : flags;
}

void StringGrid::SetRowCount(int count)
{
    // Read before the change, because Qt picks another current cell itself when the current row is
    // removed. With row 6 current, a count of 5 leaves 4 cell rows and row 4 becomes current.
    const int row = Row();
    model_->SetRows(std::max(count, 2) - 1);
    KeepCurrentRow(row);
}

void StringGrid::Clear()
{
    SetRowCount(2);
    // The remaining row still has its old text after shrinking. Headings are left alone.
    for (int c = 0; c < ColCount(); ++c) SetCells(c, 1, "");
}

int StringGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

void StringGrid::SetRow(int row) { KeepCurrentRow(row); }

void StringGrid::KeepCurrentRow(int row)
{
    // The clamp needs an upper bound of at least 1, which the model's minimum of one row gives.
    row = std::clamp(row, 1, model_->Rows());
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : (ColCount() > 1 ? 1 : 0);
    // The column is kept, and nothing is set when the row is already current, which avoids
    // needless scrolling.
    if (!current.isValid() || current.row() != row - 1)
        setCurrentIndex(model_->index(row - 1, column));
}

const std::string& StringGrid::Cells(int column, int row) const
{
    return row == 0 ? model_->Heading(column) : model_->Cell(column, row - 1);
}

void StringGrid::SetCells(int column, int row, const std::string& text)
{
    if (row == 0) model_->SetHeading(column, text);
    else model_->SetCell(column, row - 1, text);
}

void StringGrid::PutRows(int firstRow, const std::vector<std::vector<std::string>>& rows)
{
    const int row = Row();
    model_->PutRows(firstRow - 1, rows);
    KeepCurrentRow(row);
}

void StringGrid::ShowMadeRows(std::size_t count, RowMaker make)
{
    // The model shows at least one row, so a count of 0 would have the maker asked for a row that
    // the listing does not have.
    if (count == 0) return Clear();
    model_->ShowMadeRows(static_cast<int>(std::min<std::size_t>(count, std::numeric_limits<int>::max())),
                         std::move(make));
    KeepCurrentRow(1);
}

void StringGrid::HoldRowsAsText() { model_->HoldRowsAsText(); }

void StringGrid::RowChanged(int row) { model_->MadeRowChanged(row - 1); }

void StringGrid::SetColWidth(int column, int width) { setColumnWidth(column, std::max(width, 0)); }

int StringGrid::ColWidth(int column) const { return columnWidth(column); }

}  // namespace widgets
