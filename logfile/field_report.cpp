#include "logfile/field_report.h"

#include "logfile/field_list.h"

namespace tarvune {

namespace {
unsigned char UpperOf(char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
}  // namespace

void FieldPlaces::Clear() {
  slots_.fill(0);
  count_ = 0;
}

std::size_t FieldPlaces::Slot(std::string_view name) {
  if (name.empty()) return 0;
  return (name.size() * 31u + UpperOf(name.front()) * 7u + UpperOf(name.back())) % kSlots;
}

void FieldPlaces::Add(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) Add(name);
}

void FieldPlaces::Add(std::span<const std::string_view> names) {
  for (std::string_view name : names) Add(name);
}

void FieldPlaces::Add(std::string_view name, FieldCheck check) {
  if (const int at = Find(name); at >= 0) {
    checks_[static_cast<std::size_t>(at)] = check;
    return;
  }
  if (count_ == kMaxPlaces) return;
  std::size_t slot = Slot(name);
  while (slots_[slot] != 0) slot = (slot + 1) % kSlots;
  names_[count_] = name;
  checks_[count_] = check;
  slots_[slot] = static_cast<uint8_t>(++count_);
}

int FieldPlaces::Find(std::string_view name) const {
  // At most half the slots are used: every probe ends at a free one.
  for (std::size_t slot = Slot(name); slots_[slot] != 0; slot = (slot + 1) % kSlots)
    if (FieldList::SameName(names_[slots_[slot] - 1u], name)) return slots_[slot] - 1;
  return -1;
}

FieldCheck FieldPlaces::DefaultCheck(std::string_view name) {
  struct Default {
    std::string_view name;
    FieldCheck check;
  };
  static constexpr Default kDefaults[] = {
      {"CALL", FieldCheck::kCall},         {"NAME", FieldCheck::kName},
      {"RST_SENT", FieldCheck::kRstSent},  {"RST_RCVD", FieldCheck::kRstRcvd},
      {"STX", FieldCheck::kSerialSent},    {"SRX", FieldCheck::kSerialRcvd},
      {"CQZ", FieldCheck::kCqZone},        {"ITUZ", FieldCheck::kItuZone},
      {"AGE", FieldCheck::kAge},           {"TEN_TEN", FieldCheck::kTenTen},
      {"ARCI_NUM", FieldCheck::kArci},     {"CHECK", FieldCheck::kCheck},
      {"MODE", FieldCheck::kMode},         {"STATION_CALLSIGN", FieldCheck::kStationCall},
      {"CONTEST_ID", FieldCheck::kContest}, {"FREQ", FieldCheck::kFrequency},
  };
  for (const Default& d : kDefaults)
    if (FieldList::SameName(d.name, name)) return d.check;
  return FieldCheck::kAsIs;
}

std::size_t FieldReport::TallyOf(std::vector<Tally>& tallies, std::string_view name) {
  // A log's records carry the same few names: the last one met comes first.
  for (std::size_t i = tallies.size(); i-- > 0;)
    if (FieldList::SameName(tallies[i].name, name)) return i;
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  tallies.push_back(Tally{std::move(upper), 0});
  return tallies.size() - 1;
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
