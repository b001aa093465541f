// The holdings file and the catalogue chosen last are offered again at the
// next start, from the user's settings, never from beside the store.
#include <QDir>
#include <QFileInfo>
#include <filesystem>

#include "holdings_fixture.h"

class RememberedFilesTest : public CommandTest {
protected:
    widgets::FileDialogRequest NextOpenRequest(Qt::Key key)
    {
        Shown();
        dialogs.ChooseFile(std::nullopt);
        Key(key);
        for (const auto& shown : Shown())
            if (shown.kind == Kind::Open) return shown.request;
        ADD_FAILURE() << "no open dialog";
        return {};
    }
    void Restart()
    {
        window.reset();
        Open();
    }
};

TEST_F(RememberedFilesTest, TheNextStartOffersTheFilesChosenLast)
{
    Open();
    const std::string catalogue = dir.File("trip/目录.csv");
    ChooseHoldings();
    testing_support::WriteBytes(catalogue, Gbk(QString::fromUtf8("书号,题名\r\n9787111075851,数据结构\r\n")));
    dialogs.ChooseFile(QString::fromStdString(catalogue));
    Key(Qt::Key_F11);
    Shown();

    Restart();
    const QString trip = QFileInfo(QString::fromStdString(HoldingsPath())).absolutePath();
    widgets::FileDialogRequest request = NextOpenRequest(Qt::Key_F5);
    EXPECT_EQ(request.initialDir, trip);
    EXPECT_EQ(request.fileName, QFileInfo(QString::fromStdString(HoldingsPath())).absoluteFilePath());
    request = NextOpenRequest(Qt::Key_F11);
    EXPECT_EQ(request.initialDir, trip);
    EXPECT_EQ(request.fileName, QFileInfo(QString::fromStdString(catalogue)).absoluteFilePath());

    // Nothing of it beside the store.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_TRUE(entry.is_directory() || testing_support::Utf8Of(entry.path().filename()).starts_with("sel_book"))
            << entry.path();

    // A file gone since: its folder is offered; a folder gone: as at a first start.
    std::filesystem::remove(HoldingsPath());
    Restart();
    request = NextOpenRequest(Qt::Key_F5);
    EXPECT_EQ(request.initialDir, trip);
    EXPECT_EQ(request.fileName, "");
    // Choosing a file made its folder the current one, which Windows does
    // not remove.
    QDir::setCurrent(QString::fromStdString(testing_support::Utf8Of(dir.path())));
    std::filesystem::remove_all(dir.path() / "trip");
    Restart();
    request = NextOpenRequest(Qt::Key_F11);
    EXPECT_EQ(request.initialDir, ".");
    EXPECT_EQ(request.fileName, "");
}

TEST_F(RememberedFilesTest, AFileThatIsNoHoldingsFileIsNotRemembered)
{
    Open();
    ChooseHoldings();
    testing_support::WriteBytes(dir.File("trip/notes.txt"), "notes\r\n");
    dialogs.ChooseFile(QString::fromStdString(dir.File("trip/notes.txt")));
    Button("holdingsFileButton")->click();
    Restart();
    EXPECT_EQ(NextOpenRequest(Qt::Key_F5).fileName, QFileInfo(QString::fromStdString(HoldingsPath())).absoluteFilePath());
}
