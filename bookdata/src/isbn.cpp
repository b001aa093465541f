/*
 * Brings book numbers in ten- or thirteen-character form to thirteen digits, and checks their
 * check digits. Conversion and checking are separate: converting a ten-character number drops its
 * last character untested and works out a new check digit.
 */
#include "bookdata/isbn.h"

#include <algorithm>

#include "bookdata/text.h"

namespace bookdata {

// True for empty text as well, so callers test the length themselves.
bool IsAllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// Ten characters whose first nine are digits: the old form of a book number.
bool IsTenCharacterIsbn(std::string_view number)
{
    return number.size() == 10 && IsAllDigits(number.substr(0, 9));
}

// "978", the old form's nine digits and the check digit of those twelve.
Isbn13 FromTenCharacters(std::string_view number)
{
    Isbn13 digits{'9', '7', '8'};
    std::copy_n(number.begin(), 9, digits.begin() + 3);
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i) sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    // For "720005045" the twelve digits 978720005045 sum to 85, giving 10 - 5 = 5. The outer
    // remainder turns 10 into 0 when the sum is a multiple of ten.
    digits[12] = static_cast<char>('0' + (10 - sum % 10) % 10);
    return digits;
}

}  // namespace

std::string NormalizeIsbn(std::string_view typed)
{
    const std::string t = Trim(typed);
    std::string d;
    std::copy_if(t.begin(), t.end(), std::back_inserter(d), [](char c) { return c != '-'; });

    if (IsTenCharacterIsbn(d)) {
        const Isbn13 digits = FromTenCharacters(d);
        return std::string(digits.begin(), digits.end());
    }
    if (d.size() == 13 && IsAllDigits(d)) return d;
    // Anything else comes back trimmed but with its hyphens kept.
    return t;
}

std::optional<Isbn13> Isbn13Of(std::string_view written)
{
    char kept[13];
    std::size_t size = 0;
    for (const char c : written) {
        // The cast keeps bytes from 0x80 up from counting as negative and being skipped like
        // blanks.
        if (c == '-' || static_cast<unsigned char>(c) <= ' ') continue;
        // A fourteenth kept character rules out both forms and keeps the writes inside the array.
        if (size == sizeof kept) return std::nullopt;
        kept[size++] = c;
    }
    const std::string_view number(kept, size);
    if (IsTenCharacterIsbn(number)) return FromTenCharacters(number);
    if (size != 13 || !IsAllDigits(number)) return std::nullopt;
    Isbn13 digits;
    std::copy_n(kept, 13, digits.begin());
    return digits;
}

CheckDigit IsbnCheckDigit(std::string_view typed)
{
    const std::string t = Trim(typed);
    std::string d;
    std::copy_if(t.begin(), t.end(), std::back_inserter(d), [](char c) { return c != '-'; });
    const auto digit = [&](std::size_t i) { return d[i] - '0'; };
    if (d.size() == 10 && IsAllDigits(std::string_view(d).substr(0, 9))) {
        const char last = d[9];
        if (!(last >= '0' && last <= '9') && last != 'X' && last != 'x') return CheckDigit::None;
        // Weights 10 down to 1; "X" stands for 10.
        int sum = last >= '0' && last <= '9' ? digit(9) : 10;
        // "7-200-05045-8" gives 70 + 18 + 25 + 12 + 10 + 8 = 143, which is 13 * 11, so it is
        // right.
        for (std::size_t i = 0; i < 9; ++i) sum += digit(i) * static_cast<int>(10 - i);
        return sum % 11 == 0 ? CheckDigit::Right : CheckDigit::Wrong;
    }
    if (d.size() == 13 && IsAllDigits(d)) {
        int sum = 0;
        // The check digit is part of this sum: 9787200050455 gives 85 + 5 = 90.
        for (std::size_t i = 0; i < 13; ++i) sum += digit(i) * (i % 2 == 0 ? 1 : 3);
        return sum % 10 == 0 ? CheckDigit::Right : CheckDigit::Wrong;
    }
    return CheckDigit::None;
}

}  // namespace bookdata
