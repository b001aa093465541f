/*
 * Reads a zip archive held in memory through minizip, whose file callbacks are served from a
 * string view, so the caller's bytes must outlive the archive. The constructor lists the entry
 * names, Find maps a wanted name to the stored spelling, and Open returns a source that unpacks
 * the part as it is read. Parts share one minizip handle and one count of unpacked bytes, so a
 * source must be destroyed before the next Open and before the archive.
 */
#include "catalogue/zip.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

#include "catalogue/errors.h"

namespace catalogue {

namespace {

// The archive's bytes as minizip's file.
struct MemoryFile {
    std::string_view bytes;
    std::uint64_t at = 0;
};

voidpf OpenMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

// SeekMemory keeps the position within the bytes, so the subtraction cannot wrap; at the end this
// returns 0.
uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto* f = static_cast<MemoryFile*>(stream);
    const std::uint64_t n = std::min<std::uint64_t>(size, f->bytes.size() - f->at);
    std::memcpy(buffer, f->bytes.data() + f->at, n);
    f->at += n;
    return static_cast<uLong>(n);
}

uLong WriteMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T TellMemory(voidpf, voidpf stream)
{
    return static_cast<MemoryFile*>(stream)->at;
}

// Comparing with the room after base avoids an overflow in base + offset. In 100 bytes at position
// 40, moving on by 60 gives 100, while 61 fails and leaves the position alone.
long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<MemoryFile*>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = f->at;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = f->bytes.size();
    if (offset > f->bytes.size() - base) return -1;
    f->at = base + offset;
    return 0;
}

int CloseMemory(voidpf, voidpf)
{
    return 0;
}
int ErrorMemory(voidpf, voidpf)
{
    return 0;
}

struct UnzipClose {
    void operator()(unzFile f) const { unzClose(f); }
};

// Changes ASCII letters only, so the bytes of UTF-8 characters stay as they are.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
}

const std::string kUnpackedLimit = "解压后超过 1 GiB";

}  // namespace

struct ZipArchive::State {
    MemoryFile file;
    std::unique_ptr<std::remove_pointer_t<unzFile>, UnzipClose> zip;
    std::vector<std::string> names;
    std::uint64_t unpacked = 0;  // all parts so far
    bool partOpen = false;
};

namespace {

class PartSource : public ByteSource {
public:
    PartSource(ZipArchive::State& state, std::string name, std::uint64_t packed)
        : state_(state), name_(std::move(name)), packed_(std::max<std::uint64_t>(packed, 1))
    {
    }
    // Closes a part that was not read to its end, and lets Open hand out the next one.
    ~PartSource() override
    {
        unzCloseCurrentFile(state_.zip.get());
        state_.partOpen = false;
    }

    // Counts the bytes that really come out, because the sizes Open checks are only what the
    // archive declares. The size must be above 0, as a return of 0 marks the end.
    std::size_t Read(char* buffer, std::size_t size) override
    {
        if (done_) return 0;
        const int n =
            unzReadCurrentFile(state_.zip.get(), buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 20)));
        if (n < 0) throw BrokenFile("压缩包中的 " + name_ + " 解压失败");
        if (n == 0) {
            done_ = true;
            // minizip compares the checksum on closing a fully read part, so a caller that stops
            // early gets no such check.
            if (unzCloseCurrentFile(state_.zip.get()) != UNZ_OK) throw BrokenFile("压缩包中的 " + name_ + " 校验不符");
            return 0;
        }
        read_ += static_cast<std::uint64_t>(n);
        state_.unpacked += static_cast<std::uint64_t>(n);
        if (state_.unpacked > kMaxUnpackedBytes) throw TooLarge(kUnpackedLimit);
        // The division rounds down: 2999 bytes from 1000 packed count as a ratio of 2. Parts up to
        // kRatioFloor are not judged.
        if (read_ > kRatioFloor && read_ / packed_ > kMaxPackingRatio)
            throw TooLarge("压缩比超过 " + std::to_string(kMaxPackingRatio) + " 比 1，可能是恶意文件");
        return static_cast<std::size_t>(n);
    }

private:
    ZipArchive::State& state_;
    std::string name_;
    std::uint64_t packed_;
    std::uint64_t read_ = 0;
    bool done_ = false;
};

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes) : state_(std::make_unique<State>())
{
    state_->file.bytes = bytes;
    zlib_filefunc64_def functions{OpenMemory, ReadMemory,  WriteMemory, TellMemory,
                                  SeekMemory, CloseMemory, ErrorMemory, &state_->file};
    state_->zip.reset(unzOpen2_64("catalogue", &functions));
    if (!state_->zip) throw BrokenFile("压缩包的目录读不出（文件可能只复制了一部分）");
    int status = unzGoToFirstFile(state_->zip.get());
    for (; status == UNZ_OK; status = unzGoToNextFile(state_->zip.get())) {
        char name[1024];
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(state_->zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw BrokenFile("压缩包的目录读不出");
        state_->names.emplace_back(name);
        if (state_->names.size() > 100000) throw TooLarge("压缩包中的文件超过 100000 个");
    }
    // Any status but the end of the list means that the walk broke off, and the names would be
    // incomplete.
    if (status != UNZ_END_OF_LIST_OF_FILE) throw BrokenFile("压缩包的目录读不出");
}

ZipArchive::~ZipArchive() = default;

// An exact match anywhere wins over one that differs in case. The stored spelling is returned
// because Open compares case; no match gives an empty string.
std::string ZipArchive::Find(std::string_view name) const
{
    for (const std::string& n : state_->names) {
        if (n == name) return n;
    }
    const std::string lower = Lower(name);
    for (const std::string& n : state_->names) {
        if (Lower(n) == lower) return n;
    }
    return {};
}

std::unique_ptr<ByteSource> ZipArchive::Open(const std::string& name)
{
    if (state_->partOpen) throw BrokenFile("压缩包中的 " + name + " 读不出");
    if (unzLocateFile(state_->zip.get(), name.c_str(), 1) != UNZ_OK) throw BrokenFile("压缩包中缺少 " + name);
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(state_->zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        throw BrokenFile("压缩包中的 " + name + " 读不出");
    // The min keeps the subtraction from wrapping once the count has passed the limit. With 900
    // MiB of 1 GiB used, a part declaring more than 124 MiB is refused.
    if (info.uncompressed_size > kMaxUnpackedBytes - std::min(state_->unpacked, kMaxUnpackedBytes))
        throw TooLarge(kUnpackedLimit);
    if (info.uncompressed_size > kRatioFloor &&
        info.uncompressed_size / std::max<std::uint64_t>(info.compressed_size, 1) > kMaxPackingRatio)
        throw TooLarge("压缩比超过 " + std::to_string(kMaxPackingRatio) + " 比 1，可能是恶意文件");
    if (unzOpenCurrentFile(state_->zip.get()) != UNZ_OK) throw BrokenFile("压缩包中的 " + name + " 打不开");
    // Set only after the part has opened, so a failed Open does not block the next.
    state_->partOpen = true;
    return std::make_unique<PartSource>(*state_, name, info.compressed_size);
}

}  // namespace catalogue
