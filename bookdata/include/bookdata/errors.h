// The failures the book data operations raise. Each carries the exact text
// the error box shows (before the box adds its full stop), in UTF-8 as every
// error of the program does: a text of code page 936 that a message quotes
// is converted where the message is made.
#pragma once

#include <stdexcept>
#include <string>

namespace bookdata {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error numbers the error box shows for failed file work: Windows' own
// numbers for these faults, on every system.
enum class IoCode : int {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    NotSameDevice = 17,
    NotReady = 21,
    DeviceFailure = 31,
    InUse = 32,
    FileExists = 80,
    InvalidParameter = 87,
    ReadBeyondEndOfFile = 100,
    DiskWriteFailed = 101,
    InvalidNumericInput = 106,
    DiskFull = 112,
    InvalidName = 123,
    NameTooLong = 206,
    FileTooLarge = 223,
    DeviceIoFailure = 1117,
    UnresolvableLink = 1921,
};

// A failed open, read, write or close of a file: the number the error box
// shows, and the system's own error (errno or the Windows error code; 0 when
// the fault was found by the program itself) for logs and tests.
class IoError : public Error {
public:
    explicit IoError(IoCode code, int systemError = 0);
    explicit IoError(int code);
    int code() const { return code_; }
    int systemError() const { return systemError_; }

private:
    int code_;
    int systemError_ = 0;
};

// A text that does not convert to a number.
class ConvertError : public Error {
public:
    using Error::Error;
};

// A text that cannot be stored in a "^^" record without breaking it.
class UnstorableTextError : public Error {
public:
    using Error::Error;
};

// The number the error box shows for the system's error `err` (errno, or the
// Windows error code) met while working on `path`: a missing file is
// FileNotFound, a missing folder on the way PathNotFound, and so on; a fault
// without a name of its own here gets the number Windows gives the same
// fault, never one that means something else. One implementation per system.
int IoCodeFromSystemError(int err, const std::string& path);

// The IoError for the system's error `err` met on `path`, and raising it.
IoError IoErrorFromSystem(int err, const std::string& path);
[[noreturn]] void ThrowIoError(int err, const std::string& path);

// Text of an I/O error number: "File not found", ..., else "I/O error n".
std::string IoErrorText(int code);

// The error box's text (UTF-8): a "." is added when the last byte sorts
// after ".", so after a letter, a digit or any character beyond ASCII.
std::string ErrorBoxText(const std::string& message);

// The error box's caption from the executable's path: the file name without
// its folder, cut before its first ".", every character after the first in
// lower case.
std::string ErrorBoxCaption(const std::string& executablePath);

}  // namespace bookdata
