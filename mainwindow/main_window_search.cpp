// Choosing the holdings file and the two searches.
#include <QDateTime>
#include <QFileInfo>

#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/isbn.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "holdings_panel.h"
#include "main_window.h"
#include "messages.h"
#include "offer_panel.h"
#include "purchases_panel.h"
#include "remembered_files.h"
#include "search_notices.h"
#include "wait_notice.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"

void MainWindow::ChooseHoldingsFile()
{
    if (!holdingsDialog_.Execute()) return;
    // Paths are kept in the file system's own encoding.
    const std::string path = holdingsDialog_.Utf8FileName();
    if (path.empty()) return;
    // A rejected file leaves the holdings file in use as it was.
    if (!bookdata::IsHoldingsFile(path)) {
        widgets::Dialogs().Notice(messages::kNotHoldingsFile);
        return;
    }
    work_->holdingsPath = path;
    remembered::Remember(remembered::File::Holdings, path);
    // Nothing of the file searched before stays in sight.
    holdingsPanel_->Clear();
    notices_->ShowNotHeld(false);
    notices_->ShowCheckDigitWrong(false);
    // Read now, while the buyer expects to wait; a file that fails to read
    // is reported by the first search, as one that fails later is.
    work_->ForgetHoldings();
    {
        const auto waiting = waitNotice_->Show();
        try {
            Holdings();
        } catch (const std::exception&) {
        }
    }
    offer_->Hide();
    if (work_->Catalogue()) ShowFilesInStatusLine();
    if (!work_->StoreEmpty() && AskToClearEarlierSelection()) {
        work_->ownTotals = {};
        if (work_->Team()) ReadTotals();
        else purchasesPanel_->ShowTotals(bookdata::EmptyTotalsText);
        purchases_.Assign({}, work_->Team() != nullptr);
        purchasesPanel_->Clear();
    }
    search_->EnableSearches();
    search_->Focus(SearchBox::Number);
}

bool MainWindow::AskToClearEarlierSelection()
{
    const auto totals = bookdata::ComputeTotals(work_->storePath);
    const std::string when = QDateTime::currentDateTime().toString("yyyyMMdd-HHmm").toStdString();
    const std::string backup = bookdata::SelectionBackupPath(work_->storePath, when);
    const QString question = messages::ClearEarlierSelection(
        widgets::FromGbk(bookdata::TotalsText(totals.value_or(bookdata::SelectionTotals{}))),
        QFileInfo(QString::fromStdString(backup)).fileName(), work_->OthersUseStore());
    if (!widgets::Dialogs().Question(question)) return false;
    bookdata::BackUpAndResetSelection(work_->storePath, work_->scratchPath, when);
    return true;
}

void MainWindow::SearchByNumber()
{
    if (search_->Typed(SearchBox::Number).empty()) {
        widgets::Dialogs().Notice(messages::kBookIdEmpty);
        search_->Focus(SearchBox::Number);
        return;
    }
    notices_->ShowNotHeld(false);
    notices_->HideChosen();
    work_->listed = ListedPurchases::OfBookNumber;
    const std::string typed = search_->Typed(SearchBox::Number);
    const bool misTyped = bookdata::IsbnCheckDigit(typed) == bookdata::CheckDigit::Wrong;
    notices_->ShowCheckDigitWrong(false);
    const std::string number = bookdata::NormalizeIsbn(typed);
    if (!number.empty()) search_->SetNumber(number);
    // Only the number just searched counts: the same book searched again
    // with a right number is asked about no more.
    misTyped_ = misTyped ? number : std::string();
    try {
        ShowHoldings(bookdata::HoldingsSearch::ByBookNumber, SearchBox::Number);
    } catch (...) {
        // The offer shown is the last search's book, which F9 must not take
        // for this one's.
        offer_->Hide();
        throw;
    }
    ShowOffer(search_->Typed(SearchBox::Number), !notices_->NotHeldShown());
    notices_->ShowCheckDigitWrong(misTyped);
    ListPurchasesOf(SearchBox::Number);
    work_->searchedByNumber = true;
}

void MainWindow::SearchByTitle()
{
    if (search_->Typed(SearchBox::Title).empty()) {
        widgets::Dialogs().Notice(messages::kTitleEmpty);
        search_->Focus(SearchBox::Title);
        return;
    }
    work_->listed = ListedPurchases::OfTitle;
    offer_->Hide();
    notices_->ShowCheckDigitWrong(false);
    notices_->ShowNotHeld(false);
    notices_->HideChosen();
    ShowHoldings(bookdata::HoldingsSearch::ByTitlePart, SearchBox::Title);
    ListPurchasesOf(SearchBox::Title);
    work_->searchedByNumber = false;
}

namespace {

// A listing of the holdings grid up to this long is kept as text while
// another file is read, so that the file it came from can go first.
constexpr int kRowsKeptWhileReading = 10000;

}  // namespace

void MainWindow::ShowHoldings(bookdata::HoldingsSearch search, SearchBox box)
{
    const std::string key = search_->Typed(box);
    holdingsPanel_->SearchBegins();
    auto waiting = waitNotice_->Show();
    // The grid is changed only once the file is known to read. A search
    // that finds a million records costs their positions; the rows are
    // made as the grid shows them.
    std::shared_ptr<const bookdata::LoadedHoldings> holdings = Holdings();
    // A long listing's positions go before the next search's come.
    if (holdingsPanel_->Rows() > kRowsKeptWhileReading) holdingsPanel_->Clear();
    const std::shared_ptr<const HoldingsHits> hits = HoldingsHits::Find(std::move(holdings), search, key);
    waiting.End();
    holdingsPanel_->Show(hits);
    notices_->ShowNotHeld(hits->Count() == 0);
    search_->SelectAndFocus(box);
}

std::shared_ptr<const bookdata::LoadedHoldings> MainWindow::Holdings()
{
    if (work_->HoldingsNeedReading()) {
        // The old bytes go before the new ones come; the grid keeps a short
        // listing of them, which stays when the new file cannot be read.
        if (holdingsPanel_->Rows() <= kRowsKeptWhileReading) holdingsPanel_->HoldRowsAsText();
        else holdingsPanel_->Clear();
    }
    return work_->Holdings();
}
