/*
 * Gives the tests scratch directories, whole-file reads and writes, and a way to run a program and
 * capture what it prints. RunTarvune puts the path of the built program before the arguments and
 * hands over to RunProgram, which builds one quoted shell command, reads its pipe to the end and
 * then collects the exit status. Files pass as raw bytes in binary mode, so line ends can be
 * compared exactly. The environment setting made at start-up is inherited by the programs run
 * later.
 */
#include "test_util.h"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testutil {

const char* const kBanner = "Tarvune v1.63\n\rContest log converter\n\r\n\r";

// The tests see only the country lists they put in place: the system's
// cty.dat of the machine running them is hidden from this process and the
// programs it starts (a test of that file sets the variable itself).
const bool kSystemCountryListHidden = ::setenv("TARVUNE_SYSTEM_CTY", "", 1) == 0;

TempDir::TempDir() {
  // All objects of the process share this counter; the process id in the name keeps test programs
  // running side by side apart.
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("tarvune-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // False means the directory already exists, so the loop tries the next number; other failures
    // throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
}

TempDir::~TempDir() {
  // With an error code, remove_all reports failure without throwing from the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

namespace {
std::string Quote(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) {
    // A quote inside the argument closes the string, adds an escaped quote and opens it again:
    // it's becomes 'it'\''s'.
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}
}  // namespace

RunResult RunProgram(const std::string& dir, const std::vector<std::string>& argv) {
  std::string command;
  if (!dir.empty()) command = "cd " + Quote(dir) + " && ";
  for (std::size_t i = 0; i < argv.size(); ++i) command += (i ? " " : "") + Quote(argv[i]);
  command += " </dev/null 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + (argv.empty() ? std::string() : argv[0]));
  std::string output;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  // pclose waits for the shell; without a normal exit the status is -1.
  int raw = ::pclose(pipe);
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, output};
}

RunResult RunTarvune(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{DTARVUNE_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(dir.path().string(), argv);
}

void CopyTestData(const TempDir& dir, const std::string& dataName, const std::string& asName) {
  std::filesystem::copy_file(std::filesystem::path(TEST_DATA_DIR) / dataName, dir.path() / asName,
                             std::filesystem::copy_options::overwrite_existing);
}

void CopySampleLog(const TempDir& dir) {
  for (const char* name : {"sample-cqww.bin", "cqww.cty", "stsec.dat"})
    std::filesystem::copy_file(std::filesystem::path(EXAMPLES_DIR) / name, dir.path() / name);
}

bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

std::vector<std::vector<std::string>> AdifTableRows(const std::string& name) {
  std::ifstream in(std::string(TEST_DATA_DIR) + "/../../formats/adif/tables/" + name);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  // Drops the line of column names.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    // Empty cells are kept: two tabs in a row give an empty string between them.
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace testutil
