#include "logfile/standard_input.h"

#include <array>
#include <cstdio>

#include "logfile/content_detect.h"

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

}  // namespace tarvune
