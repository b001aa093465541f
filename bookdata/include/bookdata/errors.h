// The failures the book data operations raise. Each carries the exact text
// the error box shows (before the box adds its full stop).
#pragma once

#include <stdexcept>
#include <string>

namespace bookdata {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed open, read, write or close of a file, with its error number.
class IoError : public Error {
public:
    explicit IoError(int code);
    int code() const { return code_; }

private:
    int code_;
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

// Text of an I/O error number: "File not found", ..., else "I/O error n".
std::string IoErrorText(int code);

// The error box's text: a "." is added when the last byte sorts after ".".
std::string ErrorBoxText(const std::string& message);

// The error box's caption from the executable's path: the file name without
// its folder, cut before its first ".", every character after the first in
// lower case.
std::string ErrorBoxCaption(const std::string& executablePath);

}  // namespace bookdata
