// The commands on purchases: add, change, confirm, cancel, delete and the
// purchase-list export.
#include <cmath>
#include <optional>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/export.h"
#include "bookdata/holdings.h"
#include "bookdata/isbn.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "entry_panel.h"
#include "entry_values.h"
#include "holdings_panel.h"
#include "main_window.h"
#include "messages.h"
#include "offer_panel.h"
#include "purchases_panel.h"
#include "search_notices.h"
#include "trip/exports.h"
#include "widgets/dialogs.h"

namespace HoldingsColumn = bookdata::HoldingsColumn;
namespace SelectionColumn = bookdata::SelectionColumn;
using bookdata::Trim;

void MainWindow::AddPurchase()
{
    work_->entryAdds = true;
    // The rows listed may be another search's, kept when the file could not
    // be read for this one: they are no book the buyer asked for.
    if (notices_->NotHeldShown() || !holdingsPanel_->AnswersLastSearch()) {
        for (EntryField field : {EntryField::Number, EntryField::Title, EntryField::Publisher, EntryField::Price})
            entry_->Clear(field);
    } else {
        // A number the file writes in the old form is bought as the 13 digits
        // it stands for, as the buyer scanned it.
        const std::string held = holdingsPanel_->Current(HoldingsColumn::BookNumber);
        const std::string number = bookdata::NormalizeIsbn(held);
        entry_->SetText(EntryField::Number, number.empty() ? held : number);
        entry_->SetText(EntryField::Title, holdingsPanel_->Current(HoldingsColumn::Title));
        entry_->SetText(EntryField::Publisher, holdingsPanel_->Current(HoldingsColumn::Publisher));
        entry_->SetText(EntryField::Price, holdingsPanel_->Current(HoldingsColumn::UnitPrice));
    }
    // One copy until a purchase has been confirmed.
    entry_->SetText(EntryField::Copies, bookdata::IntToStr(work_->lastCopies >= 1 ? work_->lastCopies : 1));
    if (work_->searchedByNumber) {
        FillEntryFromOffer(!notices_->NotHeldShown());
        if (entry_->Text(EntryField::Number).empty()) entry_->SetText(EntryField::Number, search_->Typed(SearchBox::Number));
    } else if (entry_->Text(EntryField::Title).empty()) {
        entry_->SetText(EntryField::Title, search_->Typed(SearchBox::Title));
    }
    anotherLineAgreed_.clear();
    const std::string number = Trim(bookdata::NormalizeIsbn(Trim(entry_->Text(EntryField::Number))));
    if (!ConfirmAnotherLine(number)) {
        const SearchBox box = work_->searchedByNumber ? SearchBox::Number : SearchBox::Title;
        if (search_->SearchesEnabled()) search_->SelectAndFocus(box);
        return;
    }
    anotherLineAgreed_ = number;
    entry_->Open();
    OpenEntryForTrip(std::nullopt);
    // The first box the buyer still has to fill: the title when no record
    // gave one, else the price.
    entry_->Focus(Trim(entry_->Text(EntryField::Title)).empty() ? EntryField::Title : EntryField::Price);
}

bool MainWindow::ConfirmAnotherLine(const std::string& number)
{
    const std::int64_t chosen = ChosenCopies(number);
    return chosen == 0 || widgets::Dialogs().Question(messages::AddAnotherLine(chosen));
}

void MainWindow::ChangePurchase()
{
    if (!CurrentPurchaseIsOwn()) return;
    entry_->Open();
    work_->entryAdds = false;
    entry_->Focus(EntryField::Copies);
    const ListedPurchase* current = purchases_.PurchaseAt(purchasesPanel_->CurrentRow());
    const auto field = [current](int column) { return current ? Trim(current->cells[column]) : std::string(); };
    entry_->SetText(EntryField::Number, field(SelectionColumn::BookNumber));
    entry_->SetText(EntryField::Title, field(SelectionColumn::Title));
    entry_->SetText(EntryField::Publisher, field(SelectionColumn::Publisher));
    entry_->SetText(EntryField::Price, field(SelectionColumn::UnitPrice));
    entry_->SetText(EntryField::Copies, field(SelectionColumn::Copies));
    if (current) OpenEntryForTrip(bookdata::StrToInt(current->cells[SelectionColumn::Number]));
    entry_->Focus(EntryField::Copies);  // the new count replaces the one shown
}


void MainWindow::ConfirmEntry()
{
    const auto text = [this](EntryField field) { return entry_->Text(field); };
    if (Trim(text(EntryField::Title)).empty() && Trim(text(EntryField::Number)).empty()) {
        widgets::Dialogs().Notice(messages::kIsbnAndTitleEmpty);
        return entry_->Focus(EntryField::Number);
    }
    const std::optional<double> price = PriceFromText(text(EntryField::Price));
    if (!price) {
        widgets::Dialogs().Notice(messages::kBadPrice);
        return entry_->Focus(EntryField::Price);
    }
    const std::optional<std::int32_t> copies = CopiesFromText(text(EntryField::Copies));
    if (!copies) {
        widgets::Dialogs().Notice(messages::kBadCopies);
        return entry_->Focus(EntryField::Copies);
    }
    for (EntryField field : {EntryField::Number, EntryField::Title, EntryField::Publisher}) {
        if (!bookdata::IsStorableText(text(field))) {
            widgets::Dialogs().Notice(messages::kUnstorableText);
            return entry_->Focus(field);
        }
    }

    // Stored the way a search will look it up, also when F8 came before the
    // focus left the box.
    NormalizeEntryNumber();
    // A scanner never sends a wrong check digit; a typist does.
    const std::string typedNumber = text(EntryField::Number);
    const bool misTyped = bookdata::IsbnCheckDigit(typedNumber) == bookdata::CheckDigit::Wrong ||
                          (!misTyped_.empty() && typedNumber == misTyped_);
    if (misTyped && !widgets::Dialogs().Question(messages::kStoreWrongCheckDigit))
        return entry_->Focus(EntryField::Number);
    // No vendor can fill an order for a book without a title.
    if (Trim(text(EntryField::Title)).empty() && !widgets::Dialogs().Question(messages::kStoreWithoutTitle))
        return entry_->Focus(EntryField::Title);
    // A number changed in the panel to one chosen already is asked about as
    // F9 asks.
    const std::string number = Trim(text(EntryField::Number));
    if (work_->entryAdds && number != anotherLineAgreed_) {
        if (!ConfirmAnotherLine(number)) return entry_->Focus(EntryField::Number);
        anotherLineAgreed_ = number;
    }

    const int row = purchasesPanel_->CurrentRow();
    ListedPurchase* const current = purchases_.PurchaseAt(row);
    const std::optional<std::int32_t> replace =
        work_->entryAdds ? bookdata::kNewEntry
                         : std::optional(bookdata::StrToInt(current ? current->cells[SelectionColumn::Number] : std::string()));
    if (!AcceptOverruns(number, replace)) return entry_->Focus(EntryField::Copies);
    const std::int32_t stored =
        work_->terms ? trip::SavePurchase(work_->storePath, work_->scratchPath, text(EntryField::Number),
                                          text(EntryField::Title), text(EntryField::Publisher), *price, *copies,
                                          replace, entryTerms_)
                     : bookdata::SaveSelectionEntry(work_->storePath, work_->scratchPath, text(EntryField::Number),
                                                    text(EntryField::Title), text(EntryField::Publisher), *price,
                                                    *copies, replace);
    if (work_->entryAdds) {
        ShowPurchase(stored);
        // The notice is the book's just bought, not the emptied search box's.
        if (work_->searchedByNumber) ShowChosenNotice(ChosenCopies(text(EntryField::Number)));
        widgets::Dialogs().Notice(messages::kAdded);
    } else {
        bookdata::SelectionRow& cells = current->cells;
        cells[SelectionColumn::Number] = bookdata::IntToStr(stored);
        cells[SelectionColumn::BookNumber] = number;
        cells[SelectionColumn::Title] = Trim(text(EntryField::Title));
        cells[SelectionColumn::Publisher] = Trim(text(EntryField::Publisher));
        cells[SelectionColumn::UnitPrice] = bookdata::PadPrice(bookdata::FormatFixed2(*price));
        cells[SelectionColumn::Copies] = bookdata::PadCount(bookdata::IntToStr(*copies));
        purchasesPanel_->RowChanged(row);
        widgets::Dialogs().Notice(messages::kModified);
    }
    ReadTotals();
    work_->lastCopies = *copies;
    ClearSearchBoxAfterEntry();
    entry_->Close();
}

void MainWindow::CancelEntry()
{
    entry_->Close();
    ClearSearchBoxAfterEntry();
}

void MainWindow::ClearSearchBoxAfterEntry()
{
    offer_->Hide();
    const SearchBox box = work_->searchedByNumber ? SearchBox::Number : SearchBox::Title;
    search_->Clear(box);
    search_->FocusIfEnabled(box);
}

void MainWindow::NormalizeEntryNumber()
{
    const std::string typed = Trim(entry_->Text(EntryField::Number));
    const std::string number = bookdata::NormalizeIsbn(typed);
    if (!number.empty()) entry_->SetText(EntryField::Number, number);
    if (bookdata::IsbnCheckDigit(typed) == bookdata::CheckDigit::Wrong) misTyped_ = number;
}

void MainWindow::DeletePurchase()
{
    // The purchase asked about is the one deleted, whatever the listing
    // shows by the time the buyer answers.
    if (!CurrentPurchaseIsOwn()) return;
    const ListedPurchase* listed = purchases_.PurchaseAt(purchasesPanel_->CurrentRow());
    const std::string current = listed ? listed->cells[SelectionColumn::Number] : std::string();
    const std::string book = listed ? Trim(listed->cells[SelectionColumn::BookNumber]) : std::string();
    if (!widgets::Dialogs().Question(messages::kConfirmDelete)) return;
    bookdata::DeleteSelectionEntry(work_->storePath, work_->scratchPath, bookdata::StrToInt(current));
    // What is listed and said afterwards is the book's remaining purchases,
    // also when the search box was emptied after an entry.
    if (work_->listed == ListedPurchases::OfBookNumber && !book.empty()) {
        ListPurchases(bookdata::SelectionFilter::Isbn, book);
    } else {
        ListPurchasesAgain();
        if (work_->listed == ListedPurchases::All && work_->searchedByNumber && !book.empty())
            ShowChosenNotice(ChosenCopies(book));
    }
    ReadTotals();
}

void MainWindow::ExportPurchases()
{
    if (work_->StoreEmpty() && (!work_->Team() || work_->Team()->Others()->empty())) {
        widgets::Dialogs().Notice(messages::kNothingSelected);
        return;
    }
    const bool csv = purchasesPanel_->ExportsCsv();
    exportDialog_.InitialDir = ".";
    exportDialog_.DefaultExt = csv ? "csv" : "htm";
    exportDialog_.Filter = csv ? QStringLiteral("逗号分隔文件(*.csv)|*.csv") : QStringLiteral("HTML格式文件(*.htm)|*.htm");
    if (!exportDialog_.Execute()) return;
    if (work_->Team()) return ExportTeamSelection(csv);
    // The store itself, not its scratch copy, is what the user selected;
    // neither may be written over.
    const auto format = csv ? bookdata::ExportFormat::Csv : bookdata::ExportFormat::Html;
    if (work_->terms) {
        // With the trip's terms: each purchase's vendor, discount, net amount
        // and fund, and the totals against the budget.
        const trip::Spending spent = trip::Spend(trip::LinesOf(work_->tripPurchases));
        return bookdata::ExportSelection(format, work_->storePath, exportDialog_.Utf8FileName(),
                                         bookdata::Utf8ToGbk(trip::TotalsText(spent, *work_->terms)),
                                         bookdata::TodayText(), work_->scratchPath,
                                         trip::ExportColumns(work_->storePath, *work_->terms));
    }
    bookdata::ExportSelection(format, work_->storePath, exportDialog_.Utf8FileName(),
                              bookdata::TotalsText(work_->ownTotals), bookdata::TodayText(), work_->scratchPath);
}
