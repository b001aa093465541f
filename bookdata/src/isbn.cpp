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

}  // namespace bookdata
