// The team's selection on a PostgreSQL server, through libpq: one
// connection, its tables made when missing, texts always sent as
// parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "folder_mark.h"
#include "team/config.h"
#include "team/purchase.h"

struct pg_conn;

namespace team {

// The server cannot be reached or the connection broke (Offline), it
// answered but cannot be used by this program (Refused), a write waited too
// long for another's to end (Busy), or the server took the connection but
// stopped answering (Silent). The text is Chinese, UTF-8.
class ServerError : public std::runtime_error {
public:
    enum class Kind { Offline, Refused, Busy, Silent };
    ServerError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    bool refused() const { return kind_ == Kind::Refused; }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// A purchase row as the server has it, texts in UTF-8.
struct ServerRow {
    std::string store;
    std::int32_t number = 0;
    std::string buyer, isbn, title, publisher, price;
    std::int32_t copies = 0;
    bool deleted = false;
    std::int64_t revision = 0;
    std::string owner;  // the login that wrote it, as the server says

    bool SameContent(const ServerRow& o) const
    {
        // The buyer's name is the server's, whatever a row sent says.
        return isbn == o.isbn && title == o.title && publisher == o.publisher && price == o.price &&
               copies == o.copies && deleted == o.deleted;
    }
};

// What the team's tables take, as the server checks it: copies 1 to
// kMaxCopies, a price of up to five digits and two decimals, texts up to
// these many characters and without control characters.
inline constexpr std::int32_t kMaxCopies = 9999;
inline constexpr std::size_t kMaxIsbnLength = 40, kMaxTitleLength = 500, kMaxPublisherLength = 200,
                             kMaxServerBuyerLength = 64;

// Why the team's tables would not take `row` (Chinese, UTF-8); empty when
// they would. A deleted row is judged by the content it keeps.
std::string Unfit(const ServerRow& row);

// The purchase a row of another store is to the programs (texts in code
// page 936); nothing for a deleted row or one the team's tables would not
// take now (left from an older server).
std::optional<Purchase> PurchaseOf(const ServerRow& row);

// The version of the team's tables this program makes and knows.
inline constexpr int kSchemaVersion = 2;

class Server {
public:
    // Connects, makes the tables when there are none and listens for
    // changes. Raises ServerError, also when the connection is not made
    // within kConnectSeconds or `cancelled` says so meanwhile.
    explicit Server(const Config& config, const std::function<bool()>& cancelled = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Links `store` to this login and to the copy of its folder marked
    // `mark` when nobody has it yet, or to a folder that moved; refuses
    // (ServerError, refused) a store another login or another copy of the
    // folder has: its team.id was copied from elsewhere. Later writes go
    // out under the mark.
    void LinkStore(const std::string& store, const FolderMark& mark);
    // The first `most` rows whose revision is above `after`, in revision
    // order.
    std::vector<ServerRow> ChangedSince(std::int64_t after, std::size_t most = SIZE_MAX);
    // Each of `rows` written (a deleted one marked so), in a request per
    // kRowsPerRequest rows of one store (a store of this login's), each
    // under a change id of its own. A row whose content the server already
    // has is left as it is; the buyer's name is the server's. Raises ServerError, Busy when another write held the
    // team's revisions for longer than kLockSeconds.
    void Write(const std::vector<ServerRow>& rows);
    // The login this connection was made as.
    std::string Login() const;
    // Waits up to `milliseconds` for news from the server; true when
    // another store's change was announced.
    bool WaitForNews(int milliseconds);
    // Asks the server for a sign of life; raises ServerError, Silent, when
    // none comes within kPingSeconds.
    void Ping();
    // Tells the other programs of the team that this store changed (Write
    // does, after each request). A server that takes no more notices (anyone
    // may fill its queue) is no reason to fail: the programs look for news
    // every kIdleSeconds too.
    void Announce();

private:
    void MakeTables();
    // Write for rows of one store.
    void WriteStore(const std::vector<ServerRow>& rows);
    std::function<bool()> cancelled_;
    std::string mark_;
    struct ConnectionDeleter {
        void operator()(pg_conn* c) const;
    };
    std::unique_ptr<pg_conn, ConnectionDeleter> conn_;
};

// Connection settings used unless the server string sets its own: a
// connection to a lost server is given up in seconds, not minutes.
extern const char* const kConnectionDefaults[][2];

inline constexpr int kConnectSeconds = 10;
// Rows written in one request, each request a transaction of its own.
inline constexpr std::size_t kRowsPerRequest = 1000;
// A write waits this long for another to end before it is given up as Busy.
inline constexpr int kLockSeconds = 5;
// A server that sends nothing of its answer to a request for this long is
// taken for one that stopped answering.
inline constexpr int kAnswerSeconds = 8;
// A connection that carried nothing for kIdleSeconds is asked for a sign of
// life, to come within kPingSeconds.
inline constexpr int kIdleSeconds = 5;
inline constexpr int kPingSeconds = 5;

// Waits up to `milliseconds` until `socket` can be read (or written, with
// `write`); one implementation per system.
bool WaitReadable(int socket, int milliseconds, bool write = false);

}  // namespace team
