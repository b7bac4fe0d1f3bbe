// Pieces the DXI, DX-cluster and WRTC readers share: band and mode from the
// frequency, the month words, the time of a QSO, and the received exchange
// each contest gets when the log itself holds none.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contests.h"
#include "logfile/qso_record.h"
#include "logfile/read_problem.h"
#include "logfile/value_reading.h"
#include "refdata/cty_file.h"

namespace tarvune::dx {

struct FrequencyRow {
  long limitKhz;  // highest frequency of the row
  BandNumber band;
  ModeNumber mode;
};

// Searched in order by the whole kHz of a frequency: the first row whose
// limit is at least them gives the mode, and the band where the frequency
// lies within that band's limits.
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

// Band and mode of a frequency in units of 100 Hz, by the table above: the
// common case, a frequency in the band of its row, costs one comparison of
// the band's limits. A frequency in a band the table has no row for (60 m,
// 2190 m, 4 m) gets its band and no mode; a frequency between the bands
// leaves both none and marks the band invalid, quoting text, never the
// nearest band.
inline void SetBandAndMode(QsoRecord& q, uint32_t units, std::string_view text) {
  const long khz = static_cast<long>(units / 10);
  std::size_t row = 0;
  while (row < kFrequencyTable.size() && khz > kFrequencyTable[row].limitKhz) ++row;
  if (row < kFrequencyTable.size()) {
    const BandInfo& limits = kBandInfo[kFrequencyTable[row].band];
    if (units >= limits.lowest && units <= limits.highest) {
      q.band = kFrequencyTable[row].band;
      q.mode = kFrequencyTable[row].mode;
      return;
    }
  }
  const Reading<BandNumber> band = BandOfFrequency(units);
  if (!band.Valid()) {
    q.MarkInvalid(kValueBand, "frequency " + Quoted(text) + " is in no band");
    return;
  }
  q.band = band.value;
  // Above the last row of its band (1950 kHz in 160 m): the mode of that row.
  if (row > 0 && kFrequencyTable[row - 1].band == band.value) q.mode = kFrequencyTable[row - 1].mode;
  else if (row < kFrequencyTable.size() && kFrequencyTable[row].band == band.value) q.mode = kFrequencyTable[row].mode;
}

// The same from the frequency as the log writes it, in kHz ("14025",
// "14025.5"). A frequency of 0 is none: the record has no band. A text that
// is no frequency marks the band invalid.
inline void SetBandAndMode(QsoRecord& q, std::string_view khzText) {
  const Reading<Frequency> frequency = ReadFrequencyKhz(khzText);
  if (frequency.Valid()) return SetBandAndMode(q, frequency.value.units, khzText);
  if (khzText.find_first_not_of("0.") == std::string_view::npos) return;
  q.MarkInvalid(kValueBand, InvalidValueText("frequency", khzText, "frequency in kHz", frequency.why));
}

inline constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month 0 to 11 of an exact month word, or -1.
inline int MonthIndex(std::string_view word) {
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (kMonths[m] == word) return static_cast<int>(m);
  return -1;
}

// The parts of a QSO's date and time as the log writes them, each digits
// alone (the year of two digits or four; 00 to 69 are 2000 to 2069), and
// the texts that show them in a message.
struct TimeParts {
  std::string_view year, day, hour, minute, second;  // second empty: 0
  int month0 = 0;  // 0 to 11
  std::string_view dateText, timeText;
};

// Sets timeOn from the parts, read through the strict readings of a date
// and a time. A part that is no number, a day the month lacks (2024/02/30,
// day 00, month 13), an hour or minute past the day's (24:00:00, 23:59:60),
// or a time the record cannot hold (before 1970, after 2106) leaves timeOn
// 0 and marks the date or the time invalid, the text quoted: never another
// day.
inline void SetTime(QsoRecord& q, const TimeParts& p) {
  auto number = [](std::string_view digits) -> int64_t {
    if (digits.empty() || digits.size() > 4) return -1;
    int64_t v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return -1;
      v = v * 10 + (c - '0');
    }
    return v;
  };
  const int64_t year = number(p.year), day = number(p.day);
  const int64_t hour = number(p.hour), minute = number(p.minute), second = p.second.empty() ? 0 : number(p.second);
  const auto badDate = [&](std::string_view why) {
    q.MarkInvalid(kValueDate, InvalidValueText("date", p.dateText, "date", why));
  };
  if (year < 0 || day < 0) return badDate(year < 0 ? "the year is no number" : "the day is no number");
  const Reading<CivilDate> date = CheckDate(FullYear(year), p.month0 + 1, day);
  if (!date.Valid()) return badDate(date.why);
  if (hour < 0 || minute < 0 || second < 0) {
    q.MarkInvalid(kValueTime, InvalidValueText("time", p.timeText, "time", "a part is no number"));
    return;
  }
  const Reading<DayTime> time = CheckTime(hour, minute, second);
  if (!time.Valid()) {
    q.MarkInvalid(kValueTime, InvalidValueText("time", p.timeText, "time", time.why));
    return;
  }
  const Reading<uint32_t> recordTime = RecordTimeOf(date.value, time.value);
  if (!recordTime.Valid()) return badDate(recordTime.why);
  q.timeOn = recordTime.value;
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
