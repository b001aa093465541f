#include "console.h"

#include <unistd.h>

namespace console {

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

void Print(std::FILE* stream, std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stream); }

bool ErrorsOnTerminal() { return ::isatty(STDERR_FILENO) != 0; }

void ClearProgressLine() { std::fputs("\r\033[K", stderr); }

}  // namespace console
