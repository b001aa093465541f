// Stores linked to one team: what one buys, changes and deletes reaches the
// others with its buyer's name, and what was done while the server could
// not be reached is on it once it can, exactly once.
#include "team/client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "bookdata/selection_update.h"
#include "bookdata/utf8.h"
#include "server.h"
#include "team_server.h"
#include "test_support.h"

namespace {

using team_testing::Query;
using Rows = std::vector<std::vector<std::string>>;

// Waits up to 20 seconds for `done`.
bool Eventually(const std::function<bool()>& done)
{
    // The condition is tested before the clock, so one that already holds returns at once, and
    // each 20 ms sleep is followed by another look at it before the wait can give up. The steady
    // clock keeps a change of the system's time from stretching or cutting the wait.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A buyer's own folder with its store, linked to the team.
class Buyer {
public:
    // The store file has to exist before Connect, which hands its path and the id derived from it
    // to the client.
    explicit Buyer(const team::Config& config) : config_(config)
    {
        bookdata::CreateSelectionStore(Store());
        Connect(config_);
    }

    void Connect(const team::Config& config)
    {
        // The old client is destroyed before the new one is built. Assigning the new one straight
        // over it would leave two clients on the same store for a moment, since the right-hand
        // side is built first.
        client_.reset();
        // The id is asked for again at each connection. The tests that reconnect count on the same
        // folder giving the same id, or the purchases would turn up on the server as a second
        // store's.
        client_ = std::make_unique<team::Client>(config, Store(), team::StoreId(Store()), nullptr);
    }
    void Close() { client_.reset(); }

    // Returns the number the store gave the entry. With `replace` set to an earlier number, the
    // new entry takes that one's place and has a number of its own, so callers must keep the
    // returned value to change or delete it later. The title is given in UTF-8 and stored in GBK.
    std::int32_t Buy(const std::string& isbn, const std::string& title, double price, std::int32_t copies,
                     std::optional<std::int32_t> replace = bookdata::kNewEntry)
    {
        const std::int32_t n = bookdata::SaveSelectionEntry(Store(), dir_.File("sel_book.tmp"), isbn,
                                                            bookdata::Utf8ToGbk(title), "P", price, copies, replace);
        // After Close() there is no client to tell. The change is then in the store file alone,
        // and the next client has to find it there.
        if (client_) client_->StoreChanged();
        return n;
    }
    void Delete(std::int32_t number)
    {
        // As in Buy, the store is written first and the client told afterwards, so it reads the
        // finished change.
        bookdata::DeleteSelectionEntry(Store(), dir_.File("sel_book.tmp"), number);
        if (client_) client_->StoreChanged();
    }

    // Must not be called between Close() and the next Connect(), when there is no client to refer
    // to.
    team::Client& Link() { return *client_; }
    std::string Store() const { return dir_.File("sel_book.dat"); }
    std::string Id() const { return team::StoreId(Store()); }

    // "buyer isbn title copies" of the others' purchases, sorted.
    std::vector<std::string> Others() const
    {
        // Buyer and title arrive in GBK and are turned back into UTF-8, so they compare equal to
        // the literals in the tests. Sorting makes the result independent of the order in which
        // purchases were heard.
        std::vector<std::string> all;
        const auto others = client_->Others();
        for (const team::Purchase& p : *others)
            all.push_back(bookdata::GbkToUtf8(p.buyer) + " " + p.isbn + " " + bookdata::GbkToUtf8(p.title) + " " +
                          std::to_string(p.copies));
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    // Declared before the client and therefore destroyed after it: the folder is removed only once
    // the client working in it is gone.
    testing_support::TempDir dir_;
    team::Config config_;
    std::unique_ptr<team::Client> client_;
};

// "number isbn title copies" of the live rows of `store` on the server.
Rows OnServer(const std::string& db, const std::string& store)
{
    // Reads the table directly as the administrator, past any client. Each row has five cells with
    // the buyer last, and the order by number lets a test compare with a literal list. Deleted
    // purchases remain in the table as flagged rows, which this leaves out.
    return Query("shelvo_admin", db,
                 "SELECT number::text, isbn, title, copies::text, buyer FROM shelvo.purchases "
                 "WHERE NOT deleted AND store = '" + store + "' ORDER BY number");
}

// Call this after FreshDatabase and before any buyer connects. The administrator's short
// connection makes the tables, and only then can the names be inserted into shelvo.buyers.
void MakeTables(const std::string& db)
{
    { team::Server admin(team_testing::TeamConfig("shelvo_admin", db, "管理员")); }
    team_testing::NameBuyers(db);
}

TEST(TeamClient, EveryChangeReachesTheOtherStoresWithItsBuyer)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    Buyer zhang(team_testing::TeamConfig("buyer1", db, "张三")), li(team_testing::TeamConfig("buyer2", db, "李四"));
    // Both links are up before anything is bought, so the purchases below travel over live
    // connections and are not simply picked up at the first connect.
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Current().state == team::LinkState::Connected; }));
    ASSERT_TRUE(Eventually([&] { return li.Link().Current().state == team::LinkState::Connected; }));

    const std::int32_t first = zhang.Buy("9787111075851", "数据结构", 22, 2);
    // Holds characters with a meaning of their own along the way: quotes and backslashes in SQL, %
    // and _ in patterns, and ^, which in pairs separates the fields of a store line.
    const std::string quoted = "O'Reilly \"引号\" \\反斜杠\\ ^ %_";
    zhang.Buy("9787000010000", quoted, 35, 1);
    li.Buy("9787111075851", "数据结构", 22, 1);  // the same book at once
    // Listed in the order Others() sorts them, by ISBN for the same buyer, not in the order they
    // were bought.
    const std::vector<std::string> bothOfZhang = {"张三 9787000010000 " + quoted + " 1",
                                                  "张三 9787111075851 数据结构 2"};
    EXPECT_TRUE(Eventually([&] { return li.Others() == bothOfZhang; })) << testing::PrintToString(li.Others());
    EXPECT_TRUE(Eventually([&] { return zhang.Others() == std::vector<std::string>{"李四 9787111075851 数据结构 1"}; }));

    // A change is stored under a new number.
    const std::int32_t changed = zhang.Buy("9787111075851", "数据结构", 22, 5, first);
    EXPECT_TRUE(Eventually([&] { return li.Others().back() == "张三 9787111075851 数据结构 5"; }));
    // The check before this would pass even if the replaced purchase were still there, because
    // "... 5" sorts after "... 2" and is last either way. Only the size shows that the old one has
    // gone.
    EXPECT_EQ(li.Others().size(), 2u);
    zhang.Delete(changed);
    EXPECT_TRUE(Eventually([&] {
        return li.Others() == std::vector<std::string>{"张三 9787000010000 " + quoted + " 1"};
    }));
    // The other buyer's view says nothing about whether this client has finished, so wait for
    // Sent() before reading the table.
    EXPECT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    // Of the three numbers used, 1 was replaced and its replacement deleted, which leaves number
    // 2.
    EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"2", "9787000010000", quoted, "1", "张三"}}));
}

TEST(TeamClient, ChangesMadeWhileClosedAndOfflineAreSentOnce)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    // Nothing listens on this port.
    const team::Config nowhere{"host=127.0.0.1 port=1 dbname=" + db + " user=buyer1 connect_timeout=2", "张三", ""};
    Buyer zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    zhang.Buy("9787111075851", "A", 10, 1);
    const std::int32_t second = zhang.Buy("9787111075852", "B", 10, 1);
    // Purchases 1 and 2 must be on the server before the link is cut. The later change and
    // deletion then concern rows the server already holds.
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));

    // Same folder and so the same store and id; only the server's address differs.
    zhang.Connect(nowhere);
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Current().state == team::LinkState::Offline; }));
    EXPECT_NE(zhang.Link().Current().why.find("连不上团队服务器"), std::string::npos) << zhang.Link().Current().why;
    zhang.Buy("9787111075853", "C", 10, 3);
    // Replaces number 2 while the server still shows it as live, so the next connection has to
    // bring both the new row and the withdrawal of the old one.
    const std::int32_t changed = zhang.Buy("9787111075852", "B", 10, 4, second);
    zhang.Close();  // the program closed while offline
    // No client exists now, so nobody is told of this deletion. It can reach the server only by
    // comparing the store with what was sent before.
    zhang.Delete(1);

    zhang.Connect(team_testing::TeamConfig("buyer1", db, "张三"));
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"3", "9787111075853", "C", "3", "张三"},
                                              {std::to_string(changed), "9787111075852", "B", "4", "张三"}}));
    // Connected again and again: nothing counted twice.
    zhang.Connect(team_testing::TeamConfig("buyer1", db, "张三"));
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    // Counts the deleted rows too. Four purchases were ever made: A, B, C and the changed B. A was
    // deleted and the first B replaced, which gives 4 and 2; a purchase sent again under another
    // number would raise the first count.
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*), count(*) FILTER (WHERE deleted) FROM shelvo.purchases"),
              (Rows{{"4", "2"}}));
}

TEST(TeamClient, AServerThatWillNotServeIsSaidWhy)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    testing_support::TempDir dir;
    // Writes a password file and returns its path. Outside Windows libpq ignores such a file when
    // group or others have access to it, so it is made private to the owner unless the case is
    // about exactly that.
    const auto passwords = [&](const std::string& name, const std::string& text, bool loose = false) {
        const std::string file = dir.File(name);
        testing_support::WriteBytes(file, text);
        using std::filesystem::perms;
        std::filesystem::permissions(std::filesystem::u8path(file),
                                     loose ? perms::owner_read | perms::owner_write | perms::group_read | perms::others_read
                                           : perms::owner_read | perms::owner_write);
        return file;
    };
    // Asking for the settings also points PGPASSFILE at the server's own file; the path is kept
    // for the cases that need the right passwords and for the end of the test.
    const std::string right = team_testing::HostPath(team_testing::ServerSettings()["PGPASSFILE"]);
    struct Case {
        const char* name;
        team::Config config;
        std::string passwordFile;
        team::LinkState state;
        std::vector<std::string> words;
    };
    // Every configuration is built here, before the loop. TeamConfig reads the server's settings
    // and thereby resets PGPASSFILE, so building one after the loop has set the variable would
    // undo the case's password file.
    std::vector<Case> cases = {
        {"a wrong password", team_testing::TeamConfig("buyer1", db, "张三"),
         passwords("wrong", "*:*:*:buyer1:not-the-password\n"), team::LinkState::Refused, {"口令不对", "buyer1"}},
        {"no password file", team_testing::TeamConfig("buyer1", db, "张三"), dir.File("missing"),
         team::LinkState::Refused, {"缺少口令文件", "missing"}},
        {"no line for the login", team_testing::TeamConfig("nobody", db, "张三"), right, team::LinkState::Refused,
         {"口令文件中没有数据库用户“nobody”的口令"}},
        {"no such database", team_testing::TeamConfig("buyer1", "no_such_db", "张三"), right,
         team::LinkState::Refused, {"没有此数据库或用户", "no_such_db"}},
        {"nothing listening", {"host=127.0.0.1 port=1 dbname=" + db + " user=buyer1", "张三", ""}, right,
         team::LinkState::Offline, {"连不上团队服务器"}},
    };
#ifndef _WIN32
    // Left out on Windows, where libpq does not check who may read the password file.
    cases.push_back({"a password file others can read", team_testing::TeamConfig("buyer1", db, "张三"),
                     passwords("loose", "*:*:*:buyer1:buyer1-secret\n", true), team::LinkState::Refused,
                     {"别人也能读", "chmod 600"}});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be set before the client is made, since libpq looks the variable up when it
        // connects.
        team_testing::SetEnvironment("PGPASSFILE", c.passwordFile);
        testing_support::TempDir store;
        team::Client client(c.config, store.File("sel_book.dat"), "0123456789abcdef0123456789abcdef", nullptr);
        // Waits only for the first attempt to end, whichever way it does. The state is compared
        // afterwards, so a wrong outcome is reported with its reason and not as a timeout.
        ASSERT_TRUE(Eventually([&] { return client.Current().state != team::LinkState::Connecting; }));
        // A server that cannot be reached is Offline; one that can be reached but gives this login
        // no access, or a login lacking a usable password, is Refused.
        EXPECT_EQ(client.Current().state, c.state) << client.Current().why;
        for (const std::string& word : c.words)
            EXPECT_NE(client.Current().why.find(word), std::string::npos) << client.Current().why;
    }
    // The environment belongs to the whole process, so the last case's file must not stay set for
    // the tests that follow.
    team_testing::SetEnvironment("PGPASSFILE", right);
}

// A login the server refuses is tried again after 3 s, then 6, 12, ... up
// to a minute, not every few seconds all day.
TEST(TeamClient, ARefusedLoginIsTriedLessAndLessOften)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    testing_support::TempDir dir;
    const std::string wrong = dir.File("pgpass");
    testing_support::WriteBytes(wrong, "*:*:*:outsider:not-the-password\n");
    std::filesystem::permissions(std::filesystem::u8path(wrong),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string log = team_testing::HostPath(std::string(SHELVO_TEST_SERVER) + "/server.log");
    // Counts the server's refusals of this login by reading the whole log afresh each time.
    // Stepping `at` past the start of each match makes the next search find the following one.
    const auto refusals = [&] {
        const std::string text = testing_support::ReadBytes(log);
        std::size_t count = 0;
        for (std::size_t at = 0; (at = text.find("authentication failed for user \"outsider\"", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    // The log is the server's and may hold refusals from earlier runs, so only the difference from
    // this count matters.
    const std::size_t before = refusals();
    // Built before PGPASSFILE is set to the wrong file, because TeamConfig sets that variable back
    // to the server's own.
    const team::Config outsider = team_testing::TeamConfig("outsider", db, "张三");
    team_testing::SetEnvironment("PGPASSFILE", wrong);
    {
        // The inner scope ends the client before the log is read again, so no further attempt can
        // slip in during the count.
        testing_support::TempDir store;
        team::Client client(outsider, store.File("sel_book.dat"), "0123456789abcdef0123456789abcdef", nullptr);
        // With waits of 3 and then 6 seconds the attempts fall at 0, 3 and 9 seconds, and the next
        // would be at 21. A fixed wait of 3 seconds would make at least four in this time and
        // break the upper bound below.
        std::this_thread::sleep_for(std::chrono::seconds(12));
    }
    // Called for its side effect: it points PGPASSFILE at the server's own file again.
    team_testing::ServerSettings();
    const std::size_t tried = refusals() - before;
    EXPECT_GE(tried, 2u);
    EXPECT_LE(tried, 3u) << "tried at 0, 3 and 9 seconds at most";
}

}  // namespace

namespace {

// A folder copied with its team.id to a colleague's laptop must not take
// over the first buyer's purchases; a team.id that holds no id is not
// silently replaced by a new one (which would send the store twice).
TEST(TeamClient, AStoreIdIsNotTakenOver)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    Buyer zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    zhang.Buy("9787111075851", "A", 10, 1);
    // The purchase must be on the server before the copy connects, so that the store already
    // belongs to the first buyer there.
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    zhang.Close();

    testing_support::TempDir copy;
    bookdata::CreateSelectionStore(copy.File("sel_book.dat"));
    // The copied folder carries the first buyer's id, while the client below logs in as the second
    // buyer.
    testing_support::WriteBytes(copy.File("team.id"), zhang.Id() + "\r\n");
    team::Client li(team_testing::TeamConfig("buyer2", db, "李四"), copy.File("sel_book.dat"), zhang.Id(), nullptr);
    ASSERT_TRUE(Eventually([&] { return li.Current().state == team::LinkState::Refused; }));
    EXPECT_NE(li.Current().why.find("team.id"), std::string::npos) << li.Current().why;
    EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"1", "9787111075851", "A", "1", "张三"}}));
    // Nor by hand: the server lets a buyer write only the rows it wrote,
    // and add none to another's store.
    std::string error;
    // Passing `error` keeps a refusal from failing the test. Whether this UPDATE is refused or
    // merely matches no rows is left open: Query clears or overwrites `error` on the next call, so
    // the check after the INSERT concerns the INSERT alone, and the table itself shows that
    // nothing was changed.
    Query("buyer2", db, "UPDATE shelvo.purchases SET deleted = true", &error);
    Query("buyer2", db,
          "INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id) "
          "VALUES ('" + zhang.Id() + "', 2, 'x', 'FAKE', 'F', 'P', '1.00', 1, 'c')", &error);
    EXPECT_NE(error, "");
    EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"1", "9787111075851", "A", "1", "张三"}})) << error;

    // The tables' owner, whom those rules do not bind, linked to the store
    // before its buyer wrote more: refused at its first write.
    testing_support::TempDir leader;
    bookdata::CreateSelectionStore(leader.File("sel_book.dat"));
    // Gives the leader's store a purchase of its own to send; a client with nothing to write would
    // not put the refusal to the test. As the first entry of a new store it is also number 1, the
    // number the buyer's row has.
    bookdata::SaveSelectionEntry(leader.File("sel_book.dat"), leader.File("sel_book.tmp"), "L", "L", "P", 1, 1,
                                 bookdata::kNewEntry);
    team::Client admin(team_testing::TeamConfig("shelvo_admin", db, "管理员"), leader.File("sel_book.dat"), zhang.Id(),
                       nullptr);
    ASSERT_TRUE(Eventually([&] { return admin.Current().state == team::LinkState::Refused; }));
    EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"1", "9787111075851", "A", "1", "张三"}}));

    testing_support::WriteBytes(copy.File("team.id"), "garbage\r\n");
    // An unreadable id is an error for the caller, and the file has to keep its bytes, as the next
    // check shows.
    EXPECT_THROW(team::StoreId(copy.File("sel_book.dat")), team::ConfigError);
    EXPECT_EQ(testing_support::ReadBytes(copy.File("team.id")), "garbage\r\n");
}

// A store line the program cannot read stops the sending and says so;
// mended, everything is sent.
TEST(TeamClient, ABrokenStoreIsSaidAndSentOnceMended)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    Buyer zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    zhang.Buy("9787111075851", "A", 10, 1);
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    // The exact bytes are kept so that the store can be put back after each broken version.
    const std::string good = testing_support::ReadBytes(zhang.Store());
    // A line cut short is no purchase deleted either.
    for (const char* broken : {"abc^^X^^Broken^^P^^1.00^^1", "1^^9787111075851^^A"}) {
        SCOPED_TRACE(broken);
        // Keeps the store's first line, up to and including its line break, and puts the broken
        // line in place of whatever followed.
        testing_support::WriteBytes(zhang.Store(), good.substr(0, good.find('\n') + 1) + broken + "\r\n");
        // The file was written behind the client's back, so it has to be told to read it again.
        zhang.Link().StoreChanged();
        ASSERT_TRUE(Eventually([&] { return zhang.Link().Current().state == team::LinkState::Refused; }));
        EXPECT_NE(zhang.Link().Current().why.find("读不懂的记录"), std::string::npos) << zhang.Link().Current().why;
        // Purchase 1 is still live on the server: a store that cannot be read must not be taken
        // for one whose purchases were deleted.
        EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"1", "9787111075851", "A", "1", "张三"}}));
        testing_support::WriteBytes(zhang.Store(), good);
        zhang.Link().StoreChanged();
        // Recovery is awaited inside the loop, so the next broken line starts from a working link
        // and its Refused state cannot be left over from this one.
        ASSERT_TRUE(Eventually([&] { return zhang.Link().Current().state == team::LinkState::Connected; }));
    }

    // The fields are number, ISBN, title, publisher, price and copies. The number skips from 1 to
    // 7, and the server is expected to hold it as written.
    testing_support::WriteBytes(zhang.Store(), good + "7^^X^^Mended^^P^^1.00^^1\r\n");
    zhang.Link().StoreChanged();
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    EXPECT_EQ(zhang.Link().Current().state, team::LinkState::Connected);
    EXPECT_EQ(OnServer(db, zhang.Id()),
              (Rows{{"1", "9787111075851", "A", "1", "张三"}, {"7", "X", "Mended", "1", "张三"}}));
}

}  // namespace

namespace {

// A purchase the team's tables would refuse (copies or a price no purchase
// has) stays on the laptop, and the status says so. A change is a new
// purchase: the one it replaced leaves the team as on the laptop.
TEST(TeamClient, PurchasesTheTeamWouldRefuseStayOnTheLaptopAndAreSaid)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    Buyer zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    // Accepted as number 1, so that the change below replaces something the team already has.
    const std::int32_t first = zhang.Buy("9787111075851", "A", 10, 2);
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    zhang.Buy("9787111075852", "B", 10, 20000);
    zhang.Buy("9787111075853", "C", 123456, 1);
    // One copy more than the 9999 accepted at the end of the test. Number 1 is withdrawn from the
    // team even though its replacement is held back.
    zhang.Buy("9787111075851", "A", 10, 10000, first);
    // Sent() becomes true although three purchases stay behind: those held back do not count as
    // waiting, or this would never end.
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    EXPECT_EQ(zhang.Link().Current().state, team::LinkState::Connected);
    // The three are the 20000 copies, the price of 123456 and the change to 10000 copies.
    EXPECT_NE(zhang.Link().Current().why.find("本机有3条选购不合团队的要求，未发给团队"), std::string::npos)
        << zhang.Link().Current().why;
    EXPECT_EQ(OnServer(db, zhang.Id()), Rows{});
    // The highest number of copies shown to pass. It gets number 5 because the three held back
    // have used 2, 3 and 4 in the store, and it goes out while they remain there.
    zhang.Buy("9787111075854", "D", 10, 9999);
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    EXPECT_EQ(OnServer(db, zhang.Id()), (Rows{{"5", "9787111075854", "D", "9999", "张三"}}));
}

}  // namespace

namespace {

// The team's selection is heard in pages: every purchase arrives, however
// many there are.
TEST(TeamClient, ALargeSelectionIsHeardWhole)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    // Written straight into the tables before the buyer connects, so the client's first hearing
    // has to bring them all. Each row gets an ISBN of its own, I1 to I12001.
    Query("shelvo_admin", db,
          "INSERT INTO shelvo.stores VALUES ('many', 'buyer2');"
          "INSERT INTO shelvo.purchases (store, number, buyer, isbn, title, publisher, price, copies, change_id, owner) "
          "SELECT 'many', g, '李四', 'I' || g, 'T', 'P', '1.00', 1, 'c', 'buyer2' FROM generate_series(1, 12001) g");
    Buyer zhang(team_testing::TeamConfig("buyer1", db, "张三"));
    // Others() is read right after this without another wait, so the test also relies on Sent()
    // not being true before the team's selection has been heard.
    ASSERT_TRUE(Eventually([&] { return zhang.Link().Sent(); }));
    const auto others = zhang.Link().Others();
    ASSERT_EQ(others->size(), 12001u);
    // The size alone could hide a page heard twice and another missed. 12001 different ISBNs rule
    // that out.
    std::set<std::string> isbns;
    for (const team::Purchase& p : *others) isbns.insert(p.isbn);
    EXPECT_EQ(isbns.size(), 12001u);
}

}  // namespace

namespace {

// A folder copied elsewhere with its team.id: the copy that starts takes
// the store over and the original is told so, instead of the two writing
// their own purchases over each other's every few seconds.
TEST(TeamClient, ACopiedFolderIsToldAndDoesNotFightTheOriginal)
{
    const std::string db = team_testing::FreshDatabase();
    MakeTables(db);
    const team::Config config = team_testing::TeamConfig("buyer1", db, "张三");
    testing_support::TempDir original, copy;
    // Writes to the store file only. A client already running on the folder has to be told with
    // StoreChanged(), while one linked later reads the purchase when it starts.
    const auto buy = [](const testing_support::TempDir& dir, const std::string& isbn) {
        bookdata::SaveSelectionEntry(dir.File("sel_book.dat"), dir.File("sel_book.tmp"), isbn, "T", "P", 1, 1,
                                     bookdata::kNewEntry);
    };
    const auto link = [&](const testing_support::TempDir& dir) {
        return std::make_unique<team::Client>(config, dir.File("sel_book.dat"), team::StoreId(dir.File("sel_book.dat")),
                                              nullptr);
    };
    bookdata::CreateSelectionStore(original.File("sel_book.dat"));
    buy(original, "X");
    auto first = link(original);
    ASSERT_TRUE(Eventually([&] { return first->Sent(); }));
    const std::string store = team::StoreId(original.File("sel_book.dat"));

    // Both files are copied, so the copy has the same purchases and also presents itself to the
    // server under the same id.
    for (const char* file : {"sel_book.dat", "team.id"})
        std::filesystem::copy_file(std::filesystem::u8path(original.File(file)), std::filesystem::u8path(copy.File(file)));
    buy(copy, "Y");
    auto second = link(copy);
    ASSERT_TRUE(Eventually([&] { return second->Sent(); })) << second->Current().why;

    // Z takes number 2 in the original, the number Y already has in the copy. Both would claim the
    // same row on the server.
    buy(original, "Z");
    first->StoreChanged();
    ASSERT_TRUE(Eventually([&] { return first->Current().state == team::LinkState::Refused; }));
    EXPECT_NE(first->Current().why.find("另一个文件夹"), std::string::npos) << first->Current().why;
    // Row 2 is still the copy's Y, and X, which both folders hold, is there once.
    const Rows both = {{"1", "X", "T", "1", "张三"}, {"2", "Y", "T", "1", "张三"}};
    EXPECT_EQ(OnServer(db, store), both);
    // Started again, the original is still told, and nothing flips.
    first = link(original);
    ASSERT_TRUE(Eventually([&] { return first->Current().state == team::LinkState::Refused; }));
    second->StoreChanged();
    // Eventually() can wait for something to happen but not for nothing to happen, so a fixed
    // pause gives a stray write time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(OnServer(db, store), both);
    // OnServer leaves out deleted rows, so this looks for them separately: neither folder may have
    // withdrawn a purchase it lacks but the other holds.
    EXPECT_EQ(Query("shelvo_admin", db, "SELECT count(*) FROM shelvo.purchases WHERE deleted"), (Rows{{"0"}}));
    // The copy started again where it is goes on as before.
    second = link(copy);
    buy(copy, "W");
    second->StoreChanged();
    ASSERT_TRUE(Eventually([&] { return second->Sent(); })) << second->Current().why;
    // X, Y and now W: the restart in the same folder was not taken for yet another copy.
    EXPECT_EQ(OnServer(db, store).size(), 3u);
}

}  // namespace
