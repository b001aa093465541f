// The file module on POSIX systems.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <random>
#include <thread>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "file_system.h"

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

// A constructor that fails closes what it opened.
[[noreturn]] void CloseAndThrow(std::intptr_t& handle, const IoError& failure)
{
    ::close(Fd(handle));
    handle = -1;
    throw failure;
}

}  // namespace

// Without O_NONBLOCK, opening a pipe would wait for its writer.
InFile::InFile(const std::string& path)
    : path_(path), handle_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC))
{
    if (handle_ < 0) {
        // A socket cannot be opened at all (ENXIO): it is no file either.
        const int err = errno;
        struct stat st {};
        if (err == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            throw IoError(IoCode::AccessDenied, err);
        ThrowIoError(err, path_);
    }
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) CloseAndThrow(handle_, IoErrorFromSystem(errno, path_));
    if (!S_ISREG(st.st_mode)) CloseAndThrow(handle_, IoError(IoCode::AccessDenied));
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

namespace {

FileStamp StampFrom(const struct stat& st)
{
    const auto nanoseconds = [](const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileStamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

}  // namespace

FileStamp InFile::Stamp() const
{
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) ThrowIoError(errno, path_);
    return StampFrom(st);
}

std::uint64_t InFile::Size() const
{
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) ThrowIoError(errno, path_);
    return static_cast<std::uint64_t>(st.st_size);
}

OutFile::OutFile(const std::string& path)
    : path_(path), handle_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
    if (handle_ < 0) ThrowIoError(errno, path_);
}

OutFile::OutFile(const std::string& path, NewFile) : path_(path), handle_(-1)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowIoError(errno, path_);
    handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (handle_ < 0) ThrowIoError(errno, path_);
}

OutFile::OutFile(const std::string& path, const std::vector<std::string>& guarded) : path_(path), handle_(-1)
{
    RequireRegularOrMissing(path);
    handle_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (handle_ < 0) ThrowIoError(errno, path_);
    struct stat st {};
    if (::fstat(Fd(handle_), &st) != 0) CloseAndThrow(handle_, IoErrorFromSystem(errno, path_));
    if (!S_ISREG(st.st_mode)) CloseAndThrow(handle_, IoError(IoCode::AccessDenied));
    for (const std::string& other : guarded) {
        struct stat ot {};
        if (::stat(other.c_str(), &ot) == 0 && ot.st_dev == st.st_dev && ot.st_ino == st.st_ino)
            CloseAndThrow(handle_, IoError(IoCode::InUse));
    }
    if (::ftruncate(Fd(handle_), 0) != 0) CloseAndThrow(handle_, IoErrorFromSystem(errno, path_));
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

std::string NarrowPath(const std::string& path) { return path; }

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return std::nullopt;
    return StampFrom(st);
}

void RequireRegularOrMissing(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw IoError(IoCode::AccessDenied);
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// flock locks belong to the open file, so two openings conflict even in one
// program; the lock ends when the file is closed, also when the program dies.
FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience)
    : handle_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (handle_ < 0) {
        // Another user's lock file serves as well: a lock needs no writing.
        const int err = errno;
        if (err == EACCES) handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (handle_ < 0) ThrowIoError(err, path);
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (::flock(Fd(handle_), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        if (err == ENOLCK || err == EOPNOTSUPP) return;  // a file system without locks
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            ::close(Fd(handle_));
            ThrowIoError(err, path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FileLock::~FileLock() { ::close(Fd(handle_)); }

namespace {

// Locks of an open file description: two opens of the file conflict, also in
// one program, and closing another descriptor of the file keeps them.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK, kGetLock = F_OFD_GETLK;
#else
constexpr int kSetLock = F_SETLK, kGetLock = F_GETLK;
#endif

struct flock PresenceLock(short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return lock;
}

}  // namespace

// Every program holds a shared lock on the first byte; another's shows as a
// conflict with an exclusive one. A shared lock needs no writing, so another
// user's file serves as well.
PresenceMark::PresenceMark(const std::string& path) : handle_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
{
    if (handle_ < 0 && errno == EACCES) handle_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) return;
    struct flock lock = PresenceLock(F_RDLCK);
    if (::fcntl(Fd(handle_), kSetLock, &lock) == 0) slot_ = 0;
}

PresenceMark::~PresenceMark()
{
    if (handle_ >= 0) ::close(Fd(handle_));
}

bool PresenceMark::OthersPresent() const
{
    if (handle_ < 0) return false;
    struct flock lock = PresenceLock(F_WRLCK);
    return ::fcntl(Fd(handle_), kGetLock, &lock) == 0 && lock.l_type != F_UNLCK;
}

std::string LinkTarget(const std::string& path)
{
    std::string target = path;
    // As many links as the system itself follows before giving up (ELOOP).
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::vector<char> buffer(static_cast<std::size_t>(st.st_size) + 2);
        const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return target;
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    ThrowIoError(ELOOP, path);
}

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

void detail::MoveOver(const std::string& replacement, const std::string& file)
{
    if (::rename(replacement.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(replacement.c_str());
        ThrowIoError(err, file);
    }
    SyncFolder(FolderOf(file));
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

// A file made and removed again: the permission bits do not tell what the
// administrator may not do, or a read-only file system. A name someone left
// behind is no answer: another is tried.
bool IsWritableFolder(const std::string& path)
{
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string probe =
            (path.empty() ? "./" : path) + ".shelvo-write-test-" + std::to_string(::getpid()) + "-" + std::to_string(random());
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool IsSystemProgramFolder(const std::string& path)
{
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    for (const char* system : {"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/games", "/usr/local/bin",
                               "/usr/local/sbin", "/usr/local/games"}) {
        if (folder == system || SameFile(folder, system)) return true;
    }
    return false;
}

std::string UserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return std::string(data) + "/";
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // Without HOME: the home the system knows for the user.
        const passwd* user = ::getpwuid(::getuid());
        home = user && user->pw_dir ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share/";
}

void CreateFoldersQuietly(const std::string& path) noexcept
{
    try {
        for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            const std::string part = path.substr(0, slash);
            // Private, as the freedesktop.org rules for data folders ask.
            if (!part.empty()) ::mkdir(part.c_str(), 0700);
            if (slash == std::string::npos) break;
        }
    } catch (...) {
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
    // The rest as Windows numbers the same faults.
    case ETXTBSY:
    case EWOULDBLOCK: return 32;      // the file is in use
    case EIO: return 1117;            // a device I/O error
    case ENAMETOOLONG: return 206;    // file name too long
    case ELOOP: return 1921;          // a link that cannot be resolved
    case EFBIG: return 223;           // file too large
    case ENOMEM: return 8;            // not enough memory
    case EXDEV: return 17;            // not the same device
    case ENXIO:
    case ENODEV: return 21;           // the device is not ready
    case EINVAL: return 87;           // a wrong parameter
    case EEXIST: return 80;           // the file exists
    default: return 31;               // a device that does not work
    }
}

MemoryBlock::MemoryBlock(std::size_t size) : data_(nullptr), size_(size)
{
    void* block = ::mmap(nullptr, size == 0 ? 1 : size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(block, size == 0 ? 1 : size, MADV_HUGEPAGE);
#endif
    data_ = static_cast<char*>(block);
}

MemoryBlock::~MemoryBlock()
{
    ::munmap(data_, size_ == 0 ? 1 : size_);
}

}  // namespace bookdata
