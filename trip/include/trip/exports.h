// What a trip's terms add to the purchase lists: each purchase's vendor,
// discount, net amount and fund after the store's own columns, and the
// totals at list and net prices against the budget.
#pragma once

#include <string>

#include "bookdata/export.h"
#include "trip/terms.h"

namespace trip {

// The columns 书商, 折扣, 实洋 and 经费 for the store `storePath`: the
// vendor's and fund's names as `terms` give them (the code for one the
// terms no longer list), the discount as a buyer reads it, the net amount of
// the purchase's copies. A purchase bought without terms has no vendor,
// discount or fund, and its net amount is its list amount. Raises as
// PurchaseTermsFile does.
bookdata::AddedColumns ExportColumns(const std::string& storePath, const Terms& terms);

}  // namespace trip
