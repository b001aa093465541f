#include "catalogue/collector.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace catalogue {

namespace {
constexpr std::size_t kChunk = 1 << 20;
}

std::string_view TextStore::Keep(std::string_view text)
{
    if (text.empty()) return {};
    if (chunks_.empty() || size_ - used_ < text.size()) {
        size_ = std::max(kChunk, text.size());
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(size_));
        used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

std::string_view Collector::Store(std::string_view utf8)
{
    return data_.texts.Keep(StoreText(utf8, &data_.replaced));
}

const Record* Collector::Add(const RawRecord& raw, std::string_view origin)
{
    const std::string number = BookNumberOf(raw.bookNumber);
    if (number.empty()) {
        ++data_.skips.noBookNumber;
        if (IsScientificNotation(raw.bookNumber)) {
            if (data_.skips.scientific++ == 0)
                data_.skips.scientificExample = HalfWidth(CleanText(raw.bookNumber.text));
        }
        return nullptr;
    }
    std::size_t replaced = 0;
    const std::string mainTitle = StoreText(raw.title, &replaced);
    if (mainTitle.empty()) {
        ++data_.skips.noTitle;
        return nullptr;
    }
    data_.replaced += replaced;
    Record record;
    record.bookNumber = data_.texts.Keep(number);
    record.mainTitle = data_.texts.Keep(mainTitle);
    record.volume = Store(raw.volume);
    record.subtitle = Store(raw.subtitle);
    std::string title(record.mainTitle);
    if (!record.volume.empty()) title.append(" ").append(record.volume);
    if (!record.subtitle.empty()) title.append("\xa3\xba").append(record.subtitle);  // "："
    record.title = title == record.mainTitle ? record.mainTitle : data_.texts.Keep(title);
    record.author = Store(raw.author);
    record.publisher = Store(raw.publisher);
    record.date = Store(raw.date);
    const std::string price = PriceOf(raw.price);
    record.priceText = data_.texts.Keep(price);
    if (!price.empty()) std::from_chars(price.data(), price.data() + price.size(), record.price);
    record.classNumber = Store(raw.classNumber);
    record.origin = Store(origin);
    data_.records.push_back(record);
    return &data_.records.back();
}

void Collector::Finish()
{
    data_.index = bookdata::KeyIndex(data_.records.size());
    for (std::size_t i = 0; i < data_.records.size(); ++i) data_.index.Add(data_.records[i].bookNumber, i);
    // Book numbers are 13 digits: sorted as numbers, equal ones are neighbours.
    std::vector<std::uint64_t> numbers;
    numbers.reserve(data_.records.size());
    for (const Record& record : data_.records) {
        std::uint64_t value = 0;
        std::from_chars(record.bookNumber.data(), record.bookNumber.data() + record.bookNumber.size(), value);
        numbers.push_back(value);
    }
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        if (numbers[i] != numbers[i - 1]) continue;
        ++data_.duplicates.extra;
        if (i == 1 || numbers[i - 2] != numbers[i]) ++data_.duplicates.numbers;
    }
}

}  // namespace catalogue
