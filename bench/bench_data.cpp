/*
 * Gives the benchmarks a path inside the build's data folder, making the folder first.
 */
#include "bench_data.h"

#include <filesystem>

namespace bench {

std::string BenchDataPath(const std::string& name)
{
    const std::filesystem::path folder = SHELVO_BENCH_DATA_DIR;
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace bench
