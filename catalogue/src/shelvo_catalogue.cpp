// shelvo-catalogue FILE: the records of a vendor's catalogue, one line each
// (origin, book number, title, main title, volume, subtitle, author,
// publisher, date, price, class number; tab-separated, UTF-8), then a line
// of counts (records, skips, replaced characters, format, damaged records).
#include <cstdio>
#include <exception>
#include <string>

#include "bookdata/errors.h"
#include "catalogue/catalogue.h"
#include "console.h"
#include "bookdata/utf8.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> args = marc::Utf8Arguments(argc, argv);
    if (args.size() != 2) {
        marc::Print(stderr, "usage: shelvo-catalogue FILE\n");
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
                marc::Print(stdout, out);
                out.clear();
            }
        }
        const catalogue::Skips& skips = books.Skipped();
        out += "summary\trecords=" + std::to_string(books.Size()) +
               "\tno_book_number=" + std::to_string(skips.noBookNumber) +
               "\tno_title=" + std::to_string(skips.noTitle) + "\treplaced=" + std::to_string(books.Replaced()) +
               "\tformat=" + books.Format() + "\tdamaged=" + std::to_string(skips.damaged) + "\n";
        marc::Print(stdout, out);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const bookdata::IoError& e) {
        marc::Print(stderr, "shelvo-catalogue: " + args[1] + ": " + e.what() + "\n");
    } catch (const std::exception& e) {
        marc::Print(stderr, "shelvo-catalogue: " + args[1] + ": " + e.what() + "\n");
    }
    return 1;
}
