// What the "-c" word of the options says, for the messages of a run whose
// contest is missing or whose "-c" word names no contest.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contest/contest_rules_set.h"
#include "logfile/log_file.h"

namespace tarvune {

// The word of the options' "-c": the text right after it up to a blank, or
// the next word when "-c" stands alone ("-c ARRL-RTTY"); "" when the
// options have no "-c" (the first "-c" in them, as LogFile::ParseOptions
// finds it).
std::string_view ContestWord(std::string_view options);

// Whether the options' "-c" is followed by one of the program's codes, as
// LogFile::ParseOptions takes it (a code's letters at its start: "-cCQWW").
bool ContestWordIsCode(std::string_view options);

// The contest of the rules files a "-c" word that is no code names: one of
// their Cabrillo names or spellings (case ignored, a blank as '-'), or an
// ADIF CONTEST_ID; none found when it is neither.
NamedRules RulesOfContestWord(const ContestRulesSet& rules, std::string_view word);

// The classic mode number of a rules file's mode; kNoMode for FT8, FT4
// and the other digital modes, which have none.
ModeNumber ModeOfContestMode(ContestMode mode);

// The program's own contest a file's name stands for (ContestForCode of
// one of its -c codes), kNoContest for a contest known only from its file.
ContestId ContestOfRules(const ContestRules& rules);

// The contests' rules files a conversion reads (RulesFolders: the
// installed folder's, then TARVUNE_RULES's, then the user's folder), read
// at their first use: most conversions need none.
class ConversionRules {
 public:
  // userFolder: a folder of the user's read after those (--rules=DIR).
  explicit ConversionRules(std::string userFolder = {}) : userFolder_(std::move(userFolder)) {}
  const ContestRulesSet& Get();

 private:
  std::string userFolder_;
  std::optional<ContestRulesSet> set_;
};

// Options whose "-c" word names one of the program's own contests by its
// Cabrillo or ADIF name ("-cCQ-WW-CW", "-c ARRL-SS-SSB"), or by a name of
// its rules file ("-cNCCC-CQP"): the options with the contest's code in
// place of the word ("-cCQWW"), so that every step takes it as the code,
// and in mode the mode the name says (kNoMode for none). Other options come
// back as they are.
std::string WithContestCode(std::string_view options, ModeNumber& mode, ConversionRules& rules);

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

// For --check: the warning line (without its line end) about a "-c" word
// that is neither one of the program's codes nor a name of the rules files,
// said once for the run; a log that names no contest is then checked as a
// general log, as a conversion converts it. Empty for no "-c", a code or a
// name of the files.
std::string CheckContestWordWarning(std::string_view options, const ContestRulesSet& rules);

// The warning line (without its line end) for a "-c" word that names a
// contest of the rules files to an output that does not write by them (all
// but Cabrillo 3.0, which does not for a Cabrillo log: cabrilloLog): the
// log's own contest is used, or (logNamesContest false) it is converted as
// a general log.
std::string RulesContestWarning(std::string_view word, bool logNamesContest, bool cabrilloLog);

// The warning line (without its line end) of the options' "-c" word for an
// opened input (logNamesContest: its own header names a contest, before
// the options are read): RulesContestWarning for a name of the rules files
// (none when a Cabrillo 3.0 output, toCabrillo3, writes it for a log that
// is no Cabrillo log), else UnknownContestWarning or GeneralLogWarning;
// empty when there is nothing to say.
std::string ContestWordWarning(std::string_view options, const LogFile& input, bool logNamesContest, bool toCabrillo3,
                               ConversionRules& rules);

}  // namespace tarvune
