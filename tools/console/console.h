// The command line and the console of the command-line tools, one
// implementation per system: arguments arrive as UTF-8, messages leave as the user's console
// shows them.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// The program's arguments in UTF-8, the program's name first. On Windows
// they are taken from the wide command line, whatever the code page.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Writes UTF-8 text to stdout or stderr: as it is on POSIX systems; on
// Windows to a console in its own characters, and to a file or pipe in
// the console's code page (UTF-8 when there is no console).
void Print(std::FILE* stream, std::string_view utf8);

// True when stderr is a terminal, where a progress line may be redrawn.
bool ErrorsOnTerminal();

// Takes back a progress line written with "\r".
void ClearProgressLine();

}  // namespace console
