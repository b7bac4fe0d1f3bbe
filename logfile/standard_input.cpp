#include "logfile/standard_input.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "logfile/content_detect.h"
#include "logfile/temporary_file.h"

namespace tarvune {

std::string_view StandardInputStart() {
  static std::array<char, kDetectSpan> bytes;
  static std::size_t got = 0;
  static bool read = false;
  if (!read) {
    read = true;
    // Unbuffered, so that the C library reads no byte past these: the rest
    // is read through a stream of its own, which takes over where this ends.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    while (got < bytes.size()) {
      const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, stdin);
      if (n == 0) break;
      got += n;
    }
  }
  return {bytes.data(), got};
}

namespace {

constexpr std::size_t kLineBuffer = 1 << 16;

// The copy of standard input, made once for the run (a worker of the check
// and one of the summary may ask at once) and kept open till its end: the
// file has no name, and is opened again through the system's name for the
// open file.
struct InputCopy {
  std::mutex mutex;
  bool made = false;
  std::FILE* file = nullptr;
  std::string path;
  std::string problem;
  ~InputCopy() {
    if (file != nullptr) std::fclose(file);
  }
  void Make() {
    file = OpenUnnamedFile("tarvune-input");
    if (file == nullptr) {
      problem = "standard input could not be copied: no temporary file can be made (see TMPDIR)";
      return;
    }
    const std::string_view start = StandardInputStart();
    bool written = std::fwrite(start.data(), 1, start.size(), file) == start.size();
    std::vector<char> buffer(kLineBuffer);
    while (written) {
      const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
      if (got == 0) break;
      written = std::fwrite(buffer.data(), 1, got, file) == got;
    }
    if (std::ferror(stdin)) {
      problem = "standard input cannot be read";
      return;
    }
    if (!written || std::fflush(file) != 0) {
      problem = "standard input could not be copied: the temporary file cannot be written (see TMPDIR)";
      return;
    }
    path = "/proc/self/fd/" + std::to_string(::fileno(file));
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
      std::fclose(probe);
    } else {
      problem = "standard input could not be copied: its copy cannot be opened again (" + path + ")";
      path.clear();
    }
  }
};

}  // namespace

std::string StandardInputCopy(std::string& problem) {
  static InputCopy copy;
  std::lock_guard<std::mutex> lock(copy.mutex);
  if (!copy.made) {
    copy.made = true;
    copy.Make();
  }
  problem = copy.problem;
  return copy.path;
}

std::string LogPath(const std::string& name, std::string& problem) {
  return IsStandardStream(name.c_str()) ? StandardInputCopy(problem) : name;
}

}  // namespace tarvune
