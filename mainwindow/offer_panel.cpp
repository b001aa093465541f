#include "offer_panel.h"

#include <QFileInfo>
#include <QStringList>

#include "bookdata/holdings.h"
#include "bookdata/text.h"
#include "bookdata/titles.h"
#include "look.h"
#include "messages.h"
#include "widgets/gbk.h"

namespace {

// How many books of the same title the warning lists at the most.
constexpr std::size_t kSameTitleShown = 3;
// How many other records of a book number the offer lists at the most.
constexpr std::size_t kOtherOffersShown = 3;

QString Html(std::string_view gbk) { return widgets::FromGbk(std::string(gbk)).toHtmlEscaped(); }

// The records after the first of one book number; empty when there are none.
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

OfferPanel::OfferPanel(QWidget* window, std::function<std::int64_t(const std::string&)> chosenCopies)
    : QObject(window), chosenCopies_(std::move(chosenCopies))
{
    label_ = look::Place(new widgets::Label("", window), "offer", 248, 60, 489, 133);
    label_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::RichText);
    label_->setMargin(4);
    look::SetBackground(label_, QColor(255, 255, 225));
    label_->setFocusPolicy(Qt::NoFocus);
    label_->hide();
}

void OfferPanel::Show(const std::vector<const catalogue::Record*>& records, const std::string& fileName,
                      const std::string& searched, bool held)
{
    Hide();
    const catalogue::Record& record = *records.front();
    book_ = Book{std::string(record.bookNumber), std::string(record.title), std::string(record.publisher),
                 std::string(record.priceText), held};
    searched_ = searched;
    titleHtml_ = Html(record.title);
    authorHtml_ = Html(record.author);
    publisherHtml_ = Html(record.publisher);
    priceHtml_ = Html(record.priceText);
    source_ = QFileInfo(QString::fromStdString(fileName)).fileName().toHtmlEscaped() + " " + Html(record.origin);
    others_ = OtherOffers(records);
    sameTitle_.clear();
    // A held book's offer is small, below the library's own rows, which
    // stay in sight; taller by the other prices of the number.
    if (!held) label_->setGeometry(248, 60, 489, 133);
    else if (others_.isEmpty()) label_->setGeometry(248, 143, 489, 54);
    else label_->setGeometry(248, 123, 489, 74);
    label_->setText(Text());
    label_->show();
}

void OfferPanel::Hide()
{
    ++generation_;
    book_.reset();
    label_->hide();
}

QString OfferPanel::Text() const
{
    const std::int64_t chosen = chosenCopies_(searched_);
    if (book_->held) return messages::HeldOffer(priceHtml_, source_, chosen) + others_;
    return sameTitle_ +
           messages::CatalogueOffer(titleHtml_, authorHtml_, publisherHtml_, priceHtml_, source_, chosen) + others_;
}

void OfferPanel::ShowSameTitle(const bookdata::LoadedHoldings& holdings, const std::string& title)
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
    if (found == 0 || !book_) return;
    sameTitle_ = messages::SameTitleHeld(rows, found);
    label_->setText(Text());
}

void OfferPanel::Refresh()
{
    if (book_ && !label_->isHidden()) label_->setText(Text());
}
