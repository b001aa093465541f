#include "bookdata/file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "bookdata/errors.h"

namespace bookdata {

InFile::InFile(const std::string& path) : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    if (fd_ < 0) ThrowIoError(errno, path_);
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        ThrowIoError(EISDIR, path_);
    }
}

InFile::~InFile()
{
    if (fd_ >= 0) ::close(fd_);
}

std::size_t InFile::Read(char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowIoError(errno, path_);
    }
}

OutFile::OutFile(const std::string& path)
    : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
    if (fd_ < 0) ThrowIoError(errno, path_);
}

OutFile::~OutFile()
{
    if (fd_ >= 0) ::close(fd_);
}

void OutFile::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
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
    if (::fsync(fd_) != 0) ThrowIoError(errno, path_);
}

void OutFile::Close()
{
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowIoError(errno, path_);
}

bool FileExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ReplacementPath(const std::string& target) { return target + ".new"; }

namespace {

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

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

void ReplaceFileAtomically(const std::string& from, const std::string& to)
{
    const std::string replacement = ReplacementPath(to);
    {
        InFile in(from);
        try {
            OutFile out(replacement);
            std::vector<char> buffer(1 << 16);
            while (const std::size_t n = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
            out.Sync();
            out.Close();
        } catch (...) {
            ::unlink(replacement.c_str());
            throw;
        }
    }
    CommitReplacement(replacement, to);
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

}  // namespace bookdata
