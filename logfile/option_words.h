// The option words of the command line, in one table: the command line reads
// the words that stand alone from here and refuses every other word
// (driver/long_options.h), and the tests check that the help text and the
// manual page list every one of them.
#pragma once

#include <array>
#include <string_view>

namespace tarvune {

// The short options, words of the option text (after the two file names).
// The readers search the option text for them (each ParseOptions, the run's
// -v), so one inside a -n comment counts as well.
inline constexpr std::string_view kOptionNumericBand = "-bNumeric";
inline constexpr std::string_view kOptionContest = "-c";  // followed by a contest code
inline constexpr std::string_view kOptionFrequency = "-freq";
inline constexpr std::string_view kOptionComment = "-n";  // followed by "Comment"
inline constexpr std::string_view kOptionQsoNumber = "-qsonum";
inline constexpr std::string_view kOptionApproachTime = "-tApproach";
inline constexpr std::string_view kOptionVerbose = "-v";

// Long options: words of their own, beginning with "--". The search for
// the words above never looks inside one (the command line keeps them out
// of the option text), so "--contest=FD" is no "-c".
inline constexpr std::string_view kLongOptionStart = "--";
inline constexpr std::string_view kOptionTo = "--to";  // "--to=EXT": the output's format
// The words of the log commands (driver/log_commands.h); a conversion never
// sees them, as they make the run one of those commands.
inline constexpr std::array<std::string_view, 3> kReservedLongOptions{"--check", "--summary", "--report"};

// Words that count only as the sole argument.
inline constexpr std::string_view kOptionHelp = "-h";  // compared ignoring case
inline constexpr std::string_view kOptionLongHelp = "--help";
inline constexpr std::string_view kOptionVersion = "--version";

// Every option word the program knows.
inline constexpr std::array kOptionWords{
    kOptionNumericBand, kOptionContest, kOptionFrequency, kOptionHelp,      kOptionComment,
    kOptionQsoNumber,   kOptionApproachTime, kOptionVerbose, kOptionLongHelp, kOptionVersion,
    kOptionTo,
};

}  // namespace tarvune
