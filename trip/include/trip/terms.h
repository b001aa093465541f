// The trip's terms: its budget and copy limit, the vendors with their
// discounts and the funds, as trip.ini beside the store holds them. A
// library may write the file before the trip; the window edits it. Texts
// are UTF-8; amounts are whole fen (0.01 元). Without the file there are no
// terms, and nothing of the program changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookdata/errors.h"

namespace trip {

// A trip.ini that cannot be used. The text names the file and the line
// ("采购条件文件“trip.ini”第3行：…"), UTF-8.
class TermsError : public bookdata::Error {
public:
    TermsError(const std::string& file, int line, const std::string& what);
    int line() const { return line_; }  // 0 for the file as a whole

private:
    int line_;
};

// A share of the list price, in ten-thousandths: 7500 is 75折.
using Discount = std::int32_t;
inline constexpr Discount kNoDiscount = 10000;

struct Vendor {
    std::string code;  // the library's own, as in [vendor CODE]
    std::string name;  // the code when the file gives none
    Discount discount = kNoDiscount;
};

struct Fund {
    std::string code;
    std::string name;
    std::optional<std::int64_t> amount;  // fen
};

struct Terms {
    std::string name;                     // the trip's, perhaps empty
    std::optional<std::int64_t> budget;   // fen, the whole trip
    std::optional<int> copyLimit;         // copies of a title, held ones counted
    std::vector<Vendor> vendors;          // in the file's order
    std::vector<Fund> funds;
    std::string currentVendor, currentFund;  // codes; the first of each until chosen

    const Vendor* FindVendor(std::string_view code) const;
    const Fund* FindFund(std::string_view code) const;
};

// "75折", "7.5折", "8折", "75%", "0.75", "不打折": the share in (0, 1];
// nothing for any other text.
std::optional<Discount> ParseDiscount(std::string_view text);
// The discount as a buyer reads it: "75折", "7.5折", "不打折".
std::string DiscountText(Discount discount);
// The discount as a share, as files for other programs hold it: "0.75",
// "0.755", "1"; ParseDiscount reads it back.
std::string DiscountShare(Discount discount);
// "80000", "80,000", "80000.5", "80,000.00元": whole fen, above 0; nothing
// for any other text (no sign, at most two decimals, commas only between
// groups of three digits).
std::optional<std::int64_t> ParseAmount(std::string_view text);
// "80000", "80000.50": as written back.
std::string AmountText(std::int64_t fen);

// The terms in `bytes` (UTF-8, with or without a byte order mark, or code
// page 936) of the file named `file` for messages. Raises TermsError naming
// the line for a line that is neither a section, a key nor a comment, an
// unknown section or key, a key twice, a vendor or fund twice or with a code
// that is empty or holds "^", a control character or a blank, a value that
// does not read, a current vendor or fund the file does not list; for a
// file that holds NUL bytes (no text) or ends inside a character.
Terms ParseTerms(std::string_view bytes, const std::string& file);

// The file's text for `terms`, UTF-8 with CR LF line ends; ParseTerms reads
// it back as the same terms. Raises TermsError (line 0) for terms it could
// not read back so: a text with a line end or control character, a name
// with " ;" (the start of a comment), a code ParseTerms refuses.
std::string FormatTerms(const Terms& terms);

// trip.ini beside the store `storePath`.
std::string TermsPath(const std::string& storePath);

// The terms of the store `storePath`; nothing when it has no trip.ini.
// Raises TermsError as ParseTerms does, IoError when the file cannot be read.
std::optional<Terms> ReadTerms(const std::string& storePath);

// The file `bytes` with `vendor` and `fund` (codes; empty for none) as its
// current_vendor and current_fund, right under [trip] (made at the top when
// missing), in the file's own encoding and line ends; every other line stays
// as written, comments and all.
std::string WithCurrentChoice(std::string_view bytes, const std::string& vendor, const std::string& fund);

// The buyer's choice of vendor and fund kept in trip.ini for the next start,
// under the store's lock, changing no other line of the file. Raises
// TermsError when the file no longer reads or does not list the codes,
// IoError (32 when the lock stays held); the file is then as it was.
void SaveCurrentChoice(const std::string& storePath, const std::string& vendor, const std::string& fund);

// Writes `terms` to trip.ini by replacement, under the store's lock, so that
// no other copy of the program changes the store or the terms meanwhile.
// Raises IoError (32 when the lock stays held); the file is then as it was.
void SaveTerms(const std::string& storePath, const Terms& terms);

}  // namespace trip
