// The trip's terms in the window (trip.ini beside the store): the current
// vendor and fund and how the buyer switches them, what a purchase costs at
// its vendor's discount, the totals against the budget, and the question
// before a purchase goes over the budget, a fund or the copy limit. Without
// trip.ini nothing here shows or changes anything.
#include <QStringList>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/loaded_holdings.h"
#include "bookdata/holdings.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "entry_panel.h"
#include "entry_values.h"
#include "main_window.h"
#include "messages.h"
#include "purchases_panel.h"
#include "search_notices.h"
#include "status_bar.h"
#include "trip/spending.h"
#include "widgets/dialogs.h"
#include "widgets/guard.h"

namespace {

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QString VendorText(const trip::Vendor& vendor)
{
    return Utf8(vendor.name + " " + trip::DiscountText(vendor.discount));
}

}  // namespace

void MainWindow::StartTrip()
{
    QString why;
    try {
        work_->terms = trip::ReadTerms(work_->storePath);
    } catch (const bookdata::Error& e) {
        why = widgets::ErrorText(e);
    }
    // The terms each purchase was bought under must read too.
    try {
        if (work_->terms) trip::PurchaseTermsFile{work_->storePath};
    } catch (const bookdata::Error& e) {
        why = messages::PurchaseTermsUnreadable(widgets::ErrorText(e));
    }
    if (!why.isEmpty()) {
        work_->terms.reset();
        widgets::Dialogs().ErrorBox(messages::TermsRefused(why), widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
    }
    if (work_->terms) ShowFilesInStatusLine();
}

trip::PurchaseTerms MainWindow::CurrentTerms() const
{
    trip::PurchaseTerms terms;
    if (!work_->terms) return terms;
    if (const trip::Vendor* vendor = work_->terms->FindVendor(work_->terms->currentVendor)) {
        terms.vendor = vendor->code;
        terms.discount = vendor->discount;
    }
    terms.fund = work_->terms->currentFund;
    return terms;
}

void MainWindow::ChooseForTrip(TripChoice what, int index)
{
    if (!work_->terms) return;
    trip::Terms chosen = *work_->terms;
    if (what == TripChoice::Vendor) {
        if (index >= static_cast<int>(chosen.vendors.size())) return;
        chosen.currentVendor = chosen.vendors[static_cast<std::size_t>(index)].code;
    } else {
        if (index >= static_cast<int>(chosen.funds.size())) return;
        chosen.currentFund = chosen.funds[static_cast<std::size_t>(index)].code;
    }
    // Kept for the next start, with what the library may have changed in
    // the file meanwhile; the choice holds for this session even when the
    // file cannot be written now.
    try {
        trip::SaveCurrentChoice(work_->storePath, chosen.currentVendor, chosen.currentFund);
        if (std::optional<trip::Terms> read = trip::ReadTerms(work_->storePath)) chosen = std::move(*read);
    } catch (const bookdata::Error& e) {
        widgets::Dialogs().Notice(messages::TermsNotSaved(widgets::ErrorText(e)));
    }
    work_->terms = std::move(chosen);
    // A purchase being entered is bought from the stand the buyer now names.
    if (entry_->IsOpen()) {
        const trip::PurchaseTerms current = CurrentTerms();
        if (what == TripChoice::Vendor) {
            entryTerms_.vendor = current.vendor;
            entryTerms_.discount = current.discount;
        } else {
            entryTerms_.fund = current.fund;
        }
        ShowEntryCost();
    }
    ShowFilesInStatusLine();
}

void MainWindow::DescribeTrip(StatusLine& line) const
{
    if (!work_->terms) return;
    const trip::Terms& terms = *work_->terms;
    const trip::Vendor* vendor = terms.FindVendor(terms.currentVendor);
    const trip::Fund* fund = terms.FindFund(terms.currentFund);
    const QString trip = messages::TripInView(vendor ? VendorText(*vendor) : QString(),
                                              fund ? Utf8(fund->name) : QString());
    // The file names and the team follow; the line alone says only the trip.
    const bool more = work_->Catalogue() || work_->Team();
    line.text = trip + (more ? QStringLiteral("   ") + line.text.trimmed() : QString());

    const trip::Spending spent = trip::Spend(trip::LinesOf(work_->tripPurchases));
    QStringList tip;
    for (std::size_t i = 0; i < terms.vendors.size() && i < 9; ++i)
        tip << QStringLiteral("Ctrl+%1  %2").arg(i + 1).arg(VendorText(terms.vendors[i]));
    for (std::size_t i = 0; i < terms.funds.size() && i < 9; ++i) {
        const trip::Fund& f = terms.funds[i];
        QString text = QStringLiteral("Alt+%1  %2").arg(i + 1).arg(Utf8(f.name));
        if (f.amount) {
            const auto used = spent.netByFund.find(f.code);
            const std::int64_t left = *f.amount - (used == spent.netByFund.end() ? 0 : used->second);
            text += QStringLiteral("  余%1元").arg(Utf8(trip::Yuan(left)));
        }
        tip << text;
    }
    if (!line.tip.isEmpty()) tip << line.tip;
    line.tip = tip.join(QStringLiteral("\n"));
}

void MainWindow::ShowTripTotals()
{
    work_->tripPurchases = trip::ReadStoredPurchases(work_->storePath);
    ShowFilesInStatusLine();  // what each fund has left, in its tip
    // A team's totals count the colleagues' purchases, which carry no terms yet.
    if (work_->Team()) return;
    const trip::Spending spent = trip::Spend(trip::LinesOf(work_->tripPurchases));
    const auto left = trip::BudgetLeft(spent, *work_->terms);
    purchasesPanel_->ShowTripTotals(bookdata::Utf8ToGbk(trip::TotalsText(spent, *work_->terms)), left && *left < 0);
    // Longer totals leave the notice of copies chosen less room.
    notices_->MoveChosen(purchasesPanel_->NoticeBand());
}

std::optional<trip::Line> MainWindow::EntryLine() const
{
    // Read as the purchase is stored, and counted as the store is.
    const std::optional<double> price = PriceFromText(entry_->Text(EntryField::Price));
    const std::optional<std::int32_t> copies = CopiesFromText(entry_->Text(EntryField::Copies));
    if (!price || !copies) return std::nullopt;
    return trip::Line{trip::StoredPriceFen(bookdata::FormatFixed2(*price)), *copies, entryTerms_.discount,
                      entryTerms_.fund};
}

void MainWindow::ShowEntryCost()
{
    if (!work_->terms || !entry_->IsOpen()) return;
    const trip::Vendor* vendor = work_->terms->FindVendor(entryTerms_.vendor);
    const QString who = vendor ? VendorText(*vendor)
                               : Utf8(entryTerms_.vendor.empty() ? trip::DiscountText(entryTerms_.discount)
                                                                 : entryTerms_.vendor + " " +
                                                                       trip::DiscountText(entryTerms_.discount));
    const std::optional<trip::Line> line = EntryLine();
    entry_->ShowCost(line ? messages::EntryCost(Utf8(trip::Yuan(trip::ListFen(*line))),
                                                Utf8(trip::Yuan(trip::NetFen(*line))), who)
                          : messages::EntryCost(QStringLiteral("—"), QStringLiteral("—"), who));
}

void MainWindow::OpenEntryForTrip(std::optional<std::int32_t> changing)
{
    if (!work_->terms) return;
    entryTerms_ = CurrentTerms();
    // A purchase changed keeps the vendor, discount and fund it was bought under.
    if (changing) {
        for (const trip::StoredPurchase& p : work_->tripPurchases)
            if (p.number == *changing && p.terms) entryTerms_ = *p.terms;
    }
    ShowEntryCost();
}

std::int64_t MainWindow::HeldCopies(const std::string& number) const
{
    const std::shared_ptr<const bookdata::LoadedHoldings>& holdings = work_->HoldingsRead();
    if (!holdings || number.empty()) return 0;
    std::int64_t held = 0;
    holdings->Lookup(bookdata::HoldingsSearch::ByBookNumber, number, [&held](const bookdata::HoldingsRow& row) {
        try {
            held += std::max(0, bookdata::StrToInt(bookdata::Trim(row[bookdata::HoldingsColumn::Stock])));
        } catch (const bookdata::ConvertError&) {
        }
    });
    return held;
}

bool MainWindow::AcceptOverruns(const std::string& number, std::optional<std::int32_t> replacing)
{
    if (!work_->terms) return true;
    const std::optional<trip::Line> adding = EntryLine();
    if (!adding) return true;
    // What the trip has spent without the purchase being changed.
    std::vector<trip::StoredPurchase> others;
    const trip::StoredPurchase* replaced = nullptr;
    for (const trip::StoredPurchase& p : work_->tripPurchases) {
        if (replacing && p.number == *replacing) replaced = &p;
        else others.push_back(p);
    }
    // A change asks only about what it adds: more money, or more copies.
    trip::Terms terms = *work_->terms;
    std::int64_t replacedCopies = 0;
    if (replaced) {
        const bool sameBook = replaced->bookNumber == number;
        if (sameBook) replacedCopies = replaced->line.copies;
        if (trip::NetFen(*adding) <= trip::NetFen(replaced->line) && adding->fund == replaced->line.fund) {
            terms.budget.reset();
            for (trip::Fund& fund : terms.funds) fund.amount.reset();
        }
        if (sameBook && adding->copies <= replaced->line.copies) terms.copyLimit.reset();
    }
    const std::int64_t chosen = ChosenCopies(number) - replacedCopies;
    const std::vector<std::string> over = trip::Overruns(terms, trip::Spend(trip::LinesOf(others)), *adding,
                                                         HeldCopies(number), std::max<std::int64_t>(chosen, 0));
    if (over.empty()) return true;
    QStringList lines;
    for (const std::string& line : over) lines << Utf8(line);
    return widgets::Dialogs().Question(messages::StoreOverrun(lines));
}
