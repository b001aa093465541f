#include "server.h"

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/utf8.h"
#include "schema.h"

#include <libpq-fe.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <chrono>
#include <random>
#include <string_view>
#include <thread>

namespace team {

const char* const kConnectionDefaults[][2] = {
    {"application_name", "Shelvo"},
    {"connect_timeout", "5"},
    {"keepalives_idle", "10"},
    {"keepalives_interval", "3"},
    {"keepalives_count", "3"},
    {"tcp_user_timeout", "10000"},
};

namespace {

constexpr const char* kWrite =
    "SELECT shelvo.write_purchases($1, $2, $3::integer[], $4::text[], $5::text[], $6::text[], $7::text[], "
    "$8::integer[], $9::boolean[], $10)";

// What a buyer whose store was refused is told to do: a new store sends
// the store's purchases again, unless the store is emptied first.
constexpr const char* kStartAnew =
    "若本文件夹要另行采购，请删除本文件夹中的 team.id，重新启动 Shelvo 并在问题“是否删除以前的选购信息”中选“是”"
    "（会先备份），以免团队中出现重复的选购。未写入任何内容";

// A deleted purchase is only its store and number to a program: its texts
// stay on the server.
constexpr const char* kChanged = R"sql(
SELECT store, number, buyer, CASE WHEN deleted THEN '' ELSE isbn END, CASE WHEN deleted THEN '' ELSE title END,
       CASE WHEN deleted THEN '' ELSE publisher END, price, copies, deleted, revision, owner
FROM shelvo.purchases WHERE revision > $1::bigint ORDER BY revision LIMIT $2::bigint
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

// A failed request: the connection lost is Offline, a lock not had in
// time Busy, anything else Refused.
[[noreturn]] void Fail(const PGconn* conn, const char* doing, const PGresult* result = nullptr)
{
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (!lost && state && std::string_view(state) == "55P03")
        throw ServerError(ServerError::Kind::Busy, "团队服务器忙：另一项写入" + std::to_string(kLockSeconds) +
                                                       "秒内没有结束，稍后再发送");
    if (!lost && state && std::string_view(state) == "SV001") {
        const char* owner = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL);
        throw ServerError(ServerError::Kind::Refused, "本文件夹的 team.id 已由数据库用户“" + std::string(owner ? owner : "") +
                                    "”使用（文件夹可能是从别处复制来的）：" + kStartAnew);
    }
    if (!lost && state && std::string_view(state) == "SV004")
        throw ServerError(ServerError::Kind::Refused, "本文件夹的 team.id 在团队表升级前也被别的数据库用户写过，归属不明：请团队负责人在服务器上"
                                "把它交给它的采购人（见 README）。未写入任何内容");
    if (!lost && state && std::string_view(state) == "SV003")
        throw ServerError(ServerError::Kind::Refused, std::string("本文件夹的选购已从团队中撤下（team.id 已作废），不再发给团队。") +
                                    kStartAnew);
    if (!lost && state && std::string_view(state) == "SV005")
        throw ServerError(ServerError::Kind::Refused,
                          "团队中每位采购人至多有50000条选购（含已删除的至多200000条），本机的选购已超出，暂不再发给团队");
    if (!lost && state && std::string_view(state) == "SV002")
        throw ServerError(ServerError::Kind::Refused, std::string("本文件夹的 team.id 已由另一个文件夹使用（文件夹可能被复制过），"
                                            "本文件夹的选购不再发给团队：请在那个文件夹中继续采购。") +
                                    kStartAnew);
    std::string why = result ? PQresultErrorMessage(result) : "";
    if (why.empty()) why = ErrorText(conn);
    while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
    throw ServerError(lost ? ServerError::Kind::Offline : ServerError::Kind::Refused, std::string(lost ? "与团队服务器的连接中断" : doing) + "：" + why);
}

using Cancel = std::function<bool()>;

// Asks the server to stop the request now running, so that a request given
// up leaves no server connection waiting behind it. The cancel is sent on a
// thread of its own: a frozen server would keep it waiting, and nobody
// waits for it.
void CancelRequest(PGconn* conn)
{
    PGcancel* cancel = PQgetCancel(conn);
    if (!cancel) return;
    std::thread([cancel] {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }).detach();
}

// The elements of an array parameter, as PostgreSQL reads an array's text.
std::string ArrayText(const std::vector<std::string>& items, bool quoted)
{
    std::string text = "{";
    for (const std::string& item : items) {
        if (text.size() > 1) text += ',';
        if (!quoted) {
            text += item;
            continue;
        }
        text += '"';
        for (const char c : item) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "}";
}

// Sends a request (`sql` with its parameters as text, or several
// statements without) and waits for its answer, in slices, so that a
// server that sends nothing for kAnswerSeconds is given up and a
// program closing does not wait for it.
Result Run(PGconn* conn, const char* sql, const std::vector<std::string>& params, const char* doing,
           const Cancel& cancelled, bool statements = false, int answerSeconds = kAnswerSeconds)
{
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    const int sent = statements ? PQsendQuery(conn, sql)
                                : PQsendQueryParams(conn, sql, static_cast<int>(values.size()), nullptr,
                                                    values.data(), nullptr, nullptr, 0);
    if (!sent) Fail(conn, doing);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(answerSeconds);
    Result last, failed;
    for (;;) {
        while (PQisBusy(conn)) {
            if (WaitReadable(PQsocket(conn), 100)) {
                if (!PQconsumeInput(conn)) Fail(conn, doing);
                // A slow link that keeps bringing the answer is no silent one.
                deadline = std::chrono::steady_clock::now() + std::chrono::seconds(answerSeconds);
                continue;
            }
            if (cancelled && cancelled()) {
                CancelRequest(conn);
                throw ServerError(ServerError::Kind::Offline, "与团队服务器的连接中断：程序正在关闭");
            }
            if (std::chrono::steady_clock::now() > deadline) {
                CancelRequest(conn);
                throw ServerError(ServerError::Kind::Silent,
                                  "团队服务器无响应：" + std::to_string(answerSeconds) + "秒内没有应答");
            }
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

// The password file libpq reads for `config`.
std::string PasswordFile(const Config& config)
{
    PQconninfoOption* options = PQconninfoParse(config.server.c_str(), nullptr);
    std::string file;
    for (const PQconninfoOption* o = options; o && o->keyword; ++o)
        if (std::string_view(o->keyword) == "passfile" && o->val) file = o->val;
    PQconninfoFree(options);
    if (!file.empty()) return file;
    if (const char* named = std::getenv("PGPASSFILE"); named && *named) return named;
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    return std::string(appData ? appData : "") + "\\postgresql\\pgpass.conf";
#else
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.pgpass";
#endif
}

// Why a connection was not made, in a few words before the first "：" and
// libpq's own after it: the password and the login named apart from a
// server that cannot be reached, which alone is Offline.
ServerError LoginFailure(const PGconn* conn, const Config& config)
{
    const std::string text = ErrorText(conn);
    const auto says = [&](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (text.find(w) != std::string::npos) return true;
        return false;
    };
    const std::string user = PQuser(conn) ? PQuser(conn) : "";
    if (PQconnectionNeedsPassword(conn)) {
        const std::string file = PasswordFile(config);
        try {
            if (!bookdata::FileExists(file)) return ServerError(ServerError::Kind::Refused, "缺少口令文件“" + file + "”：" + text);
        } catch (const bookdata::Error&) {
            return ServerError(ServerError::Kind::Refused, "读不出口令文件“" + file + "”：" + text);
        }
#ifndef _WIN32
        struct stat info {};
        if (::stat(file.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
            return ServerError(ServerError::Kind::Refused, "口令文件“" + file + "”别人也能读，PostgreSQL 不用它（请 chmod 600）：" + text);
#endif
        return ServerError(ServerError::Kind::Refused, "口令文件中没有数据库用户“" + user + "”的口令：" + text);
    }
    if (says({"authentication failed", "认证失败"})) {
        if (PQconnectionUsedPassword(conn))
            return ServerError(ServerError::Kind::Refused, "口令不对，或服务器上没有数据库用户“" + user + "”：" + text);
        return ServerError(ServerError::Kind::Refused, "团队服务器不接受本机用户以“" + user + "”登录：" + text);
    }
    if (says({"does not exist", "不存在"})) return ServerError(ServerError::Kind::Refused, "团队服务器上没有此数据库或用户：" + text);
    if (says({"pg_hba.conf"})) return ServerError(ServerError::Kind::Refused, "团队服务器不许本机登录（pg_hba.conf）：" + text);
    if (says({"channel binding", "does not support SSL", "certificate", "不支持 SSL", "不支持SSL", "证书"}))
        return ServerError(ServerError::Kind::Refused, "与团队服务器的连接不安全，没有登录：" + text);
    return ServerError(ServerError::Kind::Offline, "连不上团队服务器：" + text);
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

std::string Unfit(const ServerRow& row)
{
    if (row.number < 1) return "序号" + std::to_string(row.number) + "不是正数";
    if (row.copies < 1 || row.copies > kMaxCopies)
        return "册数" + std::to_string(row.copies) + "不在1到" + std::to_string(kMaxCopies) + "之间";
    const auto dot = row.price.find('.');
    const bool amount = dot != std::string::npos && dot >= 1 && dot <= 5 && row.price.size() == dot + 3 &&
                        row.price.find_first_not_of("0123456789.") == std::string::npos &&
                        row.price.find('.', dot + 1) == std::string::npos;
    if (!amount) return "单价“" + row.price + "”不是低于100000.00元的金额";
    struct Text {
        const std::string& text;
        std::size_t longest;
        const char* name;
    };
    for (const Text& t : {Text{row.isbn, kMaxIsbnLength, "书号"}, Text{row.title, kMaxTitleLength, "题名"},
                          Text{row.publisher, kMaxPublisherLength, "出版社"},
                          Text{row.buyer, kMaxServerBuyerLength, "采购人"}}) {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(t.text[i]);
            const bool c1 = byte == 0xc2 && i + 1 < t.text.size() && static_cast<unsigned char>(t.text[i + 1]) < 0xa0;
            if (byte < 0x20 || byte == 0x7f || c1) return std::string(t.name) + "含有控制字符";
            if ((byte & 0xc0) != 0x80) ++characters;
        }
        if (characters > t.longest)
            return std::string(t.name) + "超过" + std::to_string(t.longest) + "个字";
    }
    return {};
}

std::optional<Purchase> PurchaseOf(const ServerRow& row)
{
    if (row.deleted || !Unfit(row).empty()) return std::nullopt;
    return Purchase{row.store,
                    row.number,
                    bookdata::Utf8ToGbk(row.buyer),
                    bookdata::Utf8ToGbk(row.isbn),
                    bookdata::Utf8ToGbk(row.title),
                    bookdata::Utf8ToGbk(row.publisher),
                    bookdata::Utf8ToGbk(row.price),
                    row.copies};
}

void Server::ConnectionDeleter::operator()(pg_conn* c) const { PQfinish(c); }

Server::Server(const Config& config, const std::function<bool()>& cancelled)
{
    std::vector<const char*> keys, values;
    for (const auto& d : kConnectionDefaults) {
        keys.push_back(d[0]);
        values.push_back(d[1]);
    }
    // Over a network only TLS, and a login bound to the TLS channel (SCRAM
    // with channel binding), so that no relay between can read or change
    // anything; the server's certificate checked when the team gave its
    // root.
    if (OverNetwork(config)) {
        keys.push_back("sslmode");
        values.push_back(config.rootCertificate.empty() ? "require" : "verify-full");
        keys.push_back("channel_binding");
        values.push_back("require");
        if (!config.rootCertificate.empty()) {
            keys.push_back("sslrootcert");
            values.push_back(config.rootCertificate.c_str());
        }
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
    if (!conn_) throw ServerError(ServerError::Kind::Offline, "连不上团队服务器：内存不足");
    PGconn* c = conn_.get();
    cancelled_ = cancelled;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kConnectSeconds);
    PostgresPollingStatusType step = PQstatus(c) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
    while (step != PGRES_POLLING_OK) {
        if (step == PGRES_POLLING_FAILED) throw LoginFailure(c, config);
        while (!WaitReadable(PQsocket(c), 100, step == PGRES_POLLING_WRITING)) {
            if (cancelled && cancelled()) throw ServerError(ServerError::Kind::Offline, "连不上团队服务器：程序正在关闭");
            if (std::chrono::steady_clock::now() > deadline)
                throw ServerError(ServerError::Kind::Silent,
                                  "团队服务器无响应：连接" + std::to_string(kConnectSeconds) + "秒内没有应答");
        }
        step = PQconnectPoll(c);
    }
    if (PQserverVersion(conn_.get()) < 120000)
        throw ServerError(ServerError::Kind::Refused, "团队服务器的 PostgreSQL 版本太旧，需要 12 或更新的版本");
    // A lock another holds is waited for only so long; the server then ends
    // the wait itself.
    Run(c, ("SET lock_timeout = '" + std::to_string(kLockSeconds) + "s'").c_str(), {}, "无法设置连接", cancelled_);
    // A server from version 14 on ends a request of a connection that is
    // gone, instead of running it on.
    if (PQserverVersion(c) >= 140000)
        Run(c, "SET client_connection_check_interval = '2s'", {}, "无法设置连接", cancelled_);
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
    // The version of the tables there are; 0 for none.
    const auto version = [&] {
        Result made = run("SELECT to_regclass('shelvo.schema_version') IS NOT NULL", "无法读取团队的采购表");
        if (std::string_view(PQgetvalue(made.get(), 0, 0)) != "t") return 0;
        Result r = run("SELECT max(version) FROM shelvo.schema_version", "无法读取团队采购表的版本");
        if (PQgetisnull(r.get(), 0, 0))
            throw ServerError(ServerError::Kind::Refused, "团队服务器上的采购表不完整（没有版本）。未写入任何内容");
        return std::atoi(PQgetvalue(r.get(), 0, 0));
    };
    int found = version();
    if (found > kSchemaVersion)
        throw ServerError(ServerError::Kind::Refused, "团队服务器上的采购表是第" + std::to_string(found) + "版，本程序只认识第" +
                                    std::to_string(kSchemaVersion) + "版：请换用新版 Shelvo。未写入任何内容");
    if (found == kSchemaVersion) return;
    run("BEGIN", "无法建立团队的采购表");
    try {
        // One program at a time brings the tables up, under a lock only the
        // tables' owner can take; two making them at once collide on the
        // schema's name, and the second finds them made.
        const auto cannot = [&] {
            return found == 0 ? std::string("团队服务器上还没有采购表，本账户也无权建立（请先以数据库的所有者连接一次）")
                              : "团队服务器上的采购表是第" + std::to_string(found) +
                                    "版，需由数据库的所有者用本版 Shelvo 连接一次，升级为第" +
                                    std::to_string(kSchemaVersion) + "版";
        };
        if (found > 0) run("LOCK TABLE shelvo.schema_version IN EXCLUSIVE MODE", cannot().c_str());
        found = version();
        for (int step = found; step < kSchemaVersion; ++step)
            run(kSchemaSteps[step], cannot().c_str(), true);
        run("COMMIT", "无法建立团队的采购表");
    } catch (const ServerError& e) {
        if (e.kind() == ServerError::Kind::Offline) throw;
        run("ROLLBACK", "无法建立团队的采购表");
        // Made meanwhile by another program: taken as they are.
        if (found == 0 && version() == kSchemaVersion) return;
        throw;
    }
}

void Server::LinkStore(const std::string& store, const FolderMark& mark)
{
    Run(conn_.get(), "SELECT shelvo.link_store($1, $2, $3)", {store, mark.was, mark.now}, "无法登记本机的选购",
        cancelled_);
    mark_ = mark.now;
}

std::vector<ServerRow> Server::ChangedSince(std::int64_t after, std::size_t most)
{
    Result r = Run(conn_.get(), kChanged, {std::to_string(after), std::to_string(std::min<std::size_t>(most, INT64_MAX))}, "无法读取团队的采购",
                   cancelled_);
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
        row.owner = text(10);
    }
    return rows;
}

void Server::Write(const std::vector<ServerRow>& rows)
{
    // At most kRowsPerRequest in a request: a store's first sync does not
    // hold a colleague's purchase up for long.
    for (std::size_t first = 0; first < rows.size();) {
        std::size_t end = first;
        while (end < rows.size() && end - first < kRowsPerRequest && rows[end].store == rows[first].store) ++end;
        if (first > 0 && cancelled_ && cancelled_())
            throw ServerError(ServerError::Kind::Offline, "与团队服务器的连接中断：程序正在关闭");
        WriteStore({rows.begin() + static_cast<std::ptrdiff_t>(first), rows.begin() + static_cast<std::ptrdiff_t>(end)});
        // Told at each request: the others hear a long first sync as it goes,
        // not all at its end.
        Announce();
        first = end;
    }
}

void Server::WriteStore(const std::vector<ServerRow>& rows)
{
    std::vector<std::string> numbers, isbns, titles, publishers, prices, copies, deleted;
    for (const ServerRow& row : rows) {
        numbers.push_back(std::to_string(row.number));
        isbns.push_back(row.isbn);
        titles.push_back(row.title);
        publishers.push_back(row.publisher);
        prices.push_back(row.price);
        copies.push_back(std::to_string(row.copies));
        deleted.push_back(row.deleted ? "t" : "f");
    }
    Run(conn_.get(), kWrite,
        {rows.front().store, mark_, ArrayText(numbers, false), ArrayText(isbns, true), ArrayText(titles, true),
         ArrayText(publishers, true), ArrayText(prices, true), ArrayText(copies, false), ArrayText(deleted, false),
         ChangeId()},
        "无法写入团队的采购", cancelled_);
}

std::string Server::Login() const { return PQuser(conn_.get()) ? PQuser(conn_.get()) : ""; }

void Server::Announce()
{
    try {
        Run(conn_.get(), "SELECT pg_notify('shelvo_purchases', '')", {}, "无法通知团队", cancelled_);
    } catch (const ServerError& e) {
        if (e.kind() != ServerError::Kind::Refused) throw;
    }
}

void Server::Ping() { Run(conn_.get(), "SELECT 1", {}, "团队服务器无响应", cancelled_, false, kPingSeconds); }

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
    if (PQstatus(c) != CONNECTION_OK) throw ServerError(ServerError::Kind::Offline, "与团队服务器的连接中断：" + ErrorText(c));
    if (!WaitReadable(PQsocket(c), milliseconds)) return false;
    if (!PQconsumeInput(c) || PQstatus(c) != CONNECTION_OK)
        throw ServerError(ServerError::Kind::Offline, "与团队服务器的连接中断：" + ErrorText(c));
    take();
    return news;
}

}  // namespace team
