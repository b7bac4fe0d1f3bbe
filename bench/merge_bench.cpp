// tarvune_merge_bench: a merge with --dedupe of two large logbooks against
// the conversions of the two logs, each a run of the built dtarvune.
//
// The logs are made from the real call list by the benchmark's QSO stream
// (bench/synth_log.h): a logbook of N QSOs, and a LoTW-like download of N
// QSOs in time order, nine in ten of them the logbook's, logged three
// minutes later, with QSL_RCVD, QSLRDATE and APP_LoTW_ fields, the tenth
// a QSO of another stream that the logbook lacks.
//
//   tarvune_merge_bench [--qsos=N] [--reps=N] [--work=DIR] [--keep]
//
// Times are the processor time (user and system) of each run, the best of
// the repetitions; the limit is three times the two conversions together.
// The peak resident memory of each run is given beside it.

#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "logfile/calendar.h"
#include "logfile/text.h"
#include "synth_log.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBandNames[] = {"", "160m", "80m", "40m", "30m", "20m", "17m", "15m", "12m", "10m"};

// One ADIF field, "<NAME:length>value".
void Field(std::string& out, const char* name, std::string_view value) {
  out += '<';
  out += name;
  out += ':';
  out += std::to_string(value.size());
  out += '>';
  out += value;
}

std::string Digits(const char* format, int a, int b, int c) {
  char text[32];
  tarvune::FormatTo(text, sizeof text, format, a, b, c);
  return text;
}

// The fields every QSO has, at the given time.
void QsoFields(std::string& out, const bench::SynthQso& q, uint32_t time) {
  const tarvune::UtcTime t = tarvune::BreakUtc(time);
  char freq[16];
  tarvune::FormatTo(freq, sizeof freq, "%u.%04u", q.frequency / 10000, q.frequency % 10000);
  Field(out, "CALL", q.call);
  Field(out, "QSO_DATE", Digits("%04d%02d%02d", t.year, t.month, t.day));
  Field(out, "TIME_ON", Digits("%02d%02d%02d", t.hour, t.minute, t.second));
  Field(out, "BAND", kBandNames[q.band]);
  Field(out, "FREQ", freq);
  Field(out, "MODE", q.mode == 1 ? "CW" : "SSB");
}

void LogbookRecord(std::string& out, const bench::SynthQso& q, uint64_t i) {
  QsoFields(out, q, q.time);
  Field(out, "RST_SENT", q.mode == 1 ? "599" : "59");
  Field(out, "RST_RCVD", q.mode == 1 ? "599" : "59");
  Field(out, "CQZ", std::to_string(q.cqZone));
  Field(out, "QSL_SENT", i % 3 == 0 ? "Y" : "N");
  out += "<EOR>\n";
}

void LotwRecord(std::string& out, const bench::SynthQso& q, uint32_t time) {
  QsoFields(out, q, time);
  Field(out, "QSL_RCVD", "Y");
  const tarvune::UtcTime t = tarvune::BreakUtc(time + 40 * 86400);
  Field(out, "QSLRDATE", Digits("%04d%02d%02d", t.year, t.month, t.day));
  Field(out, "APP_LoTW_OWNCALL", "KO9LR");
  Field(out, "APP_LoTW_MODEGROUP", q.mode == 1 ? "CW" : "PHONE");
  Field(out, "APP_LoTW_QSO_TIMESTAMP", std::to_string(time));
  out += "<EOR>\n";
}

// Writes the two logs; the counts of the download's QSOs that the logbook
// holds.
uint64_t WriteLogs(const bench::SynthData& data, uint64_t n, const std::string& logbook, const std::string& lotw) {
  std::ofstream a(logbook, std::ios::binary), b(lotw, std::ios::binary);
  if (!a || !b) throw std::runtime_error("cannot write the logs in the work folder");
  a << "Logbook export\n<ADIF_VER:5>3.1.4\n<EOH>\n";
  b << "LoTW download\n<ADIF_VER:5>3.1.4\n<EOH>\n";
  bench::QsoStream own(data, bench::SynthContest::kCqww), other(data, bench::SynthContest::kCqww, 7);
  constexpr uint32_t kLater = 180;
  std::string ra, rb;
  uint64_t shared = 0;
  // The download in time order: the logbook's QSOs three minutes later,
  // and every tenth QSO of the other stream where the logbook's tenth is
  // missing.
  bench::SynthQso nextOther = other.Next();
  uint64_t otherIndex = 0;
  for (uint64_t i = 0; i < n; ++i) {
    const bench::SynthQso q = own.Next();
    ra.clear();
    LogbookRecord(ra, q, i);
    a << ra;
    if (i % 10 == 9) continue;
    while (otherIndex < n / 10 && nextOther.time <= q.time + kLater) {
      rb.clear();
      LotwRecord(rb, nextOther, nextOther.time);
      b << rb;
      ++otherIndex;
      for (int k = 0; k < 10; ++k) nextOther = other.Next();
    }
    rb.clear();
    LotwRecord(rb, q, q.time + kLater);
    b << rb;
    ++shared;
  }
  while (otherIndex < n / 10) {
    rb.clear();
    LotwRecord(rb, nextOther, nextOther.time);
    b << rb;
    ++otherIndex;
    for (int k = 0; k < 10; ++k) nextOther = other.Next();
  }
  return shared;
}

struct RunCost {
  double seconds;  // processor time, user and system
  long peakKb;     // the largest resident set
};

// Runs dtarvune in dir with its console into a file.
RunCost TimeRun(const std::string& dir, const std::vector<std::string>& args, const std::string& console) {
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) _exit(127);
    const int fd = ::open(console.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) _exit(127);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    std::vector<char*> argv{const_cast<char*>(DTARVUNE_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DTARVUNE_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("dtarvune failed: see " + console);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  return RunCost{seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

// The merge's summary line from its console.
std::string SummaryLine(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::size_t at = text.find("Merged");
  return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t n = 1000000;
  int reps = 3;
  std::string work = (fs::temp_directory_path() / "tarvune-merge-bench").string();
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--qsos=", 0) == 0) n = std::stoull(a.substr(7));
    else if (a.rfind("--reps=", 0) == 0) reps = std::stoi(a.substr(7));
    else if (a.rfind("--work=", 0) == 0) work = a.substr(7);
    else if (a == "--keep") keep = true;
    else {
      std::fprintf(stderr, "usage: tarvune_merge_bench [--qsos=N] [--reps=N] [--work=DIR] [--keep]\n");
      return 1;
    }
  }
  try {
    fs::create_directories(work);
    const bench::SynthData data = bench::LoadSynthData(BENCH_DATA_DIR);
    const uint64_t shared = WriteLogs(data, n, work + "/logbook.adi", work + "/lotw.adi");
    struct Row {
      const char* name;
      std::vector<std::string> args;
      double best = 1e30;
      long peakKb = 0;
    } rows[] = {
        {"logbook.adi -> ADIF", {"logbook.adi", "out.adi"}},
        {"lotw.adi -> ADIF", {"lotw.adi", "out.adi"}},
        {"--merge --dedupe logbook.adi lotw.adi", {"--merge", "logbook.adi", "lotw.adi", "out.adi", "--dedupe"}},
    };
    for (int r = 0; r < reps; ++r) {
      for (Row& row : rows) {
        fs::remove(work + "/out.adi");
        const RunCost cost = TimeRun(work, row.args, work + "/console.txt");
        row.best = std::min(row.best, cost.seconds);
        row.peakKb = std::max(row.peakKb, cost.peakKb);
      }
    }
    const double conversions = rows[0].best + rows[1].best;
    std::printf("| run (%llu QSOs a log) | ms | peak MB |\n|---|---:|---:|\n", static_cast<unsigned long long>(n));
    for (const Row& row : rows) std::printf("| %s | %.0f | %.1f |\n", row.name, row.best * 1000, row.peakKb / 1024.0);
    std::printf("| merge / the two conversions | %.2f (limit 3) | |\n", rows[2].best / conversions);
    std::printf("\n%s (%llu of the download's QSOs are the logbook's)\n", SummaryLine(work + "/console.txt").c_str(),
                static_cast<unsigned long long>(shared));
    if (!keep) fs::remove_all(work);
    return rows[2].best <= 3 * conversions ? 0 : 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvune_merge_bench: %s\n", e.what());
    return 1;
  }
}
