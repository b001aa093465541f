// The program entry: one window, run until it closes.
#include <QApplication>
#include <QIcon>
#include <QScreen>

#include "frmShelvo.h"
#include "shelvo_version.h"
#include "platform/translations.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(SHELVO_VERSION);
    QApplication::setWindowIcon(QIcon(":/shelvo/icon48.png"));
    platform::LoadQtTranslations();
    TShelvoMain window;
    const QRect screen = window.screen()->availableGeometry();
    window.move(screen.center() - QPoint(window.OuterWidth() / 2, window.OuterHeight() / 2));
    window.show();
    application.exec();
    return 0;
}
