// What kind of file a catalogue is, from its first bytes only.
#pragma once

#include <string_view>

namespace catalogue {

enum class FileKind { Zip, Ole, Holdings, Iso2709, MarcXml, Text };

// `head`: the file's first bytes (64 KiB or all of a smaller file).
FileKind Sniff(std::string_view head);

}  // namespace catalogue
