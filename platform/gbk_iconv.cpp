#include "platform/gbk.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace platform {

namespace {

// One conversion direction, opened once and reset before each use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("code page 936 is not available");
    }
    ~Converter() { iconv_close(cd_); }

    // Converts `in`; at a unit it cannot convert it writes `replacement` and
    // skips `skip(in)` bytes.
    template <typename Skip>
    std::string Run(const std::string& input, const std::string& replacement, Skip skip)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(input.size() * 2);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            const size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<size_t>(o - buffer));
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                out += replacement;
                const size_t n = std::min(inLeft, skip(in, inLeft));
                in += n;
                inLeft -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

size_t Utf8CharLength(const char* p, size_t)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0xf0) return 4;
    if (c >= 0xe0) return 3;
    if (c >= 0xc0) return 2;
    return 1;
}

size_t GbkCharLength(const char* p, size_t left)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    return (c >= 0x81 && c <= 0xfe && left >= 2) ? 2 : 1;
}

}  // namespace

QString FromGbk(const std::string& bytes)
{
    static thread_local Converter decoder("UTF-8", "CP936");
    return QString::fromStdString(decoder.Run(bytes, "\xef\xbf\xbd", GbkCharLength));
}

std::string ToGbk(const QString& text)
{
    static thread_local Converter encoder("CP936", "UTF-8");
    return encoder.Run(text.toStdString(), "?", Utf8CharLength);
}

}  // namespace platform
