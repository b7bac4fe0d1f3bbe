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

// Runs the built dtarvune in dir with the given arguments (no shell quoting
// beyond single quotes around each argument) and standard input closed.
RunResult RunTarvune(const TempDir& dir, const std::vector<std::string>& args);
// The same with another program (an installed copy of dtarvune, cmake).
RunResult RunProgram(const TempDir& dir, const std::string& program, const std::vector<std::string>& args);

// Text of the program's banner, as every run prints it first.
extern const char* const kBanner;

// Copies a file from the test data folder into dir under the given name.
void CopyTestData(const TempDir& dir, const std::string& dataName, const std::string& asName);

}  // namespace testutil
