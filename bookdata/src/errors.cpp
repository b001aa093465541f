#include "bookdata/errors.h"

#include "bookdata/text.h"

namespace bookdata {

IoError::IoError(IoCode code, int systemError)
    : Error(IoErrorText(static_cast<int>(code))), code_(static_cast<int>(code)), systemError_(systemError)
{
}

IoError::IoError(int code) : Error(IoErrorText(code)), code_(code) {}

IoError IoErrorFromSystem(int err, const std::string& path)
{
    return IoError(IoCode{IoCodeFromSystemError(err, path)}, err);
}

void ThrowIoError(int err, const std::string& path) { throw IoErrorFromSystem(err, path); }

std::string IoErrorText(int code)
{
    switch (IoCode{code}) {
    case IoCode::FileNotFound: return "File not found";
    case IoCode::PathNotFound: return "Invalid filename";
    case IoCode::TooManyOpenFiles: return "Too many open files";
    case IoCode::AccessDenied: return "File access denied";
    case IoCode::ReadBeyondEndOfFile: return "Read beyond end of file";
    case IoCode::DiskWriteFailed: return "Disk full";
    case IoCode::InvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

std::string ErrorBoxCaption(const std::string& executablePath)
{
    const auto slash = executablePath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    const bool wideFirst = !name.empty() && IsLeadByte(static_cast<unsigned char>(name[0]));
    for (std::size_t i = wideFirst ? 2 : 1; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c) && i + 1 < name.size()) {
            ++i;  // a double-byte character has no case
            continue;
        }
        if (c >= 'A' && c <= 'Z') name[i] = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

}  // namespace bookdata
