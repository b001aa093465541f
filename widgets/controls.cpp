#include "widgets/controls.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

#include "widgets/gbk.h"
#include "widgets/guard.h"

namespace widgets {

bool CanFocus(const QWidget* control)
{
    const QWidget* window = control->window();
    return control->isEnabled() && window->isVisible() && control->isVisibleTo(window);
}

void SetFocus(QWidget* control)
{
    if (!CanFocus(control)) throw FocusError();
    control->setFocus(Qt::OtherFocusReason);
    // Selected now: when a box or dialog has just closed, the focus itself
    // arrives only once the window is active again, and a box that has the
    // focus already gets no focus event at all.
    if (auto* box = qobject_cast<EditBox*>(control)) box->selectAll();
}

std::string EditBox::Text() const { return ToGbk(text()); }

void EditBox::SetText(const std::string& bytes) { setText(FromGbk(bytes)); }

void EditBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus coming back from a menu or another window keeps the selection.
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason: selectAll(); break;
    default: break;
    }
}

void EditBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Losing the focus to a box or a menu is no move to another control.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) emit exited();
}

Label::Label(const QString& caption, QWidget* parent, bool rightAlignedAutoSize)
    : QLabel(caption, parent), autoSize_(rightAlignedAutoSize)
{
    if (autoSize_) setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

std::string Label::Caption() const { return ToGbk(text()); }

void Label::SetCaption(const std::string& bytes)
{
    setText(FromGbk(bytes));
    if (autoSize_) FitToText();
}

void Label::FitToText()
{
    const int right = x() + width();
    const int w = QFontMetrics(font()).horizontalAdvance(text());
    setGeometry(right - w, y(), w, height());
}

Panel::Panel(QWidget* parent, const QString& caption, Qt::Alignment alignment)
    : QFrame(parent), caption_(caption), alignment_(alignment)
{
}

void Panel::Refresh() { repaint(); }

void Panel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void Panel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (caption_.isEmpty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(contentsRect(), static_cast<int>(alignment_ | Qt::AlignVCenter), caption_);
}

}  // namespace widgets
