// The program's name and version, as its outputs and --version give them.
#pragma once

namespace tarvune {

inline constexpr const char* kProgramName = "Tarvune";
inline constexpr const char* kProgramVersion = "1.1.0";

}  // namespace tarvune
