#include "refdata/reference_path.h"

#include <sys/stat.h>

#include <cstdio>

namespace tarvune {

bool ReadableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

std::string ReferencePath(std::string_view name) {
  std::string local(name);
#ifdef TARVUNE_DATA_DIR
  if (!ReadableFile(local) && name.find('/') == std::string_view::npos) {
    std::string installed = std::string(TARVUNE_DATA_DIR) + "/" + local;
    if (ReadableFile(installed)) return installed;
  }
#endif
  return local;
}

}  // namespace tarvune
