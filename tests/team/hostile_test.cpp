// The team's tables against a careless colleague and an attacker: a buyer
// can write only its own stores and only rows a purchase can be, nobody can
// hold the team's writes up for long, a relay between laptop and server
// gets no login, and a server of the first version is brought up with
// nothing lost.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "bookdata/selection_update.h"
#include "schema.h"
#include "server.h"
#include "team/client.h"
#include "team_server.h"
#include "test_support.h"

namespace {

using team_testing::Query;
using Rows = std::vector<std::vector<std::string>>;

team::ServerRow Row(const std::string& store, std::int32_t number, const std::string& title = "T",
                    std::int32_t copies = 1, const std::string& price = "22.00")
{
    team::ServerRow row;
    row.store = store;
    row.number = number;
    row.isbn = "9787111075851";
    row.title = title;
    row.publisher = "P";
    row.price = price;
    row.copies = copies;
    return row;
}

std::string MadeDatabase()
{
    const std::string db = team_testing::FreshDatabase();
    { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
    return db;
}

// What the server answers to `sql` run as `user`: "" when it is done.
// Why the server refused `sql` as `user`, or the connection itself; empty
// when it ran.
std::string Refusal(const std::string& user, const std::string& db, const std::string& sql)
{
    const std::unique_ptr<PGconn, team_testing::ConnDeleter> conn(
        PQconnectdb(team_testing::Conninfo(user, db).c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) return PQerrorMessage(conn.get());
    std::string error;
    Query(user, db, sql, &error);
    return error;
}

TEST(TeamHostile, AColleagueCanNeitherTakeNorMoveAStore)
{
    const std::string db = MadeDatabase();
    team::Server zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    team::Server li(team_testing::TeamConfig("buyer2", db, "李四"));
    zhang.Write({Row("storeZ", 1, "Z1")});
    li.Write({Row("storeL", 1, "L1")});

    try {
        li.Write({Row("storeZ", 2, "planted")});
        ADD_FAILURE() << "a row was written into a colleague's store";
    } catch (const team::ServerError& e) {
        EXPECT_TRUE(e.refused());
        EXPECT_NE(std::string(e.what()).find("“buyer1”"), std::string::npos) << e.what();
    }
    for (const char* sql : {
             "UPDATE shelvo.purchases SET store = 'storeZ' WHERE store = 'storeL'",
             "INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id) "
             "VALUES ('storeZ', 9, 'x', 'x', 'x', 'x', '1.00', 1, 'x')",
             "UPDATE shelvo.stores SET owner = 'buyer2'",
             "INSERT INTO shelvo.stores VALUES ('storeX', 'buyer1')",
             "INSERT INTO shelvo.buyers VALUES ('buyer2', '张三')",
             "LOCK TABLE shelvo.purchases IN ACCESS EXCLUSIVE MODE",
             "SELECT * FROM shelvo.purchases FOR UPDATE",
             "SELECT * FROM shelvo.clock FOR UPDATE",
             "SELECT nextval('shelvo.revision')",
         })
        EXPECT_NE(Refusal("buyer2", db, sql), "") << sql << " was allowed";
    // Not even the tables' owner moves or removes a purchase: the listing
    // follows the revisions.
    EXPECT_NE(Refusal("shelvo_admin", db, "UPDATE shelvo.purchases SET number = 7 WHERE store = 'storeL'"), "");
    EXPECT_NE(Refusal("shelvo_admin", db, "DELETE FROM shelvo.purchases"), "");
    EXPECT_NE(Refusal("shelvo_admin", db, "TRUNCATE shelvo.purchases"), "");
    // A change id is no place to store megabytes.
    EXPECT_NE(Refusal("buyer2", db, "SELECT shelvo.write_purchases('storeL', '', '{3}', '{x}', '{x}', '{x}', '{1.00}', "
                                    "'{1}', '{f}', repeat('x', 65))"),
              "");
    // A login outside the team reads nothing and calls nothing: it does not
    // even connect to the team's database.
    for (const char* sql : {"SELECT * FROM shelvo.purchases", "SELECT shelvo.link_store('storeO')", "SELECT 1"})
        EXPECT_NE(Refusal("outsider", db, sql), "") << sql;
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT store, number::text, title, owner FROM shelvo.purchases ORDER BY 1"),
              (Rows{{"storeL", "1", "L1", "buyer2"}, {"storeZ", "1", "Z1", "buyer1"}}));
}

TEST(TeamHostile, RowsThatWouldLieAreRefusedByServerAndProgramAlike)
{
    const std::string db = MadeDatabase();
    team::Server li(team_testing::TeamConfig("buyer2", db, "李四"));
    const std::string control = std::string("T\x1b[2J") + "\a";
    struct Case {
        const char* name;
        team::ServerRow row;
        bool taken;
    };
    const Case cases[] = {
        {"copies at most", Row("s", 1, "T", 9999), true},
        {"copies too many", Row("s", 1, "T", 10000), false},
        {"copies overflowing the totals", Row("s", 1, "T", 2147483647), false},
        {"no copies", Row("s", 1, "T", 0), false},
        {"price at most", Row("s", 1, "T", 1, "99999.99"), true},
        {"price free", Row("s", 1, "T", 1, "0.00"), true},
        {"price too high", Row("s", 1, "T", 1, "100000.00"), false},
        {"price in exponent", Row("s", 1, "T", 1, "1e308"), false},
        {"price negative", Row("s", 1, "T", 1, "-1.00"), false},
        {"price with one decimal", Row("s", 1, "T", 1, "12.5"), false},
        {"price with no integer part", Row("s", 1, "T", 1, ".50"), false},
        {"title at most", Row("s", 1, std::string(500, 'x')), true},
        {"title of 500 Chinese characters", Row("s", 1, [] { std::string t; for (int i = 0; i < 500; ++i) t += "书"; return t; }()), true},
        {"title too long", Row("s", 1, std::string(501, 'x')), false},
        {"title with ESC and BEL", Row("s", 1, control), false},
        {"title with a C1 control", Row("s", 1, "T\xc2\x85"), false},
        {"title with a tab", Row("s", 1, "T\tT"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(team::Unfit(c.row).empty(), c.taken) << team::Unfit(c.row);
        bool written = true;
        try {
            li.Write({c.row});
        } catch (const team::ServerError& e) {
            EXPECT_TRUE(e.refused());
            written = false;
        }
        EXPECT_EQ(written, c.taken);
    }
    team::ServerRow longIsbn = Row("s", 2);
    longIsbn.isbn = std::string(41, '9');
    EXPECT_FALSE(team::Unfit(longIsbn).empty());
    EXPECT_THROW(li.Write({longIsbn}), team::ServerError);
    // The owner of the tables is held to the same rows.
    EXPECT_NE(Refusal("shelvo_admin", db,
                      "INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, "
                      "change_id) VALUES ('s', 5, '张三', 'x', 'x', 'x', '1e308', 2147483647, 'x')"),
              "");
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE copies > 9999 OR price !~ '^[0-9]'"),
              (Rows{{"0"}}));
}

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};

TEST(TeamHostile, NobodyHoldsTheTeamsWritesUpForLong)
{
    const std::string db = MadeDatabase();
    team::Server zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    zhang.Write({Row("storeZ", 1)});

    // A login outside the team cannot connect to take any lock, nor fill
    // the queue of notices; a queue filled all the same fails no write.
    std::unique_ptr<PGconn, ConnDeleter> outsider(
        PQconnectdb(team_testing::Conninfo("outsider", db).c_str()));
    EXPECT_NE(PQstatus(outsider.get()), CONNECTION_OK);
    zhang.Write({Row("storeZ", 2)});
    // An open transaction a colleague forgot is ended by the server.
    EXPECT_EQ(Query("buyer2", db, "SHOW idle_in_transaction_session_timeout"), (Rows{{"30s"}}));

    // A colleague's write left open holds the others' up for kLockSeconds,
    // then they are given up, nothing left waiting on the server.
    std::unique_ptr<PGconn, ConnDeleter> li(PQconnectdb(team_testing::Conninfo("buyer2", db).c_str()));
    ASSERT_EQ(PQstatus(li.get()), CONNECTION_OK);
    PQclear(PQexec(li.get(), "BEGIN"));
    PGresult* held = PQexec(li.get(), "SELECT shelvo.write_purchases('storeL', '', '{1}', '{x}', '{x}', '{x}', "
                                      "'{1.00}', '{1}', '{f}', 'c')");
    ASSERT_EQ(PQresultStatus(held), PGRES_TUPLES_OK) << PQresultErrorMessage(held);
    PQclear(held);
    const auto start = std::chrono::steady_clock::now();
    try {
        zhang.Write({Row("storeZ", 3)});
        ADD_FAILURE() << "written past a held lock";
    } catch (const team::ServerError& e) {
        EXPECT_EQ(e.kind(), team::ServerError::Kind::Busy) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(team::kLockSeconds + 5));
    EXPECT_EQ(Query("shelvo_admin", db,
                    "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'Shelvo' "
                    "AND wait_event_type = 'Lock'"),
              (Rows{{"0"}}));
    PQclear(PQexec(li.get(), "COMMIT"));
    zhang.Write({Row("storeZ", 3)});
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases"), (Rows{{"4"}}));
}

// The relay in server.env refuses the laptop TLS or poses as the server,
// and hides the server's offer of a login bound to the TLS channel.
TEST(TeamHostile, ARelayThatStripsTheConnectionGetsNoLogin)
{
    const std::string db = MadeDatabase();
    auto settings = team_testing::ServerSettings();
    const auto through = [&](const std::string& port, const std::string& extra = "") {
        return team::Config{"host=127.0.0.1 port=" + port + " dbname=" + db + " user=buyer1 " + extra, "张三", ""};
    };
    for (const std::string& port : {settings["REFUSING_PORT"], settings["POSING_PORT"]}) {
        SCOPED_TRACE(port);
        EXPECT_THROW(
            {
                team::Server server(through(port));
                server.Write({Row("storeZ", 1, "T MITM-0")});
            },
            team::ServerError);
    }
    // Nor when the host comes from libpq's environment, not the string.
    team_testing::SetEnvironment("PGHOST", "127.0.0.1");
    {
        const team::Config fromEnvironment{"port=" + settings["REFUSING_PORT"] + " dbname=" + db + " user=buyer1",
                                           "张三", ""};
        EXPECT_THROW(team::Server{fromEnvironment}, team::ServerError);
        EXPECT_EQ(team::TlsWeakness(fromEnvironment), "");
    }
    team_testing::SetEnvironment("PGHOST", "");
    // The team's own certificate beside team.ini: the posing relay is
    // refused also when the settings ask for no channel binding, and the
    // server itself is taken.
    team::Config checked = through(settings["POSING_PORT"], "channel_binding=disable");
    checked.rootCertificate = team_testing::HostPath(std::string(SHELVO_TEST_SERVER) + "/server.crt");
    EXPECT_THROW(team::Server{checked}, team::ServerError);
    EXPECT_EQ(team::TlsWeakness(checked), "");
    checked.server = team_testing::Conninfo("buyer1", db);
    { team::Server server(checked); }
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases"), (Rows{{"0"}}));

    // What the first version asked for, the relay gets through: the test
    // would see it. The status line then says so.
    const team::Config weak = through(settings["REFUSING_PORT"], "sslmode=prefer channel_binding=prefer");
    {
        team::Server server(weak);
        server.Write({Row("storeZ", 1, "T MITM-0")});
    }
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases"), (Rows{{"1"}}));
    EXPECT_NE(team::TlsWeakness(weak), "");
    EXPECT_NE(team::TlsWeakness(through(settings["PORT"], "channel_binding=disable")), "");
    EXPECT_EQ(team::TlsWeakness(through(settings["PORT"])), "");
}

TEST(TeamHostile, AFirstVersionServerIsBroughtUpWithNothingLost)
{
    const std::string db = team_testing::FreshDatabase();
    Query("shelvo_admin", db, team::kSchemaSteps[0]);
    // Rows as the first version let buyers write them, a lying one and one
    // moved into a colleague's store among them.
    const std::string insert =
        "INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id) VALUES ";
    Query("buyer1", db, insert + "('storeZ', 1, '张三', '9787111075851', 'A', 'P', '22.00', 2, 'a')");
    Query("buyer2", db, insert + "('storeL', 1, '李四', '9787111075852', 'B', 'P', '1e308', 2147483647, 'b')");
    Query("buyer2", db, insert + "('storeL', 2, '张三', '9787111075853', 'C', 'P', '9.50', 1, 'c')");
    Query("buyer2", db, "UPDATE shelvo.purchases SET store = 'storeZ' WHERE number = 2");
    const std::string everything = "SELECT store, number::text, isbn, title, price, copies::text, owner "
                                   "FROM shelvo.purchases ORDER BY store, number";
    const Rows before = Query("shelvo_admin", db, everything);
    ASSERT_EQ(before.size(), 3u);

    try {
        team::Server buyer(team_testing::TeamConfig("buyer1", db, "张三"));
        ADD_FAILURE() << "a buyer used tables of the first version";
    } catch (const team::ServerError& e) {
        EXPECT_TRUE(e.refused());
        EXPECT_NE(std::string(e.what()).find("第1版，需由数据库的所有者"), std::string::npos) << e.what();
    }
    { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
    EXPECT_EQ(Query("shelvo_admin", db, everything), before);
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT version FROM shelvo.schema_version"), (Rows{{"2"}}));
    // The names the rows gave themselves are replaced by their logins'.
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE buyer <> owner"), (Rows{{"0"}}));
    // A store one login wrote is its; the store a colleague's row was moved
    // into is nobody's until the leader gives it.
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT store, owner FROM shelvo.stores ORDER BY 1"),
              (Rows{{"storeL", "buyer2"}}));
    for (const char* login : {"buyer1", "buyer2"}) {
        try {
            team::Server server(team_testing::TeamConfig(login, db, "x"));
            server.LinkStore("storeZ", {});
            ADD_FAILURE() << login << " took a contested store";
        } catch (const team::ServerError& e) {
            EXPECT_NE(std::string(e.what()).find("归属不明"), std::string::npos) << e.what();
        }
    }
    Query("shelvo_admin", db, "INSERT INTO shelvo.stores VALUES ('storeZ', 'buyer1')");
    team::Server zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    const auto rows = zhang.ChangedSince(0);
    ASSERT_EQ(rows.size(), 3u);
    std::size_t unfit = 0;
    for (const auto& row : rows) unfit += !team::Unfit(row).empty();
    EXPECT_EQ(unfit, 1u) << "the lying row is no purchase to the program";
    zhang.Write({Row("storeZ", 3)});
    EXPECT_THROW(team::Server(team_testing::TeamConfig("buyer2", db, "李四")).Write({Row("storeZ", 4)}),
                 team::ServerError);
}

// The first tables of all had no owners: brought up all the same, each
// store claimed by the first login that links it.
TEST(TeamHostile, TheFirstTablesOfAllAreBroughtUpToo)
{
    const std::string db = team_testing::FreshDatabase();
    Query("shelvo_admin", db, team::kSchemaSteps[0]);
    Query("shelvo_admin", db, "ALTER TABLE shelvo.purchases DROP COLUMN owner CASCADE");
    Query("shelvo_admin", db,
          "INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id) "
          "VALUES ('early', 1, '张三', 'X', 'T', 'P', '1.00', 1, 'c'), ('early', 2, '张三', 'Y', 'T', 'P', '2.00', 1, 'c')");
    { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE NOT deleted"), (Rows{{"2"}}));
    // Rows of nobody known: nobody links the store until the leader gives it.
    team::Server zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    team::Server li(team_testing::TeamConfig("buyer2", db, "李四"));
    for (team::Server* buyer : {&li, &zhang}) {
        try {
            buyer->LinkStore("early", {"m", ""});
            ADD_FAILURE() << "a store of nobody known was taken";
        } catch (const team::ServerError& e) {
            EXPECT_NE(std::string(e.what()).find("归属不明"), std::string::npos) << e.what();
        }
    }
    Query("shelvo_admin", db, "INSERT INTO shelvo.stores VALUES ('early', 'buyer1')");
    zhang.LinkStore("early", {"m", ""});
    zhang.Write({Row("early", 3)});
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT owner FROM shelvo.stores WHERE store = 'early'"), (Rows{{"buyer1"}}));
    EXPECT_THROW(li.LinkStore("early", {}), team::ServerError);
}

// A store whose team.id was replaced leaves orphans: its owner retires
// them, nobody else can, and no folder still holding that team.id sends
// them again.
TEST(TeamHostile, AnOrphanedStoreIsRetiredByItsOwnerOnly)
{
    const std::string db = MadeDatabase();
    {
        team::Server zhang(team_testing::TeamConfig("buyer1", db, "张三"));
        zhang.LinkStore("oldstore", {"markA", ""});
        zhang.Write({Row("oldstore", 1), Row("oldstore", 2)});
        zhang.LinkStore("newstore", {"markA", ""});
        zhang.Write({Row("newstore", 1), Row("newstore", 2)});
    }
    EXPECT_NE(Refusal("buyer2", db, "SELECT shelvo.retire_store('oldstore')"), "");
    EXPECT_NE(Refusal("outsider", db, "SELECT shelvo.retire_store('oldstore')"), "");
    EXPECT_EQ(Query("buyer1", db, "SELECT shelvo.retire_store('oldstore')"), (Rows{{"2"}}));
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT store, count(*) FROM shelvo.purchases WHERE NOT deleted GROUP BY 1"),
              (Rows{{"newstore", "2"}}));
    try {
        team::Server again(team_testing::TeamConfig("buyer1", db, "张三"));
        again.LinkStore("oldstore", {"markA", ""});
        ADD_FAILURE() << "a retired store was linked again";
    } catch (const team::ServerError& e) {
        EXPECT_TRUE(e.refused());
        EXPECT_NE(std::string(e.what()).find("撤下"), std::string::npos) << e.what();
    }
}

// Waits up to `seconds` for `done`.
bool Within(int seconds, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A server that takes the connection and stops answering (the relay holds
// every byte while its freeze file lies there) is said to be so, the
// program closes at once all the same, and once it answers again all goes
// on.
TEST(TeamHostile, AServerThatStopsAnsweringIsSaidAndDoesNotHoldTheProgram)
{
    const std::string db = MadeDatabase();
    auto settings = team_testing::ServerSettings();
    const team::Config config{"host=127.0.0.1 port=" + settings["FREEZING_PORT"] + " dbname=" + db + " user=buyer1",
                              "张三", ""};
    const std::string freeze = team_testing::HostPath(std::string(SHELVO_TEST_SERVER) + "/freeze");
    struct Thaw {
        std::string file;
        ~Thaw() { std::filesystem::remove(std::filesystem::u8path(file)); }
    } thaw{freeze};
    testing_support::TempDir dir;
    bookdata::CreateSelectionStore(dir.File("sel_book.dat"));
    auto client = std::make_unique<team::Client>(config, dir.File("sel_book.dat"), "frozenstore", nullptr);
    ASSERT_TRUE(Within(20, [&] { return client->Sent(); })) << client->Current().why;

    testing_support::WriteBytes(freeze, "");
    const auto frozen = std::chrono::steady_clock::now();
    ASSERT_TRUE(Within(30, [&] { return client->Current().state == team::LinkState::Silent; }))
        << static_cast<int>(client->Current().state) << " " << client->Current().why;
    // Idle, a sign of life is asked for; a request under way is given up.
    EXPECT_LE(std::chrono::steady_clock::now() - frozen,
              std::chrono::seconds(team::kIdleSeconds + team::kAnswerSeconds + 5));
    // Closed while frozen, buying meanwhile: nothing waits for the server.
    bookdata::SaveSelectionEntry(dir.File("sel_book.dat"), dir.File("sel_book.tmp"), "X", "T", "P", 1, 1,
                                 bookdata::kNewEntry);
    client->StoreChanged();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto closing = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(2));

    std::filesystem::remove(std::filesystem::u8path(freeze));
    client = std::make_unique<team::Client>(config, dir.File("sel_book.dat"), "frozenstore", nullptr);
    ASSERT_TRUE(Within(30, [&] { return client->Sent(); })) << client->Current().why;
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE NOT deleted"), (Rows{{"1"}}));
}

}  // namespace

// A write sends no notice of its own (a queue of notices filled by anyone
// would fail it): a change nobody announced reaches the colleagues all the
// same, when they look for news.
TEST(TeamHostile, AChangeNobodyAnnouncedIsHeardAllTheSame)
{
    const std::string db = MadeDatabase();
    testing_support::TempDir dir;
    bookdata::CreateSelectionStore(dir.File("sel_book.dat"));
    team::Client zhang(team_testing::TeamConfig("buyer1", db, "张三"), dir.File("sel_book.dat"), "storeZ", nullptr);
    ASSERT_TRUE(Within(20, [&] { return zhang.Sent(); })) << zhang.Current().why;
    Query("buyer2", db, "SELECT shelvo.write_purchases('storeL', '', '{1}', '{9787111075851}', '{L1}', '{P}', "
                        "'{1.00}', '{2}', '{f}', 'c')");
    ASSERT_TRUE(Within(team::kIdleSeconds + 10, [&] { return zhang.Others()->size() == 1; }));
    EXPECT_EQ(zhang.Others()->front().copies, 2);
}

// Every program holds every colleague's purchase not deleted and hears
// every row: a buyer has 50000 purchases and 200000 rows at the most,
// however many stores it links; a deleted purchase keeps no texts.
TEST(TeamHostile, ABuyerHasSoManyPurchasesAtTheMost)
{
    const std::string db = MadeDatabase();
    const auto write = [&](const char* store, int first, int count, bool deleted) {
        std::string error;
        Query("buyer2", db,
              "SELECT shelvo.write_purchases('" + std::string(store) + "', '', array_agg(g), array_agg('978' || g), "
              "array_agg('T' || g), array_agg('P'::text), array_agg('1.00'::text), array_agg(1), array_agg(" +
                  (deleted ? "true" : "false") + "), 'c') FROM generate_series(" + std::to_string(first) + ", " +
                  std::to_string(first + count - 1) + ") g",
              &error);
        return error;
    };
    EXPECT_EQ(write("storeA", 1, 30000, false), "");
    EXPECT_EQ(write("storeB", 1, 20000, false), "");
    EXPECT_NE(write("storeB", 20001, 1, false), "");
    // The same purchases again, and deleted ones, are no more purchases.
    EXPECT_EQ(write("storeB", 1, 20000, false), "");
    EXPECT_EQ(write("storeB", 20001, 5, true), "");
    EXPECT_EQ(write("storeA", 1, 10, true), "");
    EXPECT_EQ(write("storeB", 30001, 10, false), "");
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE NOT deleted"), (Rows{{"50000"}}));
    // At the most, one purchase deleted and another bought in one write.
    std::string error;
    Query("buyer2", db,
          "SELECT shelvo.write_purchases('storeB', '', '{30001,40001}', '{a,b}', '{t,t}', '{p,p}', "
          "'{1.00,1.00}', '{1,1}', '{t,f}', 'c')",
          &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT title, isbn FROM shelvo.purchases WHERE store = 'storeB' AND number = 30001"),
              (Rows{{"", ""}}));
    // Rows deleted count too, as far as 200000.
    EXPECT_EQ(write("storeC", 1, 149984, true), "");  // 50016 rows before
    EXPECT_NE(write("storeC", 149985, 1, true), "");
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE owner = 'buyer2'"),
              (Rows{{"200000"}}));
}

// A buyer's request that runs on and holds the writes up is ended by the
// leader as the README says (every buyer's connection: the programs connect
// again at once); the others' writes then go through.
TEST(TeamHostile, TheLeaderEndsARequestThatHoldsTheWritesUp)
{
    const std::string db = MadeDatabase();
    auto zhang = std::make_unique<team::Server>(team_testing::TeamConfig("buyer1", db, "张三"));
    zhang->Write({Row("storeZ", 1)});
    std::unique_ptr<PGconn, ConnDeleter> li(PQconnectdb(team_testing::Conninfo("buyer2", db).c_str()));
    ASSERT_EQ(PQstatus(li.get()), CONNECTION_OK);
    ASSERT_EQ(PQsendQuery(li.get(), "SELECT shelvo.write_purchases('storeL', '', '{1}', '{x}', '{x}', '{x}', "
                                    "'{1.00}', '{1}', '{f}', 'c'), pg_sleep(60)"),
              1);
    ASSERT_TRUE(Within(10, [&] {
        return Query("buyer2", db, "SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep'") == Rows{{"1"}};
    }));
    EXPECT_THROW(zhang->Write({Row("storeZ", 2)}), team::ServerError);
    EXPECT_EQ(Query("shelvo_admin", db,
                    "SELECT count(pg_terminate_backend(pid)) > 0 FROM pg_stat_activity "
                    "WHERE datname = current_database() AND usename <> current_user"),
              (Rows{{"t"}}));
    zhang = std::make_unique<team::Server>(team_testing::TeamConfig("buyer1", db, "张三"));
    zhang->Write({Row("storeZ", 2)});
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE store = 'storeZ'"), (Rows{{"2"}}));
}
