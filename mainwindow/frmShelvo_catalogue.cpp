// The vendor's catalogue: choosing it, what a search by book number finds in
// it, and what it gives the entry panel. Without a catalogue nothing here
// shows or changes anything.
#include <QFileInfo>
#include <QTimer>

#include "bookdata/appstate.h"
#include "bookdata/errors.h"
#include "bookdata/holdings.h"
#include "bookdata/text.h"
#include "catalogue/errors.h"
#include "frmShelvo.h"
#include "messages.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"
#include "platform/guard.h"

using bookdata::appState;

namespace {

// How many books of the same title the warning lists at the most.
constexpr std::size_t kSameTitleShown = 3;

QString FileNameOf(const std::string& utf8Path) { return QFileInfo(QString::fromStdString(utf8Path)).fileName(); }

QString Html(std::string_view gbk) { return platform::FromGbk(std::string(gbk)).toHtmlEscaped(); }

}  // namespace

void TShelvoMain::btCatalogueClick()
{
    if (!dlgCatalogue.Execute()) return;
    const std::string path = dlgCatalogue.Utf8FileName();
    if (path.empty()) return;
    // A file that is no catalogue leaves the one loaded as it was.
    QString why;
    auto loaded = LoadCatalogue(path, why);
    if (!loaded) {
        platform::Dialogs().ErrorBox(messages::CatalogueRefused(FileNameOf(path), why),
                                     platform::ErrorBoxTitle(bookdata::ExecutablePath()));
        return;
    }
    catalogue_ = std::move(loaded);
    HideOffer();
    ShowFilesInStatusLine();
    const catalogue::Skips& skipped = catalogue_->Skipped();
    platform::Dialogs().Notice(messages::CatalogueLoaded(FileNameOf(path), catalogue_->Size(),
                                                         skipped.noBookNumber, skipped.noTitle, skipped.damaged));
}

std::unique_ptr<catalogue::Catalogue> TShelvoMain::LoadCatalogue(const std::string& path, QString& why)
{
    palLoading->show();
    palLoading->Refresh();
    struct Finish {
        platform::Panel* notice;
        ~Finish() { notice->hide(); }
    } finish{palLoading};
    try {
        const auto stamp = bookdata::StampOf(path);
        auto loaded = std::make_unique<catalogue::Catalogue>(path);
        catalogueStamp_ = stamp;
        return loaded;
    } catch (const catalogue::CatalogueError& e) {
        why = QString::fromUtf8(e.what());
    } catch (const bookdata::IoError& e) {
        why = platform::FromGbk(bookdata::ErrorBoxText(e.what()));
    }
    return nullptr;
}

bool TShelvoMain::CatalogueCurrent()
{
    if (!catalogue_) return false;
    const std::string path = catalogue_->FileName();
    const auto stamp = bookdata::StampOf(path);
    if (stamp == catalogueStamp_) return true;

    // Changed on disk since it was read: read again. A file that no longer
    // reads as a catalogue leaves the last one read, and the buyer is told
    // once for this state of the file.
    QString why;
    if (auto loaded = LoadCatalogue(path, why)) {
        catalogue_ = std::move(loaded);
        ShowFilesInStatusLine();
        return true;
    }
    catalogueStamp_ = stamp;
    platform::Dialogs().ErrorBox(messages::CatalogueNotReread(FileNameOf(path), why),
                                 platform::ErrorBoxTitle(bookdata::ExecutablePath()));
    return true;
}

void TShelvoMain::ShowOffer(const std::string& number, bool held)
{
    HideOffer();
    if (!CatalogueCurrent()) return;
    const catalogue::Record* record = catalogue_->Find(number);
    if (!record) return;
    offer_ = Offer{std::string(record->bookNumber), std::string(record->title), std::string(record->publisher),
                   std::string(record->priceText)};
    const QString source = FileNameOf(catalogue_->FileName()).toHtmlEscaped() + " " + Html(record->origin);
    if (held) {
        // Small, below the library's own rows, which stay in sight.
        lbOffer->setGeometry(248, 143, 489, 54);
        lbOffer->setText(messages::HeldOffer(Html(record->priceText), source));
        lbOffer->show();
        return;
    }

    lbOffer->setGeometry(248, 60, 489, 133);
    const QString offer = messages::CatalogueOffer(Html(record->title), Html(record->author), Html(record->publisher),
                                                   Html(record->priceText), source);
    lbOffer->setText(offer);
    lbOffer->show();
    if (record->mainTitle.empty()) return;
    // The same book may be held under another number: a reprint, another
    // binding or edition. That search reads every title, so it waits until
    // the window shows what the buyer asked for.
    QTimer::singleShot(0, this, [this, title = std::string(record->mainTitle), offer, shown = offerShown_] {
        if (shown != offerShown_ || !holdings_) return;
        repaint();
        platform::Guarded([&] { ShowSameTitle(*holdings_, title, offer); });
    });
}

void TShelvoMain::ShowSameTitle(const bookdata::LoadedHoldings& holdings, const std::string& title,
                                const QString& offer)
{
    QStringList rows;
    const std::size_t found =
        holdings.Lookup(bookdata::HoldingsSearch::ByTitlePart, title, [&rows](const bookdata::HoldingsRow& row) {
            namespace Column = bookdata::HoldingsColumn;
            if (rows.size() < static_cast<qsizetype>(kSameTitleShown))
                rows << messages::SameTitleRow(Html(row[Column::BookNumber]), Html(row[Column::Title]),
                                               Html(row[Column::Publisher]), Html(bookdata::Trim(row[Column::Stock])));
        });
    if (found > 0) lbOffer->setText(messages::SameTitleHeld(rows, found) + offer);
}

void TShelvoMain::HideOffer()
{
    ++offerShown_;
    offer_.reset();
    lbOffer->hide();
}

void TShelvoMain::FillEntryFromOffer(bool held)
{
    if (!offer_) return;
    // The vendor's price is what the buyer pays; what the library holds
    // keeps its own title and publisher.
    if (!held) {
        edISBN->SetText(offer_->bookNumber);
        edBookName->SetText(offer_->title);
        edPublish->SetText(offer_->publisher);
    }
    if (!offer_->priceText.empty()) edPrice->SetText(offer_->priceText);
    // A long title shows its beginning.
    for (platform::EditBox* box : {edISBN, edBookName, edPublish}) box->setCursorPosition(0);
}

void TShelvoMain::ShowFilesInStatusLine()
{
    const QString files = catalogue_ ? messages::FilesInUse(FileNameOf(appState.DataFileName),
                                                            FileNameOf(catalogue_->FileName()), catalogue_->Size())
                                     : QString();
    QString line = catalogue_ ? files : messages::kStatusLine;
    if (team_) {
        const team::Status status = team_->Current();
        const QString server = QString::fromUtf8(team::ServerLabel(team_->Settings()));
        // What went wrong in a few words; the server's own words in the tip.
        const QString why = QString::fromUtf8(status.why).section(QStringLiteral("："), 0, 0);
        switch (status.state) {
        case team::LinkState::Connecting: line = messages::TeamConnecting(server); break;
        case team::LinkState::Connected:
            line = messages::TeamConnected(server, QString::fromUtf8(team_->Settings().buyer));
            break;
        case team::LinkState::Offline: line = messages::TeamOffline(why); break;
        case team::LinkState::Refused: line = messages::TeamRefused(why); break;
        }
        line = catalogue_ ? files + "    " + line : " " + line;
        palBottom->setToolTip(QString::fromUtf8(status.why));
    }
    palBottom->SetCaption(line);
}
