// What the window works on: the store and its watcher, the holdings file
// chosen and read, the vendor's catalogue, the trip's terms, the team link, and what the last
// commands leave for the next.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bookdata/file.h"
#include "bookdata/loaded_holdings.h"
#include "bookdata/selection.h"
#include "catalogue/catalogue.h"
#include "team/client.h"
#include "trip/purchase_terms.h"
#include "trip/terms.h"

// The purchases the selection grid was last asked to list.
enum class ListedPurchases {
    None,          // nothing yet: listing again lists all
    OfBookNumber,  // those of the book number searched
    OfTitle,       // those whose title holds the title searched
    All,
};

class Workspace : public QObject {
    Q_OBJECT
public:
    // The store sel_book.dat in `storeFolder` (ending with "/").
    Workspace(const std::string& storeFolder, QObject* parent);
    ~Workspace() override;

    const std::string& StoreFolder() const { return storeFolder_; }

    std::string holdingsPath;  // the holdings file as chosen; empty until then
    std::string storePath;     // the selection store sel_book.dat
    std::string scratchPath;   // its scratch copy sel_book.tmp
    bool entryAdds = false;    // the entry panel adds a purchase (true) or changes the current one
    ListedPurchases listed = ListedPurchases::None;
    bool searchedByNumber = false;  // the last search was by book number
    std::int32_t lastCopies = 0;    // copies of the last purchase confirmed

    // The store's own totals as last read, and the store as it was then.
    bookdata::SelectionTotals ownTotals;
    std::optional<bookdata::FileStamp> storeStamp;
    bool StoreEmpty() const { return ownTotals.Kinds == 0 && ownTotals.Copies == 0; }

    // Watches the store's folder: storeMayHaveChanged comes at once where
    // the system tells of changes, and every second where it does not (many
    // network shares). Marks the store as used by this program.
    void WatchStore();
    // True when another program uses the store now.
    bool OthersUseStore() const;

    // True when the holdings file chosen is not the one read, or has
    // changed on disk since.
    bool HoldingsNeedReading() const;
    // The holdings file chosen, read and indexed; read again first when
    // HoldingsNeedReading. Raises as opening and reading the file does, and
    // then holds none.
    std::shared_ptr<const bookdata::LoadedHoldings> Holdings();
    // The holdings file as last read, without looking at the disk; null
    // when none is.
    const std::shared_ptr<const bookdata::LoadedHoldings>& HoldingsRead() const { return holdings_; }
    void ForgetHoldings() { holdings_.reset(); }

    // The vendor's catalogue in use, null until one is chosen; its file as
    // it was when read.
    catalogue::Catalogue* Catalogue() const { return catalogue_.get(); }
    void UseCatalogue(std::unique_ptr<catalogue::Catalogue> catalogue, const std::optional<bookdata::FileStamp>& stamp);
    std::optional<bookdata::FileStamp> catalogueStamp;

    // The trip's terms from trip.ini beside the store: none without the
    // file, or when it was refused. The store's purchases with the terms
    // each was bought under, as the totals last read them.
    std::optional<trip::Terms> terms;
    std::vector<trip::StoredPurchase> tripPurchases;

    // The team link, when team.ini is beside the store; null alone.
    team::Client* Team() const { return team_.get(); }
    void JoinTeam(std::unique_ptr<team::Client> team) { team_ = std::move(team); }

signals:
    void storeMayHaveChanged();

private:
    std::string storeFolder_;
    std::shared_ptr<const bookdata::LoadedHoldings> holdings_;
    std::unique_ptr<catalogue::Catalogue> catalogue_;
    std::unique_ptr<team::Client> team_;
    // Tells other copies of the program on this store that this one uses it.
    std::unique_ptr<bookdata::PresenceMark> presence_;
};
