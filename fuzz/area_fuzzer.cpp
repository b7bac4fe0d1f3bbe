// The state and section file: the fuzzed bytes are loaded as a state and
// section file and looked up with fixed keys and with words taken from the
// bytes themselves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/work_dir.h"
#include "refdata/area_file.h"

namespace {

void LookupChecked(tarvune::AreaFile& table, const std::string& key) {
  // Room for the longest area name a lookup may deliver (299 characters),
  // with a guard byte behind it that must stay untouched.
  char area[301];
  std::memset(area, '#', sizeof area);
  if (table.Lookup(key.c_str(), area) && std::memchr(area, 0, 300) == nullptr) {
    std::fputs("fuzz_area: lookup result without a terminator\n", stderr);
    std::abort();
  }
  if (area[300] != '#') {
    std::fputs("fuzz_area: lookup wrote past 300 bytes\n", stderr);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tarvune::fuzzing::EnterWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out("fuzz.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tarvune::AreaFile table;
  table.Load("fuzz.dat", tarvune::kInputMode);
  for (const char* key : {"CT", "ema", "SCV", "", "X"}) LookupChecked(table, key);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t at = text.find(':');
  for (int n = 0; n < 3 && at != std::string::npos && at < text.size(); ++n) {
    at = text.find_first_not_of(" ,;:\r\n", at);
    if (at == std::string::npos) break;
    std::size_t end = text.find_first_of(" ,;:\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    if (word.find('\0') != std::string::npos) word.resize(word.find('\0'));
    LookupChecked(table, word);
    at = end;
  }
  return 0;
}
