// The atomic file replacement, common to every system.
#include <vector>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "file_system.h"

namespace bookdata {

// The link is resolved first, so the replacement lies beside the real file and the move stays
// within one folder: a link to `d/b` gives `d/b.new`.
std::string ReplacementPath(const std::string& target) { return LinkTarget(target) + ".new"; }

void CommitReplacement(const std::string& replacement, const std::string& target)
{
    const std::string file = LinkTarget(target);
    try {
        // Looked at again, since the target may have changed while the replacement was being
        // written.
        RequireRegularOrMissing(file);
    } catch (...) {
        RemoveFileQuietly(replacement);
        throw;
    }
    detail::MoveOver(replacement, file);
}

void WriteByReplacement(const std::string& to, const std::function<void(const std::string& replacement)>& write)
{
    // Checked before `write` runs, so that a folder as target fails before anything is made.
    RequireRegularOrMissing(LinkTarget(to));
    const std::string replacement = ReplacementPath(to);
    try {
        write(replacement);
    } catch (...) {
        RemoveFileQuietly(replacement);
        throw;
    }
    CommitReplacement(replacement, to);
}

namespace {

// Writes the replacement of `to` as an OutFile through `write`.
template <typename Write>
void Replace(const std::string& to, Write write)
{
    WriteByReplacement(to, [&write](const std::string& replacement) {
        OutFile out(replacement, NewFile{});
        write(out);
        // The content must be on the disk before the move is: otherwise a crash could leave the
        // new name on an incomplete file.
        out.Sync();
        out.Close();
    });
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

}  // namespace bookdata
