// OLE compound files (.xls, and the wrapper Office puts around an encrypted
// workbook): the names of their streams, and .xls sheets through FreeXL.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/collector.h"

namespace catalogue {

// The names (UTF-8) of the entries of the compound file's directory.
// Raises CatalogueError (broken) when its header or directory chain does
// not hold together.
std::vector<std::string> OleEntryNames(std::string_view bytes);

// True for an encrypted Office document: "EncryptionInfo" and
// "EncryptedPackage" among the entries.
bool IsEncryptedPackage(const std::vector<std::string>& names);

// The sheets of the .xls file at `path` into `collector`. Raises
// CatalogueError: encrypted, broken, not a catalogue.
void ReadXls(const std::string& path, Collector& collector);

}  // namespace catalogue
