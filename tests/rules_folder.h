// The contests' rules files of the source tree (contests/), as the tests
// read them.
#pragma once

#include <filesystem>
#include <string>

#include "contest/contest_rules_set.h"

namespace rulesfolder {

// The folder's path.
inline const std::string kContestsDir =
    (std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "contests").lexically_normal().string();

// Its files, loaded once.
inline const tarvune::ContestRulesSet& Installed() {
  static const tarvune::ContestRulesSet set = [] {
    tarvune::ContestRulesSet s;
    s.LoadFolders({kContestsDir});
    return s;
  }();
  return set;
}

}  // namespace rulesfolder
