// Team buying: the team's purchases beside the buyer's own in the totals,
// the listing and the exported list. Nothing here runs without team.ini.
#include <algorithm>

#include "bookdata/convert.h"
#include "bookdata/errors.h"
#include "bookdata/export.h"
#include "bookdata/store_folder.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"
#include "main_window.h"
#include "messages.h"
#include "purchases_panel.h"
#include "team_news.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"
#include "widgets/guard.h"

namespace SelectionColumn = bookdata::SelectionColumn;

void MainWindow::StartTeam()
{
    std::optional<team::Config> config;
    std::string store;
    try {
        config = team::ReadConfig(work_->StoreFolder() + "team.ini");
        if (!config) return;
        store = team::StoreId(work_->storePath);
    } catch (const team::ConfigError& e) {
        widgets::Dialogs().ErrorBox(messages::TeamNotStarted(QString::fromUtf8(e.what())),
                                     widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
        return;
    } catch (const bookdata::Error& e) {
        widgets::Dialogs().ErrorBox(messages::TeamNotStarted(widgets::ErrorText(e)),
                                     widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
        return;
    }
    purchasesPanel_->ShowBuyers();
    Arrange();
    auto* news = new TeamNews(this);
    connect(news, &TeamNews::arrived, this, [this] { widgets::Guarded([this] { TeamChanged(); }); });
    work_->JoinTeam(std::make_unique<team::Client>(*config, work_->storePath, store, news->Relay()));
    ReadTotals();
    ShowFilesInStatusLine();
}

void MainWindow::TeamChanged()
{
    ShowFilesInStatusLine();
    ReadTotals();
    // Colleagues' purchases arrive any time: no waiting notice flashes.
    listingBehind_ = true;
    ListAgainWhenFree(true);
}

void MainWindow::AddTeamPurchases(bookdata::SelectionFilter filter, const std::string& key,
                                  std::vector<ListedPurchase>& purchases) const
{
    const auto others = work_->Team()->Others();
    std::vector<const team::Purchase*> listed;
    for (const team::Purchase& p : *others)
        if (bookdata::SelectionMatches(filter, key, p.isbn, p.title)) listed.push_back(&p);
    std::stable_sort(listed.begin(), listed.end(),
                     [](const team::Purchase* a, const team::Purchase* b) { return a->buyer < b->buyer; });
    for (const team::Purchase* p : listed)
        purchases.push_back(ListedPurchase{{bookdata::IntToStr(p->number), p->isbn, p->title, p->publisher,
                                            bookdata::PadPrice(p->price), bookdata::PadCount(bookdata::IntToStr(p->copies))},
                                           p->buyer, p->store});
}

bookdata::SelectionTotals MainWindow::TeamTotals(const bookdata::SelectionTotals& own) const
{
    bookdata::SelectionTotals all = own;
    const auto others = work_->Team()->Others();  // held: the link may list anew meanwhile
    for (const team::Purchase& p : *others) {
        all.Kinds += 1;
        all.Copies += p.copies;
        try {
            all.Amount += static_cast<double>(bookdata::StrToFloat(p.price)) * p.copies;
        } catch (const bookdata::ConvertError&) {
        }
    }
    return all;
}

std::string MainWindow::TeamTotalsText(const bookdata::SelectionTotals& own) const
{
    // "总共…" and, in brackets, the buyer's own without "总共".
    const std::string mine = bookdata::TotalsText(own);
    return bookdata::TotalsText(TeamTotals(own)) + "\xa3\xa8\xb1\xbe\xc8\xcb" + mine.substr(4) + "\xa3\xa9";  // （本人…）
}

bool MainWindow::CurrentPurchaseIsOwn()
{
    team::Client* const team = work_->Team();
    if (!team) return true;
    const ListedPurchase* current = purchases_.PurchaseAt(purchasesPanel_->CurrentRow());
    if (!current || current->store == team->StoreId()) return true;
    widgets::Dialogs().Notice(team->SameLogin(current->store) ? messages::kOwnPurchaseElsewhere
                                                               : messages::ColleaguesPurchase(widgets::FromGbk(current->buyer)));
    return false;
}

void MainWindow::ExportTeamSelection(bool csv)
{
    std::vector<std::vector<std::string>> rows;
    const std::string buyer = bookdata::Utf8ToGbk(work_->Team()->Settings().buyer);
    bookdata::ListSelection(work_->storePath, bookdata::SelectionFilter::All, "",
                            [&](const bookdata::SelectionRow& row) {
                                rows.push_back({row[SelectionColumn::BookNumber], row[SelectionColumn::Title],
                                                row[SelectionColumn::Publisher],
                                                bookdata::Trim(row[SelectionColumn::UnitPrice]),
                                                bookdata::Trim(row[SelectionColumn::Copies]), buyer});
                            });
    std::vector<ListedPurchase> others;
    AddTeamPurchases(bookdata::SelectionFilter::All, "", others);
    for (const ListedPurchase& p : others)
        rows.push_back({p.cells[SelectionColumn::BookNumber], p.cells[SelectionColumn::Title],
                        p.cells[SelectionColumn::Publisher], bookdata::Trim(p.cells[SelectionColumn::UnitPrice]),
                        bookdata::Trim(p.cells[SelectionColumn::Copies]), p.buyer});
    // The team's totals alone: the list is the team's.
    const auto own = bookdata::ComputeTotals(work_->storePath);
    bookdata::ExportTeamSelection(csv ? bookdata::ExportFormat::Csv : bookdata::ExportFormat::Html, rows,
                                  exportDialog_.Utf8FileName(),
                                  bookdata::TotalsText(TeamTotals(own.value_or(bookdata::SelectionTotals{}))),
                                  bookdata::TodayText(), {work_->storePath, work_->scratchPath});
}
