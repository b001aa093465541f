// On Windows a device name (NUL, CON, AUX, COM1, ...) is no file, whatever
// its folder and extension: the window refuses it as it refuses a folder,
// as the holdings file, the catalogue, the export target and the store's
// folder, at once and without waiting on the device.
#include "holdings_fixture.h"

#ifdef _WIN32

class DeviceNamesTest : public CommandTest {
protected:
    // The file dialog, then an error box whose text holds "File access denied".
    void ExpectRefused(const std::string& what)
    {
        const auto shown = Shown();
        ASSERT_EQ(shown.size(), 2u) << what;
        EXPECT_EQ(shown[1].kind, Kind::Error) << what;
        EXPECT_TRUE(shown[1].text.contains("File access denied")) << what << ": " << shown[1].text.toStdString();
    }
};

TEST_F(DeviceNamesTest, RefusedAsEveryFileTheProgramOpens)
{
    WriteStore("2\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n");
    Open();
    ChooseHoldings();
    Shown();
    for (const char* name : {"AUX", "nul.txt", "CON", "COM1", "com9.xlsx", "LPT1.htm", "PRN.csv"}) {
        const std::string path = dir.File(name);
        dialogs.ChooseFile(QString::fromStdString(path));
        Key(Qt::Key_F5);
        ExpectRefused(std::string("holdings ") + name);
        EXPECT_EQ(window->workspace().holdingsPath, HoldingsPath());

        dialogs.ChooseFile(QString::fromStdString(path));
        Key(Qt::Key_F11);
        ExpectRefused(std::string("catalogue ") + name);

        dialogs.ChooseFile(QString::fromStdString(path));
        Button("exportButton")->click();
        ExpectRefused(std::string("list ") + name);
    }

    // A store's folder named as a device: the store cannot be made there.
    window = std::make_unique<MainWindow>(dir.File("NUL") + "\\", nullptr);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QString::fromUtf8("无法在文件夹"))) << shown[0].text.toStdString();
    EXPECT_TRUE(shown[0].text.contains("File access denied")) << shown[0].text.toStdString();
}

#endif
