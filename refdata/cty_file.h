// CtyFile: the country list in memory, answering which country, designator
// and zone a call sign belongs to. It reads both syntaxes the list is kept
// in: the prefix file "cqww.cty" ("name: zone: designator: prefixes") and
// cty.dat as it is published (entity lines of eight ':' fields, alias lists
// to ';', '=' exact calls, per-alias overrides).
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
  std::string designator;  // compared with "W", "VE", "KH6", "KL7" (see CtyDesignator)
  int16_t zone = 0;        // the CQ zone
  // Known only from a cty.dat list (0 and empty from a cqww.cty file).
  int16_t ituZone = 0;
  char continent[3] = {};  // "EU", "NA"...
  float latitude = 0;      // degrees, + = North
  float longitude = 0;     // degrees, + = West, as the list gives it
  float utcOffset = 0;     // hours, as the list gives it
  bool waeOnly = false;    // '*': the entity counts only on the WAE list
};

// One prefix word (or exact call) of the file. The nodes stand in file order.
struct PrefixNode {
  uint32_t offset;  // where its text starts in the table's text store
  uint16_t length;
  int16_t country;        // index into countries
  int32_t variant = -1;   // the entry holding this word's own overrides, or -1
  bool exact = false;     // '=': a whole call, never a prefix of another
};

// Selects the constructor that reads the program's country list.
struct CountryList {};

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
  // An empty table, then LoadCountryList.
  explicit CtyFile(CountryList);

  // Opens the file (binary added to mode) and reads the whole table, in the
  // syntax its first country line shows (see ReadTable). 1 on success, 0
  // when the file cannot be opened. The stream stays open until Close or
  // destruction.
  int16_t Load(const char* name, unsigned mode);

  // Finds the country of a call sign: an exact call ('=') equal to the whole
  // call first, else the longest leading part of the call listed as a
  // prefix; among equal words the first in the file wins; the comparison is
  // case-sensitive. A word's own overrides (zones, continent, position, time
  // offset) win over its country's values. On a match copies the name and
  // designator (at most kMaxText characters each, NUL-terminated) and stores
  // the CQ zone, each only when its pointer is not null, and returns 1;
  // otherwise writes nothing and returns 0.
  int16_t Lookup(const char* call, char* name, char* designator, int16_t* zone) const;

  // The same search, giving the entry itself (nullptr when nothing matches).
  const CountryEntry* Find(std::string_view call) const;
  // The listed word that decides the call (nullptr when nothing matches).
  const PrefixNode* FindNode(std::string_view call) const;
  // The entry a node stands for: its own variant, else its country.
  const CountryEntry& EntryOf(const PrefixNode& node) const {
    return node.variant >= 0 ? variants_[static_cast<std::size_t>(node.variant)]
                             : countries[static_cast<std::size_t>(node.country)];
  }

  // Which syntax the file was read in.
  enum class Syntax : uint8_t { kUnknown, kPrefixFile, kCtyDat };
  Syntax syntax = Syntax::kUnknown;

  std::vector<CountryEntry> countries;  // file order, at most kMaxCountries
  int16_t countryCount = 0;
  std::vector<PrefixNode> prefixes;  // every prefix word and exact call in file order

  // The text of a prefix node.
  std::string_view PrefixText(const PrefixNode& node) const {
    return std::string_view(text_).substr(node.offset, node.length);
  }

 private:
  int16_t ReadTable();
  void ReadPrefixFileLine(std::string_view body, int16_t& current);
  int16_t AddCountry(int16_t& index, std::string_view name, std::string_view designator, int16_t zone);
  int16_t AddPrefix(std::string_view prefix, int16_t country, bool exact = false, int32_t variant = -1);
  void BuildIndex();
  // The cty.dat syntax (cty_dat.cpp), one line at a time.
  void ReadCtyDatLine(std::string_view body, int16_t& current);
  bool ReadEntityLine(std::string_view body, int16_t& current);
  void AddAlias(std::string_view word, int16_t country);

  std::vector<CountryEntry> variants_;  // entries of the words with overrides
  std::size_t entityVariants_ = 0;      // where the current entity's variants begin

  std::string text_;                 // every prefix text, one after the other
  refdata::FirstWinsIndex index_;    // prefix text -> first node with it
  refdata::FirstWinsIndex exact_;    // exact call -> first node with it
  // One bit per hash value (its low bits) of every indexed prefix: a
  // lookup tries a call's longer leading parts first, and most are listed
  // nowhere, so this small map answers them without touching the index.
  // The exact calls have a map of their own. Each is sized to its words
  // (eight bits a word, at most 2^18 bits) when the indexes are built.
  struct Filter {
    std::vector<uint64_t> bits;
    uint32_t mask = 0;
    void Build(std::size_t words);
    void Set(uint32_t hash) { bits[(hash & mask) / 64] |= uint64_t{1} << (hash & mask) % 64; }
    bool Test(uint32_t hash) const {
      return !bits.empty() && (bits[(hash & mask) / 64] & (uint64_t{1} << (hash & mask) % 64)) != 0;
    }
  };
  // Words read but not yet in the indexes (they are built at the end of the table).
  std::vector<uint32_t> pendingHashes_;
  std::vector<uint32_t> pendingNodes_;
  Filter filter_;
  Filter exactFilter_;
  std::bitset<kMaxText + 1> lengths_;  // prefix lengths that occur (up to kMaxText)
};

// The designator a cty.dat entity gets, from its primary prefix (a leading
// '*' dropped): the prefix itself, except the USA's "K", which is "W", and
// Alaska's "KL", which is "KL7", the names the formats compare with.
std::string_view CtyDesignator(std::string_view primaryPrefix);

// The country list the program reads: the first of
//   1. "cqww.cty" in the working directory;
//   2. "cty.dat" in the working directory;
//   3. the system's cty.dat: $TARVUNE_SYSTEM_CTY when that is set (empty:
//      none), else /usr/share/hamradio-files/cty.dat;
//   4. "cqww.cty", then "cty.dat", in the installed reference folder
//      (ReferencePath), when the build names one.
// The path found, or "" when none of them can be read.
std::string CountryListPath();

// Loads the country list (CountryListPath) into table; 1 when a file was
// read, 0 when there is none (the table stays empty).
int16_t LoadCountryList(CtyFile& table);

}  // namespace tarvune
