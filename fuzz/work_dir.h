// The private working directory of a fuzz target: a fresh directory under
// $TMPDIR (or /tmp) holding the two reference files, made the current
// directory at start-up and removed at exit. run_all.sh puts it on /dev/shm,
// so that the input file every run writes never reaches a disk.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "refdata/reference_tables.h"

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
// folder into it and changes into it. The two files never change while the
// target runs, so each is read once per process (KeepReferenceTablesLoaded):
// every input exercises the formats, not the same table load again. The
// table loaders have targets of their own (fuzz_cty, fuzz_ctydat,
// fuzz_area), which load their fuzzed file with Load directly. Standard output goes to /dev/null: the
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
  KeepReferenceTablesLoaded();
  std::atexit(RemoveWorkDir);
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

}  // namespace tarvune::fuzzing
