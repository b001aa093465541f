// The atomic file replacement, common to every system.
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"

namespace bookdata {

std::string ReplacementPath(const std::string& target) { return LinkTarget(target) + ".new"; }

namespace {

// Writes the replacement of `to` through `write`, syncs it and commits it;
// a failure on the way removes it.
template <typename Write>
void Replace(const std::string& to, Write write)
{
    RequireRegularOrMissing(LinkTarget(to));
    const std::string replacement = ReplacementPath(to);
    try {
        OutFile out(replacement, NewFile{});
        write(out);
        out.Sync();
        out.Close();
    } catch (...) {
        RemoveFileQuietly(replacement);
        throw;
    }
    CommitReplacement(replacement, to);
}

}  // namespace

void ReplaceFileAtomically(const std::string& from, const std::string& to)
{
    Replace(to, [&from](OutFile& out) {
        InFile in(from);
        std::vector<char> buffer(1 << 16);
        while (const std::size_t n = in.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
    });
}

void WriteFileAtomically(const std::string& to, const std::string& bytes)
{
    Replace(to, [&bytes](OutFile& out) { out.Write(bytes.data(), bytes.size()); });
}

void ThrowIoError(int err, const std::string& path) { throw IoError(IoCodeFromSystemError(err, path)); }

}  // namespace bookdata
