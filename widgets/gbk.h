// Code page 936 <-> Unicode where texts meet the screen: bookdata's one
// reading and writing of it (bookdata/utf8.h), as QString.
#pragma once

#include <QString>
#include <string>

namespace widgets {

// As bookdata::GbkToUtf8: a byte that starts no character is "?".
QString FromGbk(const std::string& bytes);

// As bookdata::Utf16ToGbk: a character that code page 936 cannot hold
// becomes "?".
std::string ToGbk(const QString& text);

}  // namespace widgets
