#include "driver/command_line.h"

#include <cstdio>
#include <string>

#include "driver/conversion_run.h"
#include "driver/version_text.h"
#include "logfile/option_words.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr const char* kProgramName = "dtarvune";

void PrintHelp() {
  std::printf("usage: %s infile outfile [options]\n\r\n\r", kProgramName);
  std::fputs(
      "  -bNumeric    Output the BAND field in meters (dBase output only).\n\r"
      "  -c<contest>  Indicate the contest type for logs that do not contain header\n\r"
      "               information (ARRL .log).  See readme.txt for the list of values.\n\r"
      "  -freq        Add new output field which contains the exact frequency, in MHz\n\r"
      "               (dBase output only).\n\r"
      "  -h           Displays this list of options (Command Line only).\n\r"
      "  -n \"Comment\" Indicate string to be placed in notes field, if applicable.\n\r"
      "  -qsonum      Add field which sequentially numbers QSO's (dBase output only).\n\r"
      "  -tApproach   Append 'TM9' to TIME field for Approach support\n\r"
      "               (dBase output only).\n\r"
      "  -v           Verbose output.  Will indicate the QSO number being converted\n\r"
      "               (Command Line only).\n\r"
      "\n\r"
      "Updates and the list of contest codes are published with the README of this program.\n\r",
      stdout);
}

}  // namespace

int RunCommandLine(int argc, const char* const* argv) {
  // "--help" and "--version" as the only argument answer on standard output
  // with status 0 and nothing else, as Unix tools do ("-h" stays as it was).
  if (argc == 2 && argv[1] != nullptr && (argv[1] == kOptionLongHelp || argv[1] == kOptionVersion)) {
    if (argv[1] == kOptionVersion) {
      std::fputs(VersionText().c_str(), stdout);
    } else {
      PrintHelp();
    }
    return kExitSuccess;
  }

  std::fputs("Tarvune v1.63\n\r", stdout);
  std::fputs("Contest log converter\n\r", stdout);
  std::fputs("\n\r", stdout);

  if (argc < 3) {
    if (argc == 2 && EqualsNoCase(argv[1], "-h")) {
      PrintHelp();
    } else {
      std::printf("usage: %s infile outfile [options]\n\r", kProgramName);
      std::printf("\n\rFor a complete list of options type in '%s -h'\n\r", kProgramName);
    }
    return kExitUsage;
  }

  // Names and options are kept whole, whatever their length: nothing is cut
  // to a fixed buffer, so a long path still names the file it was given.
  std::string options;
  for (int i = 3; i < argc; ++i) {
    options += argv[i];
    options += ' ';
  }
  return RunConversion(argv[1], argv[2], options);
}

}  // namespace tarvune
