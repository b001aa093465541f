// Holdings made by shelvo-marc from a library system's MARC records, opened
// in the window and searched with real keys by number and by title.
#include <QProcess>

#include "holdings_fixture.h"

class MarcHoldingsTest : public CommandTest {};

TEST_F(MarcHoldingsTest, ConvertedRecordsAreFoundByNumberAndTitle)
{
    const std::string source = "/usr/share/doc/libmarc-perl/examples/microlif.001";
    if (!std::filesystem::exists(source)) GTEST_SKIP() << "Debian's libmarc-perl examples are not installed";
    // The tool and the records in the test's folder, whose path every
    // system's programs can take.
    const std::string tool = dir.File(std::filesystem::path(SHELVO_MARC_TOOL).filename().string());
    std::filesystem::copy_file(SHELVO_MARC_TOOL, dir.path() / std::filesystem::path(tool).filename());
    std::filesystem::copy_file(source, dir.path() / "microlif.001");
    const std::string holdings = dir.File("microlif.txt");
    QProcess process;
    process.start(QString::fromStdString(tool), {"holdings", QString::fromStdString(dir.File("microlif.001")), "-o",
                                                 QString::fromStdString(holdings)});
    ASSERT_TRUE(process.waitForFinished(60000)) << process.errorString().toStdString();
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

    Open();
    dialogs.ChooseFile(QString::fromStdString(holdings));
    Button("holdingsFileButton")->click();
    ASSERT_EQ(window->workspace().holdingsPath, holdings);

    // The record holds "051512317X (pbk.) :"; the buyer types it hyphenated.
    Type("0-515-12317-X\r");
    ASSERT_EQ(Grid("holdingsGrid")->RowCount(), 2);
    EXPECT_EQ(Grid("holdingsGrid")->Cells(1, 1), "9780515123173");
    EXPECT_EQ(Grid("holdingsGrid")->Cells(2, 1), "Rising tides");
    EXPECT_EQ(Grid("holdingsGrid")->Cells(5, 1), "  1");  // one 852 item field
    EXPECT_TRUE(Panel("notHeldNotice")->isHidden());

    Key(Qt::Key_F3);
    Type("heather\r");
    EXPECT_EQ(Column(Grid("holdingsGrid"), 1), std::vector<std::string>{"9780764220432"});
}
