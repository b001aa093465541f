// The keyboard's one owner: function keys act when released, Enter clicks
// a focused button or moves on to the next control, Tab follows the same
// cycle of stops.
#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QWidget;

// What a function key asks for (F10 and F12 ask for nothing).
enum class KeyCommand {
    FocusNumber,         // F1
    SearchByNumber,      // F2
    FocusTitle,          // F3
    SearchByTitle,       // F4
    ChooseHoldingsFile,  // F5
    Close,               // F6
    CancelEntry,         // F7
    ConfirmEntry,        // F8
    Add,                 // F9
    ChooseCatalogue,     // F11
};

// What Ctrl or Alt with a digit chooses: the trip's vendor or fund.
enum class TripChoice { Vendor, Fund };

class Keyboard : public QObject {
    Q_OBJECT
public:
    // `stops` gives the controls the keyboard may stop at now, in the order
    // Tab visits them; which can take the focus is decided when moving.
    Keyboard(QWidget* window, std::function<std::vector<QWidget*>()> stops);

    // Sees every key of the window before its controls do, once the window
    // has been shown.
    void Install();
    // The focus to the next stop that can take it (or the one before); false
    // when none can.
    bool MoveFocus(bool forward);

signals:
    void command(KeyCommand command);
    // Enter in the control `focused`, which is no button; the focus has
    // moved on to the next stop.
    void enterIn(QWidget* focused);
    // Ctrl+1 to Ctrl+9 (a vendor) or Alt+1 to Alt+9 (a fund): `index` from 0.
    void choose(TripChoice what, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnterPressed(Qt::KeyboardModifiers modifiers);

    QWidget* window_;
    std::function<std::vector<QWidget*>()> stops_;
    bool installed_ = false;
};
