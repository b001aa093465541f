#include "catalogue/marc_source.h"

#include "bookdata/text.h"
#include "catalogue/errors.h"
#include "bookdata/utf8.h"
#include "marc/holdings.h"
#include "marc/reader.h"

namespace catalogue {

namespace {

std::string Part(std::string_view utf8)
{
    return marc::CleanText(utf8);
}

std::string Joined(std::string a, const std::string& b)
{
    if (!a.empty() && !b.empty()) a += ' ';
    return a + b;
}

// A holdings line's fields (code page 936) as a record.
RawRecord FromLine(std::string_view line)
{
    const std::vector<std::string_view> f = bookdata::SplitFields(line);
    const auto field = [&f](std::size_t i) { return i < f.size() ? bookdata::GbkToUtf8(f[i]) : std::string(); };
    RawRecord raw;
    raw.bookNumber.text = field(0);
    raw.title = field(1);
    raw.subtitle = field(2);
    raw.author = field(3);
    raw.publisher = field(4);
    raw.date = field(5);
    raw.price.text = field(6);
    return raw;
}

}  // namespace

void ReadMarc(const std::string& path, Collector& collector)
{
    // A record read in part counts as read; a Ctrl-Z at the end is no damage.
    std::size_t damaged = 0;
    marc::Reader reader(path, marc::Encoding::Auto, [&collector, &damaged](const marc::Skip& skip) {
        if (skip.recordRead || skip.why.starts_with("a Ctrl-Z")) return;
        collector.AddDamaged();
        ++damaged;
    });
    marc::Record record;
    std::string where;
    std::size_t number = 0, books = 0;
    try {
        while (reader.Next(record, where)) {
            ++number;
            if (!marc::NotABook(record).empty()) continue;
            ++books;
            const bool unimarc = marc::LooksUnimarc(record);
            std::string classNumber, volume;
            if (unimarc) {
                classNumber = Part(record.First("690", 'a'));
                volume = Joined(Part(record.First("200", 'h')), Part(record.First("200", 'i')));
            } else {
                for (const char* tag : {"084", "082", "050"}) {
                    if (classNumber.empty()) classNumber = Part(record.First(tag, 'a'));
                }
                volume = Joined(Part(record.First("245", 'n')), Part(record.First("245", 'p')));
            }
            std::size_t replaced = 0;
            for (const std::string& line : marc::HoldingsLines(record, {}, &replaced)) {
                RawRecord raw = FromLine(line);
                raw.classNumber = classNumber;
                raw.volume = volume;
                collector.Add(raw, "第" + std::to_string(number) + "条记录");
            }
            collector.AddReplaced(replaced);
        }
    } catch (const marc::ReadError&) {
        throw BrokenFile("MARC 记录读不出");
    }
    if (number == 0 && damaged > 0) throw BrokenFile("MARC 记录已损坏，一条也读不出");
    if (books == 0) throw NotACatalogue();
}

void ReadHoldings(std::string_view bytes, Collector& collector)
{
    std::size_t number = 0;
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (++number == 1 || bookdata::TrimView(line).empty()) continue;
        collector.Add(FromLine(line), "第" + std::to_string(number) + "行");
    }
}

}  // namespace catalogue
