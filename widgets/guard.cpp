#include "widgets/guard.h"

#include "bookdata/file.h"
#include "widgets/dialogs.h"
#include "widgets/gbk.h"

namespace widgets {

QString ErrorBoxTitle(const std::string& executablePath)
{
    return FromGbk(bookdata::ErrorBoxCaption(ToGbk(QString::fromStdString(executablePath))));
}

void ShowErrorBox(const std::string& message)
{
    QString caption;
    try {
        caption = ErrorBoxTitle(bookdata::ExecutablePath());
    } catch (const bookdata::Error&) {
        caption = "Shelvo";
    }
    Dialogs().ErrorBox(FromGbk(bookdata::ErrorBoxText(message)), caption);
}

}  // namespace widgets
