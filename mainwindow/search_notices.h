// What the last search found out, in red over the grids: that the library
// does not hold the book, whether it is chosen on this trip already, that
// its check digit is wrong.
#pragma once

#include <QObject>
#include <QRect>
#include <cstdint>

#include "widgets/controls.h"

class SearchNotices : public QObject {
    Q_OBJECT
public:
    explicit SearchNotices(QWidget* window);

    void ShowNotHeld(bool shown) { notHeld_->setVisible(shown); }
    bool NotHeldShown() const { return !notHeld_->isHidden(); }

    // The book is chosen `copies` times (0: not chosen). A book chosen
    // already is said in `band`, the line above the purchases, so that the
    // notice hides none of them; one not chosen has its designed place.
    void ShowChosen(std::int64_t copies, const QRect& band);
    void HideChosen() { chosen_->hide(); }
    // After a resize: the band the notice of a chosen book goes into now.
    void MoveChosen(const QRect& band);

    void ShowCheckDigitWrong(bool shown) { checkDigit_->setVisible(shown); }

private:
    widgets::Panel* notHeld_;
    widgets::Panel* chosen_;
    widgets::Panel* checkDigit_;
    QRect notChosenPlace_;
    bool chosenShown_ = false;
};
