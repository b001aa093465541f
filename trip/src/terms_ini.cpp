// trip.ini's text: sections, keys and comments, read and written.
#include <algorithm>
#include <cctype>
#include <set>

#include "bookdata/utf8.h"
#include "trip/terms.h"

namespace trip {

namespace {

constexpr std::string_view kBom = "\xef\xbb\xbf";

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s)
{
    std::string lower(s);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// How far `bytes` is UTF-8: the bytes up to the first that starts no
// character, or the start of a character cut short at the end.
std::size_t Utf8Prefix(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xc2 && lead < 0xe0 ? 2
                                   : lead >= 0xe0 && lead < 0xf0 ? 3
                                   : lead >= 0xf0 && lead < 0xf5 ? 4
                                                                 : 0;
        if (length == 0 || i + length > bytes.size()) return i;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xc0) != 0x80) return i;
        i += length;
    }
    return i;
}

int LineOf(std::string_view bytes, std::size_t at)
{
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// The text of the file as UTF-8: as it is when it is UTF-8, else read as
// code page 936. A UTF-8 file that ends inside a character was cut short.
std::string Decoded(std::string_view bytes, const std::string& file)
{
    if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        throw TermsError(file, LineOf(bytes, nul), "含有零字节，不是文本文件");
    const std::size_t utf8 = Utf8Prefix(bytes);
    if (utf8 == bytes.size()) return std::string(bytes);
    // A character cut short at the very end, after UTF-8 beyond doubt.
    if (bytes.size() - utf8 < 4 && static_cast<unsigned char>(bytes[utf8]) >= 0xc2 &&
        std::any_of(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(utf8),
                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        throw TermsError(file, LineOf(bytes, utf8), "在一个字的中间结束，文件不完整");
    return bookdata::GbkToUtf8(bytes);
}

// A vendor's or fund's code: no blank, no control character, no "^", and
// only characters code page 936 holds, as each purchase's terms keep it.
bool ValidCode(std::string_view code)
{
    if (code.empty() || code.size() > 32) return false;
    return std::none_of(code.begin(), code.end(),
                        [](char c) {
                            const auto b = static_cast<unsigned char>(c);
                            return b <= 0x20 || b == 0x7f || c == '^' || c == '[' || c == ']';
                        }) &&
           bookdata::GbkToUtf8(bookdata::Utf8ToGbk(code)) == code;
}

// A value the file can hold as it is read back: no control character.
bool ValidText(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7f;
    });
}

// The line without a comment: one starts the line with ";" or "#", or
// starts with ";" after a blank or the "=" of a key.
std::string_view WithoutComment(std::string_view line)
{
    const std::string_view trimmed = Trim(line);
    if (trimmed.starts_with(';') || trimmed.starts_with('#')) return {};
    for (std::size_t i = 1; i < line.size(); ++i)
        if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t' || line[i - 1] == '=')) return Trim(line.substr(0, i));
    return trimmed;
}

enum class Section { None, Trip, Vendor, Fund };

}  // namespace

Terms ParseTerms(std::string_view bytes, const std::string& file)
{
    const std::string text = Decoded(bytes, file);
    Terms terms;
    Section section = Section::None;
    std::set<std::string> keys;  // of the section being read
    int currentVendorLine = 0, currentFundLine = 0;
    bool tripSeen = false;
    int number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = WithoutComment(line);
        if (line.empty()) continue;
        const auto fail = [&](const std::string& what) { throw TermsError(file, number, what); };

        if (line.front() == '[') {
            if (line.back() != ']') fail("节名“" + std::string(line) + "”缺少“]”");
            const std::string_view inside = Trim(line.substr(1, line.size() - 2));
            const std::size_t blank = inside.find_first_of(" \t");
            const std::string kind = Lower(inside.substr(0, blank));
            const std::string_view code = blank == std::string_view::npos ? std::string_view() : Trim(inside.substr(blank));
            keys.clear();
            if (kind == "trip" && code.empty()) {
                if (tripSeen) fail("[trip] 出现了两次");
                tripSeen = true;
                section = Section::Trip;
            } else if (kind == "vendor" || kind == "fund") {
                const bool vendor = kind == "vendor";
                const char* what = vendor ? "书商" : "经费";
                if (!ValidCode(code))
                    fail(std::string(what) + "代码“" + std::string(code) +
                         "”不能用：代码不能为空，不能含空格、控制字符、“^”、方括号或GBK没有的字，最多32个字节");
                if (vendor ? terms.FindVendor(code) != nullptr : terms.FindFund(code) != nullptr)
                    fail(std::string(what) + "代码“" + std::string(code) + "”出现了两次");
                if (vendor) terms.vendors.push_back(Vendor{std::string(code), std::string(code), kNoDiscount});
                else terms.funds.push_back(Fund{std::string(code), std::string(code), std::nullopt});
                section = vendor ? Section::Vendor : Section::Fund;
            } else {
                fail("不认识的节“[" + std::string(inside) + "]”（可用 [trip]、[vendor 代码]、[fund 代码]）");
            }
            continue;
        }

        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) fail("“" + std::string(line) + "”不是“键 = 值”");
        const std::string key = Lower(Trim(line.substr(0, equals)));
        const std::string value(Trim(line.substr(equals + 1)));
        if (section == Section::None) fail("“" + key + "”不在任何节中（请先写 [trip]、[vendor 代码] 或 [fund 代码]）");
        if (!keys.insert(key).second) fail("“" + key + "”在这一节中出现了两次");
        const auto amount = [&](const char* field) {
            const std::optional<std::int64_t> fen = ParseAmount(value);
            if (!fen) fail(std::string(field) + " 写作“" + value + "”，请写大于零的元数，如 80000、80,000 或 80000.50");
            return *fen;
        };
        if (key == "name") {
            if (!ValidText(value)) fail("name 含有控制字符");
            if (section == Section::Trip) terms.name = value;
            else if (section == Section::Vendor) terms.vendors.back().name = value.empty() ? terms.vendors.back().code : value;
            else terms.funds.back().name = value.empty() ? terms.funds.back().code : value;
        } else if (section == Section::Trip && key == "budget") {
            terms.budget = amount("budget");
        } else if (section == Section::Trip && key == "copy_limit") {
            const bool digits = !value.empty() && value.size() <= 3 &&
                                std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const int limit = digits ? std::stoi(value) : 0;
            if (limit < 1) fail("copy_limit 写作“" + value + "”，请写1到999的整数");
            terms.copyLimit = limit;
        } else if (section == Section::Trip && key == "current_vendor") {
            terms.currentVendor = value;
            currentVendorLine = number;
        } else if (section == Section::Trip && key == "current_fund") {
            terms.currentFund = value;
            currentFundLine = number;
        } else if (section == Section::Vendor && key == "discount") {
            const std::optional<Discount> discount = ParseDiscount(value);
            if (!discount) fail("discount 写作“" + value + "”，请写作“75折”、“7.5折”、“75%”或“0.75”（大于0，最多1）");
            terms.vendors.back().discount = *discount;
        } else if (section == Section::Fund && key == "amount") {
            terms.funds.back().amount = amount("amount");
        } else {
            fail("这一节中没有键“" + key + "”");
        }
    }
    if (!terms.currentVendor.empty() && !terms.FindVendor(terms.currentVendor))
        throw TermsError(file, currentVendorLine, "current_vendor 是“" + terms.currentVendor + "”，但文件中没有这个书商");
    if (!terms.currentFund.empty() && !terms.FindFund(terms.currentFund))
        throw TermsError(file, currentFundLine, "current_fund 是“" + terms.currentFund + "”，但文件中没有这项经费");
    if (terms.currentVendor.empty() && !terms.vendors.empty()) terms.currentVendor = terms.vendors.front().code;
    if (terms.currentFund.empty() && !terms.funds.empty()) terms.currentFund = terms.funds.front().code;
    return terms;
}

std::string FormatTerms(const Terms& terms)
{
    const auto text = [](const std::string& value) {
        if (!ValidText(value) || value.find(" ;") != std::string::npos || value.find("\t;") != std::string::npos ||
            value.starts_with(';') || Trim(value) != value)
            throw TermsError("trip.ini", 0, "“" + value + "”不能写入（含有控制字符、空格后的“;”、开头的“;”或首尾空格）");
        return value;
    };
    const auto code = [](const std::string& value) {
        if (!ValidCode(value)) throw TermsError("trip.ini", 0, "代码“" + value + "”不能写入");
        return value;
    };
    std::string out = "[trip]\r\n";
    if (!terms.name.empty()) out += "name = " + text(terms.name) + "\r\n";
    if (terms.budget) out += "budget = " + AmountText(*terms.budget) + "\r\n";
    if (terms.copyLimit) out += "copy_limit = " + std::to_string(*terms.copyLimit) + "\r\n";
    if (!terms.currentVendor.empty()) out += "current_vendor = " + code(terms.currentVendor) + "\r\n";
    if (!terms.currentFund.empty()) out += "current_fund = " + code(terms.currentFund) + "\r\n";
    for (const Vendor& v : terms.vendors) {
        out += "\r\n[vendor " + code(v.code) + "]\r\nname = " + text(v.name) + "\r\ndiscount = " +
               DiscountText(v.discount) + "\r\n";
    }
    for (const Fund& f : terms.funds) {
        out += "\r\n[fund " + code(f.code) + "]\r\nname = " + text(f.name) + "\r\n";
        if (f.amount) out += "amount = " + AmountText(*f.amount) + "\r\n";
    }
    return out;
}

std::string WithCurrentChoice(std::string_view bytes, const std::string& vendor, const std::string& fund)
{
    // As ParseTerms reads the file: a byte order mark first, then UTF-8 or
    // code page 936.
    const bool bom = bytes.starts_with(kBom);
    if (bom) bytes.remove_prefix(kBom.size());
    const bool utf8 = Utf8Prefix(bytes) == bytes.size();
    const std::string newline = bytes.find("\r\n") != std::string_view::npos || bytes.empty() ? "\r\n" : "\n";
    const auto line = [&](const char* key, const std::string& code) {
        return std::string(key) + " = " + (utf8 ? code : bookdata::Utf8ToGbk(code)) + newline;
    };
    std::string wanted;
    if (!vendor.empty()) wanted += line("current_vendor", vendor);
    if (!fund.empty()) wanted += line("current_fund", fund);

    // The lines as they are, each with its own end; the choice's lines go
    // and come back right under [trip].
    std::string out;
    std::size_t tripEnd = std::string::npos;  // where [trip]'s header line ends in `out`
    bool inTrip = false;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        end = end == std::string_view::npos ? bytes.size() : end + 1;
        const std::string_view whole = bytes.substr(start, end - start);
        start = end;
        const std::string_view text = WithoutComment(whole.substr(0, whole.find_first_of("\r\n")));
        if (!text.empty() && text.front() == '[') {
            inTrip = Lower(Trim(text.substr(1, text.size() >= 2 ? text.size() - 2 : 0))) == "trip";
            out += whole;
            if (inTrip && !whole.ends_with('\n')) out += newline;
            if (inTrip) tripEnd = out.size();
            continue;
        }
        const std::size_t equals = text.find('=');
        if (inTrip && equals != std::string_view::npos) {
            const std::string key = Lower(Trim(text.substr(0, equals)));
            if (key == "current_vendor" || key == "current_fund") continue;
        }
        out += whole;
    }
    // No [trip] yet: one at the top.
    if (tripEnd == std::string::npos) out.insert(0, "[trip]" + newline + wanted);
    else out.insert(tripEnd, wanted);
    return bom ? std::string(kBom) + out : out;
}

}  // namespace trip
