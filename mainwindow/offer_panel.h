// The vendor's offer for the book searched by number: what the catalogue
// has for it and, for a book the library does not hold, the books it holds
// under the same title. The copies chosen are told as they are now.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bookdata/loaded_holdings.h"
#include "catalogue/catalogue.h"
#include "widgets/controls.h"

class OfferPanel : public QObject {
    Q_OBJECT
public:
    // `chosenCopies` tells the copies of a book number chosen on this trip.
    OfferPanel(QWidget* window, std::function<std::int64_t(const std::string&)> chosenCopies);

    // What F9 takes from the offer shown.
    struct Book {
        std::string number, title, publisher, price;  // code page 936
        bool held = false;                           // the library holds the book
    };
    // The first of `records` (the catalogue's records of the number
    // `searched`, from the file `fileName`, UTF-8) with the others' prices.
    void Show(const std::vector<const catalogue::Record*>& records, const std::string& fileName,
              const std::string& searched, bool held);
    void Hide();
    const std::optional<Book>& Shown() const { return book_; }
    // Counts the offers shown and hidden: a late look for the same title
    // belongs to the offer still shown while this stays the same.
    std::uint64_t Generation() const { return generation_; }
    // Puts the books `holdings` holds under `title` above the offer shown.
    void ShowSameTitle(const bookdata::LoadedHoldings& holdings, const std::string& title);
    // The copies chosen told anew.
    void Refresh();

private:
    QString Text() const;

    widgets::Label* label_;
    std::function<std::int64_t(const std::string&)> chosenCopies_;
    std::optional<Book> book_;
    std::string searched_;
    QString titleHtml_, authorHtml_, publisherHtml_, priceHtml_, source_, others_, sameTitle_;
    std::uint64_t generation_ = 0;
};
