// Standard input as a log: "-" names it (and standard output as the output).
// Detection needs the first bytes before a reader is chosen, and a pipe
// cannot be read twice: the first bytes are read once and kept here, and the
// reader's stream gives them back before it reads on (File::Open).
#pragma once

#include <string>
#include <string_view>

namespace tarvune {

// The name that stands for standard input or standard output.
inline constexpr std::string_view kStandardStreamName = "-";

inline bool IsStandardStream(const char* name) { return name != nullptr && name == kStandardStreamName; }

// The first bytes of standard input (at most kDetectSpan), read on the first
// call; fewer when the input ends sooner, none when it is empty or closed.
std::string_view StandardInputStart();

// Standard input copied whole, the first time a log of the run is read
// from it, into a file of its own that goes when the run ends: the name to
// open it by, again and again, as a log file is opened ("" when it could
// not be made; problem then says why). So a log from standard input is read
// as a file is, beside its reader by the check's own reading of its lines,
// and by the check and the summary both, and gives the same findings.
std::string StandardInputCopy(std::string& problem);
// The name a log is opened by: name itself, or for "-" its copy's.
std::string LogPath(const std::string& name, std::string& problem);

}  // namespace tarvune
