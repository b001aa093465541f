#include "search_bar.h"

#include "bookdata/text.h"
#include "look.h"

using namespace look;

SearchBar::SearchBar(QWidget* window) : QObject(window)
{
    MakeLabel(window, "numberLabel", "标准书号ISBN(F1)", 8, 16, 96, 12);
    MakeLabel(window, "titleLabel", "题名(F3)", 288, 16, 48, 12);
    searchRule_ = Place(new QFrame(window), "searchRule", 0, 34, 745, 2);
    searchRule_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    searchRule_->setLineWidth(1);
    searchRule_->setFocusPolicy(Qt::NoFocus);
    numberBox_ = MakeEdit(window, "numberBox", "", 104, 8, 121, 23, 15);
    numberSearchButton_ = MakeButton(window, "numberSearchButton", "查询(F2)", 224, 8, 57, 23);
    titleBox_ = MakeEdit(window, "titleBox", "", 336, 8, 169, 23, 15);
    titleSearchButton_ = MakeButton(window, "titleSearchButton", "查询(F4)", 504, 8, 57, 23);
    for (QWidget* w : std::initializer_list<QWidget*>{numberBox_, numberSearchButton_, titleBox_, titleSearchButton_})
        w->setEnabled(false);
    closeButton_ = MakeButton(window, "closeButton", "关闭(F6)", 680, 8, 57, 23);
    holdingsFileButton_ = MakeButton(window, "holdingsFileButton", "选择数据文件(F5)", 568, 8, 105, 23);

    for (QWidget* w : Stops()) w->setFocusPolicy(Qt::StrongFocus);
    connect(numberSearchButton_, &QPushButton::clicked, this, &SearchBar::searchByNumber);
    connect(titleSearchButton_, &QPushButton::clicked, this, &SearchBar::searchByTitle);
    connect(holdingsFileButton_, &QPushButton::clicked, this, &SearchBar::chooseHoldingsFile);
    connect(closeButton_, &QPushButton::clicked, this, &SearchBar::closeWindow);
}

std::string SearchBar::Typed(SearchBox box) const { return bookdata::Trim(Box(box)->Text()); }

void SearchBar::SetNumber(const std::string& number) { numberBox_->SetText(number); }

void SearchBar::Clear(SearchBox box) { Box(box)->clear(); }

void SearchBar::EnableSearches()
{
    for (QWidget* w : std::initializer_list<QWidget*>{numberBox_, numberSearchButton_, titleBox_, titleSearchButton_})
        w->setEnabled(true);
}

bool SearchBar::SearchesEnabled() const { return numberBox_->isEnabled(); }

void SearchBar::Focus(SearchBox box) { widgets::SetFocus(Box(box)); }

void SearchBar::FocusIfEnabled(SearchBox box)
{
    if (Box(box)->isEnabled()) widgets::SetFocus(Box(box));
}

void SearchBar::SelectAndFocus(SearchBox box)
{
    Box(box)->selectAll();
    widgets::SetFocus(Box(box));
}

std::optional<SearchBox> SearchBar::BoxOf(const QWidget* control) const
{
    if (control == numberBox_) return SearchBox::Number;
    if (control == titleBox_) return SearchBox::Title;
    return std::nullopt;
}

void SearchBar::FocusHoldingsFileButton() { holdingsFileButton_->setFocus(); }

void SearchBar::SetWidth(int width) { look::SetWidth(searchRule_, width); }

std::vector<QWidget*> SearchBar::Stops() const
{
    return {holdingsFileButton_, numberBox_, numberSearchButton_, titleBox_, titleSearchButton_, closeButton_};
}
