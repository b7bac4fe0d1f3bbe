/*
 * Turns an --xcheck command line into a folder of results, in three passes over one shared
 * XContest. ReadCommand checks the words first, and nothing is written until they are accepted.
 * ReadLog then fills one XLog slot for each log on the worker threads, with a Reader kept by each
 * worker and calls and exchanges interned in the contest's common strings. CrossCheck runs once
 * after that pass, since it matches the logs against each other, and the last pass writes the
 * reports and tables from what it left in the contest.
 */
#include "driver/xcheck_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "contest/contest_score.h"
#include "contest/cross_check.h"
#include "contest/cross_check_output.h"
#include "driver/conversion_run.h"
#include "contest/log_reference.h"
#include "driver/log_open.h"
#include "driver/long_options.h"
#include "driver/parallel_logs.h"
#include "logfile/bands.h"
#include "logfile/format_types.h"
#include "logfile/option_words.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// A non-empty problem means the command cannot run and the other members may be half filled. logs
// and inFolder grow together, so the same index serves both.
struct CrossCheckCommand {
  std::string out;     // DIR of --out=DIR
  unsigned jobs = 0;   // 0: every processor
  std::string options; // -c code words, as a conversion takes them
  std::string rules;   // --rules=DIR
  std::vector<std::string> logs;
  std::vector<bool> inFolder;  // by log: a file of a folder named (else named itself)
  std::string problem;
};

// The files of a folder, by name; the folder's own name before each.
void AddFolder(const std::string& folder, std::vector<std::string>& logs, std::vector<bool>& inFolder) {
  std::error_code error;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  const std::string start = folder.ends_with('/') ? folder : folder + "/";
  for (const std::string& n : names) {
    logs.push_back(start + n);
    inFolder.push_back(true);
  }
}

// The words may come in any order, and the first one that cannot be taken ends the reading. The
// jobs word is tried before the general "-" branch, which would otherwise take it as an option
// code.
CrossCheckCommand ReadCommand(int argc, const char* const* argv) {
  CrossCheckCommand c;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string_view word = argv[i];
    if (word == kOptionXcheck) continue;
    // The size test wants at least one character after the "=", so an empty folder name is not
    // taken here and goes on to the branches below.
    if (word.starts_with(kOptionOut) && word.size() > kOptionOut.size() + 1 && word[kOptionOut.size()] == '=') {
      c.out = word.substr(kOptionOut.size() + 1);
    } else if (const int jobs = ReadJobsWord(argc, argv, i, c.jobs); jobs != 0) {
      if (jobs < 0) {
        c.problem = kJobsProblem;
        return c;
      }
    } else if (!RulesFolderOf(word).empty()) {
      c.rules = RulesFolderOf(word);
    } else if (word.starts_with(kLongOptionStart)) {
      c.problem = std::string(word) + ": --xcheck takes --out=DIR, -j N, -cCODE and --rules=DIR";
      return c;
    } else if (word.size() > 1 && word[0] == '-') {
      if (const std::string_view unknown = OptionWords().TakeArgument(word); !unknown.empty()) {
        c.problem = "Unknown option \"" + std::string(unknown) + "\"";
        return c;
      }
      // Each word is followed by a blank, so several option words stay apart in the one string
      // ReadLog passes on.
      c.options.append(word).push_back(' ');
    } else {
      std::error_code error;
      // A name that does not exist is no directory either: it is kept as a log, and the failure
      // shows up as that log's problem when it is opened.
      if (std::filesystem::is_directory(std::string(word), error)) {
        AddFolder(std::string(word), c.logs, c.inFolder);
      } else {
        c.logs.emplace_back(word);
        c.inFolder.push_back(false);
      }
    }
  }
  if (c.out.empty()) c.problem = "--xcheck needs the folder of its results: --out=DIR";
  else if (c.logs.empty()) c.problem = "no log named: give the logs (or their folder) after --xcheck";
  return c;
}

// A call as the check compares it: upper case, no blanks.
std::string_view UpperCall(std::string_view text, char (&buffer)[32]) {
  // The result is a view into buffer, good only until the buffer is used again. Characters beyond
  // its 32 are dropped.
  std::size_t n = 0;
  for (char ch : text)
    if (ch != ' ' && ch != '\t' && n < sizeof buffer) buffer[n++] = UpperAscii(ch);
  return std::string_view(buffer, n);
}

// An exchange as the check compares it: upper case, the leading zeros of
// a number left out ("001" is "1").
std::string_view NormalExchange(std::string& text) {
  // Works in place: n never passes i, so no character is overwritten before it is read. "001 a05"
  // becomes "1 A05", since A05 does not start with a zero, and "000" becomes "0", since a zero
  // with no digit after it is kept.
  std::size_t n = 0;
  bool wordStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char ch = UpperAscii(text[i]);
    if (ch == ' ') {
      wordStart = true;
      text[n++] = ch;
      continue;
    }
    if (wordStart && ch == '0' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      bool digits = true;
      // The rest of the word must be digits too, so "05A" keeps its zero. wordStart stays true
      // after a skipped zero, which lets the next one be dropped as well.
      for (std::size_t j = i; j < text.size() && text[j] != ' '; ++j) digits = digits && text[j] >= '0' && text[j] <= '9';
      if (digits) continue;
    }
    wordStart = false;
    text[n++] = ch;
  }
  text.resize(n);
  return text;
}

// The category words of a Cabrillo header (CATEGORY-OPERATOR, -BAND,
// -POWER, -MODE, or 2.0's CATEGORY).
std::string CategoryOf(const LogHeader& header) {
  // The single CATEGORY tag counts only when all four separate tags are empty.
  std::string category;
  for (std::string_view tag : {"CATEGORY-OPERATOR", "CATEGORY-BAND", "CATEGORY-POWER", "CATEGORY-MODE"}) {
    const std::string_view value = TrimBlanks(header.cabrilloTags.Value(tag));
    if (value.empty()) continue;
    if (!category.empty()) category.push_back(' ');
    category.append(value);
  }
  if (category.empty()) category = TrimBlanks(header.cabrilloTags.Value("CATEGORY"));
  for (char& ch : category) ch = UpperAscii(ch);
  return category;
}

// One worker's scorer and record, reused from log to log.
struct Reader {
  // Each worker has its own Reader, so the scorer, record and cache need no lock.
  explicit Reader(const LogReference& reference) : scorer(reference.countries, reference.areas) { record.Clear(); }
  ContestScorer scorer;
  QsoRecord record;
  std::string exchange;
  XStringsCache cache;  // the exchanges every log repeats
};

// Reads one log into x: each QSO scored as logged and kept as an XLine.
// A file of a folder whose content is no log is passed over (a sponsor's
// folder of logs often holds a README or an index too); a file named by
// itself is a log that could not be read.
void ReadLog(const std::string& name, bool inFolder, const std::string& options, const ContestRulesSet& rules, Reader& r,
             XStrings& strings, XLog& x) {
  // On return either x.problem is empty and the lines are complete, or it says why the log is out
  // and x holds no lines.
  x.name = name;
  OpenedLog opened = OpenLogOnce(name, options);
  if (!opened.log) {
    x.problem = opened.problem;
    x.passedOver = inFolder && opened.noFormat;
    return;
  }
  LogFile& log = *opened.log;
  const bool lined = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
  QsoRecord& q = r.record;
  q.Clear();
  bool begun = false;
  uint64_t record = 0;
  char buffer[32];
  for (;;) {
    // A zero result means either the end or a refused record, and AtEnd tells them apart. Refused
    // records are counted too, so record stays the position in the log.
    const int got = log.ReadQso(q);
    if (!got && log.AtEnd()) break;
    ++record;
    if (!got) {
      // In Cabrillo and ADIF logs one refused record costs only its own row and reading goes on,
      // unless the stream itself is bad. In the other formats it ends the log.
      if (!log.bad() && (lined || opened.type == kTypeAdif)) {
        // A line its reader refused: no QSO to match, but a row of its own.
        log.problem.Clear();
        XLine l;
        l.status = XStatus::kUnreadable;
        const uint64_t lineNumber = log.LineOfLastRecord();
        l.line = static_cast<uint32_t>(lineNumber != 0 ? lineNumber : record);
        x.lines.push_back(l);
        continue;
      }
      x.problem = log.problem.IsSet() ? log.problem.Reason() : "a record could not be read";
      break;
    }
    // The contest is settled at the first readable QSO, because the search for its rules and the
    // scorer's Begin both take one. Begin has to precede the first Add.
    if (!begun) {
      std::string contest;
      const NamedRules named = FindLogContest(rules, log.header, &q, options, contest);
      if (named.contest == nullptr) {
        x.problem = contest.empty() ? "the log names no contest: give its -c code"
                                    : "no rules file for the contest \"" + contest + "\"";
        break;
      }
      x.rules = named.contest;
      r.scorer.Begin(*named.contest, named.name, log.header, q, x.claimed);
      x.claimed.contest = contest;
      std::string_view own = UpperCall(std::string_view(log.header.call, FieldLength(log.header.call, sizeof log.header.call)), buffer);
      if (own.empty()) own = UpperCall(std::string_view(q.stationCall, FieldLength(q.stationCall, sizeof q.stationCall)), buffer);
      x.callText = own;
      // own may view buffer, which the QSO's call below overwrites, so the call is interned before
      // that.
      x.call = strings.Intern(own);
      x.category = CategoryOf(log.header);
      begun = true;
    }
    const uint64_t lineNumber = log.LineOfLastRecord();
    r.scorer.Add(q, lineNumber, record);
    // The credit belongs to the QSO just added, so it is used up before the next Add.
    const QsoCredit& credit = r.scorer.LastQso();
    XLine l;
    l.time = q.timeOn;
    std::string_view call = q.fields.Value("CALL");
    if (call.empty()) call = std::string_view(q.call, FieldLength(q.call, sizeof q.call));
    l.call = strings.Intern(UpperCall(call, buffer));
    // A record without a band takes it from its frequency; a number above kBandCountAll is stored
    // as 0.
    BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
    l.band = band <= kBandCountAll ? band : 0;
    l.mode = ModeClassOfColumn(ScoreModeColumn(q));
    l.freq = q.frequency / 10;
    l.line = static_cast<uint32_t>(lineNumber != 0 ? lineNumber : record);
    l.count = credit.count;
    l.points = static_cast<float>(credit.points);
    // A line's multipliers are a slice of x.mults, so the start is taken before they are appended:
    // with 5 held and 2 credited, multBegin is 5, multCount 2, and the next line starts at 7.
    l.multBegin = static_cast<uint32_t>(x.mults.size());
    l.multCount = static_cast<uint16_t>(credit.mults.size());
    x.mults.insert(x.mults.end(), credit.mults.begin(), credit.mults.end());
    r.exchange.clear();
    r.scorer.ExchangeText(q, true, r.exchange);
    // NormalExchange edits r.exchange itself, so the sent text is interned before the string is
    // cleared for the received one.
    l.sent = r.cache.Intern(strings, NormalExchange(r.exchange));
    r.exchange.clear();
    r.scorer.ExchangeText(q, false, r.exchange);
    l.rcvd = r.cache.Intern(strings, NormalExchange(r.exchange));
    x.lines.push_back(l);
  }
  // A log whose records were all refused never began, so it counts as having no QSO and its
  // unreadable rows go below.
  if (begun) r.scorer.Finish(log.header);
  else if (x.problem.empty()) x.problem = "the log has no QSO";
  if (!x.problem.empty()) {
    // The rows read before a failure are dropped, so a partly read log brings no QSOs into the
    // check.
    x.lines.clear();
    x.mults.clear();
  }
  // Every log stays in memory until the last report is written, so spare capacity is given back.
  x.lines.shrink_to_fit();
  x.mults.shrink_to_fit();
  log.Close();
}

// The file is closed whether or not the write succeeded, and the close counts too, since buffered
// bytes may fail only then.
bool WriteWhole(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && wrote;
}

void Print(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

bool IsCrossCheckCommand(int argc, const char* const* argv) { return HasWord(argc, argv, kOptionXcheck); }

int RunCrossCheckCommand(int argc, const char* const* argv) {
  const CrossCheckCommand c = ReadCommand(argc, argv);
  if (!c.problem.empty()) {
    std::fprintf(stdout, "dtarvune: %s\nusage: dtarvune --xcheck LOG...|FOLDER --out=DIR [-j N] [-cCODE] [--rules=DIR]\n",
                 c.problem.c_str());
    return kExitUsage;
  }
  std::error_code error;
  // Only the last folder of the path is made, so its parent must exist. This comes before any log
  // is read, so an unusable DIR costs no reading time.
  if (std::filesystem::exists(c.out, error) || !std::filesystem::create_directory(c.out, error)) {
    std::fprintf(stdout, "%s: the folder exists already or cannot be made: --xcheck writes a new one\n", c.out.c_str());
    return kExitUsage;
  }
  const unsigned jobs = c.jobs != 0 ? c.jobs : DefaultJobs();
  const std::shared_ptr<const LogReference> reference = LogReference::Load(c.rules);

  XContest contest;
  // Sized before the workers start: each writes only to its own log's slot, and the vector never
  // moves under them.
  contest.logs.resize(c.logs.size());
  std::vector<std::unique_ptr<Reader>> readers(jobs);
  struct Nothing {};
  // The results go straight into contest.logs, so this pass has nothing to hand over in order.
  ForEachInOrder<Nothing>(
      c.logs.size(), jobs,
      [&](std::size_t i, unsigned worker, Nothing&) {
        if (!readers[worker]) readers[worker] = std::make_unique<Reader>(*reference);
        ReadLog(c.logs[i], c.inFolder[i], c.options, reference->contests, *readers[worker], contest.strings, contest.logs[i]);
      },
      [](std::size_t, Nothing&) {});
  // The scorers and caches are done with, and their memory is freed before the check.
  readers.clear();

  CrossCheck(contest, jobs);

  const std::string dir = c.out.ends_with('/') ? c.out : c.out + "/";
  std::FILE* qsos = std::fopen((dir + "qsos.csv").c_str(), "wb");
  bool failed = qsos == nullptr;
  bool unread = false;
  if (qsos != nullptr) std::fputs(XQsosCsvHeader().c_str(), qsos);
  struct Part {
    std::string csv;
    bool wrote = true;
  };
  // The workers build each log's rows and write its report; the second function appends the rows
  // and prints the console line, so qsos.csv and the console follow the order of the logs.
  ForEachInOrder<Part>(
      contest.logs.size(), jobs,
      [&](std::size_t i, unsigned, Part& p) {
        p.csv.clear();
        XAppendQsosCsv(contest, i, p.csv);
        if (!contest.logs[i].passedOver) p.wrote = WriteWhole(dir + XReportFileName(contest, i), XReportText(contest, i));
      },
      [&](std::size_t i, Part& p) {
        if (qsos != nullptr && std::fwrite(p.csv.data(), 1, p.csv.size(), qsos) != p.csv.size()) failed = true;
        failed = failed || !p.wrote;
        // A passed-over file of a folder has a problem too, but does not change the exit status.
        unread = unread || (!contest.logs[i].problem.empty() && !contest.logs[i].passedOver);
        Print(XConsoleLine(contest, i));
      });
  if (qsos != nullptr && std::fclose(qsos) != 0) failed = true;
  // WriteWhole stands first in the expression, so the file is still written after an earlier
  // failure.
  failed = !WriteWhole(dir + "results.csv", XResultsCsv(contest)) || failed;
  failed = !WriteWhole(dir + "results.html", XResultsHtml(contest)) || failed;
  Print(XTotalsLine(contest));
  if (failed) std::fprintf(stdout, "%s: a file of the results could not be written whole\n", c.out.c_str());
  return failed || unread ? kExitFailure : kExitSuccess;
}

}  // namespace tarvune
