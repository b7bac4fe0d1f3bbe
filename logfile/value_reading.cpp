/*
 * Turns the text of log fields into typed values, each answer being a Reading that is absent, bad
 * with a short reason, or a value. The readers test the form of a text first and convert digits
 * only once their count is known to be small; dates and times then pass through CheckDate and
 * CheckTime, whichever notation they came in. RecordTimeOf joins the two into seconds since 1970,
 * and BandOfRecord weighs a stated band against a frequency. Nothing is kept between calls, and a
 * reading that holds a string_view points into the caller's text, which must outlive it.
 */
#include "logfile/value_reading.h"

#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Plain ASCII tests: no locale plays a part, and a byte above 0x7F, negative where char is signed,
// simply does not match.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Empty text is refused, so true promises at least one digit to convert.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  return true;
}
// The number of a text of digits alone (at most 18 of them).
int64_t DigitsValue(std::string_view text) {
  // Nothing here guards against overflow: 18 nines still fit int64_t, so callers must bound the
  // length first, as ReadSerial does with 9 digits.
  int64_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  return v;
}

// Indexed by month - 1, so only a month already known to be 1 to 12 may be looked up.
const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

// Why a text that should be digits is not: the first character that is no digit.
std::string NotDigitsWhy(std::string_view text) {
  // The first offender decides the reason: "12A 5" is blamed on the letter A, and its blank is not
  // mentioned.
  for (char c : text) {
    if (IsDigit(c)) continue;
    if (c == ' ') return "a blank in it";
    if (IsLetter(c)) return std::string("the letter ") + c + " in it";
    // Only printable ASCII is quoted; a control byte or a lone piece of a UTF-8 sequence would
    // spoil the message.
    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
      return std::string("\"") + c + "\" in it";
    return "a character that is no digit in it";
  }
  // Callers come here after AllDigits has failed or at a character that is no digit, so this is
  // reached for empty text.
  return "no digits";
}

}  // namespace

Reading<CivilDate> CheckDate(int64_t year, int64_t month, int64_t day) {
  using R = Reading<CivilDate>;
  // The month must pass before kMonthNames is indexed below. A day that is too high is left to
  // IsCalendarTime, asked at midnight so that only the date is judged; if it refuses, the reason
  // reads like "day 30 of February 2023".
  if (year < 1900 || year > 9999) return R::Bad("year " + std::to_string(year));
  if (month < 1 || month > 12) return R::Bad("month " + std::to_string(month));
  if (day < 1) return R::Bad("day " + std::to_string(day));
  if (!IsCalendarTime(year, month, day, 0, 0, 0))
    return R::Bad("day " + std::to_string(day) + " of " + kMonthNames[month - 1] + " " + std::to_string(year));
  return R::Of(CivilDate{static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)});
}

Reading<CivilDate> ReadAdifDate(std::string_view text) {
  using R = Reading<CivilDate>;
  if (text.empty()) return R::None();
  // "20240229" is cut into 2024, 02 and 29.
  if (text.size() == 8 && AllDigits(text))
    return CheckDate(DigitsValue(text.substr(0, 4)), DigitsValue(text.substr(4, 2)), DigitsValue(text.substr(6, 2)));
  // The hyphenated form is accepted too. The size is tested first so that positions 4 and 7 exist,
  // and ReadIsoDate then names what is wrong in the part at fault.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') return ReadIsoDate(text);
  if (!AllDigits(text)) return R::Bad(NotDigitsWhy(text));
  return R::Bad(std::to_string(text.size()) + " digits, not 8");
}

Reading<CivilDate> ReadIsoDate(std::string_view text) {
  using R = Reading<CivilDate>;
  if (text.empty()) return R::None();
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return R::Bad("not YYYY-MM-DD");
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  // Each part is tested by itself, since the hyphens would fail a test of the whole text.
  for (std::string_view part : {y, m, d})
    if (!AllDigits(part)) return R::Bad(NotDigitsWhy(part));
  return CheckDate(DigitsValue(y), DigitsValue(m), DigitsValue(d));
}

Reading<DayTime> CheckTime(int64_t hour, int64_t minute, int64_t second) {
  using R = Reading<DayTime>;
  if (hour < 0 || hour > 23) return R::Bad("hour " + std::to_string(hour));
  if (minute < 0 || minute > 59) return R::Bad("minute " + std::to_string(minute));
  // Second 60 is refused, so a leap second has no reading.
  if (second < 0 || second > 59) return R::Bad("second " + std::to_string(second));
  return R::Of(DayTime{static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second)});
}

Reading<DayTime> ReadAdifTime(std::string_view text) {
  using R = Reading<DayTime>;
  if (text.empty()) return R::None();
  if (!AllDigits(text)) return R::Bad(NotDigitsWhy(text));
  // Without seconds the time counts as the start of its minute: "0930" gives 09:30:00.
  if (text.size() == 4) return CheckTime(DigitsValue(text.substr(0, 2)), DigitsValue(text.substr(2, 2)), 0);
  if (text.size() == 6)
    return CheckTime(DigitsValue(text.substr(0, 2)), DigitsValue(text.substr(2, 2)), DigitsValue(text.substr(4, 2)));
  return R::Bad(std::to_string(text.size()) + " digits, not 4 or 6");
}

Reading<DayTime> ReadHhmm(std::string_view text) {
  using R = Reading<DayTime>;
  if (text.empty()) return R::None();
  if (!AllDigits(text)) return R::Bad(NotDigitsWhy(text));
  if (text.size() != 4) return R::Bad(std::to_string(text.size()) + " digits, not 4");
  return CheckTime(DigitsValue(text.substr(0, 2)), DigitsValue(text.substr(2, 2)), 0);
}

// Expects a date and time that have passed CheckDate and CheckTime. The result can still be bad: a
// day in 1950 is a valid date but lies before 1970.
Reading<uint32_t> RecordTimeOf(const CivilDate& date, const DayTime& time) {
  return RecordTimeOfSeconds(MakeUtc(date.year, date.month, date.day, time.hour, time.minute, time.second));
}

Reading<uint32_t> RecordTimeOf(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                               int64_t second) {
  // The date is judged first, so when both halves are wrong the reason names the date. The reason
  // is carried over by hand because the Reading types differ.
  const Reading<CivilDate> date = CheckDate(year, month, day);
  if (!date.Valid()) return Reading<uint32_t>::Bad(date.why);
  const Reading<DayTime> time = CheckTime(hour, minute, second);
  if (!time.Valid()) return Reading<uint32_t>::Bad(time.why);
  return RecordTimeOf(date.value, time.value);
}

Reading<uint32_t> RecordTimeOfSeconds(int64_t secondsSince1970) {
  // Both limits are tested before the cast, which would otherwise wrap silently to another time. 0
  // itself is a valid time, the first second of 1970.
  if (secondsSince1970 < 0) return Reading<uint32_t>::Bad("before 1970");
  if (secondsSince1970 > int64_t{UINT32_MAX}) return Reading<uint32_t>::Bad("after 2106-02-07");
  return Reading<uint32_t>::Of(static_cast<uint32_t>(secondsSince1970));
}

namespace {

// A decimal of digits and at most one point, in units of scale (the units
// of 100 Hz in one unit of the text: 10,000 for MHz, 10 for kHz).
Reading<Frequency> ReadDecimalFrequency(std::string_view text, uint64_t scale) {
  using R = Reading<Frequency>;
  if (text.empty()) return R::None();
  uint64_t whole = 0;
  std::size_t i = 0, digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
    whole = whole * 10 + static_cast<uint64_t>(text[i] - '0');
    // Tested after each digit, so whole stays within 32 bits before the next multiplication and
    // whole * scale cannot overflow 64 bits, however long the text is.
    if (whole > UINT32_MAX) return R::Bad("too high");
  }
  uint64_t units = whole * scale;
  // Set when a non-zero digit lies below 100 Hz. Such digits are cut, not rounded: "14.07425" MHz
  // gives 140000 + 700 + 40 + 2 = 140742 units, and the last 5 only sets finer.
  bool finer = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    uint64_t place = scale;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++digits) {
      const uint64_t d = static_cast<uint64_t>(text[i] - '0');
      if (place >= 10) {
        place /= 10;
        units += d * place;
      } else if (d != 0) {
        finer = true;
      }
    }
  }
  // Comes before the test for missing digits, so that "-7" is blamed on its sign and "abc" on its
  // letter. A second point also ends up here, quoted by NotDigitsWhy.
  if (i != text.size()) {
    const char c = text[i];
    if (c == '-' || c == '+') return R::Bad("a sign in it");
    if (c == ',') return R::Bad("a comma in it");
    return R::Bad(NotDigitsWhy(text.substr(i)));
  }
  // A point alone, or one with nothing on either side, gets this far.
  if (digits == 0) return R::Bad("no digits");
  // A whole part within 32 bits can still be too high once scaled: 500000 MHz would be
  // 5,000,000,000 units.
  if (units > UINT32_MAX) return R::Bad("too high");
  // A frequency below one unit is not called 0: "0.00001" MHz is kept as 0 units with finer set.
  if (units == 0 && !finer) return R::Bad("0");
  return R::Of(Frequency{static_cast<uint32_t>(units), finer});
}

// Units of 100 Hz give at most one decimal: 140742 becomes "14074.2" and 140740 becomes "14074".
std::string KhzText(uint32_t units) {
  std::string text = std::to_string(units / 10);
  if (units % 10 != 0) {
    text += '.';
    text += static_cast<char>('0' + units % 10);
  }
  return text;
}

}  // namespace

// Both readers yield the same units, so their results compare directly: "14.074" MHz and "14074"
// kHz are both 140740.
Reading<Frequency> ReadFrequencyMhz(std::string_view text) { return ReadDecimalFrequency(text, 10000); }
Reading<Frequency> ReadFrequencyKhz(std::string_view text) { return ReadDecimalFrequency(text, 10); }

Reading<BandNumber> BandOfFrequency(uint32_t units) {
  // 0 units count as no frequency given, not as one outside the bands.
  if (units == 0) return Reading<BandNumber>::None();
  if (const BandNumber band = BandForFrequency(units)) return Reading<BandNumber>::Of(band);
  return Reading<BandNumber>::Bad(KhzText(units) + " kHz is in no band");
}

Reading<BandNumber> ReadAdifBand(std::string_view text) {
  if (text.empty()) return Reading<BandNumber>::None();
  if (const BandNumber band = BandForAdifName(text)) return Reading<BandNumber>::Of(band);
  return Reading<BandNumber>::Bad("no ADIF band");
}

Reading<BandNumber> BandOfRecord(const Reading<BandNumber>& band, const Reading<Frequency>& frequency) {
  // A bad band stays bad whatever the frequency says. A bad frequency, in contrast, does not
  // overturn a valid band; it becomes the reason only when no band was given.
  if (band.Invalid()) return band;
  if (frequency.Invalid()) return band.Valid() ? band : Reading<BandNumber>::Bad("frequency " + frequency.why);
  if (!frequency.Valid()) return band;
  const Reading<BandNumber> ofFrequency = BandOfFrequency(frequency.value.units);
  // With no band stated the frequency alone decides, and one that lies in no band makes the result
  // bad.
  if (band.Absent()) return ofFrequency;
  if (ofFrequency.Valid() && ofFrequency.value != band.value) {
    const std::string_view name = kBandInfo[ofFrequency.value].adifName;
    return Reading<BandNumber>::Bad("the frequency is in " + std::string(name.empty() ? "another band" : name));
  }
  // A frequency outside the band's limits, in no band: they disagree too
  // (a band without limits, such as satellite, takes any frequency).
  const BandInfo& info = kBandInfo[band.value <= kBandCountAll ? band.value : 0];
  if (ofFrequency.Invalid() && info.highest != 0)
    return Reading<BandNumber>::Bad("the frequency is outside " + std::string(info.adifName));
  // Left over are a band that agrees with its frequency, one whose frequency has 0 units, and one
  // without limits.
  return band;
}

namespace {
Reading<uint8_t> ReadZone(std::string_view text, int highest) {
  using R = Reading<uint8_t>;
  if (text.empty()) return R::None();
  if (!AllDigits(text)) return R::Bad(NotDigitsWhy(text));
  // The length is bounded before the conversion, leading zeros included: "005" is zone 5, but
  // "0005" is refused.
  if (text.size() > 3) return R::Bad("not 1 to " + std::to_string(highest));
  const int64_t zone = DigitsValue(text);
  if (zone < 1 || zone > highest) return R::Bad("not 1 to " + std::to_string(highest));
  return R::Of(static_cast<uint8_t>(zone));
}
}  // namespace

Reading<uint8_t> ReadCqZone(std::string_view text) { return ReadZone(text, 40); }
Reading<uint8_t> ReadItuZone(std::string_view text) { return ReadZone(text, 90); }

Reading<int32_t> ReadSerial(std::string_view text) {
  using R = Reading<int32_t>;
  if (text.empty()) return R::None();
  if (!AllDigits(text)) return R::Bad(NotDigitsWhy(text));
  // Leading zeros do not count towards the length, but the last digit is kept, so "000" reads as
  // 0.
  std::size_t first = 0;
  while (first + 1 < text.size() && text[first] == '0') ++first;
  // 999,999,999 fits int32_t, while ten digits might not.
  if (text.size() - first > 9) return R::Bad("more than 9 digits");
  return R::Of(static_cast<int32_t>(DigitsValue(text.substr(first))));
}

Reading<int32_t> ReadWholeNumber(std::string_view text, int32_t lowest, int32_t highest) {
  using R = Reading<int32_t>;
  if (text.empty()) return R::None();
  if (!AllDigits(text)) return R::Bad(NotDigitsWhy(text));
  std::size_t first = 0;
  while (first + 1 < text.size() && text[first] == '0') ++first;
  auto range = [&] { return R::Bad("not " + std::to_string(lowest) + " to " + std::to_string(highest)); };
  // Ten digits are let through because the largest int32_t, 2,147,483,647, has ten. The comparison
  // is made in 64 bits, so "3000000000" is found out of range before the cast.
  if (text.size() - first > 10) return range();
  const int64_t v = DigitsValue(text.substr(first));
  if (v < lowest || v > highest) return range();
  return R::Of(static_cast<int32_t>(v));
}

Reading<Report> ReadReport(std::string_view text) {
  using R = Reading<Report>;
  // The sign alone tells the two kinds apart: "-12" is a dB report of -12, while "12" is read as
  // readability 1 and strength 2.
  if (text.empty()) return R::None();
  // dB: an optional sign and one or two digits.
  const bool signed_ = text[0] == '-' || text[0] == '+';
  const std::string_view digits = signed_ ? text.substr(1) : text;
  if (signed_) {
    if (!AllDigits(digits) || digits.size() > 2) return R::Bad("no RST or dB report");
    const int v = static_cast<int>(DigitsValue(digits));
    if (v > 50) return R::Bad("more than 50 dB");
    return R::Of(Report{static_cast<int16_t>(text[0] == '-' ? -v : v), true, '\0'});
  }
  std::string_view rst = text;
  char suffix = '\0';
  // A letter is taken off only behind three characters: "599c" gives 599 with suffix 'C', but
  // "59c" fails the digit test below.
  if (rst.size() == 4 && IsLetter(rst[3])) {
    suffix = UpperAscii(rst[3]);
    rst = rst.substr(0, 3);
  }
  if (!AllDigits(rst) || (rst.size() != 2 && rst.size() != 3)) return R::Bad("no RST or dB report");
  // The characters are known to be digits here, so strength and tone need only their lower limit
  // tested.
  if (rst[0] < '1' || rst[0] > '5') return R::Bad("readability " + std::string(1, rst[0]));
  if (rst[1] < '1') return R::Bad("strength 0");
  if (rst.size() == 3 && rst[2] < '1') return R::Bad("tone 0");
  return R::Of(Report{static_cast<int16_t>(DigitsValue(rst)), false, suffix});
}

Reading<std::string_view> ReadCall(std::string_view text) {
  using R = Reading<std::string_view>;
  if (text.empty()) return R::None();
  // Only the form is judged: characters, one letter, one digit and the length. The call comes back
  // as written, its case unchanged.
  bool letter = false, digit = false;
  for (char c : text) {
    if (IsLetter(c)) letter = true;
    else if (IsDigit(c)) digit = true;
    else if (c == ' ') return R::Bad("a blank in it");
    else if (c != '/') return R::Bad(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F
                                         ? std::string("\"") + c + "\" in it"
                                         : "a character that is no letter or digit in it");
  }
  // When both are missing, as in "///", the missing letter is reported.
  if (!letter || !digit) return R::Bad(letter ? "no digit in it" : "no letter in it");
  if (text.size() < 3) return R::Bad("shorter than 3 characters");
  if (text.size() > 31) return R::Bad("longer than 31 characters");
  return R::Of(text);
}

namespace {

// Looks for a letter among the first two characters, then a digit, then another letter. Starting
// at the letter matters for prefixes that begin with a digit: in "9A1" the scan starts at A, finds
// the 1 and then no letter, so a bare prefix is no call part, while "9A1AA" is.
bool IsCallPart(std::string_view s) {
  if (s.size() < 3) return false;
  std::size_t i = IsLetter(s[0]) ? 0 : IsLetter(s[1]) ? 1 : s.size();
  while (i < s.size() && !IsDigit(s[i])) ++i;
  while (i < s.size() && !IsLetter(s[i])) ++i;
  return i < s.size();
}

}  // namespace

std::string_view LongestCallPart(std::string_view call) {
  // Without a slash the answer is the whole call or nothing; an empty view means that no part
  // looks like a call.
  if (call.find('/') == std::string_view::npos) return IsCallPart(call) ? call : std::string_view();
  std::string_view best;
  std::size_t start = 0;
  // start may equal the size after a trailing slash; substr then gives an empty part, which
  // IsCallPart refuses, and the next step ends the loop.
  while (start <= call.size()) {
    std::size_t slash = call.find('/', start);
    if (slash == std::string_view::npos) slash = call.size();
    const std::string_view part = call.substr(start, slash - start);
    // Strictly longer, so the first of two equal parts wins. In "F/AB1CDE/P" only the middle part
    // qualifies.
    if (IsCallPart(part) && part.size() > best.size()) best = part;
    start = slash + 1;
  }
  return best;
}

Reading<std::string_view> ReadAreaWord(std::string_view text) {
  using R = Reading<std::string_view>;
  if (text.empty()) return R::None();
  if (text.size() > 4) return R::Bad("longer than 4 characters");
  for (char c : text)
    if (!IsLetter(c) && !IsDigit(c)) return R::Bad("not letters and digits");
  return R::Of(text);
}

Reading<char> ReadPrecedence(std::string_view text) {
  using R = Reading<char>;
  if (text.empty()) return R::None();
  if (text.size() == 1) {
    // Lower case is accepted, and the reading holds the capital.
    const char c = UpperAscii(text[0]);
    if (c == 'Q' || c == 'A' || c == 'B' || c == 'U' || c == 'M' || c == 'S') return R::Of(c);
  }
  return R::Bad("not Q, A, B, U, M or S");
}

Reading<std::string_view> ReadGrid(std::string_view text) {
  using R = Reading<std::string_view>;
  if (text.empty()) return R::None();
  if (text.size() != 2 && text.size() != 4 && text.size() != 6 && text.size() != 8)
    return R::Bad(std::to_string(text.size()) + " characters, not 2, 4, 6 or 8");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = UpperAscii(text[i]);
    // Pairs of letters and digits alternate. The first pair runs from A to R, the third from A to
    // X: in "JO62qm" the q at index 4 falls under the wider range. Case is ignored for the test,
    // but the text is returned as written.
    const bool ok = (i % 4 == 0 || i % 4 == 1) ? (i < 2 ? c >= 'A' && c <= 'R' : c >= 'A' && c <= 'X') : IsDigit(c);
    if (!ok) return R::Bad("no Maidenhead locator");
  }
  return R::Of(text);
}

Reading<IotaReference> ReadIota(std::string_view text) {
  using R = Reading<IotaReference>;
  if (text.empty()) return R::None();
  // "EU005" and "EU-005" are both accepted and both stored as "EU-005", so references can be
  // compared as text.
  const bool hyphen = text.size() == 6 && text[2] == '-';
  if (!hyphen && text.size() != 5) return R::Bad("not two letters, '-' and three digits");
  IotaReference ref;
  ref.text[0] = UpperAscii(text[0]);
  ref.text[1] = UpperAscii(text[1]);
  ref.text[2] = '-';
  // Counting from the end finds the digits with or without the hyphen; in "EU-05" the hyphen falls
  // among them and is refused.
  const std::string_view digits = text.substr(text.size() - 3);
  for (std::size_t i = 0; i < 3; ++i) {
    if (!IsDigit(digits[i])) return R::Bad("not two letters, '-' and three digits");
    ref.text[3 + i] = digits[i];
  }
  static constexpr std::string_view kContinents[] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
  // This also catches first characters that are no letters, which were copied above untested.
  for (std::string_view c : kContinents)
    if (ref.View().substr(0, 2) == c) return R::Of(ref);
  return R::Bad("no continent's letters");
}

Reading<char> ReadFieldDayClass(std::string_view text, std::string_view letters) {
  using R = Reading<char>;
  if (text.empty()) return R::None();
  if (text.size() < 2 || text.size() > 3) return R::Bad("not the transmitters and a letter");
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (!IsDigit(text[i])) return R::Bad("not the transmitters and a letter");
  const char letter = UpperAscii(text.back());
  if (letter < 'A' || letter > 'Z') return R::Bad("not the transmitters and a letter");
  // An empty letters allows A to Z. Otherwise it must hold capitals, since the class letter has
  // been raised to upper case.
  if (!letters.empty() && letters.find(letter) == std::string_view::npos)
    return R::Bad(std::string("the class letter ") + letter + " is not one of " + std::string(letters));
  // Only the letter is handed back; the number of transmitters is checked for digits and then
  // dropped.
  return R::Of(letter);
}

Reading<std::string_view> ReadName(std::string_view text) {
  using R = Reading<std::string_view>;
  bool any = false;
  for (char c : text) {
    // Bytes above 0x7F pass, so names in UTF-8 are accepted. A tab makes the name bad even among
    // blanks alone, since the test for absence comes after the loop.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return R::Bad("a control character in it");
    if (c != ' ') any = true;
  }
  if (!any) return R::None();
  return R::Of(text);
}

Reading<ModeNumber> ReadCabrilloMode(std::string_view text) {
  using R = Reading<ModeNumber>;
  if (text.empty()) return R::None();
  if (EqualsNoCase(text, "CW")) return R::Of(kCW);
  if (EqualsNoCase(text, "PH")) return R::Of(kSSB);
  if (EqualsNoCase(text, "FM")) return R::Of(kFM);
  if (EqualsNoCase(text, "RY")) return R::Of(kRTTY);
  // DG is a valid reading that holds kNoMode, which callers must tell apart from the absent
  // reading of an empty field.
  if (EqualsNoCase(text, "DG")) return R::Of(kNoMode);
  return R::Bad("no Cabrillo mode (CW, PH, FM, RY, DG)");
}

std::string InvalidValueText(std::string_view fieldName, std::string_view value, std::string_view what,
                             std::string_view why) {
  std::string text(fieldName);
  text += ' ';
  text += Quoted(value);
  text += " is no ";
  text += what;
  // The reasons given by the readers are fragments without a capital or full stop, so that they
  // fit inside these brackets.
  if (!why.empty()) {
    text += " (";
    text += why;
    text += ')';
  }
  return text;
}

}  // namespace tarvune
