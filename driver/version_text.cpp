/*
 * Builds the version line, newline included, for the caller to print.
 */
#include "driver/version_text.h"

#include "logfile/version.h"

namespace tarvune {

std::string VersionText() { return std::string("dtarvune ") + kProgramVersion + "\n"; }

}  // namespace tarvune
