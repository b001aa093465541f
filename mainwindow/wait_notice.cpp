#include "wait_notice.h"

#include "look.h"

WaitNotice::WaitNotice(QWidget* window, const char* name, const QString& caption, const QRect& place)
    : QObject(window),
      notice_(look::MakeNotice(window, name, caption, place.x(), place.y(), place.width(), place.height(), 15))
{
}

WaitNotice::Shown WaitNotice::Show(bool shown)
{
    if (!shown) return Shown(nullptr);
    notice_->show();
    notice_->Refresh();
    return Shown(notice_);
}
