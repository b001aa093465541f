// shelvo-catalogue FILE: the records of a vendor's catalogue, one line each
// (origin, book number, title, main title, volume, subtitle, author,
// publisher, date, price, class number; tab-separated, UTF-8), then a line
// for each table read (its sheet, each field's heading, the fields no record
// got a value from), then a line of counts (records, skips, replaced
// characters, format, damaged records, book numbers in scientific notation,
// book numbers more than one record has and those records after the first).
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "bookdata/errors.h"
#include "catalogue/catalogue.h"
#include "console.h"
#include "bookdata/utf8.h"

namespace {

// The fields of a table's columns line, by their names there.
constexpr std::pair<catalogue::Column, const char*> kFields[] = {
    {catalogue::Column::BookNumber, "isbn"}, {catalogue::Column::Title, "title"},
    {catalogue::Column::Volume, "volume"},   {catalogue::Column::Subtitle, "subtitle"},
    {catalogue::Column::Author, "author"},   {catalogue::Column::Publisher, "publisher"},
    {catalogue::Column::Date, "date"},       {catalogue::Column::Price, "price"},
    {catalogue::Column::ClassNumber, "class"}};

std::string ColumnsLine(const catalogue::TableColumns& table)
{
    std::string line = "columns\t" + table.sheet, empty;
    for (const auto& [column, name] : kFields) {
        const auto c = static_cast<std::size_t>(column);
        if (table.headings[c].empty()) continue;
        line += std::string("\t") + name + "=" + table.headings[c];
        if (table.records > 0 && table.filled[c] == 0) empty += (empty.empty() ? "" : ",") + std::string(name);
    }
    return line + "\tempty=" + empty + "\n";
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = console::Utf8Arguments(argc, argv);
    if (args.size() != 2) {
        console::Print(stderr, "usage: shelvo-catalogue FILE\n");
        return 2;
    }
    try {
        const catalogue::Catalogue books(args[1]);
        std::string out;
        for (const catalogue::Record& r : books.Records()) {
            for (const std::string_view field : {r.origin, r.bookNumber, r.title, r.mainTitle, r.volume, r.subtitle,
                                                 r.author, r.publisher, r.date, r.priceText, r.classNumber}) {
                if (field.data() != r.origin.data()) out += '\t';
                out += bookdata::GbkToUtf8(field);
            }
            out += '\n';
            if (out.size() > (1 << 16)) {
                console::Print(stdout, out);
                out.clear();
            }
        }
        for (const catalogue::TableColumns& table : books.Tables()) out += ColumnsLine(table);
        const catalogue::Skips& skips = books.Skipped();
        out += "summary\trecords=" + std::to_string(books.Size()) +
               "\tno_book_number=" + std::to_string(skips.noBookNumber) +
               "\tno_title=" + std::to_string(skips.noTitle) + "\treplaced=" + std::to_string(books.Replaced()) +
               "\tformat=" + books.Format() + "\tdamaged=" + std::to_string(skips.damaged) +
               "\tscientific=" + std::to_string(skips.scientific) +
               "\tduplicate_numbers=" + std::to_string(books.Duplicated().numbers) +
               "\tduplicate_records=" + std::to_string(books.Duplicated().extra) + "\n";
        console::Print(stdout, out);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const bookdata::IoError& e) {
        console::Print(stderr, "shelvo-catalogue: " + args[1] + ": " + e.what() + "\n");
    } catch (const std::exception& e) {
        console::Print(stderr, "shelvo-catalogue: " + args[1] + ": " + e.what() + "\n");
    }
    return 1;
}
