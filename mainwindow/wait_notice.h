// A notice shown while the window works and the buyer waits: painted at
// once, gone when the work ends however it ends.
#pragma once

#include <QObject>
#include <QRect>

#include "widgets/controls.h"

class WaitNotice : public QObject {
    Q_OBJECT
public:
    WaitNotice(QWidget* window, const char* name, const QString& caption, const QRect& place);

    // Shown from Show() until End() or the end of its life; not at all
    // when not `shown`.
    class Shown {
    public:
        explicit Shown(widgets::Panel* notice) : notice_(notice) {}
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
        ~Shown() { End(); }
        void End()
        {
            if (notice_) notice_->hide();
            notice_ = nullptr;
        }

    private:
        widgets::Panel* notice_;
    };
    [[nodiscard]] Shown Show(bool shown = true);

private:
    widgets::Panel* notice_;
};
