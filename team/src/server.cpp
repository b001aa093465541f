#include "server.h"

#include <libpq-fe.h>

#include <array>
#include <chrono>
#include <random>

namespace team {

const char* const kConnectionDefaults[][2] = {
    {"application_name", "Shelvo"},
    {"connect_timeout", "5"},
    {"sslmode", "prefer"},
    {"keepalives_idle", "10"},
    {"keepalives_interval", "3"},
    {"keepalives_count", "3"},
    {"tcp_user_timeout", "10000"},
};

namespace {

constexpr const char* kChannel = "shelvo_purchases";

// Version 1 of the team's tables. Every write takes the next revision under
// one lock held to its commit, so that revisions become visible in order and
// "everything above the last revision seen" misses nothing.
constexpr const char* kMakeTables = R"sql(
CREATE SCHEMA shelvo;
CREATE TABLE shelvo.schema_version (version integer NOT NULL);
INSERT INTO shelvo.schema_version VALUES (1);
CREATE SEQUENCE shelvo.revision;
CREATE TABLE shelvo.purchases (
    store text NOT NULL,
    number integer NOT NULL,
    buyer text NOT NULL,
    isbn text NOT NULL,
    title text NOT NULL,
    publisher text NOT NULL,
    price text NOT NULL,
    copies integer NOT NULL,
    deleted boolean NOT NULL DEFAULT false,
    changed_at timestamptz NOT NULL DEFAULT now(),
    change_id text NOT NULL,
    revision bigint NOT NULL DEFAULT 0,
    owner name NOT NULL DEFAULT current_user,
    PRIMARY KEY (store, number)
);
-- A buyer reads every purchase and writes only the rows of the stores it
-- wrote first (the tables' owner writes all).
ALTER TABLE shelvo.purchases ENABLE ROW LEVEL SECURITY;
CREATE POLICY everyone_reads ON shelvo.purchases FOR SELECT USING (true);
CREATE POLICY own_rows_added ON shelvo.purchases FOR INSERT WITH CHECK (
    owner = current_user AND NOT EXISTS (
        SELECT 1 FROM shelvo.purchases other WHERE other.store = purchases.store AND other.owner <> current_user));
CREATE POLICY own_rows_changed ON shelvo.purchases FOR UPDATE
    USING (owner = current_user) WITH CHECK (owner = current_user);
CREATE INDEX purchases_revision ON shelvo.purchases (revision);
CREATE FUNCTION shelvo.stamp() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('shelvo.revision'));
    NEW.revision := nextval('shelvo.revision');
    NEW.changed_at := now();
    RETURN NEW;
END $$;
CREATE FUNCTION shelvo.announce() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('shelvo_purchases', NEW.store);
    RETURN NULL;
END $$;
CREATE TRIGGER stamp BEFORE INSERT OR UPDATE ON shelvo.purchases
    FOR EACH ROW EXECUTE FUNCTION shelvo.stamp();
CREATE TRIGGER announce AFTER INSERT OR UPDATE ON shelvo.purchases
    FOR EACH ROW EXECUTE FUNCTION shelvo.announce();
REVOKE ALL ON SCHEMA shelvo FROM PUBLIC;
DO $$ BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'shelvo_buyers') THEN
        GRANT USAGE ON SCHEMA shelvo TO shelvo_buyers;
        GRANT SELECT ON shelvo.schema_version TO shelvo_buyers;
        GRANT SELECT, INSERT, UPDATE ON shelvo.purchases TO shelvo_buyers;
        GRANT USAGE ON SEQUENCE shelvo.revision TO shelvo_buyers;
    END IF;
END $$;
)sql";

constexpr const char* kPut = R"sql(
INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id)
VALUES ($1, $2::integer, $3, $4, $5, $6, $7, $8::integer, $9)
ON CONFLICT (store, number) DO UPDATE SET
    buyer = EXCLUDED.buyer, isbn = EXCLUDED.isbn, title = EXCLUDED.title, publisher = EXCLUDED.publisher,
    price = EXCLUDED.price, copies = EXCLUDED.copies, deleted = false, change_id = EXCLUDED.change_id
WHERE shelvo.purchases.owner = current_user AND shelvo.purchases.change_id <> EXCLUDED.change_id
  AND (shelvo.purchases.buyer, shelvo.purchases.isbn, shelvo.purchases.title, shelvo.purchases.publisher,
       shelvo.purchases.price, shelvo.purchases.copies, shelvo.purchases.deleted)
      IS DISTINCT FROM (EXCLUDED.buyer, EXCLUDED.isbn, EXCLUDED.title, EXCLUDED.publisher, EXCLUDED.price,
                        EXCLUDED.copies, false)
)sql";

constexpr const char* kDelete = R"sql(
UPDATE shelvo.purchases SET deleted = true, change_id = $3
WHERE store = $1 AND number = $2::integer AND owner = current_user AND NOT deleted AND change_id <> $3
)sql";

constexpr const char* kChanged = R"sql(
SELECT store, number, buyer, isbn, title, publisher, price, copies, deleted, revision
FROM shelvo.purchases WHERE revision > $1::bigint ORDER BY revision
)sql";

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

std::string ErrorText(const PGconn* conn)
{
    std::string text = PQerrorMessage(conn);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A failed request: the connection lost is Offline, anything else Refused.
[[noreturn]] void Fail(const PGconn* conn, const char* doing, const PGresult* result = nullptr)
{
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    std::string why = result ? PQresultErrorMessage(result) : "";
    if (why.empty()) why = ErrorText(conn);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw ServerError(!lost, std::string(lost ? "与团队服务器的连接中断" : doing) + "：" + why);
}

using Cancel = std::function<bool()>;

// Sends a request (`sql` with its parameters as text, or several
// statements without) and waits for its answer, in slices, so that a
// server that stops answering is given up after kAnswerSeconds and a
// program closing does not wait for it.
Result Run(PGconn* conn, const char* sql, const std::vector<std::string>& params, const char* doing,
           const Cancel& cancelled, bool statements = false)
{
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    const int sent = statements ? PQsendQuery(conn, sql)
                                : PQsendQueryParams(conn, sql, static_cast<int>(values.size()), nullptr,
                                                    values.data(), nullptr, nullptr, 0);
    if (!sent) Fail(conn, doing);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kAnswerSeconds);
    Result last, failed;
    for (;;) {
        while (PQisBusy(conn)) {
            if (WaitReadable(PQsocket(conn), 100)) {
                if (!PQconsumeInput(conn)) Fail(conn, doing);
                continue;
            }
            if (cancelled && cancelled()) throw ServerError(false, "与团队服务器的连接中断：程序正在关闭");
            if (std::chrono::steady_clock::now() > deadline)
                throw ServerError(false, "与团队服务器的连接中断：" + std::to_string(kAnswerSeconds) + "秒内没有应答");
        }
        Result r(PQgetResult(conn));
        if (!r) break;
        const ExecStatusType status = PQresultStatus(r.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && !failed) failed = std::move(r);
        else last = std::move(r);
    }
    if (failed) Fail(conn, doing, failed.get());
    if (!last) Fail(conn, doing);
    return last;
}

std::string ChangeId()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 2; ++i) {
        std::uint64_t bits = random();
        for (int j = 0; j < 16; ++j, bits >>= 4) id += kHex[bits & 15];
    }
    return id;
}

}  // namespace

void Server::ConnectionDeleter::operator()(pg_conn* c) const { PQfinish(c); }

Server::Server(const Config& config, const std::function<bool()>& cancelled)
{
    std::vector<const char*> keys, values;
    for (const auto& d : kConnectionDefaults) {
        keys.push_back(d[0]);
        values.push_back(d[1]);
    }
    // The string's own settings override the defaults above; the encoding
    // is the program's.
    keys.push_back("dbname");
    values.push_back(config.server.c_str());
    keys.push_back("client_encoding");
    values.push_back("UTF8");
    keys.push_back(nullptr);
    values.push_back(nullptr);
    // Connected step by step, so that a server that does not answer is
    // given up on time and a program closing does not wait for it.
    conn_.reset(PQconnectStartParams(keys.data(), values.data(), 1));
    if (!conn_) throw ServerError(false, "连不上团队服务器：内存不足");
    PGconn* c = conn_.get();
    cancelled_ = cancelled;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
    PostgresPollingStatusType step = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK) {
        if (step == PGRES_POLLING_FAILED) throw ServerError(false, "连不上团队服务器：" + ErrorText(c));
        while (!WaitReadable(PQsocket(c), 100, step == PGRES_POLLING_WRITING)) {
            if (cancelled && cancelled()) throw ServerError(false, "连不上团队服务器：程序正在关闭");
            if (std::chrono::steady_clock::now() > deadline)
                throw ServerError(false, "连不上团队服务器：" + std::to_string(kConnectSeconds) + "秒内没有应答");
        }
        step = PQconnectPoll(c);
    }
    if (PQserverVersion(conn_.get()) < 120000)
        throw ServerError(true, "团队服务器的 PostgreSQL 版本太旧，需要 12 或更新的版本");
    MakeTables();
    Run(c, "LISTEN shelvo_purchases", {}, "无法收听团队的变化", cancelled_);
}

Server::~Server() = default;

void Server::MakeTables()
{
    PGconn* c = conn_.get();
    const auto run = [&](const char* sql, const char* doing, bool statements = false) {
        return Run(c, sql, {}, doing, cancelled_, statements);
    };
    const auto exists = [&] {
        Result r = run("SELECT to_regclass('shelvo.schema_version') IS NOT NULL", "无法读取团队的采购表");
        return std::string(PQgetvalue(r.get(), 0, 0)) == "t";
    };
    if (!exists()) {
        run("BEGIN", "无法建立团队的采购表");
        try {
            run("SELECT pg_advisory_xact_lock(hashtext('shelvo.schema'))", "无法建立团队的采购表");
            if (!exists())
                run(kMakeTables, "团队服务器上还没有采购表，本账户也无权建立（请先以数据库的所有者连接一次）", true);
            run("COMMIT", "无法建立团队的采购表");
        } catch (const ServerError& e) {
            if (e.refused()) run("ROLLBACK", "无法建立团队的采购表");
            throw;
        }
    }
    Result r = run("SELECT max(version) FROM shelvo.schema_version", "无法读取团队采购表的版本");
    if (PQgetisnull(r.get(), 0, 0)) throw ServerError(true, "团队服务器上的采购表不完整（没有版本）。未写入任何内容");
    const int version = std::atoi(PQgetvalue(r.get(), 0, 0));
    if (version > kSchemaVersion)
        throw ServerError(true, "团队服务器上的采购表是第" + std::to_string(version) + "版，本程序只认识第" +
                                    std::to_string(kSchemaVersion) + "版：请换用新版 Shelvo。未写入任何内容");
}

void Server::CheckStoreOwner(const std::string& store)
{
    Result r = Run(conn_.get(),
                   "SELECT owner FROM shelvo.purchases WHERE store = $1 AND owner <> current_user LIMIT 1", {store},
                   "无法读取团队的采购", cancelled_);
    if (PQntuples(r.get()) > 0)
        throw ServerError(true, "本文件夹的 team.id 已由数据库用户“" + std::string(PQgetvalue(r.get(), 0, 0)) +
                                    "”使用（文件夹可能是从别处复制来的）：请删除本文件夹中的 team.id 后重新启动 Shelvo。"
                                    "未写入任何内容");
}

std::vector<ServerRow> Server::ChangedSince(std::int64_t after)
{
    Result r = Run(conn_.get(), kChanged, {std::to_string(after)}, "无法读取团队的采购", cancelled_);
    std::vector<ServerRow> rows(static_cast<std::size_t>(PQntuples(r.get())));
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        ServerRow& row = rows[static_cast<std::size_t>(i)];
        const auto text = [&](int column) { return std::string(PQgetvalue(r.get(), i, column)); };
        row.store = text(0);
        row.number = std::atoi(PQgetvalue(r.get(), i, 1));
        row.buyer = text(2);
        row.isbn = text(3);
        row.title = text(4);
        row.publisher = text(5);
        row.price = text(6);
        row.copies = std::atoi(PQgetvalue(r.get(), i, 7));
        row.deleted = text(8) == "t";
        row.revision = std::strtoll(PQgetvalue(r.get(), i, 9), nullptr, 10);
    }
    return rows;
}

void Server::Write(const std::vector<ServerRow>& rows)
{
    if (rows.empty()) return;
    PGconn* c = conn_.get();
    const char* doing = "无法写入团队的采购";
    Run(c, "BEGIN", {}, doing, cancelled_);
    try {
        // Also the tables' owner, whom the row policies let write anything,
        // writes only a store it wrote first; checked anew at every write,
        // as another login may have written the store since.
        CheckStoreOwner(rows.front().store);
        for (const ServerRow& row : rows) {
            const std::string id = ChangeId();
            if (row.deleted)
                Run(c, kDelete, {row.store, std::to_string(row.number), id}, doing, cancelled_);
            else
                Run(c, kPut,
                    {row.store, std::to_string(row.number), row.buyer, row.isbn, row.title, row.publisher, row.price,
                     std::to_string(row.copies), id},
                    doing, cancelled_);
        }
        Run(c, "COMMIT", {}, doing, cancelled_);
    } catch (const ServerError& e) {
        // A connection lost or given up is dropped as it is.
        if (e.refused()) Run(c, "ROLLBACK", {}, doing, cancelled_);
        throw;
    }
}

bool Server::WaitForNews(int milliseconds)
{
    PGconn* c = conn_.get();
    bool news = false;
    const auto take = [&] {
        while (PGnotify* n = PQnotifies(c)) {
            news = true;
            PQfreemem(n);
        }
    };
    take();
    if (news) return true;
    if (PQstatus(c) != CONNECTION_OK) throw ServerError(false, "与团队服务器的连接中断：" + ErrorText(c));
    if (!WaitReadable(PQsocket(c), milliseconds)) return false;
    if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)
        throw ServerError(false, "与团队服务器的连接中断：" + ErrorText(c));
    take();
    return news;
}

}  // namespace team
