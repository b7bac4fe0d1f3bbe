#include "refdata/cty_file.h"

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

std::string_view Cut(std::string_view s, std::size_t max) { return s.size() > max ? s.substr(0, max) : s; }

}  // namespace

CtyFile::CtyFile(const char* name) { Load(ReferencePath(name ? name : "cqww.cty").c_str(), kInputMode); }

int16_t CtyFile::Load(const char* name, unsigned mode) {
  if (!File::Open(name, mode | kModeBinary)) return 0;
  if (!ReadTable()) {
    File::Close();
    return 0;
  }
  return 1;
}

// A line whose first character is a capital letter starts a country:
// "name: zone: designator: prefixes...". Any other line continues the
// current country's prefix list after a first word that is skipped. On
// either kind, prefix words stop at the line's first ';'.
int16_t CtyFile::ReadTable() {
  char line[kLineSize];
  int16_t current = -1;
  while (GetLine(line, kLineSize)) {
    const std::string_view body = refdata::LineBody(line);
    const std::size_t semicolon = body.find(';');
    refdata::WordScanner scan(body);
    std::string_view word;
    std::size_t start = 0;
    if (!body.empty() && body[0] >= 'A' && body[0] <= 'Z') {
      std::string_view name, zoneText, designator;
      if (scan.Next(":", name, start) && scan.Next(":", zoneText, start)) scan.Next(" :", designator, start);
      current = -1;
      // Country lines beyond the table's size are left out, with their prefixes.
      if (countryCount < kMaxCountries)
        AddCountry(current, name, designator, static_cast<int16_t>(LeadingNumber(zoneText)));
    } else {
      scan.Next(" ", word, start);
    }
    while (scan.Next(" ,;", word, start)) {
      if (semicolon != std::string_view::npos && start > semicolon) break;
      if (current >= 0) AddPrefix(word, current);
    }
  }
  // The index is built once every prefix is known, in file order (the
  // first listing of a text wins), into a table made big enough at once.
  index_.Reserve(pendingHashes_.size());
  for (std::size_t k = 0; k < pendingHashes_.size(); ++k) {
    const uint32_t node = pendingNodes_[k];
    const std::string_view prefix = PrefixText(prefixes[node]);
    index_.AddFirst(pendingHashes_[k], node, [&](uint32_t other) { return PrefixText(prefixes[other]) == prefix; });
  }
  pendingHashes_.clear();
  pendingHashes_.shrink_to_fit();
  pendingNodes_.clear();
  pendingNodes_.shrink_to_fit();
  return 1;
}

int16_t CtyFile::AddCountry(int16_t& index, std::string_view name, std::string_view designator, int16_t zone) {
  CountryEntry& entry = countries.emplace_back();
  entry.name.assign(Cut(name, kMaxText));
  entry.designator.assign(Cut(designator, kMaxText));
  entry.zone = zone;
  index = countryCount++;
  return 1;
}

int16_t CtyFile::AddPrefix(std::string_view prefix, int16_t country) {
  const uint32_t node = static_cast<uint32_t>(prefixes.size());
  const uint32_t offset = static_cast<uint32_t>(text_.size());
  text_.append(prefix);
  prefixes.push_back({offset, static_cast<uint16_t>(prefix.size()), country});
  // A call is cut to kMaxText characters before the search, so longer
  // prefixes can never be found and need no index entry.
  if (prefix.size() <= static_cast<std::size_t>(kMaxText)) {
    lengths_.set(prefix.size());
    const uint32_t hash = refdata::HashText(prefix);
    const uint32_t bit = hash & ((1u << kFilterBits) - 1);
    filter_[bit / 64] |= uint64_t{1} << (bit % 64);
    pendingHashes_.push_back(hash);
    pendingNodes_.push_back(node);
  }
  return 1;
}

const CountryEntry* CtyFile::Find(std::string_view call) const {
  const std::size_t n = call.size() < static_cast<std::size_t>(kMaxText) ? call.size() : kMaxText;
  if (n == 0) return nullptr;
  // hash[k] is the hash of the call's first k characters.
  uint32_t hash[kMaxText + 1];
  hash[0] = refdata::kHashSeed;
  for (std::size_t k = 0; k < n; ++k) hash[k + 1] = refdata::HashStep(hash[k], static_cast<unsigned char>(call[k]));
  for (std::size_t len = n; len >= 1; --len) {
    if (!lengths_.test(len)) continue;
    const uint32_t bit = hash[len] & ((1u << kFilterBits) - 1);
    if ((filter_[bit / 64] & (uint64_t{1} << (bit % 64))) == 0) continue;
    const std::string_view candidate = call.substr(0, len);
    const long node =
        index_.Find(hash[len], [&](uint32_t other) { return PrefixText(prefixes[other]) == candidate; });
    if (node >= 0) return &countries[static_cast<std::size_t>(prefixes[static_cast<std::size_t>(node)].country)];
  }
  return nullptr;
}

int16_t CtyFile::Lookup(const char* call, char* name, char* designator, int16_t* zone) const {
  if (call == nullptr) return 0;
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(kMaxText) && call[n] != '\0') ++n;
  const CountryEntry* entry = Find(std::string_view(call, n));
  if (entry == nullptr) return 0;
  if (name != nullptr) CopyText(name, kMaxText + 1, entry->name.c_str());
  if (designator != nullptr) CopyText(designator, kMaxText + 1, entry->designator.c_str());
  if (zone != nullptr) *zone = entry->zone;
  return 1;
}

}  // namespace tarvune
