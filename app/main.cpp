// The program entry: one window, run until it closes.
#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "main_window.h"
#include "shelvo_version.h"
#include "widgets/translations.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(SHELVO_VERSION);
    QApplication::setWindowIcon(QIcon(":/shelvo/icon48.png"));
    widgets::LoadQtTranslations();
    MainWindow window;
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - QPoint(window.OuterWidth() / 2, window.OuterHeight() / 2));
    window.show();
    application.exec();
    // Every purchase is in the store by now. A team link that cannot let go
    // at once (its server's name still being looked up, which nothing can
    // cut short) does not keep the closed program alive: what it had not
    // sent goes at the next start.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::_Exit(0);
    }).detach();
    return 0;
}
