#include "status_bar.h"

#include "look.h"
#include "messages.h"

StatusBar::StatusBar(QWidget* window)
    : QObject(window),
      line_(look::Place(new widgets::Panel(window, messages::kStatusLine, Qt::AlignLeft), "statusLine", 0, 472, 745, 19))
{
    line_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    line_->setFont(look::SongFont(12));
    look::SetTextColour(line_, QColor(128, 0, 128));
    line_->setFocusPolicy(Qt::NoFocus);
}

void StatusBar::Show(const StatusLine& line)
{
    line_->SetCaption(line.text);
    line_->setToolTip(line.tip);
}

void StatusBar::Arrange(int top, int width)
{
    look::SetTop(line_, top);
    look::SetWidth(line_, width);
}
