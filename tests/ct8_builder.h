// Builders of CT version 8 logs for tests: a header and records from named
// fields, laid out as the format stores them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testutil {

// Builds CT 8 logs in memory as a 1024-byte header followed by 50-byte records. Each block starts
// zero-filled, and the named fields are then laid over it at fixed offsets, so whatever a test
// leaves out stays zero or keeps its struct default. BuildCt8Log joins one header and its records
// in the order given; Ct8Qso and Ct8Time help fill in a record.
struct Ct8Header {
  std::string contestName = "TEST";
  std::string version = "CT 8.19";
  std::string call = "K1ABC";
  std::string name, address, city, state, zip, grid, club;
  std::string textLines[3], extraLines[2], extraText;
  std::string zone = "5";
  uint8_t contestCode = 0;  // CT contest code (0 CQWW, 7 SS, 9 FD, ...)
  uint8_t modeCode = 0;     // 0-based
  uint8_t category = 0;
  uint8_t ctValueCode = 0;
  uint8_t radioCode = 0;
  uint8_t ssPrecedence = 0;
  std::string ssCheck;
  uint8_t fdTransmitters = 0;
  uint8_t fdClass = 0;
  std::string section;
  std::string ctText;
  uint8_t portCodes[3] = {0, 0, 0};
  uint8_t fdFlags[9] = {};
  uint8_t fdValue = 0;
  // Indexes 24 and 25 have no place in the header, so BuildCt8Header ignores them.
  uint8_t settings[40] = {};  // the CT settings block as the header carries it
  bool writerConstants = true;  // the constant bytes the CT 8 writer stores
};

struct Ct8Record {
  std::string call;
  std::string exchange;  // up to 8 bytes
  uint8_t band = 0;      // CT band code
  uint8_t mode = 1;
  uint8_t precedenceBits = 0;
  uint8_t digit = '0';
  int16_t word28 = 0;
  int16_t word30 = 0;
  uint8_t byte32 = 0, byte33 = 0;
  uint32_t time = 25200;  // as stored (QsoRecord time + 25200): 1970-01-01 00:00 UTC
  uint8_t byte46 = 0, byte47 = 0;
  uint8_t qslSent = 0;
};

// Cuts s at width and adds no terminator: text that fills the field has no NUL, and shorter text
// relies on the buffer already being zero. The buffer must already reach past the field.
inline void PutStr(std::vector<uint8_t>& b, std::size_t off, std::size_t width, const std::string& s) {
  for (std::size_t i = 0; i < width && i < s.size(); ++i) b[off + i] = static_cast<uint8_t>(s[i]);
}
// Low byte first, keeping 16 bits: 579 (0x0243) is stored as 43 02.
inline void Put16(std::vector<uint8_t>& b, std::size_t off, int v) {
  b[off] = static_cast<uint8_t>(v);
  b[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, std::size_t off, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::vector<uint8_t> BuildCt8Header(const Ct8Header& h) {
  std::vector<uint8_t> b(1024, 0);
  PutStr(b, 0, 32, h.contestName);
  PutStr(b, 32, 16, h.version);
  PutStr(b, 48, 32, h.call);
  PutStr(b, 80, 32, h.name);
  PutStr(b, 112, 64, h.address);
  PutStr(b, 176, 32, h.city);
  PutStr(b, 208, 8, h.state);
  b[256] = h.contestCode;
  b[257] = h.modeCode;
  b[258] = h.category;
  b[262] = h.ctValueCode;
  b[263] = h.radioCode;
  // The three lines sit back to back at 294, 358 and 422, ending where the zip begins at 486.
  for (int i = 0; i < 3; ++i) PutStr(b, 294 + 64 * i, 64, h.textLines[i]);
  PutStr(b, 486, 16, h.zip);
  PutStr(b, 502, 8, h.zone);
  PutStr(b, 510, 64, h.extraLines[0]);
  PutStr(b, 574, 64, h.extraLines[1]);
  PutStr(b, 638, 64, h.club);
  b[702] = h.ssPrecedence;
  PutStr(b, 706, 4, h.ssCheck);
  b[720] = h.fdTransmitters;
  b[721] = h.fdClass;
  PutStr(b, 726, 8, h.grid);
  PutStr(b, 734, 8, h.section);
  PutStr(b, 742, 32, h.extraText);
  PutStr(b, 806, 19, h.ctText);
  for (int i = 0; i < 3; ++i) b[259 + i] = h.portCodes[i];
  for (int i = 0; i < 9; ++i) b[710 + i] = h.fdFlags[i];
  b[722] = h.fdValue;
  // The settings are scattered over four runs, at 248, 774, 782 and 264; the last takes indexes 26
  // to 39.
  for (int i = 0; i < 8; ++i) b[248 + i] = h.settings[i];
  for (int i = 0; i < 8; ++i) b[774 + i] = h.settings[8 + i];
  for (int i = 0; i < 8; ++i) b[782 + i] = h.settings[16 + i];
  for (int i = 0; i < 14; ++i) b[264 + i] = h.settings[26 + i];
  // Switched off, these bytes stay zero, so a test can check that the program's output has them
  // even when its input did not.
  if (h.writerConstants) {
    b[719] = 1;
    b[825] = 0x20;
    b[826] = 0xF4;
    b[827] = 0x01;
    b[828] = 0x04;
  }
  return b;
}

inline std::vector<uint8_t> BuildCt8Record(const Ct8Record& r) {
  // Bytes 34 to 41 and 49 have no named field and stay zero.
  std::vector<uint8_t> b(50, 0);
  PutStr(b, 0, 16, r.call);
  PutStr(b, 16, 8, r.exchange);
  b[24] = r.band;
  b[25] = r.mode;
  b[26] = r.precedenceBits;
  b[27] = r.digit;
  Put16(b, 28, r.word28);
  Put16(b, 30, r.word30);
  b[32] = r.byte32;
  b[33] = r.byte33;
  Put32(b, 42, r.time);
  b[46] = r.byte46;
  b[47] = r.byte47;
  b[48] = r.qslSent;
  return b;
}

// One contact with the fields most tests vary.
inline Ct8Record Ct8Qso(const std::string& call, const std::string& exchange, uint8_t band, uint8_t mode, int16_t report,
                        uint32_t time) {
  Ct8Record r;
  r.call = call;
  r.exchange = exchange;
  r.band = band;
  r.mode = mode;
  r.word28 = report;
  r.time = time;
  return r;
}

// Record i, counted from 0, starts at 1024 + 50 * i; with no records the log is the header alone.
inline std::vector<uint8_t> BuildCt8Log(const Ct8Header& h, const std::vector<Ct8Record>& records) {
  std::vector<uint8_t> out = BuildCt8Header(h);
  for (const auto& r : records) {
    auto rec = BuildCt8Record(r);
    out.insert(out.end(), rec.begin(), rec.end());
  }
  return out;
}

// Seconds of a UTC date and time as a CT 8 record stores them.
inline uint32_t Ct8Time(int year, int month, int day, int hour, int minute, int second = 0) {
  // Days since 1970-01-01, counted in 400-year eras of 146097 days: 2024-11-23 gives era 5, day
  // 9033 within it, and 20050 as the result.
  auto days = [](long y, unsigned m, unsigned d) {
    // January and February belong to the previous year, which puts the leap day at the year's end.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // Months count from March as 0; m is unsigned, so adding -3 wraps round to m - 3. November
    // becomes 8, with 245 days before it.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  return static_cast<uint32_t>(days(year, month, day) * 86400 + hour * 3600 + minute * 60 + second + 25200);
}

}  // namespace testutil
