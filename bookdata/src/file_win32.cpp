// The file module on Windows: wide-character calls on UTF-8 paths, binary
// reads and writes, and the system's own error numbers.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <limits>
#include <new>
#include <thread>
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "file_system.h"

namespace bookdata {

// The colon counts too: in `C:name` the file name starts right after the drive.
const char* const kPathSeparators = "\\/:";

namespace {

// The first call counts the characters, the second fills them in. Bytes that are no valid UTF-8
// raise an error instead of being replaced, since a replaced character would name some other file.
// The empty path is answered beforehand because the system call fails on a length of zero.
std::wstring Wide(const std::string& path)
{
    if (path.empty()) return {};
    const int size = static_cast<int>(path.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (n <= 0) ThrowIoError(ERROR_INVALID_NAME, path);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(), n);
    return wide;
}

// The length is passed on, so neither call counts or writes a closing zero, and `text` need not
// end in one.
std::string Utf8(const wchar_t* text, std::size_t length)
{
    if (length == 0) return {};
    const int size = static_cast<int>(length);
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// CreateFileW reports failure with this value, not with null, so it can also stand for "no handle
// here".
const std::intptr_t kClosed = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);

// Opens `path` sharing it with readers only, so another writer is refused
// with the sharing error (32) either way round.
std::intptr_t Open(const std::string& path, DWORD access, DWORD disposition)
{
    // Refused before opening: opening a serial port can wait for ever.
    if (NamesWindowsDevice(path)) throw IoError(IoCode::AccessDenied);
    const HANDLE h = ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) ThrowIoError(static_cast<int>(::GetLastError()), path);
    return reinterpret_cast<std::intptr_t>(h);
}

// ReadFile and WriteFile count in 32 bits, while the callers' sizes can be 64 bits wide. Cutting
// each call to 1 GiB keeps the cast from dropping the upper bits: 3 GiB are written in three calls
// or more.
constexpr DWORD kLargestTransfer = 1u << 30;

// A constructor that fails closes what it opened.
[[noreturn]] void CloseAndThrow(std::intptr_t& handle, const IoError& failure)
{
    ::CloseHandle(Handle(handle));
    handle = kClosed;
    throw failure;
}

// A device (NUL, COM1, CON) or a pipe is no file to read or write.
bool IsDiskFile(HANDLE h) { return ::GetFileType(h) == FILE_TYPE_DISK; }

// The volume and the file's number on it: equal for every name of one file.
bool FileIdOf(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) { return ::GetFileInformationByHandle(h, &info) != 0; }

// False means that the numbers could not be had, for whatever reason: a device, a path that is no
// UTF-8, a missing file. `info` is to be used only after true.
bool FileIdOf(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    if (NamesWindowsDevice(path)) return false;
    std::wstring wide;
    try {
        wide = Wide(path);
    } catch (const IoError&) {
        return false;
    }
    // Access 0 asks for no reading or writing, so this works also while the file is open for
    // writing elsewhere, as in the guarded OutFile constructor. FILE_FLAG_BACKUP_SEMANTICS is what
    // lets CreateFileW open a folder.
    const HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool got = FileIdOf(h, info);
    ::CloseHandle(h);
    return got;
}

// The stamp of an open file; the system's error when it cannot be had.
FileStamp StampOfHandle(HANDLE h, const std::string& path, bool* folder = nullptr)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!FileIdOf(h, info)) ThrowIoError(static_cast<int>(::GetLastError()), path);
    // The change time is not among the numbers FileIdOf brings, so a second call is needed.
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        ThrowIoError(static_cast<int>(::GetLastError()), path);
    if (folder) *folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The system gives 64-bit numbers as two halves: high 1 and low 5 join to 4294967301. Widening
    // before the shift matters, as a 32-bit value cannot be shifted by 32.
    const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    // FILETIME counts 100-nanosecond steps.
    const std::uint64_t ticks = join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    return FileStamp{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                     join(info.nFileSizeHigh, info.nFileSizeLow), static_cast<std::int64_t>(ticks * 100),
                     static_cast<std::int64_t>(basic.ChangeTime.QuadPart) * 100};
}

// The volume has to be compared as well, because files on two volumes can carry the same number.
bool SameId(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

InFile::InFile(const std::string& path) : path_(path), handle_(Open(path, GENERIC_READ, OPEN_EXISTING))
{
    // What was opened shows only on the handle, so this comes on top of the name check in Open.
    // The destructor does not run when a constructor throws, hence CloseAndThrow.
    if (!IsDiskFile(Handle(handle_))) CloseAndThrow(handle_, IoError(IoCode::AccessDenied));
}

InFile::~InFile()
{
    if (handle_ != kClosed) ::CloseHandle(Handle(handle_));
}

// Returns at most 1 GiB and may return less than asked, so callers loop; 0 tells the end of the
// file, or that `size` was 0.
std::size_t InFile::Read(char* buffer, std::size_t size)
{
    DWORD n = 0;
    const DWORD want = size < kLargestTransfer ? static_cast<DWORD>(size) : kLargestTransfer;
    if (!::ReadFile(Handle(handle_), buffer, want, &n, nullptr)) {
        const DWORD err = ::GetLastError();
        // Both errors mean that nothing more will come, which is the end of the data and no
        // failure.
        if (err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE) return 0;
        ThrowIoError(static_cast<int>(err), path_);
    }
    return n;
}

FileStamp InFile::Stamp() const
{
    return StampOfHandle(Handle(handle_), path_);
}

std::uint64_t InFile::Size() const
{
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(handle_), &size)) ThrowIoError(static_cast<int>(::GetLastError()), path_);
    return static_cast<std::uint64_t>(size.QuadPart);
}

// CREATE_ALWAYS empties an existing file in the very act of opening it.
OutFile::OutFile(const std::string& path) : path_(path), handle_(Open(path, GENERIC_WRITE, CREATE_ALWAYS)) {}

// Removes whatever file bears the name and makes a fresh one, so that nothing is written through
// an old link or into a file with other names. `handle_` stays closed until the old file is gone.
OutFile::OutFile(const std::string& path, NewFile) : path_(path), handle_(kClosed)
{
    if (NamesWindowsDevice(path)) throw IoError(IoCode::AccessDenied);
    const std::wstring wide = Wide(path);
    // Only a missing file is fine here; a missing folder has another error number and is raised.
    if (!::DeleteFileW(wide.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        ThrowIoError(static_cast<int>(::GetLastError()), path_);
    // CREATE_NEW fails if the name has been taken again since the deletion, instead of opening
    // that file.
    handle_ = Open(path, GENERIC_WRITE, CREATE_NEW);
}

// Opens without emptying, compares the open file with each guarded one, and only then cuts it to
// nothing. With CREATE_ALWAYS a guarded file reached under another name would have lost its
// content before the comparison.
OutFile::OutFile(const std::string& path, const std::vector<std::string>& guarded)
    : path_(path), handle_(Open(path, GENERIC_WRITE, OPEN_ALWAYS))
{
    const HANDLE h = Handle(handle_);
    if (!IsDiskFile(h)) CloseAndThrow(handle_, IoError(IoCode::AccessDenied));
    BY_HANDLE_FILE_INFORMATION mine{}, other{};
    if (!FileIdOf(h, mine)) CloseAndThrow(handle_, IoErrorFromSystem(static_cast<int>(::GetLastError()), path_));
    for (const std::string& name : guarded) {
        // A guarded name that cannot be opened counts as a different file.
        if (FileIdOf(name, other) && SameId(mine, other)) CloseAndThrow(handle_, IoError(IoCode::InUse));
    }
    // Nothing has been read or written yet, so the position is still 0 and the file ends there: it
    // is now empty.
    if (!::SetEndOfFile(h)) CloseAndThrow(handle_, IoErrorFromSystem(static_cast<int>(::GetLastError()), path_));
}

// An error in closing is lost here; whoever needs to know of it calls Close first.
OutFile::~OutFile()
{
    if (handle_ != kClosed) ::CloseHandle(Handle(handle_));
}

// Goes on until all bytes are taken, as one call may write fewer than asked. After an error part
// of the data may already be in the file.
void OutFile::Write(const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD want = size < kLargestTransfer ? static_cast<DWORD>(size) : kLargestTransfer;
        DWORD n = 0;
        if (!::WriteFile(Handle(handle_), data, want, &n, nullptr))
            ThrowIoError(static_cast<int>(::GetLastError()), path_);
        // Success without a single byte would make this loop run for ever, so it is raised as a
        // full disk.
        if (n == 0) ThrowIoError(ERROR_DISK_FULL, path_);
        data += n;
        size -= n;
    }
}

// Has to come before Close, since it needs the open handle.
void OutFile::Sync()
{
    if (!::FlushFileBuffers(Handle(handle_))) ThrowIoError(static_cast<int>(::GetLastError()), path_);
}

void OutFile::Close()
{
    // A second call does nothing.
    if (handle_ == kClosed) return;
    const HANDLE h = Handle(handle_);
    // Marked as closed before the call, so that the destructor does not close the same handle
    // again when this raises.
    handle_ = kClosed;
    if (!::CloseHandle(h)) ThrowIoError(static_cast<int>(::GetLastError()), path_);
}

// A folder is not a file here, and a path whose attributes cannot be read counts as missing,
// whatever the cause.
bool FileExists(const std::string& path)
{
    if (NamesWindowsDevice(path)) return false;
    std::wstring wide;
    try {
        wide = Wide(path);
    } catch (const IoError&) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Meant for use while another error is being handled, so nothing may escape: the conversion of the
// path can throw too, not only the deletion fail.
void RemoveFileQuietly(const std::string& path) noexcept
{
    try {
        ::DeleteFileW(Wide(path).c_str());
    } catch (...) {
    }
}

// Attributes that cannot be read pass as "missing"; if there is another cause, the later opening
// or move meets it.
void RequireRegularOrMissing(const std::string& path)
{
    if (NamesWindowsDevice(path)) throw IoError(IoCode::AccessDenied);
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(IoCode::AccessDenied);
}

// False also when one of the two cannot be opened, so it does not prove that they differ.
bool SameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    return FileIdOf(a, ia) && FileIdOf(b, ib) && SameId(ia, ib);
}

// Gives the path in the system's narrow code page. If a character has no place there, the short
// (8.3) name is tried, which the system has only for an existing file.
std::string NarrowPath(const std::string& path)
{
    if (NamesWindowsDevice(path)) throw IoError(IoCode::AccessDenied);
    std::wstring wide = Wide(path);
    BOOL lossy = FALSE;
    const auto narrow = [&lossy](const std::wstring& w) {
        const int size = static_cast<int>(w.size());
        // Without WC_NO_BEST_FIT_CHARS the system would quietly put a similar letter in place of a
        // missing one, and the result would name another file.
        const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), size, nullptr, 0, nullptr, &lossy);
        std::string text(static_cast<std::size_t>(std::max(n, 0)), '\0');
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), size, text.data(), n, nullptr, &lossy);
        return text;
    };
    std::string text = narrow(wide);
    if (!lossy) return text;
    // Asked without a buffer, the call counts the closing zero; the second call does not. For a
    // short name of 12 characters `n` is 13, and the resize below drops the zero again.
    const DWORD n = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (n == 0) ThrowIoError(static_cast<int>(::GetLastError()), path);
    std::wstring shortName(n, L'\0');
    shortName.resize(::GetShortPathNameW(wide.c_str(), shortName.data(), n));
    text = narrow(shortName);
    // The second conversion has set `lossy` anew. It is still true where the volume keeps no short
    // names, as the long name then comes back.
    if (lossy || shortName.empty()) throw IoError(IoCode::InvalidName);
    return text;
}

// Nothing is returned for a device, a folder, or a file that is missing or cannot be examined;
// IoError does not leave this function.
std::optional<FileStamp> StampOf(const std::string& path)
{
    if (NamesWindowsDevice(path)) return std::nullopt;
    std::wstring wide;
    try {
        wide = Wide(path);
    } catch (const IoError&) {
        return std::nullopt;
    }
    const HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    std::optional<FileStamp> stamp;
    // The error is caught here so that the handle is still closed below.
    try {
        bool folder = false;
        stamp = StampOfHandle(h, path, &folder);
        if (folder) stamp.reset();
    } catch (const IoError&) {
    }
    ::CloseHandle(h);
    return stamp;
}

// Opened without sharing: every other opening fails with the sharing error
// until this handle is closed, also when the program dies.
FileLock::FileLock(const std::string& path, std::chrono::milliseconds patience) : handle_(kClosed)
{
    if (NamesWindowsDevice(path)) throw IoError(IoCode::AccessDenied);
    const std::wstring wide = Wide(path);
    // The steady clock does not jump when the system time is set, so the wait keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            handle_ = reinterpret_cast<std::intptr_t>(h);
            return;
        }
        const DWORD err = ::GetLastError();
        // Only a file held by someone else is worth waiting for; other errors are raised at once.
        // The time is checked after the attempt, so a patience of 0 still tries once.
        if (err != ERROR_SHARING_VIOLATION || std::chrono::steady_clock::now() >= deadline)
            ThrowIoError(static_cast<int>(err), path);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// No test for kClosed is needed: the constructor either gets a handle or throws, and then there is
// no object to destroy.
FileLock::~FileLock() { ::CloseHandle(Handle(handle_)); }

namespace {

// Locks the one byte at offset `slot`, which need not exist in the file. LOCKFILE_FAIL_IMMEDIATELY
// makes a taken slot return false instead of waiting for it. OthersPresent reads the last error
// right after this, so no other system call may come between.
bool LockSlot(HANDLE h, int slot)
{
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(slot);
    return ::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

// The range must be exactly the one LockSlot took, the same offset and one byte, or the system
// does not release it.
void UnlockSlot(HANDLE h, int slot)
{
    OVERLAPPED at {};
    at.Offset = static_cast<DWORD>(slot);
    ::UnlockFileEx(h, 0, 1, 0, &at);
}

}  // namespace

// Raises no IoError: where the file cannot be opened, the object stays without a handle and
// OthersPresent answers false.
PresenceMark::PresenceMark(const std::string& path) : handle_(kClosed)
{
    if (NamesWindowsDevice(path)) return;
    std::wstring wide;
    try {
        wide = Wide(path);
    } catch (const IoError&) {
        return;
    }
    // Shared in full, unlike FileLock, since all the marks have the same file open at once; only
    // the bytes in it are exclusive.
    const HANDLE h = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    handle_ = reinterpret_cast<std::intptr_t>(h);
    // The first free slot is taken: with 0 and 1 held by others, this one gets 2.
    for (int slot = 0; slot < kSlots; ++slot) {
        if (LockSlot(h, slot)) {
            slot_ = slot;
            return;
        }
    }
}

// Closing the handle gives up the locked slot as well, and the system does the same when the
// program dies.
PresenceMark::~PresenceMark()
{
    if (handle_ != kClosed) ::CloseHandle(Handle(handle_));
}

// A slot that cannot be locked is another handle's, of this or another
// program.
bool PresenceMark::OthersPresent() const
{
    if (handle_ == kClosed) return false;
    for (int slot = 0; slot < kSlots; ++slot) {
        // The own slot is locked already, and trying it again would fail and look like somebody
        // else.
        if (slot == slot_) continue;
        if (!LockSlot(Handle(handle_), slot)) {
            // Only this error proves that another handle holds the slot; after any other the
            // search goes on.
            if (::GetLastError() == ERROR_LOCK_VIOLATION) return true;
            continue;
        }
        // Given back at once, or this object would hold a slot it does not use and appear as a
        // further presence to the others.
        UnlockSlot(Handle(handle_), slot);
    }
    return false;
}

// Only a link (a reparse point) is resolved, so that every other path keeps
// the form it was given in.
std::string LinkTarget(const std::string& path)
{
    std::wstring wide;
    try {
        wide = Wide(path);
    } catch (const IoError&) {
        return path;
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    // Opening without FILE_FLAG_OPEN_REPARSE_POINT follows the link, so the handle belongs to its
    // target. A link that leads nowhere fails here and is returned as it was given.
    const HANDLE h = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return path;
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD n = 0;
    for (;;) {
        n = ::GetFinalPathNameByHandleW(h, buffer.data(), static_cast<DWORD>(buffer.size()), FILE_NAME_NORMALIZED);
        // On success `n` leaves out the closing zero and is below the buffer's size; otherwise it
        // is the size needed, and the loop asks again. An error gives 0, which also ends the loop.
        if (n < buffer.size()) break;
        buffer.resize(n + 1);
    }
    ::CloseHandle(h);
    if (n == 0) return path;
    // \\?\C:\... or \\?\UNC\server\...: back to the usual forms.
    std::wstring name(buffer.data(), n);
    // The longer prefix is tested first, because `\\?\` also begins the UNC form. `\\?\UNC\srv\x`
    // loses 8 characters and becomes `\\srv\x`; `\\?\C:\x` loses 4.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0)
        name = L"\\\\" + name.substr(8);
    else if (name.rfind(L"\\\\?\\", 0) == 0)
        name = name.substr(4);
    return Utf8(name.data(), name.size());
}

namespace {

// A file that another program has open, even only for reading, cannot be
// replaced, and the system calls that "access denied". Tell it as what it
// is: another program holds the file.
DWORD ReplaceError(DWORD err, const std::wstring& target)
{
    if (err != ERROR_ACCESS_DENIED) return err;
    // Asks for the right to delete, which replacing the file needs, and shares everything, so that
    // only another program's refusal to share can cause the sharing error. If the file opens, the
    // denial had another reason and stays as it was.
    const HANDLE h = ::CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return err;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION ? ERROR_SHARING_VIOLATION : err;
}

}  // namespace

// MOVEFILE_WRITE_THROUGH returns only once the move is on the disk. A file
// that another program has open only for a moment (a copy of this program
// looking at the store it watches, a virus scanner) is tried again for a
// short while before the move is given up.
void detail::MoveOver(const std::string& replacement, const std::string& file)
{
    const std::wstring wideTarget = Wide(file), wideReplacement = Wide(replacement);
    // With pauses of 10 ms, half a second allows for about 50 attempts at most.
    const ULONGLONG giveUp = ::GetTickCount64() + 500;
    for (;;) {
        if (::MoveFileExW(wideReplacement.c_str(), wideTarget.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return;
        const DWORD err = ::GetLastError();
        // Both errors are retried, as a target held by another program can show up as either.
        if ((err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION) && ::GetTickCount64() < giveUp) {
            ::Sleep(10);
            continue;
        }
        // `err` was saved before this, because the deletion overwrites the system's last error.
        RemoveFileQuietly(replacement);
        ThrowIoError(static_cast<int>(ReplaceError(err, wideTarget)), file);
    }
}

std::string ExecutablePath()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) ThrowIoError(static_cast<int>(::GetLastError()), "");
        // A result that fills the buffer has been cut off. The size is then doubled, 260 to 520 to
        // 1040, until there is room to spare.
        if (n < buffer.size()) return Utf8(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

// Windows keeps the write permission in the folder's access list: the one
// sure test is to make a file there.
bool IsWritableFolder(const std::string& path)
{
    if (NamesWindowsDevice(path)) return false;
    std::wstring probe;
    try {
        // `path` has to end in a separator, since the name is simply appended: `C:\data` would
        // test a file in `C:\` instead. The empty path stands for the current folder.
        probe = Wide((path.empty() ? std::string(".\\") : path) + "shelvo-write-test.tmp");
    } catch (const IoError&) {
        return false;
    }
    // CREATE_NEW leaves an existing file of that name untouched, and FILE_FLAG_DELETE_ON_CLOSE
    // removes the probe when its handle closes.
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

bool IsSystemProgramFolder(const std::string& path)
{
    std::wstring folder;
    try {
        folder = Wide(path);
    } catch (const IoError&) {
        return false;
    }
    // In a 32-bit program on 64-bit Windows the first name gives the x86 folder, and only
    // ProgramW6432 gives the 64-bit one.
    for (const wchar_t* name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"}) {
        wchar_t value[MAX_PATH];
        const DWORD n = ::GetEnvironmentVariableW(name, value, MAX_PATH);
        // 0 means that the variable is not set, and MAX_PATH or more that the value did not fit;
        // either way `value` holds nothing to compare.
        if (n == 0 || n >= MAX_PATH) continue;
        std::wstring programs(value, n);
        // With the closing backslash `C:\Program Files Extra\` is not taken for a folder inside
        // `C:\Program Files`. For the same reason `path` needs its own closing backslash to match
        // the program folder itself.
        if (!programs.empty() && programs.back() != L'\\') programs += L'\\';
        if (folder.size() >= programs.size() &&
            ::CompareStringOrdinal(folder.c_str(), static_cast<int>(programs.size()), programs.c_str(),
                                   static_cast<int>(programs.size()), TRUE) == CSTR_EQUAL)
            return true;
    }
    return false;
}

std::string UserDataFolder()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer.data(), static_cast<DWORD>(buffer.size()));
    // When the value does not fit, `n` is the size needed with the closing zero; when it fits, the
    // length without it.
    if (n >= buffer.size()) {
        buffer.resize(n);
        n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer.data(), static_cast<DWORD>(buffer.size()));
    }
    // Not set, or grown between the two calls: the current folder serves instead. Either result
    // ends in a separator, ready for a name to be appended.
    if (n == 0 || n >= buffer.size()) return ".\\";
    return Utf8(buffer.data(), n) + "\\";
}

void CreateFoldersQuietly(const std::string& path) noexcept
{
    if (NamesWindowsDevice(path)) return;
    try {
        // The search starts behind `C:\`. For `C:\a\b` this makes `C:\a`, then finds no further
        // separator and makes the whole path, as substr with npos takes everything. A folder that
        // exists already just makes its call fail, which is ignored.
        for (std::size_t at = path.find_first_of("\\/", 3);; at = path.find_first_of("\\/", at + 1)) {
            ::CreateDirectoryW(Wide(path.substr(0, at)).c_str(), nullptr);
            if (at == std::string::npos) break;
        }
    } catch (...) {
    }
}

// The numbers are the system's own; only a full disk has two.
int IoCodeFromSystemError(int err, const std::string&)
{
    // Error 39 becomes 112, so that callers have a single number to test for.
    return err == ERROR_HANDLE_DISK_FULL ? ERROR_DISK_FULL : err;
}

MemoryBlock::MemoryBlock(std::size_t size) : data_(nullptr), size_(size)
{
    // VirtualAlloc refuses a size of 0, so one byte is asked for while `size_` stays 0. The memory
    // comes filled with zeros.
    void* block = ::VirtualAlloc(nullptr, size == 0 ? 1 : size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!block) throw std::bad_alloc();
    data_ = static_cast<char*>(block);
}

MemoryBlock::~MemoryBlock()
{
    ::VirtualFree(data_, 0, MEM_RELEASE);
}

}  // namespace bookdata
