// What the "-c" word of the options says, for the messages of a run whose
// contest is missing or whose "-c" word names no contest.
#pragma once

#include <string>
#include <string_view>

namespace tarvune {

// One line (without its line end) that says why a log that names no contest
// could not be read with these options, and what to give instead.
std::string ContestNeededLine(std::string_view options);

// For a log that names its own contest: the warning line (without its line
// end) about a "-c" word that is no contest code; empty when the options
// hold no "-c" or a code.
std::string UnknownContestWarning(std::string_view options);

}  // namespace tarvune
