// The one place that calls the operating system for files, with one
// implementation per system. Paths are UTF-8 on every system. Every handle is
// closed by its destructor, also when an exception leaves the caller. While a
// file is open, other programs may read it but not write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bookdata {

// A file opened for reading. Raises IoError when it cannot be opened or read.
class InFile {
public:
    explicit InFile(const std::string& path);
    ~InFile();
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;

    // Reads up to `size` bytes; 0 at the end of the file.
    std::size_t Read(char* buffer, std::size_t size);

private:
    std::string path_;
    std::intptr_t handle_;
};

// A file created (or emptied) for writing. Raises IoError on any failure;
// Close reports a failure the destructor would have to swallow.
class OutFile {
public:
    explicit OutFile(const std::string& path);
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

// True for an existing file, false for a missing one and for a folder.
bool FileExists(const std::string& path);

// Removes a file if it can; reports nothing.
void RemoveFileQuietly(const std::string& path) noexcept;

// The temporary file that replaces `target`: in target's folder, so that the
// rename stays on one file system. A leftover from an interrupted
// replacement is overwritten by the next one.
std::string ReplacementPath(const std::string& target);

// Renames the written and synced `replacement` over `target` so that after a
// crash `target` is either the old or the new file, and makes the rename
// durable. On failure the replacement is removed and IoError is raised.
void CommitReplacement(const std::string& replacement, const std::string& target);

// Replaces `to` by a copy of `from` without ever leaving a partly written
// `to`: copies into ReplacementPath(to), syncs it and commits it.
void ReplaceFileAtomically(const std::string& from, const std::string& to);

// Full path of the running executable.
std::string ExecutablePath();

// The characters that end a folder name in a path: "/" on POSIX systems;
// "\", "/" and the drive's ":" on Windows.
extern const char* const kPathSeparators;

// The error number the error box shows for the system's error `err` (errno,
// or the Windows error code) met while working on `path`. The numbers are
// Windows': a missing file is 2, a missing folder on the way 3, too many open
// files 4, refused access 5, a file another program holds 32, a full disk 112.
int IoCodeFromSystemError(int err, const std::string& path);

// Raises the IoError for the system's error `err` met on `path`.
[[noreturn]] void ThrowIoError(int err, const std::string& path);

}  // namespace bookdata
