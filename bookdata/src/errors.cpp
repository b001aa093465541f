#include "bookdata/errors.h"

namespace bookdata {

IoError::IoError(int code) : Error(IoErrorText(code)), code_(code) {}

std::string IoErrorText(int code)
{
    switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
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
    const bool wideFirst = !name.empty() && static_cast<unsigned char>(name[0]) >= 0x81 &&
                           static_cast<unsigned char>(name[0]) <= 0xfe;
    for (std::size_t i = wideFirst ? 2 : 1; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x81 && c <= 0xfe && i + 1 < name.size()) {
            ++i;  // a double-byte character has no case
            continue;
        }
        if (c >= 'A' && c <= 'Z') name[i] = static_cast<char>(c - 'A' + 'a');
    }
    return name;
}

}  // namespace bookdata
