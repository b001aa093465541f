// The keyboard: function keys act when released, Enter clicks a focused
// button or moves on to the next control, Tab follows the same cycle.
#include <QKeyEvent>
#include <QWindow>

#include "bookdata/store_folder.h"
#include "frmShelvo.h"
#include "widgets/guard.h"

namespace {

constexpr Qt::KeyboardModifiers kShiftCtrlAlt = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

}  // namespace

// Sees every key event of the window once, before the focused control does.
class TShelvoMain::KeyPreview : public QObject {
public:
    explicit KeyPreview(TShelvoMain* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->isAutoRepeat()) widgets::Guarded([&] { window_->FormKeyUp(key->key()); });
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                window_->EnterPressed(key->modifiers() & kShiftCtrlAlt);
                return true;
            }
        }
        return false;
    }

private:
    TShelvoMain* window_;
};

void TShelvoMain::InstallKeyPreview()
{
    if (keyPreview_ || !windowHandle()) return;
    keyPreview_ = new KeyPreview(this);
    windowHandle()->installEventFilter(keyPreview_);
}

void TShelvoMain::FormKeyUp(int key)
{
    const bool haveFile = !work_.holdingsPath.empty();
    switch (key) {
    case Qt::Key_F1:
        if (haveFile && edBookId->isEnabled()) widgets::SetFocus(edBookId);
        break;
    case Qt::Key_F2:
        if (haveFile) btBookIdClick();
        break;
    case Qt::Key_F3:
        if (haveFile && edName->isEnabled()) widgets::SetFocus(edName);
        break;
    case Qt::Key_F4:
        if (haveFile) btNameClick();
        break;
    case Qt::Key_F5: btSelectClick(); break;
    case Qt::Key_F6: btExitClick(); break;
    case Qt::Key_F7:
        if (!grpInput->isHidden()) btEditExitClick();
        break;
    case Qt::Key_F8:
        if (!grpInput->isHidden()) btEditOkClick();
        break;
    case Qt::Key_F9: btAddClick(); break;
    case Qt::Key_F11: btCatalogueClick(); break;
    default: break;
    }
}

void TShelvoMain::EnterPressed(Qt::KeyboardModifiers modifiers)
{
    QWidget* focused = focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focused); button && modifiers == Qt::NoModifier) {
        button->click();
        return;
    }
    // Ctrl+Enter and Alt+Enter type no Enter character.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return;
    widgets::Guarded([&] { FormKeyPress(focused); });
}

void TShelvoMain::FormKeyPress(QWidget* focused)
{
    MoveFocus(true);
    if (focused == edBookId) edBookIdKeyPress();
    else if (focused == edName) edNameKeyPress();
}

void TShelvoMain::edBookIdKeyPress() { btBookIdClick(); }

void TShelvoMain::edNameKeyPress() { btNameClick(); }

std::vector<QWidget*> TShelvoMain::KeyboardStops() const
{
    return {btSelect, edBookId, btBookId, edName, btName, btExit, lstDetail, lstOk, edISBN, edBookName, edPublish,
            edPrice, edNum, btEditOk, btEditExit, btViewAll, btFile, rbCSV, rbHTML, btAdd, btMod, btDel, btCatalogue};
}

// Of the two format buttons only the chosen one is a stop, as in a radio
// group.
std::vector<QWidget*> TShelvoMain::TabCycle() const
{
    std::vector<QWidget*> cycle = KeyboardStops();
    std::erase(cycle, rbCSV->isChecked() ? static_cast<QWidget*>(rbHTML) : static_cast<QWidget*>(rbCSV));
    return cycle;
}

bool TShelvoMain::MoveFocus(bool forward)
{
    const std::vector<QWidget*> cycle = TabCycle();
    const int n = static_cast<int>(cycle.size());
    const auto at = std::find(cycle.begin(), cycle.end(), focusWidget());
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

bool TShelvoMain::focusNextPrevChild(bool next)
{
    MoveFocus(next);
    return true;
}
