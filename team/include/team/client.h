// The link between one store and the team's selection on the server. It
// runs on a thread of its own, so that the window never waits for the
// network: it connects (again and again while the server cannot be
// reached), makes this store's purchases on the server equal to the store
// on disk whenever either changes, and keeps a copy of every other store's
// purchases, told of their changes by the server at once.
//
// The store on disk is the journal: what was chosen while the server could
// not be reached is sent once it can, also after the program was closed and
// started again, and sending the same state twice changes nothing.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "team/config.h"
#include "team/purchase.h"

namespace team {

struct ServerRow;

enum class LinkState {
    Connecting,  // not yet tried, or trying for the first time
    Connected,   // all of this store's purchases are on the server, or on their way
    Offline,     // the server cannot be reached; tried again every few seconds
    Refused,     // the server answered but will not serve this program (its tables are newer)
    Busy,        // the server's writes wait for another's; tried again every few seconds
    Silent,      // the server took the connection but stopped answering; tried again
};

struct Status {
    LinkState state = LinkState::Connecting;
    // For Offline, Refused, Busy and Silent: what went wrong; for Connected: what
    // of the store is kept back from the team, if anything. UTF-8.
    std::string why;
};

class Client {
public:
    // `storePath` is the store (sel_book.dat); `storeId` the id of this
    // store among the team's (StoreId). `changed` is called on the client's
    // own thread whenever Current() or Others() may have changed.
    Client(Config config, std::string storePath, std::string storeId, std::function<void()> changed);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // The store on disk has changed: send what changed now.
    void StoreChanged();

    Status Current() const;
    // True once the server holds the store as it was when last said to have
    // changed.
    bool Sent() const;
    // The purchases of the team's other stores, as last heard; the list
    // stays as it is while the caller holds it.
    std::shared_ptr<const std::vector<Purchase>> Others() const;
    // True when `store` is one of this buyer's login, made in another folder
    // or on another laptop, as last heard.
    bool SameLogin(const std::string& store) const;
    const Config& Settings() const { return config_; }
    const std::string& StoreId() const { return storeId_; }

private:
    void Run();
    void Publish(Status status);
    // Takes the rows the server changed, other stores' into Others().
    void TakeOthers(const std::vector<ServerRow>& rows);
    // Before and after everything is heard again: the others' purchases
    // not heard in between go.
    void StartHearingAll();
    void KeepOnlyOthersHeard();

    const Config config_;
    const std::string storePath_, storeId_;
    const std::function<void()> changed_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool storeChanged_ = true;
    bool sent_ = false;
    Status status_;
    struct HeardPurchase {
        Purchase purchase;
        std::uint64_t hearing = 0;  // the hearing of everything it was last heard in
    };
    std::map<std::pair<std::string, std::int32_t>, HeardPurchase> others_;
    std::uint64_t hearing_ = 0;
    std::string login_;                    // this connection's login, once connected
    std::set<std::string> sameLoginStores_;  // other stores of that login
    // Made from others_ when asked for, until it changes.
    mutable std::shared_ptr<const std::vector<Purchase>> othersListed_;
    std::thread thread_;
};

// The team's whole selection as the server has it now, every store's, in
// the order they were last changed. Raises std::runtime_error (its text
// Chinese, UTF-8) when the server cannot be reached or used.
std::vector<Purchase> ReadSelection(const Config& config);

// The id of the store at `storePath` among the team's: kept in team.id
// beside it, made on first use. Raises bookdata::IoError when it can be
// neither read nor made, ConfigError when team.id holds no id.
std::string StoreId(const std::string& storePath);

}  // namespace team
