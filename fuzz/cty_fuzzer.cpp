// The country list: the fuzzed bytes are loaded as a country file and looked
// up with fixed calls and with words taken from the bytes themselves (so
// that prefixes the file lists are found, and long words are cut). Built
// twice: fuzz_cty starts from prefix files ("cqww.cty"), fuzz_ctydat
// (TARVUNE_FUZZ_CTY_DAT) from cty.dat lists, whose words lose their '=' and
// overrides before the lookup and whose entries must hold what the syntax
// allows.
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
  // What a cty.dat entry holds was checked as it was read.
  const tarvune::CountryEntry* e = table.Find(call);
  if (e != nullptr && table.syntax == tarvune::CtyFile::Syntax::kCtyDat) {
    const bool zones = e->zone >= 1 && e->zone <= 99 && e->ituZone >= 1 && e->ituZone <= 99;
    const bool continent = e->continent[2] == '\0' && e->continent[0] >= 'A' && e->continent[0] <= 'Z';
    if (!zones || !continent || !(e->latitude >= -90 && e->latitude <= 90) ||
        !(e->longitude >= -180 && e->longitude <= 180) || !(e->utcOffset >= -24 && e->utcOffset <= 24)) {
      std::fputs("fuzz_cty: a cty.dat entry outside what the syntax allows\n", stderr);
      std::abort();
    }
  }
}

#ifdef TARVUNE_FUZZ_CTY_DAT
constexpr const char* kFileName = "fuzz.dat";
// An alias as it is looked up: without its '=' and its overrides.
std::string CallOf(std::string word) {
  if (!word.empty() && word[0] == '=') word.erase(0, 1);
  return word.substr(0, word.find_first_of("([<{~"));
}
#else
constexpr const char* kFileName = "fuzz.cty";
std::string CallOf(std::string word) { return word; }
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tarvune::fuzzing::EnterWorkDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(kFileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  tarvune::CtyFile table;
  table.Load(kFileName, tarvune::kInputMode);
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
    LookupChecked(table, CallOf(word));
    at = text.find_first_not_of(" ,;:\r\n", end);
    if (at == std::string::npos) break;
  }
  return 0;
}
