// The option words of the command line, split into the text the short
// options are searched in and the long options, which are words of their own.
#pragma once

#include <string>
#include <string_view>

#include "logfile/option_words.h"

namespace tarvune {

struct CommandOptions {
  // The words after the two file names that are no long options, each
  // followed by a blank: what LogFile::ParseOptions and the run search.
  std::string text;
  // The EXT of "--to=EXT" (the last one given); empty when none.
  std::string outputFormat;
};

// Reads argv[first] to argv[argc - 1]. A word beginning with "--" is a long
// option: "--to=EXT" names the output format, every other one (the reserved
// --check, --summary, --report, or a word the program does not know) is
// passed over. No long option reaches the text, so that no short option is
// ever found inside one.
CommandOptions ReadCommandOptions(int argc, const char* const* argv, int first);

}  // namespace tarvune

namespace tarvune {

// The commands that read logs without converting them (driver/log_commands.h).
inline constexpr std::string_view kOptionCheck = kReservedLongOptions[0];    // "--check"
inline constexpr std::string_view kOptionSummary = kReservedLongOptions[1];  // "--summary"
inline constexpr std::string_view kOptionReport = kReservedLongOptions[2];   // "--report=FILE.html"
inline constexpr std::string_view kOptionJobs = "-j";                        // "-j N": the workers

}  // namespace tarvune
