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

// The band of a frequency that lies outside the band of its row (units of
// 100 Hz; row: the first row at or above its whole kHz, or the table's
// size): the band whose limits hold it, with the mode of the band's last row
// below it or of its row; none, and the band invalid, between the bands.
// Out of line: it is rare.
[[gnu::noinline]] inline void SetBandOutsideRows(QsoRecord& q, uint32_t units, std::size_t row,
                                                 std::string_view text) {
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

// Band and mode of a frequency in units of 100 Hz, by the table above: the
// common case, a frequency in the band of its row, costs one comparison of
// the band's limits. A frequency in a band the table has no row for (60 m,
// 2190 m, 4 m) gets its band and no mode; a frequency between the bands
// leaves both none and marks the band invalid, quoting text, never the
// nearest band.
// lastRow is the reader's: the row of the QSO before, tried first (a log's
// QSOs come in runs on one band).
inline void SetBandAndMode(QsoRecord& q, uint32_t units, std::string_view text, std::size_t& lastRow) {
  const long khz = static_cast<long>(units / 10);
  std::size_t row = lastRow < kFrequencyTable.size() ? lastRow : 0;
  if (khz > kFrequencyTable[row].limitKhz || (row > 0 && khz <= kFrequencyTable[row - 1].limitKhz)) {
    row = 0;
    while (row < kFrequencyTable.size() && khz > kFrequencyTable[row].limitKhz) ++row;
    if (row < kFrequencyTable.size()) lastRow = row;
  }
  if (row < kFrequencyTable.size()) {
    const BandInfo& limits = kBandInfo[kFrequencyTable[row].band];
    if (units >= limits.lowest && units <= limits.highest) {
      q.band = kFrequencyTable[row].band;
      q.mode = kFrequencyTable[row].mode;
      return;
    }
  }
  SetBandOutsideRows(q, units, row, text);
}

// A number of one to maxDigits digits and nothing else.
inline bool ReadDigits(std::string_view text, std::size_t maxDigits, int64_t& value) {
  if (text.empty() || text.size() > maxDigits) return false;
  int64_t v = 0;
  for (char c : text) {
    const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (d > 9) return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

// SetBandAndMode for a frequency text the common case does not read: by the
// strict reading of a frequency. Out of line: it is rare.
[[gnu::noinline]] inline void SetBandOfText(QsoRecord& q, std::string_view khzText, std::size_t& lastRow) {
  const Reading<Frequency> frequency = ReadFrequencyKhz(khzText);
  if (frequency.Valid()) return SetBandAndMode(q, frequency.value.units, khzText, lastRow);
  if (khzText.find_first_not_of("0.") == std::string_view::npos) return;
  q.MarkInvalid(kValueBand, InvalidValueText("frequency", khzText, "frequency in kHz", frequency.why));
}

// The same from the frequency as the log writes it, in kHz ("14025",
// "14025.5"). A frequency of 0 is none: the record has no band. A text that
// is no frequency marks the band invalid.
inline void SetBandAndMode(QsoRecord& q, std::string_view khzText, std::size_t& lastRow) {
  // The common case, whole kHz with at most one decimal, read here; any
  // other text by the strict reading of a frequency.
  const std::size_t point = khzText.size() >= 2 && khzText[khzText.size() - 2] == '.' ? khzText.size() - 2 : khzText.size();
  int64_t whole = 0, tenth = 0;
  if (ReadDigits(khzText.substr(0, point), 9, whole) &&
      (point == khzText.size() || ReadDigits(khzText.substr(point + 1), 1, tenth)) && (whole | tenth) != 0 &&
      whole * 10 + tenth <= int64_t{UINT32_MAX})
    return SetBandAndMode(q, static_cast<uint32_t>(whole * 10 + tenth), khzText, lastRow);
  SetBandOfText(q, khzText, lastRow);
}

inline constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Month 0 to 11 of an exact month word, or -1: the three letters compared
// as one number, as every record has a month word.
inline int MonthIndex(std::string_view word) {
  if (word.size() != 3) return -1;
  const auto key = [](std::string_view w) {
    return static_cast<uint32_t>(static_cast<unsigned char>(w[0])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(w[1])) << 8 | static_cast<unsigned char>(w[2]);
  };
  const uint32_t k = key(word);
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (key(kMonths[m]) == k) return static_cast<int>(m);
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

// SetTime for the parts whose check the common case did not pass: through
// the strict readings, which say why they name no day or time of day, or
// give the record's time (in 2106). Out of line: it is rare.
[[gnu::noinline]] inline void SetTimeStrictly(QsoRecord& q, const TimeParts& p, int64_t year, int64_t day,
                                              int64_t hour, int64_t minute, int64_t second) {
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

// Sets timeOn from the parts, read through the strict readings of a date
// and a time. A part that is no number, a day the month lacks (2024/02/30,
// day 00, month 13), an hour or minute past the day's (24:00:00, 23:59:60),
// or a time the record cannot hold (before 1970, after 2106) leaves timeOn
// 0 and marks the date or the time invalid, the text quoted: never another
// day.
inline void SetTime(QsoRecord& q, const TimeParts& p) {
  int64_t year = -1, day = -1, hour = -1, minute = -1, second = 0;
  // Every part is read (no part's reading is skipped for a cheaper branch).
  const bool numbers = (static_cast<int>(ReadDigits(p.year, 4, year)) & static_cast<int>(ReadDigits(p.day, 4, day)) &
                        static_cast<int>(ReadDigits(p.hour, 4, hour)) & static_cast<int>(ReadDigits(p.minute, 4, minute)) &
                        static_cast<int>(p.second.empty() || ReadDigits(p.second, 4, second))) != 0;
  // The common case, a day and time of the years a record holds, costs the
  // calendar's check; the strict readings say why another is wrong.
  const int64_t fullYear = FullYear(year);
  if (numbers && fullYear >= 1970 && fullYear <= 2105 &&
      IsCalendarTime(fullYear, p.month0 + 1, day, hour, minute, second)) {
    q.timeOn = static_cast<uint32_t>(MakeUtc(fullYear, p.month0 + 1, day, hour, minute, second));
    return;
  }
  if (!p.second.empty() && !ReadDigits(p.second, 4, second)) second = -1;
  SetTimeStrictly(q, p, year, day, hour, minute, second);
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
