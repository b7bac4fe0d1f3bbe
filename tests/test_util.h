// Shared helpers of the test suite: temporary directories, whole files, and
// running the built program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testutil {

// A fresh directory under the system's temporary directory, removed again
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

struct RunResult {
  int status;          // the program's exit status
  std::string output;  // everything it printed
};

// Runs a program (argv[0], a path) in dir (the current directory when empty)
// with standard input closed; its standard error is taken with its output.
RunResult RunProgram(const std::string& dir, const std::vector<std::string>& argv);

// Runs the built dtarvune in dir with the given arguments (no shell quoting
// beyond single quotes around each argument) and standard input closed.
RunResult RunTarvune(const TempDir& dir, const std::vector<std::string>& args);

// Text of the program's banner, as every run prints it first.
extern const char* const kBanner;

// Copies a file from the test data folder into dir under the given name.
void CopyTestData(const TempDir& dir, const std::string& dataName, const std::string& asName);

// Copies the bundled sample log (examples/sample-cqww.bin) into dir with the
// reference files it needs.
void CopySampleLog(const TempDir& dir);

// The rows of one of the ADIF enumeration tables (formats/adif/tables/NAME,
// whose first line names the columns), split at tabs; none when it cannot
// be read.
std::vector<std::vector<std::string>> AdifTableRows(const std::string& name);

// True when the environment variable CI is "true": tests whose real reader is
// missing fail there instead of skipping.
bool RunningInCi();

// Ends a test whose real reader (what, e.g. "dbfread") is not available: a
// skip, or a failure under CI. For use inside a test body.
#define TESTUTIL_READER_OR_SKIP(available, what)                            \
  do {                                                                      \
    if (!(available)) {                                                     \
      if (testutil::RunningInCi()) FAIL() << what << " is missing under CI"; \
      GTEST_SKIP() << what << " is not installed";                          \
    }                                                                       \
  } while (0)

}  // namespace testutil
