/*
 * Reads a comma-separated country table and translates between a country's prefix or name and its
 * number. Load fills two tables, sorted by prefix and by name, then an index from number to name
 * row. NumberOf searches the sorted tables by bisection, while NameOf goes straight through the
 * index. Both find nothing until Load has succeeded.
 */
#include "refdata/cty_csv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

// Keys in order with letter case ignored.
bool LessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return UpperAscii(x) < UpperAscii(y); });
}

}  // namespace

// The tables are emptied before the file is opened, so a failed load leaves no old data. A file
// without usable records still returns true.
bool CtyCsv::Load(const std::string& path) {
  byPrefix_.clear();
  byName_.clear();
  nameOf_.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::string record;
  // The end of the file also closes a record, so a last line without a line break counts. CR LF
  // gives an extra empty record, which has no commas and is skipped.
  for (int c = std::fgetc(f);; c = std::fgetc(f)) {
    if (c != EOF && c != '\n' && c != '\r') {
      if (record.size() < 4096) record.push_back(static_cast<char>(c));
      continue;
    }
    // primary prefix, name, DXCC number, ...
    const std::size_t a = record.find(',');
    // A missing comma is passed on as npos, because npos + 1 would wrap to 0 and search from the
    // start again.
    const std::size_t b = a == std::string::npos ? a : record.find(',', a + 1);
    const std::size_t e = b == std::string::npos ? b : record.find(',', b + 1);
    if (e != std::string::npos) {
      const long number = LeadingNumber(std::string_view(record).substr(b + 1, e - b - 1));
      // The upper limit also bounds nameOf_, which gets a slot for each number up to the highest.
      if (number > 0 && number < 10000) {
        const std::string_view prefix = CtyDesignator(std::string_view(record).substr(0, a));
        const bool starred = record[0] == '*';
        byPrefix_.push_back(Entity{std::string(prefix), static_cast<int>(number), starred});
        byName_.push_back(Entity{std::string(std::string_view(record).substr(a + 1, b - a - 1)), static_cast<int>(number), starred});
      }
    }
    record.clear();
    if (c == EOF) break;
  }
  std::fclose(f);
  // Of two records of one key the first in the file counts.
  for (std::vector<Entity>* table : {&byPrefix_, &byName_})
    std::stable_sort(table->begin(), table->end(), [](const Entity& x, const Entity& y) { return LessNoCase(x.key, y.key); });
  int highest = 0;
  for (const Entity& e : byName_) highest = std::max(highest, e.number);
  // The index holds positions in byName_, so it must be built after the sort; -1 marks a number
  // without a row.
  nameOf_.assign(static_cast<std::size_t>(highest) + 1, -1);
  for (std::size_t i = 0; i < byName_.size(); ++i) {
    int& name = nameOf_[static_cast<std::size_t>(byName_[i].number)];
    // An unstarred row replaces a starred one; otherwise the first in name order stays.
    if (name < 0 || (byName_[static_cast<std::size_t>(name)].starred && !byName_[i].starred)) name = static_cast<int>(i);
  }
  return true;
}

// Returns 0 for no match, which Load never stores as a number.
int CtyCsv::Find(const std::vector<Entity>& table, std::string_view key) {
  const auto it = std::lower_bound(table.begin(), table.end(), key,
                                   [](const Entity& x, std::string_view k) { return LessNoCase(x.key, k); });
  return it != table.end() && EqualsNoCase(it->key, key) ? it->number : 0;
}

// The view points into byName_ and ends with the next Load.
std::string_view CtyCsv::NameOf(int number) const {
  if (number <= 0 || static_cast<std::size_t>(number) >= nameOf_.size() || nameOf_[static_cast<std::size_t>(number)] < 0) return {};
  return byName_[static_cast<std::size_t>(nameOf_[static_cast<std::size_t>(number)])].key;
}

int CtyCsv::NumberOf(const CountryEntry& entity) const {
  if (const int number = entity.designator.empty() ? 0 : Find(byPrefix_, entity.designator); number != 0) return number;
  return Find(byName_, entity.name);
}

// The environment variable replaces the default path even when its file is unreadable; the result
// is then empty.
std::string CtyCsvPath() {
  if (ReadableFile("cty.csv")) return "cty.csv";
  const char* system = std::getenv("TARVUNE_SYSTEM_CTY_CSV");
  const std::string path = system != nullptr ? system : "/usr/share/hamradio-files/cty.csv";
  return !path.empty() && ReadableFile(path) ? path : std::string();
}

}  // namespace tarvune
