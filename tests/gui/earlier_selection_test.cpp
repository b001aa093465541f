// The question at choosing the holdings file when an earlier selection is
// there: what it would delete, whether another copy of the program uses it,
// and the backup a Yes leaves.
#include <QRegularExpression>
#include <filesystem>

#include "bookdata/selection_update.h"
#include "holdings_fixture.h"

namespace {

const char* const kStore = "3\r\n1^^9787111075851^^T^^P^^22.00^^2\r\n2^^x^^U^^Q^^1.50^^1\r\n";

}  // namespace

class EarlierSelectionTest : public CommandTest {
protected:
    // The backups beside the store.
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = testing_support::Utf8Of(entry.path().filename());
            if (name.ends_with(".bak")) names.push_back(name);
        }
        return names;
    }
    QString AskedWhenChoosing(bool yes)
    {
        dialogs.AnswerQuestion(yes);
        ChooseHoldings();
        const auto boxes = Boxes();
        return boxes.size() == 1 && boxes[0].first == Kind::Question ? boxes[0].second : QString();
    }
};

TEST_F(EarlierSelectionTest, TheQuestionCountsWhatItDeletesAndYesKeepsABackup)
{
    WriteStore(kStore);
    Open();
    const QString question = AskedWhenChoosing(false);
    const QStringList lines = question.split("\r\n");
    ASSERT_GE(lines.size(), 2) << question.toStdString();
    EXPECT_EQ(lines[0] + "\r\n" + lines[1], QString::fromUtf8("系统中还包含上次选购图书的信息，\r\n是否删除以前的选购信息？"));
    EXPECT_TRUE(question.contains(QString::fromUtf8("总共2种，3册，45.50元"))) << question.toStdString();
    const QRegularExpression backupName("sel_book\\.\\d{8}-\\d{4}\\.bak");
    EXPECT_TRUE(question.contains(backupName)) << question.toStdString();
    EXPECT_FALSE(question.contains(QString::fromUtf8("另一个"))) << question.toStdString();
    EXPECT_TRUE(Backups().empty());  // No: nothing written
    EXPECT_EQ(Store(), kStore);

    const QString asked = AskedWhenChoosing(true);
    EXPECT_EQ(Store(), "1\r\n");
    const auto backups = Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_TRUE(asked.contains(QString::fromStdString(backups[0]))) << asked.toStdString();
    EXPECT_EQ(testing_support::ReadBytes(dir.File(backups[0])), kStore);
}

TEST_F(EarlierSelectionTest, AnotherCopyUsingTheStoreIsWarnedOf)
{
    WriteStore(kStore);
    Open();
    {
        // A second copy of the program on the same folder marks it so.
        const bookdata::PresenceMark other(bookdata::StorePresencePath(StorePath()));
        const QString question = AskedWhenChoosing(false);
        EXPECT_TRUE(question.contains(QString::fromUtf8("注意：另一个 Shelvo 正在使用这些选购信息，删除后它的选购也一并清空！")))
            << question.toStdString();
    }
    // Once it has closed, no warning.
    EXPECT_FALSE(AskedWhenChoosing(false).contains(QString::fromUtf8("另一个")));
}
