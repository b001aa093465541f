// The atomic file replacement, common to every system.
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"

namespace bookdata {

std::string ReplacementPath(const std::string& target) { return LinkTarget(target) + ".new"; }

void ReplaceFileAtomically(const std::string& from, const std::string& to)
{
    RequireRegularOrMissing(LinkTarget(to));
    const std::string replacement = ReplacementPath(to);
    {
        InFile in(from);
        try {
            OutFile out(replacement, NewFile{});
            std::vector<char> buffer(1 << 16);
            while (const std::size_t n = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
            out.Sync();
            out.Close();
        } catch (...) {
            RemoveFileQuietly(replacement);
            throw;
        }
    }
    CommitReplacement(replacement, to);
}

void WriteFileAtomically(const std::string& to, const std::string& bytes)
{
    RequireRegularOrMissing(LinkTarget(to));
    const std::string replacement = ReplacementPath(to);
    try {
        OutFile out(replacement, NewFile{});
        out.Write(bytes.data(), bytes.size());
        out.Sync();
        out.Close();
    } catch (...) {
        RemoveFileQuietly(replacement);
        throw;
    }
    CommitReplacement(replacement, to);
}

void ThrowIoError(int err, const std::string& path) { throw IoError(IoCodeFromSystemError(err, path)); }

}  // namespace bookdata
