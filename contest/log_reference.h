// What the check, the summary and the score share: the opened log they are
// given, the reference tables and contest rules every log of a run reads,
// and the reading of an exchange word as the typed field a contest's rules
// file puts there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules_set.h"
#include "logfile/field_list.h"
#include "logfile/log_file.h"
#include "refdata/area_file.h"
#include "refdata/cty_csv.h"
#include "refdata/cty_file.h"
#include "refdata/master_scp.h"

namespace tarvune {

struct OpenedLog {
  std::unique_ptr<LogFile> log;  // nullptr when it could not be opened
  int type = 0;                  // the input type found from its content
  std::string problem;           // why not: a phrase for "NAME: ..." (no line end)
  bool noFormat = false;         // its content fits no log format (a README beside the logs)
};

// How a run opens a log: finds its format from its content, opens it and
// reads the option words (a -c code for a log that names no contest),
// printing nothing; standard input ("-") is opened as its copy
// (StandardInputCopy). The check, the summary and the score read their
// logs through it, and the format table that makes the readers stays with
// the runs, which give the one they use.
using LogOpener = OpenedLog (*)(const std::string& name, const std::string& options);

// The tables of a run, loaded once before the workers start and only read
// by them.
struct LogReference {
  std::shared_ptr<const CtyFile> countries;  // empty table when no list is found
  std::shared_ptr<const AreaFile> areas;     // stsec.dat, empty when missing
  MasterScp masterScp;                       // empty when there is no MASTER.SCP
  CtyCsv dxcc;                               // empty when there is no cty.csv
  ContestRulesSet contests;                  // the contests' rules files (RulesFolders)

  // Reads them from where the program finds them (the working directory
  // first; the rules from the installed folder, TARVUNE_RULES and
  // rulesFolder, the --rules=DIR of the command line), and keeps the
  // readers' own tables loaded for the whole run.
  static std::shared_ptr<const LogReference> Load(std::string_view rulesFolder = {});
};

// The rules of a Cabrillo CONTEST name, as a file names it (an alias too,
// letter case ignored), or as it is written with blanks for its '-' ("WAE
// CW", the way one sponsor's upload rewrites the names of its contest).
NamedRules FindCabrilloContest(const ContestRulesSet& set, std::string_view name);
// The rules file of a contest of the classic numbering, by its -c code;
// nullptr for none.
const ContestRules* RulesOfContest(const ContestRulesSet& set, ContestId contest);

// Whether a station is of the kind a rule names, from its call and its
// country (nullptr when the country file has none): yes, no, or not to be
// known from these (a club's member, an HQ station, a continent the
// country file does not give).
enum class Holds : uint8_t { kNo, kYes, kUnknown };
// Whether the call and its country can tell a station of the kind (a
// country, a continent, W/VE) or never (a member, an HQ station).
bool KnownFromCall(StationKind kind);
Holds StationHolds(const StationClass& kind, std::string_view call, const CountryEntry* country,
                   const ContestRules& rules);

// An exchange word read as the field a contest's rules put there: by the
// one reading of its kind (logfile/value_reading.h), by the values of its
// list where the rules or the program give them, else by the state and
// section file (areas, when it is loaded) for states, provinces and
// sections.
bool ExchangeWordValid(const ExchangeField& field, std::string_view word, const ContestRules& rules,
                       const AreaFile* areas);
// What the field holds, as a problem says it after "is no": "CQ zone
// (1-40)", "state of the list us-states-48", "section or state of stsec.dat".
std::string ExchangeFieldWhat(const ExchangeField& field, const ContestRules& rules, const AreaFile* areas);
// The field's kind in a word or two: "CQ zone", "serial number", "state".
std::string_view FieldNoun(FieldType type);

}  // namespace tarvune
