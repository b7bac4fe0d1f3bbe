/*
 * Builds a table from area file lines and answers which area a key belongs to, ignoring ASCII
 * case. Loading packs names and keys into one text buffer and indexes a node of offsets per key;
 * lookups hash the key and follow its node back to the area name.
 */
#include "refdata/area_file.h"

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

// Folds case as EqualsNoCase does; otherwise keys differing only in case could hash apart and be
// missed.
uint32_t HashNoCase(std::string_view s) {
  uint32_t h = refdata::kHashSeed;
  for (char c : s) h = refdata::HashStep(h, static_cast<unsigned char>(LowerAscii(c)));
  return h;
}

}  // namespace

AreaFile::AreaFile(const char* name) { Load(ReferencePath(name ? name : "stsec.dat").c_str(), kInputMode); }

int16_t AreaFile::Load(const char* name, unsigned mode) {
  if (!File::Open(name, mode | kModeBinary)) return 0;
  if (!ReadTable()) {
    File::Close();
    return 0;
  }
  return 1;
}

// Every line reads "area: key key,key ; comment": the area name up to the
// first ':', then key words up to the line's first ';'.
int16_t AreaFile::ReadTable() {
  char line[kLineSize];
  while (GetLine(line, kLineSize)) {
    const std::string_view body = refdata::LineBody(line);
    const std::size_t semicolon = body.find(';');
    refdata::WordScanner scan(body);
    std::string_view area, word;
    std::size_t start = 0;
    if (!scan.Next(":", area, start)) continue;
    // The area name is stored once per line; every key of the line refers to it.
    const uint32_t areaOffset = static_cast<uint32_t>(text_.size());
    bool stored = false;
    while (scan.Next(" ,;", word, start)) {
      // Since ';' also separates words, comment words would become keys without this stop.
      if (semicolon != std::string_view::npos && start > semicolon) break;
      if (!stored) {
        text_.append(area);
        text_.push_back('\0');
        stored = true;
      }
      AddArea(word, areaOffset, area.size());
    }
  }
  return 1;
}

int16_t AreaFile::AddArea(std::string_view key, uint32_t areaOffset, std::size_t areaLength) {
  const uint32_t node = static_cast<uint32_t>(areas.size());
  const uint32_t keyOffset = static_cast<uint32_t>(text_.size());
  text_.append(key);
  areas.push_back({keyOffset, areaOffset, static_cast<uint16_t>(key.size()), static_cast<uint16_t>(areaLength)});
  index_.AddFirst(HashNoCase(key), node, [&](uint32_t other) { return EqualsNoCase(KeyText(areas[other]), key); });
  return 1;
}

// The result points into text_, so adding entries later can invalidate it.
const char* AreaFile::Find(std::string_view key) const {
  const long node =
      index_.Find(HashNoCase(key), [&](uint32_t other) { return EqualsNoCase(KeyText(areas[other]), key); });
  if (node < 0) return nullptr;
  return text_.data() + areas[static_cast<std::size_t>(node)].areaOffset;
}

// A non-null areaName must have room for kLineSize bytes; null only tests whether the key exists.
int16_t AreaFile::Lookup(const char* key, char* areaName) const {
  if (key == nullptr) return 0;
  const char* area = Find(key);
  if (area == nullptr) return 0;
  if (areaName != nullptr) CopyText(areaName, kLineSize, area);
  return 1;
}

}  // namespace tarvune
