// The vendor's catalogue in the window: chosen with F11, consulted by every
// search by book number, and the source of what F9 puts in the entry panel.
#include "holdings_fixture.h"

namespace {

std::string Catalogue(const char* priceOfAlgorithms = "CNY128.00")
{
    return widgets::ToGbk(QString::fromUtf8("书号,题名,著者,出版社,定价\r\n"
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
        ASSERT_EQ(
            Boxes(),
            (std::vector{Notice("征订目录“目录.csv”已读入，共3种图书。\r\n"
                                "所用的列：书号 ← 书号，题名 ← 题名，著者 ← 著者，出版社 ← 出版社，定价 ← 定价。")}));
        widgets::SetFocus(Edit("numberBox"));
    }
    // Loads `utf8` as the catalogue 目录.csv (in GBK) with F11; answers the notice.
    QString LoadCatalogue(const char* utf8)
    {
        testing_support::WriteBytes(CataloguePath(), widgets::ToGbk(QString::fromUtf8(utf8)));
        dialogs.ChooseFile(QString::fromStdString(CataloguePath()));
        Key(Qt::Key_F11);
        const auto boxes = Boxes();
        widgets::SetFocus(Edit("numberBox"));
        return boxes.size() == 1 && boxes[0].first == Kind::Notice ? boxes[0].second : QString();
    }
    void Search(const char* number)
    {
        Type(number);
        Key(Qt::Key_Return);
    }
    QString Offer() const { return Label("offer")->isVisible() ? Label("offer")->text() : QString(); }
};

TEST_F(CatalogueTest, ABookTheLibraryDoesNotHoldIsBoughtWithF9AndThreeEnters)
{
    OpenWithCatalogue();
    EXPECT_TRUE(Panel("statusLine")->Caption().contains(QString::fromUtf8("征订目录：目录.csv（3种）")));
    Search("7-302-00000-X");  // the ten-character number of the same book
    EXPECT_TRUE(Panel("notHeldNotice")->isVisible());
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("算法导论"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("128.00")));
    EXPECT_FALSE(Offer().contains(QString::fromUtf8("同名")));

    Key(Qt::Key_F9);
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787302000006");
    EXPECT_EQ(Edit("entryTitleBox")->text(), QString::fromUtf8("算法导论"));
    EXPECT_EQ(Edit("entryPublisherBox")->text(), QString::fromUtf8("机械工业出版社"));
    EXPECT_EQ(Edit("entryPriceBox")->text(), "128.00");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    EXPECT_EQ(Store(), Gbk(QString::fromUtf8("2\r\n1^^9787302000006^^算法导论^^机械工业出版社^^128.00^^1\r\n")));
}

TEST_F(CatalogueTest, AHeldBookKeepsItsTitleAndTakesTheVendorsPrice)
{
    OpenWithCatalogue();
    Search("9787111075851");
    EXPECT_FALSE(Panel("notHeldNotice")->isVisible());
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("馆藏已有此书"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains("25.50"));
    // The library's own row, its stock and price, stays in sight.
    const QRect firstRow = Grid("holdingsGrid")->visualRect(Grid("holdingsGrid")->model()->index(1, 0));
    EXPECT_GT(Label("offer")->y(), Grid("holdingsGrid")->y() + firstRow.bottom());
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
    EXPECT_TRUE(Panel("notHeldNotice")->isVisible());
    EXPECT_EQ(Column(Grid("holdingsGrid"), bookdata::HoldingsColumn::BookNumber), (std::vector<std::string>{""}));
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
    EXPECT_TRUE(Panel("statusLine")->Caption().contains(QString::fromUtf8("目录.csv")));
    widgets::SetFocus(Edit("numberBox"));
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
    EXPECT_EQ(Edit("entryPriceBox")->text(), "99.90");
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
    EXPECT_TRUE(Panel("statusLine")->Caption().contains(QString::fromUtf8("目录.csv")));

    widgets::SetFocus(Edit("numberBox"));
    Search("9787302000006");
    EXPECT_TRUE(Boxes().empty());
    std::filesystem::remove(testing_support::PathOf(CataloguePath()));
    widgets::SetFocus(Edit("numberBox"));
    Search("9787302000006");
    boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].second.contains("File not found")) << boxes[0].second.toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("算法导论")));
}

TEST_F(CatalogueTest, WithoutACatalogueTheWindowIsAsBefore)
{
    Open();
    const QString statusLine = Panel("statusLine")->Caption();
    ChooseHoldings();
    Search("9787302000006");
    EXPECT_TRUE(Panel("notHeldNotice")->isVisible());
    EXPECT_FALSE(Label("offer")->isVisible());
    Key(Qt::Key_F9);
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787302000006");
    EXPECT_EQ(Edit("entryTitleBox")->text(), "");
    EXPECT_EQ(Edit("entryPriceBox")->text(), "");
    EXPECT_EQ(Panel("statusLine")->Caption(), statusLine);
}

TEST_F(CatalogueTest, AVendorsListIsReadByItsHeadingsAndTheNoticeSaysHow)
{
    Open();
    ChooseHoldings();
    // Headings as a vendor writes them, a book number twice at two prices,
    // and book numbers as Excel writes numbers into CSV.
    const QString notice = LoadCatalogue(
        "序号,书号/ISBN,书名/题名,丛书名,作者,出版社,定价/元,实洋\r\n"
        "1,9787302000006,算法导论,计算机丛书,科曼,机械工业出版社,45.00,31.50\r\n"
        "2,9.78711E+12,数据库系统,,某人,某出版社,30.00,21.00\r\n"
        "3,9787302000006,算法导论（精装）,计算机丛书,科曼,机械工业出版社,49.00,34.30\r\n"
        "4,9.7873E+12,操作系统,,某人,某出版社,32.00,22.40\r\n"
        "5,9787111075851,数据结构,,严蔚敏,清华大学出版社,25.50,17.85\r\n"
        "6,9787111075851,数据结构,,严蔚敏,清华大学出版社,26.00,18.20\r\n");
    EXPECT_EQ(notice.toStdString(),
              "征订目录“目录.csv”已读入，共4种图书。\r\n"
              "所用的列：书号 ← 书号/ISBN，题名 ← 书名/题名，著者 ← 作者，出版社 ← 出版社，定价 ← 定价/元。\r\n"
              "跳过2行：无有效书号的2行，无题名的0行。\r\n"
              "其中2行的书号是科学计数法（如“9.78711E+12”），位数已经丢失，读不出书号："
              "请供应商在 Excel 中把书号列设为文本格式、填好完整书号后重新保存，或直接提供 Excel 文件。\r\n"
              "有2个书号在目录中不止出现一次（多出2行），都已读入：查到时列出每一处的定价，按F9取第一处。");

    // Each price of the number is shown; F9 takes the first in the file.
    Search("9787302000006");
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("定价：45.00元"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("此书号在征订目录中有2处，另有：49.00元 算法导论（精装）（第4行）")))
        << Offer().toStdString();
    Key(Qt::Key_F9);
    EXPECT_EQ(Edit("entryTitleBox")->text(), QString::fromUtf8("算法导论"));
    EXPECT_EQ(Edit("entryPriceBox")->text(), "45.00");

    // A book the library holds: both prices, the first taken.
    Key(Qt::Key_F7);
    widgets::SetFocus(Edit("numberBox"));
    Search("9787111075851");
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("征订目录定价：25.50元"))) << Offer().toStdString();
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("另有：26.00元（第7行）"))) << Offer().toStdString();
    const QRect firstRow = Grid("holdingsGrid")->visualRect(Grid("holdingsGrid")->model()->index(1, 0));
    EXPECT_GT(Label("offer")->y(), Grid("holdingsGrid")->y() + firstRow.bottom());
    Key(Qt::Key_F9);
    EXPECT_EQ(Edit("entryPriceBox")->text(), "25.50");
}

TEST_F(CatalogueTest, AColumnThatGivesNothingIsWarnedOf)
{
    Open();
    ChooseHoldings();
    const QString notice = LoadCatalogue(
        "ISBN,书名,单价（元）\r\n9787302000006,算法导论,待定\r\n"
        "9787111075851,数据结构,\r\n");
    EXPECT_EQ(notice.toStdString(),
              "征订目录“目录.csv”已读入，共2种图书。\r\n"
              "所用的列：书号 ← ISBN，题名 ← 书名，定价 ← 单价（元）；没有著者、出版社列。\r\n"
              "注意：“单价（元）”列一个定价也没有读出，这些图书都没有定价。");
}

// The offer tells the copies chosen now: a purchase of the book by another
// copy of the program on the same store shows in it, as in the totals.
TEST_F(CatalogueTest, TheOfferFollowsPurchasesMadeElsewhere)
{
    OpenWithCatalogue();
    Search("9787302000006");
    ASSERT_TRUE(Offer().contains(QString::fromUtf8("按F9选购"))) << Offer().toStdString();
    WriteStore("2\r\n1^^9787302000006^^" + Gbk(QString::fromUtf8("算法导论")) + "^^P^^128.00^^3\r\n");
    for (int i = 0; i < 250 && !Offer().contains(QString::fromUtf8("本次已选购3册")); ++i) QTest::qWait(20);
    EXPECT_TRUE(Offer().contains(QString::fromUtf8("征订目录有此图书，本次已选购3册"))) << Offer().toStdString();
    EXPECT_EQ(Focused(), Edit("numberBox"));
}

// A search that cannot read the holdings file answers nothing: the offer of
// the book searched before goes, and F9 does not put that book in the panel.
TEST_F(CatalogueTest, ASearchThatCannotReadTheFileLeavesNoOfferOfTheBookBefore)
{
    OpenWithCatalogue();
    Search("9787302000006");
    ASSERT_TRUE(Offer().contains(QString::fromUtf8("算法导论"))) << Offer().toStdString();
    std::filesystem::remove(HoldingsPath());
    Search("9787500000001");
    ASSERT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{{Kind::Error, "File not found."}}));
    EXPECT_EQ(Offer(), QString());

    Key(Qt::Key_F9);
    EXPECT_EQ(Edit("entryNumberBox")->text(), "9787500000001");
    EXPECT_EQ(Edit("entryTitleBox")->text(), QString());
    EXPECT_EQ(Edit("entryPriceBox")->text(), QString());
}
