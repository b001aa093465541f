// Where the benchmarks keep their generated files: the build folder, so that
// large files are made once and never committed.
#pragma once

#include <string>

namespace bench {

// SHELVO_BENCH_DATA_DIR/name; the folder is made when missing.
std::string BenchDataPath(const std::string& name);

}  // namespace bench
