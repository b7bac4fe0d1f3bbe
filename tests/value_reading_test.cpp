// The one reading of each kind of value: what is valid reads as what it
// means, what is not is invalid with its reason, and nothing is rolled over,
// wrapped, rounded into a band or guessed.
#include "logfile/value_reading.h"

#include <gtest/gtest.h>

#include <string>

#include "logfile/bands.h"
#include "logfile/calendar.h"

namespace {

using namespace tarvune;

// "valid Y-M-D", "invalid WHY" or "absent".
std::string Show(const Reading<CivilDate>& r) {
  if (r.Valid()) return "valid " + std::to_string(r.value.year) + "-" + std::to_string(r.value.month) + "-" +
                        std::to_string(r.value.day);
  // A reading has three states: what is neither valid nor invalid shows as absent, so an empty
  // field stays distinct from a bad one.
  return r.Invalid() ? "invalid " + r.why : "absent";
}
// The parts are printed unpadded and with the seconds, so "0959" shows as 9:59:0.
std::string Show(const Reading<DayTime>& r) {
  if (r.Valid()) return "valid " + std::to_string(r.value.hour) + ":" + std::to_string(r.value.minute) + ":" +
                        std::to_string(r.value.second);
  return r.Invalid() ? "invalid " + r.why : "absent";
}
// Serves the readings that have no overload of their own; for the structs, the plain overloads win
// over this template.
template <class T>
std::string Show(const Reading<T>& r) {
  if (r.Valid()) {
    // The branches must be chosen at compile time, since std::to_string takes no string_view. The
    // char case keeps a letter from printing as its character code.
    if constexpr (std::is_same_v<T, std::string_view>) return "valid " + std::string(r.value);
    else if constexpr (std::is_same_v<T, char>) return "valid " + std::string(1, r.value);
    else return "valid " + std::to_string(r.value);
  }
  return r.Invalid() ? "invalid " + r.why : "absent";
}
// Units are tenths of a kHz, so 14.025 MHz shows as 140250. The word finer marks digits below that
// step which were dropped: 14.02551 MHz is 140255.1 units and shows as "140255 finer".
std::string Show(const Reading<Frequency>& r) {
  if (r.Valid()) return "valid " + std::to_string(r.value.units) + (r.value.finer ? " finer" : "");
  return r.Invalid() ? "invalid " + r.why : "absent";
}
// The dB mark tells a signed report from an RST one with the same digits; a zero suffix prints
// nothing.
std::string Show(const Reading<Report>& r) {
  if (r.Valid())
    return "valid " + std::to_string(r.value.value) + (r.value.db ? " dB" : "") +
           (r.value.suffix ? std::string(" ") + r.value.suffix : "");
  return r.Invalid() ? "invalid " + r.why : "absent";
}

struct Case {
  const char* text;
  const char* expected;
};

// An empty text is absent, not invalid. Where several parts are wrong the first is named: 20231399
// has a bad month and a bad day, and the month is reported.
TEST(ValueReading, AdifDates) {
  const Case cases[] = {
      {"20240229", "valid 2024-2-29"},
      {"20230229", "invalid day 29 of February 2023"},
      {"20231399", "invalid month 13"},
      {"20231100", "invalid day 0"},
      {"20230431", "invalid day 31 of April 2023"},
      {"2024-07-13", "valid 2024-7-13"},
      {"2024071", "invalid 7 digits, not 8"},
      {"2024O713", "invalid the letter O in it"},
      {"2024 713", "invalid a blank in it"},
      {"18991231", "invalid year 1899"},
      {"", "absent"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(ReadAdifDate(c.text)), c.expected) << c.text;
  EXPECT_EQ(Show(ReadIsoDate("2024-02-30")), "invalid day 30 of February 2024");
  // February 30 does not exist either, but the missing hyphens are reported first. The ADIF reader
  // takes both forms.
  EXPECT_EQ(Show(ReadIsoDate("20240230")), "invalid not YYYY-MM-DD");
}

// Four digits mean second 0. A wrong character is reported before a wrong length, as the five
// characters of "12:30" show, and the hour before the minute, as in 2460. Second 60 is refused,
// not carried into the next minute.
TEST(ValueReading, Times) {
  const Case adif[] = {
      {"0000", "valid 0:0:0"},     {"2359", "valid 23:59:0"},          {"235959", "valid 23:59:59"},
      {"2460", "invalid hour 24"}, {"9999", "invalid hour 99"},        {"-100", "invalid \"-\" in it"},
      {"235960", "invalid second 60"}, {"120060", "invalid second 60"}, {"1260", "invalid minute 60"},
      {"12", "invalid 2 digits, not 4 or 6"}, {"123", "invalid 3 digits, not 4 or 6"},
      {"12:30", "invalid \":\" in it"}, {"1230Z", "invalid the letter Z in it"}, {"", "absent"},
  };
  for (const Case& c : adif) EXPECT_EQ(Show(ReadAdifTime(c.text)), c.expected) << c.text;
  EXPECT_EQ(Show(ReadHhmm("123")), "invalid 3 digits, not 4");
  EXPECT_EQ(Show(ReadHhmm("13000")), "invalid 5 digits, not 4");
  EXPECT_EQ(Show(ReadHhmm("0959")), "valid 9:59:0");
}

TEST(ValueReading, RecordTimes) {
  EXPECT_EQ(RecordTimeOf(2024, 2, 29, 23, 59, 59).value, static_cast<uint32_t>(MakeUtc(2024, 2, 29, 23, 59, 59)));
  EXPECT_EQ(RecordTimeOf(2024, 2, 30, 0, 0, 0).why, "day 30 of February 2024");
  EXPECT_EQ(RecordTimeOf(2024, 1, 1, 24, 0, 0).why, "hour 24");
  EXPECT_EQ(RecordTimeOf(2024, 1, 1, 23, 59, 60).why, "second 60");
  // A real calendar date, but one second before the epoch, which an unsigned count cannot hold.
  EXPECT_EQ(RecordTimeOf(1969, 12, 31, 23, 59, 59).why, "before 1970");
  EXPECT_EQ(RecordTimeOfSeconds(-1).why, "before 1970");
  // The sum is made in 64 bits; in 32 it would wrap to 0 and read as the valid time 1970-01-01.
  EXPECT_EQ(RecordTimeOfSeconds(int64_t{UINT32_MAX} + 1).why, "after 2106-02-07");
  EXPECT_TRUE(RecordTimeOfSeconds(0).Valid());
}

TEST(ValueReading, FrequenciesAndBands) {
  const Case mhz[] = {
      {"14.025", "valid 140250"}, {"7", "valid 70000"},          {"0.1365", "valid 1365"},
      {"14.02551", "valid 140255 finer"}, {"-14.025", "invalid a sign in it"}, {"1e9", "invalid the letter e in it"},
      {"14,025", "invalid a comma in it"}, {"14.O25", "invalid the letter O in it"}, {"0", "invalid 0"},
      {".", "invalid no digits"},  {"", "absent"},
  };
  for (const Case& c : mhz) EXPECT_EQ(Show(ReadFrequencyMhz(c.text)), c.expected) << c.text;
  EXPECT_EQ(Show(ReadFrequencyKhz("14025.5")), "valid 140255");
  // This would be 10,000,000,000 units, more than 32 bits hold, so it must be refused and not
  // wrapped.
  EXPECT_EQ(Show(ReadFrequencyKhz("1000000000")), "invalid too high");

  // The argument is in tenths of a kHz: 144000 is 14.4 MHz, just above 20 m, and not 144 MHz.
  EXPECT_EQ(Show(BandOfFrequency(144000)), "invalid 14400 kHz is in no band");
  EXPECT_EQ(Show(BandOfFrequency(50000)), "invalid 5000 kHz is in no band");
  EXPECT_EQ(Show(BandOfFrequency(1360)), "valid " + std::to_string(kBand2190m));  // 136 kHz is 2190 m
  EXPECT_EQ(Show(ReadAdifBand("20M")), "valid 5");
  EXPECT_EQ(Show(ReadAdifBand("21m")), "invalid no ADIF band");

  // A given band and a frequency must agree. Without a band the frequency decides alone, and its
  // own reason is passed on; with one, the reason names the band that was contradicted.
  const auto band20 = ReadAdifBand("20m");
  EXPECT_EQ(Show(BandOfRecord(band20, ReadFrequencyMhz("14.025"))), "valid 5");
  EXPECT_EQ(Show(BandOfRecord(band20, ReadFrequencyMhz("7.025"))), "invalid the frequency is in 40m");
  EXPECT_EQ(Show(BandOfRecord(Reading<BandNumber>::None(), ReadFrequencyMhz("14.4"))),
            "invalid 14400 kHz is in no band");
  EXPECT_EQ(Show(BandOfRecord(band20, ReadFrequencyMhz("14.4"))), "invalid the frequency is outside 20m");
  EXPECT_EQ(Show(BandOfRecord(band20, ReadFrequencyMhz("0"))), "valid 5");  // FREQ 0 leaves the band
  EXPECT_EQ(Show(BandOfRecord(Reading<BandNumber>::None(), ReadFrequencyMhz("14,025"))),
            "invalid frequency a comma in it");
}

TEST(ValueReading, ZonesSerialsNumbers) {
  EXPECT_EQ(Show(ReadCqZone("40")), "valid 40");
  EXPECT_EQ(Show(ReadCqZone("05")), "valid 5");
  // 0 and 41 lie just outside the range. 256 and 300 do not fit in eight bits, where they would
  // turn into 0 and 44, yet they get the same range reason.
  for (const char* bad : {"0", "41", "300", "256", "1000000"}) EXPECT_EQ(Show(ReadCqZone(bad)), "invalid not 1 to 40");
  EXPECT_EQ(Show(ReadItuZone("90")), "valid 90");
  EXPECT_EQ(Show(ReadItuZone("91")), "invalid not 1 to 90");
  EXPECT_EQ(Show(ReadItuZone("R1")), "invalid the letter R in it");

  EXPECT_EQ(Show(ReadSerial("32768")), "valid 32768");
  EXPECT_EQ(Show(ReadSerial("12345678")), "valid 12345678");
  EXPECT_EQ(Show(ReadSerial("0001")), "valid 1");
  // The limit is on digits: this value would still fit in 32 bits.
  EXPECT_EQ(Show(ReadSerial("1234567890")), "invalid more than 9 digits");
  EXPECT_EQ(Show(ReadSerial("12A")), "invalid the letter A in it");
  EXPECT_EQ(Show(ReadWholeNumber("120", 1, 120)), "valid 120");
  EXPECT_EQ(Show(ReadWholeNumber("121", 1, 120)), "invalid not 1 to 120");
}

// A sign selects dB, with 50 as the highest value taken; without one, two or three digits are read
// as RST. 699 and 509 have the right shape but fail on a single digit, which the reason names. A
// suffix letter is returned in upper case.
TEST(ValueReading, Reports) {
  const Case cases[] = {
      {"59", "valid 59"},        {"599", "valid 599"},       {"579A", "valid 579 A"}, {"579k", "valid 579 K"},
      {"-11", "valid -11 dB"},   {"+05", "valid 5 dB"},      {"-24", "valid -24 dB"}, {"+51", "invalid more than 50 dB"},
      {"99999", "invalid no RST or dB report"}, {"5", "invalid no RST or dB report"}, {"699", "invalid readability 6"},
      {"509", "invalid strength 0"}, {"", "absent"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(ReadReport(c.text)), c.expected) << c.text;
}

TEST(ValueReading, CallsAndWords) {
  // The last call has 31 characters, the longest allowed; the one refused further down has 32.
  for (const char* call : {"K1ABC", "AO100RADIO", "OE60RRDXA", "4V1SAVANNAH", "PI45IPARC", "dl1abc", "VP2E/K1ABC/M",
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"})
    EXPECT_TRUE(ReadCall(call).Valid()) << call;
  EXPECT_EQ(Show(ReadCall("DL1 AB")), "invalid a blank in it");
  EXPECT_EQ(Show(ReadCall("599")), "invalid no letter in it");
  EXPECT_EQ(Show(ReadCall("K1ABC!")), "invalid \"!\" in it");
  EXPECT_EQ(Show(ReadCall("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")), "invalid longer than 31 characters");

  EXPECT_EQ(Show(ReadAreaWord("ENY")), "valid ENY");
  EXPECT_EQ(Show(ReadAreaWord("ZZZZZZ")), "invalid longer than 4 characters");
  EXPECT_EQ(Show(ReadPrecedence("u")), "valid U");
  EXPECT_EQ(Show(ReadPrecedence("X")), "invalid not Q, A, B, U, M or S");
  EXPECT_EQ(Show(ReadGrid("EN34QU65")), "valid EN34QU65");
  // The locator keeps its case, whereas the precedence is raised to upper case.
  EXPECT_EQ(Show(ReadGrid("en34")), "valid en34");
  EXPECT_EQ(Show(ReadGrid("EN34QU6")), "invalid 7 characters, not 2, 4, 6 or 8");
  // The length is right, but the first pair of a locator runs from A to R.
  EXPECT_EQ(Show(ReadGrid("ZZ34")), "invalid no Maidenhead locator");
  EXPECT_EQ(Show(ReadName("JOHN SMITH")), "valid JOHN SMITH");
  // Blanks alone count as no name, while a blank between words is kept.
  EXPECT_EQ(Show(ReadName("  ")), "absent");
  EXPECT_EQ(Show(ReadCabrilloMode("ry")), "valid 3");
  EXPECT_EQ(Show(ReadCabrilloMode("SSB")), "invalid no Cabrillo mode (CW, PH, FM, RY, DG)");

  // The reader's reason goes in the brackets unchanged, so reasons must stay short phrases that
  // read well there.
  EXPECT_EQ(InvalidValueText("QSO_DATE", "20231399", "date", ReadAdifDate("20231399").why),
            "QSO_DATE \"20231399\" is no date (month 13)");
}

}  // namespace
