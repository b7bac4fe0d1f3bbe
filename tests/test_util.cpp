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

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("tarvune-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
}

TempDir::~TempDir() {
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
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}
}  // namespace

RunResult RunTarvune(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProgram(dir, DTARVUNE_PATH, args);
}

RunResult RunProgram(const TempDir& dir, const std::string& program, const std::vector<std::string>& args) {
  std::string command = "cd " + Quote(dir.path().string()) + " && " + Quote(program);
  for (const auto& a : args) command += " " + Quote(a);
  command += " </dev/null 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run dtarvune");
  std::string output;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  int raw = ::pclose(pipe);
  int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, output};
}

void CopyTestData(const TempDir& dir, const std::string& dataName, const std::string& asName) {
  std::filesystem::copy_file(std::filesystem::path(TEST_DATA_DIR) / dataName, dir.path() / asName,
                             std::filesystem::copy_options::overwrite_existing);
}

}  // namespace testutil
