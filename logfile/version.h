// The program's name and version, in one place (the build's project version
// is checked against it by a test).
#pragma once

namespace tarvune {

inline constexpr char kProgramName[] = "Tarvune";
inline constexpr char kProgramVersion[] = "1.1.0";

}  // namespace tarvune
