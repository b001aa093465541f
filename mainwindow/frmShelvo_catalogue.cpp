// The vendor's catalogue: choosing it, what a search by book number finds in
// it, and what it gives the entry panel. Without a catalogue nothing here
// shows or changes anything.
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "bookdata/store_folder.h"
#include "bookdata/errors.h"
#include "bookdata/holdings.h"
#include "bookdata/text.h"
#include "bookdata/titles.h"
#include "catalogue/errors.h"
#include "frmShelvo.h"
#include "messages.h"
#include "remembered_files.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"
#include "widgets/guard.h"

namespace {

// How many books of the same title the warning lists at the most.
constexpr std::size_t kSameTitleShown = 3;
// How many other records of a book number the offer lists, and how many
// sheets' columns the notice after loading, at the most.
constexpr std::size_t kOtherOffersShown = 3;
constexpr std::size_t kSheetsShown = 5;

QString FileNameOf(const std::string& utf8Path) { return QFileInfo(QString::fromStdString(utf8Path)).fileName(); }

QString Html(std::string_view gbk) { return widgets::FromGbk(std::string(gbk)).toHtmlEscaped(); }

using catalogue::Column;

QString FieldName(Column column)
{
    switch (column) {
    case Column::BookNumber: return messages::kFieldBookNumber;
    case Column::Title: return messages::kFieldTitle;
    case Column::Volume: return messages::kFieldVolume;
    case Column::Subtitle: return messages::kFieldSubtitle;
    case Column::Author: return messages::kFieldAuthor;
    case Column::Publisher: return messages::kFieldPublisher;
    case Column::Date: return messages::kFieldDate;
    case Column::Price: return messages::kFieldPrice;
    case Column::ClassNumber: return messages::kFieldClassNumber;
    case Column::None:
    case Column::Other: break;
    }
    return {};
}

constexpr Column kFields[] = {Column::BookNumber, Column::Title, Column::Volume, Column::Subtitle, Column::Author,
                              Column::Publisher, Column::Date, Column::Price, Column::ClassNumber};
// The fields the offer shows besides the book number and title: said when a table has no column for them.
constexpr Column kShownFields[] = {Column::Author, Column::Publisher, Column::Price};

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The notice after loading: what was read, by which columns, and what was
// left out or is doubtful.
QString LoadedNotice(const QString& file, const catalogue::Catalogue& books)
{
    QStringList lines{messages::CatalogueLoaded(file, books.Size())};
    const std::vector<catalogue::TableColumns>& tables = books.Tables();
    const bool alike = std::all_of(tables.begin(), tables.end(),
                                   [&tables](const auto& table) { return table.headings == tables.front().headings; });
    for (std::size_t t = 0; t < tables.size() && t < (alike ? 1 : kSheetsShown); ++t) {
        QStringList taken, missing;
        for (const Column field : kFields) {
            const std::string& heading = tables[t].headings[static_cast<std::size_t>(field)];
            if (!heading.empty()) taken << messages::ColumnTaken(FieldName(field), Utf8(heading));
        }
        for (const Column field : kShownFields) {
            if (tables[t].headings[static_cast<std::size_t>(field)].empty()) missing << FieldName(field);
        }
        lines << messages::CatalogueColumns(alike ? QString() : Utf8(tables[t].sheet), taken, missing);
    }
    if (!alike && tables.size() > kSheetsShown) lines << messages::MoreSheets(tables.size());
    for (const catalogue::TableColumns& table : tables) {
        for (const Column field : kFields) {
            const auto c = static_cast<std::size_t>(field);
            if (table.records > 0 && !table.headings[c].empty() && table.filled[c] == 0)
                lines << messages::CatalogueColumnEmpty(tables.size() > 1 ? Utf8(table.sheet) : QString(),
                                                        Utf8(table.headings[c]), FieldName(field));
        }
    }
    const catalogue::Skips& skipped = books.Skipped();
    if (skipped.noBookNumber + skipped.noTitle > 0)
        lines << messages::CatalogueSkipped(skipped.noBookNumber, skipped.noTitle);
    if (skipped.scientific > 0)
        lines << messages::CatalogueScientific(skipped.scientific, Utf8(skipped.scientificExample));
    if (books.Duplicated().numbers > 0)
        lines << messages::CatalogueDuplicates(books.Duplicated().numbers, books.Duplicated().extra);
    if (skipped.damaged > 0) lines << messages::CatalogueDamaged(skipped.damaged);
    return lines.join(QStringLiteral("\r\n"));
}

// The records after the first of one book number, for the offer; empty when there are none.
QString OtherOffers(const std::vector<const catalogue::Record*>& records)
{
    if (records.size() < 2) return {};
    QStringList others;
    for (std::size_t i = 1; i < records.size() && i <= kOtherOffersShown; ++i) {
        const catalogue::Record& other = *records[i];
        others << messages::OtherOffer(Html(other.priceText),
                                       other.title == records.front()->title ? QString() : Html(other.title),
                                       Html(other.origin));
    }
    return messages::OtherOffers(others, records.size());
}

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
        widgets::Dialogs().ErrorBox(messages::CatalogueRefused(FileNameOf(path), why),
                                     widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
        return;
    }
    catalogue_ = std::move(loaded);
    remembered::Remember(remembered::File::Catalogue, path);
    HideOffer();
    ShowFilesInStatusLine();
    widgets::Dialogs().Notice(LoadedNotice(FileNameOf(path), *catalogue_));
}

std::unique_ptr<catalogue::Catalogue> TShelvoMain::LoadCatalogue(const std::string& path, QString& why)
{
    palLoading->show();
    palLoading->Refresh();
    struct Finish {
        widgets::Panel* notice;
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
        why = widgets::FromGbk(bookdata::ErrorBoxText(e.what()));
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
    widgets::Dialogs().ErrorBox(messages::CatalogueNotReread(FileNameOf(path), why),
                                 widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
    return true;
}

void TShelvoMain::ShowOffer(const std::string& number, bool held)
{
    HideOffer();
    if (!CatalogueCurrent()) return;
    // F9 takes the first record of the number; the others are shown with it.
    const std::vector<const catalogue::Record*> records = catalogue_->FindAll(number);
    if (records.empty()) return;
    const catalogue::Record* record = records.front();
    const QString source = FileNameOf(catalogue_->FileName()).toHtmlEscaped() + " " + Html(record->origin);
    offer_ = Offer{std::string(record->bookNumber), std::string(record->title), std::string(record->publisher),
                   std::string(record->priceText), number, held, Html(record->title), Html(record->author),
                   Html(record->publisher), Html(record->priceText), source, OtherOffers(records), QString()};
    if (held) {
        // Small, below the library's own rows, which stay in sight; taller
        // by the other prices of the number.
        if (offer_->others.isEmpty())
            lbOffer->setGeometry(248, 143, 489, 54);
        else
            lbOffer->setGeometry(248, 123, 489, 74);
        lbOffer->setText(OfferText());
        lbOffer->show();
        return;
    }

    lbOffer->setGeometry(248, 60, 489, 133);
    lbOffer->setText(OfferText());
    lbOffer->show();
    if (record->mainTitle.empty()) return;
    // The same book may be held under another number: a reprint, another
    // binding or edition. That search reads every title, so it waits until
    // the window shows what the buyer asked for.
    QTimer::singleShot(0, this, [this, title = std::string(record->mainTitle), shown = offerShown_] {
        if (shown != offerShown_ || !holdings_) return;
        repaint();
        widgets::Guarded([&] { ShowSameTitle(*holdings_, title); });
    });
}

QString TShelvoMain::OfferText() const
{
    const std::int64_t chosen = ChosenCopies(offer_->searched);
    if (offer_->held) return messages::HeldOffer(offer_->priceHtml, offer_->source, chosen) + offer_->others;
    return offer_->sameTitle +
           messages::CatalogueOffer(offer_->titleHtml, offer_->authorHtml, offer_->publisherHtml, offer_->priceHtml,
                                    offer_->source, chosen) +
           offer_->others;
}

void TShelvoMain::ShowSameTitle(const bookdata::LoadedHoldings& holdings, const std::string& title)
{
    // Another edition, binding or volume of the work counts as the same
    // title: every title of the work contains the run looked for.
    const std::string run = bookdata::TitleSearchRun(title);
    if (run.empty()) return;
    QStringList rows;
    std::size_t found = 0;
    holdings.Lookup(bookdata::HoldingsSearch::ByTitlePart, run, [&](const bookdata::HoldingsRow& row) {
        namespace Column = bookdata::HoldingsColumn;
        if (!bookdata::TitlesMeet(row[Column::Title], title)) return;
        ++found;
        if (rows.size() < static_cast<qsizetype>(kSameTitleShown))
            rows << messages::SameTitleRow(Html(row[Column::BookNumber]), Html(row[Column::Title]),
                                           Html(row[Column::Publisher]), Html(bookdata::Trim(row[Column::Stock])));
    });
    if (found == 0 || !offer_) return;
    offer_->sameTitle = messages::SameTitleHeld(rows, found);
    lbOffer->setText(OfferText());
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
    for (widgets::EditBox* box : {edISBN, edBookName, edPublish}) box->setCursorPosition(0);
}
