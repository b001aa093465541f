// The vendor's catalogue: choosing it, reading it again when its file
// changes, what a search by book number finds in it, and what it gives the
// entry panel. Without a catalogue nothing here shows or changes anything.
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/store_folder.h"
#include "catalogue/errors.h"
#include "entry_panel.h"
#include "main_window.h"
#include "messages.h"
#include "offer_panel.h"
#include "remembered_files.h"
#include "wait_notice.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"
#include "widgets/guard.h"

namespace {

// How many sheets' columns the notice after loading lists at the most.
constexpr std::size_t kSheetsShown = 5;

QString FileNameOf(const std::string& utf8Path) { return QFileInfo(QString::fromStdString(utf8Path)).fileName(); }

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

}  // namespace

void MainWindow::ChooseCatalogue()
{
    if (!catalogueDialog_.Execute()) return;
    const std::string path = catalogueDialog_.Utf8FileName();
    if (path.empty()) return;
    // A file that is no catalogue leaves the one loaded as it was.
    QString why;
    auto loaded = LoadCatalogue(path, why);
    if (!loaded) {
        widgets::Dialogs().ErrorBox(messages::CatalogueRefused(FileNameOf(path), why),
                                     widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
        return;
    }
    work_->UseCatalogue(std::move(loaded), work_->catalogueStamp);
    remembered::Remember(remembered::File::Catalogue, path);
    offer_->Hide();
    ShowFilesInStatusLine();
    widgets::Dialogs().Notice(LoadedNotice(FileNameOf(path), *work_->Catalogue()));
}

std::unique_ptr<catalogue::Catalogue> MainWindow::LoadCatalogue(const std::string& path, QString& why)
{
    const auto loading = loadingNotice_->Show();
    try {
        const auto stamp = bookdata::StampOf(path);
        auto loaded = std::make_unique<catalogue::Catalogue>(path);
        work_->catalogueStamp = stamp;
        return loaded;
    } catch (const catalogue::CatalogueError& e) {
        why = QString::fromUtf8(e.what());
    } catch (const bookdata::IoError& e) {
        why = widgets::ErrorText(e);
    }
    return nullptr;
}

bool MainWindow::CatalogueCurrent()
{
    const catalogue::Catalogue* books = work_->Catalogue();
    if (!books) return false;
    const std::string path = books->FileName();
    const auto stamp = bookdata::StampOf(path);
    if (stamp == work_->catalogueStamp) return true;

    // Changed on disk since it was read: read again. A file that no longer
    // reads as a catalogue leaves the last one read, and the buyer is told
    // once for this state of the file.
    QString why;
    if (auto loaded = LoadCatalogue(path, why)) {
        work_->UseCatalogue(std::move(loaded), work_->catalogueStamp);
        ShowFilesInStatusLine();
        return true;
    }
    work_->catalogueStamp = stamp;
    widgets::Dialogs().ErrorBox(messages::CatalogueNotReread(FileNameOf(path), why),
                                 widgets::ErrorBoxTitle(bookdata::ExecutablePath()));
    return true;
}

void MainWindow::ShowOffer(const std::string& number, bool held)
{
    offer_->Hide();
    if (!CatalogueCurrent()) return;
    // F9 takes the first record of the number; the others are shown with it.
    const std::vector<const catalogue::Record*> records = work_->Catalogue()->FindAll(number);
    if (records.empty()) return;
    offer_->Show(records, work_->Catalogue()->FileName(), number, held);
    const std::string_view title = records.front()->mainTitle;
    if (held || title.empty()) return;
    // The same book may be held under another number: a reprint, another
    // binding or edition. That search reads every title, so it waits until
    // the window shows what the buyer asked for.
    QTimer::singleShot(0, this, [this, title = std::string(title), shown = offer_->Generation()] {
        const auto holdings = work_->HoldingsRead();
        if (shown != offer_->Generation() || !holdings) return;
        repaint();
        widgets::Guarded([&] { offer_->ShowSameTitle(*holdings, title); });
    });
}

void MainWindow::FillEntryFromOffer(bool held)
{
    const std::optional<OfferPanel::Book>& offer = offer_->Shown();
    if (!offer) return;
    // The vendor's price is what the buyer pays; what the library holds
    // keeps its own title and publisher.
    if (!held) {
        entry_->SetText(EntryField::Number, offer->number);
        entry_->SetText(EntryField::Title, offer->title);
        entry_->SetText(EntryField::Publisher, offer->publisher);
    }
    if (!offer->price.empty()) entry_->SetText(EntryField::Price, offer->price);
    entry_->ShowBeginnings();
}
