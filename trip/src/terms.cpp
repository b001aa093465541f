#include "trip/terms.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "bookdata/utf8.h"

namespace trip {

namespace {

constexpr std::string_view kZhe = "\xe6\x8a\x98";             // 折
constexpr std::string_view kYuan = "\xe5\x85\x83";            // 元
constexpr std::string_view kFullPercent = "\xef\xbc\x85";     // ％
constexpr std::string_view kFullComma = "\xef\xbc\x8c";       // ，
constexpr std::string_view kNoDiscountText = "\xe4\xb8\x8d\xe6\x89\x93\xe6\x8a\x98";  // 不打折
constexpr std::string_view kFullSpace = "\xe3\x80\x80";       // 全角空格

std::string_view Trimmed(std::string_view s)
{
    for (;;) {
        if (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        else if (s.starts_with(kFullSpace)) s.remove_prefix(kFullSpace.size());
        else break;
    }
    for (;;) {
        if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
        else if (s.ends_with(kFullSpace)) s.remove_suffix(kFullSpace.size());
        else break;
    }
    return s;
}

bool StripSuffix(std::string_view& s, std::string_view suffix)
{
    if (!s.ends_with(suffix)) return false;
    s.remove_suffix(suffix.size());
    s = Trimmed(s);
    return true;
}

// `text` (digits, perhaps a point and at most `decimals` digits after it)
// times 10 to the `decimals`; nothing for any other text or one too large.
std::optional<std::int64_t> Scaled(std::string_view text, int decimals)
{
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > 13 || static_cast<int>(fraction.size()) > decimals) return std::nullopt;
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    for (int i = 0; i < decimals; ++i) {
        const char c = i < static_cast<int>(fraction.size()) ? fraction[static_cast<std::size_t>(i)] : '0';
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<Discount> InRange(std::optional<std::int64_t> share)
{
    if (!share || *share <= 0 || *share > kNoDiscount) return std::nullopt;
    return static_cast<Discount>(*share);
}

// The decimal `value` / 10^decimals without trailing zeros.
std::string Decimal(std::int64_t value, int decimals)
{
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    std::string text = std::to_string(value / unit);
    std::string fraction = std::to_string(value % unit + unit).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

}  // namespace

TermsError::TermsError(const std::string& file, int line, const std::string& what)
    : bookdata::Error("采购条件文件“" + file + "”" + (line > 0 ? "第" + std::to_string(line) + "行" : std::string()) +
                      "：" + what),
      line_(line)
{
}

const Vendor* Terms::FindVendor(std::string_view code) const
{
    const auto at = std::find_if(vendors.begin(), vendors.end(), [&](const Vendor& v) { return v.code == code; });
    return at == vendors.end() ? nullptr : &*at;
}

const Fund* Terms::FindFund(std::string_view code) const
{
    const auto at = std::find_if(funds.begin(), funds.end(), [&](const Fund& f) { return f.code == code; });
    return at == funds.end() ? nullptr : &*at;
}

std::optional<Discount> ParseDiscount(std::string_view text)
{
    text = Trimmed(text);
    if (text == kNoDiscountText) return kNoDiscount;
    if (StripSuffix(text, kZhe)) {
        // 8折 and 7.5折 are tenths, 75折 and 72.5折 hundredths; 10折 and
        // 10.0折 are the whole price, 10.5折 10.5%.
        const std::size_t point = text.find('.');
        const std::string_view whole = text.substr(0, point);
        const bool wholePrice = whole == "10" && (point == std::string_view::npos ||
                                                  text.find_first_not_of('0', point + 1) == std::string_view::npos);
        return InRange(whole.size() == 1 || wholePrice ? Scaled(text, 3) : Scaled(text, 2));
    }
    if (StripSuffix(text, "%") || StripSuffix(text, kFullPercent)) return InRange(Scaled(text, 2));
    return InRange(Scaled(text, 4));
}

std::string DiscountText(Discount discount)
{
    if (discount >= kNoDiscount) return std::string(kNoDiscountText);
    if (discount % 1000 == 0) return std::to_string(discount / 1000) + std::string(kZhe);
    if (discount < 1000) return Decimal(discount, 3) + std::string(kZhe);
    return Decimal(discount, 2) + std::string(kZhe);
}

std::string DiscountShare(Discount discount) { return Decimal(discount, 4); }

std::optional<std::int64_t> ParseAmount(std::string_view text)
{
    text = Trimmed(text);
    StripSuffix(text, kYuan);
    std::string plain;
    std::size_t group = 0;  // digits since the last comma
    bool commas = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool comma = text[i] == ',' || text.substr(i).starts_with(kFullComma);
        if (comma) {
            // A comma only between groups of three digits, before the point.
            if (plain.empty() || plain.find('.') != std::string::npos || (commas ? group != 3 : group > 3))
                return std::nullopt;
            commas = true;
            group = 0;
            if (text[i] != ',') i += kFullComma.size() - 1;
            continue;
        }
        if (text[i] == '.' && commas && group != 3) return std::nullopt;
        plain += text[i];
        if (plain.find('.') == std::string::npos) ++group;
    }
    if (commas && plain.find('.') == std::string::npos && group != 3) return std::nullopt;
    const std::optional<std::int64_t> fen = Scaled(plain, 2);
    if (!fen || *fen <= 0) return std::nullopt;
    return fen;
}

std::string AmountText(std::int64_t fen)
{
    std::string text = std::to_string(fen / 100);
    if (fen % 100 != 0) text += "." + std::to_string(fen % 100 + 100).substr(1);
    return text;
}

}  // namespace trip
