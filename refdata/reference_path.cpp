/*
 * Resolves a reference file name by trying the working directory, then a data folder found
 * relative to the running executable, then a folder fixed at build time if one is defined.
 */
#include "refdata/reference_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>

// Where the installed reference files lie, seen from the folder of the
// installed program (the build sets it from its install folders).
#ifndef TARVUNE_BIN_TO_DATA
#define TARVUNE_BIN_TO_DATA "../share/tarvune"
#endif

namespace tarvune {

std::string InstalledDataFolder() {
  std::array<char, 4096> exe{};
  const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
  // readlink cuts silently and adds no NUL, so a result that fills the buffer may be incomplete
  // and counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= exe.size()) return {};
  const std::string path(exe.data(), static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // The slash is kept: by default /usr/bin/x gives /usr/bin/../share/tarvune.
  return path.substr(0, slash + 1) + TARVUNE_BIN_TO_DATA;
}

bool ReadableFile(const std::string& path) {
  struct stat st {};
  // Checked before fopen, which can open a directory for reading and would block on a FIFO without
  // a writer.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string ReferencePath(std::string_view name) {
  std::string local(name);
  // A name with a slash is taken as a path and returned even when unreadable.
  if (ReadableFile(local) || name.find('/') != std::string_view::npos) return local;
  const std::string installed = InstalledDataFolder();
  if (!installed.empty() && ReadableFile(installed + "/" + local)) return installed + "/" + local;
#ifdef TARVUNE_DATA_DIR
  std::string configured = std::string(TARVUNE_DATA_DIR) + "/" + local;
  if (ReadableFile(configured)) return configured;
#endif
  // Found nowhere, the name comes back unchanged, so callers must still test it; CountryListPath
  // compares it with the name it passed.
  return local;
}

}  // namespace tarvune
