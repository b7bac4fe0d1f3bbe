/*
 * Runs the commands that read logs without converting them, and the one that lists the contests of
 * the rules files. The command line becomes one LogCommand, whose problem text must be empty
 * before its other fields count. Reference tables and rules are then loaded once and shared, while
 * a worker keeps its own checker, scorer and summarizer. The worker fills a LogResult, and the
 * print step writes it out and adds it to the totals, from which the exit status is settled after
 * the last log.
 */
#include "driver/log_commands.h"

#include <algorithm>
#include <cstdio>
#include <ios>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules_set.h"
#include "contest/contest_score.h"
#include "contest/html_report.h"
#include "contest/log_check.h"
#include "contest/log_score.h"
#include "contest/log_summary.h"
#include "driver/contest_option.h"
#include "driver/conversion_run.h"
#include "driver/log_open.h"
#include "driver/long_options.h"
#include "driver/parallel_logs.h"
#include "logfile/format_types.h"
#include "logfile/option_words.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

struct LogCommand {
  bool check = false;
  bool summary = false;
  bool score = false;
  std::string report;  // the page to write, "" for none
  unsigned jobs = 0;   // 0: every processor
  std::string options;
  std::string rules;  // --rules=DIR
  std::vector<std::string> logs;
  std::string problem;  // a word the command cannot take
};

// Sorts the words into a LogCommand and stops at the first one it cannot take, so the fields may
// be half filled when problem is set. The order of the tests matters: a --report= or --rules= word
// must be tried before the general test for a long option, which refuses whatever reaches it.
LogCommand ReadLogCommand(int argc, const char* const* argv) {
  LogCommand c;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word == kOptionCheck) {
      c.check = true;
    } else if (word == kOptionSummary) {
      c.summary = true;
    } else if (word == kOptionScore) {
      c.score = true;
    } else if (word.starts_with(kOptionReport) && word.size() > kOptionReport.size() + 1 && word[kOptionReport.size()] == '=') {
      c.report = word.substr(kOptionReport.size() + 1);
    } else if (const int jobs = ReadJobsWord(argc, argv, i, c.jobs); jobs != 0) {
      if (jobs < 0) {
        c.problem = kJobsProblem;
        return c;
      }
    } else if (!RulesFolderOf(word).empty()) {
      c.rules = RulesFolderOf(word);  // the rules files: read by the commands that use them
    } else if (word == kOptionReport || word == std::string(kOptionReport) + "=") {
      c.problem = "--report needs the page's file name: --report=FILE.html";
      return c;
    } else if (word.starts_with(kLongOptionStart)) {
      c.problem = std::string(word) + ": no option of --check, --summary, --score or --report has that name";
      return c;
    } else if (word.size() > 1 && word[0] == '-') {
      // The word is tried on a fresh OptionWords to see whether it would be understood; a
      // non-empty answer is the part that was not. A lone "-" fails the length test above and goes
      // on to the logs.
      if (const std::string_view unknown = OptionWords().TakeArgument(word); !unknown.empty()) {
        c.problem = "Unknown option \"" + std::string(unknown) + "\"";
        return c;
      }
      // The blank parts the word from the next one: -cA and -cB would be kept as "-cA -cB ".
      c.options.append(word).push_back(' ');  // a -c code, as a conversion takes it
    } else {
      c.logs.emplace_back(word);
    }
  }
  // Reached only when no word was refused, so this never replaces an earlier problem.
  if (c.logs.empty()) c.problem = "no log named: give the logs after the option";
  return c;
}

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The modes of a name, as its file writes them, parted by commas.
std::string ModesText(const ContestRules& contest, const ContestName& name) {
  // Modes given for the name itself win; the contest's stand in when the name has none. The comma
  // goes before a mode once some text is there, so one mode alone gets none.
  std::string text;
  for (ContestMode mode : name.modes.empty() ? contest.modes : name.modes)
    text.append(text.empty() ? "" : ",").append(ContestModeWord(mode));
  return text;
}

}  // namespace

bool IsContestsCommand(int argc, const char* const* argv) { return HasWord(argc, argv, kOptionContests); }

int RunContestsCommand(int argc, const char* const* argv) {
  std::string userFolder;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word == kOptionContests) continue;
    if (const std::string_view folder = RulesFolderOf(word); !folder.empty()) {
      userFolder = folder;
      continue;
    }
    std::fprintf(stdout, "dtarvune: %s: --contests takes only --rules=DIR\nusage: dtarvune --contests [--rules=DIR]\n",
                 std::string(word).c_str());
    return kExitUsage;
  }
  ContestRulesSet set;
  set.LoadFolders(RulesFolders(userFolder));

  // One line a Cabrillo name (aliases too), sorted by name, letter case ignored.
  struct Line {
    std::string key, text;
  };
  std::vector<Line> lines;
  std::size_t names = 0;
  for (const ContestRules& contest : set.Contests())
    for (const ContestName& name : contest.names) {
      if (name.cabrillo.empty()) continue;  // a contest known by its ADIF CONTEST_ID alone
      // Pointers into the set's own strings, the main name first. The test below compares
      // addresses, not text, to tell an alias from the main name, so the set must stay unchanged
      // during these loops.
      std::vector<const std::string*> spellings{&name.cabrillo};
      for (const std::string& alias : name.aliases) spellings.push_back(&alias);
      for (const std::string* spelling : spellings) {
        TextLine line;
        line.AppendAtLeast(*spelling, 24).Append(' ').Append(contest.file).Append(' ').Append(ModesText(contest, name));
        if (spelling != &name.cabrillo) line.Append(" (another spelling of ").Append(name.cabrillo).Append(')');
        line.Append('\n');
        std::string key = *spelling;
        for (char& ch : key) ch = UpperAscii(ch);
        lines.push_back({std::move(key), line.str()});
        ++names;
      }
    }
  // Stable, so names that differ in letter case alone keep the order in which the set gave them.
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.key < b.key; });
  for (const Line& line : lines) Print(line.text);
  std::vector<std::string> failed;
  for (const RulesProblem& problem : set.Problems()) {
    Print(problem.Text());
    Print("\n");
    // A file with three problems prints three lines but counts once among the files not loaded.
    if (std::find(failed.begin(), failed.end(), problem.file) == failed.end()) failed.push_back(problem.file);
  }
  TextLine total;
  // Aliases are counted as names too: a contest with one name and two aliases adds 3 names but one
  // file.
  total.AppendNumber(static_cast<long>(names)).Append(" Cabrillo names in ").AppendNumber(static_cast<long>(set.Contests().size()));
  total.Append(set.Contests().size() == 1 ? " file" : " files");
  if (!failed.empty()) total.Append("; ").AppendNumber(static_cast<long>(failed.size())).Append(failed.size() == 1 ? " file" : " files").Append(" not loaded");
  total.Append('\n');
  Print(total.str());
  return failed.empty() ? kExitSuccess : kExitFailure;
}

// A bare --report, or a word that merely begins with it, also counts, so that RunLogCommand gets
// to answer it with its own message.
bool IsLogCommand(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word == kOptionCheck || word == kOptionSummary || word == kOptionScore || word.starts_with(kOptionReport)) return true;
  }
  return false;
}

int RunLogCommand(int argc, const char* const* argv) {
  const LogCommand c = ReadLogCommand(argc, argv);
  if (!c.problem.empty()) {
    std::fprintf(stdout, "dtarvune: %s\nusage: dtarvune --check|--summary|--score|--report=FILE.html [-j N] [-cCONTEST] LOG...\n",
                 c.problem.c_str());
    return kExitUsage;
  }
  std::FILE* report = nullptr;
  if (!c.report.empty()) {
    // A new file only: an existing one is never written over.
    report = std::fopen(c.report.c_str(), "wx");
    // Created before a log is read, so an unusable name costs no work. The "x" in the mode makes
    // fopen itself fail when the file exists, with no gap between a test and the creation.
    if (report == nullptr) {
      std::fprintf(stdout, "%s: the report could not be created (a file of that name exists, or the folder cannot be written)\n",
                   c.report.c_str());
      return kExitFailure;
    }
    std::fputs(HtmlReportStart().c_str(), report);
  }
  // The report is built from summaries, so it turns them on even without --summary; the summary's
  // text lines then stay out, but its totals line is still printed.
  const bool summarize = c.summary || report != nullptr;
  const unsigned jobs = c.jobs != 0 ? c.jobs : DefaultJobs();
  const std::shared_ptr<const LogReference> reference = LogReference::Load(c.rules);
  if (c.check)
    if (const std::string warning = CheckContestWordWarning(c.options, reference->contests); !warning.empty())
      Print(warning + "\n");

  // Each worker's own checker and summarizer, made when it first needs one.
  std::vector<std::unique_ptr<LogChecker>> checkers(jobs);
  // Indexed by worker number, which must be below jobs. A slot belongs to one worker, so making
  // and resetting the objects takes no lock.
  std::vector<std::unique_ptr<LogSummarizer>> summarizers(jobs);
  std::vector<std::unique_ptr<LogScorer>> scorers(jobs);
  // The contests' rules, read once for every worker, when a command scores.
  std::shared_ptr<ContestRulesSet> rules;
  // With --check alone rules stays null; workOn uses it under the same two conditions.
  if (c.score || summarize) {
    rules = std::make_shared<ContestRulesSet>();
    rules->LoadFolders(RulesFolders(c.rules));
  }
  uint64_t scored = 0;
  bool unscored = false;
  CheckCounts checkTotals;
  uint64_t logs = 0, qsos = 0, dupes = 0;
  bool unreadable = false;

  // What a worker gives the printer for one log.
  struct LogResult {
    std::string text;  // the check's and the summary's lines
    std::string html;  // the report's section
    CheckCounts counts;
    uint64_t qsos = 0, dupes = 0;
    bool unreadable = false;
    bool unscored = false;
  };
  // Runs the wanted steps on log i in the order check, score, summary, handing them the same
  // r.text. It may throw half way, which is why work wraps it.
  auto workOn = [&](std::size_t i, unsigned worker, LogResult& r) {
    const std::string& name = c.logs[i];
    if (c.check) {
      if (!checkers[worker]) checkers[worker] = std::make_unique<LogChecker>(reference, OpenLogQuietly);
      r.counts = checkers[worker]->Check(name, c.options, r.text);
    }
    if (c.score) {
      if (!scorers[worker]) scorers[worker] = std::make_unique<LogScorer>(*reference, OpenLogQuietly);
      r.unscored = !scorers[worker]->Score(name, c.options, *rules, r.text);
    }
    if (summarize) {
      if (!summarizers[worker]) summarizers[worker] = std::make_unique<LogSummarizer>(reference, OpenLogQuietly, rules);
      LogSummary summary;
      summarizers[worker]->Summarize(name, c.options, summary);
      if (c.summary) r.text.append(SummaryText(summary));
      if (report != nullptr) r.html = HtmlReportSection(summary);
      r.qsos = summary.qsos;
      r.dupes = summary.dupes;
      r.unreadable = !summary.problem.empty();
    }
  };
  // A worker's thread ends on no exception: a log that a reader cannot read
  // in the memory there is (or whose file the system refuses to read) is
  // that log's error, and the run goes on with the next.
  auto work = [&](std::size_t i, unsigned worker, LogResult& r) {
    // Everything is set back first: workOn appends to the text, so a result used before for
    // another log would otherwise carry its lines over.
    r.text.clear();
    r.html.clear();
    r.counts = CheckCounts{};
    r.qsos = r.dupes = 0;
    r.unreadable = false;
    r.unscored = false;
    std::string why;
    try {
      workOn(i, worker, r);
      return;
    } catch (const std::bad_alloc&) {
      why = "out of memory";
    } catch (const std::ios_base::failure&) {
      why = "the system could not read the file";
    }
    // The worker's checker and summarizer may be half way through a log.
    checkers[worker].reset();
    summarizers[worker].reset();
    scorers[worker].reset();
    // Replaces whatever the steps had written before the failure, so the log shows this one line
    // and no half result. Its counts below make it one log with one error, which turns the exit
    // status of --check to failure.
    r.text = std::string(MessageName(c.logs[i])) + ": error read: " + why + "\n";
    r.counts = CheckCounts{};
    r.counts.logs = 1;
    r.counts.errors = 1;
    r.counts.logsWithErrors = 1;
    r.html.clear();
    r.unreadable = true;
    r.unscored = c.score;
  };
  // The totals have no lock, so these calls must come one at a time; their order is the order of
  // the printed lines and of the page's sections.
  auto print = [&](std::size_t, LogResult& r) {
    Print(r.text);
    checkTotals.Add(r.counts);
    ++logs;
    qsos += r.qsos;
    dupes += r.dupes;
    unreadable = unreadable || r.unreadable;
    unscored = unscored || r.unscored;
    if (c.score && !r.unscored) ++scored;
    if (report != nullptr) std::fputs(r.html.c_str(), report);
  };
  ForEachInOrder<LogResult>(c.logs.size(), jobs, work, print);

  // Starts as success and can only turn to failure, so a later command's good result does not hide
  // an earlier one's errors.
  int status = kExitSuccess;
  if (c.check) {
    Print(CheckTotalsLine(checkTotals));
    Print("\n");
    if (checkTotals.errors != 0) status = kExitFailure;
  }
  if (c.score) {
    TextLine total;
    total.Append("total: ").AppendNumber(static_cast<long>(logs)).Append(logs == 1 ? " log, " : " logs, ");
    total.AppendNumber(static_cast<long>(scored)).Append(" scored\n");
    Print(total.str());
    if (unscored) status = kExitFailure;
  }
  if (summarize) {
    Print(SummaryTotalsLine(logs, qsos, dupes));
    Print("\n");
    if (unreadable) status = kExitFailure;
  }
  if (report != nullptr) {
    std::fputs(HtmlReportEnd(logs, qsos, dupes).c_str(), report);
    const bool failed = std::ferror(report) != 0;
    // ferror must be asked before fclose, after which the stream is gone. fclose itself can fail
    // while writing out the last buffered bytes, and it stands first in the test so that the file
    // is closed in either case.
    if (std::fclose(report) != 0 || failed) {
      std::fprintf(stdout, "%s: the report could not be written whole\n", c.report.c_str());
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace tarvune
