// Reading a contest's rules file (TOML, contests/README.md): the whole file
// is validated as it is read, and every fault is named with its file and
// line. Nothing is thrown: the TOML reader runs without exceptions.
#pragma once

#include "contest/value_lists.h"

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


// The words of the file's vocabulary, as the files write them.
std::string_view ContestModeWord(ContestMode mode);
std::string_view FieldTypeWord(FieldType type);
std::string_view MultKindWord(MultKind kind);
std::string_view RelationWord(Relation relation);

}  // namespace tarvune
