// The one place that calls the operating system for files, with one
// implementation per system. Paths are UTF-8 on every system. Every handle is
// closed by its destructor, also when an exception leaves the caller. While a
// file is open, other programs may read it but not write it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bookdata {

struct FileStamp;

// A regular file opened for reading. Raises IoError when it cannot be opened
// or read, and refuses anything else (a folder, a pipe, a device) at once
// with "File access denied" (5), before reading from it could block.
class InFile {
public:
    explicit InFile(const std::string& path);
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // Reads up to `size` bytes; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);
    // The file's size in bytes as it is now.
    std::uint64_t Size() const;
    // The stamp of the file as it is now (see FileStamp).
    FileStamp Stamp() const;

private:
    std::string path_;
    std::intptr_t handle_;
};

// Asks OutFile for a new file: whatever has the name (a leftover, a link, a
// second name of another file) is removed first, so that nothing else is
// ever written through it.
struct NewFile {};

// A file created (or emptied) for writing. Raises IoError on any failure;
// Close reports a failure the destructor would have to swallow.
class OutFile {
public:
    explicit OutFile(const std::string& path);
    OutFile(const std::string& path, NewFile);
    // A file the user named: a regular file (else IoError 5, as for a
    // folder), never one of `guarded` under any name (links followed; else
    // IoError 32, as for a file another program holds). Nothing is emptied
    // before both hold.
    OutFile(const std::string& path, const std::vector<std::string>& guarded);
    ~OutFile();
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    void Write(const char* data, std::size_t size);
    void Sync();  // flushes the file's data to the disk
    void Close();

private:
    std::string path_;
    std::intptr_t handle_;
};

// The bytes of the file `path`; nothing when it holds more than `largest`
// bytes, or grew while it was read (`*grew` then says so). Raises IoError as
// InFile does.
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t largest, bool* grew = nullptr);

// True for an existing file, false for a missing one and for a folder.
bool FileExists(const std::string& path);

// Raises IoError 5, as for a folder, when `path` names something that is
// not a regular file (a folder, a device, a pipe); a missing file passes.
void RequireRegularOrMissing(const std::string& path);

// True when both paths name one existing file, whatever links lead to it.
bool SameFile(const std::string& a, const std::string& b);

// The path in the form a library that opens files by a narrow name takes:
// the same UTF-8 on POSIX systems; on Windows the ANSI code page's form, or
// the short (8.3) name where the ANSI code page lacks a character. Raises
// IoError when the file has no such name.
std::string NarrowPath(const std::string& path);

// What tells one state of a file from another: its identity (device and
// file number), size, modification time and the time its entry last changed
// (to the nanosecond where the system keeps them; the second cannot be set
// back as the first can). Equal stamps: the file has not been changed,
// replaced, truncated or had its permissions changed in between, as far as
// the system can tell.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` finally names; nothing when it cannot be
// examined (missing, a folder, no access).
std::optional<FileStamp> StampOf(const std::string& path);

// An exclusive lock between programs on the file `path` (created when
// missing, never removed: removing it would let two programs hold two
// different locks). Waits up to `patience` for another holder to let go,
// then raises IoError 32, as for a file another program holds.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds patience);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::intptr_t handle_;
};

// Lets the programs that use one file tell of each other: while it lives,
// the mark holds a lock on the file `path` (created when missing, never
// removed; another user's serves as well), which the system lets go when the
// program ends, also when it dies: a shared lock on POSIX systems, one of
// kSlots byte locks on Windows. Where the file cannot be opened or the file
// system has no locks it holds nothing and sees nobody; it never raises for
// that.
class PresenceMark {
public:
    static constexpr int kSlots = 64;

    explicit PresenceMark(const std::string& path);
    ~PresenceMark();
    PresenceMark(const PresenceMark&) = delete;
    PresenceMark& operator=(const PresenceMark&) = delete;

    // True when another program holds a mark on the file now.
    bool OthersPresent() const;

private:
    std::intptr_t handle_;
    int slot_ = -1;
};

// Removes a file if it can; reports nothing.
void RemoveFileQuietly(const std::string& path) noexcept;

// The file a path finally names: symbolic links followed, also to a file
// that does not exist yet; the path itself when it is no link. Raises
// IoError for links that loop.
std::string LinkTarget(const std::string& path);

// The temporary file that replaces `target`: beside the file `target` finally
// names, so that the rename stays on one file system; to be opened as a
// NewFile, so that a leftover from an interrupted replacement is replaced.
std::string ReplacementPath(const std::string& target);

// Renames the written and synced `replacement` over the file `target`
// finally names (a link stays a link), so that after a crash it is either
// the old or the new file, and makes the rename durable. On failure the
// replacement is removed and IoError is raised; so it is when `target`
// finally names anything but a regular file (5).
void CommitReplacement(const std::string& replacement, const std::string& target);

// Writes the file `to` by replacement: `write` makes the file at the path it
// is given (opened as a NewFile), writes it, syncs and closes it; then it is
// committed over `to`. When `write` or the commit fails, the replacement is
// removed, `to` is as it was, and the failure goes on to the caller. Raises
// IoError 5, writing nothing, when `to` finally names no regular file.
void WriteByReplacement(const std::string& to, const std::function<void(const std::string& replacement)>& write);

// Replaces `to` by a copy of `from` without ever leaving a partly written
// `to`: copies into ReplacementPath(to), syncs it and commits it. Raises
// IoError 5, writing nothing, when `to` finally names no regular file.
void ReplaceFileAtomically(const std::string& from, const std::string& to);

// Replaces (or creates) `to` with `bytes` the same way; on failure `to` is
// as it was and no replacement is left behind.
void WriteFileAtomically(const std::string& to, const std::string& bytes);

// Memory of its own for a whole file's bytes, given back by the destructor:
// pages mapped for it alone (large ones where the system has them), so that
// filling it costs few page faults. Raises std::bad_alloc when the memory
// or the address space is not there.
class MemoryBlock {
public:
    explicit MemoryBlock(std::size_t size);
    ~MemoryBlock();
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    char* data_;
    std::size_t size_;
};

// True when a part of `path` names one of Windows' devices (NUL, CON, AUX,
// PRN, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$, with any extension, in
// any case): Windows opens the device, whatever the folder. The Windows
// file functions refuse such paths as they refuse a folder (IoError 5).
bool NamesWindowsDevice(std::string_view path);

// Full path of the running executable.
std::string ExecutablePath();

// True when files may be made in the folder `path` (the empty path is the
// working folder).
bool IsWritableFolder(const std::string& path);

// True for a folder where the system keeps installed programs: /usr/bin,
// /usr/local/bin, /bin and the like; %ProgramFiles% and what lies below it
// on Windows.
bool IsSystemProgramFolder(const std::string& path);

// The user's own folder for programs' data, ending with its separator:
// $XDG_DATA_HOME, else ~/.local/share; %LOCALAPPDATA% on Windows.
std::string UserDataFolder();

// Makes the folder `path` and the missing folders on the way; reports
// nothing.
void CreateFoldersQuietly(const std::string& path) noexcept;

// The characters that end a folder name in a path: "/" on POSIX systems;
// "\", "/" and the drive's ":" on Windows.
extern const char* const kPathSeparators;

}  // namespace bookdata
