// Holdings made by shelvo-marc from a library system's MARC records, opened
// in the window and searched with real keys by number and by title.
#include <cstdlib>

#include "holdings_fixture.h"

class MarcHoldingsTest : public CommandTest {};

TEST_F(MarcHoldingsTest, ConvertedRecordsAreFoundByNumberAndTitle)
{
    const std::string source = "/usr/share/doc/libmarc-perl/examples/microlif.001";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "Debian's libmarc-perl examples are not installed";
    const std::string holdings = dir.File("microlif.txt");
    const std::string command = std::string(SHELVO_MARC_TOOL) + " holdings '" + source + "' -o '" + holdings + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    Open();
    dialogs.ChooseFile(QString::fromStdString(holdings));
    window->btSelect->click();
    ASSERT_EQ(bookdata::appState.DataFileName, holdings);

    // The record holds "051512317X (pbk.) :"; the buyer types it hyphenated.
    Type("0-515-12317-X\r");
    ASSERT_EQ(window->lstDetail->RowCount(), 2);
    EXPECT_EQ(window->lstDetail->Cells(1, 1), "9780515123173");
    EXPECT_EQ(window->lstDetail->Cells(2, 1), "Rising tides");
    EXPECT_EQ(window->lstDetail->Cells(5, 1), "  1");  // one 852 item field
    EXPECT_TRUE(window->palMess1->isHidden());

    Key(Qt::Key_F3);
    Type("heather\r");
    EXPECT_EQ(Column(window->lstDetail, 1), std::vector<std::string>{"9780764220432"});
}
