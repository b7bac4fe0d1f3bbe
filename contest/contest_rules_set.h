// Every contest's rules: the files of the installed folder
// (share/tarvune/contests) and of a user's folder (TARVUNE_RULES,
// --rules=DIR), whose files win over the installed ones of the same file
// name; found by Cabrillo name, ADIF CONTEST_ID or -c code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules.h"
#include "contest/contest_rules_file.h"

namespace tarvune {

// The installed rules folder: "contests" in the installed share folder when
// it is there, else the one of the source tree the program was built from;
// "" when neither is.
std::string InstalledRulesFolder();

// The environment variable that names a user's rules folder.
inline constexpr const char* kRulesVariable = "TARVUNE_RULES";

struct NamedRules {
  const ContestRules* contest = nullptr;
  const ContestName* name = nullptr;  // the name found (nullptr when found by code)
};

class ContestRulesSet {
 public:
  // Loads the *.toml files of the folders, in their order: a file of the
  // same file name as one of an earlier folder replaces it. Within a folder
  // the files load in the order of their names. A folder that cannot be
  // read is a problem; an empty name is skipped.
  void LoadFolders(const std::vector<std::string>& folders);
  // Loads one file; false when it did not validate (see Problems()).
  bool LoadFile(const std::string& path);

  // Case-insensitive, aliases too.
  NamedRules FindByCabrillo(std::string_view name) const;
  // Exact, as ADIF's enumeration writes it (case ignored).
  NamedRules FindByAdif(std::string_view id) const;
  // A -c code exactly (case-sensitive, as the command line takes it).
  const ContestRules* FindByCode(std::string_view code) const;
  // A name as the command line's -c gives it: a Cabrillo name (or alias),
  // else an ADIF CONTEST_ID, case ignored; a '-' stands for a blank of a
  // name written with blanks ("RAC-CANADA-DAY" for "RAC CANADA DAY").
  NamedRules FindByName(std::string_view word) const;

  const std::vector<ContestRules>& Contests() const { return contests_; }
  // The files that did not load, and names claimed by two files.
  const std::vector<RulesProblem>& Problems() const { return problems_; }

 private:
  void Add(ContestRules rules);

  std::vector<ContestRules> contests_;
  std::vector<RulesProblem> problems_;
};

// The word of the -c option of a command line's options ("-cRDXC" or
// "-c RDXC"): "" when there is none.
std::string_view ContestOptionWord(std::string_view options);

// The folders the program reads rules from: the installed one, then the
// user's of TARVUNE_RULES, then userFolder (--rules=DIR) when given.
std::vector<std::string> RulesFolders(std::string_view userFolder);

// Whether a station of the country list's designator ("W", "VE", "KH6")
// is of the kind: W/VE (the 48 states, DC and Canada), the USA (KH6 and KL7
// too), Canada, DX (not W/VE). false for the other kinds.
bool DesignatorIsOf(StationKind kind, std::string_view designator);

class CtyFile;

// The exchange blocks a station of the call may send, in the file's order:
// each whose `by` may hold for it, up to the first that holds by what the
// call's country tells (W/VE, the USA, Canada, DX, a continent, a country,
// a group, /MM). A block whose `by` only the exchange shows (home, member,
// island...) stays one that may hold. Every block when the call or its
// country is not known (countries null or empty).
std::vector<const ExchangeRule*> ExchangesOfStation(const ContestRules& rules, std::string_view call,
                                                    const CtyFile* countries);

}  // namespace tarvune
