// Builders of NA logs for tests: an 800-byte header and 40-byte records,
// texts padded with blanks as the logger stores them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ct8_builder.h"

namespace testutil {

// A text at a position, padded with blanks to its width.
struct NaField {
  std::size_t offset;
  std::size_t width;
  std::string text;
};

inline void PutBlankPadded(std::vector<uint8_t>& b, const NaField& f) {
  for (std::size_t i = 0; i < f.width; ++i) b[f.offset + i] = i < f.text.size() ? static_cast<uint8_t>(f.text[i]) : ' ';
}

struct NaHeader {
  uint8_t version = 85;  // 80 to 89: older files; 90 to 99: version 9
  std::string call = "K1ABC";
  std::vector<NaField> ownExchange{};  // fields within bytes 13 to 24
  std::string name, address, city, state, zip, club;
  int16_t contestCode = 15;   // older files: 15 CQWW
  int16_t categoryCode = 0;   // version 9
  uint8_t ctValue = 0;        // byte 186
  std::string text191, text223, text255, extraText;
  std::string contestName;    // version 9: text at 394
};

struct NaRecord {
  uint32_t time = 0;            // seconds since 1980-01-01
  int32_t frequency = 140250;   // units of 100 Hz
  uint8_t modeBits = 0;         // 0 CW, 1 SSB
  std::string call = "DL1XYZ";
  std::vector<NaField> exchange{};  // fields within bytes 21 to 35
};

inline std::vector<uint8_t> BuildNaHeader(const NaHeader& h) {
  std::vector<uint8_t> b(800, 0);
  b[0] = h.version;
  PutBlankPadded(b, {1, 12, h.call});
  PutBlankPadded(b, {13, 12, ""});
  for (const NaField& f : h.ownExchange) PutBlankPadded(b, f);
  PutBlankPadded(b, {25, 30, h.name});
  PutBlankPadded(b, {61, 30, h.address});
  PutBlankPadded(b, {91, 30, h.city});
  PutBlankPadded(b, {121, 2, h.state});
  PutBlankPadded(b, {123, 5, h.zip});
  PutBlankPadded(b, {128, 30, h.club});
  Put16(b, 158, h.contestCode);
  Put16(b, 160, h.categoryCode);
  b[186] = h.ctValue;
  PutBlankPadded(b, {191, 32, h.text191});
  PutBlankPadded(b, {223, 32, h.text223});
  PutBlankPadded(b, {255, 32, h.text255});
  PutBlankPadded(b, {319, 32, h.extraText});
  PutStr(b, 394, 32, h.contestName);
  return b;
}

inline std::vector<uint8_t> BuildNaRecord(const NaRecord& r) {
  std::vector<uint8_t> b(40, 0);
  Put32(b, 0, r.time);
  Put32(b, 4, (static_cast<uint32_t>(r.frequency) << 2) | (r.modeBits & 0x03));
  PutBlankPadded(b, {9, 12, r.call});
  PutBlankPadded(b, {21, 15, ""});
  for (const NaField& f : r.exchange) PutBlankPadded(b, f);
  return b;
}

inline std::vector<uint8_t> BuildNaLog(const NaHeader& h, const std::vector<NaRecord>& records) {
  std::vector<uint8_t> out = BuildNaHeader(h);
  for (const auto& r : records) {
    auto rec = BuildNaRecord(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

}  // namespace testutil
