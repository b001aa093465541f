// The team's selection on a PostgreSQL server, through libpq: one
// connection, its tables made when missing, texts always sent as
// parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "team/config.h"

struct pg_conn;

namespace team {

// The server cannot be reached or the connection broke (Offline), or it
// answered but cannot be used by this program (Refused). The text is
// Chinese, UTF-8.
class ServerError : public std::runtime_error {
public:
    ServerError(bool refused, const std::string& what) : std::runtime_error(what), refused_(refused) {}
    bool refused() const { return refused_; }

private:
    bool refused_;
};

// A purchase row as the server has it, texts in UTF-8.
struct ServerRow {
    std::string store;
    std::int32_t number = 0;
    std::string buyer, isbn, title, publisher, price;
    std::int32_t copies = 0;
    bool deleted = false;
    std::int64_t revision = 0;

    bool SameContent(const ServerRow& o) const
    {
        return buyer == o.buyer && isbn == o.isbn && title == o.title && publisher == o.publisher &&
               price == o.price && copies == o.copies && deleted == o.deleted;
    }
};

// The version of the team's tables this program makes and knows.
inline constexpr int kSchemaVersion = 1;

class Server {
public:
    // Connects, makes the tables when there are none and listens for
    // changes. Raises ServerError, also when the connection is not made
    // within kConnectSeconds or `cancelled` says so meanwhile.
    explicit Server(const Config& config, const std::function<bool()>& cancelled = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Refuses (ServerError, refused) a store whose rows on the server were
    // written by another login: its team.id was copied from elsewhere.
    void CheckStoreOwner(const std::string& store);
    // Every row whose revision is above `after`, in revision order.
    std::vector<ServerRow> ChangedSince(std::int64_t after);
    // In one transaction: each of `rows` written (a deleted one marked so)
    // under a change id of its own. A row whose content the server already
    // has is left as it is.
    void Write(const std::vector<ServerRow>& rows);
    // Waits up to `milliseconds` for news from the server; true when
    // another store's change was announced.
    bool WaitForNews(int milliseconds);

private:
    void MakeTables();
    std::function<bool()> cancelled_;
    struct ConnectionDeleter {
        void operator()(pg_conn* c) const;
    };
    std::unique_ptr<pg_conn, ConnectionDeleter> conn_;
};

// Connection settings used unless the server string sets its own: a
// connection to a lost server is given up in seconds, not minutes.
extern const char* const kConnectionDefaults[][2];

inline constexpr int kConnectSeconds = 10;
// A server that takes longer to answer a request is taken for lost.
inline constexpr int kAnswerSeconds = 15;

// Waits up to `milliseconds` until `socket` can be read (or written, with
// `write`); one implementation per system.
bool WaitReadable(int socket, int milliseconds, bool write = false);

}  // namespace team
