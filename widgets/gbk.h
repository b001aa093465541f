// Code page 936 <-> Unicode, only where texts meet the screen.
#pragma once

#include <QString>
#include <string>

namespace widgets {

QString FromGbk(const std::string& bytes);

// A character that code page 936 cannot hold becomes "?".
std::string ToGbk(const QString& text);

}  // namespace widgets
