// Choosing the holdings file and the two searches.
#include <QDateTime>
#include <QFileInfo>

#include "bookdata/store_folder.h"
#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/isbn.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "frmShelvo.h"
#include "messages.h"
#include "remembered_files.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"

void TShelvoMain::btSelectClick()
{
    if (!dlgOpen.Execute()) return;
    // Paths are kept in the file system's own encoding.
    const std::string path = dlgOpen.Utf8FileName();
    if (path.empty()) return;
    // A rejected file leaves the holdings file in use as it was.
    if (!bookdata::IsHoldingsFile(path)) {
        widgets::Dialogs().Notice(messages::kNotHoldingsFile);
        return;
    }
    work_.holdingsPath = path;
    remembered::Remember(remembered::File::Holdings, path);
    // Nothing of the file searched before stays in sight.
    lstDetail->Clear();
    palMess1->hide();
    palCheckDigit->hide();
    // Read now, while the buyer expects to wait; a file that fails to read
    // is reported by the first search, as one that fails later is.
    holdings_.reset();
    palWait->show();
    palWait->Refresh();
    try {
        Holdings();
    } catch (const std::exception&) {
    }
    palWait->hide();
    HideOffer();
    if (catalogue_) ShowFilesInStatusLine();
    if (!StoreEmpty() && AskToClearEarlierSelection()) {
        if (team_) GetSum();
        else lbSum->SetCaption(bookdata::EmptyTotalsText);
        ownTotals_ = bookdata::EmptyTotalsText;
        purchases_.Assign({}, team_ != nullptr);
        lstOk->Clear();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{edBookId, btBookId, edName, btName}) w->setEnabled(true);
    widgets::SetFocus(edBookId);
}

bool TShelvoMain::AskToClearEarlierSelection()
{
    const auto totals = bookdata::ComputeTotals(work_.storePath);
    const std::string when = QDateTime::currentDateTime().toString("yyyyMMdd-HHmm").toStdString();
    const std::string backup = bookdata::SelectionBackupPath(work_.storePath, when);
    const QString question = messages::ClearEarlierSelection(
        widgets::FromGbk(bookdata::TotalsText(totals.value_or(bookdata::SelectionTotals{}))),
        QFileInfo(QString::fromStdString(backup)).fileName(), presence_ && presence_->OthersPresent());
    if (!widgets::Dialogs().Question(question)) return false;
    bookdata::BackUpAndResetSelection(work_.storePath, work_.scratchPath, when);
    return true;
}

void TShelvoMain::btBookIdClick()
{
    if (bookdata::Trim(edBookId->Text()).empty()) {
        widgets::Dialogs().Notice(messages::kBookIdEmpty);
        widgets::SetFocus(edBookId);
        return;
    }
    palMess1->hide();
    palMess2->hide();
    work_.listed = ListedPurchases::OfBookNumber;
    const std::string typed = bookdata::Trim(edBookId->Text());
    const bool misTyped = bookdata::IsbnCheckDigit(typed) == bookdata::CheckDigit::Wrong;
    palCheckDigit->hide();
    const std::string number = bookdata::NormalizeIsbn(typed);
    if (!number.empty()) edBookId->SetText(number);
    // Only the number just searched counts: the same book searched again
    // with a right number is asked about no more.
    misTyped_ = misTyped ? number : std::string();
    RefreshKu_ISBN();
    ShowOffer(bookdata::Trim(edBookId->Text()), palMess1->isHidden());
    palCheckDigit->setVisible(misTyped);
    RefreshSel_ISBN();
    work_.searchedByNumber = true;
}

void TShelvoMain::btNameClick()
{
    if (bookdata::Trim(edName->Text()).empty()) {
        widgets::Dialogs().Notice(messages::kTitleEmpty);
        widgets::SetFocus(edName);
        return;
    }
    work_.listed = ListedPurchases::OfTitle;
    HideOffer();
    palCheckDigit->hide();
    palMess1->hide();
    palMess2->hide();
    RefreshKu_Name();
    RefreshSel_Name();
    work_.searchedByNumber = false;
}

namespace {

// A listing of the holdings grid up to this long is kept as text while
// another file is read, so that the file it came from can go first.
constexpr int kRowsKeptWhileReading = 10000;

}  // namespace

void TShelvoMain::ShowHoldings(bookdata::HoldingsSearch search, widgets::EditBox* box)
{
    const std::string key = bookdata::Trim(box->Text());
    palWait->show();
    palWait->Refresh();
    struct Finish {
        widgets::Panel* wait;
        ~Finish() { wait->hide(); }
    } finish{palWait};
    // The grid is changed only once the file is known to read. A search
    // that finds a million records costs their positions; the rows are
    // made as the grid shows them.
    const std::shared_ptr<const bookdata::LoadedHoldings> holdings = Holdings();
    // A long listing's positions go before the next search's come.
    if (lstDetail->RowCount() - 1 > kRowsKeptWhileReading) lstDetail->Clear();
    const auto found = std::make_shared<const std::vector<std::uint64_t>>(holdings->Find(search, key));
    palWait->hide();
    lstDetail->ShowMadeRows(found->size(), [holdings, found](std::size_t index) {
        const bookdata::HoldingsRow row = holdings->RowAt((*found)[index], index + 1);
        return std::vector<std::string>(row.begin(), row.end());
    });
    palMess1->setVisible(found->empty());
    box->selectAll();
    widgets::SetFocus(box);
}

std::shared_ptr<const bookdata::LoadedHoldings> TShelvoMain::Holdings()
{
    if (!holdings_ || holdings_->Path() != work_.holdingsPath || !holdings_->Unchanged()) {
        // The old bytes go before the new ones come; the grid keeps a short
        // listing of them, which stays when the new file cannot be read.
        if (lstDetail->RowCount() - 1 <= kRowsKeptWhileReading) lstDetail->HoldRowsAsText();
        else lstDetail->Clear();
        holdings_.reset();
        holdings_ = std::make_shared<const bookdata::LoadedHoldings>(work_.holdingsPath);
    }
    return holdings_;
}

void TShelvoMain::RefreshKu_ISBN() { ShowHoldings(bookdata::HoldingsSearch::ByBookNumber, edBookId); }

void TShelvoMain::RefreshKu_Name() { ShowHoldings(bookdata::HoldingsSearch::ByTitlePart, edName); }
