// The window's design: every control at its place with its caption, font,
// colour and state at start. Controls are created in stacking order, so a
// later one lies above an earlier one.
#include <QFont>
#include <QPalette>
#include <QPixmap>

#include "bookdata/holdings.h"
#include "bookdata/selection.h"
#include "frmShelvo.h"
#include "messages.h"

namespace {

// Both the family SongFont asks for and the key the substitutions are registered under, so the two
// cannot drift apart.
const char* const kSongTi = "宋体";

// The size is in pixels, not points, because every control has a fixed pixel geometry: a 12-pixel
// font suits the labels made 12 high whatever the screen's resolution.
QFont SongFont(int pixels, bool bold = false)
{
    QFont font(QString::fromUtf8(kSongTi));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// "宋体" (SimSun) is matched by AR PL UMing CN, whose 12-pixel metrics are
// the same; without either the default font stands in.
void RegisterFontSubstitutes()
{
    // The static's initialiser runs once per process, so constructing further windows registers
    // nothing again.
    static const bool done = [] {
        QFont::insertSubstitutions(QString::fromUtf8(kSongTi), {"SimSun", "AR PL UMing CN", "AR PL UMing TW"});
        QFont::insertSubstitutions("SimSun", {"AR PL UMing CN", "AR PL UMing TW"});
        return true;
    }();
    (void)done;
}

// Labels draw with WindowText, edit boxes with Text and buttons with ButtonText; setting all three
// lets one helper serve every kind of control. Child widgets inherit the colours unless they are
// given their own.
void SetTextColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

// Window is the role panels and labels fill with, Base the one for text areas. Without the
// auto-fill flag a plain child widget would leave its background unpainted and show what lies
// beneath.
void SetBackground(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Hands back the control in its own type, so creating, naming and placing fit in one assignment.
// The coordinates count from the parent's corner: a button at 0, 0 on palSel, itself at 524, 208,
// appears at 524, 208 of the window.
template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height)
{
    control->setObjectName(name);
    control->setGeometry(left, top, width, height);
    return control;
}

widgets::Label* MakeLabel(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    return Place(new widgets::Label(caption, parent), name, l, t, w, h);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h)
{
    auto* button = Place(new QPushButton(caption, parent), name, l, t, w, h);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

widgets::EditBox* MakeEdit(QWidget* parent, const char* name, const QString& text, int l, int t, int w, int h,
                            int pixels)
{
    auto* edit = Place(new widgets::EditBox(text, parent), name, l, t, w, h);
    edit->setFont(SongFont(pixels));
    SetTextColour(edit, QColor(0, 0, 128));
    return edit;
}

// The explicit hide matters: a child that was never hidden would appear together with the window.
// Whoever needs the notice shows and hides it, as LoadCatalogue does with palLoading.
widgets::Panel* MakeNotice(QWidget* parent, const char* name, const QString& caption, int l, int t, int w, int h,
                            int pixels)
{
    auto* panel = Place(new widgets::Panel(parent, caption), name, l, t, w, h);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    SetBackground(panel, Qt::red);
    SetTextColour(panel, Qt::white);
    panel->setFont(SongFont(pixels));
    panel->hide();
    return panel;
}

widgets::StringGrid* MakeGrid(QWidget* parent, const char* name, int columns, widgets::StringGrid::Selects selects,
                               int l, int t, int w, int h)
{
    auto* grid = Place(new widgets::StringGrid(columns, selects, parent), name, l, t, w, h);
    grid->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    QPalette p = grid->palette();
    // The cell background follows the palette's Light role instead of a fixed colour.
    p.setColor(QPalette::Base, p.color(QPalette::Light));
    p.setColor(QPalette::Text, QColor(0, 0, 128));
    grid->setPalette(p);
    grid->setFont(SongFont(12));
    return grid;
}

}  // namespace

// Fills the control members, which are unset until this has run, so nothing may use them earlier.
// Each control belongs to its Qt parent, which deletes it. Moving a creation changes what covers
// what wherever rectangles overlap.
void TShelvoMain::CreateControls()
{
    // Comes before the first SongFont call, so that the substitutes are known when fonts are
    // resolved.
    RegisterFontSubstitutes();
    setWindowTitle(QString::fromUtf8("图书查询           Shelvo 开源项目  网站：http://shelvo.example/        [2012.7]"));
    setWindowIcon(QIcon(":/shelvo/icon32.png"));
    // Font and text colour set on the window pass down to the children that set none themselves.
    setFont(SongFont(12));
    SetTextColour(this, Qt::black);
    // The client area becomes 745 by 495, and OuterWidth and OuterHeight give back 753 and 522.
    // The holdings grid and the status line use the full 745.
    resize(753 - kFrameWidth, 522 - kFrameHeight);

    Label1 = MakeLabel(this, "numberLabel", "标准书号ISBN(F1)", 8, 16, 96, 12);
    Label2 = MakeLabel(this, "titleLabel", "题名(F3)", 288, 16, 48, 12);
    beLine = Place(new QFrame(this), "searchRule", 0, 34, 745, 2);
    beLine->setFrameStyle(QFrame::Box | QFrame::Sunken);
    beLine->setLineWidth(1);
    lbCur = MakeLabel(this, "purchasesLabel", "本次已选购图书", 0, 208, 84, 12);
    lbSum = Place(new widgets::Label("总共0种，0册，0.00元", this, true), "totalsLabel", 400, 208, 120, 12);
    lbSum->setFont(SongFont(12));
    SetTextColour(lbSum, Qt::blue);
    lstOk = MakeGrid(this, "purchasesGrid", bookdata::SelectionColumn::Count, widgets::StringGrid::Selects::Cells, 0, 224, 521, 241);
    edBookId = MakeEdit(this, "numberBox", "", 104, 8, 121, 23, 15);
    // Both search boxes and their buttons start disabled, and nothing in this method enables them;
    // code that opens searching has to enable all four.
    edBookId->setEnabled(false);
    btBookId = MakeButton(this, "numberSearchButton", "查询(F2)", 224, 8, 57, 23);
    btBookId->setEnabled(false);
    edName = MakeEdit(this, "titleBox", "", 336, 8, 169, 23, 15);
    edName->setEnabled(false);
    btName = MakeButton(this, "titleSearchButton", "查询(F4)", 504, 8, 57, 23);
    btName->setEnabled(false);
    btExit = MakeButton(this, "closeButton", "关闭(F6)", 680, 8, 57, 23);
    lstDetail = MakeGrid(this, "holdingsGrid", bookdata::HoldingsColumn::Count, widgets::StringGrid::Selects::Rows, 0, 40, 745, 161);
    btSelect = MakeButton(this, "holdingsFileButton", "选择数据文件(F5)", 568, 8, 105, 23);
    // Lies over the middle of the holdings grid, which spans 40 to 201 down the window, and so
    // must be created after it.
    palWait = MakeNotice(this, "waitNotice", "正在查询，请等待...", 208, 96, 289, 41, 15);

    palBottom = Place(new widgets::Panel(this, messages::kStatusLine, Qt::AlignLeft), "statusLine", 0, 472, 745, 19);
    palBottom->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    palBottom->setFont(SongFont(12));
    SetTextColour(palBottom, QColor(128, 0, 128));

    palSel = Place(new QWidget(this), "purchaseCommands", 524, 208, 217, 257);
    rbHTML = Place(new QRadioButton("HTML格式文件", palSel), "htmlFormat", 8, 110, 97, 17);
    rbCSV = Place(new QRadioButton("逗号分隔文件", palSel), "csvFormat", 8, 95, 97, 17);
    // Radio buttons with the same parent exclude each other, so checking this one is enough to
    // keep rbHTML off.
    rbCSV->setChecked(true);
    btMod = MakeButton(palSel, "changeButton", "修改当前选购图书", 112, 48, 105, 24);
    btDel = MakeButton(palSel, "deleteButton", "删除当前选购图书", 112, 72, 105, 25);
    btFile = MakeButton(palSel, "exportButton", "生成选购清单文件", 0, 72, 105, 24);
    btAdd = MakeButton(palSel, "addButton", "增加新选购图书(F9)", 0, 0, 217, 41);
    btAdd->setToolTip("增加复本，快捷键F9");
    palImg = Place(new widgets::Panel(palSel), "logoFrame", 4, 158, 209, 97);
    palImg->setFrameStyle(QFrame::NoFrame);
    SetBackground(palImg, Qt::white);
    Image1 = Place(new QLabel(palImg), "logo", 8, 8, 192, 79);
    Image1->setPixmap(QPixmap(":/shelvo/logo.png"));
    // Stretches the picture to the label's 192 by 79, whatever its own size and proportions.
    Image1->setScaledContents(true);
    btViewAll = MakeButton(palSel, "listAllButton", "显示所有选购图书", 0, 48, 105, 24);
    btCatalogue = MakeButton(palSel, "catalogueButton", "征订目录(F11)", 112, 100, 105, 24);
    btCatalogue->setToolTip("选择书商的征订目录（Excel、CSV 或 MARC），快捷键F11");

    // This is the tall form, for a book not held. ShowOffer sets the geometry anew each time and
    // uses a lower strip for a held book.
    lbOffer = Place(new widgets::Label("", this), "offer", 248, 60, 489, 133);
    lbOffer->setFrameStyle(QFrame::Panel | QFrame::Raised);
    lbOffer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbOffer->setWordWrap(true);
    // Stated rather than left to Qt's detection: the offer's parts are HTML-escaped, and shown as
    // plain text their entities would appear literally.
    lbOffer->setTextFormat(Qt::RichText);
    lbOffer->setMargin(4);
    SetBackground(lbOffer, QColor(255, 255, 225));
    lbOffer->hide();

    // Overlaps the offer, from 388 across and 80 down, and covers it because it is created later.
    // Its bold 15-pixel font and blue text would pass to its children, so those set their own.
    grpInput = Place(new QGroupBox("录入采购图书信息", this), "entryPanel", 388, 80, 353, 129);
    grpInput->setFont(SongFont(15, true));
    SetTextColour(grpInput, Qt::blue);
    {
        QPalette p = grpInput->palette();
        // Only Window changes here. SetBackground would change Base too, and the edit boxes inside
        // would inherit that as their background.
        p.setColor(QPalette::Window, p.color(QPalette::ToolTipBase));
        grpInput->setPalette(p);
        grpInput->setAutoFillBackground(true);
    }
    // Undoes the bold blue inherited from the group box for the captions inside it.
    const auto inputLabel = [this](const char* name, const QString& caption, int l, int t, int w) {
        auto* label = MakeLabel(grpInput, name, caption, l, t, w, 12);
        label->setFont(SongFont(12));
        SetTextColour(label, Qt::black);
        return label;
    };
    Label3 = inputLabel("entryNumberLabel", "ISBN号", 16, 32, 36);
    Label4 = inputLabel("entryTitleLabel", "题名", 28, 56, 24);
    Label5 = inputLabel("entryPublisherLabel", "出版社", 16, 80, 36);
    Label6 = inputLabel("entryPriceLabel", "单价", 28, 104, 24);
    Label7 = inputLabel("entryCopiesLabel", "需购册数", 160, 104, 48);
    btEditOk = MakeButton(grpInput, "confirmButton", "确定(F8)", 288, 72, 57, 25);
    btEditExit = MakeButton(grpInput, "cancelButton", "取消(F7)", 288, 97, 57, 25);
    // The buttons need the same reset; the edit boxes get their font and colour from MakeEdit.
    for (QPushButton* b : {btEditOk, btEditExit}) {
        b->setFont(SongFont(12));
        SetTextColour(b, Qt::black);
    }
    edISBN = MakeEdit(grpInput, "entryNumberBox", "entryNumberBox", 56, 24, 225, 20, 12);
    edBookName = MakeEdit(grpInput, "entryTitleBox", "entryTitleBox", 56, 48, 225, 20, 12);
    edPublish = MakeEdit(grpInput, "entryPublisherBox", "entryPublisherBox", 56, 72, 225, 20, 12);
    edPrice = MakeEdit(grpInput, "entryPriceBox", "entryPriceBox", 56, 96, 81, 20, 12);
    edNum = MakeEdit(grpInput, "entryCopiesBox", "entryCopiesBox", 208, 96, 73, 20, 12);
    grpInput->hide();

    // The notices come last so that they lie above the grids and the entry panel.
    palMess1 = MakeNotice(this, "notHeldNotice", "馆藏无此图书", 56, 96, 185, 41, 16);
    palMess2 = MakeNotice(this, "chosenNotice", messages::kNotChosen, 56, 272, 305, 41, 16);
    // Taken before anything moves the notice, since PlaceSelectionNotice needs the designed place
    // to return to.
    notChosenGeometry_ = palMess2->geometry();
    palLoading = MakeNotice(this, "loadingNotice", messages::kCatalogueLoading, 208, 96, 289, 41, 15);
    // Starts at 140, just under palMess1, which ends at 137, so both can be read at once.
    palCheckDigit = MakeNotice(this, "checkDigitNotice", messages::kWrongCheckDigit, 56, 140, 185, 28, 14);

    // Panels, the group box, labels and the picture are no keyboard stops.
    for (QWidget* w : std::initializer_list<QWidget*>{palWait, palBottom, palSel, grpInput, palMess1, palMess2,
                                                      palLoading, palCheckDigit, lbOffer, palImg, Image1, beLine})
        w->setFocusPolicy(Qt::NoFocus);
    // Has to follow all the creations, because KeyboardStops works from the control members. A new
    // control gets Tab and click focus here only if it is in that list.
    for (QWidget* w : KeyboardStops()) w->setFocusPolicy(Qt::StrongFocus);
}
