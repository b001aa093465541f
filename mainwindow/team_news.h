// The team link's news brought to the window's thread: the link calls from
// a thread of its own, as often as it likes; the window hears `arrived`
// once for every burst, on its own thread, while it has not yet handled the
// last one.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

class TeamNews : public QObject {
    Q_OBJECT
public:
    explicit TeamNews(QObject* parent) : QObject(parent) {}

    // What the link calls with its news; callable on any thread while this
    // object lives.
    std::function<void()> Relay();

signals:
    void arrived();

private:
    // Set while an `arrived` is on its way to the window's thread.
    std::atomic<bool> onItsWay_{false};
};
