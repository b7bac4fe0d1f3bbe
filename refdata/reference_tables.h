// The reference tables as the formats hold them: the country file and the
// state and section file, loaded when a format needs them and shared read
// only.
#pragma once

#include <memory>
#include <string_view>

#include "refdata/area_file.h"
#include "refdata/cty_file.h"

namespace tarvune {

// The table of the country list the program reads (LoadCountryList). No
// list gives an empty table (lookups find nothing), never null.
std::shared_ptr<const CtyFile> LoadCountryTable();

// The table of the state and section file `name`, the same way.
std::shared_ptr<const AreaFile> LoadAreaTable(std::string_view name = "stsec.dat");

// By default every call reads its file afresh, so a file changed between two
// conversions is always seen as it is now. A process that converts many logs
// in one working directory while the reference files stay as they are (the
// fuzz targets) calls this once: from then on the country list and each
// state file name are read at their first use and that table is given to
// every later caller, for the rest of the process.
void KeepReferenceTablesLoaded();

}  // namespace tarvune
