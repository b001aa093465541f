/*
 * Turns an exception into an error box, taking the executable's path through code page 936 and
 * back to form the caption.
 */
#include "widgets/guard.h"

#include "bookdata/file.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"

namespace widgets {

QString ErrorBoxTitle(const std::string& executablePath)
{
    return FromGbk(bookdata::ErrorBoxCaption(ToGbk(QString::fromStdString(executablePath))));
}

QString ErrorText(const std::exception& error)
{
    return QString::fromUtf8(bookdata::ErrorBoxText(error.what()));
}

void ShowErrorBox(const std::exception& error)
{
    QString caption;
    // Failing to find the path must not hide the error being reported, so a fixed caption is used.
    try {
        caption = ErrorBoxTitle(bookdata::ExecutablePath());
    } catch (const bookdata::Error&) {
        caption = "Shelvo";
    }
    Dialogs().ErrorBox(ErrorText(error), caption);
}

}  // namespace widgets
