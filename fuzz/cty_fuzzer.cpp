// The country prefix file: the fuzzed bytes are loaded as a country file and
// looked up with fixed calls and with words taken from the bytes themselves
// (so that prefixes the file lists are found, and long words are cut).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/work_dir.h"
#include "refdata/cty_file.h"

namespace {

void LookupChecked(tarvune::CtyFile& table, const std::string& call) {
  // Room for the longest name and designator a lookup may deliver, with a
  // guard byte behind each that must stay untouched.
  char name[101];
  char designator[101];
  std::memset(name, '#', sizeof name);
  std::memset(designator, '#', sizeof designator);
  int16_t zone = -1;
  if (table.Lookup(call.c_str(), name, designator, &zone)) {
    if (std::memchr(name, 0, 100) == nullptr || std::memchr(designator, 0, 100) == nullptr) {
      std::fputs("fuzz_cty: lookup result without a terminator\n", stderr);
      std::abort();
    }
  }
  if (name[100] != '#' || designator[100] != '#') {
    std::fputs("fuzz_cty: lookup wrote past 100 bytes\n", stderr);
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
    std::ofstream out("fuzz.cty", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tarvune::CtyFile table;
  table.Load("fuzz.cty", tarvune::kInputMode);
  for (const char* call : {"K1ABC", "DL1XYZ/P", "VE3XYZ", "KH6AB", "1A0KM", "", "W", "ZZ9ZZZ"})
    LookupChecked(table, call);
  // Words of the file itself: up to three, each up to the next blank, comma,
  // semicolon or line end (a word may be longer than any call sign).
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  for (int n = 0; n < 3 && at < text.size(); ++n) {
    std::size_t end = text.find_first_of(" ,;:\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    if (word.find('\0') != std::string::npos) word.resize(word.find('\0'));
    LookupChecked(table, word);
    at = text.find_first_not_of(" ,;:\r\n", end);
    if (at == std::string::npos) break;
  }
  return 0;
}
