// The program's name and version, as its outputs and --version give them.
#pragma once

#define TARVUNE_VERSION_TEXT "1.63"

namespace tarvune {

inline constexpr const char* kProgramName = "Tarvune";
inline constexpr const char* kProgramVersion = TARVUNE_VERSION_TEXT;
// The name and version as one text, for CREATED-BY and the ADIF header line.
inline constexpr const char* kProgramNameAndVersion = "Tarvune " TARVUNE_VERSION_TEXT;

}  // namespace tarvune
