// MARC records to lines of a holdings file: the book number, title,
// subtitle, author, publisher, date, price and stock that the window looks
// up, in code page 936.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "marc/record.h"

namespace marc {

enum class Flavour { Auto, Marc21, Unimarc };

struct HoldingsOptions {
    Flavour flavour = Flavour::Auto;
    // The item field counted as the stock; empty: 952 else 852 for MARC 21,
    // 995 else 905 for UNIMARC (the first of them the record has).
    std::string itemTag;
};

// Why the record is no book to list ("an authority record", ...); empty for
// a bibliographic record.
std::string NotABook(const Record& record);

// One line per distinct book number of the record (one line without a
// number when it has none), the eight "^^"-separated fields in code page
// 936, without the line end: a Latin letter with a diacritic that code page
// 936 lacks as its base letter. Adds the characters written as "?" (lacked,
// and no such letter) to `*replaced`.
std::vector<std::string> HoldingsLines(const Record& record, const HoldingsOptions& options,
                                       std::size_t* replaced = nullptr);

// The thirteen-digit book number cut out of a number subfield as records
// hold it ("051512317X (pbk.) :"), normalised as the window's search does;
// empty when the subfield holds none.
std::string BookNumberIn(std::string_view value);

// A field's text for a holdings line: control characters become blanks, and
// the blanks and ISBD punctuation (" /", " :", ",", ...) at either end go.
std::string CleanText(std::string_view utf8);

// The first number in a price text ("$7.50", "CNY25.00", "25.00元").
std::string PriceIn(std::string_view text);

}  // namespace marc
