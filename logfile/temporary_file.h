// Files without a name for a run's own data (a copy of standard input, a
// spool of records), gone once closed.
#pragma once

#include <cstdio>
#include <string_view>

namespace tarvune {

// A new file opened for reading and writing ("w+b") and already unlinked:
// made in TMPDIR when it names a folder (as Unix programs do), its name
// beginning with prefix ("tarvune-input"), else where the C library puts
// temporary files. nullptr when none can be made.
std::FILE* OpenUnnamedFile(std::string_view prefix);

}  // namespace tarvune
