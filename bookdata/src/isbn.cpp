#include "bookdata/isbn.h"

#include <algorithm>

#include "bookdata/text.h"

namespace bookdata {

bool IsAllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string NormalizeIsbn(std::string_view typed)
{
    const std::string t = Trim(typed);
    std::string d;
    std::copy_if(t.begin(), t.end(), std::back_inserter(d), [](char c) { return c != '-'; });

    if (d.size() == 10 && IsAllDigits(std::string_view(d).substr(0, 9))) {
        std::string body = "978" + d.substr(0, 9);
        int sum = 0;
        for (std::size_t i = 0; i < body.size(); ++i) sum += (body[i] - '0') * (i % 2 == 0 ? 1 : 3);
        body += static_cast<char>('0' + (10 - sum % 10) % 10);
        return body;
    }
    if (d.size() == 13 && IsAllDigits(d)) return d;
    return t;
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
        for (std::size_t i = 0; i < 9; ++i) sum += digit(i) * static_cast<int>(10 - i);
        return sum % 11 == 0 ? CheckDigit::Right : CheckDigit::Wrong;
    }
    if (d.size() == 13 && IsAllDigits(d)) {
        int sum = 0;
        for (std::size_t i = 0; i < 13; ++i) sum += digit(i) * (i % 2 == 0 ? 1 : 3);
        return sum % 10 == 0 ? CheckDigit::Right : CheckDigit::Wrong;
    }
    return CheckDigit::None;
}

}  // namespace bookdata
