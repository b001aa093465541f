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
    bool grew = false;
    const std::optional<std::string> bytes = bookdata::ReadWholeFile(path, kLargestTerms, &grew);
    if (!bytes) throw TermsError("trip.ini", 0, grew ? "文件在读入时变大了，请再试一次" : "文件太大，不是采购条件文件");
    return ParseTerms(*bytes, "trip.ini");
}

void SaveCurrentChoice(const std::string& storePath, const std::string& vendor, const std::string& fund)
{
    const bookdata::FileLock lock(bookdata::StoreLockPath(storePath), bookdata::kStoreLockPatience);
    const std::string path = TermsPath(storePath);
    bool grew = false;
    const std::optional<std::string> bytes = bookdata::ReadWholeFile(path, kLargestTerms, &grew);
    if (!bytes) throw TermsError("trip.ini", 0, grew ? "文件在读入时变大了，请再试一次" : "文件太大，不是采购条件文件");
    ParseTerms(*bytes, "trip.ini");
    const std::string changed = WithCurrentChoice(*bytes, vendor, fund);
    const Terms read = ParseTerms(changed, "trip.ini");
    if (read.currentVendor != vendor && !vendor.empty()) throw TermsError("trip.ini", 0, "没有书商“" + vendor + "”");
    if (read.currentFund != fund && !fund.empty()) throw TermsError("trip.ini", 0, "没有经费“" + fund + "”");
    bookdata::WriteFileAtomically(path, changed);
}

void SaveTerms(const std::string& storePath, const Terms& terms)
{
    const std::string text = FormatTerms(terms);
    const bookdata::FileLock lock(bookdata::StoreLockPath(storePath), bookdata::kStoreLockPatience);
    bookdata::WriteFileAtomically(TermsPath(storePath), text);
}

}  // namespace trip
