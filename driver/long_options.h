// The option words of the command line, split into the text the short
// options are searched in and the long options, which are words of their own;
// and the judge of every word, so that a word the program does not know is
// refused rather than passed over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/option_words.h"

namespace tarvune {

struct CommandOptions {
  // The words after the two file names that are no long options, each
  // followed by a blank: what LogFile::ParseOptions and the run search.
  std::string text;
  // The EXT of "--to=EXT" (the last one given); empty when none.
  std::string outputFormat;
  // The first word that is no option the program knows, nor the argument
  // of one (see OptionWords); empty when every word is known.
  std::string unknown;
  // The expression of each --where EXPR (or --where=EXPR), and the lists
  // of --fields=LIST and --sort=LIST (each given again adds to the list).
  std::vector<std::string> where;
  std::string fields, sort;
  // A merge's words (ReadCommandOptions with merge set): the files named,
  // the inputs and last the output; --dedupe and its window's text ("" for
  // the default); the FILE of --new-since=FILE.
  std::vector<std::string> files;
  bool dedupe = false;
  std::string dedupeWindow;
  std::string newSince;
  // The DIR of --rules=DIR (the last one given): a folder of the user's
  // contests' rules files, read after the installed ones; empty when none.
  std::string rules;
  // What is wrong with a long option's argument (--where without its
  // expression, --new-since without its file...), as one message; empty
  // when nothing is.
  std::string problem;
};

// Reads argv[first] to argv[argc - 1]. A word beginning with "--" is a long
// option: "--to=EXT" names the output format; --where takes the next word
// (or its text after '=') as its expression; --fields=LIST and --sort=LIST
// their lists; --help and --version (which answer only as the sole
// argument) and the words of the log commands (--check, --summary,
// --score, --report=FILE.html) are passed over; with merge set, --merge, --dedupe,
// --dedupe=WINDOW and --new-since=FILE too (without it they are a
// problem: they go with --merge); any other is unknown. No long option
// reaches the text, so that no short option is ever found inside one. The
// other words are judged by OptionWords; with merge set, a word that is no
// option (and does not begin with '-', or is "-") names a file.
CommandOptions ReadCommandOptions(int argc, const char* const* argv, int first, bool merge = false);

// Judges the short option words one after the other, as the option text
// holds them (argv words parted at their blanks; an empty word is none).
// Known: -bNumeric, -freq, -qsonum, -tApproach, -v, -h (any case); a word
// that begins with -c (the code after it is checked by the run, which says
// what to give instead of one that is none), and after a -c alone the next
// word unless it begins with '-' (a code written apart, which the run warns
// about); -n followed by its comment, the quoted text that begins with the
// next word (or right after -n) and ends at the next '"' (the rest of the
// option text when none comes); -j with its number, in the same word or the
// next (a conversion passes it over).
class OptionWords {
 public:
  // False when word is no option the program knows nor the argument of the
  // option before it.
  bool Take(std::string_view word);
  // Takes the words of one argument of the command line (parted at its
  // blanks); the first of them that is unknown, or "" when none is.
  std::string_view TakeArgument(std::string_view argument);

 private:
  enum class Expect : uint8_t { kOption, kComment, kCommentEnd, kContestCode, kJobs };
  bool TakeOption(std::string_view word);
  Expect expect_ = Expect::kOption;
};

}  // namespace tarvune

namespace tarvune {

// The commands that read logs without converting them (driver/log_commands.h).
inline constexpr std::string_view kOptionCheck = kReservedLongOptions[0];    // "--check"
inline constexpr std::string_view kOptionSummary = kReservedLongOptions[1];  // "--summary"
inline constexpr std::string_view kOptionReport = kReservedLongOptions[2];   // "--report=FILE.html"
inline constexpr std::string_view kOptionJobs = "-j";                        // "-j N": the workers
// "--score": the score of each log by its contest's rules file.
inline constexpr std::string_view kOptionScore = "--score";
// The contests' rules files (contest/contest_rules_set.h): --contests lists
// the Cabrillo names they know; "--rules=DIR" adds a user's folder of them.
inline constexpr std::string_view kOptionContests = "--contests";
inline constexpr std::string_view kOptionRules = "--rules";  // "--rules=DIR"
// The cross-check of a whole contest (driver/xcheck_run.h): "--xcheck
// LOG...|FOLDER --out=DIR".
inline constexpr std::string_view kOptionXcheck = "--xcheck";
inline constexpr std::string_view kOptionOut = "--out";  // "--out=DIR"
// Choosing and ordering records (logfile/record_filter.h), for conversions
// and merges: "--where EXPR", "--fields=LIST", "--sort=LIST".
inline constexpr std::string_view kOptionWhere = "--where";
inline constexpr std::string_view kOptionFields = "--fields";
inline constexpr std::string_view kOptionSort = "--sort";
// Logbooks into one (driver/log_merge.h): "--merge IN... OUT", "--dedupe"
// or "--dedupe=WINDOW", "--new-since=FILE".
inline constexpr std::string_view kOptionMerge = "--merge";
inline constexpr std::string_view kOptionDedupe = "--dedupe";
inline constexpr std::string_view kOptionNewSince = "--new-since";

// Whether one of the words after the program's name is word.
bool HasWord(int argc, const char* const* argv, std::string_view word);

// Whether the words ask for a merge (--merge).
bool IsMergeCommand(int argc, const char* const* argv);

// The DIR of a "--rules=DIR" word; empty when word is none (or gives no DIR).
std::string_view RulesFolderOf(std::string_view word);

}  // namespace tarvune
