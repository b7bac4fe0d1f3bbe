// The CT and NA binary logs keep every value exact or name it: the CT 8
// writer's fields at and past their limits, written and read back; times
// before 1970 named by their record and byte while the run goes on; stored
// numbers read as they are, never wrapped or guessed; the exchange of an NA
// version 9 log of another contest kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ct8_output.h"
#include "ct9_builder.h"
#include "formats/ct/ct8_file.h"
#include "formats/ct/ct9_file.h"
#include "formats/ct/na_file.h"
#include "logfile/calendar.h"
#include "na_builder.h"
#include "test_util.h"

using namespace testutil;
using namespace tarvune;

namespace {

// A contact of 2024-11-23 12:34 on 20 m CW, which every contest's table holds.
QsoRecord Contact(const char* call = "DL1ABC") {
  QsoRecord q;
  q.Clear();
  q.SetCallText(call);
  q.timeOn = static_cast<uint32_t>(MakeUtc(2024, 11, 23, 12, 34, 0));
  q.band = 5;
  q.mode = kCW;
  return q;
}

struct Written {
  int accepted = 0;       // WriteQso's answer
  std::string lossLine;   // the writer's loss line
  bool readBack = false;  // a record was read back
  QsoRecord back;
};

// Writes q as the one record of a CT 8 log of the contest and reads it back.
Written ThroughCt8(ContestId contest, const QsoRecord& q) {
  TempDir dir;
  const std::string path = dir / "out.bin";
  Written w;
  {
    Ct8File out;
    EXPECT_EQ(out.Open(path.c_str(), kOutputMode), 1);
    LogHeader h;
    h.Clear();
    h.contest = contest;
    EXPECT_EQ(out.WriteHeader(h), 1);
    w.accepted = out.WriteQso(q);
    out.Close();
    w.lossLine = out.fieldReport.Line("CT 8");
  }
  Ct8File in(path.c_str());
  w.back.Clear();
  w.readBack = in.ReadQso(w.back) == 1;
  return w;
}

std::string Text(const char* field) { return field; }

}  // namespace

// Each value at and past what its CT 8 field holds: written and read back
// equal, or written as none and named in the loss line, or the record
// refused; never wrapped, cut or turned into another value.
TEST(Ct8Limits, EveryFieldAtAndPastItsLimit) {
  enum Outcome { kEqual, kNamed, kRefused };
  struct Case {
    const char* what;
    ContestId contest;
    std::function<void(QsoRecord&)> set;
    std::function<std::string(const QsoRecord&)> get;
    Outcome outcome;
    std::string back;  // the value read back (kEqual: what was set; kNamed: none)
    const char* lost = "";  // the loss line
  };
  const auto rst = [](const QsoRecord& q) { return std::to_string(q.rstRcvd); };
  const auto srx = [](const QsoRecord& q) { return std::to_string(q.serialRcvd); };
  const auto cqz = [](const QsoRecord& q) { return std::to_string(q.cqZone); };
  const auto ituz = [](const QsoRecord& q) { return std::to_string(q.ituZone); };
  const auto exchange = [](const QsoRecord& q) { return Text(q.exchange); };
  const auto report = [](int16_t r, ModeNumber m = kCW) {
    return [=](QsoRecord& q) {
      q.rstRcvd = r;
      q.mode = m;
    };
  };
  const auto invalid = [](uint32_t kind) { return [=](QsoRecord& q) { q.invalid |= kind; }; };
  const std::string notWritten = "Not written to CT 8: ";
  const Case cases[] = {
      // Reports: CT 8 reads a CW report of two digits as its RST with tone
      // 9 and another mode's three digits as their first two; what would
      // read back as another report is none, and named.
      {"CW 599", kCQWW, report(599), rst, kEqual, "599"},
      {"CW 59 never becomes 599", kCQWW, report(59), rst, kNamed, "0", "RST_RCVD 1"},
      {"CW 5 never grows to 59", kCQWW, report(5), rst, kEqual, "5"},
      {"CW dB report", kCQWW, report(-11), rst, kEqual, "-11"},
      {"no report stays none", kCQWW, report(0), rst, kEqual, "0"},
      {"SSB 59", kCQWW, report(59, kSSB), rst, kEqual, "59"},
      {"SSB 599 never becomes 59", kCQWW, report(599, kSSB), rst, kNamed, "0", "RST_RCVD 1"},
      {"invalid report", kCQWW, invalid(kValueReport), rst, kNamed, "0", "RST_RCVD 1"},
      // Zones: two digits in the exchange, none an empty exchange.
      {"CQ zone 40", kCQWW, [](QsoRecord& q) { q.cqZone = 40; }, cqz, kEqual, "40"},
      {"no CQ zone", kCQWW, [](QsoRecord& q) { q.cqZone = 0; }, exchange, kEqual, ""},
      {"invalid CQ zone", kCQWW, invalid(kValueCqZone), exchange, kNamed, "", "CQZ 1"},
      {"ITU zone 90", kIARU, [](QsoRecord& q) { q.ituZone = 90; }, ituz, kEqual, "90"},
      {"invalid ITU zone", kIARU, invalid(kValueItuZone), ituz, kNamed, "0", "ITUZ 1"},
      {"society of 8", kIARU, [](QsoRecord& q) { q.SetExchange("ABCDEFGH"); }, exchange, kEqual, "ABCDEFGH"},
      {"society of 9", kIARU, [](QsoRecord& q) { q.SetExchange("ABCDEFGHI"); }, exchange, kNamed, "",
       "SRX_STRING 1"},
      // Serials: 16 bits for Sweepstakes and the California QSO Party, the
      // 8 characters of the exchange for WPX.
      {"SS serial 65535", kSS, [](QsoRecord& q) { q.serialRcvd = 65535; }, srx, kEqual, "65535"},
      {"SS serial 65536", kSS, [](QsoRecord& q) { q.serialRcvd = 65536; }, srx, kNamed, "0", "SRX 1"},
      {"CQP serial 65536", kCQP, [](QsoRecord& q) { q.serialRcvd = 65536; }, srx, kNamed, "0", "SRX 1"},
      {"WPX serial of 8 digits", kWPX, [](QsoRecord& q) { q.serialRcvd = 99999999; }, srx, kEqual, "99999999"},
      {"WPX serial of 9 digits", kWPX, [](QsoRecord& q) { q.serialRcvd = 100000000; }, srx, kNamed, "0", "SRX 1"},
      {"WPX negative serial", kWPX, [](QsoRecord& q) { q.serialRcvd = -1; }, srx, kNamed, "0", "SRX 1"},
      {"invalid serial", kWPX, invalid(kValueSerial), exchange, kNamed, "", "SRX 1"},
      // Sweepstakes' precedence: the flag byte holds Q, A and B.
      {"precedence B", kSS, [](QsoRecord& q) { q.precedence = 'B'; },
       [](const QsoRecord& q) { return std::string(1, static_cast<char>(q.precedence)); }, kEqual, "B"},
      {"precedence U", kSS, [](QsoRecord& q) { q.precedence = 'U'; },
       [](const QsoRecord& q) { return std::string(1, static_cast<char>(q.precedence)); }, kNamed, "Q",
       "PRECEDENCE 1"},
      {"SS check 99", kSS, [](QsoRecord& q) { q.check = 99; },
       [](const QsoRecord& q) { return std::to_string(q.check); }, kEqual, "99"},
      {"invalid section", kSS, invalid(kValueSection), [](const QsoRecord& q) { return Text(q.section); },
       kNamed, "", "ARRL_SECT 1"},
      // Exchange texts: 8 characters.
      {"exchange of 8", kARRL160, [](QsoRecord& q) { q.SetExchange("ABCDEFGH"); }, exchange, kEqual, "ABCDEFGH"},
      {"exchange of 9", kARRL160, [](QsoRecord& q) { q.SetExchange("ABCDEFGHI"); }, exchange, kNamed, "",
       "SRX_STRING 1"},
      {"WAE number -32768", kWAE, [](QsoRecord& q) { q.waeCount = -32768; },
       [](const QsoRecord& q) { return std::to_string(q.waeCount); }, kEqual, "-32768"},
      {"invalid mode", kCQWW, [](QsoRecord& q) { q.mode = 0, q.invalid |= kValueMode; },
       [](const QsoRecord& q) { return std::to_string(q.mode); }, kNamed, "0", "MODE 1"},
      // The call field holds 16 characters; the stored time counts from
      // 25200 seconds before 1970. Past either the record is refused.
      {"call of 16", kCQWW, [](QsoRecord& q) { q.SetCallText("ABCDEFGHIJKLMNOP"); },
       [](const QsoRecord& q) { return Text(q.call); }, kEqual, "ABCDEFGHIJKLMNOP"},
      {"call of 17", kCQWW, [](QsoRecord& q) { q.SetCallText("ABCDEFGHIJKLMNOPQ"); },
       [](const QsoRecord& q) { return Text(q.call); }, kRefused, ""},
      {"last stored time", kCQWW, [](QsoRecord& q) { q.timeOn = UINT32_MAX - 25200; },
       [](const QsoRecord& q) { return std::to_string(q.timeOn); }, kEqual, std::to_string(UINT32_MAX - 25200)},
      {"time past the stored seconds", kCQWW, [](QsoRecord& q) { q.timeOn = UINT32_MAX - 25199; },
       [](const QsoRecord& q) { return std::to_string(q.timeOn); }, kRefused, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QsoRecord q = Contact();
    c.set(q);
    const Written w = ThroughCt8(c.contest, q);
    if (c.outcome == kRefused) {
      EXPECT_EQ(w.accepted, 0);
      EXPECT_FALSE(w.readBack);
      continue;
    }
    EXPECT_EQ(w.accepted, 1);
    ASSERT_TRUE(w.readBack);
    EXPECT_EQ(c.get(w.back), c.back);
    EXPECT_EQ(w.lossLine, c.outcome == kNamed ? notWritten + c.lost : std::string());
    EXPECT_EQ(w.back.invalid, 0u);  // what is written reads back as a value or none
  }
}

// From ADIF, whose reports are text: a CW 59 is not written as 599, a dB
// report is kept, a suffix the number cannot hold is named, a call past 16
// characters refused; the CT 8 log reads back with what it holds.
TEST(Ct8Limits, AdifReportsAndZonesThroughCt8) {
  TempDir dir;
  WriteFile(dir / "in.adi",
            "<eoh>\n"
            "<call:6>DL1ABC<qso_date:8>20241123<time_on:4>1234<band:3>20m<mode:2>CW<rst_rcvd:2>59<cqz:2>14<eor>\n"
            "<call:6>DL1ABD<qso_date:8>20241123<time_on:4>1235<band:3>20m<mode:2>CW<rst_rcvd:3>-11<cqz:2>05<eor>\n"
            "<call:6>DL1ABE<qso_date:8>20241123<time_on:4>1236<band:3>20m<mode:2>CW<rst_rcvd:4>579A<cqz:2>05<eor>\n"
            "<call:17>DL1ABCDEFGHIJKLMN<qso_date:8>20241123<time_on:4>1237<band:3>20m<mode:2>CW<cqz:2>05<eor>\n");
  const RunResult run = RunTarvune(dir, {"in.adi", "out.bin", "-cCQWW"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, std::string(kBanner) +
                            "Conversion Complete!\n\rProcessed 4 QSO's\n\r"
                            "Skipped 1 QSO's not supported by output file\n\r"
                            "Not written to CT 8: RST_RCVD 1; changed to fit: RST_RCVD 1\n\r");
  Ct8File back((dir / "out.bin").c_str());
  struct Expected {
    const char* call;
    int16_t report;
    uint8_t zone;
  } const expected[] = {{"DL1ABC", 0, 14}, {"DL1ABD", -11, 5}, {"DL1ABE", 579, 5}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.call);
    QsoRecord q;
    ASSERT_EQ(back.ReadQso(q), 1);
    EXPECT_STREQ(q.call, e.call);
    EXPECT_EQ(q.rstRcvd, e.report);
    EXPECT_EQ(q.cqZone, e.zone);
    EXPECT_EQ(q.invalid, 0u);
  }
  QsoRecord q;
  EXPECT_EQ(back.ReadQso(q), 0);
}

// A CT 8 report is read as stored but for the two rules of the format (a
// CW report of two digits gains tone 9, another mode's of three loses its
// last digit); every pass through CT 8 again gives the same bytes, so a 5
// never grows to 59 and then 599.
TEST(Ct8Limits, ReportsReadAsStoredAndStableOnEveryPass) {
  struct Case {
    uint8_t mode;
    int16_t stored, read;
  } const cases[] = {{kCW, 57, 579},   {kCW, 599, 599},  {kCW, 5, 5},       {kCW, 0, 0},   {kCW, -11, -11},
                     {kCW, 5999, 5999}, {kSSB, 599, 59}, {kSSB, 59, 59},    {kSSB, 75, 75}, {kSSB, 5999, 5999},
                     {kRTTY, 579, 57},  {kFM, 5, 5}};
  std::vector<Ct8Record> records;
  for (const Case& c : cases) records.push_back(Ct8Qso("DL1ABC", "14", 4, c.mode, c.stored, Ct8Time(2024, 1, 2, 3, 4)));
  TempDir dir;
  WriteFile(dir / "in.bin", BuildCt8Log(Ct8Header{}, records));
  {
    Ct8File in((dir / "in.bin").c_str());
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " stored " << c.stored);
      QsoRecord q;
      ASSERT_EQ(in.ReadQso(q), 1);
      EXPECT_EQ(q.rstRcvd, c.read);
      EXPECT_EQ(q.invalid, 0u);
    }
  }
  const RunResult once = RunTarvune(dir, {"in.bin", "once.bin"});
  EXPECT_EQ(once.output, Completed(std::size(cases)));
  const RunResult twice = RunTarvune(dir, {"once.bin", "twice.bin"});
  EXPECT_EQ(twice.output, Completed(std::size(cases)));
  EXPECT_TRUE(SameBytes(ReadFile(dir / "twice.bin"), ReadFile(dir / "once.bin")));
  // Stored as read but for the reports of two digits on CW and three on SSB
  // and RTTY, which are written as the report they stand for.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Ct8Record r = records[i];
    r.word28 = cases[i].read;
    EXPECT_EQ(ReadFile(dir / "once.bin").substr(1024 + 50 * i, 50), AsText(BuildCt8Record(r))) << i;
  }
}

// Values of a CT record read as they are: a serial of 16 bits above 32767,
// a zone outside 1-40 marked invalid rather than wrapped into 8 bits, a call
// of 16 characters whole, a call with a blank in it named.
TEST(CtReaders, StoredValuesReadExactly) {
  TempDir dir;
  {
    Ct8Header ss;
    ss.contestCode = 7;
    Ct8Record r = Ct8Qso("W1AW", "CT", 4, kCW, 0, Ct8Time(2024, 11, 2, 21, 0));
    r.word28 = static_cast<int16_t>(40000);
    WriteFile(dir / "ss.bin", BuildCt8Log(ss, {r}));
    Ct8File in((dir / "ss.bin").c_str());
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.serialRcvd, 40000);
  }
  {
    Ct9Header ss;
    ss.contestCode = 7;
    WriteFile(dir / "ss9.bin", BuildCt9Log(ss, {{.call = "W1AW", .exchange = "CT", .band = 4, .word28 = 65535}}));
    Ct9File in((dir / "ss9.bin").c_str());
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.serialRcvd, 65535);
  }
  struct Zone {
    const char* exchange;
    uint8_t zone;
    uint32_t invalid;
  } const zones[] = {{"14", 14, 0}, {"05", 5, 0}, {"40", 40, 0}, {"", 0, 0},
                     {"300", 0, kValueCqZone}, {"41", 0, kValueCqZone}, {"00", 0, kValueCqZone}, {"1A", 0, kValueCqZone}};
  std::vector<Ct8Record> records;
  for (const Zone& z : zones) records.push_back(Ct8Qso("DL1ABC", z.exchange, 4, kCW, 599, Ct8Time(2024, 1, 2, 3, 4)));
  WriteFile(dir / "zones.bin", BuildCt8Log(Ct8Header{}, records));
  Ct8File in((dir / "zones.bin").c_str());
  for (const Zone& z : zones) {
    SCOPED_TRACE(z.exchange);
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.cqZone, z.zone);
    EXPECT_EQ(q.invalid, z.invalid);
  }
  // CT 8 to CT 8: the zone that is none is written as none and named.
  const RunResult run = RunTarvune(dir, {"zones.bin", "out.bin"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Completed(std::size(zones)) + "Not written to CT 8: CQZ 4\n\r");

  // A call of the field's 16 characters whole; a blank in one names the
  // record, and the run goes on.
  const std::vector<uint8_t> callLog = BuildCt8Log(
      Ct8Header{}, {Ct8Qso("ABCDEFGHIJKLMNOP", "14", 4, kCW, 599, 25200), Ct8Qso("DL1 AB", "14", 4, kCW, 599, 25200)});
  const Conversion calls = Convert(dir, "calls.bin", callLog, {}, "calls.adi");
  EXPECT_EQ(calls.run.status, 2);
  EXPECT_EQ(calls.run.output, std::string(kBanner) +
                                  "calls.bin: record 2 at byte 1074: call \"DL1 AB\" is no call (a blank in it)\n\r"
                                  "Conversion Complete!\n\rProcessed 2 QSO's\n\r"
                                  "Not written: 1 QSO's whose date, time, call or band is invalid\n\r");
  EXPECT_NE(calls.output.find("<call:16>ABCDEFGHIJKLMNOP"), std::string::npos);
}

// A stored time before 1970 (below the 25200 seconds CT counts from) is no
// 2106 date: the record is named with its number and byte, the others are
// converted, and the run ends with exit 2.
TEST(CtReaders, TimeBefore1970NamedByRecordAndByte) {
  const uint32_t good = Ct8Time(2024, 11, 23, 12, 34);
  const std::string tail = "Conversion Complete!\n\rProcessed 3 QSO's\n\r"
                           "Not written: 1 QSO's whose date, time, call or band is invalid\n\r";
  {
    TempDir dir;
    const std::vector<Ct8Record> records{Ct8Qso("DL1AAA", "14", 4, kCW, 599, good),
                                         Ct8Qso("DL1BBB", "14", 4, kCW, 599, 1000),
                                         Ct8Qso("DL1CCC", "14", 4, kCW, 599, good + 60)};
    const Conversion c = Convert(dir, "in.bin", BuildCt8Log(Ct8Header{}, records));
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.run.output, std::string(kBanner) +
                                "in.bin: record 2 at byte 1074: time \"1000\" is no QSO time (before 1970, by 24200 "
                                "seconds)\n\r" +
                                tail);
    EXPECT_TRUE(SameBytes(c.output.substr(1024), AsText(BuildCt8Record(records[0])) + AsText(BuildCt8Record(records[2]))));
  }
  {
    // Version 9 without the time flag counts from the same point.
    TempDir dir;
    const std::vector<Ct9Record> records{{.call = "DL1AAA", .exchange = "14", .band = 4, .word28 = 599, .time = good},
                                         {.call = "DL1BBB", .exchange = "14", .band = 4, .word28 = 599, .time = 25000},
                                         {.call = "DL1CCC", .exchange = "14", .band = 4, .word28 = 599, .time = good}};
    const Conversion c = Convert(dir, "in.bin", BuildCt9Log(Ct9Header{}, records), {}, "out.adi");
    EXPECT_EQ(c.run.status, 2);
    EXPECT_EQ(c.run.output, std::string(kBanner) +
                                "in.bin: record 2 at byte 4146: time \"25000\" is no QSO time (before 1970, by 200 "
                                "seconds)\n\r" +
                                tail);
    EXPECT_NE(c.output.find("<call:6>DL1AAA"), std::string::npos);
    EXPECT_EQ(c.output.find("DL1BBB"), std::string::npos);
    EXPECT_NE(c.output.find("<call:6>DL1CCC"), std::string::npos);
    EXPECT_EQ(c.output.find("2106"), std::string::npos);
  }
}

// An NA version 9 log of a contest its table lacks, read without -c, is a
// log of another contest: its records keep their report and exchange, and
// ADIF writes the exchange.
TEST(Na9Exchange, AnotherContestKeepsItsExchange) {
  TempDir dir;
  NaHeader h;
  h.version = 95;
  h.contestName = "NAQP CW";
  const std::vector<uint8_t> log = BuildNaLog(h, {{.exchange = {{21, 3, "599"}, {32, 4, "14"}}}});
  WriteFile(dir / "in.qdf", log);
  {
    Na9File in((dir / "in.qdf").c_str());
    EXPECT_EQ(in.header.contest, kQSO);
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_STREQ(q.exchange, "14");
    EXPECT_EQ(q.rstRcvd, 599);
  }
  const Conversion c = Convert(dir, "in.qdf", log, {}, "out.adi");
  EXPECT_EQ(c.run.status, 0);
  EXPECT_EQ(c.run.output, Completed(1));
  EXPECT_NE(c.output.find("<rst_rcvd:3>599"), std::string::npos) << c.output;
  EXPECT_NE(c.output.find(":2>14\r\n"), std::string::npos) << c.output;
}
