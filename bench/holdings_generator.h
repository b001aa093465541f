// Realistic holdings files for benchmarks and for the sample in examples/:
// code page 936 titles, thirteen-digit book numbers with valid check digits,
// about 85 bytes a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bookdata/holdings.h"

namespace bench {

// Thirteen digits: the twelve given ones and their EAN-13 check digit.
std::string WithCheckDigit(const std::string& twelveDigits);

// The same records for the same seed, on every platform.
class HoldingsGenerator {
public:
    explicit HoldingsGenerator(std::uint64_t seed);
    bookdata::HoldingsRecord Next();

private:
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(random_() % bound); }
    const std::string& Pick(const std::vector<std::string>& words) { return words[Below(words.size())]; }
    const std::string& PickTitleWord();
    std::string Digits(std::size_t count);
    std::string BookNumber();
    std::string Title();
    std::string Subtitle();
    std::string Author();
    std::string PublicationDate();
    std::string UnitPrice();
    std::string Stock();

    std::mt19937_64 random_;
    std::vector<std::uint64_t> titleWordBounds_;  // running sums of the word weights
    std::string lastBookNumber_;
};

// The header line and `records` generated records, each line ended by CR LF.
void WriteHoldingsFile(const std::string& path, std::size_t records, std::uint64_t seed);

}  // namespace bench
