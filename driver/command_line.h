#pragma once

namespace tarvune {

// The program: banner, usage and help texts, then the conversion run.
// Returns the exit status.
int RunCommandLine(int argc, const char* const* argv);

}  // namespace tarvune
