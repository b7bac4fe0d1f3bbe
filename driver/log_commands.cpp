#include "driver/log_commands.h"

#include <cstdio>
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
    } else if (word.starts_with(kLongOptionStart)) {
      c.problem = std::string(word) + ": no option of --check, --summary or --report has that name";
      return c;
    } else if (word.size() > 1 && word[0] == '-') {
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

  // What a worker gives the printer: the lines, and after a 0 byte the
  // counts and the report's section.
  auto work = [&](std::size_t i, unsigned worker, std::string& text) {
    const std::string& name = c.logs[i];
    CheckCounts counts;
    if (c.check) {
      if (!checkers[worker]) checkers[worker] = std::make_unique<LogChecker>(reference);
      counts = checkers[worker]->Check(name, c.options, text);
    }
    std::string html;
    LogSummary summary;
    if (summarize) {
      if (!summarizers[worker]) summarizers[worker] = std::make_unique<LogSummarizer>(reference);
      summarizers[worker]->Summarize(name, c.options, summary);
      if (c.summary) text.append(SummaryText(summary));
      if (report != nullptr) html = HtmlReportSection(summary);
    }
    // The numbers travel after the text, behind a NUL no line holds.
    text.push_back('\0');
    char numbers[200];
    const int n = FormatTo(numbers, sizeof numbers, "%llu %llu %llu %llu %llu %llu %llu %llu %d",
                           static_cast<unsigned long long>(counts.logs), static_cast<unsigned long long>(counts.qsos),
                           static_cast<unsigned long long>(counts.errors), static_cast<unsigned long long>(counts.warnings),
                           static_cast<unsigned long long>(counts.notes), static_cast<unsigned long long>(counts.logsWithErrors),
                           static_cast<unsigned long long>(summary.qsos), static_cast<unsigned long long>(summary.dupes),
                           summarize && !summary.problem.empty() ? 1 : 0);
    text.append(numbers, n > 0 ? static_cast<std::size_t>(n) : 0);
    text.push_back('\0');
    text.append(html);
  };
  auto print = [&](std::size_t, std::string& text) {
    const std::size_t end = text.find('\0');
    Print(std::string_view(text).substr(0, end));
    const std::size_t end2 = text.find('\0', end + 1);
    unsigned long long v[8] = {};
    int bad = 0;
    std::sscanf(text.c_str() + end + 1, "%llu %llu %llu %llu %llu %llu %llu %llu %d", &v[0], &v[1], &v[2], &v[3], &v[4],
                &v[5], &v[6], &v[7], &bad);
    CheckCounts counts;
    counts.logs = v[0];
    counts.qsos = v[1];
    counts.errors = v[2];
    counts.warnings = v[3];
    counts.notes = v[4];
    counts.logsWithErrors = v[5];
    checkTotals.Add(counts);
    ++logs;
    qsos += v[6];
    dupes += v[7];
    if (bad != 0) unreadable = true;
    if (report != nullptr && end2 != std::string::npos) std::fputs(text.c_str() + end2 + 1, report);
  };
  ForEachInOrder(c.logs.size(), jobs, work, print);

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
