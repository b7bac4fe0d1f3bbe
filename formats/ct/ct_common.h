// Pieces the CT binary logs share: the contest codes, the band tables, the
// signal-report rule, the Sweepstakes precedence bits, the radio names, the
// 1024-byte header of versions 8 and 9, and the contest rules that turn a
// record's exchange into QSO fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "logfile/contests.h"
#include "logfile/log_header.h"
#include "logfile/qso_record.h"

namespace tarvune::ct {

// ---- Contests -------------------------------------------------------------

// CT contest code -> ContestId, versions 8 and 9 (code 15 names no contest).
inline constexpr std::array<ContestId, 16> kContestForCode{3, 8, 4, 2, 11, 6, 7, 1, 13, 9, 12, 14, 10, 5, 15, 0};

inline ContestId ContestForCode(unsigned code) { return code < kContestForCode.size() ? kContestForCode[code] : 0; }

// ---- Bands ----------------------------------------------------------------

// CT band code -> band number.
using BandTable = std::array<BandNumber, 16>;

// Most contests: version 8, version 9 and the earlier versions differ.
inline constexpr BandTable kBandsCommon{0, 1, 2, 3, 5, 7, 9, 0, 0, 0, 29, 27, 28, 0, 0, 0};
inline constexpr BandTable kBandsCommon9{0, 1, 2, 3, 5, 7, 9, 0, 0, 0, 0, 29, 27, 28, 0, 0};
inline constexpr BandTable kBandsCommonEarly{0, 1, 2, 3, 5, 7, 9, 0, 0, 10, 12, 29, 27, 28, 0, 0};
// VHF QSO parties: versions 8 and 9 know the light band, the earlier ones do not.
inline constexpr BandTable kBandsVhf{0, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 30, 0, 0, 0};
inline constexpr BandTable kBandsVhfEarly{0, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 0, 0, 0, 0};
// DXpedition (general QSO) logs, with the WARC bands: every version.
inline constexpr BandTable kBandsDxped{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 27, 0, 0, 0, 0, 0};

// The three tables one version reads its band codes with.
struct BandTables {
  BandTable common;  // every contest but the two below (and ARRL 10 m)
  BandTable vhf;     // VHFQSO
  BandTable dxped;   // DXPED
};
inline constexpr BandTables kBands8{kBandsCommon, kBandsVhf, kBandsDxped};
inline constexpr BandTables kBands9{kBandsCommon9, kBandsVhf, kBandsDxped};
inline constexpr BandTables kBandsEarly{kBandsCommonEarly, kBandsVhfEarly, kBandsDxped};

// The band of a record's band code in a log of the given contest. ARRL 10 m
// logs hold only 10 m contacts, whatever the code says.
inline BandNumber BandForCode(const BandTables& tables, ContestId contest, unsigned code) {
  if (contest == kARRL10) return 9;
  if (code >= 16) return 0;
  if (contest == kVHFQSO) return tables.vhf[code];
  if (contest == kDXPED) return tables.dxped[code];
  return tables.common[code];
}

// The band code that reads back as band in a log of the given contest
// (the lowest such code), 0 for band 0 (the unknown band), and -1 when the contest's table
// has no code for the band: writing another code would change the band.
inline int CodeForBand(const BandTables& tables, ContestId contest, BandNumber band) {
  // ARRL 10 m logs read every code as 10 m, an unknown band too.
  if (contest == kARRL10) return band == 9 ? 6 : -1;
  if (band == 0) return 0;
  const BandTable& table = contest == kVHFQSO ? tables.vhf : contest == kDXPED ? tables.dxped : tables.common;
  for (unsigned code = 1; code < table.size(); ++code)
    if (table[code] == band) return static_cast<int>(code);
  return -1;
}

// ---- Signal reports and precedence ------------------------------------------

// The received report as the logger stored it: a CW report of two digits
// (57) stands for its RST with tone 9 (579), a report of three digits on
// any other mode (599) for its first two (59). Every other number is the
// report as it is stored: nothing is made of a number that is neither (a
// 5 stays 5, 0 is no report, a negative one is a dB report).
inline int ReceivedReport(ModeNumber mode, int stored) {
  if (mode == kCW) return stored >= 10 && stored <= 99 ? stored * 10 + 9 : stored;
  return stored >= 100 && stored <= 999 ? stored / 10 : stored;
}
// Whether a report stored as it is reads back as itself: a CW report of
// two digits, or another mode's of three, reads back as another.
inline bool ReportReadsBack(ModeNumber mode, int report) { return ReceivedReport(mode, report) == report; }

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
// A record's precedence letter as the flag byte holds it; Q (and no
// letter) is neither bit. -1 for a letter the byte cannot hold (U, M, S).
inline int BitsFromPrecedence(uint8_t letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<uint8_t>(letter - 'a' + 'A');
  if (letter == 'B') return 0x40;
  if (letter == 'A') return 0x04;
  if (letter == 'Q' || letter == ' ' || letter == 0) return 0;
  return -1;
}

// ---- Radios ---------------------------------------------------------------

inline constexpr std::array<std::string_view, 14> kRadioNames{
    "NONE", "TS440", "TS850", "TS940", "TS950", "IC725", "IC735",
    "IC751", "IC761", "IC765", "IC781", "FT890", "FT990", "FT1000"};

inline bool IsRadioCode(unsigned code) { return code < kRadioNames.size(); }
inline std::string_view RadioName(unsigned code) { return IsRadioCode(code) ? kRadioNames[code] : kRadioNames[0]; }
inline uint8_t RadioCode(std::string_view name) {
  for (std::size_t i = 0; i < kRadioNames.size(); ++i)
    if (kRadioNames[i] == name) return static_cast<uint8_t>(i);
  return 0;
}

// ---- The header of versions 8 and 9 -------------------------------------------

// Size of the part of the header that versions 8 and 9 lay out alike.
inline constexpr std::size_t kHeaderBlockSize = 1024;

enum class Version { k8, k9 };

// Every plain text field of the 1024-byte header: where it sits, how wide it
// is in the file and which LogHeader field it belongs to. The call sign
// field is 32 bytes wide in version 8 and 16 in version 9.
template <class Header, class Visit>
void ForEachHeaderText(Header& h, std::size_t callWidth, Visit&& visit) {
  visit(48, callWidth, h.call, sizeof h.call);
  visit(80, 32, h.name, sizeof h.name);
  visit(112, 64, h.address, sizeof h.address);
  visit(176, 32, h.city, sizeof h.city);
  visit(208, 8, h.state, sizeof h.state);
  visit(486, 16, h.zip, sizeof h.zip);
  visit(726, 8, h.grid, sizeof h.grid);
  visit(638, 64, h.club, sizeof h.club);
  visit(0, 32, h.contestName, sizeof h.contestName);
  visit(294, 64, h.textLines[0], sizeof h.textLines[0]);
  visit(358, 64, h.textLines[1], sizeof h.textLines[1]);
  visit(422, 64, h.textLines[2], sizeof h.textLines[2]);
  visit(510, 64, h.extraLines[0], sizeof h.extraLines[0]);
  visit(574, 64, h.extraLines[1], sizeof h.extraLines[1]);
  visit(742, 32, h.extraText, sizeof h.extraText);
}

// Fills h from the first 1024 header bytes of a version 8 or 9 log. Returns
// the log's contest; 0 when the contest code names none, and then the
// fields after the contest are not filled.
ContestId ReadHeader(const uint8_t* block, Version version, LogHeader& h);

// Decimal value of a text field of width bytes (its leading number).
long FieldNumber(const uint8_t* field, std::size_t width);

// ---- Calls and times of a record ----------------------------------------------

// Sets q's call, which Clear left empty, from a record's call field of
// width bytes: the text up to its first NUL, trailing blanks aside, whole.
// A blank within it marks the call invalid, naming the text.
void MarkCallWithBlank(const char* text, std::size_t n, QsoRecord& q);
inline void SetRecordCall(const uint8_t* field, std::size_t width, QsoRecord& q) {
  const char* text = reinterpret_cast<const char*>(field);
  std::size_t n = 0;
  bool blank = false;
  for (; n < width && text[n] != '\0'; ++n) blank |= text[n] == ' ';
  if (blank) MarkCallWithBlank(text, n, q);
  else std::memcpy(q.call, text, n);
}

// Sets q's time from a record's stored seconds less the version's offset:
// a time before 1970 (a stored value below the offset) marks the time
// invalid, naming the stored value.
void MarkTimeBefore1970(uint32_t stored, uint32_t offset, QsoRecord& q);
inline void SetRecordTime(uint32_t stored, uint32_t offset, QsoRecord& q) {
  if (stored >= offset) q.timeOn = stored - offset;
  else MarkTimeBefore1970(stored, offset, q);
}

// ---- Contest rules of a record ----------------------------------------------

// The contest-dependent fields of one record, taken from wherever the
// version keeps them, as stored.
struct ContestFields {
  const char* exchange = "";   // received exchange text, NUL-terminated
  int32_t number = 0;          // received number as stored: the signal report
  int32_t serial = 0;          // Sweepstakes and California QSO Party serial
  uint8_t precedenceBits = 0;  // Sweepstakes precedence flags
  uint8_t check = kNoCheck;    // Sweepstakes check
  uint8_t fdTransmitters = 0;  // Field Day number of transmitters
  uint8_t fdClass = 0;         // Field Day class letter
  int16_t waeCount = 0;        // WAE number
};

// Where the versions read the contests differently.
struct ContestRules {
  uint8_t exchangeWidth;  // exchange text kept for most contests
  uint8_t iaruWidth;      // IARU society text kept; 0: IARU read as any other contest
  bool cqpSerial;         // California QSO Party carries a serial number and no reports
};
inline constexpr ContestRules kRules8{8, 8, true};
inline constexpr ContestRules kRules9{8, 5, true};
inline constexpr ContestRules kRulesEarly{5, 0, false};

// Stores the contest's fields into q; q.mode must be set already, since the
// reports follow from it. A zone, serial or section is read by its strict
// reading from the exchange text: one that is none marks its kind invalid
// and stays none, never a number wrapped into the record's type.
void SetContestFields(ContestId contest, const ContestRules& rules, const ContestFields& f, QsoRecord& q);

}  // namespace tarvune::ct
