// team.ini: what is taken, and what is refused with which key named.
#include <gtest/gtest.h>

#include "team/config.h"
#include "test_support.h"

namespace {

// Each row is one team.ini and the single outcome it must have: a null complaint means the file is
// read and the two values are compared, a set one means ConfigError is thrown and its message is
// searched.
struct Case {
    const char* name;
    // Raw bytes, because some rows carry a BOM or text that is not UTF-8.
    std::string bytes;
    const char* server;     // expected, when read
    const char* buyer;
    // Only a fragment of the message, so the wording around it may change without breaking the
    // row.
    const char* complaint;  // expected in the message, when refused
};

TEST(TeamConfig, ReadsOrNamesTheKeyThatIsWrong)
{
    const std::string longName(1000, 'a');
    // In the second row the buyer=no under [other] must lose to the 李四 under [team], and the
    // blanks around both values must be gone.
    const Case cases[] = {
        {"plain", "[team]\nserver=host=127.0.0.1 port=5432 dbname=shelvo user=buyer1\nbuyer=张三\n",
         "host=127.0.0.1 port=5432 dbname=shelvo user=buyer1", "张三", nullptr},
        {"notepad's BOM, CRLF, blanks and comments",
         "\xef\xbb\xbf; the team\r\n[other]\r\nbuyer=no\r\n[team]\r\n  server = postgresql://buyer1@10.0.0.5/shelvo  \r\n"
         "# who\r\nbuyer = 李四 \r\n",
         "postgresql://buyer1@10.0.0.5/shelvo", "李四", nullptr},
        {"no server", "[team]\nbuyer=张三\n", nullptr, nullptr, "server"},
        {"server empty", "[team]\nserver=\nbuyer=张三\n", nullptr, nullptr, "server"},
        {"keys outside [team]", "server=host=x\nbuyer=张三\n", nullptr, nullptr, "server"},
        {"no buyer", "[team]\nserver=host=x\n", nullptr, nullptr, "buyer"},
        {"buyer empty", "[team]\nserver=host=x\nbuyer= \n", nullptr, nullptr, "buyer"},
        {"buyer only full-width blanks", "[team]\nserver=host=x\nbuyer=\xe3\x80\x80\xe3\x80\x80\n", nullptr, nullptr,
         "buyer（采购人姓名）是空的"},
        {"buyer of 1,000 characters", "[team]\nserver=host=x\nbuyer=" + longName + "\n", nullptr, nullptr,
         "buyer（采购人姓名）太长"},
        {"buyer beyond code page 936", "[team]\nserver=host=x\nbuyer=Ivan \xf0\x9f\x98\x80\n", nullptr, nullptr,
         "buyer"},
        {"not UTF-8", "[team]\nserver=host=x\nbuyer=\xd5\xc5\xc8\xfd\n", nullptr, nullptr, "UTF-8"},
        {"server libpq cannot parse", "[team]\nserver=host='x\nbuyer=张三\n", nullptr, nullptr, "server 不是有效的连接串"},
        {"password in the server", "[team]\nserver=host=x user=a password=secret\nbuyer=张三\n", nullptr, nullptr,
         "server 含有口令"},
        {"password in a URI", "[team]\nserver=postgresql://a:secret@x/db\nbuyer=张三\n", nullptr, nullptr,
         "server 含有口令"},
        {"key password in the server", "[team]\nserver=host=x sslpassword=secret\nbuyer=张三\n", nullptr, nullptr,
         "server 含有口令"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        const std::string path = dir.File("team.ini");
        testing_support::WriteBytes(path, c.bytes);
        try {
            const auto config = team::ReadConfig(path);
            // An empty result would mean no file was found. The ASSERT also guards the
            // dereferences below, and its failure ends the whole test, so later rows do not run.
            ASSERT_TRUE(config.has_value());
            EXPECT_EQ(c.complaint, nullptr) << "read, not refused";
            // Rows that expect a refusal leave this null, and a std::string must not be compared
            // with a null pointer.
            if (c.server) {
                EXPECT_EQ(config->server, c.server);
            }
            if (c.buyer) {
                EXPECT_EQ(config->buyer, c.buyer);
            }
        } catch (const team::ConfigError& e) {
            const std::string what = e.what();
            // Must come before the search below, since find() on a null pointer is undefined.
            ASSERT_NE(c.complaint, nullptr) << "refused: " << what;
            EXPECT_NE(what.find(c.complaint), std::string::npos) << what;
            EXPECT_NE(what.find(path), std::string::npos) << "the file is named: " << what;
        }
    }
}

// A missing file is an empty optional and no error: a ConfigError thrown here would fail the test.
TEST(TeamConfig, NoFileNoTeam)
{
    testing_support::TempDir dir;
    EXPECT_FALSE(team::ReadConfig(dir.File("team.ini")).has_value());
}

TEST(TeamConfig, StatusLineNamesHostAndDatabase)
{
    // Both forms libpq accepts are covered: port 5433 shows up in the label, while the URI, which
    // gives no port, yields host and database alone. The user appears in neither.
    EXPECT_EQ(team::ServerLabel({"host=10.0.0.5 port=5433 dbname=shelvo user=b", "x", ""}), "10.0.0.5:5433/shelvo");
    EXPECT_EQ(team::ServerLabel({"postgresql://b@fair.example/shelvo", "x", ""}), "fair.example/shelvo");
}

}  // namespace
