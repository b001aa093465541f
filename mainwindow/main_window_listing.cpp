// The purchases listed and their totals, kept up with changes of the store
// that other copies of the program or colleagues make.
#include <QApplication>
#include <chrono>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/store_folder.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "entry_panel.h"
#include "main_window.h"
#include "offer_panel.h"
#include "purchases_panel.h"
#include "search_notices.h"
#include "wait_notice.h"

namespace SelectionColumn = bookdata::SelectionColumn;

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

void MainWindow::ListPurchases(bookdata::SelectionFilter filter, const std::string& key, bool quietly)
{
    listed_ = Listing{filter, key};
    WaitNotice::Shown waiting = waitNotice_->Show(!quietly);
    std::vector<ListedPurchase> purchases;
    bool opened = false;
    // However the listing ends, the purchases found so far are listed (the
    // grid changed only once the store is open), and the waiting notice
    // goes away first.
    struct Finish {
        MainWindow& window;
        WaitNotice::Shown& waiting;
        std::vector<ListedPurchase>& purchases;
        const bool& opened;
        ~Finish()
        {
            waiting.End();
            if (!opened) return;
            window.purchases_.Assign(std::move(purchases), window.work_->Team() != nullptr);
            window.purchasesPanel_->Show(window.purchases_);
        }
    } finish{*this, waiting, purchases, opened};
    team::Client* const team = work_->Team();
    const std::string buyer = team ? bookdata::Utf8ToGbk(team->Settings().buyer) : std::string();
    const std::string store = team ? team->StoreId() : std::string();
    bookdata::ListSelection(
        work_->storePath, filter, key,
        [&](const bookdata::SelectionRow& row) { purchases.push_back(ListedPurchase{row, buyer, store}); },
        [&opened] { opened = true; });
    if (team) AddTeamPurchases(filter, key, purchases);
    std::int64_t copies = 0;
    for (const ListedPurchase& p : purchases) copies += CopiesIn(p.cells[SelectionColumn::Copies]);
    // By book number the notice says whether the book is chosen already.
    // Otherwise rows are never hidden under it, and an empty unfiltered
    // listing leaves it as it was.
    if (filter == bookdata::SelectionFilter::Isbn) ShowChosenNotice(copies);
    else if (!purchases.empty()) notices_->HideChosen();
    else if (filter != bookdata::SelectionFilter::All) ShowChosenNotice(0);
}

void MainWindow::ListPurchasesOf(SearchBox box)
{
    ListPurchases(box == SearchBox::Number ? bookdata::SelectionFilter::Isbn : bookdata::SelectionFilter::Name,
                  search_->Typed(box));
}

void MainWindow::ListAllPurchases()
{
    work_->listed = ListedPurchases::All;
    ListPurchases(bookdata::SelectionFilter::All, "");
}

void MainWindow::ListPurchasesAgain()
{
    if (work_->listed == ListedPurchases::OfBookNumber) ListPurchasesOf(SearchBox::Number);
    else if (work_->listed == ListedPurchases::OfTitle) ListPurchasesOf(SearchBox::Title);
    else ListAllPurchases();
}

void MainWindow::ShowPurchase(std::int32_t number)
{
    const std::string id = bookdata::IntToStr(number);
    const std::string store = work_->Team() ? work_->Team()->StoreId() : std::string();
    ListPurchasesAgain();
    // The search box may have been emptied by an earlier entry.
    if (purchases_.RowOf(id, store) == 0) ListAllPurchases();
    if (const int row = purchases_.RowOf(id, store)) purchasesPanel_->SetCurrentRow(row);
}

std::int64_t MainWindow::ChosenCopies(const std::string& number) const
{
    const std::string key = bookdata::Trim(number);
    if (key.empty()) return 0;
    std::int64_t copies = 0;
    bookdata::ListSelection(work_->storePath, bookdata::SelectionFilter::Isbn, key,
                            [&copies](const bookdata::SelectionRow& row) { copies += CopiesIn(row[SelectionColumn::Copies]); });
    if (const team::Client* team = work_->Team()) {
        const auto others = team->Others();
        for (const team::Purchase& p : *others)
            if (bookdata::SelectionMatches(bookdata::SelectionFilter::Isbn, key, p.isbn, p.title)) copies += p.copies;
    }
    return copies;
}

void MainWindow::ShowChosenNotice(std::int64_t copies) { notices_->ShowChosen(copies, purchasesPanel_->NoticeBand()); }

void MainWindow::ReadTotals()
{
    const auto stamp = bookdata::StampOf(work_->storePath);
    const bool changed = stamp != work_->storeStamp;
    const auto totals = bookdata::ComputeTotals(work_->storePath);
    work_->ownTotals = totals.value_or(bookdata::SelectionTotals{});
    purchasesPanel_->ShowTotals(work_->Team() ? TeamTotalsText(work_->ownTotals)
                                              : bookdata::TotalsText(work_->ownTotals));
    if (work_->terms) ShowTripTotals();
    work_->storeStamp = stamp;
    if (work_->Team() && changed) work_->Team()->StoreChanged();
}

void MainWindow::StoreMayHaveChanged()
{
    try {
        // Looked at only while no other copy is changing it: on Windows even
        // a look could make the other copy's replacement of the store fail.
        // A store being changed is looked at again at the next check.
        std::optional<bookdata::FileLock> lock;
        try {
            lock.emplace(bookdata::StoreLockPath(work_->storePath), std::chrono::milliseconds(0));
        } catch (const bookdata::IoError& e) {
            if (e.code() == static_cast<int>(bookdata::IoCode::InUse)) return;
            // No lock can be made here (a read-only folder): nothing changes the store either.
        }
        const auto stamp = bookdata::StampOf(work_->storePath);
        if (stamp && stamp != work_->storeStamp) {
            ReadTotals();
            listingBehind_ = true;
        }
        ListAgainWhenFree();
    } catch (const bookdata::Error&) {
        // Read again at the next check; the buyer's own next step reports
        // a store that stays unreadable.
    }
}

void MainWindow::ListAgainWhenFree(bool quietly)
{
    // The entry panel keeps the row it was opened on until it closes, a
    // question or dialog the row it was asked about until answered.
    if (!listingBehind_ || entry_->IsOpen() || QApplication::activeModalWidget()) return;
    listingBehind_ = false;
    if (!listed_) return;
    const ListedPurchase* at = purchases_.PurchaseAt(purchasesPanel_->CurrentRow());
    const std::string current = at ? at->cells[SelectionColumn::Number] : std::string();
    const std::string store = at ? at->store : std::string();
    ListPurchases(listed_->filter, listed_->key, quietly);
    if (const int row = purchases_.RowOf(current, store)) purchasesPanel_->SetCurrentRow(row);
    // The catalogue's offer tells the copies chosen now, also those another
    // copy of the program or a colleague chose meanwhile.
    offer_->Refresh();
}
