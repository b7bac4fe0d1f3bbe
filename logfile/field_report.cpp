#include "logfile/field_report.h"

#include "logfile/field_list.h"

namespace tarvune {

void FieldReport::Count(std::vector<Tally>& tallies, std::string_view name) {
  // A log's records carry the same few names: the last one met comes first.
  for (auto it = tallies.rbegin(); it != tallies.rend(); ++it) {
    if (FieldList::SameName(it->name, name)) {
      ++it->count;
      return;
    }
  }
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  tallies.push_back(Tally{std::move(upper), 1});
}

uint64_t FieldReport::CountOf(const std::vector<Tally>& tallies, std::string_view name) {
  for (const Tally& t : tallies)
    if (FieldList::SameName(t.name, name)) return t.count;
  return 0;
}

std::string FieldReport::Line(std::string_view formatName) const {
  if (Empty()) return {};
  auto list = [](const std::vector<Tally>& tallies) {
    std::string s;
    for (const Tally& t : tallies) {
      if (!s.empty()) s += ", ";
      s += t.name;
      s += ' ';
      s += std::to_string(t.count);
    }
    return s;
  };
  std::string line;
  if (!notWritten_.empty()) {
    line = "Not written to ";
    line += formatName;
    line += ": ";
    line += list(notWritten_);
  }
  if (!changed_.empty()) {
    if (line.empty()) {
      line = "Changed to fit ";
      line += formatName;
      line += ": ";
    } else {
      line += "; changed to fit: ";
    }
    line += list(changed_);
  }
  return line;
}

}  // namespace tarvune
