#include "entry_panel.h"

#include "look.h"

using namespace look;

EntryPanel::EntryPanel(QWidget* window) : QObject(window)
{
    group_ = Place(new QGroupBox("录入采购图书信息", window), "entryPanel", 388, 80, 353, 129);
    group_->setFont(SongFont(15, true));
    SetTextColour(group_, Qt::blue);
    QPalette p = group_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
    group_->setPalette(p);
    group_->setAutoFillBackground(true);
    group_->setFocusPolicy(Qt::NoFocus);

    const auto label = [this](const char* name, const QString& caption, int l, int t, int w) {
        auto* label = MakeLabel(group_, name, caption, l, t, w, 12);
        label->setFont(SongFont(12));
        SetTextColour(label, Qt::black);
    };
    label("entryNumberLabel", "ISBN号", 16, 32, 36);
    label("entryTitleLabel", "题名", 28, 56, 24);
    label("entryPublisherLabel", "出版社", 16, 80, 36);
    label("entryPriceLabel", "单价", 28, 104, 24);
    label("entryCopiesLabel", "需购册数", 160, 104, 48);
    confirmButton_ = MakeButton(group_, "confirmButton", "确定(F8)", 288, 72, 57, 25);
    cancelButton_ = MakeButton(group_, "cancelButton", "取消(F7)", 288, 97, 57, 25);
    for (QPushButton* b : {confirmButton_, cancelButton_}) {
        b->setFont(SongFont(12));
        SetTextColour(b, Qt::black);
    }
    number_ = MakeEdit(group_, "entryNumberBox", "edISBN", 56, 24, 225, 20, 12);
    title_ = MakeEdit(group_, "entryTitleBox", "edBookName", 56, 48, 225, 20, 12);
    publisher_ = MakeEdit(group_, "entryPublisherBox", "edPublish", 56, 72, 225, 20, 12);
    price_ = MakeEdit(group_, "entryPriceBox", "edPrice", 56, 96, 81, 20, 12);
    copies_ = MakeEdit(group_, "entryCopiesBox", "edNum", 208, 96, 73, 20, 12);
    group_->hide();

    for (QWidget* w : Stops()) w->setFocusPolicy(Qt::StrongFocus);
    connect(confirmButton_, &QPushButton::clicked, this, &EntryPanel::confirmed);
    connect(cancelButton_, &QPushButton::clicked, this, &EntryPanel::cancelled);
    connect(number_, &widgets::EditBox::exited, this, &EntryPanel::numberLeft);
    for (widgets::EditBox* box : {price_, copies_}) connect(box, &QLineEdit::textChanged, this, &EntryPanel::amountsChanged);
}

void EntryPanel::ShowCost(const QString& cost)
{
    if (!cost_) {
        // Grown upwards: what lies below the panel stays in sight.
        group_->setGeometry(group_->x(), group_->y() - kCostHeight, group_->width(), group_->height() + kCostHeight);
        cost_ = MakeLabel(group_, "entryCostLabel", QString(), 16, 126, 329, 12);
        cost_->setFont(SongFont(12));
        SetTextColour(cost_, Qt::darkRed);
        cost_->show();
    }
    cost_->setText(cost);
}

widgets::EditBox* EntryPanel::Box(EntryField field) const
{
    switch (field) {
    case EntryField::Number: return number_;
    case EntryField::Title: return title_;
    case EntryField::Publisher: return publisher_;
    case EntryField::Price: return price_;
    case EntryField::Copies: break;
    }
    return copies_;
}

void EntryPanel::Focus(EntryField field)
{
    Box(field)->selectAll();
    widgets::SetFocus(Box(field));
}

void EntryPanel::ShowBeginnings()
{
    for (widgets::EditBox* box : {number_, title_, publisher_}) box->setCursorPosition(0);
}

std::vector<QWidget*> EntryPanel::Stops() const
{
    return {number_, title_, publisher_, price_, copies_, confirmButton_, cancelButton_};
}
