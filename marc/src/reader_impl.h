// The readers behind Reader, one per file format.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "bookdata/file.h"
#include "marc/reader.h"

namespace marc {

class Reader::Impl {
public:
    virtual ~Impl() = default;
    virtual bool Next(Record& record, std::string& where) = 0;
    virtual std::uint64_t Consumed() const = 0;
    std::uint64_t size = 0;
};

// `head`: the file's first bytes, already read from `file`.
std::unique_ptr<Reader::Impl> MakeIso2709Reader(std::unique_ptr<bookdata::InFile> file, const std::string& head,
                                                Encoding encoding, std::function<void(const Skip&)> onSkip);
std::unique_ptr<Reader::Impl> MakeMarcXmlReader(std::unique_ptr<bookdata::InFile> file, std::string head,
                                                std::function<void(const Skip&)> onSkip);

}  // namespace marc
