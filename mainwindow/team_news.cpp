#include "team_news.h"

#include <QMetaObject>

std::function<void()> TeamNews::Relay()
{
    return [this] {
        if (onItsWay_.exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                onItsWay_ = false;
                emit arrived();
            },
            Qt::QueuedConnection);
    };
}
