// Builders of earlier-version CT logs for tests: a 398-byte header with the
// contest, mode and category as texts, and 37-byte records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ct8_builder.h"

namespace testutil {

struct CtHeader {
  std::string contestName = "TEST";
  std::string call = "K1ABC";
  std::string name, address, city, state;
  std::string contestCode = "CQWW";
  std::string mode = "CW";
  std::string category = "SO";
  uint8_t letter = 0;  // byte 174
  std::string rig;
  std::string utc = "UTC";
  std::string serialPort, keyerPort;
  std::string textLine203, textLine243, textLine263;
  std::string zip, ctValue, zone;
  std::string extraLine300, extraLine310;
  std::string club;
  std::string extraText;
  // Bytes 363 to 372: the grid square for most contests; the own exchange
  // for Sweepstakes; packed flags for Field Day.
  std::string grid;
  uint8_t ssPrecedence = 0;
  std::string ssCheck, ssSection;
  std::vector<uint8_t> fdBits;  // bytes 363, 364, 365
};

struct CtRecord {
  uint16_t number = 0;  // received number (report, SS serial, FD count and class)
  uint32_t time = 0;    // as stored: the QsoRecord time itself
  uint8_t precedenceBits = 0;
  uint8_t band = 0;  // low four bits of byte 15
  uint8_t mode = 0;  // high four bits of byte 15; 0: the log's mode
  std::string call{};
  std::string exchange{};  // up to 5 bytes
  uint8_t byte35 = 0;
  uint8_t qslBits = 0;
};

inline std::vector<uint8_t> BuildCtHeader(const CtHeader& h) {
  std::vector<uint8_t> b(398, 0);
  PutStr(b, 0, 9, h.contestName);
  PutStr(b, 20, 14, h.call);
  PutStr(b, 34, 30, h.name);
  PutStr(b, 64, 40, h.address);
  PutStr(b, 104, 27, h.city);
  PutStr(b, 131, 3, h.state);
  PutStr(b, 162, 5, h.contestCode);
  PutStr(b, 167, 4, h.mode);
  PutStr(b, 171, 3, h.category);
  b[174] = h.letter;
  PutStr(b, 178, 6, h.rig);
  PutStr(b, 184, 3, h.utc);
  PutStr(b, 198, 5, h.serialPort);
  PutStr(b, 203, 40, h.textLine203);
  PutStr(b, 243, 20, h.textLine243);
  PutStr(b, 263, 20, h.textLine263);
  PutStr(b, 284, 5, h.zip);
  PutStr(b, 290, 5, h.ctValue);
  PutStr(b, 295, 5, h.zone);
  PutStr(b, 300, 10, h.extraLine300);
  PutStr(b, 310, 10, h.extraLine310);
  PutStr(b, 322, 40, h.club);
  PutStr(b, 363, 5, h.grid);
  if (h.ssPrecedence != 0) b[363] = h.ssPrecedence;
  PutStr(b, 365, 3, h.ssCheck);
  PutStr(b, 368, 5, h.ssSection);
  for (std::size_t i = 0; i < h.fdBits.size() && i < 3; ++i) b[363 + i] = h.fdBits[i];
  PutStr(b, 373, 5, h.keyerPort);
  PutStr(b, 378, 20, h.extraText);
  return b;
}

inline std::vector<uint8_t> BuildCtRecord(const CtRecord& r) {
  std::vector<uint8_t> b(37, 0);
  Put16(b, 0, r.number);
  Put32(b, 10, r.time);
  b[14] = r.precedenceBits;
  b[15] = static_cast<uint8_t>((r.mode << 4) | (r.band & 0x0F));
  PutStr(b, 16, 14, r.call);
  PutStr(b, 30, 5, r.exchange);
  b[35] = r.byte35;
  b[36] = r.qslBits;
  return b;
}

inline std::vector<uint8_t> BuildCtLog(const CtHeader& h, const std::vector<CtRecord>& records) {
  std::vector<uint8_t> out = BuildCtHeader(h);
  for (const auto& r : records) {
    auto rec = BuildCtRecord(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

}  // namespace testutil
