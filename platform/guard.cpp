/*
 * Builds error box texts in code page 936 through bookdata and turns them into QString for
 * display.
 */
#include "platform/guard.h"

#include "bookdata/file.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"

namespace platform {

QString ErrorBoxTitle(const std::string& executablePath)
{
    return FromGbk(bookdata::ErrorBoxCaption(ToGbk(QString::fromStdString(executablePath))));
}

void ShowErrorBox(const std::string& message)
{
    QString caption;
    // A bookdata error here costs only the derived caption; the message is still shown.
    try {
        caption = ErrorBoxTitle(bookdata::ExecutablePath());
    } catch (const bookdata::Error&) {
        caption = "Shelvo";
    }
    Dialogs().ErrorBox(FromGbk(bookdata::ErrorBoxText(message)), caption);
}

}  // namespace platform
