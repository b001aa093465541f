// The vendor's catalogue: choosing it, what a search by book number finds in
// it, and what it gives the entry panel. Without a catalogue nothing here
// shows or changes anything.
#include <QFileInfo>

#include "bookdata/appstate.h"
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
    auto loaded = LoadCatalogue(path);
    if (!loaded) return;
    catalogue_ = std::move(loaded);
    HideOffer();
    ShowFilesInStatusLine();
    const catalogue::Skips& skipped = catalogue_->Skipped();
    platform::Dialogs().Notice(messages::CatalogueLoaded(FileNameOf(path), catalogue_->Size(),
                                                         skipped.noBookNumber, skipped.noTitle));
}

std::unique_ptr<catalogue::Catalogue> TShelvoMain::LoadCatalogue(const std::string& path)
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
        platform::Dialogs().ErrorBox(messages::CatalogueRefused(FileNameOf(path), QString::fromUtf8(e.what())),
                                     platform::ErrorBoxTitle(bookdata::ExecutablePath()));
        return nullptr;
    }
}

bool TShelvoMain::CatalogueCurrent()
{
    if (!catalogue_) return false;
    const std::string& path = catalogue_->FileName();
    if (bookdata::StampOf(path) == catalogueStamp_) return true;

    // Changed on disk since it was read: read again. A file that no longer
    // reads leaves no catalogue rather than a stale one.
    std::unique_ptr<catalogue::Catalogue> loaded;
    try {
        loaded = LoadCatalogue(std::string(path));
    } catch (...) {
        catalogue_.reset();
        ShowFilesInStatusLine();
        throw;
    }
    catalogue_ = std::move(loaded);
    ShowFilesInStatusLine();
    return catalogue_ != nullptr;
}

void TShelvoMain::ShowOffer(const std::string& number, bool held)
{
    HideOffer();
    if (!CatalogueCurrent()) return;
    const catalogue::Record* record = catalogue_->Find(number);
    if (!record) return;
    offer_ = Offer{std::string(record->bookNumber), std::string(record->title), std::string(record->publisher),
                   std::string(record->priceText)};

    QString text = messages::CatalogueOffer(Html(record->title), Html(record->author), Html(record->publisher),
                                            Html(record->priceText), FileNameOf(catalogue_->FileName()).toHtmlEscaped(),
                                            Html(record->origin));
    if (!held && !record->mainTitle.empty()) {
        // The same book may be held under another number: a reprint,
        // another binding or edition.
        QStringList rows;
        const std::size_t found = bookdata::LookupHoldings(
            appState.DataFileName, bookdata::HoldingsSearch::ByTitlePart, record->mainTitle,
            [&rows](const bookdata::HoldingsRow& row) {
                namespace Column = bookdata::HoldingsColumn;
                if (rows.size() < static_cast<qsizetype>(kSameTitleShown))
                    rows << messages::SameTitleRow(Html(row[Column::BookNumber]), Html(row[Column::Title]),
                                                   Html(row[Column::Publisher]), Html(bookdata::Trim(row[Column::Stock])));
            });
        if (found > 0) text += messages::SameTitleHeld(rows, found);
    }
    lbOffer->setText(text);
    lbOffer->show();
}

void TShelvoMain::HideOffer()
{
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
}

void TShelvoMain::ShowFilesInStatusLine()
{
    if (!catalogue_) {
        palBottom->SetCaption(messages::kStatusLine);
        return;
    }
    palBottom->SetCaption(messages::FilesInUse(FileNameOf(appState.DataFileName), FileNameOf(catalogue_->FileName()),
                                               catalogue_->Size()));
}
