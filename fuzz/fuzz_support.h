// What the fuzz targets share: a check that stops the run, and a scratch file
// that receives each input.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// Stops the run with `what` when `ok` is false; libFuzzer then keeps the input.
inline void Require(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "Check failed: %s\n", what);
    std::abort();
}

// A file named `name` in a private folder under the temporary folder; both are
// removed when the process ends normally.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "shelvo-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr, "cannot create a scratch folder");
        folder_ = pattern;
        path_ = (folder_ / name).string();
    }
    ~ScratchFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }

    // Replaces the file with one holding the bytes. A new file, not an emptied
    // one: emptying a file flushes it to the disk when it is closed, on ext4.
    void Write(const std::uint8_t* data, std::size_t size) const
    {
        std::remove(path_.c_str());
        std::FILE* file = std::fopen(path_.c_str(), "wb");
        Require(file != nullptr, "cannot open the scratch file");
        Require(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write the scratch file");
        Require(std::fclose(file) == 0, "cannot close the scratch file");
    }

private:
    std::filesystem::path folder_;
    std::string path_;
};

}  // namespace fuzz
