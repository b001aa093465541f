/*
 * Writes a spreadsheet's date serial as text in the way its number format asks. The whole part of
 * the serial becomes a civil date and the fraction a time of day; the format is then walked one
 * run of equal letters at a time. Only the first section of the format is used. A serial out of
 * range gives an empty string, which callers must handle.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/xlsx.h"

namespace catalogue {

namespace {

struct Civil {
    int year, month, day;
};

// The date `days` after 1970-01-01 (H. Hinnant's civil_from_days).
Civil FromDays(long days)
{
    // Counts from 0000-03-01 instead, so that a leap day is the last day of its year. For 0 days:
    // era 4, doe 135080, yoe 369, doy 306, mp 10, which is 1970-01-01.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long doe = days - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the year that began the March before, hence the added one.
    return {static_cast<int>(yoe + era * 400 + (month <= 2)), month, day};
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Pads with zeros but never cuts: 5 gives "05" at width 2, and 12 at width 1 stays "12".
std::string Number(int value, std::size_t width)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", static_cast<int>(width), value);
    return buffer;
}

}  // namespace

std::string ShowDate(double serial, std::string_view format, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return {};
    const double whole = std::floor(serial);
    // Day 0 of the 1900 system is 1899-12-31, and it counts a 1900-02-29.
    const long serialDays = static_cast<long>(whole);
    // 25569 and 24107 are the serials of 1970-01-01 in the two systems. In the 1900 system 45292
    // gives 19723 days, which is 2024-01-01; serial 1 takes the added day and gives 1900-01-01.
    const long days = date1904 ? serialDays - 24107 : serialDays - 25569 + (serialDays < 61 ? 1 : 0);
    const Civil date = FromDays(days);
    const long seconds = std::lround((serial - whole) * 86400);
    const int hour = static_cast<int>(seconds / 3600), minute = static_cast<int>(seconds / 60 % 60),
              second = static_cast<int>(seconds % 60);

    std::string out;
    bool afterHour = false;
    for (std::size_t i = 0; i < format.size();) {
        const char c = Lower(format[i]);
        std::size_t run = 1;
        while (i + run < format.size() && Lower(format[i + run]) == c) ++run;
        switch (c) {
            case 'y':
                out += run <= 2 ? Number(date.year % 100, 2) : Number(date.year, 4);
                break;
            case 'm':
                // One or two m's after an hour are minutes: in "yyyy/m/d h:mm" the first m is the
                // month, the second the minute.
                if (afterHour && run <= 2)
                    out += Number(minute, run);
                else if (run >= 4)
                    out += kMonths[date.month - 1];
                else if (run == 3)
                    out += std::string(kMonths[date.month - 1]).substr(0, 3);
                else
                    out += Number(date.month, run);
                break;
            case 'd':
                out += Number(date.day, std::min<std::size_t>(run, 2));
                break;
            case 'h':
                out += Number(hour, std::min<std::size_t>(run, 2));
                break;
            case 's':
                out += Number(second, std::min<std::size_t>(run, 2));
                break;
            case '"': {
                const std::size_t close = format.find('"', i + 1);
                out.append(
                    format.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1));
                // The run covers both quotes; without a closing one, the rest of the format is
                // literal text.
                run = close == std::string_view::npos ? format.size() - i : close - i + 1;
                break;
            }
            // Colours, locales and conditions in brackets are dropped whole.
            case '[': {
                const std::size_t close = format.find(']', i);
                run = close == std::string_view::npos ? format.size() - i : close - i + 1;
                break;
            }
            case '\\':
                if (i + 1 < format.size()) out += format[i + 1];
                run = 2;
                break;
            // Both take the next character as their operand, and neither is shown.
            case '_':
            case '*':
                run = 2;
                break;
            case ';':
                return out;
            default:
                out.append(format.substr(i, run));
        }
        // Literals and separators between h and m keep the hour in force; a d, y or m ends it.
        afterHour = c == 'h' || (afterHour && c != 'd' && c != 'y' && c != 'm');
        // A backslash, _ or * as the last character has a run of 2, which would pass the end.
        i += std::min(run, format.size() - i);
    }
    return out;
}

}  // namespace catalogue
