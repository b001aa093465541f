// What the file module needs of each system beyond its public interface: one
// source per system.
#pragma once

#include <string>

namespace bookdata::detail {

// Moves `replacement` over `file` so that after a crash it is either the old
// or the new file, and makes the move durable. On failure the replacement is
// removed and IoError is raised.
void MoveOver(const std::string& replacement, const std::string& file);

}  // namespace bookdata::detail
