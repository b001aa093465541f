#include "bookdata/textfile.h"

#include "bookdata/errors.h"

#include <algorithm>
#include <cstring>

namespace bookdata {

namespace {
constexpr char kCtrlZ = 26;
constexpr std::size_t kReadBuffer = 1 << 18;
constexpr std::size_t kWriteBuffer = 1 << 16;
}  // namespace

TextReader::TextReader(const std::string& path) : file_(path), buffer_(kReadBuffer) {}

bool TextReader::Fill()
{
    if (ended_) return false;
    if (pos_ < end_) return true;
    pos_ = 0;
    end_ = file_.Read(buffer_.data(), buffer_.size());
    if (end_ == 0) ended_ = true;
    return end_ > 0;
}

bool TextReader::Eof()
{
    if (!Fill()) return true;
    if (buffer_[pos_] == kCtrlZ) ended_ = true;
    return ended_;
}

std::string TextReader::ReadLine()
{
    std::string line;
    if (Eof()) return line;
    while (Fill()) {
        const char* begin = buffer_.data() + pos_;
        const std::size_t available = end_ - pos_;
        const char* lf = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t span = lf ? static_cast<std::size_t>(lf - begin) : available;
        line.append(begin, span);
        pos_ += span;
        if (lf) {
            ++pos_;
            break;
        }
    }
    if (line.find('\r') != std::string::npos) line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    return line;
}

TextWriter::TextWriter(const std::string& path) : file_(path) { pending_.reserve(kWriteBuffer); }

TextWriter::TextWriter(const std::string& path, const std::vector<std::string>& guarded) : file_(path, guarded)
{
    pending_.reserve(kWriteBuffer);
}

TextWriter::TextWriter(const std::string& path, NewFile) : file_(path, NewFile{}) { pending_.reserve(kWriteBuffer); }

TextWriter::~TextWriter()
{
    if (closed_) return;
    try {
        Flush();
    } catch (const IoError&) {
        // Already failing: the first error is the one reported.
    }
}

void TextWriter::WriteLine(std::string_view text)
{
    pending_.append(text);
    pending_.append("\r\n");
    if (pending_.size() >= kWriteBuffer) Flush();
}

void TextWriter::Flush()
{
    file_.Write(pending_.data(), pending_.size());
    pending_.clear();
}

void TextWriter::Close()
{
    closed_ = true;
    Flush();
    file_.Close();
}

void TextWriter::SyncAndClose()
{
    closed_ = true;
    Flush();
    file_.Sync();
    file_.Close();
}

}  // namespace bookdata
