/*
 * Turns the team settings file into a checked Config and answers questions about its connection
 * string. ReadConfig collects `server` and `buyer` from the [team] section and returns them once
 * CheckServer and CheckBuyer have passed both; a fault found on the way is raised through Problem,
 * which puts the file's name in front of the message. OverNetwork, TlsWeakness and ServerLabel
 * take a finished Config and let libpq parse the string again at each call, so they keep no state
 * and agree with libpq on quoting and on the URI form.
 */
#include "team/config.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/textfile.h"
#include "bookdata/utf8.h"

namespace team {

namespace {

// Strips spaces and tabs only, at both ends: " a b\t" has its first other character at 1 and its
// last at 3, so 3 characters, "a b", are kept. A string of nothing but blanks gives an empty one.
std::string Trimmed(std::string s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The number of characters of valid UTF-8 `text`; nothing when it is no
// UTF-8.
std::optional<std::size_t> Utf8Length(std::string_view text)
{
    std::size_t count = 0;
    // `count` goes up once per character in the loop header, while the body moves `i` on by that
    // character's bytes.
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte tells the length. 0x80 to 0xc1 (continuation bytes and leads of overlong
        // pairs) and 0xf5 upwards can start no character and give 0. For 中 (e4 b8 ad) the lead e4
        // gives 3, so three bytes count as one character.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xc2 && lead < 0xe0 ? 2 : lead >= 0xe0 && lead < 0xf0 ? 3
                                                     : lead >= 0xf0 && lead < 0xf5 ? 4 : 0;
        // Checked before the continuation bytes are read, so that text[i + k] stays inside a text
        // cut off in mid-character.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return std::nullopt;
        i += length;
    }
    return count;
}

class Problem {
public:
    explicit Problem(const std::string& path) : file_("团队设置文件“" + path + "”") {}
    // Being noreturn, it lets the checks carry on without an else: CheckBuyer reads *length right
    // after the branch that raises.
    [[noreturn]] void Raise(const std::string& what) const { throw ConfigError(file_ + what); }

private:
    std::string file_;
};

// Refuses a string libpq cannot parse, or one that carries a password in either the key=value or
// the URI form. A password key with an empty value passes.
void CheckServer(const Problem& problem, const std::string& server)
{
    char* error = nullptr;
    // Null means a syntax error, with `error` set, or memory running out, with `error` left null;
    // hence the fallback text below.
    PQconninfoOption* options = PQconninfoParse(server.c_str(), &error);
    if (!options) {
        std::string why = error ? error : "内存不足";
        // `why` is already a copy, so libpq's buffer can go before Raise throws.
        PQfreemem(error);
        while (!why.empty() && why.back() == '\n') why.pop_back();
        problem.Raise("中 [team] 的 server 不是有效的连接串：" + why);
    }
    bool password = false;
    // libpq lists each option it knows, with a null `val` for those the string does not set, and
    // ends the array with a null keyword.
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if ((std::string_view(o->keyword) == "password" || std::string_view(o->keyword) == "sslpassword") && o->val &&
            *o->val)
            password = true;
    // Freed before the check below, because Raise leaves by an exception and nothing else would
    // release the array.
    PQconninfoFree(options);
    if (password)
        problem.Raise("中 [team] 的 server 含有口令。口令不要写在这里，请写入 PostgreSQL 的口令文件"
                      "（Linux：~/.pgpass；Windows：%APPDATA%\\postgresql\\pgpass.conf）");
}

void CheckBuyer(const Problem& problem, const std::string& buyer)
{
    // A copy for the emptiness test alone; the name itself keeps its spaces.
    std::string visible = buyer;
    // Trimmed knows only ASCII blanks, so the three-byte ideographic space is cut out first,
    // wherever it stands.
    for (std::size_t at; (at = visible.find("\xe3\x80\x80")) != std::string::npos;) visible.erase(at, 3);  // 全角空格
    if (Trimmed(visible).empty()) problem.Raise("中 [team] 的 buyer（采购人姓名）是空的");
    // The limit is in characters, not bytes: 张三 is 6 bytes but counts as 2.
    const std::optional<std::size_t> length = Utf8Length(buyer);
    if (!length) problem.Raise("不是 UTF-8 文本（请用 UTF-8 保存）");
    if (*length > kMaxBuyerLength)
        problem.Raise("中 [team] 的 buyer（采购人姓名）太长：最多" + std::to_string(kMaxBuyerLength) + "个字");
    // Looking at single bytes is enough, since every byte of a multi-byte UTF-8 character is 0x80
    // or more. The cast matters where char is signed: such bytes would be negative and pass for
    // control characters.
    for (const char c : buyer)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            problem.Raise("中 [team] 的 buyer（采购人姓名）含有控制字符");
    // Only the count of replaced characters is wanted; the converted text is dropped.
    std::size_t replaced = 0;
    bookdata::Utf8ToGbk(buyer, &replaced);
    if (replaced > 0) problem.Raise("中 [team] 的 buyer（采购人姓名）含有简体中文 Windows 无法显示的字符");
}

}  // namespace

namespace {

// The value of each of `keys` the server string sets ("" when it sets none).
std::vector<std::string> Settings(const Config& config, const std::vector<std::string_view>& keys)
{
    // Runs parallel to `keys`, so callers pick values by the order in which they asked. A string
    // that cannot be parsed looks like one that sets nothing.
    std::vector<std::string> found(keys.size());
    PQconninfoOption* options = PQconninfoParse(config.server.c_str(), nullptr);
    if (!options) return found;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == o->keyword && o->val) found[i] = o->val;
    // The values were copied into std::string above and outlive the array.
    PQconninfoFree(options);
    return found;
}

}  // namespace

// Server's constructor asks this to decide whether to add its TLS and channel binding defaults, so
// a doubtful case is answered with true. The string is looked at first, then the environment.
bool OverNetwork(const Config& config)
{
    const auto found = Settings(config, {"host", "hostaddr", "service"});
    const auto environment = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    // What libpq takes from its environment or a service file counts: only
    // a socket named in the string itself, or no host at all anywhere, is
    // taken for this machine's socket.
    const std::string host = found[0].empty() ? environment("PGHOST") : found[0];
    if (!found[1].empty() || !environment("PGHOSTADDR").empty()) return true;
    // The service file is not opened here and may name a remote host. PGHOST does not rule that
    // out, since libpq lets a service's settings go before the environment; only a host in the
    // string does.
    if (found[0].empty() && (!found[2].empty() || !environment("PGSERVICE").empty())) return true;
#ifdef _WIN32
    // Without a host libpq uses TCP to localhost on Windows, not a socket. A leading '/' is a
    // socket directory, '@' an abstract socket.
    return host.empty() || (host[0] != '/' && host[0] != '@');
#else
    // Several hosts count as a network unless all are sockets.
    if (host.empty()) return false;
    // For "/tmp,db1" the first piece is 0 to 4, a socket, and the second 5 to 8, a network host,
    // so the answer is true. std::min turns "no further comma" into the end of the string, and
    // start = end + 1 then ends the loop.
    for (std::size_t start = 0; start <= host.size();) {
        const auto end = std::min(host.find(',', start), host.size());
        if (end > start && host[start] != '/' && host[start] != '@') return true;
        start = end + 1;
    }
    return false;
#endif
}

// Returns a phrase for the user, or an empty string when there is nothing to warn of. It has to
// follow the defaults in Server's constructor: a setting missing from the string means what is
// filled in there, not libpq's own default.
std::string TlsWeakness(const Config& config)
{
    if (!OverNetwork(config)) return {};
    const auto found = Settings(config, {"sslmode", "channel_binding"});
    const std::string &mode = found[0], &binding = found[1];
    if (mode == "disable" || mode == "allow" || mode == "prefer") return "连接未必加密，可被窃听和篡改";
    // With no sslmode in the string, Server uses verify-full when there is a root certificate and
    // "require" otherwise, so only the first counts as verified.
    const bool verified = mode == "verify-full" || (mode.empty() && !config.rootCertificate.empty());
    // An empty `binding` is no weakness, because Server then asks for "require". For example,
    // sslmode=require with channel_binding=disable gets this warning, but sslmode=verify-full with
    // it does not.
    if ((binding == "disable" || binding == "prefer") && !verified) return "未核对服务器，可被冒充";
    return {};
}

// Builds host:port/dbname from the string alone: "host=db1 port=5433 dbname=shelvo user=a" gives
// "db1:5433/shelvo". Parts not set are left out, and the environment is not consulted.
std::string ServerLabel(const Config& config)
{
    PQconninfoOption* options = PQconninfoParse(config.server.c_str(), nullptr);
    if (!options) return config.server;
    std::string host, port, dbname;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        const std::string_view key = o->keyword;
        const std::string value = o->val ? o->val : "";
        // `host` wins over `hostaddr` in whichever order libpq lists them: hostaddr fills only an
        // empty label, while host overwrites it.
        if ((key == "host" || (key == "hostaddr" && host.empty())) && !value.empty()) host = value;
        if (key == "port") port = value;
        if (key == "dbname") dbname = value;
    }
    PQconninfoFree(options);
    std::string label = host.empty() ? "localhost" : host;
    if (!port.empty()) label += ":" + port;
    if (!dbname.empty()) label += "/" + dbname;
    return label;
}

// No file gives nullopt, meaning no team is set up; a file that is there but unreadable,
// incomplete or wrong raises instead.
std::optional<Config> ReadConfig(const std::string& path)
{
    if (!bookdata::FileExists(path)) return std::nullopt;
    const Problem problem(path);
    // Optional, so that a missing buyer line and an empty "buyer=" get different messages; for the
    // server both count as missing.
    std::optional<std::string> server, buyer;
    try {
        bookdata::TextReader file(path);
        std::string section;
        bool first = true;
        while (!file.Eof()) {
            std::string line = file.ReadLine();
            // Has to come before the trimming and the section test, or a "[team]" on the first
            // line would not begin with '['.
            if (first && line.rfind("\xef\xbb\xbf", 0) == 0) line.erase(0, 3);  // Notepad's byte order mark
            first = false;
            if (!Utf8Length(line)) problem.Raise("不是 UTF-8 文本（请用 UTF-8 保存）");
            line = Trimmed(line);
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            if (line.front() == '[' && line.back() == ']') {
                section = Trimmed(line.substr(1, line.size() - 2));
                continue;
            }
            // Split at the first '=' only, because the connection string has its own: "server =
            // host=db1 dbname=x" gives the value "host=db1 dbname=x".
            const auto equals = line.find('=');
            // Other sections and lines without '=' are skipped without an error.
            if (section != "team" || equals == std::string::npos) continue;
            const std::string key = Trimmed(line.substr(0, equals)), value = Trimmed(line.substr(equals + 1));
            // When a key is repeated, the last line wins.
            if (key == "server") server = value;
            if (key == "buyer") buyer = value;
        }
    } catch (const bookdata::Error& e) {
        problem.Raise(std::string("读不出：") + e.what());
    }
    if (!server || server->empty())
        problem.Raise("中缺少 [team] 的 server（团队服务器的连接串，如 host=192.168.1.10 dbname=shelvo user=buyer1）");
    if (!buyer) problem.Raise("中缺少 [team] 的 buyer（采购人姓名）");
    CheckServer(problem, *server);
    CheckBuyer(problem, *buyer);
    // Looked for beside the settings file: "conf/team.ini" gives "conf/root.crt". Without a
    // separator npos + 1 wraps to 0, which leaves plain "root.crt".
    const std::string root = path.substr(0, path.find_last_of("/\\") + 1) + "root.crt";
    // An empty rootCertificate stands for no such file, and Server then does not verify the
    // certificate by default.
    return Config{*server, *buyer, bookdata::FileExists(root) ? root : std::string()};
}

}  // namespace team
