// The status line at the foot of the window.
#pragma once

#include <QObject>

#include "status_line.h"
#include "widgets/controls.h"

class StatusBar : public QObject {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* window);
    // The line's text and tip (none alone).
    void Show(const StatusLine& line);
    // From `top` down, `width` wide.
    void Arrange(int top, int width);

private:
    widgets::Panel* line_;
};
