// The deterministic sequence of store changes the crash test makes: change
// number n depends only on the seed, n and the store it is applied to, so
// the driver can replay it in a folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace crash_test {

// Paths are UTF-8 strings, as in the book data library.
inline std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh folder under the system's temporary folder whose name starts with
// `prefix` (which may hold blanks and any characters).
std::string MakeScratchFolder(const std::string& prefix);

std::string StorePath(const std::string& folder);
std::string ScratchPath(const std::string& folder);

// Whether saves keep each purchase's trip terms beside the store.
enum class Saves { Plain, WithTerms };

// Applies change number `index` (from 1) to the store in `folder`: mostly
// adds, some replacements and deletes, now and then a reset.
void ApplyChange(const std::string& folder, std::uint64_t seed, std::int64_t index, Saves saves);

// What a program reads of the store in `folder`: its bytes, and with terms
// each purchase's vendor, discount and fund as they are matched to it.
std::string StateOf(const std::string& folder, Saves saves);

}  // namespace crash_test
