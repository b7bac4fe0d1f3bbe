// The check of a sponsor's folder: N generated Cabrillo logs of M QSOs
// (10,000 of 500 by default: five million QSOs, a CQ WW weekend's logs)
// checked, and then scored, by the built dtarvune with -j 1 and -j 8,
// against the time `cat` takes to read the same files (the score also
// against the check's time); and the peak memory of -j 1 and -j 8 over
// all the logs and over a tenth of them (constant memory per worker: the
// peaks do not grow with the number of logs).
//
//   tarvune_check_bench [--logs=N] [--qsos=M] [--jobs=1,8] [--reps=R] [--work=DIR] [--keep]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

#include "spawn_run.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  int logs = 10000;
  int qsos = 500;
  std::vector<int> jobs{1, 8};
  int reps = 3;
  std::string work;
  bool keep = false;
};

std::vector<std::string> ReadCalls() {
  std::ifstream in(std::string(BENCH_DATA_DIR) + "/calls.txt");
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty() && line.size() <= 12) calls.push_back(line);
  }
  if (calls.empty()) throw std::runtime_error("no calls in bench/data/calls.txt");
  return calls;
}

// One log of a CQ WW CW weekend: QSOs a few minutes apart over the 48
// hours, on the six bands, calls from the list with the zone 14 or 25 they
// send; now and then a dupe, as logs have them.
std::string MakeLog(int n, int qsos, const std::vector<std::string>& calls) {
  static const char* const kFreqs[] = {" 1825", " 3525", " 7025", "14025", "21025", "28025"};
  std::string log =
      "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\nCONTEST: CQ-WW-CW\nCATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\n"
      "CATEGORY-MODE: CW\nCATEGORY-POWER: HIGH\nCATEGORY-ASSISTED: NON-ASSISTED\nLOCATION: CT\nCREATED-BY: bench\n";
  uint64_t seed = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(n + 1);
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const int64_t start = 1732320000;  // 2024-11-23 0000 UTC
  const int64_t span = 48 * 3600 - 60;
  char line[128];
  for (int i = 0; i < qsos; ++i) {
    const int64_t t = start + span * i / qsos;
    const int64_t minutes = t / 60;
    const int day = static_cast<int>((t - start) / 86400) + 23;
    const std::string& call = calls[next() % calls.size()];
    std::snprintf(line, sizeof line, "QSO: %s CW 2024-11-%02d %02d%02d K1ABC         599 05     %-13s 599 %s\n",
                  kFreqs[next() % 6], day, static_cast<int>(minutes / 60 % 24), static_cast<int>(minutes % 60), call.c_str(),
                  next() % 3 == 0 ? "25" : "14");
    log += line;
  }
  log += "END-OF-LOG:\n";
  return log;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

using bench::RunResult;
using bench::Spawn;

RunResult Best(int reps, const std::string& dir, const std::vector<std::string>& args) {
  RunResult best;
  for (int r = 0; r < reps; ++r) {
    const RunResult now = Spawn(dir, args);
    if (r == 0 || now.seconds < best.seconds) best = now;
  }
  return best;
}

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> n;
  std::size_t p = 0;
  while (p < text.size()) {
    n.push_back(std::atoi(text.c_str() + p));
    const std::size_t comma = text.find(',', p);
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--logs=", 0) == 0) o.logs = std::atoi(a.c_str() + 7);
    else if (a.rfind("--qsos=", 0) == 0) o.qsos = std::atoi(a.c_str() + 7);
    else if (a.rfind("--jobs=", 0) == 0) o.jobs = Numbers(a.substr(7));
    else if (a.rfind("--reps=", 0) == 0) o.reps = std::atoi(a.c_str() + 7);
    else if (a.rfind("--work=", 0) == 0) o.work = a.substr(7);
    else if (a == "--keep") o.keep = true;
    else {
      std::fprintf(stderr, "usage: tarvune_check_bench [--logs=N] [--qsos=M] [--jobs=1,8] [--reps=R] [--work=DIR] [--keep]\n");
      return 1;
    }
  }
  if (o.logs < 10 || o.qsos < 1 || o.reps < 1 || o.jobs.empty()) return 1;
  const fs::path work = o.work.empty() ? fs::temp_directory_path() / ("tarvune_check_bench_" + std::to_string(getpid())) : fs::path(o.work);
  fs::create_directories(work / "logs");
  for (const char* ref : {"cty.dat", "stsec.dat"})
    fs::copy_file(fs::path(BENCH_DATA_DIR) / ref, work / ref, fs::copy_options::overwrite_existing);

  const std::vector<std::string> calls = ReadCalls();
  std::vector<std::string> names;
  uint64_t bytes = 0;
  const auto g0 = std::chrono::steady_clock::now();
  for (int n = 0; n < o.logs; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "logs/%05d.log", n);
    const std::string log = MakeLog(n, o.qsos, calls);
    bytes += log.size();
    std::ofstream(work / name, std::ios::binary) << log;
    names.push_back(name);
  }
  std::printf("%d logs of %d QSOs (%.1f MB) generated in %.1f s in %s\n", o.logs, o.qsos, bytes / 1e6,
              Seconds(std::chrono::steady_clock::now() - g0), work.c_str());

  // The files read once before anything is timed, so that every run finds
  // them in the page cache.
  std::vector<std::string> cat{"cat"};
  cat.insert(cat.end(), names.begin(), names.end());
  Spawn(work.string(), cat);
  const RunResult catRun = Best(o.reps, work.string(), cat);
  std::printf("\n| run | wall s | x cat | x -j %d | peak RSS MB | x --check |\n|---|---:|---:|---:|---:|---:|\n", o.jobs.front());
  std::printf("| cat | %.3f | 1.00 | | %.1f | |\n", catRun.seconds, catRun.maxRssKb / 1024.0);
  // --check, then --score of the same logs: the score's time against the
  // check's of the same -j beside it.
  std::vector<double> checkSeconds;
  for (const char* command : {"--check", "--score"}) {
    double first = 0;
    for (std::size_t j = 0; j < o.jobs.size(); ++j) {
      const int jobs = o.jobs[j];
      std::vector<std::string> run{DTARVUNE_PATH, command, "-j", std::to_string(jobs)};
      run.insert(run.end(), names.begin(), names.end());
      const RunResult r = Best(o.reps, work.string(), run);
      if (first == 0) first = r.seconds;
      std::printf("| %s -j %d | %.3f | %.2f | %.2f | %.1f |", command, jobs, r.seconds, r.seconds / catRun.seconds,
                  first / r.seconds, r.maxRssKb / 1024.0);
      if (checkSeconds.size() < o.jobs.size()) {
        checkSeconds.push_back(r.seconds);
        std::printf(" |\n");
      } else {
        std::printf(" %.2f |\n", r.seconds / checkSeconds[j]);
      }
      if (r.status != 0 && r.status != 2) std::printf("  (status %d)\n", r.status);
    }
  }
  // Memory: the same runs over a tenth of the logs.
  const std::vector<std::string> tenth(names.begin(), names.begin() + names.size() / 10);
  for (const char* command : {"--check", "--score"})
    for (int jobs : o.jobs) {
      std::vector<std::string> run{DTARVUNE_PATH, command, "-j", std::to_string(jobs)};
      run.insert(run.end(), tenth.begin(), tenth.end());
      const RunResult r = Spawn(work.string(), run);
      std::printf("| %s -j %d, %zu logs | %.3f | | | %.1f | |\n", command, jobs, tenth.size(), r.seconds, r.maxRssKb / 1024.0);
    }
  if (!o.keep) fs::remove_all(work);
  return 0;
}
