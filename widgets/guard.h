// Runs a command handler so that no error crosses the event loop: an error
// it raises is shown in the error box and the program waits for the next
// command.
#pragma once

#include <QString>
#include <exception>
#include <string>
#include <utility>

#include "bookdata/errors.h"

namespace widgets {

// Raised when the focus is put into a disabled or hidden control.
class FocusError : public bookdata::Error {
public:
    FocusError() : Error("Cannot focus a disabled or invisible window") {}
};

// The program's title from the executable's path (UTF-8), whose name is
// taken as the code page 936 text the caption rule works on.
QString ErrorBoxTitle(const std::string& executablePath);

// What the error box says for `error`: its message (UTF-8, as every error of
// the program carries it) with the error box's full stop
// (bookdata::ErrorBoxText).
QString ErrorText(const std::exception& error);

// The error box: ErrorText, captioned with the program's title (the
// executable's name).
void ShowErrorBox(const std::exception& error);

template <typename Handler>
void Guarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        ShowErrorBox(e);
    }
}

}  // namespace widgets
