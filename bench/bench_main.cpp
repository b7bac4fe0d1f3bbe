// tarvune_bench: conversion speed of every reader and writer pair against a
// plain copy of the same bytes, start-up cost of the reference files, and
// the speed of the country and area lookups.
//
// Logs are generated from the real call list; the CT 8 log comes from the
// CT 8 record builder, every other writable format from the real writer
// classes, and the read-only formats from small generators of their layouts.
// Every conversion goes through the program's own RunConversion.

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/conversion_run.h"
#include "driver/format_selection.h"
#include "driver/format_table.h"
#include "logfile/text.h"
#include "synth_log.h"

#if __has_include("refdata/cty_file.h")
#include "refdata/cty_file.h"
// Set only where the header is found, so the bench still builds without it. HeapInUse,
// MeasureCountryFile and the two country rows of RunLookups compile under this macro; otherwise
// one line says the class is absent.
#define BENCH_HAVE_CTY 1
#endif
#if __has_include("refdata/area_file.h")
#include "refdata/area_file.h"
// Works like the macro above, for the stsec.dat block of RunLookups.
#define BENCH_HAVE_AREA 1
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Processor time of this thread (user and system), in seconds. The ratios
// are taken from it: other work on a shared machine stretches the wall
// clock of a run but hardly its processor time.
double ThreadSeconds() {
  // Nanoseconds are scaled by 1e-9 and added to the whole seconds: tv_sec 2 and tv_nsec 500000000
  // give 2.5.
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A measured span: wall clock and processor time.
struct Span {
  // Both start at a value far above a real run, so the first KeepBest replaces them. A Span that
  // was never measured keeps 1e30.
  double wall = 1e30;
  double cpu = 1e30;
  // The two minima are taken independently, so the kept wall and processor times may come from
  // different runs. With (5, 4) kept and (6, 3) new, the result is (5, 3).
  void KeepBest(const Span& other) {
    wall = std::min(wall, other.wall);
    cpu = std::min(cpu, other.cpu);
  }
};

// Runs work once on the calling thread and returns both clocks. The processor figure covers this
// thread alone: threads or child processes started by work would show up only in the wall time. An
// exception from work passes through and no Span is returned.
template <class F>
Span Measure(F&& work) {
  // The processor readings enclose the wall readings, so the wall time covers only work and the
  // processor time also takes in the two reads of the steady clock.
  const double cpu0 = ThreadSeconds();
  const auto wall0 = Clock::now();
  work();
  const auto wall1 = Clock::now();
  const double cpu1 = ThreadSeconds();
  return {Seconds(wall0, wall1), cpu1 - cpu0};
}

// ---- Options ----------------------------------------------------------------

struct Options {
  std::vector<uint64_t> sizes{10000, 100000, 1000000};
  int reps = 3;
  std::string contests = "all";  // cqww, ss or all
  std::string only;              // run only the pairs whose name contains this
  // BENCH_DATA_DIR and DTARVUNE_PATH are macros that must be defined when this file is compiled;
  // --data and --dtarvune replace them at run time.
  std::string dataDir = BENCH_DATA_DIR;
  std::string workDir;
  std::string dtarvune = DTARVUNE_PATH;
  bool keep = false;
  bool matrix = true;
  bool startup = true;
  bool lookups = true;
  // Used as it is for the in-process runs; RunStartup takes a quarter of it for the runs as
  // processes.
  int startupRuns = 200;
};

// Prints the help on standard error and ends the process with status 2. Because it never returns,
// callers need no fallback after an unknown option or a --generate request without a colon.
[[noreturn]] void Usage() {
  std::fputs(
      "usage: tarvune_bench [options]\n"
      "  --sizes=N,N,...   log sizes in QSOs (default 10000,100000,1000000)\n"
      "  --reps=N          repetitions per measurement, the best is kept (default 3)\n"
      "  --contest=C       cqww, ss or all (default all)\n"
      "  --only=TEXT       run only the pairs whose name contains TEXT (e.g. ct8->adif)\n"
      "  --no-matrix       skip the reader/writer pairs\n"
      "  --no-startup      skip the start-up measurement\n"
      "  --no-lookups      skip the country and area file measurement\n"
      "  --startup-runs=N  runs of each start-up case (default 200 in-process, N/4 as processes)\n"
      "  --data=DIR        reference data (calls.txt, cqww.cty, cty.dat, stsec.dat)\n"
      "  --work=DIR        work directory (default: a fresh one under the temporary directory)\n"
      "  --dtarvune=PATH   the built program, for the start-up runs as processes\n"
      "  --keep            keep the work directory\n"
      "  --generate=DIR:N[:ss]  only write every input log of N QSOs into DIR and exit\n",
      stderr);
  std::exit(2);
}

// Splits at commas: in "10,200" the first find gives j = 2 and the size 10, then i = 3, no comma
// is left, j becomes 6 and the size is 200. A trailing comma adds nothing, because i then equals
// the length. An empty item between two commas, or text without a leading number, makes stoull
// throw.
std::vector<uint64_t> ParseSizes(const std::string& text) {
  std::vector<uint64_t> sizes;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find(',', i);
    if (j == std::string::npos) j = text.size();
    sizes.push_back(std::stoull(text.substr(i, j - i)));
    i = j + 1;
  }
  return sizes;
}

// ---- Standard output capture --------------------------------------------------

// RunConversion prints its messages on standard output; the benchmark keeps
// them in a file, so that its table stays readable and the processed count
// of every run can be checked.
class CapturedOutput {
 public:
  // Redirects descriptor 1 rather than the C++ stream, so everything the process writes to
  // standard output lands in the file, whichever way it is printed. The flush comes first: table
  // text still buffered would otherwise be written into the capture file.
  explicit CapturedOutput(const std::string& path) : path_(path) {
    std::fflush(stdout);
    // The duplicate keeps the real standard output reachable while descriptor 1 points to the
    // file; Restore puts it back from here.
    saved_ = ::dup(1);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (saved_ < 0 || fd < 0) throw std::runtime_error("cannot capture standard output");
    ::dup2(fd, 1);
    ::close(fd);
  }
  // Puts standard output back when an exception leaves the scope before Finish was called.
  ~CapturedOutput() { Restore(); }
  // Restores before reading, because Restore flushes what is still buffered into the file; reading
  // first could miss the last messages, the processed count among them.
  std::string Finish() {
    Restore();
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  // May be called twice, by Finish and then by the destructor: saved_ is -1 after the first call
  // and the second returns at once.
  void Restore() {
    if (saved_ < 0) return;
    // Must come before descriptor 1 is switched back, or the tail of the captured messages would
    // appear in the benchmark's own table.
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

// ---- Timed operations -----------------------------------------------------------

uint64_t FileSize(const std::string& path) {
  // The error_code form reports a missing file as size 0 instead of throwing.
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? 0 : static_cast<uint64_t>(n);
}

// A plain copy of a file through user space: 64 KiB reads and writes into a
// new file, what any program pays to read and write the same bytes.
Span TimeCopy(const std::string& from, const std::string& to) {
  // Static and filled before Measure starts, so its allocation is outside the measured time and
  // the same memory serves every copy.
  static std::vector<char> buffer(1 << 16);
  const Span span = Measure([&] {
    int in = ::open(from.c_str(), O_RDONLY);
    // O_EXCL makes the open fail if the target already exists, so the time is always that of
    // filling a new file. The unlink after the measurement clears the name for the next call and
    // is not timed.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (in < 0 || out < 0) throw std::runtime_error("copy of " + from + " failed");
    for (;;) {
      ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) throw std::runtime_error("read failed");
      if (n == 0) break;
      // write may take fewer bytes than asked. If 65536 were read and the first write takes 40000,
      // the next one sends the remaining 25536 from offset 40000.
      for (ssize_t done = 0; done < n;) {
        ssize_t w = ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
        if (w <= 0) throw std::runtime_error("write failed");
        done += w;
      }
    }
    ::close(in);
    ::close(out);
  });
  ::unlink(to.c_str());
  return span;
}

// What one conversion yielded. The -1 values stand until the run has set them, and processed stays
// -1 when the messages hold no count.
struct RunOutcome {
  Span time;
  int status = -1;
  long processed = -1;
  std::string messages;
};

// Takes the number after the last "Processed " in the messages, so an earlier occurrence of the
// word does not count. "Processed 1000" followed by other text gives 1000, since strtol stops at
// the first character that is not a digit. Without the key the answer is -1, which matches no log
// size.
long ProcessedCount(const std::string& messages) {
  const std::string key = "Processed ";
  std::size_t at = messages.rfind(key);
  if (at == std::string::npos) return -1;
  return std::strtol(messages.c_str() + at + key.size(), nullptr, 10);
}

// One conversion through the program's own conversion run, in the current
// directory (where the reference files are looked for).
RunOutcome TimeConversion(const std::string& in, const std::string& out, const std::string& options,
                          const std::string& capturePath) {
  ::unlink(out.c_str());
  // The old output is removed first, so each conversion writes a new file and a file left by an
  // earlier run cannot pass for its result.
  RunOutcome r;
  // Opened before Measure and finished after it, which keeps setting up the redirection and
  // reading the file back out of the measured time. If RunConversion throws, the destructor of
  // capture restores standard output.
  CapturedOutput capture(capturePath);
  r.time = Measure([&] { r.status = tarvune::RunConversion(in, out, options); });
  r.messages = capture.Finish();
  r.processed = ProcessedCount(r.messages);
  return r;
}

// The same conversion as a process of the built program, for the start-up
// figures (a batch user runs one process per log).
Span TimeProcess(const std::string& program, const std::string& dir, const std::vector<std::string>& args) {
  // The wall time runs from before the fork until the child has been collected, so it includes
  // creating the process, loading the program and its exit.
  const auto start = Clock::now();
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Only the child changes directory. It leaves through _exit so that the stdio buffers copied
    // from the parent are not written a second time; 127 is the code the parent reads as "could
    // not be run".
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    // The child's messages are discarded, so they cannot mix with the table; nothing is captured
    // or checked for these runs.
    int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(devnull, 1);
    std::vector<char*> argv;
    // argv[0] is the program path by convention, and execv needs a null pointer at the end. The
    // casts only satisfy its signature; execv does not modify the strings.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  // wait4 fills in the resource use of this one child, so the processor time is the child's own
  // and not a running total over all children.
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  const auto end = Clock::now();
  // A child ended by a signal is treated like one that could not start: both throw and end the
  // benchmark.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) throw std::runtime_error("cannot run " + program);
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {Seconds(start, end), secs(usage.ru_utime) + secs(usage.ru_stime)};
}

// ---- Formats ----------------------------------------------------------------------

struct Reader {
  const char* name;
  // Used to build the file names. For the writers it matters most: the options carry at most a
  // contest and the output does not exist yet, so the path is all that tells RunConversion which
  // format to write.
  const char* ext;
  int type;                           // input type the file must be detected as
  std::optional<bench::Layout> layout;  // generated directly, or made by the writer of the same name
};

struct Writer {
  const char* name;
  const char* ext;
  int type;
};

// The CT 8 entry must stay first, because RunMatrix takes kReaders.front() as the source of all
// derived logs. An entry without a layout needs a writer of exactly the same name in kWriters, or
// no input is ever made for it. The names also appear in kContestSets, in the input file names and
// in the --only text.
const std::vector<Reader> kReaders = {
    {"ct8", "bin", tarvune::kTypeCt8, bench::Layout::kCt8},
    {"ct9", "bin", tarvune::kTypeCt9, bench::Layout::kCt9},
    {"ct", "bin", tarvune::kTypeCt, bench::Layout::kCtEarlier},
    {"na", "qdf", tarvune::kTypeNa, bench::Layout::kNa},
    {"na9", "qdf", tarvune::kTypeNa9, bench::Layout::kNa9},
    {"dxi", "dat", tarvune::kTypeDxi, bench::Layout::kDxi},
    {"dxclus", "dat", tarvune::kTypeDxClus, bench::Layout::kDxCluster},
    {"wrtc", "log", tarvune::kTypeWrtc, bench::Layout::kWrtc},
    {"adif", "adi", tarvune::kTypeAdif, std::nullopt},
    {"tr", "dat", tarvune::kTypeTr, std::nullopt},
    {"arrl", "log", tarvune::kTypeArrl, std::nullopt},
    {"cbr", "cbr", tarvune::kTypeCabrillo3, std::nullopt},
    {"adx", "adx", tarvune::kTypeAdx, std::nullopt},
    {"csv", "csv", tarvune::kTypeCsv, std::nullopt},
    {"tsv", "tsv", tarvune::kTypeTsv, std::nullopt},
    {"json", "json", tarvune::kTypeJson, std::nullopt},
};

// A writer whose name matches a reader without a layout provides that reader's input. The others,
// such as cab, dbf and sdf, have no reader here and are only measured as outputs.
const std::vector<Writer> kWriters = {
    {"ct8", "bin", tarvune::kTypeCt8},   {"adif", "adi", tarvune::kTypeAdif}, {"cab", "cab", tarvune::kTypeCabrillo},
    {"arrl", "log", tarvune::kTypeArrl}, {"dbf", "dbf", tarvune::kTypeDbase}, {"tr", "dat", tarvune::kTypeTr},
    {"sdf", "sdf", tarvune::kTypeSdf},   {"cbr", "cbr", tarvune::kTypeCabrillo3},
    {"adx", "adx", tarvune::kTypeAdx},   {"csv", "csv", tarvune::kTypeCsv},   {"tsv", "tsv", tarvune::kTypeTsv},
    {"json", "json", tarvune::kTypeJson},
};

// The factories return null for a type this build does not offer; such readers and writers are
// left out instead of being reported as failures.
bool HasReader(int type) { return tarvune::NewInputFormat(type) != nullptr; }
bool HasWriter(int type) { return tarvune::NewOutputFormat(type) != nullptr; }

struct ContestSet {
  // Compared with --contest without regard to case, and PrintTargets looks for "CQWW" by this
  // text.
  const char* name;
  bench::SynthContest contest;
  const char* option;
  std::vector<std::string> readers;  // the readers this contest is generated for
};

// GenerateAll picks by position, 0 for CQWW and 1 for Sweepstakes, so the order must not change.
// Both lists must contain ct8, as every derived log is converted from it.
const std::vector<ContestSet> kContestSets = {
    {"CQWW", bench::SynthContest::kCqww, "-cCQWW",
     {"ct8", "ct9", "ct", "na", "na9", "dxi", "dxclus", "wrtc", "adif", "tr", "arrl", "cbr", "adx", "csv", "tsv",
      "json"}},
    // Sweepstakes exercises the country and area lookups of the writers.
    {"SS", bench::SynthContest::kSweepstakes, "-cSS", {"ct8", "ct9", "ct", "na", "na9", "adif", "tr", "arrl", "cbr"}},
};

std::string OptionFor(const ContestSet& set, const Reader& reader) {
  // The WRTC log names its own contest (IARU).
  return std::string(reader.name) == "wrtc" ? std::string() : std::string(set.option);
}

// ---- Results ------------------------------------------------------------------------

struct PairResult {
  std::string contest, reader, writer;
  uint64_t qsos = 0, inBytes = 0, outBytes = 0;
  Span convert, copyIn, copyOut;
  // Stays false until the last repetition has succeeded. RunMatrix passes on an output, and
  // PrintTargets uses a result, only when it is set.
  bool ok = false;
  bool unsupported = false;  // the writer does not hold the log's contest
  std::string failure;
};

// Filled by RunMatrix with the pairs --only selects and read by PrintTargets at the end. A pair
// that was run only to make an input is not in it.
std::vector<PairResult> gResults;

void PrintHeading() {
  std::printf("\n| contest | reader -> writer | QSOs | in MB | out MB | ms | wall ms | kQSO/s | MB/s in | MB/s out | x copy in "
              "| x copy out |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
}

// Prints one table row. Unsupported is tested before failure because ok is false in both cases.
void PrintResult(const PairResult& r) {
  if (r.unsupported) {
    std::printf("| %s | %s -> %s | %llu | | | | | | | | the writer does not hold this contest | |\n",
                r.contest.c_str(), r.reader.c_str(), r.writer.c_str(), static_cast<unsigned long long>(r.qsos));
    std::fflush(stdout);
    return;
  }
  if (!r.ok) {
    std::printf("| %s | %s -> %s | %llu | | | | | | | | failed: %s | |\n", r.contest.c_str(), r.reader.c_str(),
                r.writer.c_str(), static_cast<unsigned long long>(r.qsos), r.failure.c_str());
    std::fflush(stdout);
    return;
  }
  // Megabytes are decimal here, 1,000,000 bytes.
  const double mb = 1e6;
  // Speeds and ratios use processor time; wall time has just its own column. With t = 0.5 s,
  // 1,000,000 QSOs print as 500.0 ms and 2000 kQSO/s, 80 MB of input as 160 MB/s, and an input
  // copy of 0.1 s as a ratio of 5.0.
  const double t = r.convert.cpu;
  std::printf("| %s | %s -> %s | %llu | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f | %.0f | %.1f | %.1f |\n",
              r.contest.c_str(), r.reader.c_str(), r.writer.c_str(), static_cast<unsigned long long>(r.qsos),
              r.inBytes / mb, r.outBytes / mb, t * 1e3, r.convert.wall * 1e3, r.qsos / t / 1e3, r.inBytes / mb / t,
              r.outBytes / mb / t, t / r.copyIn.cpu, t / r.copyOut.cpu);
  // Shows each row as soon as its pair is done, which matters in a run over large logs.
  std::fflush(stdout);
}

// Converts in to out reps times; the best time of each of the conversion,
// the copy of the input and the copy of the output is kept. keepOutput
// leaves the last output in place (it becomes the input of its reader).
PairResult MeasurePair(const ContestSet& set, const Reader& reader, const Writer& writer, uint64_t qsos,
                       const std::string& in, const std::string& out, int reps, bool keepOutput) {
  PairResult r;
  r.contest = set.name;
  r.reader = reader.name;
  r.writer = writer.name;
  r.qsos = qsos;
  r.inBytes = FileSize(in);
  const std::string options = OptionFor(set, reader);
  // Builds a one-cell explanation and removes the output. The text starts after the last
  // "\n\r\n\r", four characters long, or at the beginning if that is not found. Line ends and '|'
  // are replaced because they would break the table row, and 80 characters are kept.
  auto fail = [&](const RunOutcome& run) {
    r.failure = "status " + std::to_string(run.status) + ", processed " + std::to_string(run.processed);
    const std::size_t banner = run.messages.rfind("\n\r\n\r");
    std::string text = run.messages.substr(banner == std::string::npos ? 0 : banner + 4);
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '|', '/');
    r.failure += ": " + text.substr(0, 80);
    ::unlink(out.c_str());
  };
  // A first conversion, not timed, warms the caches and leaves an output
  // to copy. Each repetition then copies the input and that output (one
  // after the other, under the same conditions) and converts again.
  RunOutcome warm = TimeConversion(in, out, options, "messages.txt");
  // Tested before the status, so that a contest the writer cannot hold gets its own row and is not
  // shown as a failure. It depends on the exact wording of the program's message.
  if (warm.messages.find("Contest not supported by output file") != std::string::npos) {
    r.unsupported = true;
    return r;
  }
  // The count must equal the number of generated QSOs: a run that stopped early or skipped records
  // would look faster than it is.
  if (warm.status != tarvune::kExitSuccess || warm.processed != static_cast<long>(qsos)) {
    fail(warm);
    return r;
  }
  for (int i = 0; i < reps; ++i) {
    r.copyIn.KeepBest(TimeCopy(in, "copy.tmp"));
    r.outBytes = FileSize(out);
    // This copies the output of the previous conversion, the warm-up in the first round, so it
    // must come before TimeConversion, which deletes and rewrites that file.
    r.copyOut.KeepBest(TimeCopy(out, "copy.tmp"));
    RunOutcome run = TimeConversion(in, out, options, "messages.txt");
    if (run.status != tarvune::kExitSuccess || run.processed != static_cast<long>(qsos)) {
      fail(run);
      return r;
    }
    r.convert.KeepBest(run.time);
  }
  if (!keepOutput) ::unlink(out.c_str());
  r.ok = true;
  return r;
}

// A plain substring test on "reader->writer": "ct8->adif" selects one pair, "adif" selects that
// format on either side, and an empty text selects everything.
bool Selected(const Options& o, const std::string& pairName) {
  return o.only.empty() || pairName.find(o.only) != std::string::npos;
}

void RunMatrix(const Options& o, const bench::SynthData& data) {
  for (const ContestSet& set : kContestSets) {
    // A --contest value that is neither "all" nor the name of a set skips every set, so no table
    // is printed.
    if (o.contests != "all" && !tarvune::EqualsNoCase(o.contests, set.name)) continue;
    for (uint64_t n : o.sizes) {
      std::printf("\n## %s, %llu QSOs\n", set.name, static_cast<unsigned long long>(n));
      PrintHeading();
      // Has an entry only for logs that were really produced; the reader loop below skips a reader
      // without one.
      std::map<std::string, std::string> inputs;  // reader name -> input file
      auto wanted = [&](const Reader& rd) {
        return std::find(set.readers.begin(), set.readers.end(), rd.name) != set.readers.end();
      };
      // The read-only layouts and the CT 8 log are generated.
      for (const Reader& rd : kReaders) {
        // Makes the files directly, without a timed conversion. in-ct8.bin is among them and must
        // exist before the writer loop starts.
        if (!wanted(rd) || !rd.layout) continue;
        const std::string path = std::string("in-") + rd.name + "." + rd.ext;
        bench::WriteSynthLog(*rd.layout, set.contest, data, n, path);
        inputs[rd.name] = path;
      }
      // CT 8 to every writer first: the outputs of the writers that can be
      // read again become the inputs of their readers.
      const Reader& ct8 = kReaders.front();
      for (const Writer& w : kWriters) {
        if (!HasWriter(w.type)) continue;
        const auto rd = std::find_if(kReaders.begin(), kReaders.end(),
                                     [&](const Reader& x) { return std::string(x.name) == w.name; });
        // True when this output is to become a reader's input. For CQWW, adif feeds and is kept as
        // in-adif.adi. The ct8 writer does not, as its reader has a layout, so it writes out.bin
        // and leaves in-ct8.bin alone. For Sweepstakes, csv is not in the list and goes to
        // out.csv.
        const bool feeds = rd != kReaders.end() && !rd->layout && wanted(*rd) && HasReader(rd->type);
        const std::string out = std::string("in-") + w.name + "." + w.ext;
        // A feeding pair runs even if --only leaves it out. With --only=adif->tr the pair
        // ct8->adif is still needed to make the ADIF log; its result is then neither printed nor
        // stored.
        if (!feeds && !Selected(o, std::string("ct8->") + w.name)) continue;
        PairResult r = MeasurePair(set, ct8, w, n, inputs["ct8"], feeds ? out : std::string("out.") + w.ext,
                                   o.reps, feeds);
        if (Selected(o, std::string("ct8->") + w.name)) {
          PrintResult(r);
          gResults.push_back(r);
        }
        // A failed or unsupported conversion leaves no entry, so its reader is passed over below
        // instead of being measured on a bad file.
        if (feeds && r.ok) inputs[w.name] = out;
      }
      for (const Reader& rd : kReaders) {
        // The CT 8 reader was already paired with every writer in the loop above.
        if (rd.type == tarvune::kTypeCt8 || !wanted(rd)) continue;
        if (!HasReader(rd.type)) {
          std::printf("| %s | %s -> * | %llu | | | | | | | not in this build | |\n", set.name, rd.name,
                      static_cast<unsigned long long>(n));
          continue;
        }
        auto it = inputs.find(rd.name);
        if (it == inputs.end()) continue;
        // Asks the program itself which type it detects. If that is another type, the times would
        // belong to a different reader, so the whole row of pairs is dropped.
        if (tarvune::InputTypeFor(it->second.c_str()) != rd.type) {
          std::printf("| %s | %s -> * | %llu | | | | | | | generated file detected as type %d | |\n", set.name,
                      rd.name, static_cast<unsigned long long>(n), tarvune::InputTypeFor(it->second.c_str()));
          continue;
        }
        for (const Writer& w : kWriters) {
          if (!HasWriter(w.type)) continue;
          if (!Selected(o, std::string(rd.name) + "->" + w.name)) continue;
          // Outputs are named "out." and inputs "in-", so a conversion never overwrites the log it
          // reads. Nothing is kept, because all inputs exist by now.
          PairResult r = MeasurePair(set, rd, w, n, it->second, std::string("out.") + w.ext, o.reps, false);
          PrintResult(r);
          gResults.push_back(r);
        }
      }
      // The next size or contest uses the same file names, so this one's inputs are removed first.
      for (auto& [name, path] : inputs) ::unlink(path.c_str());
    }
  }
}

// ---- Reference files ---------------------------------------------------------------

#ifdef BENCH_HAVE_CTY
// Bytes the allocator has handed out and not yet got back.
std::size_t HeapInUse() { return ::mallinfo2().uordblks; }

// The figures for one country file. heapBytes is a difference of two HeapInUse readings, so it
// also contains the table object itself and the allocator's overhead.
struct CountryFileCost {
  bool loaded = false;
  double bestLoadMs = 0;
  double lookupsPerSecond = 0;
  double found = 0;         // share of the calls found
  std::size_t heapBytes = 0;  // what one loaded table holds on the heap
};

// Best load of 20, the heap one loaded table holds, and lookups a second of
// every call of the call list, ten rounds.
CountryFileCost MeasureCountryFile(const std::string& path, const bench::SynthData& data) {
  CountryFileCost cost;
  double best = 1e30;
  // Each round loads into a new object. Its construction is timed, but its destruction is not,
  // since the end is read before the scope closes.
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    tarvune::CtyFile cty;
    cty.Load(path.c_str(), tarvune::kInputMode);
    const auto end = Clock::now();
    best = std::min(best, Seconds(start, end));
  }
  cost.bestLoadMs = best * 1e3;
  // Read after the timed tables are gone and before the new one is made. The object comes from
  // make_unique so that it lies on the heap too and is counted between the two readings.
  const std::size_t before = HeapInUse();
  auto cty = std::make_unique<tarvune::CtyFile>();
  cost.loaded = cty->Load(path.c_str(), tarvune::kInputMode) != 0;
  cty->Close();  // the stream's buffer is not part of the table
  cost.heapBytes = HeapInUse() - before;
  char name[100], designator[100];
  int16_t zone = 0;
  // Adds up what Lookup returns, so the share printed later relies on 1 for a call that is found
  // and 0 for one that is not.
  long found = 0;
  const int rounds = 10;
  const auto start = Clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const std::string& call : data.calls) found += cty->Lookup(call.c_str(), name, designator, &zone);
  const auto end = Clock::now();
  // A double, so both divisions below are fractional. With 40,000 calls, ten rounds are 400,000
  // lookups; done in 0.02 s they give 20 million a second, and 300,000 found give 0.75.
  const double lookups = static_cast<double>(rounds) * data.calls.size();
  cost.lookupsPerSecond = lookups / Seconds(start, end);
  cost.found = found / lookups;
  return cost;
}
#endif

void RunLookups(const Options& o, const bench::SynthData& data) {
  std::printf("\n## Reference files\n\n");
#ifdef BENCH_HAVE_CTY
  // cqww.cty is read from the working directory, where main has copied it, while cty.dat comes
  // straight from the data directory. That path still holds here because main made it absolute
  // before changing directory.
  const CountryFileCost prefixFile = MeasureCountryFile("cqww.cty", data);
  const CountryFileCost datFile = MeasureCountryFile(o.dataDir + "/cty.dat", data);
  for (const auto& [label, cost] : {std::pair{"cqww.cty", prefixFile}, std::pair{"cty.dat", datFile}})
    std::printf("- %s: loaded %s, best load of 20 %.3f ms; %.2f M lookups/s over the %zu calls of the call list "
                "(%.1f%% found); the table holds %.0f KB\n",
                label, cost.loaded ? "yes" : "NO", cost.bestLoadMs, cost.lookupsPerSecond / 1e6, data.calls.size(),
                100.0 * cost.found, static_cast<double>(cost.heapBytes) / 1024);
  // Converted to double before the subtraction: the sizes are unsigned, and a cty.dat table
  // smaller than the other would wrap to a huge number instead of giving a negative one.
  const double extraKb = (static_cast<double>(datFile.heapBytes) - static_cast<double>(prefixFile.heapBytes)) / 1024;
  // One verdict for four conditions: the file loaded, the load took under 5 ms, at least 10
  // million lookups a second, and at most 2048 KB of extra heap. Missing one of them prints
  // MISSED.
  std::printf("- cty.dat targets: load %.3f ms (limit 5), %.2f M lookups/s (at least 10), %.0f KB more than the "
              "cqww.cty table (limit 2048): %s\n",
              datFile.bestLoadMs, datFile.lookupsPerSecond / 1e6, extraKb,
              datFile.loaded && datFile.bestLoadMs < 5 && datFile.lookupsPerSecond >= 10e6 && extraKb <= 2048
                  ? "met"
                  : "MISSED");
#else
  std::printf("- cqww.cty: CtyFile is not in this build\n");
#endif
#ifdef BENCH_HAVE_AREA
  {
    double best = 1e30;
    for (int i = 0; i < 20; ++i) {
      const auto start = Clock::now();
      tarvune::AreaFile area;
      area.Load("stsec.dat", tarvune::kInputMode);
      // The clock is read while area still exists, so freeing the table is not part of the load
      // time.
      best = std::min(best, Seconds(start, Clock::now()));
    }
    tarvune::AreaFile area;
    area.Load("stsec.dat", tarvune::kInputMode);
    char out[300];
    long found = 0;
    // One round is a pass over the section list, so 80 sections, for example, would make 1,600,000
    // lookups.
    const int rounds = 20000;
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r)
      for (const std::string& key : data.sections) found += area.Lookup(key.c_str(), out);
    const double lookups = static_cast<double>(rounds) * data.sections.size();
    std::printf("- stsec.dat: best load of 20 %.3f ms; %.2f M lookups/s (%.1f%% found)\n", best * 1e3,
                lookups / Seconds(start, Clock::now()) / 1e6, 100.0 * found / lookups);
  }
#else
  std::printf("- stsec.dat: AreaFile is not in this build\n");
#endif
  (void)o;
  (void)data;
}

// ---- Start-up ---------------------------------------------------------------------

struct StartupResult {
  // Set once all runs are done; the four spans hold the best of each case, with and without the
  // reference files.
  bool ok = false;
  Span inProcessWith, inProcessWithout, processWith, processWithout;
};
// Empty until RunStartup has finished. After an early return, or with --no-startup, PrintTargets
// leaves out the start-up rows.
std::optional<StartupResult> gStartup;

void RunStartup(const Options& o, const bench::SynthData& data) {
  std::printf("\n## Start-up: a 10-QSO ADIF log to CT 8\n\n");
  if (!HasReader(tarvune::kTypeAdif) || !HasWriter(tarvune::kTypeAdif)) {
    std::printf("- AdifFile is not in this build\n");
    return;
  }
  // This directory gets the small log but neither cqww.cty nor stsec.dat. Since those are looked
  // for in the current directory, a conversion run from here is the "without" case.
  const fs::path bare = "bare";
  fs::create_directories(bare);
  bench::WriteSynthLog(bench::Layout::kCt8, bench::SynthContest::kCqww, data, 10, "small.bin");
  // Turns the generated CT 8 log into the ADIF input of all the runs below. It is a preparation:
  // its time is not used.
  RunOutcome made = TimeConversion("small.bin", "small.adi", "", "messages.txt");
  if (made.status != tarvune::kExitSuccess) {
    std::printf("- could not write the 10-QSO ADIF log\n");
    return;
  }
  // Overwrites, because a directory given with --work may still hold the copy of an earlier run.
  fs::copy_file("small.adi", bare / "small.adi", fs::copy_options::overwrite_existing);
  // Both paths are made absolute before the loop starts changing directory: here leads back from
  // bare, and bareDir is handed to the child processes.
  const std::string here = fs::current_path().string();
  const std::string bareDir = (fs::current_path() / bare).string();

  StartupResult s;
  // Interleaved, so that both cases see the same machine state.
  for (int i = 0; i < o.startupRuns; ++i) {
    // Both runs use the same relative names and the same option, so the current directory is the
    // only difference between them. The second sends its messages to ../messages.txt to stay out
    // of bare.
    RunOutcome with = TimeConversion("small.adi", "small-out.bin", "-cCQWW", "messages.txt");
    fs::current_path(bare);
    RunOutcome without = TimeConversion("small.adi", "small-out.bin", "-cCQWW", "../messages.txt");
    fs::current_path(here);
    // A conversion that did not handle all ten QSOs would make the ratio meaningless, so the
    // section ends without a result.
    if (with.processed != 10 || without.processed != 10) {
      std::printf("- the 10-QSO conversion failed\n");
      return;
    }
    s.inProcessWith.KeepBest(with.time);
    s.inProcessWithout.KeepBest(without.time);
  }
  // 200 in-process runs give 50 of each process case. The lower bound keeps at least one run,
  // without which the spans would stay at 1e30.
  const int processRuns = std::max(1, o.startupRuns / 4);
  for (int i = 0; i < processRuns; ++i) {
    ::unlink("small-out.bin");
    // The output is deleted before each process, outside its time, so the program always writes a
    // new file, as TimeConversion arranges for the in-process runs.
    s.processWith.KeepBest(TimeProcess(o.dtarvune, here, {"small.adi", "small-out.bin", "-cCQWW"}));
    ::unlink((bare / "small-out.bin").c_str());
    s.processWithout.KeepBest(TimeProcess(o.dtarvune, bareDir, {"small.adi", "small-out.bin", "-cCQWW"}));
  }
  ::unlink("small-out.bin");
  s.ok = true;
  gStartup = s;
  std::printf("| run | with cqww.cty and stsec.dat | without | ratio |\n|---|---:|---:|---:|\n");
  // Prints a processor line and a wall line for one case. The ratio is with over without, so 1.20
  // means that the reference files add 20 percent.
  auto row = [](const char* what, int runs, const Span& with, const Span& without) {
    std::printf("| %s, processor time (best of %d) | %.1f us | %.1f us | %.2f |\n", what, runs, with.cpu * 1e6,
                without.cpu * 1e6, with.cpu / without.cpu);
    std::printf("| %s, wall clock (best of %d) | %.1f us | %.1f us | %.2f |\n", what, runs, with.wall * 1e6,
                without.wall * 1e6, with.wall / without.wall);
  };
  row("RunConversion in this process", o.startupRuns, s.inProcessWith, s.inProcessWithout);
  row("dtarvune as a process", processRuns, s.processWith, s.processWithout);
}

// ---- Targets -------------------------------------------------------------------

void PrintTargets() {
  std::printf("\n## Targets\n\n| target | measured | limit | result |\n|---|---:|---:|---|\n");
  // A value equal to its limit still counts as met.
  auto row = [](const std::string& what, double value, double limit) {
    std::printf("| %s | %.2f | %.2f | %s |\n", what.c_str(), value, limit, value <= limit ? "met" : "MISSED");
  };
  // Judges the CQWW pairs that succeeded; a pair left out by --only or failed has no row. For
  // example, adif -> ct8 with 0.40 s against an input copy of 0.10 s gives 4.00, within the limit
  // of 5.00.
  for (const PairResult& r : gResults) {
    if (!r.ok || r.contest != "CQWW") continue;
    const std::string name = r.reader + " -> " + r.writer + ", " + std::to_string(r.qsos) + " QSOs";
    if ((r.reader == "adif" && r.writer == "ct8") || (r.reader == "ct8" && r.writer == "ct8"))
      row(name + ", x copy of the input", r.convert.cpu / r.copyIn.cpu, 5.0);
    if (r.reader == "ct8" && (r.writer == "adif" || r.writer == "cab" || r.writer == "tr" || r.writer == "cbr"))
      row(name + ", x copy of the output", r.convert.cpu / r.copyOut.cpu, 10.0);
    // Records that keep every field they were read with: ADIF to ADIF and
    // Cabrillo 3.0 to itself against their input, Cabrillo to ADIF (whose
    // output carries the header's fields in every record) against its output.
    if (r.reader == "adif" && r.writer == "adif") row(name + ", x copy of the input", r.convert.cpu / r.copyIn.cpu, 6.0);
    if (r.reader == "cbr" && r.writer == "cbr") row(name + ", x copy of the input", r.convert.cpu / r.copyIn.cpu, 10.0);
    if (r.reader == "cbr" && r.writer == "adif") row(name + ", x copy of the output", r.convert.cpu / r.copyOut.cpu, 10.0);
  }
  // The logs of fields against ADIF's own row of the same size: ADIF into
  // each of them and each of them into ADIF, processor time over that of
  // ADIF -> ADIF.
  for (const PairResult& base : gResults) {
    // Each good adif -> adif result serves as the base for its own log size. If that pair was not
    // run, this group of rows is empty.
    if (!base.ok || base.contest != "CQWW" || base.reader != "adif" || base.writer != "adif") continue;
    for (const PairResult& r : gResults) {
      if (!r.ok || r.contest != "CQWW" || r.qsos != base.qsos) continue;
      // Looks at the side that is not ADIF: the writer when the reader is adif, otherwise the
      // reader. For adif -> adif it sees "adif" and answers false, so the base is not compared
      // with itself.
      const bool fieldLog = [](const std::string& n) { return n == "adx" || n == "csv" || n == "tsv" || n == "json"; }(
          r.reader == "adif" ? r.writer : r.reader);
      // The second test drops pairs such as csv -> tsv, whose reader passes as a field log
      // although neither side is ADIF.
      if (!fieldLog || (r.reader != "adif" && r.writer != "adif")) continue;
      row(r.reader + " -> " + r.writer + ", " + std::to_string(r.qsos) + " QSOs, x adif -> adif", r.convert.cpu / base.convert.cpu,
          1.5);
    }
  }
  // The in-process row compares processor time, while the process row compares the wall clock,
  // which is the time a user waits for each log.
  if (gStartup) {
    row("10-QSO adif -> ct8 with/without reference files, in process",
        gStartup->inProcessWith.cpu / gStartup->inProcessWithout.cpu, 1.5);
    row("10-QSO adif -> ct8 with/without reference files, as processes (wall clock)",
        gStartup->processWith.wall / gStartup->processWithout.wall, 1.5);
  }
  std::printf("\nPeak memory: run bench/memory_check.sh.\n");
}

// ---- Generation only (for the memory check) ------------------------------------------

int GenerateAll(const Options& o, const bench::SynthData& data, const std::string& request) {
  // DIR:N[:ss]
  std::size_t colon = request.rfind(':');
  bool ss = false;
  std::string head = request;
  // Example: in "/tmp/logs:5000:ss" the last colon precedes "ss", so head becomes "/tmp/logs:5000"
  // and the search is repeated there. The directory is then /tmp/logs and n is 5000. Without the
  // suffix the first search already finds the colon before the number.
  if (colon != std::string::npos && request.substr(colon + 1) == "ss") {
    ss = true;
    head = request.substr(0, colon);
    colon = head.rfind(':');
  }
  if (colon == std::string::npos) Usage();
  const std::string dir = head.substr(0, colon);
  const uint64_t n = std::stoull(head.substr(colon + 1));
  const ContestSet& set = kContestSets[ss ? 1 : 0];
  fs::create_directories(dir);
  // The conversions below look for the reference files in the current directory; main has copied
  // them here beforehand.
  fs::current_path(dir);
  // First pass: the logs made directly from a layout. It must come first because the second pass
  // converts in-ct8.bin. Each file name is printed once the file is written.
  for (const Reader& rd : kReaders) {
    if (!rd.layout) continue;
    if (std::find(set.readers.begin(), set.readers.end(), rd.name) == set.readers.end()) continue;
    const std::string path = std::string("in-") + rd.name + "." + rd.ext;
    bench::WriteSynthLog(*rd.layout, set.contest, data, n, path);
    std::printf("%s\n", path.c_str());
  }
  // Second pass: the formats that only a writer can produce. A format whose reader or writer this
  // build lacks is skipped without a message.
  for (const Reader& rd : kReaders) {
    if (rd.layout || !HasReader(rd.type)) continue;
    const auto w = std::find_if(kWriters.begin(), kWriters.end(),
                                [&](const Writer& x) { return std::string(x.name) == rd.name; });
    if (w == kWriters.end() || !HasWriter(w->type)) continue;
    const std::string path = std::string("in-") + rd.name + "." + rd.ext;
    // With /dev/null as the capture file nothing can be read back, so messages is empty and
    // processed is -1. The status alone decides whether the file is listed.
    RunOutcome r = TimeConversion("in-ct8.bin", path, set.option, "/dev/null");
    if (r.status == tarvune::kExitSuccess) std::printf("%s\n", path.c_str());
  }
  (void)o;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string generate;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Matches an option only at the start of the argument and returns what follows the '='. For
    // "--reps=5" the prefix is seven characters long and the value is "5". "--only=" gives an
    // empty text, which still counts as given; "--only" alone matches nothing and leads to Usage.
    auto value = [&](const char* key) -> std::optional<std::string> {
      std::string k = std::string(key) + "=";
      if (a.rfind(k, 0) == 0) return a.substr(k.size());
      return std::nullopt;
    };
    // The first match wins. The repetitions are raised to at least 1 and the start-up runs to at
    // least 4, so each measurement runs at least once.
    if (auto v = value("--sizes")) o.sizes = ParseSizes(*v);
    else if (auto v = value("--reps")) o.reps = std::max(1, std::stoi(*v));
    else if (auto v = value("--contest")) o.contests = *v;
    else if (auto v = value("--only")) o.only = *v;
    else if (auto v = value("--data")) o.dataDir = *v;
    else if (auto v = value("--work")) o.workDir = *v;
    else if (auto v = value("--dtarvune")) o.dtarvune = *v;
    else if (auto v = value("--startup-runs")) o.startupRuns = std::max(4, std::stoi(*v));
    else if (auto v = value("--generate")) generate = *v;
    else if (a == "--keep") o.keep = true;
    else if (a == "--no-matrix") o.matrix = false;
    else if (a == "--no-startup") o.startup = false;
    else if (a == "--no-lookups") o.lookups = false;
    else Usage();
  }
  try {
    // Relative paths must be resolved now, because the working directory changes later and they
    // would then point elsewhere.
    o.dataDir = fs::absolute(o.dataDir).string();
    if (!o.dtarvune.empty()) o.dtarvune = fs::absolute(o.dtarvune).string();
    const bench::SynthData data = bench::LoadSynthData(o.dataDir);
    if (!generate.empty()) {
      // The whole request is made absolute, not just its directory: "logs:500" started in /home
      // becomes "/home/logs:500", and the count after the colon is unaffected.
      if (generate.find(':') != std::string::npos && generate[0] != '/')
        generate = fs::absolute(generate).string();
      for (const char* f : {"cqww.cty", "stsec.dat"}) {
        const std::string dir = generate.substr(0, generate.find(':'));
        fs::create_directories(dir);
        // Puts the reference files beside the logs before GenerateAll changes into that directory
        // and converts there.
        fs::copy_file(o.dataDir + "/" + f, dir + "/" + f, fs::copy_options::overwrite_existing);
      }
      return GenerateAll(o, data, generate);
    }

    // Remembers whether this run created the work directory. Only then is it deleted at the end;
    // one given with --work is left in place.
    bool made = false;
    if (o.workDir.empty()) {
      const fs::path base = fs::temp_directory_path();
      for (int i = 0; !made; ++i) {
        fs::path p = base / ("tarvune-bench-" + std::to_string(::getpid()) + "-" + std::to_string(i));
        // create_directory returns false when the name already exists, and the loop tries the next
        // number. Any other error throws and so ends the loop.
        if (fs::create_directory(p)) {
          o.workDir = p.string();
          made = true;
        }
      }
    } else {
      fs::create_directories(o.workDir);
    }
    o.workDir = fs::absolute(o.workDir).string();
    // The reference files sit in the working directory, where the formats
    // look for them.
    for (const char* f : {"cqww.cty", "stsec.dat"})
      fs::copy_file(o.dataDir + "/" + f, fs::path(o.workDir) / f, fs::copy_options::overwrite_existing);
    // From here on every relative name, such as messages.txt, copy.tmp and the in- and out files,
    // refers to the work directory.
    fs::current_path(o.workDir);

    std::printf("# tarvune_bench\n\nwork directory %s; %d repetition(s), best kept; %zu calls in the call list\n",
                o.workDir.c_str(), o.reps, data.calls.size());
    // The three parts do not depend on one another and can each be switched off. PrintTargets must
    // come last, since it reads what the start-up and matrix parts have stored.
    if (o.lookups) RunLookups(o, data);
    if (o.startup) RunStartup(o, data);
    if (o.matrix) RunMatrix(o, data);
    PrintTargets();

    // Leaves the work directory before it is removed, so the process does not stand in a directory
    // that no longer exists.
    fs::current_path(fs::temp_directory_path());
    if (!o.keep && made) fs::remove_all(o.workDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvune_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
