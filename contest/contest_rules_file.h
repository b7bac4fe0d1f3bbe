// Reading a contest's rules file (TOML, contests/README.md): the whole file
// is validated as it is read, and every fault is named with its file and
// line. Nothing is thrown: the TOML reader runs without exceptions.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules.h"

namespace tarvune {

struct RulesProblem {
  std::string file;
  int line = 0;
  std::string what;
  // "file:line: what".
  std::string Text() const;
};

// Reads the rules from text, as the file `fileName` (the name the problems
// give). Returns the rules when the file is valid; otherwise nothing, and
// every fault found is added to problems.
std::optional<ContestRules> ReadContestRules(std::string_view text, const std::string& fileName,
                                             std::vector<RulesProblem>& problems);

// Reads the file at path (its problems name the path).
std::optional<ContestRules> LoadContestRulesFile(const std::string& path, std::vector<RulesProblem>& problems);

// The values of one of the program's own lists (us-states, us-states-48,
// ve-provinces, arrl-sections), upper case; none for a list whose values
// the program does not have (xe-states) or a name that is none of them.
std::span<const std::string_view> BuiltInListValues(std::string_view name);

// The words of the file's vocabulary, as the files write them.
std::string_view ContestModeWord(ContestMode mode);
std::string_view FieldTypeWord(FieldType type);
std::string_view MultKindWord(MultKind kind);
std::string_view RelationWord(Relation relation);

}  // namespace tarvune
