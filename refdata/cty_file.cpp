#include "refdata/cty_file.h"

#include <cstdlib>

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

std::string_view Cut(std::string_view s, std::size_t max) { return s.size() > max ? s.substr(0, max) : s; }

}  // namespace

CtyFile::CtyFile(const char* name) { Load(ReferencePath(name ? name : "cqww.cty").c_str(), kInputMode); }

CtyFile::CtyFile(CountryList) { LoadCountryList(*this); }

int16_t CtyFile::Load(const char* name, unsigned mode) {
  if (!File::Open(name, mode | kModeBinary)) return 0;
  if (!ReadTable()) {
    File::Close();
    return 0;
  }
  return 1;
}

// The first line that begins with a capital letter is the first country
// line of either syntax: with eight ':'-ended fields it is a cty.dat entity
// line, otherwise a prefix file's "name: zone: designator: prefixes". Lines
// before it belong to no country and are ignored in both syntaxes.
int16_t CtyFile::ReadTable() {
  char line[kLineSize];
  int16_t current = -1;
  bool skipping = false;  // the rest of a cty.dat line too long for the buffer
  for (;;) {
    // GetLine never stores a line feed: these two bytes tell afterwards
    // whether the line filled the whole buffer (it may go on then).
    line[kLineSize - 2] = '\n';
    line[kLineSize - 1] = '\n';
    if (!GetLine(line, kLineSize)) break;
    const bool full = line[kLineSize - 1] == '\0' && line[kLineSize - 2] != '\n';
    const std::string_view body = refdata::LineBody(line);
    if (syntax == Syntax::kUnknown && !body.empty() && body[0] >= 'A' && body[0] <= 'Z') {
      std::size_t colons = 0;
      for (char c : body) colons += c == ':';
      syntax = colons >= 8 ? Syntax::kCtyDat : Syntax::kPrefixFile;
    }
    if (syntax == Syntax::kCtyDat) {
      // A line longer than the buffer is malformed: all of it is skipped.
      if (!skipping && !full) ReadCtyDatLine(body, current);
      skipping = full;
    } else {
      ReadPrefixFileLine(body, current);
    }
  }
  BuildIndex();
  return 1;
}

// A line whose first character is a capital letter starts a country:
// "name: zone: designator: prefixes...". Any other line continues the
// current country's prefix list after a first word that is skipped. On
// either kind, prefix words stop at the line's first ';'.
void CtyFile::ReadPrefixFileLine(std::string_view body, int16_t& current) {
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

void CtyFile::Filter::Build(std::size_t words) {
  if (words == 0) return;
  std::size_t size = 512;
  while (size < 8 * words && size < (std::size_t{1} << 18)) size *= 2;
  bits.assign(size / 64, 0);
  mask = static_cast<uint32_t>(size - 1);
}

// The indexes are built once every word is known, in file order (the first
// listing of a text wins), into tables made big enough at once.
void CtyFile::BuildIndex() {
  std::size_t exactCount = 0;
  for (uint32_t node : pendingNodes_) exactCount += prefixes[node].exact;
  const std::size_t prefixCount = pendingNodes_.size() - exactCount;
  index_.Reserve(prefixCount);
  exact_.Reserve(exactCount);
  filter_.Build(prefixCount);
  exactFilter_.Build(exactCount);
  for (std::size_t k = 0; k < pendingHashes_.size(); ++k) {
    const uint32_t node = pendingNodes_[k];
    const std::string_view text = PrefixText(prefixes[node]);
    auto equal = [&](uint32_t other) { return PrefixText(prefixes[other]) == text; };
    if (prefixes[node].exact) {
      exactFilter_.Set(pendingHashes_[k]);
      exact_.AddFirst(pendingHashes_[k], node, equal);
    } else {
      filter_.Set(pendingHashes_[k]);
      index_.AddFirst(pendingHashes_[k], node, equal);
    }
  }
  pendingHashes_.clear();
  pendingHashes_.shrink_to_fit();
  pendingNodes_.clear();
  pendingNodes_.shrink_to_fit();
}

int16_t CtyFile::AddCountry(int16_t& index, std::string_view name, std::string_view designator, int16_t zone) {
  CountryEntry& entry = countries.emplace_back();
  entry.name.assign(Cut(name, kMaxText));
  entry.designator.assign(Cut(designator, kMaxText));
  entry.zone = zone;
  index = countryCount++;
  return 1;
}

int16_t CtyFile::AddPrefix(std::string_view prefix, int16_t country, bool exact, int32_t variant) {
  const uint32_t node = static_cast<uint32_t>(prefixes.size());
  const uint32_t offset = static_cast<uint32_t>(text_.size());
  text_.append(prefix);
  prefixes.push_back({offset, static_cast<uint16_t>(prefix.size()), country, variant, exact});
  // A call is cut to kMaxText characters before the search, so longer
  // prefixes can never be found and need no index entry.
  if (prefix.size() <= static_cast<std::size_t>(kMaxText)) {
    if (!exact) lengths_.set(prefix.size());
    pendingHashes_.push_back(refdata::HashText(prefix));
    pendingNodes_.push_back(node);
  }
  return 1;
}

const PrefixNode* CtyFile::FindNode(std::string_view call) const {
  const std::size_t n = call.size() < static_cast<std::size_t>(kMaxText) ? call.size() : kMaxText;
  if (n == 0) return nullptr;
  // hash[k] is the hash of the call's first k characters.
  uint32_t hash[kMaxText + 1];
  hash[0] = refdata::kHashSeed;
  for (std::size_t k = 0; k < n; ++k) hash[k + 1] = refdata::HashStep(hash[k], static_cast<unsigned char>(call[k]));
  if (call.size() == n && exactFilter_.Test(hash[n])) {
    const long node = exact_.Find(hash[n], [&](uint32_t other) { return PrefixText(prefixes[other]) == call; });
    if (node >= 0) return &prefixes[static_cast<std::size_t>(node)];
  }
  for (std::size_t len = n; len >= 1; --len) {
    if (!lengths_.test(len)) continue;
    if (!filter_.Test(hash[len])) continue;
    const std::string_view candidate = call.substr(0, len);
    const long node =
        index_.Find(hash[len], [&](uint32_t other) { return PrefixText(prefixes[other]) == candidate; });
    if (node >= 0) return &prefixes[static_cast<std::size_t>(node)];
  }
  return nullptr;
}

const CountryEntry* CtyFile::Find(std::string_view call) const {
  const PrefixNode* node = FindNode(call);
  return node != nullptr ? &EntryOf(*node) : nullptr;
}

int16_t CtyFile::Lookup(const char* call, char* name, char* designator, int16_t* zone) const {
  if (call == nullptr) return 0;
  // One character more than is searched: a longer call is no exact call.
  std::size_t n = 0;
  while (n <= static_cast<std::size_t>(kMaxText) && call[n] != '\0') ++n;
  const CountryEntry* entry = Find(std::string_view(call, n));
  if (entry == nullptr) return 0;
  if (name != nullptr) CopyText(name, kMaxText + 1, entry->name.c_str());
  if (designator != nullptr) CopyText(designator, kMaxText + 1, entry->designator.c_str());
  if (zone != nullptr) *zone = entry->zone;
  return 1;
}

std::string CountryListPath() {
  for (const char* name : {"cqww.cty", "cty.dat"})
    if (ReadableFile(name)) return name;
  const char* system = std::getenv("TARVUNE_SYSTEM_CTY");
  const std::string systemPath = system != nullptr ? system : "/usr/share/hamradio-files/cty.dat";
  if (!systemPath.empty() && ReadableFile(systemPath)) return systemPath;
  // ReferencePath gives the installed copy once the working directory
  // has none (checked above).
  for (const char* name : {"cqww.cty", "cty.dat"}) {
    const std::string installed = ReferencePath(name);
    if (installed != name && ReadableFile(installed)) return installed;
  }
  return "";
}

int16_t LoadCountryList(CtyFile& table) {
  const std::string path = CountryListPath();
  return path.empty() ? 0 : table.Load(path.c_str(), kInputMode);
}

}  // namespace tarvune
