#include "driver/command_line.h"

#include <cstdio>
#include <string>

#include "driver/contest_option.h"
#include "driver/conversion_run.h"
#include "driver/log_commands.h"
#include "driver/xcheck_run.h"
#include "driver/log_merge.h"
#include "driver/long_options.h"
#include "driver/run_steps.h"
#include "driver/version_text.h"
#include "logfile/contests.h"
#include "logfile/option_words.h"
#include "logfile/record_filter.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr const char* kProgramName = "dtarvune";

// The console's lines end in LF CR, as every other message of the program.
void PrintHelp() {
  for (char c : HelpText()) {
    std::putchar(c);
    if (c == '\n') std::putchar('\r');
  }
}

void PrintBanner() {
  std::fputs("Tarvune v1.63\n\r", stdout);
  std::fputs("Contest log converter\n\r", stdout);
  std::fputs("\n\r", stdout);
}

// A command line the run cannot take: the message, and where the options
// are listed.
int RefuseCommandLine(const std::string& message) {
  std::printf("%s\n\r", message.c_str());
  std::printf("For a complete list of options type in '%s -h'\n\r", kProgramName);
  return kExitUsage;
}

// What the words say wrong, before any file is opened: an unknown word,
// a long option's missing argument, a bad --where, --fields or --sort
// (read into choices); "" when nothing.
std::string CommandLineProblem(const CommandOptions& options, RecordChoices& choices) {
  if (!options.unknown.empty()) return "Unknown option \"" + options.unknown + "\"";
  if (!options.problem.empty()) return options.problem;
  for (const std::string& expression : options.where)
    if (std::string why = choices.where.Parse(expression); !why.empty()) return why;
  if (!options.fields.empty())
    if (std::string why = choices.fields.Parse(options.fields); !why.empty()) return why;
  if (!options.sort.empty())
    if (std::string why = choices.sort.Parse(options.sort); !why.empty()) return why;
  return {};
}

int RunMergeCommand(int argc, const char* const* argv) {
  const CommandOptions options = ReadCommandOptions(argc, argv, 1, true);
  // With "-" as the output the merged log goes to standard output, and
  // every message to standard error.
  if (options.files.size() >= 2 && options.files.back() == "-") SendConsoleToStandardError();
  PrintBanner();
  RecordChoices choices;
  if (const std::string problem = CommandLineProblem(options, choices); !problem.empty())
    return RefuseCommandLine(problem);
  if (options.files.size() < 2)
    return RefuseCommandLine("--merge: give the logs and then the output: " + std::string(kProgramName) +
                             " --merge IN... OUT [--dedupe[=WINDOW]] [--new-since=FILE]");
  // A contest named by its Cabrillo or ADIF name (of the program's own or
  // of a rules file) is the merge's as its code, as in a conversion.
  ConversionRules rules(options.rules);
  MergeRequest request;
  request.inputs.assign(options.files.begin(), options.files.end() - 1);
  request.output = options.files.back();
  request.outputFormat = options.outputFormat;
  request.options = WithContestCode(options.text, request.nameMode, rules);
  request.dedupe = options.dedupe;
  request.newSince = options.newSince;
  if (!options.dedupeWindow.empty() && !ReadDedupeWindow(options.dedupeWindow, request.window))
    return RefuseCommandLine("--dedupe=" + options.dedupeWindow +
                             ": the window is a number and its unit: 90s, 2m, 1h");
  return RunMerge(request, choices, rules);
}

}  // namespace

std::string HelpText() {
  std::string text = "usage: ";
  text.append(kProgramName).append(" infile outfile [options]\n\n");
  text.append(
      "The input's format is found from its content, whatever its name. \"-\" as\n"
      "infile reads standard input; \"-\" as outfile writes standard output in the\n"
      "format --to names (messages then go to standard error). A refusal is\n"
      "followed by a line that says what was refused and where.\n\n");
  text.append(
      "  -bNumeric    Output the BAND field in meters (dBase output only).\n"
      "  -c<contest>  Indicate the contest type for logs that do not contain header\n"
      "               information (ARRL .log): one of the codes below.  With a\n"
      "               general log it sets the contest of the QSOs that name none.\n"
      "  -freq        Add new output field which contains the exact frequency, in MHz\n"
      "               (dBase output only).\n"
      "  -h           Displays this list of options (Command Line only).\n"
      "  -n \"Comment\" Indicate string to be placed in notes field, if applicable.\n"
      "  -qsonum      Add field which sequentially numbers QSO's (dBase output only).\n"
      "  -tApproach   Append 'TM9' to TIME field for Approach support\n"
      "               (dBase output only).\n"
      "  -v           Verbose output.  Will indicate the QSO number being converted\n"
      "               (Command Line only).\n"
      "  --to=EXT     The output's format by its extension (e.g. --to=adi): needed\n"
      "               for outfile \"-\"; decides over outfile's extension.\n"
      "  --where EXPR Only the QSOs whose fields meet EXPR: comparisons joined with\n"
      "               \"and\", e.g. \"band=20m and mode=CW,SSB and qso_date>=20240101\"\n"
      "               (= != < <= > >=, and ~ for a regular expression: call~^DL).\n"
      "  --fields=LIST  Only these fields in each QSO (outputs of fields): CALL,QSO_DATE,...\n"
      "  --sort=LIST  The QSOs in the order of these fields' values: QSO_DATE,TIME_ON.\n"
      "\n"
      "dtarvune --merge IN... OUT [--dedupe[=WINDOW]] [--new-since=FILE] [options]\n"
      "  --merge      The logs IN..., of any formats, into one, in time order.\n"
      "  --dedupe     The records of one QSO (one call, band and mode group, times\n"
      "               within 30 minutes, or WINDOW: 90s, 2m, 1h) become one record\n"
      "               with the fields of all; the first log's value wins a conflict.\n"
      "  --new-since=FILE  Only the QSOs that FILE (a log uploaded before) lacks.\n"
      "\n"
      "dtarvune --check|--summary|--score|--report=FILE.html [-j N] [-c<contest>]\n"
      "         [--rules=DIR] LOG...\n"
      "  --check      Check each log as a sponsor's robot would: a line a problem\n"
      "               (FILE:LINE: error|warning|note CODE: what), then a line of\n"
      "               counts a log, then the totals. Exit status 2 when a log has\n"
      "               an error (what a robot rejects). Writes no file.\n"
      "  --summary    QSOs by band and mode, dupes, unique calls, DXCC entities,\n"
      "               zones, continents, operating time, best rates, QSOs per hour.\n"
      "  --report=FILE.html  The summary as one HTML page with a chart.\n"
      "  --score      Each log's score by its contest's rules file: a line of the\n"
      "               score, QSOs, points and multipliers (and the log's claim),\n"
      "               a table by band and mode, each QSO that counts nothing and why.\n"
      "  -j N         N logs at once (default: every processor); the output is the\n"
      "               same for every N.\n"
      "\n"
      "dtarvune --xcheck LOG...|FOLDER --out=DIR [-j N] [-c<contest>] [--rules=DIR]\n"
      "  --xcheck     Cross-check a whole contest: each QSO looked up in the other\n"
      "               station's log (ok, dupe, nil, bust, bad-exchange, unique,\n"
      "               no-log, other-bust, out-of-period, x-qso), the penalties and\n"
      "               the checked score by the rules file; the new folder DIR gets\n"
      "               CALL.txt for each log, qsos.csv, results.csv, results.html.\n"
      "\n"
      "dtarvune --contests [--rules=DIR]\n"
      "  --contests   The Cabrillo CONTEST names the contests' rules files know, by\n"
      "               name: the name, its file, its modes. --rules=DIR (or the\n"
      "               variable TARVUNE_RULES) adds a folder of one's own files.\n"
      "\n"
      "Contest codes for -c (upper case, right after -c, e.g. -cCQWW):\n");
  // The codes of the contest table, as many to a line as fit in 79 columns.
  text.push_back(' ');
  std::size_t column = 1;
  for (ContestId id = 1; id <= kContestCount; ++id) {
    const std::string_view code = kContests[id].code;
    if (column + 1 + code.size() > 79) {
      text.append("\n ");
      column = 1;
    }
    text.push_back(' ');
    text.append(code);
    column += 1 + code.size();
  }
  text.append("\n\n");
  text.append(
      "A log that names no contest (an ADIF logbook, a Cabrillo log without CONTEST)\n"
      "is a general log: it converts without -c into every output that takes one; an\n"
      "output that needs a contest says which -c codes it takes.  The last line names\n"
      "each field an output had no place for, or changed to fit, with its QSO count.\n\n");
  text.append("The README (README.md) describes each contest code, the formats and the options.\n");
  return text;
}

int RunCommandLine(int argc, const char* const* argv) {
  // "--help" and "--version" as the only argument answer on standard output
  // with status 0 and nothing else, in lines ended as Unix tools end them
  // ("-h" stays as it was).
  if (argc == 2 && argv[1] != nullptr && (argv[1] == kOptionLongHelp || argv[1] == kOptionVersion)) {
    std::fputs((argv[1] == kOptionVersion ? VersionText() : HelpText()).c_str(), stdout);
    return kExitSuccess;
  }
  // --check, --summary and --report print only their own lines, as Unix
  // tools do, so that a sponsor's scripts can read them.
  if (IsCrossCheckCommand(argc, argv)) return RunCrossCheckCommand(argc, argv);
  if (IsLogCommand(argc, argv)) return RunLogCommand(argc, argv);
  if (IsContestsCommand(argc, argv)) return RunContestsCommand(argc, argv);
  if (IsMergeCommand(argc, argv)) return RunMergeCommand(argc, argv);

  PrintBanner();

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
  const CommandOptions options = ReadCommandOptions(argc, argv, 3);
  // A word the program does not know, or a bad --where, is refused before
  // any file is opened, so that a mistyped option never goes unnoticed.
  RecordChoices choices;
  if (const std::string problem = CommandLineProblem(options, choices); !problem.empty())
    return RefuseCommandLine(problem);
  return RunConversion(argv[1], argv[2], options.text, options.outputFormat, choices.Empty() ? nullptr : &choices,
                       options.rules);
}

}  // namespace tarvune
