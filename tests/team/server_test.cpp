// The team's tables on a real server: made once, versioned, closed to
// buyers beyond what the program needs, and written so that sending a
// change twice changes nothing.
#include "server.h"

#include <gtest/gtest.h>

#include "team_server.h"

namespace {

using team_testing::Query;

team::ServerRow Row(const std::string& store, std::int32_t number, const std::string& title, std::int32_t copies = 1)
{
    team::ServerRow row;
    row.store = store;
    row.number = number;
    row.buyer = "张三";
    row.isbn = "9787111075851";
    row.title = title;
    row.publisher = "P";
    row.price = "22.00";
    row.copies = copies;
    return row;
}

std::string Revisions(const std::string& db)
{
    std::string all;
    for (const auto& r : Query("shelvo_admin", db, "SELECT revision FROM shelvo.purchases ORDER BY store, number"))
        all += r[0] + " ";
    return all;
}

TEST(TeamServer, TablesAreMadeOnceAndANewerVersionIsRefused)
{
    const std::string db = team_testing::FreshDatabase();
    // A buyer may not make them.
    try {
        team::Server buyer(team_testing::TeamConfig("buyer1", db, "张三"));
        ADD_FAILURE() << "a buyer made the tables";
    } catch (const team::ServerError& e) {
        EXPECT_TRUE(e.refused());
        EXPECT_NE(std::string(e.what()).find("无权建立"), std::string::npos) << e.what();
    }
    { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
    { team::Server again(team_testing::TeamConfig("buyer1", db, "张三")); }
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT version FROM shelvo.schema_version"),
              (std::vector<std::vector<std::string>>{{"2"}}));

    Query("shelvo_admin", db, "UPDATE shelvo.schema_version SET version = 3");
    try {
        team::Server newer(team_testing::TeamConfig("buyer1", db, "张三"));
        ADD_FAILURE() << "a newer version was used";
    } catch (const team::ServerError& e) {
        EXPECT_TRUE(e.refused());
        EXPECT_NE(std::string(e.what()).find("第3版"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases"),
              (std::vector<std::vector<std::string>>{{"0"}}));
}

TEST(TeamServer, ABuyerMayOnlyReadAndWritePurchases)
{
    const std::string db = team_testing::FreshDatabase();
    { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
    team::Server buyer(team_testing::TeamConfig("buyer1", db, "张三"));
    buyer.Write({Row("s1", 1, "A")});
    for (const char* sql : {"DROP TABLE shelvo.purchases", "ALTER TABLE shelvo.purchases ADD COLUMN x int",
                            "DELETE FROM shelvo.purchases", "TRUNCATE shelvo.purchases",
                            "UPDATE shelvo.schema_version SET version = 9", "CREATE TABLE shelvo.mine (x int)",
                            "DROP TRIGGER stamp ON shelvo.purchases", "CREATE SCHEMA other"}) {
        std::string error;
        Query("buyer1", db, sql, &error);
        EXPECT_NE(error, "") << sql << " was allowed";
    }
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases"),
              (std::vector<std::vector<std::string>>{{"1"}}));
}

TEST(TeamServer, SendingAChangeTwiceChangesNothing)
{
    const std::string db = team_testing::FreshDatabase();
    team::Server server(team_testing::TeamConfig("shelvo_admin", db, "管理员"));
    const std::vector<team::ServerRow> rows = {Row("s1", 1, "A"), Row("s1", 2, "B"), Row("s2", 1, "A")};
    server.Write(rows);
    const std::string first = Revisions(db);
    server.Write(rows);
    EXPECT_EQ(Revisions(db), first) << "the same content again";

    team::ServerRow changed = Row("s1", 2, "B", 5);
    server.Write({changed});
    EXPECT_NE(Revisions(db), first);
    const std::string second = Revisions(db);
    team::ServerRow gone = changed;
    gone.deleted = true;
    server.Write({gone});
    const std::string third = Revisions(db);
    server.Write({gone});
    EXPECT_EQ(Revisions(db), third) << "deleted twice";
    EXPECT_NE(third, second);

    const auto seen = server.ChangedSince(0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen.back().deleted);
    EXPECT_EQ(seen.back().number, 2);
    EXPECT_EQ(server.ChangedSince(seen.back().revision).size(), 0u);
    // Brought back: the same row, not a second one.
    server.Write({Row("s1", 2, "B", 5)});
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*), sum(copies) FROM shelvo.purchases WHERE NOT deleted"),
              (std::vector<std::vector<std::string>>{{"3", "7"}}));
}

TEST(TeamServer, TextsArriveByteForByte)
{
    const std::string db = team_testing::FreshDatabase();
    team::Server server(team_testing::TeamConfig("shelvo_admin", db, "管理员"));
    const std::string title = "O'Reilly \"引号\" \\反斜杠\\ '); DROP TABLE shelvo.purchases; -- ％＿_%{,}\"";
    server.Write({Row("s1", 1, title)});
    auto rows = server.ChangedSince(0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, title);
    // The name a row was sent with is not taken: the login's, until the
    // team's leader names it.
    EXPECT_EQ(rows[0].buyer, "shelvo_admin");
    team_testing::NameBuyers(db);
    server.Write({Row("s1", 1, title, 2)});
    rows = server.ChangedSince(rows[0].revision);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].buyer, "管理员");
}

}  // namespace

namespace {

// The server offers TLS: the program's connection takes it.
TEST(TeamServer, ConnectsOverTls)
{
    const std::string db = team_testing::FreshDatabase();
    team::Server server(team_testing::TeamConfig("shelvo_admin", db, "管理员"));
    EXPECT_EQ(Query("shelvo_admin", db,
                    "SELECT s.ssl FROM pg_stat_ssl s JOIN pg_stat_activity a USING (pid) "
                    "WHERE a.application_name = 'Shelvo' AND a.datname = current_database()"),
              (std::vector<std::vector<std::string>>{{"t"}}));
}

}  // namespace
