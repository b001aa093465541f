// The vendor's catalogue in the window: chosen with F11, consulted by every
// search by book number, and the source of what F9 puts in the entry panel.
#include "holdings_fixture.h"

namespace {

std::string Catalogue(const char* priceOfAlgorithms = "CNY128.00")
{
    return platform::ToGbk(QString::fromUtf8("书号,题名,著者,出版社,定价\r\n"
                                 "978-7-302-00000-6,算法导论,科曼,机械工业出版社,%1\r\n"
                                 "'9787111075851,数据结构,严蔚敏,清华大学出版社,￥25.50\r\n"
                                 "9787500000001,数据结构,另一著者,人民邮电出版社,30.00元\r\n")
                   .arg(priceOfAlgorithms));
}

}  // namespace

class CatalogueTest : public CommandTest {
protected:
    std::string CataloguePath() const { return dir.File("trip/目录.csv"); }

    // Chooses the holdings file, then the catalogue with F11.
    void OpenWithCatalogue()
    {
        Open();
        ChooseHoldings();
        testing_support::WriteBytes(CataloguePath(), Catalogue());
        dialogs.ChooseFile(QString::fromStdString(CataloguePath()));
        Key(Qt::Key_F11);
        ASSERT_EQ(Boxes(), (std::vector{Notice("征订目录“目录.csv”已读入，共3种图书。")}));
        platform::SetFocus(window->edBookId);
    }
    void Search(const char* number)
    {
        Type(number);
        Key(Qt::Key_Return);
    }
    QString Offer() const { return window->lbOffer->isVisible() ? window->lbOffer->text() : QString(); }
};

TEST_F(CatalogueTest, ABookTheLibraryDoesNotHoldIsBoughtWithF9AndThreeEnters)
{
    OpenWithCatalogue();
    EXPECT_TRUE(window->palBottom->Caption().contains(QString::fromUtf8("征订目录：目录.csv（3种）")));
    Search("7-302-00000-X");  // the ten-character number of the same book
    EXPECT_TRUE(window->palMess1->isVisible());
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("算法导论"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("128.00")));
    EXPECT_FALSE(Offer().contains(QString::fromUtf8("同名")));

    Key(Qt::Key_F9);
    EXPECT_EQ(window->edISBN->text(), "9787302000006");
    EXPECT_EQ(window->edBookName->text(), QString::fromUtf8("算法导论"));
    EXPECT_EQ(window->edPublish->text(), QString::fromUtf8("机械工业出版社"));
    EXPECT_EQ(window->edPrice->text(), "128.00");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_EQ(Store(), Gbk(QString::fromUtf8("2\r\n1^^9787302000006^^算法导论^^机械工业出版社^^128.00^^1\r\n")));
}

TEST_F(CatalogueTest, AHeldBookKeepsItsTitleAndTakesTheVendorsPrice)
{
    OpenWithCatalogue();
    Search("9787111075851");
    EXPECT_FALSE(window->palMess1->isVisible());
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("馆藏已有此书"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains("25.50"));
    // The library's own row, its stock and price, stays in sight.
    const QRect firstRow = window->lstDetail->visualRect(window->lstDetail->model()->index(1, 0));
    EXPECT_GT(window->lbOffer->y(), window->lstDetail->y() + firstRow.bottom());
    Key(Qt::Key_F9);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_EQ(Store(), Gbk(QString::fromUtf8("2\r\n1^^9787111075851^^数据结构^^清华大学出版社^^25.50^^1\r\n")));
}

TEST_F(CatalogueTest, TheSameTitleHeldUnderAnotherNumberIsAWarning)
{
    OpenWithCatalogue();
    Search("9787500000001");
    EXPECT_TRUE(window->palMess1->isVisible());
    EXPECT_EQ(Column(window->lstDetail, bookdata::HoldingsColumn::BookNumber), (std::vector<std::string>{""}));
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("馆藏有同名图书"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains("9787111075851"));
}

TEST_F(CatalogueTest, AFileThatIsNoCatalogueLeavesTheLoadedOne)
{
    OpenWithCatalogue();
    testing_support::WriteBytes(dir.File("trip/notes.txt"), "just some notes\r\n");
    dialogs.ChooseFile(QString::fromStdString(dir.File("trip/notes.txt")));
    Key(Qt::Key_F11);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, Kind::Error);
    EXPECT_TRUE(boxes[0].second.contains(QString::fromUtf8("原来的征订目录不变"))) << boxes[0].second.toStdString();
    EXPECT_TRUE(window->palBottom->Caption().contains(QString::fromUtf8("目录.csv")));
    platform::SetFocus(window->edBookId);
    Search("9787302000006");
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("算法导论")));
    EXPECT_EQ(Store(), "1\r\n");
}

TEST_F(CatalogueTest, ACatalogueChangedOnDiskIsReadAgainAtTheNextSearch)
{
    OpenWithCatalogue();
    testing_support::WriteBytes(CataloguePath(), Catalogue("99.90"));
    Search("9787302000006");
    Key(Qt::Key_F9);
    EXPECT_EQ(window->edPrice->text(), "99.90");
}

TEST_F(CatalogueTest, ACatalogueThatNoLongerReadsStaysAsLastReadAndIsToldOnce)
{
    OpenWithCatalogue();
    testing_support::WriteBytes(CataloguePath(), "overwritten\r\n");
    Search("9787302000006");
    auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, Kind::Error);
    EXPECT_TRUE(boxes[0].second.contains(QString::fromUtf8("仍使用上次读入的内容"))) << boxes[0].second.toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("算法导论")));
    EXPECT_TRUE(window->palBottom->Caption().contains(QString::fromUtf8("目录.csv")));

    platform::SetFocus(window->edBookId);
    Search("9787302000006");
    EXPECT_TRUE(Boxes().empty());
    std::filesystem::remove(testing_support::PathOf(CataloguePath()));
    platform::SetFocus(window->edBookId);
    Search("9787302000006");
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].second.contains("File not found")) << boxes[0].second.toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("算法导论")));
}

TEST_F(CatalogueTest, WithoutACatalogueTheWindowIsAsBefore)
{
    Open();
    const QString statusLine = window->palBottom->Caption();
    ChooseHoldings();
    Search("9787302000006");
    EXPECT_TRUE(window->palMess1->isVisible());
    EXPECT_FALSE(window->lbOffer->isVisible());
    Key(Qt::Key_F9);
    EXPECT_EQ(window->edISBN->text(), "9787302000006");
    EXPECT_EQ(window->edBookName->text(), "");
    EXPECT_EQ(window->edPrice->text(), "");
    EXPECT_EQ(window->palBottom->Caption(), statusLine);
}
