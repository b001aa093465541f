#include "platform/guard.h"

#include "bookdata/file.h"
#include "platform/dialogs.h"
#include "platform/gbk.h"

namespace platform {

void ShowErrorBox(const std::string& message)
{
    std::string caption;
    try {
        caption = bookdata::ErrorBoxCaption(bookdata::ExecutablePath());
    } catch (const bookdata::Error&) {
        caption = "Shelvo";
    }
    Dialogs().ErrorBox(FromGbk(bookdata::ErrorBoxText(message)), FromGbk(caption));
}

}  // namespace platform
