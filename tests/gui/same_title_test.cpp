// The warning for a book the library holds under another number: another
// edition, binding or volume of the same work.
#include <filesystem>

#include "holdings_fixture.h"

class SameTitleTest : public CommandTest {
protected:
    void OpenWith(const char* holdings, const char* catalogue)
    {
        Open();
        std::filesystem::create_directories(dir.path() / "trip");
        testing_support::WriteBytes(HoldingsPath(), Gbk(QString::fromUtf8(holdings)));
        dialogs.ChooseFile(QString::fromStdString(HoldingsPath()));
        Button("holdingsFileButton")->click();
        testing_support::WriteBytes(dir.File("trip/目录.csv"), Gbk(QString::fromUtf8(catalogue)));
        dialogs.ChooseFile(QString::fromStdString(dir.File("trip/目录.csv")));
        Key(Qt::Key_F11);
        Shown();
    }
    QString OfferAfterScanning(const char* number)
    {
        widgets::SetFocus(Edit("numberBox"));
        Type(QString::fromLatin1(number) + "\r");
        QApplication::processEvents();  // the look for the same title comes after the answer
        return Label("offer")->isVisible() ? Label("offer")->text() : QString();
    }
};

TEST_F(SameTitleTest, AnEditionNoteDoesNotHideTheWorkHeld)
{
    OpenWith("THIS IS BIANMA DATA\r\n"
             "9787544253994^^百年孤独^^^^马尔克斯^^南海出版公司^^2011^^39.50^^6\r\n"
             "9787020000001^^红楼梦魇^^^^张爱玲^^人民文学出版社^^2000^^20.00^^1\r\n",
             "书号,题名,出版社,定价\r\n"
             "9787544291163,百年孤独（50周年纪念版）,南海出版公司,55.00\r\n"
             "9787020002207,红楼梦,人民文学出版社,59.70\r\n");
    const QString offer = OfferAfterScanning("9787544291163");
    EXPECT_TRUE(offer.contains(QString::fromUtf8("馆藏有同名图书"))) << offer.toStdString();
    EXPECT_TRUE(offer.contains("9787544253994")) << offer.toStdString();
    EXPECT_TRUE(offer.contains(QString::fromUtf8("库存6"))) << offer.toStdString();

    // A title that only begins like one held is another work.
    const QString other = OfferAfterScanning("9787020002207");
    EXPECT_TRUE(other.contains(QString::fromUtf8("红楼梦"))) << other.toStdString();
    EXPECT_FALSE(other.contains(QString::fromUtf8("同名"))) << other.toStdString();
}
