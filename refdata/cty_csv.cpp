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
  byPrefix_.clear();
  byName_.clear();
  names_.clear();
  starredName_.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string record;
  for (int c = std::fgetc(f);; c = std::fgetc(f)) {
    if (c != EOF && c != '\n' && c != '\r') {
      if (record.size() < 4096) record.push_back(static_cast<char>(c));
      continue;
    }
    // primary prefix, name, DXCC number, ...
    const std::size_t a = record.find(',');
    const std::size_t b = a == std::string::npos ? a : record.find(',', a + 1);
    const std::size_t e = b == std::string::npos ? b : record.find(',', b + 1);
    if (e != std::string::npos) {
      const long number = LeadingNumber(std::string_view(record).substr(b + 1, e - b - 1));
      if (number > 0 && number < 10000) {
        const std::string_view prefix = CtyDesignator(std::string_view(record).substr(0, a));
        byPrefix_.push_back(Entity{Upper(prefix), static_cast<int>(number)});
        const std::string_view name = std::string_view(record).substr(a + 1, b - a - 1);
        byName_.push_back(Entity{Upper(name), static_cast<int>(number)});
        const auto n = static_cast<std::size_t>(number);
        const bool starred = !record.empty() && record[0] == '*';
        if (names_.size() <= n) names_.resize(n + 1), starredName_.resize(n + 1, false);
        if (names_[n].empty() || (starredName_[n] && !starred)) names_[n] = name, starredName_[n] = starred;
      }
    }
    record.clear();
    if (c == EOF) break;
  }
  std::fclose(f);
  // Of two records of one key the first in the file counts.
  for (std::vector<Entity>* table : {&byPrefix_, &byName_})
    std::stable_sort(table->begin(), table->end(), [](const Entity& x, const Entity& y) { return x.key < y.key; });
  return true;
}

int CtyCsv::Find(const std::vector<Entity>& table, std::string_view key) {
  const std::string upper = Upper(key);
  const auto it = std::lower_bound(table.begin(), table.end(), upper,
                                   [](const Entity& x, const std::string& k) { return x.key < k; });
  return it != table.end() && it->key == upper ? it->number : 0;
}

int CtyCsv::NumberOf(const CountryEntry& entity) const {
  if (const int number = entity.designator.empty() ? 0 : Find(byPrefix_, entity.designator); number != 0) return number;
  return Find(byName_, entity.name);
}

std::string_view CtyCsv::NameOf(int number) const {
  return number > 0 && static_cast<std::size_t>(number) < names_.size() ? std::string_view(names_[static_cast<std::size_t>(number)])
                                                                         : std::string_view();
}

std::string CtyCsvPath() {
  if (ReadableFile("cty.csv")) return "cty.csv";
  const char* system = std::getenv("TARVUNE_SYSTEM_CTY_CSV");
  const std::string path = system != nullptr ? system : "/usr/share/hamradio-files/cty.csv";
  return !path.empty() && ReadableFile(path) ? path : std::string();
}

}  // namespace tarvune
