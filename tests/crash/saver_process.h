// The system-specific part of the crash test: the programs' arguments, and
// starting and killing the saver. One implementation per system.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace crash_test {

// The program's arguments, argv[0] included, in UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);

// A running saver. It dies with the driver, also when the driver is killed.
class SaverProcess {
public:
    // Starts `program` with `arguments` and returns once the program has
    // written a line to its standard output.
    SaverProcess(const std::string& program, const std::vector<std::string>& arguments);
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    // Waits `delay`, kills the saver and waits until it has ended. Raises
    // std::runtime_error when it had ended by itself.
    void KillAfter(std::chrono::microseconds delay);

    // Waits until the saver ends by itself; its exit status.
    int Wait();

private:
    std::intptr_t handle_ = 0;  // 0 once the saver has been reaped
};

}  // namespace crash_test
