// Inputs with which a fuzz target once found a fault, kept in
// data/fuzz_regressions/ and replayed through the real classes. A file's name
// starts with the target that found it:
//  - fuzz_read_<reader>-...: two option selector bytes and a file, converted
//    by that reader into every writer (fuzz/conversion_harness.h);
//  - fuzz_options-...: the program's arguments split at NUL bytes, run end
//    to end;
//  - fuzz_cty-... and fuzz_area-...: a reference file, loaded and looked up.
// The sanitizer build turns any out-of-bounds access on the way into a failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/format_table.h"
#include "fuzz/conversion_harness.h"
#include "test_util.h"

#if __has_include("refdata/cty_file.h")
#include "refdata/cty_file.h"
#define TARVUNE_HAVE_CTY 1
#endif
#if __has_include("refdata/area_file.h")
#include "refdata/area_file.h"
#define TARVUNE_HAVE_AREA 1
#endif

namespace fs = std::filesystem;
using namespace testutil;
using namespace tarvune::fuzzing;

namespace {

const fs::path kRegressions = fs::path(TEST_DATA_DIR) / "fuzz_regressions";
// The small reference files the fuzz targets run with.
const fs::path kFuzzData = fs::path(TEST_DATA_DIR) / ".." / ".." / "fuzz" / "data";

std::vector<fs::path> RegressionsOf(const std::string& target) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(kRegressions)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(target + "-", 0) == 0) found.push_back(e.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

void CopyReferenceFiles(const TempDir& dir) {
  for (const char* name : {"cqww.cty", "stsec.dat"}) fs::copy_file(kFuzzData / name, dir.path() / name);
}

// Runs the test body with the given directory as the current one: the
// formats open the reference files by bare name.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

}  // namespace

TEST(FuzzRegression, ReaderInputsConvertIntoEveryWriter) {
  for (const ReaderTarget& target : kReaderTargets) {
    for (const fs::path& path : RegressionsOf("fuzz_read_" + std::string(target.name))) {
      SCOPED_TRACE(path.filename().string());
      const std::string bytes = ReadFile(path.string());
      TempDir dir;
      CopyReferenceFiles(dir);
      InDirectory in(dir.path());
      Outcome outcome = RunReaderInput(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
      EXPECT_TRUE(outcome == Outcome::kConverted || outcome == Outcome::kNoInput) << OutcomeText(outcome);
      // The same file through --check and --summary, as the read targets run it.
      EXPECT_GT(CheckAndSummarize(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0u);
    }
  }
}

// The seeds of the reader targets are valid logs built from the layouts:
// each reader takes every seed of its own, with no read error, and delivers
// its QSOs (all but the empty log have some) to the writers.
TEST(FuzzRegression, EveryReaderSeedConvertsIntoEveryWriter) {
  const fs::path corpus = fs::path(TEST_DATA_DIR) / ".." / ".." / "fuzz" / "corpus";
  for (const ReaderTarget& target : kReaderTargets) {
    if (!tarvune::NewInputFormat(target.type)) continue;
    const fs::path dir = corpus / ("fuzz_read_" + std::string(target.name));
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& e : fs::directory_iterator(dir)) {
      SCOPED_TRACE(e.path().string());
      const std::string bytes = ReadFile(e.path().string());
      TempDir work;
      CopyReferenceFiles(work);
      InDirectory in(work.path());
      ConversionStats stats;
      Outcome outcome =
          RunReaderInput(target, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &stats);
      EXPECT_EQ(outcome, Outcome::kConverted) << OutcomeText(outcome);
      EXPECT_FALSE(stats.readError);
      if (e.path().filename().string().rfind("empty", 0) != 0) {  // "empty" and its "empty-convert"
        EXPECT_GT(stats.records, 0u);
      }
    }
  }
}

TEST(FuzzRegression, CommandLinesEndWithAStatus) {
  for (const fs::path& path : RegressionsOf("fuzz_options")) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = ReadFile(path.string());
    std::vector<std::string> args;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = bytes.find('\0', start);
      args.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    for (std::size_t i = 0; i < args.size() && i < 2; ++i) std::replace(args[i].begin(), args[i].end(), '/', '_');
    TempDir dir;
    CopyReferenceFiles(dir);
    RunResult run = RunTarvune(dir, args);
    EXPECT_TRUE(run.status == 0 || run.status == 1 || run.status == 2) << run.status << "\n" << run.output;
    EXPECT_EQ(run.output.rfind(kBanner, 0), 0u) << run.output;
  }
}

#ifdef TARVUNE_HAVE_CTY
TEST(FuzzRegression, CountryFilesLoadAndLookUp) {
  for (const char* target : {"fuzz_cty", "fuzz_ctydat"}) {
    for (const fs::path& path : RegressionsOf(target)) {
      SCOPED_TRACE(path.filename().string());
      tarvune::CtyFile table;
      table.Load(path.string().c_str(), tarvune::kInputMode);
      char name[101];
      char designator[101];
      int16_t zone = 0;
      for (const char* call : {"K1ABC", "DL1XYZ/P", "", "W"}) table.Lookup(call, name, designator, &zone);
    }
  }
}
#endif

#ifdef TARVUNE_HAVE_AREA
TEST(FuzzRegression, AreaFilesLoadAndLookUp) {
  for (const fs::path& path : RegressionsOf("fuzz_area")) {
    SCOPED_TRACE(path.filename().string());
    tarvune::AreaFile table;
    table.Load(path.string().c_str(), tarvune::kInputMode);
    char area[301];
    for (const char* key : {"CT", "ema", ""}) table.Lookup(key, area);
  }
}
#endif

// The first fault the command-line target found: an input name that is a
// directory ended the program with an uncaught exception from the stream's
// first read. A directory is refused now, as a missing file would be, and an
// input whose every read fails (here /proc/self/mem, whose first page is
// never mapped, so reading it gives EIO) is refused the same way.
TEST(FuzzRegression, DirectoryOrUnreadableInputIsRefused) {
  const bool haveProcMem = fs::exists("/proc/self/mem");
  for (const char* kind : {"directory", "unreadable"}) {
    if (std::strcmp(kind, "unreadable") == 0 && !haveProcMem) continue;
    for (const char* name : {"log.bin", "log.dat", "log.qdf", "log.log", "log.adi", "log.cab", "."}) {
      SCOPED_TRACE(std::string(kind) + " " + name);
      TempDir dir;
      fs::create_directory(dir.path() / "sub");
      std::string input = "sub/" + std::string(name);
      if (std::strcmp(name, ".") == 0) {
        if (std::strcmp(kind, "unreadable") == 0) continue;
        input = ".";
      } else if (std::strcmp(kind, "directory") == 0) {
        fs::create_directory(dir.path() / input);
      } else {
        fs::create_symlink("/proc/self/mem", dir.path() / input);
      }
      RunResult run = RunTarvune(dir, {input, "out.adi", "-cCQWW"});
      EXPECT_EQ(run.status, 2) << run.output;
      const bool refused = run.output.find("Error opening " + input + "\n\r") != std::string::npos ||
                           run.output.find("File type or contest not implemented!\n\r") != std::string::npos;
      EXPECT_TRUE(refused) << run.output;
      EXPECT_FALSE(Exists(dir / "out.adi"));
    }
  }
}
