// The one strict reading of each kind of value a log holds: a date, a time,
// a frequency, a band, a mode, a zone, a serial, a report, a call, a
// section or state, a precedence, a grid, a name. Every reader and the
// check take a value through these, so that a rule is written once and
// every format obeys it.
//
// A reading is absent (the log gives nothing), valid (the value is exactly
// what the text means) or invalid, with the reason: nothing is rolled over
// (month 13 is not next January, minute 60 not the next hour), wrapped by a
// narrow type, rounded into a band, cut or guessed. The text as read stays
// in the record's fields either way; an invalid value is only never turned
// into another.
//
//   const auto date = ReadAdifDate(text);
//   if (date.Invalid()) ... Quoted(text) + " is no date (" + date.why + ")"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logfile/contests.h"

namespace tarvune {

enum class Validity : uint8_t { kAbsent, kValid, kInvalid };

template <class T>
struct Reading {
  Validity state = Validity::kAbsent;
  T value{};
  // For an invalid value: why, a short phrase without a full stop ("month
  // 13", "hour 24", "a letter in it"); empty otherwise.
  std::string why;

  bool Absent() const { return state == Validity::kAbsent; }
  bool Valid() const { return state == Validity::kValid; }
  bool Invalid() const { return state == Validity::kInvalid; }

  static Reading Of(T v) { return Reading{Validity::kValid, v, {}}; }
  static Reading Bad(std::string reason) { return Reading{Validity::kInvalid, T{}, std::move(reason)}; }
  static Reading None() { return Reading{}; }
};

// The kinds of typed value of a QSO record, as bits of QsoValues::invalid:
// a bit set says that the log gave that value and it is invalid (the typed
// member then holds its "none").
enum ValueKind : uint32_t {
  kValueDate = 1u << 0,
  kValueTime = 1u << 1,
  kValueCall = 1u << 2,
  kValueBand = 1u << 3,
  kValueFrequency = 1u << 4,
  kValueMode = 1u << 5,
  kValueCqZone = 1u << 6,
  kValueItuZone = 1u << 7,
  kValueSerial = 1u << 8,
  kValueReport = 1u << 9,
  kValueSection = 1u << 10,
  kValueState = 1u << 11,
  kValuePrecedence = 1u << 12,
  kValueGrid = 1u << 13,
  kValueName = 1u << 14,
  kValuePower = 1u << 15,
  kValueAge = 1u << 16,
  kValueCheck = 1u << 17,
  kValueNumber = 1u << 18,  // a member number (10-10, ARCI)
  kValueTimeOff = 1u << 19,
};
// A record whose date, time, call or band is invalid cannot be written into
// a format that stores them as typed values: without them it is no QSO.
constexpr uint32_t kRecordValueKinds = kValueDate | kValueTime | kValueCall | kValueBand;

struct CivilDate {
  int year = 0;   // four digits
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};
struct DayTime {
  int hour = 0;    // 0 to 23
  int minute = 0;  // 0 to 59
  int second = 0;  // 0 to 59
};

// Dates --------------------------------------------------------------------

// A date from its numbers: valid when that day exists (month 1 to 12, a day
// the month has, a year of four digits from 1900 on); why names the part
// that is wrong: "month 13", "day 30 of February 2024", "day 0", "year 75".
Reading<CivilDate> CheckDate(int64_t year, int64_t month, int64_t day);
// ADIF's Date: "YYYYMMDD", eight digits. "YYYY-MM-DD" is taken as the day
// it plainly names (some programs write it so); anything else (seven
// digits, a letter, a blank) is invalid.
Reading<CivilDate> ReadAdifDate(std::string_view text);
// "YYYY-MM-DD", the form of a Cabrillo QSO line.
Reading<CivilDate> ReadIsoDate(std::string_view text);

// Times of day ----------------------------------------------------------------

// A time from its numbers: hour 0 to 23, minute and second 0 to 59.
Reading<DayTime> CheckTime(int64_t hour, int64_t minute, int64_t second);
// ADIF's Time: "HHMM" or "HHMMSS" (four or six digits). "12", "123",
// "12:30" and "1230Z" are invalid: a time of three digits could be 01:23
// or 12:3x, and no program of ADIF writes one.
Reading<DayTime> ReadAdifTime(std::string_view text);
// "HHMM", exactly four digits: a Cabrillo QSO line's and an ARRL log's time.
Reading<DayTime> ReadHhmm(std::string_view text);

// The record's time (seconds since 1970-01-01 00:00:00 UTC in 32 bits) of
// a valid date and time; invalid outside 1970-01-01 to 2106-02-07, the
// times a record holds.
Reading<uint32_t> RecordTimeOf(const CivilDate& date, const DayTime& time);
// The same from numbers, for formats that store them so: invalid, with
// the part named, where the numbers name no date or time of day.
Reading<uint32_t> RecordTimeOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                               int64_t second);
// A time value some formats store themselves (seconds from an origin of
// theirs, already moved to 1970): invalid before 1970 or past 2106.
Reading<uint32_t> RecordTimeOfSeconds(int64_t secondsSince1970);

// Frequencies and bands ------------------------------------------------------

// A frequency in MHz ("14.025", "7", "0.1365"): digits with at most one
// point, no sign, no exponent, above 0. The value in units of 100 Hz; a
// frequency with digits finer than 100 Hz is valid and its value cut to
// 100 Hz (finer says so: a writer of the typed value names the change).
struct Frequency {
  uint32_t units = 0;  // 100 Hz
  bool finer = false;  // the text had digits below 100 Hz
};
Reading<Frequency> ReadFrequencyMhz(std::string_view text);
// A frequency in kHz ("14025", "14025.5", "1830"), the same rules.
Reading<Frequency> ReadFrequencyKhz(std::string_view text);
// The band whose limits hold a frequency (units of 100 Hz): invalid, "14400
// kHz is in no band", for a frequency between bands; never the nearest.
Reading<BandNumber> BandOfFrequency(uint32_t units);
// ADIF's band names ("20m", "2190M", letter case ignored).
Reading<BandNumber> ReadAdifBand(std::string_view text);
// A record's band from its BAND and its frequency, both as read: the band
// of either; invalid when they disagree (the frequency in another band, or
// outside the band's limits) or when the one given is invalid.
Reading<BandNumber> BandOfRecord(const Reading<BandNumber>& band, const Reading<Frequency>& frequency);

// Zones, serials, reports, numbers ---------------------------------------------

// A CQ zone, 1 to 40; an ITU zone, 1 to 90: digits only.
Reading<uint8_t> ReadCqZone(std::string_view text);
Reading<uint8_t> ReadItuZone(std::string_view text);
// A serial number: digits only (leading zeros allowed), at most 9 of them.
Reading<int32_t> ReadSerial(std::string_view text);
// A whole number from lowest to highest, digits only: an age, a power, a
// member number.
Reading<int32_t> ReadWholeNumber(std::string_view text, int32_t lowest, int32_t highest);
// A signal report: an RST of two or three digits (readability 1 to 5,
// strength 1 to 9, tone 1 to 9), with or without one letter after it (579A,
// 579K, 579X, 599C, 599S) for the value; or a dB report, -50 to +50, with
// its sign ("-11", "+05", "-24": a report without a sign is an RST). The
// value is the RST's number (579) or the dB value (-11); `db` tells which.
struct Report {
  int16_t value = 0;
  bool db = false;
  char suffix = '\0';  // the letter after an RST, or NUL
};
Reading<Report> ReadReport(std::string_view text);

// Calls, places, names ---------------------------------------------------------

// A call sign as logged: letters, digits and '/', at least one letter and
// one digit, 3 to 31 characters; lower case is valid (the call it names is
// its upper case). "DL1 AB" (a blank), "599" and "K1ABC!" are invalid.
Reading<std::string_view> ReadCall(std::string_view text);
// The longest part between the slashes of a call that is shaped as a call
// sign: a letter among its first two characters, a digit after that and a
// letter after the digit ("K1ABC" of "DL/K1ABC/P", "4X1AB", "2E0XYZ",
// "AO100RADIO"); empty when none is ("JA1", "599A", "EU005").
std::string_view LongestCallPart(std::string_view call);
// Whether a call has such a part.
inline bool HasCallShape(std::string_view call) { return !LongestCallPart(call).empty(); }
// Whether a word is a call sign as a QSO line gives one: valid by ReadCall
// and shaped as a call (what tells the worked call among the exchange
// words: not "599", "EU005" or "FN31").
inline bool IsCallWord(std::string_view word) { return HasCallShape(word) && ReadCall(word).Valid(); }
// A section, state or province abbreviation by its shape: 1 to 4 letters
// and digits ("ENY", "ON", "NL", "MDC", "DX"). Whether the contest knows it is
// the check's to say, from the tables.
Reading<std::string_view> ReadAreaWord(std::string_view text);
// A Sweepstakes precedence: one of the letters Q, A, B, U, M, S.
Reading<char> ReadPrecedence(std::string_view text);
// A Maidenhead locator of 2, 4, 6 or 8 characters (AA-RR, 00-99, AA-XX,
// 00-99; letter case ignored).
Reading<std::string_view> ReadGrid(std::string_view text);
// An IOTA reference: a continent's letters, '-', three digits ("EU-005"),
// or without the '-' as QSO lines often give it ("EU005"); letter case
// ignored. Its value is the hyphenated form in capitals, one spelling for
// both ("EU-005").
struct IotaReference {
  char text[7] = {};
  std::string_view View() const { return std::string_view(text, 6); }
};
Reading<IotaReference> ReadIota(std::string_view text);
// A Field Day class: the number of transmitters (1 or 2 digits), then the
// class letter ("2A", "1D", "3O"); its value is the letter in capitals.
// letters, when not empty, are the letters the contest's classes take
// ("ABCDEF"); any letter otherwise.
Reading<char> ReadFieldDayClass(std::string_view text, std::string_view letters = {});
// A name: printable text, not only blanks.
Reading<std::string_view> ReadName(std::string_view text);
// A mode word as Cabrillo writes it (CW, PH, FM, RY, DG), letter case
// ignored: the classic mode it stands for (DG: kNoMode, a digital mode the
// numbering lacks, is valid).
Reading<ModeNumber> ReadCabrilloMode(std::string_view text);

// For readers of fixed-width fields ----------------------------------------------

// A field's text without the blanks that pad it on either side.
inline std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}
// Whether a text is digits alone, at least one.
inline bool IsDigitsOnly(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}
// The value of a text of 1 to `most` digits and nothing else (at most 9),
// else kNotDigits: the usual value a reader takes straight, leaving every
// other text to the reading of its kind.
inline constexpr uint32_t kNotDigits = ~0u;
inline uint32_t DigitsValueOf(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return kNotDigits;
  uint32_t value = 0;
  for (char c : text) {
    const unsigned digit = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
    if (digit > 9) return kNotDigits;
    value = value * 10 + digit;
  }
  return value;
}
// The value of a reading for a record's typed member: an invalid one marks
// its kind on the record (QsoRecord::MarkInvalid) and gives the member's none.
template <class T, class Record>
T ValueOrNone(const Reading<T>& reading, uint32_t kind, Record& q) {
  if (!reading.Invalid()) return reading.value;
  q.MarkInvalid(kind);
  return T{};
}

// The text of a reason ("QSO_DATE \"20231399\" is no date (month 13)"): the
// field's name, the value quoted as messages show it, and the reading's why.
std::string InvalidValueText(std::string_view fieldName, std::string_view value, std::string_view what,
                             std::string_view why);

}  // namespace tarvune
