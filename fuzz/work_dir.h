// The private working directory of a fuzz target: a fresh directory under
// $TMPDIR (or /tmp) holding the two reference files, made the current
// directory at start-up and removed at exit.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tarvune::fuzzing {

inline std::filesystem::path& WorkDir() {
  static std::filesystem::path dir;
  return dir;
}

inline void RemoveWorkDir() {
  std::error_code ec;
  if (!WorkDir().empty()) std::filesystem::remove_all(WorkDir(), ec);
}

// Makes the directory, copies "cqww.cty" and "stsec.dat" from the fuzz data
// folder into it and changes into it. Standard output goes to /dev/null: the
// program's messages would only drown libFuzzer's own, which use stderr.
inline void EnterWorkDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvune-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  WorkDir() = pattern;
  const std::filesystem::path data = TARVUNE_FUZZ_DATA_DIR;
  for (const char* name : {"cqww.cty", "stsec.dat"})
    std::filesystem::copy_file(data / name, WorkDir() / name);
  std::filesystem::current_path(WorkDir());
  std::atexit(RemoveWorkDir);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

}  // namespace tarvune::fuzzing
