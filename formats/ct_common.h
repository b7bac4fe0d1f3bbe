// Pieces the CT binary logs share: band tables, the signal-report rule,
// the Sweepstakes precedence bits and the radio names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "logfile/contests.h"

namespace tarvune::ct {

// CT band code -> band number, by the log's contest.
inline constexpr std::array<BandNumber, 16> kBandsCommon{0, 1, 2, 3, 5, 7, 9, 0, 0, 0, 29, 27, 28, 0, 0, 0};
inline constexpr std::array<BandNumber, 16> kBandsVhf{0, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 30, 0, 0, 0};
inline constexpr std::array<BandNumber, 16> kBandsDxped{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 27, 0, 0, 0, 0, 0};

// Band number -> CT band code (one table for every contest).
inline constexpr std::array<uint8_t, 31> kBandCodes{0, 1, 2, 3, 0, 4, 0, 5, 0, 6, 1, 0, 2, 3, 4, 5,
                                                    6, 7, 8, 9, 10, 11, 0, 0, 0, 12, 13, 11, 0, 0, 0};

// The band of a record's band code in a log of the given contest.
inline BandNumber BandForCode(ContestId contest, unsigned code) {
  if (contest == kARRL10) return 9;
  if (code >= 16) return 0;
  if (contest == kVHFQSO) return kBandsVhf[code];
  if (contest == kDXPED) return kBandsDxped[code];
  return kBandsCommon[code];
}

inline uint8_t CodeForBand(BandNumber band) { return band < kBandCodes.size() ? kBandCodes[band] : 0; }

// The received report as the logger meant it: CW reports stored as two
// digits gain a 9, phone reports stored with three digits lose the last.
inline int16_t ReceivedReport(ModeNumber mode, int16_t stored) {
  int r = stored;
  if (mode == kCW && r < 100) r = r * 10 + 9;
  else if (mode != kCW && r > 59) r = r / 10;
  return static_cast<int16_t>(r);
}

// The sent report is never stored: it follows from the mode.
inline int16_t SentReport(ModeNumber mode) {
  return (mode == kCW || mode == kRTTY || mode == kPKT) ? 599 : 59;
}

// Sweepstakes precedence letter from the record's flag byte, and back.
inline uint8_t PrecedenceFromBits(uint8_t bits) {
  const bool b40 = (bits & 0x40) != 0;
  const bool b04 = (bits & 0x04) != 0;
  if (!b40 && !b04) return 'Q';
  if (b40 && !b04) return 'B';
  return 'A';
}
inline uint8_t BitsFromPrecedence(uint8_t letter) {
  if (letter == 'B') return 0x40;
  if (letter == 'A') return 0x04;
  return 0;
}

inline constexpr std::array<std::string_view, 14> kRadioNames{
    "NONE", "TS440", "TS850", "TS940", "TS950", "IC725", "IC735",
    "IC751", "IC761", "IC765", "IC781", "FT890", "FT990", "FT1000"};

inline std::string_view RadioName(unsigned code) { return code < kRadioNames.size() ? kRadioNames[code] : kRadioNames[0]; }
inline uint8_t RadioCode(std::string_view name) {
  for (std::size_t i = 0; i < kRadioNames.size(); ++i)
    if (kRadioNames[i] == name) return static_cast<uint8_t>(i);
  return 0;
}

}  // namespace tarvune::ct
