#include "purchases_panel.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

#include "bookdata/selection.h"
#include "look.h"

using namespace look;

PurchasesPanel::PurchasesPanel(QWidget* window) : QObject(window)
{
    label_ = MakeLabel(window, "purchasesLabel", "本次已选购图书", 0, 208, 84, 12);
    totals_ = Place(new widgets::Label("总共0种，0册，0.00元", window, true), "totalsLabel", 400, 208, 120, 12);
    totals_->setFont(SongFont(12));
    SetTextColour(totals_, Qt::blue);
    grid_ = MakeGrid(window, "purchasesGrid", bookdata::SelectionColumn::Count, widgets::StringGrid::Selects::Cells, 0,
                     224, 521, 241);

    commands_ = Place(new QWidget(window), "purchaseCommands", 524, 208, 217, 257);
    commands_->setFocusPolicy(Qt::NoFocus);
    html_ = Place(new QRadioButton("HTML格式文件", commands_), "htmlFormat", 8, 110, 97, 17);
    csv_ = Place(new QRadioButton("逗号分隔文件", commands_), "csvFormat", 8, 95, 97, 17);
    csv_->setChecked(true);
    changeButton_ = MakeButton(commands_, "changeButton", "修改当前选购图书", 112, 48, 105, 24);
    deleteButton_ = MakeButton(commands_, "deleteButton", "删除当前选购图书", 112, 72, 105, 25);
    exportButton_ = MakeButton(commands_, "exportButton", "生成选购清单文件", 0, 72, 105, 24);
    addButton_ = MakeButton(commands_, "addButton", "增加新选购图书(F9)", 0, 0, 217, 41);
    addButton_->setToolTip("增加复本，快捷键F9");
    auto* logoFrame = Place(new widgets::Panel(commands_), "logoFrame", 4, 158, 209, 97);
    logoFrame->setFrameStyle(QFrame::NoFrame);
    SetBackground(logoFrame, Qt::white);
    logoFrame->setFocusPolicy(Qt::NoFocus);
    auto* logo = Place(new QLabel(logoFrame), "logo", 8, 8, 192, 79);
    logo->setPixmap(QPixmap(":/shelvo/logo.png"));
    logo->setScaledContents(true);
    logo->setFocusPolicy(Qt::NoFocus);
    listAllButton_ = MakeButton(commands_, "listAllButton", "显示所有选购图书", 0, 48, 105, 24);
    catalogueButton_ = MakeButton(commands_, "catalogueButton", "征订目录(F11)", 112, 100, 105, 24);
    catalogueButton_->setToolTip("选择书商的征订目录（Excel、CSV 或 MARC），快捷键F11");

    grid_->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* w : CommandStops(true)) w->setFocusPolicy(Qt::StrongFocus);
    connect(addButton_, &QPushButton::clicked, this, &PurchasesPanel::add);
    connect(changeButton_, &QPushButton::clicked, this, &PurchasesPanel::change);
    connect(deleteButton_, &QPushButton::clicked, this, &PurchasesPanel::remove);
    connect(exportButton_, &QPushButton::clicked, this, &PurchasesPanel::exportList);
    connect(listAllButton_, &QPushButton::clicked, this, &PurchasesPanel::listAll);
    connect(catalogueButton_, &QPushButton::clicked, this, &PurchasesPanel::chooseCatalogue);
}

void PurchasesPanel::Show(const PurchaseList& purchases)
{
    grid_->ShowMadeRows(static_cast<std::size_t>(purchases.Size()), purchases.Cells());
}

void PurchasesPanel::Clear() { grid_->Clear(); }

QPoint PurchasesPanel::Arrange(int top, int width)
{
    SetTop(grid_, top);
    look::SetWidth(grid_, width);
    SetTop(label_, grid_->y() - 16);
    SetTop(totals_, label_->y());
    SetTop(commands_, totals_->y());
    SetLeft(commands_, grid_->x() + grid_->width() + 4);
    SetLeft(totals_, commands_->x() - totals_->width() - 4);

    // Numbers are never cut; the texts share what is left. A team's
    // listing ends with the buyer.
    namespace Column = bookdata::SelectionColumn;
    const int number = FitWidth(grid_, kWidestNumber, 81), price = FitWidth(grid_, kWidestPrice, 32),
              copies = FitWidth(grid_, kWidestCount, 32);
    const int buyer = grid_->ColCount() > Column::Count ? 60 : 0;
    const int r = (grid_->width() - 209 - (number - 81) - (price - 32) - (copies - 32) - buyer) / 3;
    SetColumns(grid_, {
                          {Column::Number, " ID", 32},
                          {Column::BookNumber, "  标准书号", number},
                          {Column::Title, "            题名", 2 * r},
                          {Column::Publisher, "    出版社", r},
                          {Column::UnitPrice, " 单价", price},
                          {Column::Copies, " 册数", copies},
                      });
    if (buyer > 0) SetColumns(grid_, {{Column::Count, "采购人", buyer}});
    return commands_->pos();
}

QRect PurchasesPanel::NoticeBand() const
{
    // Beside the grid's label, or over it where long totals leave too
    // little room, so that the notice never hides the totals' beginning.
    int left = label_->x() + label_->width() + 4;
    if (totals_->x() - left - 8 < kNarrowestNotice) left = label_->x();
    return QRect(left, label_->y() - 4, std::max(totals_->x() - left - 8, kNarrowestNotice), 19);
}

std::vector<QWidget*> PurchasesPanel::CommandStops(bool bothFormats) const
{
    std::vector<QWidget*> stops{listAllButton_, exportButton_};
    if (bothFormats || csv_->isChecked()) stops.push_back(csv_);
    if (bothFormats || !csv_->isChecked()) stops.push_back(html_);
    stops.insert(stops.end(), {addButton_, changeButton_, deleteButton_, catalogueButton_});
    return stops;
}

void PurchasesPanel::ShowTripTotals(const std::string& totals, bool overBudget)
{
    SetTextColour(totals_, overBudget ? Qt::red : Qt::blue);
    totals_->SetCaption(totals);
}
