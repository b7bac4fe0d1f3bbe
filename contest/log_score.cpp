/*
 * Reads a log record by record, gives each to the contest's scorer and appends either the score
 * text or one line saying why there is none. The contest is settled at the first readable QSO, so
 * lines refused before it wait in a list until the scorer has begun. The scorer, record, line
 * reader and score are reused from log to log, so one object scores one log at a time.
 */
#include "contest/log_score.h"

#include <vector>

#include "logfile/format_types.h"
#include "logfile/read_problem.h"

namespace tarvune {

LogScorer::LogScorer(const LogReference& reference, LogOpener open)
    : open_(open), scorer_(reference.countries, reference.areas) {
  record_.Clear();
}

bool LogScorer::Score(const std::string& name, const std::string& options, const ContestRulesSet& rules,
                      std::string& text) {
  const std::string_view shown = MessageName(name);
  OpenedLog opened = open_(name, options);
  if (!opened.log) {
    text.append(shown).append(": ").append(opened.problem).append("\n");
    return false;
  }
  LogFile& log = *opened.log;
  const bool cabrillo = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
  const bool lines = cabrillo && lines_.Open(name);
  QsoRecord& q = record_;
  q.Clear();
  ContestScore& score = score_;
  score.contest.clear();
  score.problem.clear();
  bool begun = false;
  struct Refusal {
    uint64_t line, record;
    std::string why;
  };
  std::vector<Refusal> early;  // lines refused before the first QSO (the contest is not known yet)
  std::string problem;
  uint64_t record = 0;
  auto begin = [&](const QsoRecord* first) {
    const NamedRules named = FindLogContest(rules, log.header, first, options, score.contest);
    if (named.contest == nullptr) return false;
    QsoRecord none;
    none.Clear();
    scorer_.Begin(*named.contest, named.name, log.header, first != nullptr ? *first : none, score);
    for (const Refusal& r : early) scorer_.Refused(r.line, r.record, r.why);
    begun = true;
    return true;
  };
  bool known = true;
  for (;;) {
    const int got = log.ReadQso(q);
    if (!got && log.AtEnd()) break;
    ++record;
    uint64_t line = 0;
    std::string_view lineText;
    // The line reader steps once for each record, refused ones too; skipping it for a refusal
    // would put later QSOs on the wrong lines.
    if (lines) lines_.NextQso(line, lineText);
    else line = log.LineOfLastRecord();
    if (!got) {
      const std::string why = log.problem.IsSet() ? log.problem.Reason() : std::string();
      // Only Cabrillo and ADIF go on past a refused record, and only while the log is not bad();
      // otherwise the loop ends with a problem and no score.
      if (!log.bad() && (cabrillo || opened.type == kTypeAdif)) {
        if (begun) scorer_.Refused(line, record, why);
        else early.push_back(Refusal{line, record, why});
        log.problem.Clear();
        continue;
      }
      problem = log.problem.IsSet() ? log.problem.Line(name) : "a record could not be read";
      break;
    }
    if (!begun && !begin(&q)) {
      known = false;
      break;
    }
    scorer_.Add(q, line, record);
  }
  // With no readable QSO the scorer still begins, on a cleared record, so that the waiting
  // refusals reach it.
  if (known && !begun && problem.empty()) known = begin(nullptr);
  lines_.Close();
  log.Close();
  if (!known) {
    text.append(shown).append(": ");
    if (score.contest.empty())
      text.append("the log names no contest: give its -c code (dtarvune --contests lists the contests the rules files know)");
    else
      text.append("no rules file for the contest \"").append(score.contest).append("\" (dtarvune --contests lists the contests the rules files know)");
    text.append("\n");
    return false;
  }
  if (!problem.empty()) {
    text.append(shown).append(": ").append(problem).append("\n");
    return false;
  }
  scorer_.Finish(log.header);
  text.append(ScoreText(shown, score));
  return true;
}

}  // namespace tarvune
