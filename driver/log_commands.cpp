#include "driver/log_commands.h"

#include <cstdio>
#include <ios>
#include <new>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/conversion_run.h"
#include "driver/html_report.h"
#include "driver/log_check.h"
#include "driver/log_summary.h"
#include "driver/long_options.h"
#include "driver/parallel_logs.h"
#include "logfile/option_words.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

struct LogCommand {
  bool check = false;
  bool summary = false;
  std::string report;  // the page to write, "" for none
  unsigned jobs = 0;   // 0: every processor
  std::string options;
  std::vector<std::string> logs;
  std::string problem;  // a word the command cannot take
};

bool ReadJobs(std::string_view text, unsigned& jobs) {
  if (text.empty() || text.size() > 4) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0 || n > 1024) return false;
  jobs = n;
  return true;
}

LogCommand ReadLogCommand(int argc, const char* const* argv) {
  LogCommand c;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word == kOptionCheck) {
      c.check = true;
    } else if (word == kOptionSummary) {
      c.summary = true;
    } else if (word.starts_with(kOptionReport) && word.size() > kOptionReport.size() + 1 && word[kOptionReport.size()] == '=') {
      c.report = word.substr(kOptionReport.size() + 1);
    } else if (word == kOptionJobs) {
      if (i + 1 >= argc || argv[i + 1] == nullptr || !ReadJobs(argv[i + 1], c.jobs)) {
        c.problem = "-j needs a number of workers, 1 to 1024 (e.g. -j 4)";
        return c;
      }
      ++i;
    } else if (word.starts_with(kOptionJobs) && !word.starts_with("-j-")) {
      if (!ReadJobs(word.substr(kOptionJobs.size()), c.jobs)) {
        c.problem = "-j needs a number of workers, 1 to 1024 (e.g. -j 4)";
        return c;
      }
    } else if (word == kOptionReport || word == std::string(kOptionReport) + "=") {
      c.problem = "--report needs the page's file name: --report=FILE.html";
      return c;
    } else if (word.starts_with(kLongOptionStart)) {
      c.problem = std::string(word) + ": no option of --check, --summary or --report has that name";
      return c;
    } else if (word.size() > 1 && word[0] == '-') {
      if (const std::string_view unknown = OptionWords().TakeArgument(word); !unknown.empty()) {
        c.problem = "Unknown option \"" + std::string(unknown) + "\"";
        return c;
      }
      c.options.append(word).push_back(' ');  // a -c code, as a conversion takes it
    } else {
      c.logs.emplace_back(word);
    }
  }
  if (c.logs.empty()) c.problem = "no log named: give the logs after the option";
  return c;
}

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

bool IsLogCommand(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word == kOptionCheck || word == kOptionSummary || word.starts_with(kOptionReport)) return true;
  }
  return false;
}

int RunLogCommand(int argc, const char* const* argv) {
  const LogCommand c = ReadLogCommand(argc, argv);
  if (!c.problem.empty()) {
    std::fprintf(stdout, "dtarvune: %s\nusage: dtarvune --check|--summary|--report=FILE.html [-j N] [-cCONTEST] LOG...\n",
                 c.problem.c_str());
    return kExitUsage;
  }
  std::FILE* report = nullptr;
  if (!c.report.empty()) {
    // A new file only: an existing one is never written over.
    report = std::fopen(c.report.c_str(), "wx");
    if (report == nullptr) {
      std::fprintf(stdout, "%s: the report could not be created (a file of that name exists, or the folder cannot be written)\n",
                   c.report.c_str());
      return kExitFailure;
    }
    std::fputs(HtmlReportStart().c_str(), report);
  }
  const bool summarize = c.summary || report != nullptr;
  const unsigned jobs = c.jobs != 0 ? c.jobs : DefaultJobs();
  const std::shared_ptr<const LogReference> reference = LogReference::Load();

  // Each worker's own checker and summarizer, made when it first needs one.
  std::vector<std::unique_ptr<LogChecker>> checkers(jobs);
  std::vector<std::unique_ptr<LogSummarizer>> summarizers(jobs);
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
  };
  auto workOn = [&](std::size_t i, unsigned worker, LogResult& r) {
    const std::string& name = c.logs[i];
    if (c.check) {
      if (!checkers[worker]) checkers[worker] = std::make_unique<LogChecker>(reference);
      r.counts = checkers[worker]->Check(name, c.options, r.text);
    }
    if (summarize) {
      if (!summarizers[worker]) summarizers[worker] = std::make_unique<LogSummarizer>(reference);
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
    r.text.clear();
    r.html.clear();
    r.counts = CheckCounts{};
    r.qsos = r.dupes = 0;
    r.unreadable = false;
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
    r.text = std::string(MessageName(c.logs[i])) + ": error read: " + why + "\n";
    r.counts = CheckCounts{};
    r.counts.logs = 1;
    r.counts.errors = 1;
    r.counts.logsWithErrors = 1;
    r.html.clear();
    r.unreadable = true;
  };
  auto print = [&](std::size_t, LogResult& r) {
    Print(r.text);
    checkTotals.Add(r.counts);
    ++logs;
    qsos += r.qsos;
    dupes += r.dupes;
    unreadable = unreadable || r.unreadable;
    if (report != nullptr) std::fputs(r.html.c_str(), report);
  };
  ForEachInOrder<LogResult>(c.logs.size(), jobs, work, print);

  int status = kExitSuccess;
  if (c.check) {
    Print(CheckTotalsLine(checkTotals));
    Print("\n");
    if (checkTotals.errors != 0) status = kExitFailure;
  }
  if (summarize) {
    Print(SummaryTotalsLine(logs, qsos, dupes));
    Print("\n");
    if (unreadable) status = kExitFailure;
  }
  if (report != nullptr) {
    std::fputs(HtmlReportEnd(logs, qsos, dupes).c_str(), report);
    const bool failed = std::ferror(report) != 0;
    if (std::fclose(report) != 0 || failed) {
      std::fprintf(stdout, "%s: the report could not be written whole\n", c.report.c_str());
      status = kExitFailure;
    }
  }
  return status;
}

}  // namespace tarvune
