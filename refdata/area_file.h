// AreaFile: the state and section file "stsec.dat" in memory, answering
// which area (state or province) an exchange word belongs to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/file.h"
#include "refdata/table_text.h"

namespace tarvune {

// One key word of the file with the area of its line. The nodes stand in
// file order.
struct AreaNode {
  uint32_t keyOffset;   // where the key starts in the table's text store
  uint32_t areaOffset;  // where the area name starts (NUL-terminated there)
  uint16_t keyLength;
  uint16_t areaLength;
};

class AreaFile : public File {
 public:
  static constexpr int kLineSize = 300;  // lines hold at most 299 characters

  // An empty table, no file opened.
  AreaFile() = default;
  // An empty table, then Load(name, kInputMode); a null name means
  // "stsec.dat". A file that cannot be opened leaves the table empty.
  explicit AreaFile(const char* name);

  // Opens the file (binary added to mode) and reads the whole table.
  // 1 on success, 0 when the file cannot be opened.
  int16_t Load(const char* name, unsigned mode);

  // Finds the area of a key word: the whole word, upper and lower case
  // taken as equal, the first listing in the file winning. On a match
  // copies the area name (at most kLineSize-1 characters, NUL-terminated)
  // when areaName is not null and returns 1; otherwise writes nothing and
  // returns 0.
  int16_t Lookup(const char* key, char* areaName) const;

  // The same search, giving the area name (nullptr when nothing matches).
  // The text stays valid until the next Load.
  const char* Find(std::string_view key) const;

  std::vector<AreaNode> areas;  // every key word in file order

  std::string_view KeyText(const AreaNode& node) const {
    return std::string_view(text_).substr(node.keyOffset, node.keyLength);
  }
  std::string_view AreaText(const AreaNode& node) const {
    return std::string_view(text_).substr(node.areaOffset, node.areaLength);
  }

 private:
  int16_t ReadTable();
  int16_t AddArea(std::string_view key, uint32_t areaOffset, std::size_t areaLength);

  std::string text_;               // area names (each NUL-terminated) and keys
  refdata::FirstWinsIndex index_;  // key, in lower case -> first node with it
};

}  // namespace tarvune
