// The controls the window is built of, with the behaviour it relies on.
// Texts cross this boundary as code page 936 bytes.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <string>

namespace widgets {

// Puts the focus into `control`, selecting the whole text of an edit box;
// raises FocusError when it or a container of it is disabled or hidden.
void SetFocus(QWidget* control);

// True when `control` could take the focus now.
bool CanFocus(const QWidget* control);

// An edit box that selects its whole text when it gets the focus by the
// keyboard or a command (not by a mouse click, nor when its window or a menu
// gives the focus back), and tells when the focus leaves it for another
// control.
class EditBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;
    std::string Text() const;
    void SetText(const std::string& bytes);

signals:
    void exited();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A label; a right-aligned auto-sized one keeps its right edge when its
// text changes.
class Label : public QLabel {
public:
    Label(const QString& caption, QWidget* parent, bool rightAlignedAutoSize = false);
    std::string Caption() const;
    void SetCaption(const std::string& bytes);

private:
    void FitToText();
    bool autoSize_;
};

// A panel with a caption that can be repainted at once.
class Panel : public QFrame {
public:
    explicit Panel(QWidget* parent, const QString& caption = {}, Qt::Alignment alignment = Qt::AlignCenter);
    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // Paints the panel now, before the event loop runs again.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    Qt::Alignment alignment_;
};

}  // namespace widgets
