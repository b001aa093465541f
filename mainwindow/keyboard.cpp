#include "keyboard.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "widgets/controls.h"
#include "widgets/guard.h"

namespace {

constexpr Qt::KeyboardModifiers kShiftCtrlAlt = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

std::optional<KeyCommand> CommandOf(int key)
{
    switch (key) {
    case Qt::Key_F1: return KeyCommand::FocusNumber;
    case Qt::Key_F2: return KeyCommand::SearchByNumber;
    case Qt::Key_F3: return KeyCommand::FocusTitle;
    case Qt::Key_F4: return KeyCommand::SearchByTitle;
    case Qt::Key_F5: return KeyCommand::ChooseHoldingsFile;
    case Qt::Key_F6: return KeyCommand::Close;
    case Qt::Key_F7: return KeyCommand::CancelEntry;
    case Qt::Key_F8: return KeyCommand::ConfirmEntry;
    case Qt::Key_F9: return KeyCommand::Add;
    case Qt::Key_F11: return KeyCommand::ChooseCatalogue;
    default: return std::nullopt;
    }
}

}  // namespace

Keyboard::Keyboard(QWidget* window, std::function<std::vector<QWidget*>()> stops)
    : QObject(window), window_(window), stops_(std::move(stops))
{
}

void Keyboard::Install()
{
    if (installed_ || !window_->windowHandle()) return;
    installed_ = true;
    window_->windowHandle()->installEventFilter(this);
}

bool Keyboard::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat()) return false;
        if (const auto asked = CommandOf(key->key())) widgets::Guarded([&] { emit command(*asked); });
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            EnterPressed(key->modifiers() & kShiftCtrlAlt);
            return true;
        }
        const Qt::KeyboardModifiers held = key->modifiers() & kShiftCtrlAlt;
        if (key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9 &&
            (held == Qt::ControlModifier || held == Qt::AltModifier)) {
            const TripChoice what = held == Qt::ControlModifier ? TripChoice::Vendor : TripChoice::Fund;
            widgets::Guarded([&] { emit choose(what, key->key() - Qt::Key_1); });
            return true;
        }
    }
    return false;
}

void Keyboard::EnterPressed(Qt::KeyboardModifiers modifiers)
{
    QWidget* focused = window_->focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focused); button && modifiers == Qt::NoModifier) {
        button->click();
        return;
    }
    // Ctrl+Enter and Alt+Enter type no Enter character.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return;
    widgets::Guarded([&] {
        MoveFocus(true);
        emit enterIn(focused);
    });
}

bool Keyboard::MoveFocus(bool forward)
{
    const std::vector<QWidget*> cycle = stops_();
    const int n = static_cast<int>(cycle.size());
    const auto at = std::find(cycle.begin(), cycle.end(), window_->focusWidget());
    int index = at == cycle.end() ? (forward ? -1 : n) : static_cast<int>(at - cycle.begin());
    for (int step = 1; step < n + (at == cycle.end() ? 1 : 0); ++step) {
        index = ((forward ? index + 1 : index - 1) % n + n) % n;
        QWidget* const next = cycle[static_cast<size_t>(index)];
        if (widgets::CanFocus(next)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Selected here too: a window that is not active gets no focus
            // events, and a box's old text would be typed into.
            if (auto* box = qobject_cast<widgets::EditBox*>(next)) box->selectAll();
            return true;
        }
    }
    return false;
}
