// The main window: the panels it is composed of, laid out as designed, and
// the commands that run when the buyer presses a key or a button. What the
// window works on between commands is its Workspace.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookdata/selection.h"
#include "catalogue/catalogue.h"
#include "keyboard.h"
#include "purchase_list.h"
#include "search_bar.h"
#include "status_line.h"
#include "trip/purchase_terms.h"
#include "trip/spending.h"
#include "widgets/file_dialogs.h"
#include "workspace.h"

class EntryPanel;
class HoldingsPanel;
class OfferPanel;
class PurchasesPanel;
class SearchNotices;
class StatusBar;
class WaitNotice;

class MainWindow : public QWidget {
    Q_OBJECT
public:
    // The store lives beside the executable, or in the user's data folder
    // when the executable's folder is read-only (bookdata::StoreFolder).
    explicit MainWindow(QWidget* parent = nullptr);
    // Tests hand in another folder for the store (ending with "/").
    MainWindow(const std::string& storeFolder, QWidget* parent);
    ~MainWindow() override;

    // Outer size: the client area plus the frame allowance.
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;
    int OuterWidth() const { return width() + kFrameWidth; }
    int OuterHeight() const { return height() + kFrameHeight; }

    Workspace& workspace() { return *work_; }
    // Lists the purchases again the way they were last listed.
    void ListPurchasesAgain();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void Compose();
    void Connect();
    void Start();
    void Arrange();
    std::vector<QWidget*> KeyboardStops() const;
    void OnKey(KeyCommand command);
    void OnEnter(QWidget* focused);

    // The holdings file and the searches (main_window_search.cpp).
    void ChooseHoldingsFile();
    // The start question before the earlier selection is cleared: what it
    // holds, where it will be kept, whether another copy of the program uses
    // it now. On Yes the store is backed up and emptied; true then.
    bool AskToClearEarlierSelection();
    void SearchByNumber();
    void SearchByTitle();
    void ShowHoldings(bookdata::HoldingsSearch search, SearchBox box);
    // The holdings file in use, read and indexed; read again first when
    // another file was chosen or the file has changed on disk. Raises as
    // opening and reading the file does.
    std::shared_ptr<const bookdata::LoadedHoldings> Holdings();

    // The purchases listed (main_window_listing.cpp).
    // Lists the purchases that pass the filter, under the waiting notice
    // unless `quietly`.
    void ListPurchases(bookdata::SelectionFilter filter, const std::string& key, bool quietly = false);
    void ListPurchasesOf(SearchBox box);
    void ListAllPurchases();
    // Lists the selection again the last way, or all of it when that leaves
    // out the purchase numbered `number`, and makes the purchase's row current.
    void ShowPurchase(std::int32_t number);
    // Copies of the book numbered `number` chosen on this trip: this store's
    // and, in a team, the colleagues'. 0 for the empty number.
    std::int64_t ChosenCopies(const std::string& number) const;
    void ShowChosenNotice(std::int64_t copies);
    // The store's totals read again; the team is told of a changed store.
    void ReadTotals();
    // Other copies of the program may share the store (a shared folder):
    // their changes show here within 2 seconds, in the totals and the
    // current listing, the focus and the current purchase kept.
    void StoreMayHaveChanged();
    // Lists the purchases again once nothing holds the listing still.
    void ListAgainWhenFree(bool quietly = false);

    // The entry panel and the commands on purchases (main_window_purchases.cpp).
    void AddPurchase();
    void ChangePurchase();
    void ConfirmEntry();
    void CancelEntry();
    void DeletePurchase();
    void ExportPurchases();
    // The entry's book number in the form a search looks it up by.
    void NormalizeEntryNumber();
    void ClearSearchBoxAfterEntry();
    // Before another line for a book chosen already: true when the buyer
    // wants it (or the book is not chosen yet).
    bool ConfirmAnotherLine(const std::string& number);

    // The vendor's catalogue (main_window_catalogue.cpp). Without one
    // nothing there shows or changes anything.
    void ChooseCatalogue();
    // The vendor's catalogue, loaded under the waiting notice; nothing when
    // `path` is no catalogue or cannot be read, and `why` says why.
    std::unique_ptr<catalogue::Catalogue> LoadCatalogue(const std::string& path, QString& why);
    // True when a catalogue is loaded, read again first when its file has
    // changed on disk since; one that no longer reads stays as last read.
    bool CatalogueCurrent();
    // After a search by book number: the catalogue's record for `number`,
    // and for a book the library does not hold, the books it holds under
    // the same title.
    void ShowOffer(const std::string& number, bool held);
    // F9 after a search by book number that the catalogue answered.
    void FillEntryFromOffer(bool held);
    void ShowFilesInStatusLine();

    // The trip's terms (main_window_trip.cpp), when trip.ini is beside the
    // store; without it nothing there does anything.
    void StartTrip();
    // The current vendor (with its discount) and fund.
    trip::PurchaseTerms CurrentTerms() const;
    // Ctrl or Alt with a digit: the trip's vendor or fund numbered so.
    void ChooseForTrip(TripChoice what, int index);
    // The status line with the current vendor and fund, and in its tip
    // every vendor and fund with its key.
    void DescribeTrip(StatusLine& line) const;
    // The store's purchases with their terms read again, and the trip's
    // totals shown against its budget.
    void ShowTripTotals();
    // The entry panel opened for a new purchase (at the current vendor and
    // fund) or for changing the purchase numbered `changing` (at its own).
    void OpenEntryForTrip(std::optional<std::int32_t> changing);
    // The price and copies typed as the trip counts them; nothing while
    // they are no price or copies.
    std::optional<trip::Line> EntryLine() const;
    void ShowEntryCost();
    // Before a purchase of book `number` that would go over the budget, a
    // fund or the copy limit: true when the buyer wants it all the same.
    bool AcceptOverruns(const std::string& number, std::optional<std::int32_t> replacing);
    // The library's copies of book `number`, every record of it in the
    // holdings file as last read counted.
    std::int64_t HeldCopies(const std::string& number) const;

    // Team buying (main_window_team.cpp), when team.ini is beside the
    // store; without it nothing there does anything.
    void StartTeam();
    // After the team's link said something changed.
    void TeamChanged();
    // The team's purchases other than this store's that pass the filter,
    // by buyer.
    void AddTeamPurchases(bookdata::SelectionFilter filter, const std::string& key,
                          std::vector<ListedPurchase>& purchases) const;
    // The team's totals, the buyer's `own` with the others' purchases.
    bookdata::SelectionTotals TeamTotals(const bookdata::SelectionTotals& own) const;
    // The team's totals and the buyer's own: "总共…（本人…）".
    std::string TeamTotalsText(const bookdata::SelectionTotals& own) const;
    // A notice when the current purchase is a colleague's; true when it is
    // this store's own.
    bool CurrentPurchaseIsOwn();
    void ExportTeamSelection(bool csv);

    Workspace* work_;
    SearchBar* search_;
    PurchasesPanel* purchasesPanel_;
    HoldingsPanel* holdingsPanel_;
    WaitNotice* waitNotice_;
    StatusBar* status_;
    OfferPanel* offer_;
    EntryPanel* entry_;
    SearchNotices* notices_;
    WaitNotice* loadingNotice_;
    Keyboard* keyboard_;
    widgets::OpenDialog holdingsDialog_;
    widgets::SaveDialog exportDialog_;
    widgets::OpenDialog catalogueDialog_;

    // The purchases the selection grid lists, and how they were asked for.
    PurchaseList purchases_;
    struct Listing {
        bookdata::SelectionFilter filter;
        std::string key;
    };
    std::optional<Listing> listed_;
    bool listingBehind_ = false;  // changed elsewhere while the entry panel was open

    // The thirteen-digit form of the last number typed with a wrong check
    // digit (a ten-character one gets a right one when it is turned into
    // thirteen): confirming it in the entry panel asks first.
    std::string misTyped_;
    // The book number the buyer agreed to buy again when the entry panel
    // opened: confirming it asks no more.
    std::string anotherLineAgreed_;
    // The vendor, discount and fund the entry panel's purchase is stored with.
    trip::PurchaseTerms entryTerms_;
};
