// Holds a file open, as another program would, until its standard input
// closes: for writing, or with "read" for reading while sharing it with
// readers and writers. Prints "held" once the file is open.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && argc != 3) return 2;
    const bool read = argc == 3 && std::wstring(argv[2]) == L"read";
    const HANDLE file = ::CreateFileW(argv[1], read ? GENERIC_READ : GENERIC_WRITE,
                                      read ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    std::fputs("held", stdout);
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    ::CloseHandle(file);
    return 0;
}
