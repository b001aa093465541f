#include "search_notices.h"

#include <algorithm>

#include "look.h"
#include "messages.h"

SearchNotices::SearchNotices(QWidget* window)
    : QObject(window),
      notHeld_(look::MakeNotice(window, "notHeldNotice", "馆藏无此图书", 56, 96, 185, 41, 16)),
      chosen_(look::MakeNotice(window, "chosenNotice", messages::kNotChosen, 56, 272, 305, 41, 16)),
      checkDigit_(look::MakeNotice(window, "checkDigitNotice", messages::kWrongCheckDigit, 56, 140, 185, 28, 14)),
      notChosenPlace_(chosen_->geometry())
{
}

void SearchNotices::ShowChosen(std::int64_t copies, const QRect& band)
{
    chosenShown_ = copies > 0;
    chosen_->SetCaption(copies > 0 ? messages::AlreadyChosen(copies) : messages::kNotChosen);
    QPalette p = chosen_->palette();
    p.setColor(QPalette::Window, copies > 0 ? QColor(208, 96, 0) : QColor(Qt::red));
    chosen_->setPalette(p);
    QFont font = chosen_->font();
    font.setPixelSize(copies > 0 ? 13 : 16);
    chosen_->setFont(font);
    MoveChosen(band);
    chosen_->show();
}

void SearchNotices::MoveChosen(const QRect& band) { chosen_->setGeometry(chosenShown_ ? band : notChosenPlace_); }
