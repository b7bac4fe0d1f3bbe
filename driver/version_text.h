#pragma once

#include <string>

namespace tarvune {

// What "dtarvune --version" prints: the command's name and the program's
// version, one line.
std::string VersionText();

}  // namespace tarvune
