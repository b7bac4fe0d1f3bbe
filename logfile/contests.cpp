#include "logfile/contests.h"

namespace tarvune {

ContestId ContestForCode(std::string_view text) {
  for (int id = 1; id <= kContestCount; ++id)
    if (text.starts_with(kContests[id].code)) return static_cast<ContestId>(id);
  return 0;
}

}  // namespace tarvune
