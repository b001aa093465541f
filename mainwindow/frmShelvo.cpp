#include "frmShelvo.h"

#include <QFileSystemWatcher>
#include <QFontMetrics>
#include <QTimer>
#include <QResizeEvent>
#include <algorithm>

#include "bookdata/store_folder.h"
#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/holdings.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "messages.h"
#include "remembered_files.h"
#include "status_line.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"
#include "widgets/guard.h"

TShelvoMain* ShelvoMain = nullptr;

TShelvoMain::TShelvoMain(QWidget* parent) : TShelvoMain(bookdata::StoreFolder(bookdata::ProgramFolder()), parent) {}

TShelvoMain::TShelvoMain(const std::string& storeFolder, QWidget* parent)
    : QWidget(parent), storeFolder_(storeFolder)
{
    Q_INIT_RESOURCE(pictures);
    ShelvoMain = this;
    CreateControls();
    ConnectHandlers();
    widgets::Guarded([this] { FormCreate(); });
}

void TShelvoMain::FormCreate()
{
    RefreshSize();
    work_.holdingsPath.clear();
    work_.storePath = storeFolder_ + "sel_book.dat";
    work_.scratchPath = storeFolder_ + "sel_book.tmp";
    remembered::Offer(remembered::File::Holdings, dlgOpen);
    remembered::Offer(remembered::File::Catalogue, dlgCatalogue);
    WatchStore();
    presence_ = std::make_unique<bookdata::PresenceMark>(bookdata::StorePresencePath(work_.storePath));
    try {
        GetSum();
    } catch (const bookdata::IoError& e) {
        // A store that cannot be made: say where, and what the buyer can do.
        if (bookdata::FileExists(work_.storePath)) throw;
        widgets::Dialogs().ErrorBox(messages::StoreCannotBeMade(QString::fromStdString(storeFolder_),
                                                                 widgets::FromGbk(bookdata::ErrorBoxText(e.what()))),
                                     widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
    }
    work_.searchedByNumber = true;
    StartTeam();
}

void TShelvoMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    widgets::Guarded([this] { FormResize(); });
}

void TShelvoMain::FormResize() { RefreshSize(); }

namespace {

void SetWidth(QWidget* w, int width) { w->resize(std::max(width, 0), w->height()); }
void SetHeight(QWidget* w, int height) { w->resize(w->width(), std::max(height, 0)); }
void SetTop(QWidget* w, int top) { w->move(w->x(), top); }
void SetLeft(QWidget* w, int left) { w->move(left, w->y()); }

// A grid column: its heading and its width.
struct GridColumn {
    int column;
    const char* heading;  // UTF-8
    int width;
};

// The width of a column of numbers: `rule` pixels, or more when the
// grid's font needs them for `widest` (a cell's text starts 2 pixels in and
// the grid line takes the last one).
int FitWidth(const widgets::StringGrid* grid, const char* widest, int rule)
{
    return std::max(rule, QFontMetrics(grid->font()).horizontalAdvance(QString::fromLatin1(widest)) + 3);
}

// The widest book number, price and count the grids show whole.
constexpr const char* kWidestNumber = "9787111075851";
constexpr const char* kWidestPrice = "9999.99";
constexpr const char* kWidestCount = "9999";

template <std::size_t N>
void SetColumns(widgets::StringGrid* grid, const GridColumn (&columns)[N])
{
    for (const GridColumn& c : columns) {
        grid->SetCells(c.column, 0, widgets::ToGbk(QString::fromUtf8(c.heading)));
        grid->SetColWidth(c.column, c.width);
    }
}

}  // namespace

void TShelvoMain::RefreshSize()
{
    SetWidth(lstDetail, OuterWidth() - 8);
    SetHeight(lstDetail, OuterHeight() - lstOk->height() - 108);
    SetTop(lstOk, lstDetail->y() + lstDetail->height() + 20);
    SetWidth(lstOk, lstDetail->width() - 224);
    SetTop(palBottom, lstOk->y() + lstOk->height() + 2);
    SetWidth(palBottom, lstDetail->width());
    SetWidth(beLine, lstDetail->width());
    SetTop(lbCur, lstOk->y() - 16);
    SetTop(lbSum, lbCur->y());
    SetTop(palSel, lbSum->y());
    SetLeft(palSel, lstOk->x() + lstOk->width() + 4);
    SetLeft(lbSum, palSel->x() - lbSum->width() - 4);
    SetTop(grpInput, palSel->y() - 128);
    SetLeft(grpInput, palSel->x() - 136);
    if (chosenNoticeShown_) PlaceSelectionNotice();

    // Numbers are never cut; the texts share what is left.
    namespace HoldingsColumn = bookdata::HoldingsColumn;
    const int number = FitWidth(lstDetail, kWidestNumber, 81), stock = FitWidth(lstDetail, kWidestCount, 26),
              price = FitWidth(lstDetail, kWidestPrice, 32);
    const int q = (lstDetail->width() - 259 - (number - 81) - (stock - 26) - (price - 32)) / 5;
    const GridColumn detailColumns[] = {
        {HoldingsColumn::RunningNumber, "序号", 32},
        {HoldingsColumn::BookNumber, "  标准书号", number},
        {HoldingsColumn::Title, "            题名", 2 * q},
        {HoldingsColumn::Publisher, "    出版社", q},
        {HoldingsColumn::Author, "    作者", q},
        {HoldingsColumn::Stock, "库存", stock},
        {HoldingsColumn::UnitPrice, " 单价", price},
        {HoldingsColumn::PublicationDate, "出版日期", 56},
        {HoldingsColumn::Subtitle, "    副题名", q},
    };
    SetColumns(lstDetail, detailColumns);

    namespace SelectionColumn = bookdata::SelectionColumn;
    const int okNumber = FitWidth(lstOk, kWidestNumber, 81), okPrice = FitWidth(lstOk, kWidestPrice, 32),
              copies = FitWidth(lstOk, kWidestCount, 32);
    // A team's listing ends with the buyer.
    const int buyer = lstOk->ColCount() > SelectionColumn::Count ? 60 : 0;
    const int r = (lstOk->width() - 209 - (okNumber - 81) - (okPrice - 32) - (copies - 32) - buyer) / 3;
    const GridColumn okColumns[] = {
        {SelectionColumn::Number, " ID", 32},
        {SelectionColumn::BookNumber, "  标准书号", okNumber},
        {SelectionColumn::Title, "            题名", 2 * r},
        {SelectionColumn::Publisher, "    出版社", r},
        {SelectionColumn::UnitPrice, " 单价", okPrice},
        {SelectionColumn::Copies, " 册数", copies},
    };
    SetColumns(lstOk, okColumns);
    if (buyer > 0) {
        const GridColumn buyerColumn[] = {{SelectionColumn::Count, "采购人", buyer}};
        SetColumns(lstOk, buyerColumn);
    }
}

void TShelvoMain::btExitClick() { close(); }

void TShelvoMain::GetSum()
{
    const auto stamp = bookdata::StampOf(work_.storePath);
    const bool changed = stamp != storeStamp_;
    const auto totals = bookdata::ComputeTotals(work_.storePath);
    const std::string own = totals ? bookdata::TotalsText(*totals) : bookdata::EmptyTotalsText;
    ownTotals_ = own;
    lbSum->SetCaption(team_ ? TeamTotalsText(totals.value_or(bookdata::SelectionTotals{})) : own);
    storeStamp_ = stamp;
    if (team_ && changed) team_->StoreChanged();
}

void TShelvoMain::WatchStore()
{
    // The watcher is told at once where the system tells it; the check
    // every second serves where it is not (many network shares).
    auto* watcher = new QFileSystemWatcher(this);
    watcher->addPath(QString::fromStdString(storeFolder_));
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] { StoreMayHaveChanged(); });
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { StoreMayHaveChanged(); });
    timer->start(1000);
}

namespace {

// The copies of a listed purchase; 0 for a cell that holds no number.
std::int64_t CopiesIn(const std::string& cell)
{
    try {
        return bookdata::StrToInt(bookdata::Trim(cell));
    } catch (const bookdata::ConvertError&) {
        return 0;
    }
}

}  // namespace

void TShelvoMain::ShowSelection(bookdata::SelectionFilter filter, const std::string& key, bool quietly)
{
    listed_ = Listing{filter, key};
    if (!quietly) {
        palWait->show();
        palWait->Refresh();
    }
    std::vector<ListedPurchase> purchases;
    bool opened = false;
    // However the listing ends, the purchases found so far are listed
    // (the grid changed only once the store is open), and the waiting
    // notice goes away.
    struct Finish {
        TShelvoMain& window;
        std::vector<ListedPurchase>& purchases;
        const bool& opened;
        ~Finish()
        {
            window.palWait->hide();
            if (!opened) return;
            window.purchases_.Assign(std::move(purchases), window.team_ != nullptr);
            window.lstOk->ShowMadeRows(static_cast<std::size_t>(window.purchases_.Size()), window.purchases_.Cells());
        }
    } finish{*this, purchases, opened};
    const std::string buyer = team_ ? bookdata::Utf8ToGbk(team_->Settings().buyer) : std::string();
    const std::string store = team_ ? team_->StoreId() : std::string();
    bookdata::ListSelection(
        work_.storePath, filter, key,
        [&](const bookdata::SelectionRow& row) { purchases.push_back(ListedPurchase{row, buyer, store}); },
        [&opened] { opened = true; });
    if (team_) AddTeamPurchases(filter, key, purchases);
    const std::size_t listed = purchases.size();
    std::int64_t copies = 0;
    for (const ListedPurchase& p : purchases) copies += CopiesIn(p.cells[bookdata::SelectionColumn::Copies]);
    // By book number the notice says whether the book is chosen already.
    // Otherwise rows are never hidden under it, and an empty unfiltered
    // listing leaves it as it was.
    if (filter == bookdata::SelectionFilter::Isbn) {
        ShowChosenNotice(copies);
    } else if (listed > 0) {
        palMess2->hide();
    } else if (filter != bookdata::SelectionFilter::All) {
        ShowChosenNotice(0);
    }
}

std::int64_t TShelvoMain::ChosenCopies(const std::string& number) const
{
    const std::string key = bookdata::Trim(number);
    if (key.empty()) return 0;
    std::int64_t copies = 0;
    bookdata::ListSelection(work_.storePath, bookdata::SelectionFilter::Isbn, key,
                            [&copies](const bookdata::SelectionRow& row) {
                                copies += CopiesIn(row[bookdata::SelectionColumn::Copies]);
                            });
    if (team_) {
        const auto others = team_->Others();
        for (const team::Purchase& p : *others)
            if (bookdata::SelectionMatches(bookdata::SelectionFilter::Isbn, key, p.isbn, p.title)) copies += p.copies;
    }
    return copies;
}

void TShelvoMain::ShowChosenNotice(std::int64_t copies)
{
    chosenNoticeShown_ = copies > 0;
    palMess2->SetCaption(copies > 0 ? messages::AlreadyChosen(copies) : messages::kNotChosen);
    QPalette p = palMess2->palette();
    p.setColor(QPalette::Window, copies > 0 ? QColor(208, 96, 0) : QColor(Qt::red));
    palMess2->setPalette(p);
    QFont font = palMess2->font();
    font.setPixelSize(copies > 0 ? 13 : 16);
    palMess2->setFont(font);
    PlaceSelectionNotice();
    palMess2->show();
}

void TShelvoMain::PlaceSelectionNotice()
{
    if (!chosenNoticeShown_) {
        palMess2->setGeometry(notChosenGeometry_);
        return;
    }
    // The purchases listed stay in sight: a band in the heading line above
    // the selection grid, between its label and the totals.
    const int left = lbCur->x() + lbCur->width() + 4;
    palMess2->setGeometry(left, lbCur->y() - 4, std::max(lbSum->x() - left - 8, 120), 19);
}

void TShelvoMain::RefreshSel_ISBN()
{
    ShowSelection(bookdata::SelectionFilter::Isbn, bookdata::Trim(edBookId->Text()));
}

void TShelvoMain::RefreshSel_Name()
{
    ShowSelection(bookdata::SelectionFilter::Name, bookdata::Trim(edName->Text()));
}

void TShelvoMain::btViewAllClick()
{
    work_.listed = ListedPurchases::All;
    ShowSelection(bookdata::SelectionFilter::All, "");
}

void TShelvoMain::RefreshSel_ByMode()
{
    if (work_.listed == ListedPurchases::OfBookNumber) RefreshSel_ISBN();
    else if (work_.listed == ListedPurchases::OfTitle) RefreshSel_Name();
    else btViewAllClick();
}

void TShelvoMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    InstallKeyPreview();
}

void TShelvoMain::ConnectHandlers()
{
    const auto on = [this](QPushButton* button, void (TShelvoMain::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { widgets::Guarded([&] { (this->*handler)(); }); });
    };
    on(btExit, &TShelvoMain::btExitClick);
    on(btSelect, &TShelvoMain::btSelectClick);
    on(btBookId, &TShelvoMain::btBookIdClick);
    on(btName, &TShelvoMain::btNameClick);
    on(btEditOk, &TShelvoMain::btEditOkClick);
    on(btEditExit, &TShelvoMain::btEditExitClick);
    on(btAdd, &TShelvoMain::btAddClick);
    on(btMod, &TShelvoMain::btModClick);
    on(btDel, &TShelvoMain::btDelClick);
    on(btFile, &TShelvoMain::btFileClick);
    on(btViewAll, &TShelvoMain::btViewAllClick);
    on(btCatalogue, &TShelvoMain::btCatalogueClick);
    connect(edISBN, &widgets::EditBox::exited, this, [this] { widgets::Guarded([this] { edISBNExit(); }); });
    btSelect->setFocus();
}

void TShelvoMain::ShowFilesInStatusLine()
{
    std::optional<CatalogueInUse> catalogue;
    if (catalogue_) catalogue = CatalogueInUse{catalogue_->FileName(), catalogue_->Size()};
    const StatusLine line = DescribeStatus(work_.holdingsPath, catalogue, team_.get());
    palBottom->SetCaption(line.text);
    if (team_) palBottom->setToolTip(line.tip);
}
