// The search row: the book-number and title boxes with their buttons, the
// holdings file's button and the close button.
#pragma once

#include <QObject>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "widgets/controls.h"

enum class SearchBox { Number, Title };

class SearchBar : public QObject {
    Q_OBJECT
public:
    explicit SearchBar(QWidget* window);

    // The box's text, without the blanks around it (code page 936).
    std::string Typed(SearchBox box) const;
    void SetNumber(const std::string& number);
    void Clear(SearchBox box);
    // The searches can be used once a holdings file is chosen.
    void EnableSearches();
    bool SearchesEnabled() const;
    // Puts the focus into the box, its text selected; raises FocusError when
    // it cannot take it.
    void Focus(SearchBox box);
    // As Focus, but only when the box is enabled.
    void FocusIfEnabled(SearchBox box);
    // Selects the box's text and raises FocusError when it cannot take the focus.
    void SelectAndFocus(SearchBox box);
    // The box `control` is, if it is one.
    std::optional<SearchBox> BoxOf(const QWidget* control) const;
    void FocusHoldingsFileButton();
    // The line under the row spans the window.
    void SetWidth(int width);
    // Its controls in the order Tab visits them.
    std::vector<QWidget*> Stops() const;

signals:
    void searchByNumber();
    void searchByTitle();
    void chooseHoldingsFile();
    void closeWindow();

private:
    widgets::EditBox* Box(SearchBox box) const { return box == SearchBox::Number ? numberBox_ : titleBox_; }

    QFrame* searchRule_;
    widgets::EditBox* numberBox_;
    QPushButton* numberSearchButton_;
    widgets::EditBox* titleBox_;
    QPushButton* titleSearchButton_;
    QPushButton* closeButton_;
    QPushButton* holdingsFileButton_;
};
