// The file module on POSIX systems.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"

namespace bookdata {

const char* const kPathSeparators = "/";

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

InFile::InFile(const std::string& path) : path_(path), handle_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (handle_ < 0) ThrowIoError(errno, path_);
    struct stat st {};
    if (::fstat(Fd(handle_), &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(Fd(handle_));
        handle_ = -1;
        ThrowIoError(EISDIR, path_);
    }
}

InFile::~InFile()
{
    if (handle_ >= 0) ::close(Fd(handle_));
}

std::size_t InFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(Fd(handle_), buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowIoError(errno, path_);
    }
}

OutFile::OutFile(const std::string& path)
    : path_(path), handle_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
    if (handle_ < 0) ThrowIoError(errno, path_);
}

OutFile::~OutFile()
{
    if (handle_ >= 0) ::close(Fd(handle_));
}

void OutFile::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(Fd(handle_), data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIoError(errno, path_);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OutFile::Sync()
{
    if (::fsync(Fd(handle_)) != 0) ThrowIoError(errno, path_);
}

void OutFile::Close()
{
    if (handle_ < 0) return;
    const int fd = Fd(handle_);
    handle_ = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowIoError(errno, path_);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void RemoveFileQuietly(const std::string& path) noexcept { ::unlink(path.c_str()); }

namespace {

// Makes a rename in `folder` durable. A file system that cannot sync folders
// (EINVAL) has nothing more to do.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowIoError(errno, folder);
    const int synced = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (synced != 0 && err != EINVAL) ThrowIoError(err, folder);
}

}  // namespace

void CommitReplacement(const std::string& replacement, const std::string& target)
{
    if (::rename(replacement.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(replacement.c_str());
        ThrowIoError(err, target);
    }
    SyncFolder(FolderOf(target));
}

std::string ExecutablePath()
{
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) ThrowIoError(errno, "/proc/self/exe");
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

int IoCodeFromSystemError(int err, const std::string& path)
{
    switch (err) {
    case ENOENT: {
        const auto slash = path.find_last_of('/');
        const bool folderExists = slash == std::string::npos || IsFolder(slash == 0 ? "/" : path.substr(0, slash));
        return folderExists ? 2 : 3;
    }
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

}  // namespace bookdata
