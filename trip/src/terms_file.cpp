// trip.ini beside the store: read, and written by replacement under the
// store's lock.
#include <string>

#include "bookdata/errors.h"
#include "bookdata/file.h"
#include "bookdata/selection_update.h"
#include "trip/terms.h"

namespace trip {

namespace {

// More than a trip's terms can ever need: a file this large is no trip.ini.
constexpr std::uint64_t kLargestTerms = 1 << 20;

}  // namespace

std::string TermsPath(const std::string& storePath)
{
    const std::size_t slash = storePath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : storePath.substr(0, slash + 1)) + "trip.ini";
}

std::optional<Terms> ReadTerms(const std::string& storePath)
{
    const std::string path = TermsPath(storePath);
    if (!bookdata::FileExists(path)) return std::nullopt;
    bookdata::InFile file(path);
    if (file.Size() > kLargestTerms) throw TermsError("trip.ini", 0, "文件太大，不是采购条件文件");
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = file.Read(bytes.data() + got, bytes.size() - got);
        if (n == 0) break;
        got += n;
    }
    bytes.resize(got);
    return ParseTerms(bytes, "trip.ini");
}

void SaveTerms(const std::string& storePath, const Terms& terms)
{
    const std::string text = FormatTerms(terms);
    const bookdata::FileLock lock(bookdata::StoreLockPath(storePath), bookdata::kStoreLockPatience);
    bookdata::WriteFileAtomically(TermsPath(storePath), text);
}

}  // namespace trip
