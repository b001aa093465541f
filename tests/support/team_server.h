// The throwaway server the team tests run against (pg_server.sh), and a
// fresh database on it for each test.
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "team/config.h"

namespace team_testing {

// The server's folder as this program names it: under Wine the Linux
// folder is on drive Z.
inline std::string HostPath(const std::string& linuxPath)
{
#ifdef _WIN32
    return "Z:" + linuxPath;
#else
    return linuxPath;
#endif
}

inline void SetEnvironment(const char* name, const std::string& value)
{
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// The settings in the server's folder (the build's SHELVO_TEST_SERVER)
// server.env; PGPASSFILE is set from them.
inline std::map<std::string, std::string> ServerSettings()
{
    const char* folder = SHELVO_TEST_SERVER;
    std::map<std::string, std::string> settings;
    std::ifstream file(HostPath(std::string(folder) + "/server.env"));
    for (std::string line; std::getline(file, line);)
        if (const auto eq = line.find('='); eq != std::string::npos) settings[line.substr(0, eq)] = line.substr(eq + 1);
    EXPECT_FALSE(settings["PORT"].empty()) << "no server in " << folder;
    SetEnvironment("PGPASSFILE", HostPath(settings["PGPASSFILE"]));
    return settings;
}

inline std::string Conninfo(const std::string& user, const std::string& database)
{
    return "host=127.0.0.1 port=" + ServerSettings()["PORT"] + " dbname=" + database + " user=" + user;
}

struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

// Runs `sql` as `user` on `database`; the rows, each a vector of cells.
// Fails the test (and returns nothing) when the server refuses.
inline std::vector<std::vector<std::string>> Query(const std::string& user, const std::string& database,
                                                   const std::string& sql, std::string* error = nullptr)
{
    std::unique_ptr<PGconn, ConnDeleter> conn(PQconnectdb((Conninfo(user, database) + " client_encoding=UTF8").c_str()));
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        ADD_FAILURE() << PQerrorMessage(conn.get());
        return {};
    }
    std::unique_ptr<PGresult, ResultDeleter> r(PQexec(conn.get(), sql.c_str()));
    const auto status = PQresultStatus(r.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        if (error) *error = PQresultErrorMessage(r.get());
        else ADD_FAILURE() << sql << ": " << PQresultErrorMessage(r.get());
        return {};
    }
    if (error) error->clear();
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < PQntuples(r.get()); ++i) {
        rows.emplace_back();
        for (int j = 0; j < PQnfields(r.get()); ++j) rows.back().push_back(PQgetvalue(r.get(), i, j));
    }
    return rows;
}

// A new empty database for the test now running, owned by the team's
// administrator; its tables are made by the first program to connect.
inline std::string FreshDatabase()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("t_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    name = name.substr(0, 60);
    Query("shelvo_admin", "postgres", "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    Query("shelvo_admin", "postgres", "CREATE DATABASE " + name + " OWNER shelvo_admin");
    return name;
}

// The names the team's leader gives the logins, as a test's buyers call
// themselves.
inline void NameBuyers(const std::string& database)
{
    Query("shelvo_admin", database,
          "INSERT INTO shelvo.buyers VALUES ('buyer1', '张三'), ('buyer2', '李四'), ('shelvo_admin', '管理员')");
}

inline team::Config TeamConfig(const std::string& user, const std::string& database, const std::string& buyer)
{
    return team::Config{Conninfo(user, database), buyer, ""};
}

}  // namespace team_testing
