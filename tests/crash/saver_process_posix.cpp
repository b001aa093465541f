// Starting and killing the saver on POSIX systems: fork and exec, SIGKILL.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "saver_process.h"

namespace crash_test {

namespace {

int KillAndWait(pid_t pid)
{
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

SaverProcess::SaverProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(ready[1], STDOUT_FILENO);
        ::close(ready[0]);
        ::close(ready[1]);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!started) {
        KillAndWait(pid);
        throw std::runtime_error("the saver did not start");
    }
    handle_ = pid;
}

SaverProcess::~SaverProcess()
{
    if (handle_ != 0) KillAndWait(static_cast<pid_t>(handle_));
}

void SaverProcess::KillAfter(std::chrono::microseconds delay)
{
    std::this_thread::sleep_for(delay);
    const auto pid = static_cast<pid_t>(handle_);
    handle_ = 0;
    const int status = KillAndWait(pid);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
        throw std::runtime_error("the saver ended by itself with status " + std::to_string(status));
}

int SaverProcess::Wait()
{
    const auto pid = static_cast<pid_t>(handle_);
    handle_ = 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace crash_test
