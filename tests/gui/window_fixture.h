// A real main window on a scratch program folder, with scripted boxes and
// dialogs, driven by real key events.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QWindow>
#include <memory>
#include <type_traits>
#include <source_location>
#include <stdexcept>

#include "bookdata/store_folder.h"
#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "main_window.h"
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
        window = std::make_unique<MainWindow>(Folder(), nullptr);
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

    // The window's controls, found by their names. A name the window does
    // not give to exactly one control of that kind fails the test at the
    // caller's line and ends it.
    using Where = std::source_location;
    widgets::EditBox* Edit(const char* name, Where at = Where::current()) const
    {
        return Find<widgets::EditBox>(name, at);
    }
    QPushButton* Button(const char* name, Where at = Where::current()) const { return Find<QPushButton>(name, at); }
    QRadioButton* Radio(const char* name, Where at = Where::current()) const { return Find<QRadioButton>(name, at); }
    widgets::StringGrid* Grid(const char* name, Where at = Where::current()) const
    {
        return Find<widgets::StringGrid>(name, at);
    }
    widgets::Label* Label(const char* name, Where at = Where::current()) const
    {
        return Find<widgets::Label>(name, at);
    }
    widgets::Panel* Panel(const char* name, Where at = Where::current()) const
    {
        return Find<widgets::Panel>(name, at);
    }
    QWidget* Control(const char* name, Where at = Where::current()) const { return Find<QWidget>(name, at); }

    QWidget* Focused() const { return QApplication::focusWidget(); }
    static std::string Gbk(const QString& text) { return widgets::ToGbk(text); }
    static QString Ui(const std::string& bytes) { return widgets::FromGbk(bytes); }

    // The texts of the boxes shown since the last call.
    std::vector<widgets::ScriptedDialogs::Shown> Shown() { return dialogs.TakeShown(); }

    testing_support::TempDir dir;
    widgets::ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    QString savedCwd;

private:
    // Thrown after the failure is reported, to end the test.
    struct NoSuchControl : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    template <typename T>
    T* Find(const char* name, const Where& at) const
    {
        std::string why;
        const QObject* const open = window.get();
        if (open == nullptr) {
            why = "no window is open";
        } else {
            const QList<QWidget*> found = open->findChildren<QWidget*>(QString::fromLatin1(name));
            if (found.size() == 1) {
                if constexpr (std::is_same_v<T, QWidget>) return found.front();
                else if (auto* control = dynamic_cast<T*>(found.front())) return control;
                why = std::string("it is a ") + found.front()->metaObject()->className() + ", not the kind asked for";
            } else {
                why = std::to_string(found.size()) + " controls have that name";
            }
        }
        ADD_FAILURE_AT(at.file_name(), static_cast<int>(at.line())) << "control \"" << name << "\": " << why;
        throw NoSuchControl(std::string("no control \"") + name + "\" to use");
    }
};
