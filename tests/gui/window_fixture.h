// A real main window on a scratch program folder, with scripted boxes and
// dialogs, driven by real key events.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <memory>

#include "bookdata/store_folder.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "frmShelvo.h"
#include "widgets/gbk.h"
#include "widgets/scripted_dialogs.h"
#include "test_support.h"

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class WindowTest : public testing::Test {
protected:
    using Kind = widgets::ScriptedDialogs::Kind;

    void SetUp() override
    {
        // The files chosen last are remembered in a settings file of the
        // test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           QString::fromStdString(testing_support::Utf8Of(dir.path() / "settings")));
        savedCwd = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(testing_support::Utf8Of(dir.path())));
    }
    void TearDown() override
    {
        window.reset();
        QDir::setCurrent(savedCwd);
    }

    std::string Folder() const { return testing_support::Utf8Of(dir.path() / ""); }
    std::string StorePath() const { return dir.File("sel_book.dat"); }
    std::string TmpPath() const { return dir.File("sel_book.tmp"); }
    std::string Store() const { return testing_support::ReadBytes(StorePath()); }
    void WriteStore(const std::string& bytes) const { testing_support::WriteBytes(StorePath(), bytes); }

    // Creates and shows the window; its store lives in the scratch folder.
    void Open()
    {
        window = std::make_unique<TShelvoMain>(Folder(), nullptr);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
    }

    // Key press and release through the window, as the keyboard delivers them.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
        QApplication::processEvents();
    }
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            const auto code = c == '\r' ? Qt::Key_Return
                              : c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, window->windowHandle(), code, QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    }

    // True when "宋体" has SimSun's 12-pixel metrics here. Under Wine the test
    // program sees no fonts at all (the real program does).
    static bool HasSimSunMetrics()
    {
        QFont font(QString::fromUtf8("宋体"));
        font.setPixelSize(12);
        const QFontMetrics metrics(font);
        return metrics.horizontalAdvance('0') == 6 && metrics.horizontalAdvance(QString::fromUtf8("总")) == 12;
    }

    QWidget* Focused() const { return QApplication::focusWidget(); }
    static std::string Gbk(const QString& text) { return widgets::ToGbk(text); }
    static QString Ui(const std::string& bytes) { return widgets::FromGbk(bytes); }

    // The texts of the boxes shown since the last call.
    std::vector<widgets::ScriptedDialogs::Shown> Shown() { return dialogs.TakeShown(); }

    testing_support::TempDir dir;
    widgets::ScriptedDialogs dialogs;
    std::unique_ptr<TShelvoMain> window;
    QString savedCwd;
};
