// The conversion run: open both formats, pass the header, copy every QSO.
#pragma once

#include <string>

namespace tarvune {

// Exit statuses of the program.
constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFailure = 2;

// Converts inputName into the new file outputName ("-": standard input and
// output); options is the option text, outputFormat the EXT of "--to=EXT"
// (empty: the output name's extension decides). Prints its messages on
// standard output and returns the exit status.
int RunConversion(const std::string& inputName, const std::string& outputName, const std::string& options,
                  const std::string& outputFormat = {});

}  // namespace tarvune
