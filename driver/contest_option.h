// What the "-c" word of the options says, for the messages of a run whose
// contest is missing or whose "-c" word names no contest.
#pragma once

#include <string>
#include <string_view>

#include "logfile/log_file.h"

namespace tarvune {

// One line (without its line end) that says why a log that names no contest
// could not be read with these options, and what to give instead.
std::string ContestNeededLine(std::string_view options);

// For a general log (one that names no contest) and options whose "-c" word
// is no contest code: the warning line (without its line end) that says the
// log is converted as a general log and what the word should be; empty when
// the options hold no "-c" or a code.
std::string GeneralLogWarning(std::string_view options);

// The line (without its line end) that follows "Contest not supported by
// output file": the -c codes the output takes (TakesContest over the
// contest table).
std::string CodesTakenLine(const LogFile& output);

// For a log that names its own contest: the warning line (without its line
// end) about a "-c" word that is no contest code; empty when the options
// hold no "-c" or a code.
std::string UnknownContestWarning(std::string_view options);

}  // namespace tarvune
