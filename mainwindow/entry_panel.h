// The entry panel: the book number, title, publisher, price and copies of
// the purchase being added or changed, confirmed with F8 or cancelled with F7.
#pragma once

#include <QGroupBox>
#include <QObject>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "widgets/controls.h"

enum class EntryField { Number, Title, Publisher, Price, Copies };

class EntryPanel : public QObject {
    Q_OBJECT
public:
    explicit EntryPanel(QWidget* window);

    void Open() { group_->show(); }
    void Close() { group_->hide(); }
    bool IsOpen() const { return !group_->isHidden(); }

    // The field's text as typed (code page 936).
    std::string Text(EntryField field) const { return Box(field)->Text(); }
    void SetText(EntryField field, const std::string& text) { Box(field)->SetText(text); }
    void Clear(EntryField field) { Box(field)->clear(); }
    // Puts the focus into the field, its text selected; raises FocusError
    // when the panel is closed.
    void Focus(EntryField field);
    // A long text shows its beginning.
    void ShowBeginnings();
    // Its top left corner at `left`, `top`.
    void MoveTo(int left, int top) { group_->move(left, top - (cost_ ? kCostHeight : 0)); }
    std::vector<QWidget*> Stops() const;
    // A line under the boxes, for what the copies typed cost on this trip;
    // the panel grows by it the first time. Without it the panel is as designed.
    void ShowCost(const QString& cost);

signals:
    void confirmed();
    void cancelled();
    // The focus left the book number's box for another control.
    void numberLeft();
    // The price or the copies were changed.
    void amountsChanged();

private:
    widgets::EditBox* Box(EntryField field) const;

    QGroupBox* group_;
    QPushButton* confirmButton_;
    QPushButton* cancelButton_;
    widgets::EditBox* number_;
    widgets::EditBox* title_;
    widgets::EditBox* publisher_;
    widgets::EditBox* price_;
    widgets::EditBox* copies_;
    QLabel* cost_ = nullptr;
    static constexpr int kCostHeight = 18;
};
