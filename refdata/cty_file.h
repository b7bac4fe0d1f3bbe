// CtyFile: the country prefix file "cqww.cty" in memory, answering which
// country, designator and zone a call sign belongs to.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/file.h"
#include "refdata/table_text.h"

namespace tarvune {

struct CountryEntry {
  std::string name;        // first field of the country line
  std::string designator;  // third field, compared with "W", "VE", "KH6", "KL7"
  int16_t zone = 0;        // second field
};

// One prefix word of the file. The nodes stand in file order.
struct PrefixNode {
  uint32_t offset;  // where its text starts in the table's text store
  uint16_t length;
  int16_t country;  // index into countries
};

class CtyFile : public File {
 public:
  static constexpr int kMaxCountries = 400;
  static constexpr int kLineSize = 1024;  // lines hold at most 1023 characters
  static constexpr int kMaxText = 99;     // longest name, designator or call handled

  // An empty table; the owner calls Load.
  CtyFile() = default;
  // An empty table, then Load(name, kInputMode); a null name means "cqww.cty".
  // A file that cannot be opened leaves the table empty.
  explicit CtyFile(const char* name);

  // Opens the file (binary added to mode) and reads the whole table.
  // 1 on success, 0 when the file cannot be opened. The stream stays open
  // until Close or destruction.
  int16_t Load(const char* name, unsigned mode);

  // Finds the country of a call sign: the longest leading part of the call
  // listed as a prefix wins, the first listing in the file among equal
  // prefixes; the comparison is case-sensitive. On a match copies the name
  // and designator (at most kMaxText characters each, NUL-terminated) and
  // stores the zone, each only when its pointer is not null, and returns 1;
  // otherwise writes nothing and returns 0.
  int16_t Lookup(const char* call, char* name, char* designator, int16_t* zone) const;

  // The same search, giving the entry itself (nullptr when nothing matches).
  const CountryEntry* Find(std::string_view call) const;

  std::vector<CountryEntry> countries;  // file order, at most kMaxCountries
  int16_t countryCount = 0;
  std::vector<PrefixNode> prefixes;  // every prefix word in file order

  // The text of a prefix node.
  std::string_view PrefixText(const PrefixNode& node) const {
    return std::string_view(text_).substr(node.offset, node.length);
  }

 private:
  int16_t ReadTable();
  int16_t AddCountry(int16_t& index, std::string_view name, std::string_view designator, int16_t zone);
  int16_t AddPrefix(std::string_view prefix, int16_t country);

  std::string text_;                 // every prefix text, one after the other
  refdata::FirstWinsIndex index_;    // prefix text -> first node with it
  // One bit per hash value (its low bits) of every indexed prefix: a
  // lookup tries a call's longer leading parts first, and most are listed
  // nowhere, so this small map answers them without touching the index.
  static constexpr unsigned kFilterBits = 18;
  // Prefixes read but not yet in the index (it is built at the end of the table).
  std::vector<uint32_t> pendingHashes_;
  std::vector<uint32_t> pendingNodes_;
  std::vector<uint64_t> filter_ = std::vector<uint64_t>((std::size_t{1} << kFilterBits) / 64);
  std::bitset<kMaxText + 1> lengths_;  // prefix lengths that occur (up to kMaxText)
};

}  // namespace tarvune
