// Text files of lines. A line ends at LF or CR LF; a lone CR ends nothing
// and is left out of the text; a Ctrl-Z at the start of a line ends the file,
// anywhere else it is a byte of its line. Lines written end with CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bookdata/file.h"

namespace bookdata {

class TextReader {
public:
    explicit TextReader(const std::string& path);

    // True when no bytes remain or the next line starts with Ctrl-Z.
    bool Eof();

    // The next line without its line end; the empty text at the end.
    std::string ReadLine();

private:
    bool Fill();

    InFile file_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
};

class TextWriter {
public:
    explicit TextWriter(const std::string& path);
    // A file the user named, checked as OutFile checks it.
    TextWriter(const std::string& path, const std::vector<std::string>& guarded);
    // A new file, as OutFile makes it.
    TextWriter(const std::string& path, NewFile);
    // Writes out what is still buffered when the writer is left without
    // Close (an error on the way), so the file holds every line written.
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Writes the bytes unchanged, then CR LF.
    void WriteLine(std::string_view text);

    // Flushes and closes; raises IoError when that fails.
    void Close();

    // Flushes the written lines to the disk before closing.
    void SyncAndClose();

private:
    void Flush();

    OutFile file_;
    std::string pending_;
    bool closed_ = false;
};

}  // namespace bookdata
