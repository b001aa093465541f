// The main window: its controls, their layout, and the commands behind
// them. What the window works on between commands is its Workspace.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRect>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookdata/file.h"
#include "bookdata/holdings.h"
#include "bookdata/loaded_holdings.h"
#include "bookdata/selection.h"
#include "catalogue/catalogue.h"
#include "widgets/controls.h"
#include "widgets/file_dialogs.h"
#include "widgets/string_grid.h"
#include "purchase_list.h"
#include "team/client.h"
#include "workspace.h"

class TShelvoMain : public QWidget {
    Q_OBJECT
public:
    // The store lives beside the executable, or in the user's data folder
    // when the executable's folder is read-only (bookdata::StoreFolder).
    explicit TShelvoMain(QWidget* parent = nullptr);
    // Tests hand in another folder for the store (ending with "/").
    TShelvoMain(const std::string& storeFolder, QWidget* parent);

    // Outer size: the client area plus the frame allowance.
    static constexpr int kFrameWidth = 8;
    static constexpr int kFrameHeight = 27;
    int OuterWidth() const { return width() + kFrameWidth; }
    int OuterHeight() const { return height() + kFrameHeight; }

    Workspace& workspace() { return work_; }
    // Lists the purchases again the way they were last listed.
    void ListPurchasesAgain() { RefreshSel_ByMode(); }

    // Handlers and refresh methods, each run as one command.
    void FormCreate();
    void FormResize();
    void btExitClick();
    void btSelectClick();
    void RefreshSize();
    void btBookIdClick();
    void btNameClick();
    void GetSum();
    void btEditOkClick();
    void btEditExitClick();
    void btAddClick();
    void btModClick();
    void edISBNExit();
    void RefreshKu_ISBN();
    void RefreshKu_Name();
    void RefreshSel_ISBN();
    void RefreshSel_Name();
    void RefreshSel_ByMode();
    void btDelClick();
    void btFileClick();
    void btViewAllClick();
    void FormKeyUp(int key);
    void FormKeyPress(QWidget* focused);
    void edBookIdKeyPress();
    void edNameKeyPress();
    void btCatalogueClick();

    // Controls on the window.
    widgets::Label* Label1;
    widgets::Label* Label2;
    QFrame* beLine;
    widgets::Label* lbCur;
    widgets::Label* lbSum;
    widgets::StringGrid* lstOk;
    widgets::EditBox* edBookId;
    QPushButton* btBookId;
    widgets::EditBox* edName;
    QPushButton* btName;
    QPushButton* btExit;
    widgets::StringGrid* lstDetail;
    QPushButton* btSelect;
    widgets::Panel* palWait;
    widgets::Panel* palBottom;
    QWidget* palSel;
    QGroupBox* grpInput;
    widgets::Panel* palMess1;
    widgets::Panel* palMess2;
    widgets::Panel* palLoading;
    // Over the holdings grid after a search for a number whose check digit
    // is wrong, until the next search.
    widgets::Panel* palCheckDigit;
    // What the vendor's catalogue has for the book searched by number.
    widgets::Label* lbOffer;
    // On palSel.
    QRadioButton* rbHTML;
    QRadioButton* rbCSV;
    QPushButton* btMod;
    QPushButton* btDel;
    QPushButton* btFile;
    QPushButton* btAdd;
    widgets::Panel* palImg;
    QPushButton* btViewAll;
    QPushButton* btCatalogue;
    QLabel* Image1;
    // On grpInput.
    widgets::Label* Label3;
    widgets::Label* Label4;
    widgets::Label* Label5;
    widgets::Label* Label6;
    widgets::Label* Label7;
    QPushButton* btEditOk;
    QPushButton* btEditExit;
    widgets::EditBox* edISBN;
    widgets::EditBox* edBookName;
    widgets::EditBox* edPublish;
    widgets::EditBox* edPrice;
    widgets::EditBox* edNum;
    // Not on the screen.
    widgets::OpenDialog dlgOpen;
    widgets::SaveDialog dlgSave;
    widgets::OpenDialog dlgCatalogue;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    class KeyPreview;

    void CreateControls();
    void InstallKeyPreview();
    void EnterPressed(Qt::KeyboardModifiers modifiers);
    // Every control the keyboard may stop at, in the order Tab visits them.
    std::vector<QWidget*> KeyboardStops() const;
    // The stops Tab visits now; which can take the focus is decided when
    // moving.
    std::vector<QWidget*> TabCycle() const;
    bool MoveFocus(bool forward);
    void ConnectHandlers();
    // Lists the purchases that pass the filter, under the waiting notice
    // unless `quietly`.
    void ShowSelection(bookdata::SelectionFilter filter, const std::string& key, bool quietly = false);
    // Other copies of the program may share the store (a shared folder):
    // their changes show here within 2 seconds, in the totals and the
    // current listing, the focus and the current purchase kept.
    void WatchStore();
    void StoreMayHaveChanged();
    void ShowHoldings(bookdata::HoldingsSearch search, widgets::EditBox* box);
    // The holdings file in use, read and indexed; read again first when
    // another file was chosen or the file has changed on disk. Raises as
    // opening and reading the file does.
    std::shared_ptr<const bookdata::LoadedHoldings> Holdings();
    // Lists the selection again the last way, or all of it when that leaves
    // out the purchase numbered `number`, and makes the purchase's row current.
    void ShowPurchase(std::int32_t number);
    void ClearSearchBoxAfterEntry();
    // The start question before the earlier selection is cleared: what it
    // holds, where it will be kept, whether another copy of the program uses
    // it now. On Yes the store is backed up and emptied; true then.
    bool AskToClearEarlierSelection();
    // Copies of the book numbered `number` chosen on this trip: this store's
    // and, in a team, the colleagues'. 0 for the empty number.
    std::int64_t ChosenCopies(const std::string& number) const;
    // The selection notice for a book of which `copies` are chosen: how many,
    // or that none is.
    void ShowChosenNotice(std::int64_t copies);
    // Where the selection notice goes: the designed place for "none chosen",
    // above the grid for the copies chosen, so that it hides no row.
    void PlaceSelectionNotice();
    // Before another line for a book chosen already: true when the buyer
    // wants it (or the book is not chosen yet).
    bool ConfirmAnotherLine(const std::string& number);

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
    void HideOffer();
    // Puts the books `holdings` holds under `title` above the offer shown.
    void ShowSameTitle(const bookdata::LoadedHoldings& holdings, const std::string& title);
    // The offer's text, with the copies of its book chosen now.
    QString OfferText() const;
    // F9 after a search by book number that the catalogue answered.
    void FillEntryFromOffer(bool held);
    void ShowFilesInStatusLine();

    // Team buying, when team.ini is beside the store; without it nothing
    // here does anything.
    void StartTeam();
    // On the window's thread, after the team's link said something changed.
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
    // Lists the purchases again once nothing holds the listing still.
    void ListAgainWhenFree(bool quietly = false);

    // What the catalogue offers for the number searched: its record's
    // texts for F9, and the parts of the offer as it is shown.
    struct Offer {
        std::string bookNumber, title, publisher, priceText;
        std::string searched;  // the number searched, whose chosen copies the offer tells
        bool held = false;     // the library holds the book
        QString titleHtml, authorHtml, publisherHtml, priceHtml, source, others;
        QString sameTitle;  // the books held under the same title, once looked for
    };
    // Shared with the holdings grid, whose rows are made from it as shown.
    std::shared_ptr<const bookdata::LoadedHoldings> holdings_;
    std::unique_ptr<catalogue::Catalogue> catalogue_;
    std::optional<bookdata::FileStamp> catalogueStamp_;
    std::optional<Offer> offer_;
    // Counts the offers shown and hidden: a late look for the same title
    // belongs to the offer still shown, or to none.
    std::uint64_t offerShown_ = 0;

    // The thirteen-digit form of the last number typed with a wrong check
    // digit (a ten-character one gets a right one when it is turned into
    // thirteen): confirming it in the entry panel asks first.
    std::string misTyped_;
    // The book number the buyer agreed to buy again when the entry panel
    // opened: confirming it asks no more.
    std::string anotherLineAgreed_;

    struct Listing {
        bookdata::SelectionFilter filter;
        std::string key;
    };
    std::optional<Listing> listed_;  // the purchases the grid lists
    std::optional<bookdata::FileStamp> storeStamp_;  // the store as the totals were last read
    bool listingBehind_ = false;  // changed elsewhere while the entry panel was open

    Workspace work_;
    std::string storeFolder_;
    KeyPreview* keyPreview_ = nullptr;

    // The store's own totals as last read ("总共…" in code page 936), which
    // the totals label shows when the buyer buys alone.
    std::string ownTotals_ = bookdata::EmptyTotalsText;
    bool StoreEmpty() const { return ownTotals_ == bookdata::EmptyTotalsText; }
    // The purchases the selection grid lists.
    PurchaseList purchases_;
    std::unique_ptr<team::Client> team_;
    QRect notChosenGeometry_;
    bool chosenNoticeShown_ = false;
    // Tells other copies of the program on this store that this one uses it.
    std::unique_ptr<bookdata::PresenceMark> presence_;
};

// The one main window, set while it exists.
extern TShelvoMain* ShelvoMain;
