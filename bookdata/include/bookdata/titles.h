// Titles as a buyer compares them: one work under the notes that editions,
// bindings and volumes add to its title, so that a book held under another
// number is noticed.
#pragma once

#include <string>
#include <string_view>

namespace bookdata {

// The title (code page 936) without bracketed notes （…）(…)【…】[…]〔…〕,
// blanks and punctuation, bytes that start no character, and without the edition, binding and volume words
// that end it (第3版, 修订版, 精装, 纪念版, 上册, 第二卷, 全三册, …); ASCII letters
// in lower case and full-width letters and digits as ASCII. Empty when
// nothing is left.
std::string TitleCore(std::string_view title);

// True when both titles have the same core and it is not empty.
bool TitlesMeet(std::string_view a, std::string_view b);

// A short run of the title's own bytes that its core keeps, for a search of
// the titles that contain it before TitlesMeet decides: the first two
// characters of the longest run of kept characters written as they are. A
// title of the same work contains it unless its letters differ in case or
// width there, or a blank or punctuation mark splits those two characters.
// Empty when the core is.
std::string TitleSearchRun(std::string_view title);

}  // namespace bookdata
