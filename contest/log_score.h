// The score of one log file: its records read through the run's opener
// and given to the contest's scorer (contest/contest_score.h), the lines of
// a Cabrillo log numbered by its own reading of them, and the text that
// --score prints.
#pragma once

#include <string>

#include "contest/cab_lines.h"
#include "contest/contest_rules_set.h"
#include "contest/contest_score.h"
#include "contest/log_reference.h"
#include "logfile/qso_record.h"

namespace tarvune {

// One worker's scorer, with the record and the line reader it reuses.
class LogScorer {
 public:
  // open: how the run opens a log of any format (LogOpener).
  LogScorer(const LogReference& reference, LogOpener open);

  // Scores one log by its contest's rules file; its lines appended to text.
  // False when it is not scored (it cannot be read, or its contest has no
  // rules file).
  bool Score(const std::string& name, const std::string& options, const ContestRulesSet& rules, std::string& text);

 private:
  LogOpener open_;
  ContestScorer scorer_;
  QsoRecord record_;
  CabLines lines_;
  ContestScore score_;  // reused: the lines of the QSOs that count nothing keep their room
};

}  // namespace tarvune
