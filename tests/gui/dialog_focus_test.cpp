// The focus a command gives after a real message box or file dialog, closed
// by a key as the user closes it, and after the modify command fills the
// copies box.
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "holdings_fixture.h"

namespace {

// While it exists the window shows Qt's own boxes and dialogs; each one that
// opens is recorded and closed by the next of `closers`. A box nobody
// expected is closed with Escape, so a test never hangs on it.
class RealBoxes {
public:
    using Closer = std::function<void(QWidget* box)>;

    explicit RealBoxes(widgets::DialogHost& scripted, std::vector<Closer> closers)
        : scripted_(scripted), closers_(std::move(closers))
    {
        widgets::SetDialogHost(nullptr);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { CloseOpenBox(); });
        timer_.start();
    }
    ~RealBoxes() { widgets::SetDialogHost(&scripted_); }

    // The texts of the message boxes, "file dialog" for a file dialog.
    const std::vector<QString>& seen() const { return seen_; }

    static Closer Press(Qt::Key key)
    {
        return [key](QWidget* box) { QTest::keyClick(box->windowHandle(), key); };
    }
    // Types the path into the file name box and presses Enter.
    static Closer ChooseFile(const std::string& path)
    {
        return [path](QWidget* box) {
            auto* name = box->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromStdString(path));
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        };
    }

private:
    void CloseOpenBox()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box == last_.data() || !box->isVisible()) return;
        last_ = box;
        if (auto* message = qobject_cast<QMessageBox*>(box)) seen_.push_back(message->text());
        else if (qobject_cast<QFileDialog*>(box)) seen_.push_back("file dialog");
        else seen_.push_back(box->metaObject()->className());
        if (next_ < closers_.size()) closers_[next_++](box);
        else Press(Qt::Key_Escape)(box);
    }

    widgets::DialogHost& scripted_;
    std::vector<Closer> closers_;
    std::size_t next_ = 0;
    std::vector<QString> seen_;
    QPointer<QWidget> last_;
    QTimer timer_;
};

}  // namespace

class DialogFocusTest : public CommandTest {
protected:
    // A desktop activates the window again once its box has gone.
    void BackToTheWindow()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(DialogFocusTest, BoxAtFaultHasItsTextSelectedAfterTheNotice)
{
    Open();
    ChooseHoldings();
    Type("9787111075851\r");
    struct Case {
        const char* notice;
        std::function<void()> act;
        widgets::EditBox* box;
    };
    const Case cases[] = {
        {"需购册数有错！",
         [&] {
             Key(Qt::Key_F9);
             Type("25.80\r-");  // a stray "-" over the copies
             Key(Qt::Key_F8);
         },
         Edit("entryCopiesBox")},
        {"单价有错！",
         [&] {
             Edit("entryPriceBox")->setText("2x");
             Key(Qt::Key_F8);
         },
         Edit("entryPriceBox")},
        {"ISBN号和题名不能全部为空！",
         [&] {
             Edit("entryNumberBox")->setText(" ");
             Edit("entryTitleBox")->clear();
             Key(Qt::Key_F8);
         },
         Edit("entryNumberBox")},
        {"标准书号不能为空",
         [&] {
             Key(Qt::Key_F7);
             Type("  ");
             Key(Qt::Key_F2);
         },
         Edit("numberBox")},
    };
    for (const Case& c : cases) {
        std::vector<QString> seen;
        {
            RealBoxes boxes(dialogs, {RealBoxes::Press(Qt::Key_Return)});
            c.act();
            seen = boxes.seen();
        }
        EXPECT_EQ(seen, std::vector{QString::fromUtf8(c.notice)});
        BackToTheWindow();
        EXPECT_EQ(Focused(), c.box) << c.notice;
        EXPECT_EQ(c.box->selectedText(), c.box->text()) << c.notice;
        Type("7");
        EXPECT_EQ(c.box->text(), "7") << c.notice;
    }
    EXPECT_EQ(Store(), "1\r\n");
}

TEST_F(DialogFocusTest, NextNumberReplacesTheLastAfterTheFileDialogAndTheQuestion)
{
    WriteStore("2\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n");
    Open();
    dialogs.AnswerQuestion(false);
    ChooseHoldings();
    Type("9787111075851\r");
    ASSERT_EQ(Grid("holdingsGrid")->Cells(1, 1), "9787111075851");
    QTest::mouseClick(Edit("numberBox"), Qt::LeftButton, {}, QPoint(5, 5));  // the caret, no selection
    ASSERT_FALSE(Edit("numberBox")->hasSelectedText());
    {
        RealBoxes boxes(dialogs, {RealBoxes::ChooseFile(HoldingsPath()), RealBoxes::Press(Qt::Key_Return)});
        Key(Qt::Key_F5);
        const std::vector<QString> seen = boxes.seen();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], "file dialog");
        EXPECT_TRUE(seen[1].startsWith(QString::fromUtf8("系统中还包含上次选购图书的信息，\r\n是否删除以前的选购信息？\r\n")))
            << seen[1].toStdString();
    }
    BackToTheWindow();
    EXPECT_EQ(Focused(), Edit("numberBox"));
    Type("9787000010000\r");
    EXPECT_EQ(Edit("numberBox")->text(), "9787000010000");
    EXPECT_EQ(Grid("holdingsGrid")->Cells(1, 1), "9787000010000");
    EXPECT_TRUE(Panel("notHeldNotice")->isHidden());
    EXPECT_EQ(Store(), "2\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n");  // No kept the selection
}

TEST_F(DialogFocusTest, ModifyTypesOverTheCopies)
{
    WriteStore("2\r\n1^^9787111075851^^T^^P^^25.80^^2\r\n");
    Open();
    Button("listAllButton")->click();
    Button("changeButton")->click();
    EXPECT_EQ(Focused(), Edit("entryCopiesBox"));
    Type("5");
    EXPECT_EQ(Edit("entryCopiesBox")->text(), "5");
}
