#include "marc/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace marc {

namespace {

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("no converter for ") + from);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts `input`; at a character it cannot convert it writes "?" and
    // goes on after `skip(at, left)` bytes.
    template <typename Skip>
    std::string Run(std::string_view input, Skip skip, std::size_t* replaced = nullptr)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char* in = const_cast<char*>(input.data());
        std::size_t inLeft = input.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* o = buffer;
            std::size_t oLeft = sizeof buffer;
            const std::size_t r = iconv(cd_, &in, &inLeft, &o, &oLeft);
            out.append(buffer, static_cast<std::size_t>(o - buffer));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out += '?';
                if (replaced) ++*replaced;
                const std::size_t n = std::min(inLeft, skip(in, inLeft));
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

std::size_t Utf8Length(const char* p, std::size_t left)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    std::size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
    // Only the bytes that continue the character belong to it.
    std::size_t k = 1;
    while (k < n && k < left && (static_cast<unsigned char>(p[k]) & 0xc0) == 0x80) ++k;
    return k;
}

std::size_t OneByte(const char*, std::size_t) { return 1; }

}  // namespace

std::string Utf8ToGbk(std::string_view utf8, std::size_t* replaced)
{
    static thread_local Iconv encoder("CP936", "UTF-8");
    return encoder.Run(utf8, Utf8Length, replaced);
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    for (const char c : latin1) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xc0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3f));
        }
    }
    return out;
}

std::string GbkToUtf8(std::string_view gbk)
{
    // GB18030 reads every double byte of code page 936, the user-defined
    // areas included.
    static thread_local Iconv decoder("UTF-8", "GB18030");
    return decoder.Run(gbk, OneByte);
}

}  // namespace marc
