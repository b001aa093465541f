// The window as its panels make it: their stacking in a small window, and
// what a failed command leaves for the next one.
#include <QEvent>

#include "holdings_fixture.h"

namespace {

// Calls `seen` each time the watched control is shown.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(std::function<void()> seen) : seen_(std::move(seen)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

}  // namespace

class PanelsTest : public CommandTest {};

// The old window made the purchase commands after the waiting notice, so
// they lay above it where a small window makes them meet; the panels must
// stack as the controls did.
TEST_F(PanelsTest, InASmallWindowThePurchaseCommandsLieAboveTheWaitingNotice)
{
    Open();
    window->resize(600, 400);
    QApplication::processEvents();
    QWidget* add = Button("addButton");
    const QRect addPlace(add->mapTo(window.get(), QPoint(0, 0)), add->size());
    const QRect meet = addPlace & Panel("waitNotice")->geometry();
    ASSERT_FALSE(meet.isEmpty()) << "the add button and the waiting notice must meet at this size";

    // What lies on top where they meet, each time the notice shows while
    // the window works.
    std::vector<QString> onTop;
    ShowWatch watch([&] {
        QWidget* at = window->childAt(meet.center());
        onTop.push_back(at ? at->objectName() : QString("nothing"));
    });
    Panel("waitNotice")->installEventFilter(&watch);
    ChooseHoldings();
    Type("9787111075851\r");
    Button("listAllButton")->click();
    Panel("waitNotice")->removeEventFilter(&watch);

    // The file read, the search and its listing, the listing of all.
    ASSERT_EQ(onTop.size(), 4u);
    EXPECT_EQ(onTop, std::vector<QString>(4, add->objectName()));
}

// The grid keeps the rows of the last search when the holdings file cannot
// be read for the next; F9 then must not put the book of those rows in the
// entry panel as if it were the book just searched.
TEST_F(PanelsTest, AfterASearchThatCouldNotReadTheFileF9DoesNotBuyTheBookListedBefore)
{
    Open();
    ChooseHoldings();
    Type("9787111075851\r");
    ASSERT_EQ(Column(Grid("holdingsGrid"), 1), (std::vector<std::string>{"9787111075851"}));
    std::filesystem::remove(HoldingsPath());
    Type("9780306406157\r");  // held too, but the file is gone
    ASSERT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{{Kind::Error, "File not found."}}));
    ASSERT_EQ(Edit("numberBox")->text(), "9780306406157");

    Key(Qt::Key_F9);
    const bool panelOpen = !Control("entryPanel")->isHidden();
    EXPECT_FALSE(panelOpen && Edit("entryNumberBox")->text() == "9787111075851")
        << "F9 after searching 9780306406157 offers " << Edit("entryNumberBox")->text().toStdString() << " "
        << Edit("entryTitleBox")->text().toStdString();
    if (panelOpen) {
        Key(Qt::Key_F8);
        EXPECT_EQ(Store().find("9787111075851"), std::string::npos) << Store();
    }
}

// A holdings file is taken, but the question about the earlier selection
// fails (the store got a bad record from elsewhere): the search keys act on
// the file while the search boxes stay disabled. A blank search then puts
// the focus into its box as the old window did, which a disabled box
// refuses with the focus error after the notice.
TEST_F(PanelsTest, ABlankSearchIntoADisabledBoxEndsWithTheFocusErrorAsBefore)
{
    WriteStore("2\r\n1^^9780306406157^^Signals^^Plenum^^9.50^^2\r\n");
    Open();
    QTest::qWait(1100);  // a later stamp for the store written elsewhere
    WriteStore("2\r\n1^^9780306406157^^Signals^^Plenum^^x^^2\r\n");
    QTest::qWait(1500);  // seen, and not readable: the totals stay as they were
    ChooseHoldings();
    ASSERT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{{Kind::Error, "'x' is not a valid floating point value."}}));
    ASSERT_FALSE(window->workspace().holdingsPath.empty());
    ASSERT_FALSE(Edit("numberBox")->isEnabled());

    const std::pair<Kind, QString> focusError{Kind::Error, "Cannot focus a disabled or invisible window."};
    Key(Qt::Key_F2);
    EXPECT_EQ(Boxes(), (std::vector{Notice("标准书号不能为空"), focusError}));
    Key(Qt::Key_F4);
    EXPECT_EQ(Boxes(), (std::vector{Notice("题名不能为空"), focusError}));
    EXPECT_EQ(Focused(), Button("holdingsFileButton"));
}
