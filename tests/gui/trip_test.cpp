// A trip with terms (trip.ini beside the store): purchases stored at the
// current vendor's discount and fund, switched with Ctrl or Alt and a digit,
// the cost in the entry panel, the totals against the budget, and the
// question before a purchase goes over the budget or the copy limit.
#include "holdings_fixture.h"
#include "trip/purchase_terms.h"

namespace {

const char* const kTerms =
    "; 馆里写的备注\n"
    "[trip]\n"
    "name = 2026春季书展\n"
    "budget = 100\n"
    "copy_limit = 3\n"
    "[vendor XH]\n"
    "name = 新华书店\n"
    "discount = 75折\n"
    "[vendor SC]\n"
    "name = 科学书店\n"
    "discount = 0.8\n"
    "[fund ZW]\n"
    "name = 中文图书经费\n"
    "amount = 50\n"
    "[fund JF]\n"
    "name = 教学经费\n";

}  // namespace

class TripTest : public CommandTest {
protected:
    void WriteTerms(const std::string& text) const { testing_support::WriteBytes(dir.File("trip.ini"), text); }
    std::string PurchaseTerms() const { return testing_support::ReadBytes(dir.File("sel_book.trip")); }
    void Scan(const char* number)
    {
        widgets::SetFocus(Edit("numberBox"));
        Type(QString::fromLatin1(number) + "\r");
    }
    QString Totals() const { return Label("totalsLabel")->text(); }
    QString StatusLine() const { return Panel("statusLine")->Caption(); }
    QString Cost() const { return Label("entryCostLabel")->text(); }
};

TEST_F(TripTest, PurchasesAreStoredAtTheCurrentVendorAndFundAndCountedAgainstTheBudget)
{
    WriteTerms(kTerms);
    Open();
    ChooseHoldings();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Totals(), QString::fromUtf8("总共0种，0册，码洋0.00元，实洋0.00元，预算余100.00元"));
    EXPECT_TRUE(StatusLine().contains(QString::fromUtf8("书商：新华书店 75折  经费：中文图书经费")));

    // Held in 3 copies under a limit of 3: one more is asked about, and No
    // stores nothing and leaves the panel open at the copies.
    Scan("9787111075851");
    Key(Qt::Key_F9);
    EXPECT_EQ(Cost(), QString::fromUtf8("码洋22.00元，实洋16.50元（新华书店 75折）"));
    // Seen, and the panel grown upwards, above the totals.
    EXPECT_TRUE(Label("entryCostLabel")->isVisible());
    EXPECT_EQ(Control("entryPanel")->height(), 147);
    EXPECT_LT(Control("entryPanel")->geometry().bottom(), Label("totalsLabel")->geometry().bottom());
    Key(Qt::Key_Return);
    Type("2\r");
    EXPECT_EQ(Cost(), QString::fromUtf8("码洋44.00元，实洋33.00元（新华书店 75折）"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("复本超限：馆藏3册，本次已选0册，上限3册\n\n仍要选购此图书吗？")}}));
    EXPECT_FALSE(Control("entryPanel")->isHidden());
    EXPECT_EQ(Focused(), Edit("entryCopiesBox"));
    EXPECT_EQ(Store(), "1\r\n");

    dialogs.AnswerQuestion(true);
    Key(Qt::Key_F8);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question, QString::fromUtf8("复本超限：馆藏3册，本次已选0册，上限3册\n\n仍要选购此图书吗？")},
                           Notice("增加成功！")}));
    EXPECT_EQ(PurchaseTerms(), "1^^9787111075851^^22.00^^2^^XH^^0.75^^ZW\r\n");
    EXPECT_EQ(Totals(), QString::fromUtf8("总共1种，2册，码洋44.00元，实洋33.00元，预算余67.00元"));
    EXPECT_EQ(Panel("statusLine")->toolTip(), QString::fromUtf8("Ctrl+1  新华书店 75折\nCtrl+2  科学书店 8折\n"
                                                                "Alt+1  中文图书经费  余17.00元\nAlt+2  教学经费"));

    // The next stand: Ctrl+2 and Alt+2, kept in trip.ini for the next start.
    Key(Qt::Key_2, Qt::ControlModifier);
    Key(Qt::Key_2, Qt::AltModifier);
    EXPECT_TRUE(StatusLine().contains(QString::fromUtf8("书商：科学书店 8折  经费：教学经费")));
    const auto saved = trip::ReadTerms(StorePath());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->currentVendor, "SC");
    EXPECT_EQ(saved->currentFund, "JF");
    EXPECT_EQ(testing_support::ReadBytes(dir.File("trip.ini")).substr(0, 70),
              "; 馆里写的备注\n[trip]\ncurrent_vendor = SC\ncurrent_fund = JF\nname");

    // Not held: 3 copies at 35.00 and 8折 cost 84.00, over the 67.00 left.
    Scan("9787000099999");
    Key(Qt::Key_F9);
    Type(QString::fromUtf8("计算机\r"));
    Type("\r35\r3\r");
    EXPECT_EQ(Cost(), QString::fromUtf8("码洋105.00元，实洋84.00元（科学书店 8折）"));
    dialogs.AnswerQuestion(true);
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Question,
                            QString::fromUtf8("超出预算：预算余67.00元，此书实洋84.00元\n\n仍要选购此图书吗？")},
                           Notice("增加成功！")}));
    EXPECT_EQ(Totals(), QString::fromUtf8("总共2种，5册，码洋149.00元，实洋117.00元，预算余-17.00元"));
    // The notice of copies chosen leaves the totals whole (measured in the
    // window's own font).
    if (HasSimSunMetrics()) {
        EXPECT_LT(Panel("chosenNotice")->geometry().right(), Label("totalsLabel")->x());
    }
    EXPECT_EQ(Label("totalsLabel")->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(PurchaseTerms(), "1^^9787111075851^^22.00^^2^^XH^^0.75^^ZW\r\n"
                               "2^^9787000099999^^35.00^^3^^SC^^0.8^^JF\r\n");
}

TEST_F(TripTest, AChangedPurchaseKeepsTheVendorItWasBoughtFrom)
{
    WriteTerms(kTerms);
    Open();
    ChooseHoldings();
    Scan("9780306406157");
    dialogs.AnswerQuestion(true);  // over the copy limit: 12 held
    Key(Qt::Key_F9);
    Type("\r\r\r");
    Boxes();
    Key(Qt::Key_2, Qt::ControlModifier);

    Grid("purchasesGrid")->SetRow(1);
    dialogs.AnswerQuestion(true);
    Button("changeButton")->click();
    EXPECT_EQ(Cost(), QString::fromUtf8("码洋9.50元，实洋7.13元（新华书店 75折）"));
    Type("2\r\r");
    EXPECT_EQ(trip::ReadStoredPurchases(StorePath()).front().terms, (trip::PurchaseTerms{"XH", 7500, "ZW"}));
    // Ctrl with a digit while the panel is open buys from that vendor.
    Grid("purchasesGrid")->SetRow(1);
    dialogs.AnswerQuestion(true);
    Button("changeButton")->click();
    Key(Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(Cost(), QString::fromUtf8("码洋19.00元，实洋15.20元（科学书店 8折）"));
    Key(Qt::Key_F8);
    EXPECT_EQ(trip::ReadStoredPurchases(StorePath()).front().terms, (trip::PurchaseTerms{"SC", 8000, "ZW"}));
}

TEST_F(TripTest, ABrokenTermsFileIsRefusedNamingItsLineAndTheWindowWorksWithout)
{
    WriteTerms("[trip]\nbudget = 8万\n");
    Open();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Error);
    EXPECT_TRUE(shown[0].text.startsWith(QString::fromUtf8("采购条件文件“trip.ini”第2行：")));
    ChooseHoldings();
    Scan("9787111075851");
    Key(Qt::Key_F9);
    Type("\r\r\r");
    EXPECT_EQ(Totals(), QString::fromUtf8("总共1种，1册，22.00元"));
    EXPECT_FALSE(bookdata::FileExists(dir.File("sel_book.trip")));
    EXPECT_EQ(testing_support::ReadBytes(dir.File("trip.ini")), "[trip]\nbudget = 8万\n");
}

TEST_F(TripTest, WithoutTermsNothingOfThemShows)
{
    Open();
    ChooseHoldings();
    Scan("9787111075851");
    Key(Qt::Key_F9);
    EXPECT_EQ(Control("entryPanel")->height(), 129);
    EXPECT_TRUE(window->findChildren<QWidget*>("entryCostLabel").isEmpty());
    Key(Qt::Key_2, Qt::ControlModifier);
    Type("\r\r\r");
    EXPECT_EQ(Totals(), QString::fromUtf8("总共1种，1册，22.00元"));
    EXPECT_FALSE(StatusLine().contains(QString::fromUtf8("书商")));
    EXPECT_FALSE(bookdata::FileExists(dir.File("sel_book.trip")));
    EXPECT_FALSE(bookdata::FileExists(dir.File("trip.ini")));
}

TEST_F(TripTest, AChangeIsAskedAboutOnlyForWhatItAdds)
{
    WriteTerms(kTerms);
    Open();
    ChooseHoldings();
    // Two records of the number, 12 and 7 held, over the limit of 3: asked, Yes.
    Scan("9780306406157");
    dialogs.AnswerQuestion(true);
    Key(Qt::Key_F9);
    Type("\r\r\r");
    // 100 元 at 75折 takes the trip over its budget of 100: asked, Yes.
    Scan("9787000099999");
    Key(Qt::Key_F9);
    Type(QString::fromUtf8("计算机\r\r100\r2\r"));
    dialogs.AnswerQuestion(true);
    Key(Qt::Key_Return);
    EXPECT_EQ(Boxes().size(), 4u);
    EXPECT_EQ(Totals(), QString::fromUtf8("总共2种，3册，码洋209.50元，实洋157.13元，预算余-57.13元"));

    // Another book in the holdings grid; the first purchase changed to
    // fewer copies asks nothing, to more asks about the copies it adds.
    Scan("9787111075851");
    Button("listAllButton")->click();
    const auto rowOf = [this](const char* number) {
        const auto numbers = Column(Grid("purchasesGrid"), 1);
        return static_cast<int>(std::find(numbers.begin(), numbers.end(), number) - numbers.begin()) + 1;
    };
    Grid("purchasesGrid")->SetRow(rowOf("9787000099999"));
    Button("changeButton")->click();
    Type("1\r\r");
    EXPECT_EQ(Boxes(), (std::vector<std::pair<Kind, QString>>{Notice("修改成功！")}));
    Grid("purchasesGrid")->SetRow(rowOf("9780306406157"));
    Button("changeButton")->click();
    Type("2\r");
    Key(Qt::Key_Return);
    const auto asked = Boxes();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second,
              QString::fromUtf8("超出经费“中文图书经费”：余-25.00元，此书实洋14.25元\n复本超限：馆藏19册，本次已选0册，上限3册\n\n"
                                "仍要选购此图书吗？"));
    EXPECT_TRUE(Control("entryPanel")->isVisible());
    Key(Qt::Key_F7);

    // A price written as a spreadsheet writes it counts as it is stored.
    Scan("9787000010000");
    Key(Qt::Key_F9);
    Type("1e2\r");
    EXPECT_EQ(Cost(), QString::fromUtf8("码洋100.00元，实洋75.00元（新华书店 75折）"));
}

TEST_F(TripTest, PurchasesTermsThatCannotBeReadLeaveTheWindowWithoutTerms)
{
    WriteTerms(kTerms);
    WriteStore("2\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n");
    std::filesystem::create_directory(dir.path() / "sel_book.trip");
    Open();
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Error);
    EXPECT_TRUE(shown[0].text.startsWith(QString::fromUtf8("各选购图书的书商、折扣和经费（sel_book.trip）无法读取：")));
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("本次不按采购条件")));
    EXPECT_EQ(Totals(), QString::fromUtf8("总共1种，2册，44.00元"));
    // The rest of the start was made: a search by number is the default.
    dialogs.AnswerQuestion(false);
    ChooseHoldings();
    Scan("9787111075851");
    EXPECT_TRUE(Panel("chosenNotice")->isVisible());
}
