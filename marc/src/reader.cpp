#include "marc/reader.h"

#include "reader_impl.h"

namespace marc {

Reader::Reader(const std::string& path, Encoding encoding, std::function<void(const Skip&)> onSkip)
{
    auto file = std::make_unique<bookdata::InFile>(path);
    const std::uint64_t size = file->Size();
    // A MARCXML file starts with "<" (after a byte order mark and blanks);
    // an ISO 2709 record with the digits of its length.
    std::string head(4096, '\0');
    head.resize(file->Read(head.data(), head.size()));
    std::size_t at = head.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
    at = head.find_first_not_of(" \t\r\n", at);
    const bool utf16 = head.compare(0, 2, "\xff\xfe") == 0 || head.compare(0, 2, "\xfe\xff") == 0;
    if (utf16 || (at != std::string::npos && head[at] == '<')) {
        impl_ = MakeMarcXmlReader(std::move(file), std::move(head), std::move(onSkip));
    } else {
        impl_ = MakeIso2709Reader(std::move(file), head, encoding, std::move(onSkip));
    }
    impl_->size = size;
}

Reader::~Reader() = default;

bool Reader::Next(Record& record, std::string& where) { return impl_->Next(record, where); }
std::uint64_t Reader::Consumed() const { return impl_->Consumed(); }
std::uint64_t Reader::Size() const { return impl_->size; }

}  // namespace marc
