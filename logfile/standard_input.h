// Standard input as a log: "-" names it (and standard output as the output).
// Detection needs the first bytes before a reader is chosen, and a pipe
// cannot be read twice: the first bytes are read once and kept here, and the
// reader's stream gives them back before it reads on (File::Open).
#pragma once

#include <string_view>

namespace tarvune {

// The name that stands for standard input or standard output.
inline constexpr std::string_view kStandardStreamName = "-";

inline bool IsStandardStream(const char* name) { return name != nullptr && name == kStandardStreamName; }

// The first bytes of standard input (at most kDetectSpan), read on the first
// call; fewer when the input ends sooner, none when it is empty or closed.
std::string_view StandardInputStart();

}  // namespace tarvune
