#pragma once

#include <string>

namespace tarvune {

// The text "-h" prints: usage, the options, the contest codes of the
// contest table and where the README is. Lines end in "\n" alone.
std::string HelpText();

// The program: banner, usage and help texts, then the conversion run.
// Returns the exit status.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace tarvune
