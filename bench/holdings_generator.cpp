/*
 * Makes holdings records from one seeded random stream and fixed word lists, and writes them to a
 * file one at a time. Next fills a record field by field, and the field helpers all draw from that
 * same stream, so the order and number of draws decide everything after them. Benchmarks
 * regenerate records from a seed to get book numbers that stand in a file made earlier; a changed
 * draw breaks that match until the file is made again.
 */
#include "holdings_generator.h"

#include <algorithm>

#include "bookdata/textfile.h"
#include "holdings_words.h"

namespace bench {

std::string WithCheckDigit(const std::string& twelveDigits)
{
    // Weights 1 and 3 take turns: 978711107100 sums to 74, so the digit is 6. The outer % 10 turns
    // the 10 that a sum of 70 would give into 0.
    int sum = 0;
    for (std::size_t i = 0; i < twelveDigits.size(); ++i) sum += (twelveDigits[i] - '0') * (i % 2 == 0 ? 1 : 3);
    return twelveDigits + static_cast<char>('0' + (10 - sum % 10) % 10);
}

HoldingsGenerator::HoldingsGenerator(std::uint64_t seed) : random_(seed)
{
    // Words early in the list weigh more: 1000000 / 6 = 166666 for the first and 142857 for the
    // second, so the bounds begin 166666, 309523.
    std::uint64_t total = 0;
    for (std::size_t rank = 1; rank <= kTitleWords.size(); ++rank) {
        total += 1000000 / (rank + 5);
        titleWordBounds_.push_back(total);
    }
}

const std::string& HoldingsGenerator::PickTitleWord()
{
    // The number drawn stays below the last bound, so the search always lands on a word: 166665
    // gives the first, 166666 the second. The word list must not be empty.
    const std::uint64_t at = random_() % titleWordBounds_.back();
    const auto word = std::upper_bound(titleWordBounds_.begin(), titleWordBounds_.end(), at);
    return kTitleWords[static_cast<std::size_t>(word - titleWordBounds_.begin())];
}

std::string HoldingsGenerator::Digits(std::size_t count)
{
    std::string digits;
    for (std::size_t i = 0; i < count; ++i) digits += static_cast<char>('0' + Below(10));
    return digits;
}

std::string HoldingsGenerator::BookNumber()
{
    // Now and then the library holds a second record under the same number.
    if (!lastBookNumber_.empty() && Below(100) == 0) return lastBookNumber_;
    lastBookNumber_ = WithCheckDigit("9787" + Digits(8));
    return lastBookNumber_;
}

std::string HoldingsGenerator::Title()
{
    std::string title;
    for (std::size_t words = 2 + Below(4) + Below(2); words > 0; --words) title += PickTitleWord();
    if (Below(20) == 0) {
        // "（第" ... "版）": the edition
        title += "\xa3\xa8\xb5\xda" + std::to_string(2 + Below(6)) + "\xb0\xe6\xa3\xa9";
    }
    return title;
}

std::string HoldingsGenerator::Subtitle()
{
    if (Below(2) != 0) return "";
    return PickTitleWord() + PickTitleWord();
}

std::string HoldingsGenerator::Author()
{
    std::string author = Pick(kSurnames) + Pick(kGivenNames);
    if (Below(2) == 0) author += Pick(kGivenNames);
    return author + Pick(kAuthorRoles);
}

std::string HoldingsGenerator::PublicationDate()
{
    const std::size_t month = 1 + Below(12);
    return std::to_string(1985 + Below(29)) + (month < 10 ? "-0" : "-") + std::to_string(month);
}

std::string HoldingsGenerator::UnitPrice()
{
    static const char* const cents[] = {".00", ".50", ".80", ".90"};
    const std::size_t yuan = Below(10) == 0 ? 3 + Below(7) : 10 + Below(110);
    return std::to_string(yuan) + cents[Below(4)];
}

std::string HoldingsGenerator::Stock()
{
    // Of 100 records about 3 have no copies, 2 have 100 to 299, and the others 1 to 12.
    const std::size_t kind = Below(100);
    if (kind < 3) return "0";
    if (kind < 5) return std::to_string(100 + Below(200));
    return std::to_string(1 + Below(12));
}

bookdata::HoldingsRecord HoldingsGenerator::Next()
{
    bookdata::HoldingsRecord record;
    record.BookNumber = BookNumber();
    record.Title = Title();
    record.Subtitle = Subtitle();
    record.Author = Author();
    record.Publisher = Pick(kPublishers);
    record.PublicationDate = PublicationDate();
    record.UnitPrice = UnitPrice();
    record.Stock = Stock();
    return record;
}

void WriteHoldingsFile(const std::string& path, std::size_t records, std::uint64_t seed)
{
    bookdata::TextWriter file(path);
    file.WriteLine(bookdata::HoldingsHeaderLine);
    HoldingsGenerator generator(seed);
    for (std::size_t i = 0; i < records; ++i) file.WriteLine(bookdata::HoldingsLine(generator.Next()));
    file.Close();
}

}  // namespace bench
