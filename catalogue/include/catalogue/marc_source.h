// Catalogues that are MARC records or a holdings file.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/collector.h"

namespace catalogue {

// The records of the ISO 2709 or MARCXML file at `path`, MARC 21 or UNIMARC,
// mapped as the holdings file maps them, with the class number (690$a;
// 084$a, 082$a or 050$a) and the volume (200$h $i; 245$n $p). One record per
// distinct book number; authority and other non-book records are left out.
// Raises CatalogueError (not a catalogue) for a file that is no MARC, and
// bookdata::IoError when it cannot be read.
void ReadMarc(const std::string& path, Collector& collector);

// The records of a holdings file ("THIS IS BIANMA DATA", then "^^" lines in
// code page 936).
void ReadHoldings(std::string_view bytes, Collector& collector);

}  // namespace catalogue
