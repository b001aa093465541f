#include "team/client.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection.h"
#include "bookdata/selection_update.h"
#include "bookdata/text.h"
#include "bookdata/textfile.h"
#include "bookdata/utf8.h"
#include "folder_mark.h"
#include "server.h"

namespace team {

namespace {

using Key = std::pair<std::string, std::int32_t>;  // store, number

// A text of the store as the server keeps it: UTF-8, and no NUL, which a
// parameter cannot carry.
std::string ServerText(std::string_view gbk)
{
    std::string text = bookdata::GbkToUtf8(gbk);
    for (char& c : text)
        if (c == '\0') c = '?';
    return text;
}

// This store's purchases as the server should have them; nothing when the
// store cannot be read now (it is then left as the server has it), with
// `broken` set when what it holds cannot be read at all.
std::optional<std::map<std::int32_t, ServerRow>> StoreRows(const std::string& path, const std::string& store,
                                                           const std::string& buyer, bool& broken)
{
    broken = false;
    std::map<std::int32_t, ServerRow> rows;
    try {
        if (!bookdata::FileExists(path)) return std::nullopt;
        // Read under the store's lock: on Windows a store open for reading
        // cannot be replaced, and the window's next change would fail.
        std::optional<bookdata::FileLock> lock;
        try {
            lock.emplace(bookdata::StoreLockPath(path), std::chrono::milliseconds(200));
        } catch (const bookdata::IoError& e) {
            if (e.code() == static_cast<int>(bookdata::IoCode::InUse)) return std::nullopt;
            // No lock can be made here (a read-only folder): nothing changes the store either.
        }
        // A line that is no whole record is no purchase to the listing, but
        // the totals refuse it: it is not taken for a deleted purchase.
        bookdata::ComputeTotals(path);
        bookdata::ListSelection(path, bookdata::SelectionFilter::All, "", [&](const bookdata::SelectionRow& r) {
            namespace Column = bookdata::SelectionColumn;
            ServerRow row;
            row.store = store;
            row.number = bookdata::StrToInt(r[Column::Number]);
            row.buyer = buyer;
            row.isbn = ServerText(bookdata::Trim(r[Column::BookNumber]));
            row.title = ServerText(r[Column::Title]);
            row.publisher = ServerText(r[Column::Publisher]);
            row.price = ServerText(bookdata::Trim(r[Column::UnitPrice]));
            try {
                row.copies = bookdata::StrToInt(bookdata::Trim(r[Column::Copies]));
            } catch (const bookdata::ConvertError&) {
                row.copies = 0;
            }
            rows[row.number] = std::move(row);
        });
    } catch (const bookdata::ConvertError&) {
        broken = true;
        return std::nullopt;
    } catch (const bookdata::Error&) {
        return std::nullopt;
    }
    return rows;
}

// This store's purchases as last read from the server, and the last
// revision read of any store's.
class Mirror {
public:
    explicit Mirror(std::string store) : store_(std::move(store)) {}
    std::int64_t seen = 0;

    void Take(std::vector<ServerRow> rows)
    {
        for (ServerRow& row : rows) {
            seen = std::max(seen, row.revision);
            if (row.store != store_) continue;
            const Key key{row.store, row.number};
            if (row.deleted) rows_.erase(key);
            else rows_[key] = std::move(row);
        }
    }

    // What must be written for the server to hold `store`'s rows as `local`;
    // the purchases numbered in `kept` are left as the server has them.
    std::vector<ServerRow> Differences(const std::string& store, const std::map<std::int32_t, ServerRow>& local,
                                       const std::set<std::int32_t>& kept) const
    {
        std::vector<ServerRow> writes;
        for (const auto& [number, row] : local) {
            if (kept.count(number)) continue;
            const auto it = rows_.find({store, number});
            if (it == rows_.end() || !it->second.SameContent(row)) writes.push_back(row);
        }
        for (auto it = rows_.lower_bound({store, INT32_MIN}); it != rows_.end() && it->first.first == store; ++it) {
            if (local.count(it->first.second) || kept.count(it->first.second)) continue;
            ServerRow gone = it->second;
            gone.deleted = true;
            writes.push_back(std::move(gone));
        }
        return writes;
    }

private:
    std::string store_;
    std::map<Key, ServerRow> rows_;
};

constexpr int kNewsWaitMs = 50;
constexpr std::size_t kRowsPerPage = 5000;
constexpr int kHearEveryMs = 100;

LinkState StateOf(const ServerError& e)
{
    switch (e.kind()) {
    case ServerError::Kind::Refused: return LinkState::Refused;
    case ServerError::Kind::Busy: return LinkState::Busy;
    case ServerError::Kind::Silent: return LinkState::Silent;
    case ServerError::Kind::Offline: break;
    }
    return LinkState::Offline;
}
constexpr const char* kStoreBroken =
    "本机的选购信息文件中有读不懂的记录，本机的选购暂不能发给团队：请改正或删除这些记录";
constexpr auto kRetryOffline = std::chrono::seconds(3);
constexpr auto kRetryRefused = std::chrono::seconds(30);
// Connecting again after failures in a row: 3 s, then twice as long each
// time up to a minute, so that a wrong password is not tried every few
// seconds all day.
constexpr auto kRetryLongest = std::chrono::seconds(60);
constexpr auto kLookAgain = std::chrono::seconds(5);

}  // namespace

Client::Client(Config config, std::string storePath, std::string storeId, std::function<void()> changed)
    : config_(std::move(config)),
      storePath_(std::move(storePath)),
      storeId_(std::move(storeId)),
      changed_(std::move(changed))
{
    thread_ = std::thread([this] { Run(); });
}

Client::~Client()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Client::StoreChanged()
{
    {
        std::lock_guard lock(mutex_);
        storeChanged_ = true;
        sent_ = false;
    }
    wake_.notify_all();
}

bool Client::Sent() const
{
    std::lock_guard lock(mutex_);
    return sent_;
}

Status Client::Current() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

bool Client::SameLogin(const std::string& store) const
{
    std::lock_guard lock(mutex_);
    return sameLoginStores_.count(store) > 0;
}

std::shared_ptr<const std::vector<Purchase>> Client::Others() const
{
    std::lock_guard lock(mutex_);
    if (!othersListed_) {
        auto listed = std::make_shared<std::vector<Purchase>>();
        listed->reserve(others_.size());
        for (const auto& [key, heard] : others_) listed->push_back(heard.purchase);
        othersListed_ = std::move(listed);
    }
    return othersListed_;
}

void Client::TakeOthers(const std::vector<ServerRow>& rows)
{
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        for (const ServerRow& row : rows) {
            if (row.store == storeId_) continue;
            changed = true;
            if (!login_.empty() && row.owner == login_) sameLoginStores_.insert(row.store);
            const Key key{row.store, row.number};
            if (std::optional<Purchase> purchase = PurchaseOf(row)) others_[key] = {std::move(*purchase), hearing_};
            else others_.erase(key);
        }
        if (changed) othersListed_.reset();
    }
    if (changed && changed_) changed_();
}

void Client::StartHearingAll()
{
    std::lock_guard lock(mutex_);
    ++hearing_;
}

void Client::KeepOnlyOthersHeard()
{
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = others_.begin(); it != others_.end();) {
            if (it->second.hearing == hearing_) {
                ++it;
            } else {
                it = others_.erase(it);
                changed = true;
            }
        }
        if (changed) othersListed_.reset();
    }
    if (changed && changed_) changed_();
}

void Client::Publish(Status status)
{
    {
        // Said once: trying again and failing the same way is no news.
        std::lock_guard lock(mutex_);
        if (status.state == status_.state && status.why == status_.why) return;
        status_ = std::move(status);
    }
    if (changed_) changed_();
}

void Client::Run()
{
    std::unique_ptr<Server> server;
    int failures = 0;  // connections failed in a row
    auto lastHeard = std::chrono::steady_clock::now();
    Mirror mirror(storeId_);
    const std::string buyer = config_.buyer;
    // Everything the server changed since last asked, into the mirror and
    // Others().
    const auto hear = [&](bool all = false) {
        // In pages, so that a team's whole selection is never twice in
        // memory. Heard all again, the purchases heard before stay in the
        // totals until the last page; then those not heard again go.
        if (all) {
            mirror = Mirror(storeId_);
            StartHearingAll();
        }
        for (;;) {
            std::vector<ServerRow> rows = server->ChangedSince(mirror.seen, kRowsPerPage);
            const bool more = rows.size() == kRowsPerPage;
            TakeOthers(rows);
            mirror.Take(std::move(rows));
            if (!more) break;
        }
        if (all) KeepOnlyOthersHeard();
    };
    // Sends the store when the window said it changed, and every few
    // seconds in case another program changed it. The store is looked at
    // only under its lock: on Windows even a look (the stamp) at a store
    // could make its replacement by the window fail.
    auto nextLook = std::chrono::steady_clock::now();
    const auto send = [&] {
        bool asked;
        {
            std::lock_guard lock(mutex_);
            asked = storeChanged_;
            storeChanged_ = false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!asked && now < nextLook) return;
        nextLook = now + kLookAgain;
        bool broken = false;
        const auto local = StoreRows(storePath_, storeId_, buyer, broken);
        if (broken) Publish({LinkState::Refused, kStoreBroken});
        if (!local) return;
        // Purchases the team's tables would refuse stay on this laptop, and
        // the buyer is told which.
        std::set<std::int32_t> kept;
        std::string keptWhy;
        for (const auto& [number, row] : *local) {
            const std::string why = Unfit(row);
            if (why.empty()) continue;
            if (kept.empty()) keptWhy = "第" + std::to_string(number) + "号选购" + why;
            kept.insert(number);
        }
        if (!kept.empty())
            keptWhy = "本机有" + std::to_string(kept.size()) + "条选购不合团队的要求，未发给团队（" + keptWhy + "）";
        const std::vector<ServerRow> writes = mirror.Differences(storeId_, *local, kept);
        server->Write(writes);
        hear();
        Publish({LinkState::Connected, keptWhy});
        std::lock_guard lock(mutex_);
        sent_ = !storeChanged_;
    };

    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
        if (!server) {
            try {
                server = std::make_unique<Server>(config_, [this] {
                    std::lock_guard lock(mutex_);
                    return stopping_;
                });
                // Every purchase is heard again: ones deleted meanwhile are
                // then gone.
                // A team.id that cannot be read or written now leaves the
                // folder unmarked: the server then takes it only for a store
                // no copy has marked.
                FolderMark mark;
                try {
                    mark = ReadFolderMark(storePath_);
                } catch (const bookdata::Error&) {
                }
                server->LinkStore(storeId_, mark);
                {
                    std::lock_guard lock(mutex_);
                    login_ = server->Login();
                }
                try {
                    ForgetEarlierMark(storePath_, mark);
                } catch (const bookdata::Error&) {
                }
                hear(true);
                {
                    std::lock_guard lock(mutex_);
                    storeChanged_ = true;
                }
                // The store is sent by the loop below, which keeps the
                // connection when the server is busy.
                Publish({LinkState::Connected, {}});
                failures = 0;
                lastHeard = std::chrono::steady_clock::now();
            } catch (const ServerError& e) {
                server.reset();
                Publish({StateOf(e), e.what()});
                std::unique_lock lock(mutex_);
                sent_ = false;
                const auto wait = std::min<std::chrono::seconds>(kRetryOffline * (1 << std::min(failures, 5)), kRetryLongest);
                // A server busy writing answered: no reason to wait longer each time.
                if (e.kind() != ServerError::Kind::Busy) ++failures;
                wake_.wait_for(lock, wait, [this] { return stopping_; });
            }
            continue;
        }
        try {
            send();
            if (server->WaitForNews(kNewsWaitMs)) {
                // Heard at most every kHearEveryMs, however many notices come:
                // anyone on the server may send them.
                const auto due = lastHeard + std::chrono::milliseconds(kHearEveryMs);
                if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
                hear();
                lastHeard = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - lastHeard > std::chrono::seconds(kIdleSeconds)) {
                // A server that stopped answering would otherwise look
                // connected as long as nothing is sent; and a change whose
                // notice was lost is heard all the same.
                server->Ping();
                hear();
                lastHeard = std::chrono::steady_clock::now();
            }
        } catch (const ServerError& e) {
            if (e.kind() == ServerError::Kind::Busy) {
                // The connection stays; the store is sent again shortly.
                Publish({LinkState::Busy, e.what()});
                std::unique_lock lock(mutex_);
                storeChanged_ = true;
                sent_ = false;
                wake_.wait_for(lock, kRetryOffline, [this] { return stopping_; });
                continue;
            }
            server.reset();
            {
                std::lock_guard lock(mutex_);
                sent_ = false;
            }
            Publish({StateOf(e), e.what()});
            // A refusal comes again at once: asked again later, not in a loop.
            std::unique_lock lock(mutex_);
            if (e.refused()) wake_.wait_for(lock, kRetryRefused, [this] { return stopping_; });
        }
    }
}

std::string StoreId(const std::string& storePath)
{
    const std::string folder = storePath.substr(0, storePath.find_last_of("/\\") + 1);
    const std::string path = folder + "team.id";
    const auto read = [&]() -> std::string {
        if (!bookdata::FileExists(path)) return {};
        bookdata::TextReader file(path);
        std::string id = bookdata::Trim(file.ReadLine());
        // A new id would send the store's purchases a second time.
        if (id.size() != 32 || id.find_first_not_of("0123456789abcdef") != std::string::npos)
            throw ConfigError("团队文件“" + path + "”已损坏（应是32位十六进制数）。若本文件夹从未连接过团队服务器，"
                              "可删除它；否则请从备份中恢复，以免团队中出现重复的选购");
        return id;
    };
    std::string id = read();
    if (!id.empty()) return id;
    std::random_device random;
    static constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) id += kHex[random() & 15];
    bookdata::WriteFileAtomically(path, id + "\r\n");
    // Two programs starting at once on one store both keep the id written last.
    const std::string kept = read();
    return kept.empty() ? id : kept;
}

}  // namespace team
