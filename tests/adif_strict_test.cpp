// The ADIF reader takes every value by the one reading of its kind: a value
// is read as exactly what it means, or the record says it is invalid (its
// kind marked, the typed member "none", the text kept in the fields), and a
// record whose call, date, time or band is invalid is named with its place.
// Tables of records, each read from a log file made of them, then whole
// conversions of a log with one bad record among good ones, and what the
// writer derives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/adif/adif_file.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/read_problem.h"
#include "test_util.h"

using namespace testutil;
using namespace tarvune;

namespace {

uint32_t Utc(int y, int mo, int d, int h, int mi, int s = 0) {
  return static_cast<uint32_t>(MakeUtc(y, mo, d, h, mi, s));
}

std::string Tag(const std::string& name, const std::string& value) {
  return "<" + name + ":" + std::to_string(value.size()) + ">" + value;
}

// A plain QSO, field by field; a case sets some of them otherwise.
const std::vector<std::pair<std::string, std::string>> kBase = {
    {"CALL", "DL1AB"}, {"QSO_DATE", "20240713"}, {"TIME_ON", "1200"}, {"BAND", "20m"}, {"FREQ", "14.025"},
    {"MODE", "CW"}};
const uint32_t kBaseTime = Utc(2024, 7, 13, 12, 0);

struct Set {
  std::string name;
  const char* value;  // nullptr: the field is left out
};
std::string Record(const std::vector<Set>& set, const std::string& extra) {
  std::string text;
  for (const auto& [name, value] : kBase) {
    const char* v = value.c_str();
    bool given = true;
    for (const Set& s : set)
      if (s.name == name) {
        v = s.value;
        given = s.value != nullptr;
      }
    if (given) text += Tag(name, v);
  }
  return text + extra + "<EOR>\n";
}

// The records of a log read through AdifFile as the run reads them, and
// the place the reader gives each (PlaceLastRecord, right after it).
struct Read {
  std::vector<QsoRecord> records;
  std::vector<std::string> places;
  bool error = false;
};
Read ReadLog(const std::string& text) {
  TempDir dir;
  WriteFile(dir / "in.adi", text);
  AdifFile adif;
  Read r;
  if (!adif.Open((dir / "in.adi").c_str(), kInputMode) || !adif.ParseOptions("-cQSO")) {
    r.error = true;
    return r;
  }
  auto q = std::make_unique<QsoRecord>();
  for (;;) {
    q->Clear();
    if (!adif.ReadQso(*q)) {
      r.error = !adif.AtEnd();
      return r;
    }
    r.records.push_back(*q);
    ReadProblem place;
    adif.PlaceLastRecord(place, q->invalidWhy);
    r.places.push_back(place.Line("in.adi"));
  }
}

const std::string kHeader = "Log\n<ADIF_VER:5>3.1.6<EOH>\n";

// The call, date, time and band: what each value gives, or why it is none.
struct RecordCase {
  std::vector<Set> set = {};
  std::string extra = {};  // fields after the record's own
  uint32_t invalid = 0;
  std::string why = {};
  uint32_t timeOn = kBaseTime;
  std::string call = "DL1AB";
  BandNumber band = 5;  // 20m
  uint32_t frequency = 140250;
  std::string stationCall = {};
};

const std::string kCall31 = "DL1" + std::string(28, 'A');
const std::string kCall32 = "DL1" + std::string(29, 'A');

const RecordCase kRecordCases[] = {
    {},
    // Dates: a day that exists, or none; "YYYY-MM-DD" is the day it names.
    {.set = {{"QSO_DATE", "20231399"}}, .invalid = kValueDate, .why = "QSO_DATE \"20231399\" is no date (month 13)", .timeOn = 0},
    {.set = {{"QSO_DATE", "20230229"}}, .invalid = kValueDate,
     .why = "QSO_DATE \"20230229\" is no date (day 29 of February 2023)", .timeOn = 0},
    {.set = {{"QSO_DATE", "20231100"}}, .invalid = kValueDate, .why = "QSO_DATE \"20231100\" is no date (day 0)", .timeOn = 0},
    {.set = {{"QSO_DATE", "2024071"}}, .invalid = kValueDate, .why = "QSO_DATE \"2024071\" is no date (7 digits, not 8)", .timeOn = 0},
    {.set = {{"QSO_DATE", "2O240713"}}, .invalid = kValueDate,
     .why = "QSO_DATE \"2O240713\" is no date (the letter O in it)", .timeOn = 0},
    {.set = {{"QSO_DATE", "2024-07-13"}}},
    {.set = {{"QSO_DATE", "20240229"}}, .timeOn = Utc(2024, 2, 29, 12, 0)},
    {.set = {{"QSO_DATE", nullptr}}, .invalid = kValueDate, .why = "a record with no QSO_DATE", .timeOn = 0},
    {.set = {{"QSO_DATE", ""}}, .invalid = kValueDate, .why = "a record with no QSO_DATE", .timeOn = 0},
    {.set = {{"QSO_DATE", "19691231"}}, .invalid = kValueDate,
     .why = "QSO_DATE \"19691231\" with TIME_ON \"1200\" is no date from 1970 to 2106 (before 1970)", .timeOn = 0},
    {.set = {{"QSO_DATE", "21060208"}}, .invalid = kValueDate,
     .why = "QSO_DATE \"21060208\" with TIME_ON \"1200\" is no date from 1970 to 2106 (after 2106-02-07)", .timeOn = 0},
    // A day past the record's last is invalid though the time is too.
    {.set = {{"QSO_DATE", "21060208"}, {"TIME_ON", "2460"}}, .invalid = kValueDate | kValueTime,
     .why = "TIME_ON \"2460\" is no time (hour 24)", .timeOn = 0},
    // Times: four or six digits of a time of day, never rolled into the next.
    {.set = {{"TIME_ON", "2460"}}, .invalid = kValueTime, .why = "TIME_ON \"2460\" is no time (hour 24)", .timeOn = 0},
    {.set = {{"TIME_ON", "9999"}}, .invalid = kValueTime, .why = "TIME_ON \"9999\" is no time (hour 99)", .timeOn = 0},
    {.set = {{"TIME_ON", "-100"}}, .invalid = kValueTime, .why = "TIME_ON \"-100\" is no time (\"-\" in it)", .timeOn = 0},
    {.set = {{"TIME_ON", "235960"}}, .invalid = kValueTime, .why = "TIME_ON \"235960\" is no time (second 60)", .timeOn = 0},
    {.set = {{"TIME_ON", "120060"}}, .invalid = kValueTime, .why = "TIME_ON \"120060\" is no time (second 60)", .timeOn = 0},
    {.set = {{"TIME_ON", "126000"}}, .invalid = kValueTime, .why = "TIME_ON \"126000\" is no time (minute 60)", .timeOn = 0},
    {.set = {{"TIME_ON", "12"}}, .invalid = kValueTime, .why = "TIME_ON \"12\" is no time (2 digits, not 4 or 6)", .timeOn = 0},
    {.set = {{"TIME_ON", "123"}}, .invalid = kValueTime, .why = "TIME_ON \"123\" is no time (3 digits, not 4 or 6)", .timeOn = 0},
    {.set = {{"TIME_ON", "12:30"}}, .invalid = kValueTime, .why = "TIME_ON \"12:30\" is no time (\":\" in it)", .timeOn = 0},
    {.set = {{"TIME_ON", "1230Z"}}, .invalid = kValueTime, .why = "TIME_ON \"1230Z\" is no time (the letter Z in it)", .timeOn = 0},
    {.set = {{"TIME_ON", ""}}, .invalid = kValueTime, .why = "a record with no TIME_ON", .timeOn = 0},
    {.set = {{"TIME_ON", nullptr}}, .invalid = kValueTime, .why = "a record with no TIME_ON", .timeOn = 0},
    {.set = {{"TIME_ON", "235959"}}, .timeOn = Utc(2024, 7, 13, 23, 59, 59)},
    {.set = {{"TIME_ON", "0000"}}, .timeOn = Utc(2024, 7, 13, 0, 0)},
    // Calls: whole up to 31 characters, else none.
    {.set = {{"CALL", "DL1 AB"}}, .invalid = kValueCall, .why = "CALL \"DL1 AB\" is no call (a blank in it)", .call = ""},
    {.set = {{"CALL", kCall31.c_str()}}, .call = kCall31},
    {.set = {{"CALL", kCall32.c_str()}}, .invalid = kValueCall,
     .why = "CALL \"" + kCall32 + "\" is no call (longer than 31 characters)", .call = ""},
    {.set = {{"CALL", "4V1SAVANNAH"}}, .call = "4V1SAVANNAH"},
    {.set = {{"CALL", "dl1ab/p"}}, .call = "dl1ab/p"},
    {.set = {{"CALL", "599"}}, .invalid = kValueCall, .why = "CALL \"599\" is no call (no letter in it)", .call = ""},
    {.set = {{"CALL", nullptr}}, .invalid = kValueCall, .why = "a record with no CALL", .call = ""},
    // Band and frequency: either, or both when they agree.
    {.set = {{"BAND", "20M"}, {"FREQ", "7.025"}}, .invalid = kValueBand,
     .why = "BAND \"20M\" and FREQ \"7.025\" disagree (the frequency is in 40m)", .band = 0, .frequency = 70250},
    {.set = {{"BAND", nullptr}, {"FREQ", "7.025"}}, .band = 3, .frequency = 70250},
    {.set = {{"BAND", nullptr}, {"FREQ", "0.1365"}}, .band = kBand2190m, .frequency = 1365},
    {.set = {{"BAND", nullptr}, {"FREQ", "14.400"}}, .invalid = kValueBand,
     .why = "FREQ \"14.400\" and no BAND: 14400 kHz is in no band", .band = 0, .frequency = 144000},
    {.set = {{"BAND", nullptr}, {"FREQ", "-14.025"}}, .invalid = kValueBand | kValueFrequency,
     .why = "FREQ \"-14.025\" is no frequency (a sign in it)", .band = 0, .frequency = 0},
    {.set = {{"BAND", nullptr}, {"FREQ", nullptr}}, .band = 0, .frequency = 0},
    {.set = {{"BAND", "11m"}, {"FREQ", nullptr}}, .invalid = kValueBand, .why = "BAND \"11m\" is no ADIF band", .band = 0,
     .frequency = 0},
    {.set = {{"FREQ", "-14.025"}}, .invalid = kValueFrequency, .frequency = 0},
    {.set = {{"FREQ", "1e9"}}, .invalid = kValueFrequency, .frequency = 0},
    {.set = {{"FREQ", "14,025"}}, .invalid = kValueFrequency, .frequency = 0},
    {.set = {{"FREQ", "14.O25"}}, .invalid = kValueFrequency, .frequency = 0},
    {.set = {{"FREQ", "0"}}, .invalid = kValueFrequency, .frequency = 0},
    {.set = {{"FREQ", "14.0255"}}, .frequency = 140255},
    // Given twice: the same value again is one value; two values are none.
    {.extra = Tag("QSO_DATE", "20240713")},
    {.extra = Tag("QSO_DATE", "20240714"), .invalid = kValueDate,
     .why = "QSO_DATE given twice (\"20240713\", \"20240714\")", .timeOn = 0},
    {.extra = Tag("TIME_ON", "120000")},
    {.extra = Tag("TIME_ON", "1300"), .invalid = kValueTime, .why = "TIME_ON given twice (\"1200\", \"1300\")", .timeOn = 0},
    {.extra = Tag("BAND", "20M")},
    {.extra = Tag("BAND", "40m"), .invalid = kValueBand, .why = "BAND given twice (\"20m\", \"40m\")", .band = 0},
    {.extra = Tag("FREQ", "14.0250")},
    {.extra = Tag("FREQ", "14.026"), .invalid = kValueFrequency, .frequency = 0},
    {.set = {{"BAND", nullptr}}, .extra = Tag("FREQ", "7.025"), .invalid = kValueBand | kValueFrequency,
     .why = "FREQ given twice (\"14.025\", \"7.025\")", .band = 0, .frequency = 0},
    {.extra = Tag("CALL", "dl1ab")},
    {.extra = Tag("CALL", "DL1AC"), .invalid = kValueCall, .why = "CALL given twice (\"DL1AB\", \"DL1AC\")", .call = ""},
    {.extra = Tag("STATION_CALLSIGN", "K1ABC") + Tag("STATION_CALLSIGN", "K1ABC"), .stationCall = "K1ABC"},
    {.extra = Tag("STATION_CALLSIGN", "K1ABC") + Tag("STATION_CALLSIGN", "K1XYZ")},
    // A station call that is none, and the operator does not stand in for it.
    {.extra = Tag("STATION_CALLSIGN", "K1ABC 2") + Tag("OPERATOR", "K1OP")},
    {.extra = Tag("OPERATOR", "K1OP"), .stationCall = "K1OP"},
};

TEST(AdifStrict, CallDateTimeAndBandAreReadOrNamed) {
  std::string text = kHeader;
  std::vector<uint64_t> offsets;
  for (const RecordCase& c : kRecordCases) {
    offsets.push_back(text.size());
    text += Record(c.set, c.extra);
  }
  // Every record is delivered, the invalid ones too, in their order.
  const Read r = ReadLog(text);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.records.size(), std::size(kRecordCases));
  for (std::size_t i = 0; i < std::size(kRecordCases); ++i) {
    const RecordCase& c = kRecordCases[i];
    const QsoRecord& q = r.records[i];
    SCOPED_TRACE(Record(c.set, c.extra));
    EXPECT_EQ(q.invalid, c.invalid);
    EXPECT_EQ(q.invalidWhy, c.why);
    EXPECT_EQ(q.RecordValueInvalid(), !c.why.empty());
    EXPECT_EQ(q.timeOn, c.timeOn);
    EXPECT_EQ(std::string(q.call), c.call);
    EXPECT_EQ(q.band, c.band);
    EXPECT_EQ(q.frequency, c.frequency);
    EXPECT_EQ(std::string(q.stationCall), c.stationCall);
    // The place: the record's number and the offset of its first '<'.
    EXPECT_EQ(r.places[i], "in.adi: record " + std::to_string(i + 1) + " at byte " + std::to_string(offsets[i]) +
                               ": " + c.why);
    // The fields stay as they were read, the invalid ones too.
    std::string fields;
    for (const FieldList::Field f : q.fields) fields += Tag(std::string(f.name), std::string(f.value));
    EXPECT_EQ(fields + "<EOR>\n", Record(c.set, c.extra));
  }
}

// Any other value: its typed member, or none and its kind marked; the
// record itself stays a QSO. A valid value wider than its member (a long
// name) is no invalid value: the member holds what fits, the field all.
struct ValueCase {
  const char* field;
  std::string value;
  uint32_t invalid;
  std::string typed;
  std::function<std::string(const QsoRecord&)> show;
};
template <class T>
std::function<std::string(const QsoRecord&)> Number(T QsoValues::*member) {
  return [member](const QsoRecord& q) { return std::to_string(+(q.*member)); };
}
template <std::size_t N>
std::function<std::string(const QsoRecord&)> Text(char (QsoValues::*member)[N]) {
  return [member](const QsoRecord& q) { return std::string(q.*member, strnlen(q.*member, N)); };
}
const auto kPrecedence = [](const QsoRecord& q) { return std::string(1, static_cast<char>(q.precedence)); };
const auto kTimeOff = [](const QsoRecord& q) { return std::to_string(q.timeOff == 0 ? 0 : q.timeOff - kBaseTime); };

const ValueCase kValueCases[] = {
    {"CQZ", "05", 0, "5", Number(&QsoValues::cqZone)},
    {"CQZ", "40", 0, "40", Number(&QsoValues::cqZone)},
    {"CQZ", "41", kValueCqZone, "0", Number(&QsoValues::cqZone)},
    {"CQZ", "300", kValueCqZone, "0", Number(&QsoValues::cqZone)},
    {"CQZ", "256", kValueCqZone, "0", Number(&QsoValues::cqZone)},
    {"CQZ", "0", kValueCqZone, "0", Number(&QsoValues::cqZone)},
    {"CQZ", "5A", kValueCqZone, "0", Number(&QsoValues::cqZone)},
    {"ITUZ", "90", 0, "90", Number(&QsoValues::ituZone)},
    {"ITUZ", "91", kValueItuZone, "0", Number(&QsoValues::ituZone)},
    {"SRX", "12345678", 0, "12345678", Number(&QsoValues::serialRcvd)},
    {"SRX", "0001", 0, "1", Number(&QsoValues::serialRcvd)},
    {"SRX", "1234567890", kValueSerial, "0", Number(&QsoValues::serialRcvd)},
    {"SRX", "5NN", kValueSerial, "0", Number(&QsoValues::serialRcvd)},
    {"STX", "32768", 0, "32768", Number(&QsoValues::serialSent)},
    {"RST_RCVD", "599", 0, "599", Number(&QsoValues::rstRcvd)},
    {"RST_RCVD", "59", 0, "59", Number(&QsoValues::rstRcvd)},
    {"RST_RCVD", "579A", 0, "579", Number(&QsoValues::rstRcvd)},
    {"RST_RCVD", "-11", 0, "-11", Number(&QsoValues::rstRcvd)},
    {"RST_SENT", "-24", 0, "-24", Number(&QsoValues::rstSent)},
    {"RST_RCVD", "99999", kValueReport, "0", Number(&QsoValues::rstRcvd)},
    {"RST_RCVD", "5X9", kValueReport, "0", Number(&QsoValues::rstRcvd)},
    {"RST_SENT", "609", kValueReport, "0", Number(&QsoValues::rstSent)},
    {"AGE", "45", 0, "45", Number(&QsoValues::age)},
    {"AGE", "300", kValueAge, "0", Number(&QsoValues::age)},
    {"TX_PWR", "100", 0, "100", Number(&QsoValues::txPower)},
    {"TX_PWR", "1500.0", 0, "1500", Number(&QsoValues::txPower)},
    {"TX_PWR", "0.5", 0, "0", Number(&QsoValues::txPower)},      // valid, no whole watts
    {"TX_PWR", "50000", 0, "0", Number(&QsoValues::txPower)},    // valid, wider than the member
    {"TX_PWR", "100W", kValuePower, "0", Number(&QsoValues::txPower)},
    {"TX_PWR", "-5", kValuePower, "0", Number(&QsoValues::txPower)},
    {"RX_PWR", "KW", kValuePower, "", Text(&QsoValues::exchange)},
    {"RX_PWR", "100", 0, "100", Text(&QsoValues::exchange)},
    {"TEN_TEN", "12345", 0, "12345", Number(&QsoValues::tenTenNumber)},
    {"ARCI_NUM", "abc", kValueNumber, "0", Number(&QsoValues::arciNumber)},
    {"ARRL_SECT", "ENY", 0, "ENY", Text(&QsoValues::section)},
    {"ARRL_SECT", "ZZZZZZ", kValueSection, "", Text(&QsoValues::section)},
    {"STATE", "MA", 0, "MA", Text(&QsoValues::state)},
    {"STATE", "N.Y.", kValueState, "", Text(&QsoValues::state)},
    {"PRECEDENCE", "U", 0, "U", kPrecedence},
    {"PRECEDENCE", "M", 0, "M", kPrecedence},
    {"PRECEDENCE", "S", 0, "S", kPrecedence},
    {"PRECEDENCE", "X", kValuePrecedence, " ", kPrecedence},
    {"CHECK", "99", 0, "99", Number(&QsoValues::check)},
    {"CHECK", "123", kValueCheck, "255", Number(&QsoValues::check)},  // kNoCheck: none
    {"GRIDSQUARE", "EN34QU65", 0, "EN34QU65", Text(&QsoValues::exchange)},
    {"GRIDSQUARE", "EN34QU6", kValueGrid, "", Text(&QsoValues::exchange)},
    {"NAME", "JOHN SMITH", 0, "JOHN SMITH", Text(&QsoValues::name)},
    {"NAME", "ABCDEFGHIJKLMNOPQRST", 0, "ABCDEFGHIJKLMNO", Text(&QsoValues::name)},
    {"NAME", "JOHN\x01", kValueName, "", Text(&QsoValues::name)},
    {"TIME_OFF", "1230", 0, "1800", kTimeOff},
    {"TIME_OFF", "1100", 0, "82800", kTimeOff},  // ended the next day
    {"TIME_OFF", "2460", kValueTimeOff, "0", kTimeOff},
};

TEST(AdifStrict, OtherValuesAreReadOrMarked) {
  std::string text = kHeader;
  for (const ValueCase& c : kValueCases) text += Record({}, Tag(c.field, c.value));
  const Read r = ReadLog(text);
  ASSERT_FALSE(r.error);
  ASSERT_EQ(r.records.size(), std::size(kValueCases));
  for (std::size_t i = 0; i < std::size(kValueCases); ++i) {
    const ValueCase& c = kValueCases[i];
    const QsoRecord& q = r.records[i];
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    EXPECT_EQ(q.invalid, c.invalid);
    EXPECT_FALSE(q.RecordValueInvalid());
    EXPECT_EQ(q.invalidWhy, "");
    EXPECT_EQ(c.show(q), c.typed);
    EXPECT_EQ(q.fields.Value(c.field), c.value);
  }
}

// The time of writing, fixed so that whole files compare.
const bool kFixedTime = [] { return setenv("SOURCE_DATE_EPOCH", "1700000000", 1) == 0; }();

const std::string kAdifHead =
    "ADIF log written by Tarvune 1.63\r\n<adif_ver:5>3.1.6\r\n<created_timestamp:15>20231114 221320\r\n"
    "<programid:7>Tarvune\r\n<programversion:4>1.63\r\n";

// A log of the CQ WW contest with one bad date among good records: an
// output that needs the date names that record with its place and writes
// the others, exactly as it writes the log without it; ADIF writes it as
// read.
TEST(AdifStrict, OneBadDateAmongGoodRecords) {
  auto qso = [](const char* call, const char* date, const char* time, const char* band, const char* freq,
                const char* zone) {
    return Tag("CALL", call) + Tag("QSO_DATE", date) + Tag("TIME_ON", time) + Tag("BAND", band) + Tag("FREQ", freq) +
           "<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599" + Tag("CQZ", zone) +
           "<STATION_CALLSIGN:5>K1ABC<CONTEST_ID:8>CQ-WW-CW<EOR>\n";
  };
  const std::string head = "<ADIF_VER:5>3.1.6<EOH>\n";
  const std::string first = qso("DL1AB", "20241123", "1200", "20m", "14.025", "14");
  const std::string bad = qso("JA1XYZ", "20231399", "1201", "20m", "14.026", "25");
  const std::string rest = qso("K9AA", "20241123", "1202", "40m", "7.025", "4") +
                           qso("G4ABC", "20241123", "1203", "15m", "21.025", "14");
  TempDir dir;
  WriteFile(dir / "in.adi", head + first + bad + rest);
  WriteFile(dir / "good.adi", head + first + rest);
  const std::string named = "in.adi: record 2 at byte " + std::to_string(head.size() + first.size()) +
                            ": QSO_DATE \"20231399\" is no date (month 13)\n\r";
  struct {
    const char* output;
    const char* lost;  // the loss line of the output
  } const outputs[] = {
      {"bin", "Not written to CT 8: FREQ 3, RST_SENT 3\n\r"},
      {"cbr", ""},
  };
  for (const auto& o : outputs) {
    SCOPED_TRACE(o.output);
    const std::string out = std::string("out.") + o.output, want = std::string("good.") + o.output;
    const RunResult run = RunTarvune(dir, {"in.adi", out});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, std::string(kBanner) + named + "Conversion Complete!\n\rProcessed 4 QSO's\n\r" +
                              "Not written: 1 QSO's whose date, time, call or band is invalid\n\r" + o.lost);
    const RunResult good = RunTarvune(dir, {"good.adi", want});
    EXPECT_EQ(good.status, 0) << good.output;
    EXPECT_EQ(ReadFile(dir / out), ReadFile(dir / want));
  }
  // ADIF keeps the record, its text as read.
  const RunResult run = RunTarvune(dir, {"in.adi", "out.adi"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed 4 QSO's\n\r");
  auto written = [](std::string record) { return record.replace(record.find("<EOR>\n"), 6, "<eor>\r\n"); };
  EXPECT_EQ(ReadFile(dir / "out.adi"), kAdifHead + "<eoh>\r\n" + written(first) + written(bad) +
                                           written(rest.substr(0, rest.find('\n') + 1)) +
                                           written(rest.substr(rest.find('\n') + 1)));
}

// ADIF to ADIF writes a record as read and adds the BAND of its FREQ where
// it has none: not of a FREQ that is none, nor of one between bands.
TEST(AdifStrict, BandOfTheFrequencyOnlyWhereThereIsOne) {
  TempDir dir;
  const std::string head = "<ADIF_VER:5>3.1.6<EOH>\n";
  const std::string base = "<CALL:5>DL1AB<QSO_DATE:8>20241123<TIME_ON:4>1200<MODE:2>CW";
  WriteFile(dir / "in.adi", head + base + "<FREQ:5>7.025<EOR>\n" + base + "<FREQ:7>-14.025<EOR>\n" + base +
                                "<FREQ:6>14.400<EOR>\n");
  const RunResult run = RunTarvune(dir, {"in.adi", "out.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir / "out.adi"), kAdifHead + "<eoh>\r\n" + base + "<FREQ:5>7.025<BAND:3>40m<eor>\r\n" + base +
                                           "<FREQ:7>-14.025<eor>\r\n" + base + "<FREQ:6>14.400<eor>\r\n");
}

// Records of the older formats: STATION_CALLSIGN only where the log or the
// record names the station (the text logs give NOCALL for none), a
// frequency to its 100 Hz, and an exchange that is no value of its field
// (an ARRL DX power "KW") as SRX_STRING, each read back as written.
TEST(AdifStrict, WhatTheWriterDerives) {
  struct {
    const char* headerCall;
    const char* stationCall;
    const char* written;  // the record's first line after the call, date and time
  } const cases[] = {
      {"K1ABC", "", "<station_callsign:5>K1ABC"},
      {"", "", ""},
      {"NOCALL", "", ""},
      {"NOCALL", "W1AW/3", "<station_callsign:6>W1AW/3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.headerCall) + " " + c.stationCall);
    TempDir dir;
    {
      AdifFile out;
      ASSERT_EQ(out.Open((dir / "out.adi").c_str(), kOutputMode), 1);
      LogHeader h{};
      h.contest = kARRLDX;
      CopyText(h.call, c.headerCall);
      ASSERT_EQ(out.WriteHeader(h), 1);
      QsoRecord q;
      q.Clear();
      q.SetCallText("DL1AB");
      q.timeOn = Utc(2024, 3, 2, 12, 0);
      q.band = 5;
      q.frequency = 140255;
      q.mode = kCW;
      q.rstSent = 599;
      q.rstRcvd = 599;
      q.SetStationCall(c.stationCall, static_cast<int>(std::strlen(c.stationCall)));
      q.SetExchange("KW");
      ASSERT_EQ(out.WriteQso(q), 1);
      // A record of an older format whose date is invalid has nothing to
      // write it from.
      q.MarkInvalid(kValueDate, "the date");
      EXPECT_EQ(out.WriteQso(q), 0);
      out.Close();
    }
    const std::string text = ReadFile(dir / "out.adi");
    EXPECT_EQ(text.substr(text.find("<eoh>")),
              std::string("<eoh>\r\n<call:5>DL1AB<qso_date:8:d>20240302<time_on:6>120000") + c.written +
                  "\r\n<band:3>20m<freq:7>14.0255<mode:2>CW<rst_sent:3>599<rst_rcvd:3>599\r\n"
                  "<contest_id:10>ARRL-DX-CW<srx_string:2>KW\r\n<eor>\r\n");
    AdifFile in;
    ASSERT_EQ(in.Open((dir / "out.adi").c_str(), kInputMode), 1);
    QsoRecord back;
    ASSERT_EQ(in.ReadQso(back), 1);
    EXPECT_EQ(back.invalid, 0u);
    EXPECT_EQ(back.frequency, 140255u);
    EXPECT_STREQ(back.exchange, "KW");
  }
}

}  // namespace
