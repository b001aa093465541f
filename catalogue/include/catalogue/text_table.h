// Catalogues as text: CSV or tab-separated, in UTF-8 (with or without a
// byte order mark), UTF-16 with a byte order mark, or GBK.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/cells.h"
#include "catalogue/collector.h"

namespace catalogue {

// The text in UTF-8: by its byte order mark, else UTF-8 when its multi-byte
// sequences clearly outnumber the bytes that are no UTF-8, else GBK. Bytes
// that are no character become "?", counted in `*replaced`.
std::string DecodeText(std::string_view bytes, std::size_t* replaced = nullptr);
// The same without a copy: `bytes` themselves (after a byte order mark) when
// they are UTF-8 already, else the text made in `storage`.
std::string_view DecodeText(std::string_view bytes, std::string& storage, std::size_t* replaced);

// The longest row a text table may have, in bytes.
inline constexpr std::size_t kMaxRowBytes = 1 << 20;

// The rows of `text` split at `separator` with RFC 4180 quotes (a quoted
// field may hold separators, line breaks and doubled quotes). Lines end at
// LF, CR LF or CR. `limit` stops after that many rows (0: all). Raises
// CatalogueError for a quote that is never closed (broken) and a row longer
// than kMaxRowBytes (too large), naming the line.
std::vector<Row> SplitRows(std::string_view text, char separator, std::size_t limit = 0);

// The separator (tab, comma or semicolon) whose split of the first rows
// gives a heading row; 0 when none does.
char FindSeparator(std::string_view text);

// The records of the text file `bytes` into `collector`. Raises
// CatalogueError (not a catalogue) when no separator gives a heading row.
void ReadTextTable(std::string_view bytes, Collector& collector);

}  // namespace catalogue
