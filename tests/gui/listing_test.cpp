// The selection listings shown in the purchases grid.
#include "window_fixture.h"

namespace {

// Lists a small store in the purchases grid by book number, by title or in full, and checks the
// rows together with the two notices. The fixture writes these three records before opening the
// window, and the tests then replace or remove the file to see how a new listing copes. The mode
// in workspace().listed and the texts of the search boxes decide what ListPurchasesAgain() shows.
// The same failure surfaces as an exception from that call and as an error box from the button.
const std::string kStore =
    "9\r\n"
    "3^^^^Alpha^^P^^9.50^^3\r\n"
    "4^^9787111111111^^Beta^^Q^^12.50^^12\r\n"
    "5^^9787222222222^^Alphabet^^R^^100.00^^100\r\n";

// Starts at row 1 to leave out the heading. An empty listing gives one empty string, not an empty
// vector, because a blank row remains.
std::vector<std::string> Column(const widgets::StringGrid* grid, int column)
{
    std::vector<std::string> cells;
    for (int r = 1; r < grid->RowCount(); ++r) cells.push_back(grid->Cells(column, r));
    return cells;
}

}  // namespace

class ListingTest : public WindowTest {
protected:
    // The store has to be in place before the window opens.
    void SetUp() override
    {
        WindowTest::SetUp();
        WriteStore(kStore);
        Open();
    }
};

TEST_F(ListingTest, ByModeRepeatsTheLastKindOfListing)
{
    struct Case {
        ListedPurchases mode; const char* bookId; const char* name; bool mess2Before; std::vector<std::string> ids;
        bool mess2;
    };
    // The title "Alpha" also finds "Alphabet", so records 3 and 5 are listed, while an empty title
    // finds nothing. The None row comes last because its listing changes the mode, which is
    // checked after the loop.
    const Case cases[] = {
        {ListedPurchases::OfBookNumber, "9787111111111", "", false, {"4"}, true},  // says it is chosen
        {ListedPurchases::OfBookNumber, "9780000000000", "", false, {""}, true},
        {ListedPurchases::OfTitle, "", "Alpha", true, {"3", "5"}, false},
        {ListedPurchases::OfTitle, "", "", false, {""}, true},
        {ListedPurchases::All, "", "", true, {"3", "4", "5"}, false},  // rows listed: no notice over them
        {ListedPurchases::None, "", "", true, {"3", "4", "5"}, false},
    };
    for (const Case& c : cases) {
        // Set again on every pass, since a listing may change it.
        window->workspace().listed = c.mode;
        Edit("numberBox")->setText(c.bookId);
        Edit("titleBox")->setText(c.name);
        // Starting states are mixed so that both showing and hiding the notice are seen as
        // changes.
        Panel("chosenNotice")->setVisible(c.mess2Before);
        window->ListPurchasesAgain();
        EXPECT_EQ(Column(Grid("purchasesGrid"), 0), c.ids) << static_cast<int>(c.mode) << " " << c.bookId << c.name;
        EXPECT_EQ(!Panel("chosenNotice")->isHidden(), c.mess2) << static_cast<int>(c.mode);
        // The caption is checked for book numbers alone. For 9787111111111 it names the 12 copies
        // of record 4; an empty first cell means nothing was found and selects the other text.
        if (c.mess2 && c.mode == ListedPurchases::OfBookNumber) {
            EXPECT_EQ(Panel("chosenNotice")->Caption(), QString::fromUtf8(c.ids[0].empty() ? "暂时没有采购此图书，点击F9采购增加"
                                                                                          : "本次已选购12册"));
        }
        EXPECT_TRUE(Panel("waitNotice")->isHidden());
    }
    EXPECT_EQ(window->workspace().listed, ListedPurchases::All);  // the empty mode listed all
}

TEST_F(ListingTest, ShowAllOfAnEmptySelectionKeepsTheNotice)
{
    WriteStore("9\r\n");
    // Put up by hand: a full listing that finds rows takes this notice down, one without rows
    // leaves it.
    Panel("chosenNotice")->show();
    Button("listAllButton")->click();
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{""}));
    EXPECT_FALSE(Panel("chosenNotice")->isHidden());
}

TEST_F(ListingTest, RowsShowPaddedCells)
{
    Button("listAllButton")->click();
    ASSERT_EQ(Grid("purchasesGrid")->RowCount(), 4);
    // Prices are padded on the left to five characters and copies to three, so that 3, 12 and 100
    // line up at the right.
    EXPECT_EQ(Grid("purchasesGrid")->Cells(4, 1), " 9.50");
    EXPECT_EQ(Grid("purchasesGrid")->Cells(5, 1), "  3");
    EXPECT_EQ(Grid("purchasesGrid")->Cells(5, 2), " 12");
    EXPECT_EQ(Grid("purchasesGrid")->Cells(5, 3), "100");
}

TEST_F(ListingTest, FailedListingKeepsTheRowsBeforeTheBadLine)
{
    // Fills the grid with three rows first, so that rows left over from this listing would show up
    // after the failures below.
    Button("listAllButton")->click();
    // The middle record has a word where its number belongs. Reading stops there, so record 5 is
    // not reached.
    WriteStore("9\r\n3^^a^^T^^P^^1.00^^1\r\nbad^^isbn^^T^^P^^1.00^^1\r\n5^^b^^T^^P^^1.00^^1\r\n");
    Panel("chosenNotice")->show();
    window->workspace().listed = ListedPurchases::OfBookNumber;
    Edit("numberBox")->setText("zzz");
    // Called directly, the listing lets the exception through to the caller; the button click
    // further down turns the same failure into an error box.
    EXPECT_THROW(window->ListPurchasesAgain(), bookdata::ConvertError);
    // Nothing matched before the failing line: heading row and one empty row.
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{""}));
    EXPECT_TRUE(Panel("waitNotice")->isHidden());
    EXPECT_FALSE(Panel("chosenNotice")->isHidden());  // keeps its state
    Button("listAllButton")->click();
    // Record 3 was added before the bad line was met, and it stays.
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"3"}));
    const auto shown = Shown();
    // One box for the click; the direct call above showed none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Kind::Error);
    EXPECT_EQ(shown[0].text, "'bad' is not a valid integer value.");
}

TEST_F(ListingTest, MissingStoreLeavesTheGridAsItWas)
{
    Button("listAllButton")->click();
    std::filesystem::remove(StorePath());
    Button("listAllButton")->click();
    // Unlike the bad line, which leaves a shortened list, a file that cannot be opened leaves the
    // earlier rows standing.
    EXPECT_EQ(Column(Grid("purchasesGrid"), 0), (std::vector<std::string>{"3", "4", "5"}));
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "File not found.");
    EXPECT_TRUE(Panel("waitNotice")->isHidden());
}

TEST_F(ListingTest, CurrentRowStaysWithinTheListing)
{
    Button("listAllButton")->click();
    // Selects the last of the three rows, a position the next listing will no longer have.
    Grid("purchasesGrid")->SetRow(3);
    window->workspace().listed = ListedPurchases::OfBookNumber;
    Edit("numberBox")->setText("9787111111111");
    window->ListPurchasesAgain();
    EXPECT_EQ(Grid("purchasesGrid")->RowCount(), 2);
    // One match leaves the heading and row 1, so the current row has to come back from 3 to 1.
    EXPECT_EQ(Grid("purchasesGrid")->Row(), 1);
}
