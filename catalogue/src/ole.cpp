#include "catalogue/ole.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "catalogue/errors.h"
#include "bookdata/utf8.h"

namespace catalogue {

namespace {

constexpr std::uint32_t kEndOfChain = 0xfffffffe;
constexpr std::uint32_t kMaxSector = 0xfffffffa;

std::uint32_t U32(std::string_view b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint16_t U16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

class Compound {
public:
    explicit Compound(std::string_view bytes) : bytes_(bytes)
    {
        if (bytes.size() < 512) throw BrokenFile("OLE 文件头不完整");
        const std::uint16_t shift = U16(bytes, 30);
        if (shift != 9 && shift != 12) throw BrokenFile("OLE 文件头不对");
        sector_ = std::size_t{1} << shift;
        // The sectors of the allocation table: 109 in the header, then the DIFAT chain.
        std::vector<std::uint32_t> fatSectors;
        for (std::size_t i = 0; i < 109; ++i) {
            const std::uint32_t s = U32(bytes, 76 + 4 * i);
            if (s <= kMaxSector) fatSectors.push_back(s);
        }
        std::uint32_t difat = U32(bytes, 68);
        for (std::size_t guard = 0; difat <= kMaxSector && guard < SectorCount(); ++guard) {
            const std::string_view s = Sector(difat);
            for (std::size_t i = 0; i + 4 < sector_; i += 4) {
                const std::uint32_t f = U32(s, i);
                if (f <= kMaxSector) fatSectors.push_back(f);
            }
            difat = U32(s, sector_ - 4);
        }
        if (fatSectors.size() > SectorCount()) throw BrokenFile("OLE 分配表不对");
        for (const std::uint32_t f : fatSectors) {
            const std::string_view s = Sector(f);
            for (std::size_t i = 0; i < sector_; i += 4) fat_.push_back(U32(s, i));
        }
        directory_ = U32(bytes, 48);
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        std::uint32_t s = directory_;
        for (std::size_t guard = 0; s <= kMaxSector; ++guard) {
            if (guard > SectorCount()) throw BrokenFile("OLE 目录成环");
            const std::string_view sector = Sector(s);
            for (std::size_t e = 0; e + 128 <= sector_; e += 128) {
                const std::size_t length = std::min<std::size_t>(U16(sector, e + 64), 64);
                std::string name;
                for (std::size_t i = 0; i + 2 <= length; i += 2) {
                    const char16_t c = U16(sector, e + i);
                    if (c == 0) break;
                    bookdata::AppendUtf8(name, c);
                }
                if (!name.empty()) names.push_back(name);
            }
            s = s < fat_.size() ? fat_[s] : kEndOfChain;
        }
        return names;
    }

private:
    std::size_t SectorCount() const { return bytes_.size() / sector_; }

    std::string_view Sector(std::uint32_t s) const
    {
        const std::uint64_t at = (std::uint64_t{s} + 1) * sector_;
        if (at + sector_ > bytes_.size()) throw BrokenFile("OLE 文件不完整");
        return bytes_.substr(static_cast<std::size_t>(at), sector_);
    }

    std::string_view bytes_;
    std::size_t sector_ = 512;
    std::vector<std::uint32_t> fat_;
    std::uint32_t directory_ = kEndOfChain;
};

}  // namespace

std::vector<std::string> OleEntryNames(std::string_view bytes)
{
    return Compound(bytes).Names();
}

bool IsEncryptedPackage(const std::vector<std::string>& names)
{
    return std::find(names.begin(), names.end(), "EncryptionInfo") != names.end() &&
           std::find(names.begin(), names.end(), "EncryptedPackage") != names.end();
}

}  // namespace catalogue
