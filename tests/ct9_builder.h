// Builders of CT version 9 logs for tests. The first 1024 header bytes are
// laid out as in version 8; the header is 4096 bytes long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ct8_builder.h"

namespace testutil {

struct Ct9Header : Ct8Header {
  Ct9Header() { version = "CT 9.10"; }
  uint8_t timeFlag = 0;         // byte 858: record times need no offset
  uint8_t settings[2] = {0, 0};  // bytes 790 and 791
};

struct Ct9Record {
  std::string call{};
  std::string exchange{};  // up to 8 bytes
  uint8_t band = 0;      // CT band code
  uint8_t modeCode = 1;  // CT mode code (1 CW, 2 SSB, 4 FM)
  uint8_t precedenceBits = 0;
  uint16_t word28 = 0;
  uint16_t word30 = 0;
  uint8_t byte32 = 0, byte33 = 0;
  uint32_t frequency = 0;  // hertz
  uint32_t time = 25200;   // as stored: 1970-01-01 00:00 UTC without the time flag
  uint16_t word46 = 0;
  uint8_t qslSent = 0;
};

inline std::vector<uint8_t> BuildCt9Header(const Ct9Header& h) {
  std::vector<uint8_t> b = BuildCt8Header(h);
  b[790] = h.settings[0];
  b[791] = h.settings[1];
  b[858] = h.timeFlag;
  b.resize(4096, 0);
  return b;
}

inline std::vector<uint8_t> BuildCt9Record(const Ct9Record& r) {
  std::vector<uint8_t> b(50, 0);
  PutStr(b, 0, 16, r.call);
  PutStr(b, 16, 8, r.exchange);
  b[24] = r.band;
  b[25] = r.modeCode;
  b[26] = r.precedenceBits;
  Put16(b, 28, r.word28);
  Put16(b, 30, r.word30);
  b[32] = r.byte32;
  b[33] = r.byte33;
  Put32(b, 34, r.frequency);
  Put32(b, 42, r.time);
  Put16(b, 46, r.word46);
  b[48] = r.qslSent;
  return b;
}

inline std::vector<uint8_t> BuildCt9Log(const Ct9Header& h, const std::vector<Ct9Record>& records) {
  std::vector<uint8_t> out = BuildCt9Header(h);
  for (const auto& r : records) {
    auto rec = BuildCt9Record(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

}  // namespace testutil
