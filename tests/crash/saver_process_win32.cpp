// Starting and killing the saver on Windows: CreateProcessW with a quoted
// wide command line, TerminateProcess.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// needs windows.h first
#include <shellapi.h>

#include <stdexcept>
#include <thread>
#include <utility>

#include "saver_process.h"

namespace crash_test {

namespace {

// The exit status TerminateProcess gives the saver.
constexpr UINT kKilled = 137;

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) throw std::runtime_error("not UTF-8: " + utf8);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Utf8(const std::wstring& wide)
{
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when needed, backslashes doubled only before a quote.
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
    std::wstring quoted = L"\"";
    for (auto c = argument.begin();; ++c) {
        std::size_t backslashes = 0;
        for (; c != argument.end() && *c == L'\\'; ++c) ++backslashes;
        if (c == argument.end()) {
            quoted.append(2 * backslashes, L'\\');
            break;
        }
        quoted.append(*c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted += *c;
    }
    return quoted + L'"';
}

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle()
    {
        if (handle_) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE* out() { return &handle_; }
    HANDLE get() const { return handle_; }
    HANDLE release() { return std::exchange(handle_, nullptr); }
    void reset() { ::CloseHandle(release()); }

private:
    HANDLE handle_;
};

// The job every saver runs in: closing it, as the system does when the
// driver ends in whatever way, kills the saver.
HANDLE SaverJob()
{
    static const HANDLE job = [] {
        const HANDLE created = ::CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!created || !::SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits))
            throw std::runtime_error("cannot create a job object: error " + std::to_string(::GetLastError()));
        return created;
    }();
    return job;
}

DWORD KillAndWait(HANDLE process)
{
    ::TerminateProcess(process, kKilled);
    ::WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process, &status);
    ::CloseHandle(process);
    return status;
}

}  // namespace

std::vector<std::string> Arguments(int, char**)
{
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv) throw std::runtime_error("cannot read the command line");
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.push_back(Utf8(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

SaverProcess::SaverProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::wstring application = Wide(program);
    std::wstring commandLine = Quoted(application);
    for (const std::string& argument : arguments) commandLine += L' ' + Quoted(Wide(argument));

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Handle readyRead, readyWrite;
    if (!::CreatePipe(readyRead.out(), readyWrite.out(), &inheritable, 0) ||
        !::SetHandleInformation(readyRead.get(), HANDLE_FLAG_INHERIT, 0))
        throw std::runtime_error("cannot create a pipe: error " + std::to_string(::GetLastError()));
    // The saver reports its errors on the driver's standard error.
    const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
    ::SetHandleInformation(errors, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = readyWrite.get();
    startup.hStdError = errors;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                          nullptr, &startup, &started))
        throw std::runtime_error("cannot start " + program + ": error " + std::to_string(::GetLastError()));
    Handle process(started.hProcess), thread(started.hThread);
    readyWrite.reset();
    if (!::AssignProcessToJobObject(SaverJob(), process.get())) {
        const DWORD error = ::GetLastError();
        KillAndWait(process.release());
        throw std::runtime_error("cannot put the saver in a job: error " + std::to_string(error));
    }
    ::ResumeThread(thread.get());

    char byte = 0;
    DWORD n = 0;
    if (!::ReadFile(readyRead.get(), &byte, 1, &n, nullptr) || n != 1) {
        const DWORD status = KillAndWait(process.release());
        throw std::runtime_error("the saver did not start (status " + std::to_string(status) + ")");
    }
    handle_ = reinterpret_cast<std::intptr_t>(process.release());
}

SaverProcess::~SaverProcess()
{
    if (handle_ != 0) KillAndWait(reinterpret_cast<HANDLE>(handle_));
}

void SaverProcess::KillAfter(std::chrono::microseconds delay)
{
    // Sleeps last whole milliseconds (shorter ones return at once), so the
    // last part of the delay is spent yielding.
    const auto deadline = std::chrono::steady_clock::now() + delay;
    const auto sleep = std::chrono::floor<std::chrono::milliseconds>(delay) - std::chrono::milliseconds(1);
    if (sleep.count() > 0) std::this_thread::sleep_for(sleep);
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const HANDLE process = reinterpret_cast<HANDLE>(std::exchange(handle_, 0));
    const DWORD status = KillAndWait(process);
    if (status != kKilled) throw std::runtime_error("the saver ended by itself with status " + std::to_string(status));
}

int SaverProcess::Wait()
{
    const HANDLE process = reinterpret_cast<HANDLE>(std::exchange(handle_, 0));
    ::WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    ::GetExitCodeProcess(process, &status);
    ::CloseHandle(process);
    return static_cast<int>(status);
}

}  // namespace crash_test
