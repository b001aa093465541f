#include "console.h"

#include <windows.h>
#include <io.h>
#include <shellapi.h>

namespace console {

namespace {

std::wstring Wide(std::string_view utf8)
{
    const int size = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string Bytes(const std::wstring& wide, UINT codePage)
{
    const int size = static_cast<int>(wide.size());
    std::string bytes(static_cast<std::size_t>(::WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    ::WideCharToMultiByte(codePage, 0, wide.data(), size, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
    return bytes;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**)
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    std::vector<std::string> arguments;
    for (int i = 0; argv && i < argc; ++i) arguments.push_back(Bytes(argv[i], CP_UTF8));
    ::LocalFree(argv);
    return arguments;
}

void Print(std::FILE* stream, std::string_view utf8)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    const std::wstring wide = Wide(utf8);
    DWORD mode = 0, written = 0;
    if (::GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const UINT codePage = ::GetConsoleOutputCP();
    const std::string bytes = codePage == 0 ? std::string(utf8) : Bytes(wide, codePage);
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

bool ErrorsOnTerminal()
{
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void ClearProgressLine() { Print(stderr, "\r" + std::string(79, ' ') + "\r"); }

}  // namespace console
