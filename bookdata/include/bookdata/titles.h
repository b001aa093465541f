// Titles as a buyer compares them: one work under the notes that editions,
// bindings and volumes add to its title, so that a book held under another
// number is noticed.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// The title (code page 936) without bracketed notes （…）(…)【…】[…]〔…〕,
// blanks and punctuation, and without the edition, binding and volume words
// that end it (第3版, 修订版, 精装, 纪念版, 上册, 第二卷, 全三册, …); ASCII letters
// in lower case and full-width letters and digits as ASCII. Empty when
// nothing is left.
std::string TitleCore(std::string_view title);

// True when both titles have the same core and it is not empty.
bool TitlesMeet(std::string_view a, std::string_view b);

// The longest run of the title's own bytes that its core keeps whole: every
// title with the same core written the same way contains it, so a search for
// titles containing it finds them. Empty when the core is.
std::string TitleSearchRun(std::string_view title);

}  // namespace bookdata
