// Where the program reads a reference file (the country list, the state and
// section file) from.
#pragma once

#include <string>
#include <string_view>

namespace tarvune {

// The path to open for the reference file `name`: the name itself when the
// file is in the working directory (or the name holds a '/'); otherwise the
// installed copy in "../share/tarvune" seen from the folder of the running
// program (/proc/self/exe), when it is there; otherwise the copy in the
// folder a build may name (TARVUNE_DATA_DIR); otherwise the name itself, so
// the open fails as it did.
std::string ReferencePath(std::string_view name);

// The folder the installed reference files are in ("../share/tarvune"
// seen from the folder of the running program); empty when the system does
// not tell where the program runs from.
std::string InstalledDataFolder();

// Whether a regular file can be opened for reading at path.
bool ReadableFile(const std::string& path);

}  // namespace tarvune
