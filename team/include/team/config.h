// team.ini beside the store: which PostgreSQL server holds the team's
// selection and who this buyer is. UTF-8, INI:
//   [team]
//   server=host=... dbname=... user=...   (a libpq connection string or URI)
//   buyer=张三
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace team {

// What is wrong with team.ini, in Chinese, naming the file and the key
// (UTF-8).
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Config {
    std::string server;  // as written, UTF-8
    std::string buyer;   // UTF-8, trimmed
    // root.crt beside team.ini when there is one: the server's certificate
    // is then checked against it.
    std::string rootCertificate;
};

// True when the server is reached over a network, not a socket of this
// machine's.
bool OverNetwork(const Config& config);

// What the server string gave up of the connection's protection, for the
// status line (Chinese, UTF-8); empty when it gave up nothing.
std::string TlsWeakness(const Config& config);

// Longest buyer name taken, in characters.
inline constexpr std::size_t kMaxBuyerLength = 40;

// The settings of the file at `path`; nothing when there is no such file.
// A root.crt in its folder is taken as the team's certificate root.
// Raises ConfigError when it cannot be read, is no UTF-8, lacks a key or a
// key's value is unusable: a connection string libpq cannot parse or one
// holding a password (passwords belong in libpq's password file), a buyer
// name that is empty, too long, holds control characters or characters
// code page 936 cannot hold.
std::optional<Config> ReadConfig(const std::string& path);

// The server as the status line names it: host (or socket folder) and
// database, as far as the connection string tells them.
std::string ServerLabel(const Config& config);

}  // namespace team
