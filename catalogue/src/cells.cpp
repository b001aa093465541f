/*
 * Turns the cells of a row into clean field values: book numbers, prices and texts. Everything
 * that looks at characters goes through Next, which steps over UTF-8 without failing on broken
 * bytes. Book numbers and prices in text cells are first made half-width, so the parsing after
 * that need only know ASCII signs, while number cells are parsed from their stored value. A value
 * that is not certain comes back empty instead of as a guess, and StoreText is the last step, as
 * its result is no longer UTF-8.
 */
#include "catalogue/cells.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

#include "bookdata/isbn.h"
#include "bookdata/text.h"
#include "bookdata/utf8.h"

namespace catalogue {

namespace {

// The character at `i` and its length; a byte that starts none is itself.
char32_t Next(std::string_view s, std::size_t i, std::size_t& n)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    // A sequence cut off by the end of the text counts as a single byte, so callers always move on
    // and never read past the end.
    if (n == 1 || i + n > s.size()) {
        n = 1;
        return c;
    }
    // Keeps the payload bits of the lead byte. For EF BC 81, n is 3 and the mask 0x0f, leaving
    // 0xf; the two bytes after it add six bits each and give U+FF01.
    char32_t code = c & (0x7f >> n);
    for (std::size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xc0) != 0x80) {
            n = 1;
            return c;
        }
        code = (code << 6) | (t & 0x3f);
    }
    return code;
}

bool IsBlankCharacter(char32_t c)
{
    return c <= ' ' || c == 0x3000 || c == 0xa0 || c == 0x7f;
}

bool IsDash(char32_t c)
{
    return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212;
}

// The integer digits of a number as stored ("9787111544937", "9.787111544937E12").
std::string IntegerDigits(std::string_view stored)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    // The whole text must be one number. Below 1e15 a double holds every integer exactly, so no
    // digit of a 13-digit number is lost.
    if (ec != std::errc() || end != stored.data() + stored.size() || !std::isfinite(value) || value < 0 ||
        value >= 1e15)
        return {};
    char buffer[32];
    // Truncated first because "%.0f" rounds: 19.8 has to give "19", not "20".
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(value));
    return buffer;
}

}  // namespace

bool IsEmptyRow(const Row& row, std::size_t width)
{
    // A row may be shorter than `width`; the columns it lacks count as empty.
    for (std::size_t i = 0; i < row.size() && i < width; ++i) {
        if (!CleanText(row[i].text).empty()) return false;
    }
    return true;
}

std::string HalfWidth(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 0;
        const char32_t c = Next(utf8, i, n);
        // The two ranges lie 0xfee0 apart: U+FF21 becomes 0x41, "A". Three bytes turn into one, so
        // the reserved size is enough.
        if (c >= 0xff01 && c <= 0xff5e)
            out += static_cast<char>(c - 0xfee0);
        else if (c == 0x3000)
            out += ' ';
        else
            out.append(utf8, i, n);
        i += n;
    }
    return out;
}

std::string BookNumberOf(const Cell& cell)
{
    std::string number;
    if (cell.number) {
        number = IntegerDigits(cell.text);
    } else {
        // Half-width forms let the tests below see a full-width "ISBN" and colon as ASCII.
        // "ISBN：978-7-111-54493-7" loses the prefix and the colon, then the dashes, and leaves
        // "9787111544937".
        const std::string text = HalfWidth(CleanText(cell.text));
        std::string_view rest = text;
        if (rest.starts_with('\'')) rest.remove_prefix(1);
        // Setting bit 0x20 makes an ASCII capital lower case, so one comparison serves both.
        if (rest.size() >= 4 && (rest[0] | 0x20) == 'i' && (rest[1] | 0x20) == 's' && (rest[2] | 0x20) == 'b' &&
            (rest[3] | 0x20) == 'n') {
            rest.remove_prefix(4);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            if (rest.starts_with(':')) rest.remove_prefix(1);
        }
        // Goes by character, not by byte, so that a dash of three bytes is dropped whole. Anything
        // that is neither blank nor dash stays in.
        for (std::size_t i = 0; i < rest.size();) {
            std::size_t n = 0;
            const char32_t c = Next(rest, i, n);
            if (!IsBlankCharacter(c) && !IsDash(c)) number.append(rest.substr(i, n));
            i += n;
        }
    }
    number = bookdata::NormalizeIsbn(number);
    return number.size() == 13 && bookdata::IsAllDigits(number) ? number : std::string();
}

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits at the front of `text`, taken off it; how many.
std::size_t TakeDigits(std::string_view& text)
{
    std::size_t n = 0;
    while (n < text.size() && IsDigit(text[n])) ++n;
    text.remove_prefix(n);
    return n;
}

}  // namespace

bool IsScientificNotation(const Cell& cell)
{
    // A number cell may be stored with an exponent and still be exact; IntegerDigits reads it.
    if (cell.number || cell.date) return false;
    const std::string text = HalfWidth(CleanText(cell.text));
    std::string_view rest = text;
    if (rest.starts_with('\'')) rest.remove_prefix(1);
    if (TakeDigits(rest) == 0) return false;
    if (rest.starts_with('.')) {
        rest.remove_prefix(1);
        if (TakeDigits(rest) == 0) return false;
    }
    if (!rest.starts_with('e') && !rest.starts_with('E')) return false;
    rest.remove_prefix(1);
    if (rest.starts_with('+')) rest.remove_prefix(1);
    // The order matters: TakeDigits shortens `rest` before empty() looks at it. For "9.78711E+12"
    // it takes "12" and nothing is left; a negative exponent fails here, as only "+" was skipped.
    return TakeDigits(rest) > 0 && rest.empty();
}

namespace {

// The number of a number cell as stored ("19.8", "1.5E2"); nullopt for
// anything else, also for a value with more after it ("12abc").
std::optional<double> StoredNumber(std::string_view stored)
{
    while (!stored.empty() && stored.front() == ' ') stored.remove_prefix(1);
    while (!stored.empty() && stored.back() == ' ') stored.remove_suffix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    // from_chars stops at the first character it cannot use, so `end` has to be compared to refuse
    // "12abc".
    if (stored.empty() || ec != std::errc() || end != stored.data() + stored.size()) return std::nullopt;
    return value;
}

// The price in a text ("CNY19.80", "￥19.80", "19.80元", "1,250.00", "19,80"),
// half-width; nullopt when there is none or it is not sure: after a minus,
// with an exponent, in hexadecimal, with commas that are neither thousands
// nor a decimal comma (one or two digits and no more).
std::optional<double> TextPrice(std::string_view text)
{
    // Whatever stands before the first digit, such as a currency, is passed over; only a point or
    // a minus right before the number, blanks aside, is looked at.
    std::size_t begin = 0;
    while (begin < text.size() && !IsDigit(text[begin])) ++begin;
    if (begin == text.size()) return std::nullopt;
    const bool leadingPoint = begin > 0 && text[begin - 1] == '.';  // ".50"
    std::size_t before = begin - (leadingPoint ? 1 : 0);
    while (before > 0 && text[before - 1] == ' ') --before;
    if ((before > 0 && text[before - 1] == '-') || text.substr(0, before).ends_with("\xe2\x88\x92"))
        return std::nullopt;

    std::string number = leadingPoint ? "0." : "";
    std::size_t i = begin;
    const auto digitsFrom = [&text](std::size_t at) {
        std::size_t n = 0;
        while (at + n < text.size() && IsDigit(text[at + n])) ++n;
        return n;
    };
    std::size_t run = digitsFrom(i);
    number.append(text, i, run);
    i += run;
    if (!leadingPoint) {
        // Without this "0x1F" would be read as the price 0.
        if (number == "0" && i + 1 < text.size() && (text[i] == 'x' || text[i] == 'X')) return std::nullopt;
        // Thousands: a comma and three digits, again and again.
        bool thousands = false;
        // "1,250.00" becomes "1250" here and gets ".00" below. "19,80" has two digits after its
        // comma, so it is left for the decimal comma.
        while (i < text.size() && text[i] == ',' && digitsFrom(i + 1) == 3) {
            number.append(text, i + 1, 3);
            i += 4;
            thousands = true;
        }
        const std::size_t fraction = i < text.size() && (text[i] == '.' || text[i] == ',') ? digitsFrom(i + 1) : 0;
        // A comma is decimal only when no thousands came before it: "1,250,5" is not read as
        // 1250.5 but refused below.
        if (fraction > 0 && (text[i] == '.' || (fraction <= 2 && !thousands))) {
            number += '.';
            number.append(text, i + 1, fraction);
            i += 1 + fraction;
        }
    }
    // More digits joined on by a point or a comma, or an exponent: unsure.
    if (i + 1 < text.size() && (text[i] == '.' || text[i] == ',') && IsDigit(text[i + 1])) return std::nullopt;
    // Only an "e" with digits after it, or a sign and digits, is an exponent: "1.5E2" is refused,
    // while "12EUR" gives 12.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t sign = i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-') ? 1 : 0;
        if (i + 1 + sign < text.size() && IsDigit(text[i + 1 + sign])) return std::nullopt;
    }
    return StoredNumber(number);
}

}  // namespace

std::string PriceOf(const Cell& cell)
{
    std::optional<double> value;
    if (cell.date)
        value = StoredNumber(cell.serial);
    else if (cell.number)
        value = StoredNumber(cell.text);
    else
        value = TextPrice(HalfWidth(cell.text));
    // from_chars also accepts "inf" and "nan", and a NaN would pass both comparisons. The added
    // 0.005 fits the rounding to two decimals: 99999.994 still prints as "99999.99", while
    // 99999.996 would print as "100000.00" and is refused.
    if (!value || !std::isfinite(*value) || *value < 0 || *value >= kMaxPrice + 0.005) return {};
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.2f", *value + 0.0);  // no "-0.00"
    return buffer;
}

namespace {

// True when CleanText would keep the text as it is.
bool AlreadyClean(std::string_view utf8)
{
    // A quick test that may answer false for a clean text: a curly quote also begins with 0xe2.
    // That costs only the slower pass in CleanText, which keeps such a character.
    if (utf8.empty()) return true;
    for (const char c : utf8) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Control characters, and the lead bytes of C1 controls, the no-break space and U+2028/U+2029.
        if (b < 0x20 || b == 0x7f || b == 0xc2 || b == 0xe2) return false;
    }
    constexpr std::string_view kWideSpace = "\xe3\x80\x80";
    return utf8.front() != ' ' && utf8.back() != ' ' && !utf8.starts_with(kWideSpace) && !utf8.ends_with(kWideSpace);
}

}  // namespace

std::string CleanText(std::string_view utf8)
{
    if (AlreadyClean(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    std::size_t kept = 0;  // `out` up to its last character that is no blank
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t n = 0;
        const char32_t c = Next(utf8, i, n);
        // Has to come before the blank test, which is also true for ASCII control characters and
        // would copy them unchanged.
        if (c < ' ' || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029) {
            if (!out.empty()) out += ' ';
        } else if (IsBlankCharacter(c)) {
            if (!out.empty()) out.append(utf8, i, n);
        } else {
            out.append(utf8, i, n);
            kept = out.size();
        }
        i += n;
    }
    // Blanks at the front were never added, and this cuts those at the end. Blanks inside stay,
    // one for one: " a\nb " gives "a b".
    out.resize(kept);
    return out;
}

std::string StoreText(std::string_view utf8, std::size_t* replaced)
{
    if (utf8.empty()) return {};
    // Cleaned before the conversion, because CleanText reads UTF-8 and would misread code page 936
    // bytes.
    std::string gbk = bookdata::Utf8ToGbk(CleanText(utf8), replaced);
    return bookdata::IsStorableText(gbk) ? gbk : bookdata::Trim(bookdata::StorableText(gbk));
}

}  // namespace catalogue
