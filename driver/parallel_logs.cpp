/*
 * Settles how many workers run: the machine's own number, or the one a -j word gives, which is
 * stored only when it is valid.
 */
#include "driver/parallel_logs.h"

namespace tarvune {

unsigned DefaultJobs() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

namespace {

bool ReadJobs(std::string_view text, unsigned& jobs) {
  // At most four characters keep n at 9999 or less, so the sum cannot overflow before the range
  // test; "0004" still reads as 4.
  if (text.empty() || text.size() > 4) return false;
  unsigned n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0 || n > 1024) return false;
  jobs = n;
  return true;
}

}  // namespace

int ReadJobsWord(int argc, const char* const* argv, int& i, unsigned& jobs) {
  const std::string_view word = argv[i];
  if (word == "-j") {
    if (i + 1 >= argc || argv[i + 1] == nullptr || !ReadJobs(argv[i + 1], jobs)) return -1;
    ++i;
    return 1;
  }
  if (!word.starts_with("-j") || word.starts_with("-j-")) return 0;
  return ReadJobs(word.substr(2), jobs) ? 1 : -1;
}

}  // namespace tarvune
