#include "bookdata/errors.h"

#include <cerrno>
#include <sys/stat.h>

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

namespace {

bool ParentFolderExists(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return true;  // the working folder
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int IoCodeFromErrno(int err, const std::string& path)
{
    switch (err) {
    case ENOENT: return ParentFolderExists(path) ? 2 : 3;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case ENOSPC:
    case EDQUOT: return 112;
    default: return err;
    }
}

void ThrowIoError(int err, const std::string& path)
{
    throw IoError(IoCodeFromErrno(err, path));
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
