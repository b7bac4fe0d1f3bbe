/*
 * Loads country names and their numbers from a comma-separated file into a sorted vector, which
 * NumberOf then searches by halving. Names pass through Upper both when stored and when sought, so
 * sorting and searching agree on the order. Until a Load succeeds, every lookup gives 0.
 */
#include "refdata/cty_csv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = UpperAscii(c);
  return s;
}

}  // namespace

bool CtyCsv::Load(const std::string& path) {
  entities_.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string record;
  // End of file closes a record too, so a last line without a line end still counts. CR LF yields
  // an extra empty record, dropped for want of commas.
  for (int c = std::fgetc(f);; c = std::fgetc(f)) {
    if (c != EOF && c != '\n' && c != '\r') {
      if (record.size() < 4096) record.push_back(static_cast<char>(c));
      continue;
    }
    // primary prefix, name, DXCC number, ...
    const std::size_t a = record.find(',');
    // A missing comma carries npos through to e, which rejects the record. In "3D2,Fiji,176," the
    // commas are at 3, 8 and 12.
    const std::size_t b = a == std::string::npos ? a : record.find(',', a + 1);
    const std::size_t e = b == std::string::npos ? b : record.find(',', b + 1);
    if (e != std::string::npos) {
      const long number = LeadingNumber(std::string_view(record).substr(b + 1, e - b - 1));
      if (number > 0 && number < 10000)
        entities_.push_back(Entity{Upper(std::string_view(record).substr(a + 1, b - a - 1)), static_cast<int>(number)});
    }
    record.clear();
    if (c == EOF) break;
  }
  std::fclose(f);
  // Stable sorting keeps equal names in file order, so lower_bound finds the first one listed.
  std::stable_sort(entities_.begin(), entities_.end(), [](const Entity& x, const Entity& y) { return x.name < y.name; });
  return true;
}

int CtyCsv::NumberOf(std::string_view name) const {
  const std::string key = Upper(name);
  const auto it = std::lower_bound(entities_.begin(), entities_.end(), key,
                                   [](const Entity& x, const std::string& k) { return x.name < k; });
  return it != entities_.end() && it->name == key ? it->number : 0;
}

std::string CtyCsvPath() {
  if (ReadableFile("cty.csv")) return "cty.csv";
  const char* system = std::getenv("TARVUNE_SYSTEM_CTY_CSV");
  // A set variable replaces the default path even when its file cannot be read.
  const std::string path = system != nullptr ? system : "/usr/share/hamradio-files/cty.csv";
  return !path.empty() && ReadableFile(path) ? path : std::string();
}

}  // namespace tarvune
