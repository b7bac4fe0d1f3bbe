/*
 * Opens a scratch file under TMPDIR and drops its name at once, falling back to tmpfile when the
 * variable is unset or empty or a step there fails.
 */
#include "logfile/temporary_file.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tarvune {

std::FILE* OpenUnnamedFile(std::string_view prefix) {
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && folder[0] != '\0') {
    std::string path = std::string(folder) + "/" + std::string(prefix) + "-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd >= 0) {
      ::unlink(path.c_str());
      if (std::FILE* f = ::fdopen(fd, "w+b")) return f;
      ::close(fd);
    }
  }
  return std::tmpfile();
}

}  // namespace tarvune
