// Pieces the DXI and DX-cluster readers share: band and mode from the
// frequency, the month words, the time of a QSO, and the received exchange
// each contest gets when the log itself holds none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "logfile/calendar.h"
#include "logfile/contests.h"
#include "logfile/qso_record.h"
#include "refdata/cty_file.h"

namespace tarvune::dx {

struct FrequencyRow {
  long limitKhz;  // highest frequency of the row
  BandNumber band;
  ModeNumber mode;
};

// Searched in order: the first row whose limit is at least the frequency
// gives band and mode.
inline constexpr std::array<FrequencyRow, 35> kFrequencyTable{{
    {1830, 1, kCW},        {1900, 1, kSSB},       {3750, 2, kCW},        {4000, 2, kSSB},
    {7150, 3, kCW},        {7300, 3, kSSB},       {10150, 4, kCW},       {14150, 5, kCW},
    {14350, 5, kSSB},      {18100, 6, kCW},       {18168, 6, kSSB},      {21200, 7, kCW},
    {21450, 7, kSSB},      {24900, 8, kCW},       {24990, 8, kSSB},      {28300, 9, kCW},
    {29700, 9, kSSB},      {50100, 10, kCW},      {51000, 10, kSSB},     {54000, 10, kFM},
    {144100, 12, kCW},     {144700, 12, kSSB},    {148000, 12, kFM},     {222100, 13, kCW},
    {222400, 13, kSSB},    {225000, 13, kFM},     {440000, 14, kSSB},    {450000, 14, kFM},
    {928000, 15, kSSB},    {1300000, 16, kSSB},   {2450000, 17, kSSB},   {3500000, 18, kSSB},
    {5900000, 19, kSSB},   {10500000, 20, kSSB},  {24250000, 21, kSSB},
}};

// Band and mode of a frequency in kHz. A frequency above the last row, or
// none at all (0 or less), leaves both 0.
inline void SetBandAndMode(QsoRecord& q, long khz) {
  if (khz <= 0) return;
  for (const FrequencyRow& row : kFrequencyTable)
    if (khz <= row.limitKhz) {
      q.band = row.band;
      q.mode = row.mode;
      return;
    }
}

inline constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month 0 to 11 of an exact month word, or -1.
inline int MonthIndex(std::string_view word) {
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (kMonths[m] == word) return static_cast<int>(m);
  return -1;
}

// Sets timeOn from a date and time (seconds 0, as UTC); false when the
// fields do not make a time the record can hold (1970 to 2106).
inline bool SetTime(QsoRecord& q, long year, int month0, long day, long hour, long minute) {
  for (long v : {year, day, hour, minute})
    if (v < 0 || v > 9999) return false;
  return ToRecordTime(MakeUtc(year, month0 + 1, day, hour, minute, 0), q.timeOn);
}

// The received report follows from the mode.
inline int16_t ReceivedReport(ModeNumber mode) { return (mode == kCW || mode == kRTTY) ? 599 : 59; }

// Fills the received exchange the log does not carry: a fixed text for the
// contests that have one, the zone of the call's country for CQ WW. False
// for a contest without such a rule.
inline bool SetDefaultExchange(QsoRecord& q, ContestId contest, const CtyFile& countries) {
  switch (contest) {
    case kARRLDX:
    case kWPX:
      q.SetExchange("100");
      return true;
    case kCQWW:
      if (const CountryEntry* c = countries.Find(std::string_view(q.call, q.CallLength())))
        q.cqZone = static_cast<uint8_t>(c->zone);
      return true;
    case kAA:
      q.SetExchange("35");
      return true;
    case kSAC:
      q.SetExchange("1");
      return true;
    default:
      return false;
  }
}

// Why SetDefaultExchange refused a contest: the codes it has a rule for.
inline std::string NoExchangeReason(ContestId contest) {
  std::string reason = "the log holds no exchange, and for ";
  reason += contest >= 1 && contest <= kContestCount ? std::string(kContests[contest].code) : std::string("this contest");
  reason += " none is known to fill in: give -cCQWW, -cARRLDX, -cWPX, -cAA or -cSAC";
  return reason;
}

}  // namespace tarvune::dx
