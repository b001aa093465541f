// The entry panel and the commands on the selection: add, modify, confirm,
// cancel, delete and the purchase-list export.
#include <QApplication>
#include <cmath>
#include <optional>

#include "bookdata/store_folder.h"
#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/export.h"
#include "bookdata/holdings.h"
#include "bookdata/isbn.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "frmShelvo.h"
#include "messages.h"
#include "widgets/dialogs.h"

namespace HoldingsColumn = bookdata::HoldingsColumn;
namespace SelectionColumn = bookdata::SelectionColumn;
using bookdata::Trim;

void TShelvoMain::btAddClick()
{
    work_.entryAdds = true;
    if (!palMess1->isHidden()) {
        for (widgets::EditBox* box : {edISBN, edBookName, edPublish, edPrice}) box->clear();
    } else {
        const int row = lstDetail->Row();
        // A number the file writes in the old form is bought as the 13 digits
        // it stands for, as the buyer scanned it.
        const std::string held = Trim(lstDetail->Cells(HoldingsColumn::BookNumber, row));
        const std::string number = bookdata::NormalizeIsbn(held);
        edISBN->SetText(number.empty() ? held : number);
        edBookName->SetText(Trim(lstDetail->Cells(HoldingsColumn::Title, row)));
        edPublish->SetText(Trim(lstDetail->Cells(HoldingsColumn::Publisher, row)));
        edPrice->SetText(Trim(lstDetail->Cells(HoldingsColumn::UnitPrice, row)));
    }
    // One copy until a purchase has been confirmed.
    edNum->SetText(bookdata::IntToStr(work_.lastCopies >= 1 ? work_.lastCopies : 1));
    if (work_.searchedByNumber) {
        FillEntryFromOffer(palMess1->isHidden());
        if (edISBN->text().isEmpty()) edISBN->SetText(Trim(edBookId->Text()));
    } else {
        if (edBookName->text().isEmpty()) edBookName->SetText(Trim(edName->Text()));
    }
    anotherLineAgreed_.clear();
    const std::string number = Trim(bookdata::NormalizeIsbn(Trim(edISBN->Text())));
    if (!ConfirmAnotherLine(number)) {
        widgets::EditBox* box = work_.searchedByNumber ? edBookId : edName;
        box->selectAll();
        if (box->isEnabled()) widgets::SetFocus(box);
        return;
    }
    anotherLineAgreed_ = number;
    grpInput->show();
    // The first box the buyer still has to fill: the title when no record
    // gave one, else the price.
    widgets::EditBox* first = Trim(edBookName->Text()).empty() ? edBookName : edPrice;
    first->selectAll();
    widgets::SetFocus(first);
}

bool TShelvoMain::ConfirmAnotherLine(const std::string& number)
{
    const std::int64_t chosen = ChosenCopies(number);
    return chosen == 0 || widgets::Dialogs().Question(messages::AddAnotherLine(chosen));
}

void TShelvoMain::btModClick()
{
    if (!CurrentPurchaseIsOwn()) return;
    grpInput->show();
    work_.entryAdds = false;
    widgets::SetFocus(edNum);
    const ListedPurchase* current = purchases_.At(lstOk->Row());
    const auto field = [current](int column) { return current ? Trim(current->cells[column]) : std::string(); };
    edISBN->SetText(field(SelectionColumn::BookNumber));
    edBookName->SetText(field(SelectionColumn::Title));
    edPublish->SetText(field(SelectionColumn::Publisher));
    edPrice->SetText(field(SelectionColumn::UnitPrice));
    edNum->SetText(field(SelectionColumn::Copies));
    edNum->selectAll();  // the new count replaces the one shown
}

namespace {

// The typed price as a double; nothing when it is no number, below 0 or too
// large for a double.
std::optional<double> PriceFromText(const std::string& text)
{
    try {
        const double price = static_cast<double>(bookdata::StrToFloat(text));
        if (std::isfinite(price) && price >= 0) return price;
    } catch (const bookdata::ConvertError&) {
    }
    return std::nullopt;
}

// The typed copies; nothing when they are no whole number or fewer than one.
std::optional<std::int32_t> CopiesFromText(const std::string& text)
{
    try {
        const std::int32_t copies = bookdata::StrToInt(text);
        if (copies >= 1) return copies;
    } catch (const bookdata::ConvertError&) {
    }
    return std::nullopt;
}

}  // namespace

void TShelvoMain::btEditOkClick()
{
    if (Trim(edBookName->Text()).empty() && Trim(edISBN->Text()).empty()) {
        widgets::Dialogs().Notice(messages::kIsbnAndTitleEmpty);
        widgets::SetFocus(edISBN);
        return;
    }
    const std::optional<double> price = PriceFromText(edPrice->Text());
    if (!price) {
        widgets::Dialogs().Notice(messages::kBadPrice);
        widgets::SetFocus(edPrice);
        return;
    }
    const std::optional<std::int32_t> copies = CopiesFromText(edNum->Text());
    if (!copies) {
        widgets::Dialogs().Notice(messages::kBadCopies);
        widgets::SetFocus(edNum);
        return;
    }
    for (widgets::EditBox* box : {edISBN, edBookName, edPublish}) {
        if (!bookdata::IsStorableText(box->Text())) {
            widgets::Dialogs().Notice(messages::kUnstorableText);
            widgets::SetFocus(box);
            return;
        }
    }

    // Stored the way a search will look it up, also when F8 came before the
    // focus left the box.
    edISBNExit();
    // A scanner never sends a wrong check digit; a typist does.
    const bool misTyped = bookdata::IsbnCheckDigit(edISBN->Text()) == bookdata::CheckDigit::Wrong ||
                          (!misTyped_.empty() && edISBN->Text() == misTyped_);
    if (misTyped && !widgets::Dialogs().Question(messages::kStoreWrongCheckDigit)) {
        widgets::SetFocus(edISBN);
        return;
    }
    // No vendor can fill an order for a book without a title.
    if (Trim(edBookName->Text()).empty() && !widgets::Dialogs().Question(messages::kStoreWithoutTitle)) {
        widgets::SetFocus(edBookName);
        return;
    }
    // A number changed in the panel to one chosen already is asked about as
    // F9 asks.
    if (work_.entryAdds && Trim(edISBN->Text()) != anotherLineAgreed_) {
        if (!ConfirmAnotherLine(Trim(edISBN->Text()))) {
            widgets::SetFocus(edISBN);
            return;
        }
        anotherLineAgreed_ = Trim(edISBN->Text());
    }

    const int row = lstOk->Row();
    ListedPurchase* const current = purchases_.At(row);
    const std::optional<std::int32_t> replace =
        work_.entryAdds ? bookdata::kNewEntry
                        : std::optional(bookdata::StrToInt(current ? current->cells[SelectionColumn::Number] : std::string()));
    const std::int32_t number = bookdata::SaveSelectionEntry(work_.storePath, work_.scratchPath,
                                                             edISBN->Text(), edBookName->Text(), edPublish->Text(),
                                                             *price, *copies, replace);
    if (work_.entryAdds) {
        ShowPurchase(number);
        // The notice is the book's just bought, not the emptied search box's.
        if (work_.searchedByNumber) ShowChosenNotice(ChosenCopies(edISBN->Text()));
        widgets::Dialogs().Notice(messages::kAdded);
    } else {
        bookdata::SelectionRow& cells = current->cells;
        cells[SelectionColumn::Number] = bookdata::IntToStr(number);
        cells[SelectionColumn::BookNumber] = Trim(edISBN->Text());
        cells[SelectionColumn::Title] = Trim(edBookName->Text());
        cells[SelectionColumn::Publisher] = Trim(edPublish->Text());
        cells[SelectionColumn::UnitPrice] = bookdata::PadPrice(bookdata::FormatFixed2(*price));
        cells[SelectionColumn::Copies] = bookdata::PadCount(bookdata::IntToStr(*copies));
        lstOk->RowChanged(row);
        widgets::Dialogs().Notice(messages::kModified);
    }
    GetSum();
    work_.lastCopies = *copies;
    ClearSearchBoxAfterEntry();
    grpInput->hide();
}

void TShelvoMain::ShowPurchase(std::int32_t number)
{
    const std::string id = bookdata::IntToStr(number);
    const std::string store = team_ ? team_->StoreId() : std::string();
    RefreshSel_ByMode();
    // The search box may have been emptied by an earlier entry.
    if (purchases_.RowOf(id, store) == 0) btViewAllClick();
    if (const int row = purchases_.RowOf(id, store)) lstOk->SetRow(row);
}

void TShelvoMain::StoreMayHaveChanged()
{
    try {
        // Looked at only while no other copy is changing it: on Windows even
        // a look could make the other copy's replacement of the store fail.
        // A store being changed is looked at again at the next check.
        std::optional<bookdata::FileLock> lock;
        try {
            lock.emplace(bookdata::StoreLockPath(work_.storePath), std::chrono::milliseconds(0));
        } catch (const bookdata::IoError& e) {
            if (e.code() == static_cast<int>(bookdata::IoCode::InUse)) return;
            // No lock can be made here (a read-only folder): nothing changes the store either.
        }
        const auto stamp = bookdata::StampOf(work_.storePath);
        if (stamp && stamp != storeStamp_) {
            GetSum();
            listingBehind_ = true;
        }
        ListAgainWhenFree();
    } catch (const bookdata::Error&) {
        // Read again at the next check; the buyer's own next step reports
        // a store that stays unreadable.
    }
}

void TShelvoMain::ListAgainWhenFree(bool quietly)
{
    // The entry panel keeps the row it was opened on until it closes, a
    // question or dialog the row it was asked about until answered.
    if (!listingBehind_ || !grpInput->isHidden() || QApplication::activeModalWidget()) return;
    listingBehind_ = false;
    if (!listed_) return;
    const ListedPurchase* at = purchases_.At(lstOk->Row());
    const std::string current = at ? at->cells[SelectionColumn::Number] : std::string();
    const std::string store = at ? at->store : std::string();
    ShowSelection(listed_->filter, listed_->key, quietly);
    if (const int row = purchases_.RowOf(current, store)) lstOk->SetRow(row);
    // The catalogue's offer tells the copies chosen now, also those another
    // copy of the program or a colleague chose meanwhile.
    if (offer_ && !lbOffer->isHidden()) lbOffer->setText(OfferText());
}

void TShelvoMain::btEditExitClick()
{
    grpInput->hide();
    ClearSearchBoxAfterEntry();
}

void TShelvoMain::ClearSearchBoxAfterEntry()
{
    HideOffer();
    widgets::EditBox* box = work_.searchedByNumber ? edBookId : edName;
    box->clear();
    if (box->isEnabled()) widgets::SetFocus(box);
}

void TShelvoMain::edISBNExit()
{
    const std::string typed = Trim(edISBN->Text());
    const std::string number = bookdata::NormalizeIsbn(typed);
    if (!number.empty()) edISBN->SetText(number);
    if (bookdata::IsbnCheckDigit(typed) == bookdata::CheckDigit::Wrong) misTyped_ = number;
}

void TShelvoMain::btDelClick()
{
    // The purchase asked about is the one deleted, whatever the listing
    // shows by the time the buyer answers.
    if (!CurrentPurchaseIsOwn()) return;
    const ListedPurchase* listed = purchases_.At(lstOk->Row());
    const std::string current = listed ? listed->cells[SelectionColumn::Number] : std::string();
    const std::string book = listed ? Trim(listed->cells[SelectionColumn::BookNumber]) : std::string();
    if (!widgets::Dialogs().Question(messages::kConfirmDelete)) return;
    const std::int32_t number = bookdata::StrToInt(current);
    bookdata::DeleteSelectionEntry(work_.storePath, work_.scratchPath, number);
    // What is listed and said afterwards is the book's remaining purchases,
    // also when the search box was emptied after an entry.
    if (work_.listed == ListedPurchases::OfBookNumber && !book.empty()) {
        ShowSelection(bookdata::SelectionFilter::Isbn, book);
    } else {
        RefreshSel_ByMode();
        if (work_.listed == ListedPurchases::All && work_.searchedByNumber && !book.empty()) ShowChosenNotice(ChosenCopies(book));
    }
    GetSum();
}

void TShelvoMain::btFileClick()
{
    const bool nothing = StoreEmpty() && (!team_ || team_->Others()->empty());
    if (nothing) {
        widgets::Dialogs().Notice(messages::kNothingSelected);
        return;
    }
    const bool csv = rbCSV->isChecked();
    dlgSave.InitialDir = ".";
    dlgSave.DefaultExt = csv ? "csv" : "htm";
    dlgSave.Filter = csv ? QStringLiteral("逗号分隔文件(*.csv)|*.csv") : QStringLiteral("HTML格式文件(*.htm)|*.htm");
    if (!dlgSave.Execute()) return;
    if (team_) return ExportTeamSelection(csv);
    // The store itself, not its scratch copy, is what the user selected;
    // neither may be written over.
    bookdata::ExportSelection(csv ? bookdata::ExportFormat::Csv : bookdata::ExportFormat::Html, work_.storePath,
                              dlgSave.Utf8FileName(), ownTotals_, bookdata::TodayText(),
                              work_.scratchPath);
}
