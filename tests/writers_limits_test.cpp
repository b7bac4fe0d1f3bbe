// The writers of the older formats (the ARRL text log, the TR listing, CT 8,
// SD and dBase) with ADIF logs whose values stand at the edges of what they
// hold: a Sweepstakes check of 32 is a check and none is none; a value the
// record has none of is the format's none, never an empty column that
// moves the words after it; what a format cannot hold is named in the loss
// line; nothing is made up (a usual report, a comment taken for a society,
// a station call).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "adif_log_builder.h"
#include "dbf_check.h"
#include "formats/text/arrl_file.h"
#include "formats/ct/ct8_file.h"
#include "formats/tr/tr_file.h"
#include "logfile/qso_record.h"
#include "test_util.h"

using namespace testutil;
using tarvune::QsoRecord;

namespace {

using Fields = AdifFields;

// A QSO with W1AW on 20 m CW on 2024-11-09 at 12:00, with more fields (or
// others in place of those).
Fields Qso(const Fields& more, const std::string& date = "20241109") { return AdifQso(more, "W1AW", date); }

// A log converted by the built program into out.<extension>: the run, the
// loss line it printed ("" for none) and the output's bytes.
struct Converted {
  TempDir dir;
  RunResult run;
  std::string loss;
  std::string output;
};

void Convert(Converted& c, const std::vector<Fields>& records, const std::string& extension,
             const std::string& contest) {
  WriteFile(c.dir / "in.adi", AdifLog(records));
  std::vector<std::string> args{"in.adi", "out." + extension};
  if (!contest.empty()) args.push_back(contest);
  c.run = RunTarvune(c.dir, args);
  for (const char* lead : {"Not written to ", "Changed to fit "}) {
    const std::size_t at = c.run.output.find(lead);
    if (at != std::string::npos && c.loss.empty())
      c.loss = c.run.output.substr(at, c.run.output.find('\n', at) - at);
  }
  c.output = Exists(c.dir / ("out." + extension)) ? ReadFile(c.dir / ("out." + extension)) : "";
}

// The records of an output, read back by its reader (the ARRL text log
// with the contest's -c).
template <class Reader>
std::vector<QsoRecord> ReadBack(const Converted& c, const std::string& name, const std::string& contest = "") {
  Reader in;
  std::vector<QsoRecord> records;
  if (in.Open((c.dir / name).c_str(), tarvune::kInputMode) != 1) return records;
  if (!contest.empty() && in.ParseOptions((contest + " ").c_str()) != 1) return records;
  QsoRecord q;
  while (in.ReadQso(q) == 1) records.push_back(q);
  EXPECT_TRUE(in.AtEnd()) << in.problem.Line(name);
  in.Close();
  return records;
}

// The checks read back, as text: "none" where a record holds none.
std::vector<std::string> Checks(const std::vector<QsoRecord>& records) {
  std::vector<std::string> checks;
  for (const QsoRecord& q : records) checks.push_back(q.HasCheck() ? std::to_string(q.check) : "none");
  return checks;
}

// A QSO of a contest with a value an output cannot hold, or that the log
// gave invalid: the loss line of each output the test converts it into,
// and what its record reads back as.
struct LimitCase {
  const char* what;
  const char* contest;
  Fields fields;
  std::vector<std::string> losses;
  void (*expect)(const QsoRecord&);
};

// The Sweepstakes QSOs of the check cases: a check of 32 (1932, the byte
// of a blank), none, one that is no check, and 00.
const std::vector<Fields> kCheckQsos{
    Qso({{"SRX", "594"}, {"PRECEDENCE", "A"}, {"CHECK", "32"}, {"ARRL_SECT", "CT"}}),
    Qso({{"SRX", "595"}, {"PRECEDENCE", "B"}, {"ARRL_SECT", "CT"}}),
    Qso({{"SRX", "596"}, {"PRECEDENCE", "Q"}, {"CHECK", "7A"}, {"ARRL_SECT", "CT"}}),
    Qso({{"SRX", "597"}, {"PRECEDENCE", "U"}, {"CHECK", "00"}, {"ARRL_SECT", "CT"}})};

}  // namespace

TEST(WritersLimits, ACheckOf32IsACheckAndNoneIsNone) {
  const std::vector<std::string> expected{"32", "none", "none", "0"};
  struct Case {
    const char* extension;
    std::vector<QsoRecord> (*read)(const Converted&);
  } const cases[] = {
      {"dat", [](const Converted& c) { return ReadBack<tarvune::TrFile>(c, "out.dat"); }},
      {"bin", [](const Converted& c) { return ReadBack<tarvune::Ct8File>(c, "out.bin"); }},
      {"log", [](const Converted& c) { return ReadBack<tarvune::ArrlFile>(c, "out.log", "-cSS"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extension);
    Converted c;
    Convert(c, kCheckQsos, k.extension, "-cSS");
    EXPECT_EQ(c.run.status, 0) << c.run.output;
    // The check that is none is named; the one the log lacks is no loss.
    EXPECT_NE(c.loss.find("CHECK 1"), std::string::npos) << c.loss;
    EXPECT_EQ(Checks(k.read(c)), expected);
  }

  // The SD record's exchange words, and the dBase table's CHECK field.
  Converted sd;
  Convert(sd, kCheckQsos, "sdf", "-cSS");
  ASSERT_EQ(sd.output.size(), 4u * 129u);
  const char* const words[] = {" 594A 32 CT ", " 595B - CT ", " 596Q - CT ", " 597U 0 CT "};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(sd.output.substr(i * 129 + 38, std::string(words[i]).size()), words[i]);
  EXPECT_NE(sd.loss.find("CHECK 1"), std::string::npos) << sd.loss;

  DbfreadAvailableOrSkip();
  Converted db;
  Convert(db, kCheckQsos, "dbf", "-cSS");
  const DbfTable t = DbfRead(db.dir / "out.dbf");
  ASSERT_TRUE(t.ran) << t.error;
  ASSERT_EQ(t.records.size(), 4u);
  const char* const values[] = {"32", "-", "-", "0"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(t.Value(i, "CHECK"), values[i]) << i;
  EXPECT_NE(db.loss.find("CHECK 1"), std::string::npos) << db.loss;
}

// A Sweepstakes line of the ARRL text log: a value the record has none of
// (the station, a precedence, a check, a section) is the word "-", so that
// the words after it stay where the reader takes them; the own call is the
// record's station, read back as such (the first line's is the log's), and
// no station is ever made up.
TEST(ArrlTextLog, NoneIsAWordOfItsOwn) {
  Converted c;
  Convert(c,
          {Qso({{"SRX", "594"}, {"PRECEDENCE", "U"}, {"CHECK", "71"}, {"ARRL_SECT", "CT"}}),
           Qso({{"SRX", "12"}}), Qso({{"SRX", "13"}, {"PRECEDENCE", "A"}, {"STATION_CALLSIGN", "K1ABC"}})},
          "log", "-cSS");
  EXPECT_EQ(c.run.status, 0) << c.run.output;
  EXPECT_EQ(c.loss, "");
  EXPECT_EQ(c.output,
            "20  CW  09/11/24 1200 1    ? -          00 ??? 594  U W1AW       71 CT      0\r\n"
            "20  CW  09/11/24 1200 2    ? -          00 ??? 12   - W1AW       -  -       0\r\n"
            "20  CW  09/11/24 1200 3    ? K1ABC      00 ??? 13   A W1AW       -  -       0\r\n");
  tarvune::ArrlFile in;
  ASSERT_EQ(in.Open((c.dir / "out.log").c_str(), tarvune::kInputMode), 1);
  ASSERT_EQ(in.ParseOptions("-cSS "), 1);
  EXPECT_STREQ(in.header.call, "");
  const struct {
    int serialSent, serialRcvd;
    char precedence;
    const char* check;
    const char* section;
    const char* station;
  } expected[] = {{1, 594, 'U', "71", "CT", ""}, {2, 12, ' ', "none", "", ""}, {3, 13, 'A', "none", "", "K1ABC"}};
  QsoRecord q;
  for (const auto& e : expected) {
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_STREQ(q.call, "W1AW");
    EXPECT_EQ(q.serialSent, e.serialSent);
    EXPECT_EQ(q.serialRcvd, e.serialRcvd);
    EXPECT_EQ(q.precedence, e.precedence);
    EXPECT_EQ(Checks({q})[0], e.check);
    EXPECT_STREQ(q.section, e.section);
    EXPECT_STREQ(q.stationCall, e.station);
    EXPECT_EQ(q.invalid, 0u);
  }
  EXPECT_EQ(in.ReadQso(q), 0);

  // The first line's own call is the log's station: the header's.
  const std::string firstLine = c.output.substr(0, c.output.find('\n') + 1);
  WriteFile(c.dir / "first.log", c.output.substr(c.output.rfind("20  CW")) + firstLine);
  tarvune::ArrlFile first;
  ASSERT_EQ(first.Open((c.dir / "first.log").c_str(), tarvune::kInputMode), 1);
  ASSERT_EQ(first.ParseOptions("-cSS "), 1);
  EXPECT_STREQ(first.header.call, "K1ABC");
  ASSERT_EQ(first.ReadQso(q), 1);
  EXPECT_EQ(q.serialRcvd, 13);
  EXPECT_EQ(first.LineOfLastRecord(), 1u);
  ASSERT_EQ(first.ReadQso(q), 1);
  EXPECT_EQ(q.serialRcvd, 594);
  EXPECT_STREQ(q.stationCall, "");
  EXPECT_EQ(first.ReadQso(q), 0);
  EXPECT_TRUE(first.AtEnd());
}

// What a line cannot hold, or the log gave invalid, is the word for none
// and named; the words after it read back as they were.
TEST(ArrlTextLog, WhatALineCannotHoldIsNamed) {
  const LimitCase cases[] = {
      {"a name of two words", "-cNAQP", {{"NAME", "JOHN SMITH"}, {"STATE", "MA"}},
       {"Not written to ARRL text log: NAME 1"},
       [](const QsoRecord& q) {
         EXPECT_STREQ(q.name, "");
         EXPECT_STREQ(q.exchange, "MA");
       }},
      {"a state that is none", "-cNAQP", {{"NAME", "JOHN"}, {"STATE", "E NY"}}, {"Not written to ARRL text log: STATE 1"},
       [](const QsoRecord& q) {
         EXPECT_STREQ(q.name, "JOHN");
         EXPECT_STREQ(q.exchange, "");
         EXPECT_EQ(q.points, 0);
       }},
      {"a power that is no number", "-cARRLDX", {{"RST_SENT", "599"}, {"RST_RCVD", "579"}, {"RX_PWR", "K W"}},
       {"Not written to ARRL text log: RX_PWR 1"},
       [](const QsoRecord& q) {
         EXPECT_EQ(q.rstRcvd, 579);
         EXPECT_STREQ(q.exchange, "");
       }},
      {"an IARU comment is no society", "-cIARU", {{"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"COMMENT", "NICE QSO"}},
       {"Not written to ARRL text log: COMMENT 1"},
       [](const QsoRecord& q) {
         EXPECT_EQ(q.ituZone, 0);
         EXPECT_STREQ(q.exchange, "");
       }},
      {"an IARU society beside a zone", "-cIARU", {{"ITUZ", "8"}, {"SRX_STRING", "RSGB"}},
       {"Not written to ARRL text log: SRX_STRING 1"}, [](const QsoRecord& q) { EXPECT_EQ(q.ituZone, 8); }},
      {"a precedence and a section that are none", "-cSS",
       {{"SRX", "5"}, {"PRECEDENCE", "X"}, {"CHECK", "71"}, {"ARRL_SECT", "ZZZZZZ"}},
       {"Not written to ARRL text log: PRECEDENCE 1, ARRL_SECT 1"},
       [](const QsoRecord& q) {
         EXPECT_EQ(q.serialRcvd, 5);
         EXPECT_EQ(q.precedence, ' ');
         EXPECT_EQ(q.check, 71);
         EXPECT_STREQ(q.section, "");
       }},
  };
  for (const LimitCase& k : cases) {
    SCOPED_TRACE(k.what);
    Converted c;
    Convert(c, {Qso(k.fields)}, "log", k.contest);
    EXPECT_EQ(c.loss, k.losses[0]) << c.run.output;
    const std::vector<QsoRecord> back = ReadBack<tarvune::ArrlFile>(c, "out.log", k.contest);
    ASSERT_EQ(back.size(), 1u) << c.output;
    EXPECT_STREQ(back[0].call, "W1AW");
    k.expect(back[0]);
  }
}

// The year of a line is two digits for 1970 to 2069 and four after them;
// both read back, as do the years since 1900 of older files ("124").
TEST(ArrlTextLog, YearsOfTwoDigitsAndPast2069) {
  Converted c;
  Convert(c, {Qso({{"RX_PWR", "100"}}, "20240704"), Qso({{"RX_PWR", "100"}}, "19991231"),
              Qso({{"RX_PWR", "100"}}, "20750101")},
          "log", "-cARRLDX");
  EXPECT_EQ(c.output.substr(0, 22), "20  CW  04/07/24 1200 ");
  EXPECT_EQ(c.output.substr(c.output.find("\r\n") + 2, 22), "20  CW  31/12/99 1200 ");
  EXPECT_NE(c.output.find("20  CW  01/01/2075 1200 "), std::string::npos) << c.output;
  WriteFile(c.dir / "old.log", "20  CW  04/07/124 1200 1     W1AW           0         0   100     0  0\r\n");
  const std::vector<QsoRecord> back = ReadBack<tarvune::ArrlFile>(c, "out.log", "-cARRLDX");
  const std::vector<QsoRecord> old = ReadBack<tarvune::ArrlFile>(c, "old.log", "-cARRLDX");
  ASSERT_EQ(back.size(), 3u);
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(back[0].timeOn, 1720094400u);  // 2024-07-04 12:00
  EXPECT_EQ(back[1].timeOn, 946641600u);   // 1999-12-31 12:00
  EXPECT_EQ(back[2].timeOn, 3313569600u);  // 2075-01-01 12:00
  EXPECT_EQ(old[0].timeOn, back[0].timeOn);
}

// CT 8 and the TR listing: a value that is none because the log gave it
// invalid leaves the others of its kind (the one invalid bit of both
// reports, of both serials) as they are; an exchange text that is none is
// named by its field; an IARU comment is no society.
TEST(WritersLimits, OneInvalidValueLeavesTheOthersAndIsNamed) {
  const LimitCase cases[] = {
      {"an invalid sent report beside a received one", "-cWPX",
       {{"MODE", "SSB"}, {"RST_SENT", "5999"}, {"RST_RCVD", "57"}, {"SRX", "12"}},
       {"Not written to CT 8: RST_SENT 1", "Not written to TR listing: RST_SENT 1"},
       [](const QsoRecord& q) {
         EXPECT_EQ(q.rstRcvd, 57);
         EXPECT_EQ(q.serialRcvd, 12);
       }},
      {"an invalid sent serial beside a received one", "-cWPX", {{"RST_RCVD", "579"}, {"STX", "12A"}, {"SRX", "594"}},
       {"Not written to CT 8: STX 1", "Not written to TR listing: STX 1"},
       [](const QsoRecord& q) { EXPECT_EQ(q.serialRcvd, 594); }},
      {"a zone of 0", "-cCQWW", {{"RST_RCVD", "599"}, {"CQZ", "0"}}, {"Not written to CT 8: CQZ 1",
       "Not written to TR listing: CQZ 1"}, [](const QsoRecord& q) { EXPECT_EQ(q.cqZone, 0); }},
      {"a power that is no number", "-cARRLDX", {{"RST_RCVD", "579"}, {"RX_PWR", "K W"}},
       {"Not written to CT 8: RX_PWR 1", "Not written to TR listing: RX_PWR 1"},
       [](const QsoRecord& q) {
         EXPECT_EQ(q.rstRcvd, 579);
         EXPECT_STREQ(q.exchange, "");
       }},
      {"an IARU comment is no society", "-cIARU", {{"RST_RCVD", "599"}, {"COMMENT", "NICE QSO"}},
       {"Not written to CT 8: COMMENT 1", "Not written to TR listing: COMMENT 1"},
       [](const QsoRecord& q) { EXPECT_STREQ(q.exchange, ""); }},
      {"an IARU society", "-cIARU", {{"RST_RCVD", "599"}, {"SRX_STRING", "RSGB"}, {"COMMENT", "NICE QSO"}},
       {"Not written to CT 8: COMMENT 1", "Not written to TR listing: COMMENT 1"},
       [](const QsoRecord& q) { EXPECT_STREQ(q.exchange, "RSGB"); }},
      {"an IARU society beside a zone", "-cIARU", {{"RST_RCVD", "599"}, {"ITUZ", "8"}, {"SRX_STRING", "RSGB"}},
       {"Not written to CT 8: SRX_STRING 1", "Not written to TR listing: SRX_STRING 1"},
       [](const QsoRecord& q) { EXPECT_EQ(q.ituZone, 8); }},
  };
  for (const LimitCase& k : cases) {
    SCOPED_TRACE(k.what);
    Converted ct8, tr;
    Convert(ct8, {Qso(k.fields)}, "bin", k.contest);
    Convert(tr, {Qso(k.fields)}, "dat", k.contest);
    EXPECT_EQ(ct8.loss, k.losses[0]) << ct8.run.output;
    EXPECT_EQ(tr.loss, k.losses[1]) << tr.run.output;
    for (const std::vector<QsoRecord>& back :
         {ReadBack<tarvune::Ct8File>(ct8, "out.bin"), ReadBack<tarvune::TrFile>(tr, "out.dat")}) {
      ASSERT_EQ(back.size(), 1u);
      k.expect(back[0]);
    }
  }
}

// CT 8 keeps a Sweepstakes precedence as two bits, neither of which is Q:
// a precedence the log gave invalid has no byte that reads back as none,
// so its QSO is refused (counted skipped) rather than given Q; a letter the
// bits have no place for (U) is written as none and named.
TEST(WritersLimits, Ct8RefusesAnInvalidPrecedence) {
  Converted c;
  Convert(c,
          {Qso({{"SRX", "594"}, {"PRECEDENCE", "A"}, {"CHECK", "71"}, {"ARRL_SECT", "CT"}}),
           Qso({{"SRX", "595"}, {"PRECEDENCE", "X"}, {"CHECK", "72"}, {"ARRL_SECT", "CT"}}),
           Qso({{"SRX", "596"}, {"PRECEDENCE", "U"}, {"CHECK", "73"}, {"ARRL_SECT", "CT"}})},
          "bin", "-cSS");
  EXPECT_EQ(c.run.status, 2) << c.run.output;
  EXPECT_NE(c.run.output.find("Skipped 1 QSO's not supported by output file"), std::string::npos) << c.run.output;
  EXPECT_EQ(c.loss, "Not written to CT 8: PRECEDENCE 1") << c.run.output;
  const std::vector<QsoRecord> back = ReadBack<tarvune::Ct8File>(c, "out.bin");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].serialRcvd, 594);
  EXPECT_EQ(back[0].precedence, 'A');
  EXPECT_EQ(back[1].serialRcvd, 596);
  EXPECT_EQ(back[1].check, 73);
}

// A report the log has none of is none in SD's columns and dBase's fields:
// no usual report stands in for it, and nothing is named.
TEST(WritersLimits, AReportTheLogHasNoneOfIsBlank) {
  const std::vector<Fields> qsos{Qso({{"RST_SENT", "579"}, {"RST_RCVD", "559"}}), Qso({}),
                                 Qso({{"MODE", "SSB"}})};
  Converted sd;
  Convert(sd, qsos, "sdf", "");
  EXPECT_EQ(sd.run.status, 0) << sd.run.output;
  ASSERT_EQ(sd.output.size(), 3u * 129u);
  // Columns 31-33 are the received report; 34-36 the sent one, which the
  // file always gives as the mode's usual report.
  EXPECT_EQ(sd.output.substr(31, 6), "559599");
  EXPECT_EQ(sd.output.substr(129 + 31, 6), "   599");
  EXPECT_EQ(sd.output.substr(2 * 129 + 31, 6), "   59 ");
  EXPECT_EQ(sd.loss.find("RST_RCVD"), std::string::npos) << sd.loss;

  DbfreadAvailableOrSkip();
  Converted db;
  Convert(db, qsos, "dbf", "");
  EXPECT_EQ(db.loss, "") << db.run.output;
  const DbfTable t = DbfRead(db.dir / "out.dbf");
  ASSERT_TRUE(t.ran) << t.error;
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.Value(0, "rst_sent") + "/" + t.Value(0, "rst_rcvd"), "579/559");
  EXPECT_EQ(t.Value(1, "rst_sent") + "/" + t.Value(1, "rst_rcvd"), "/");
  EXPECT_EQ(t.Value(2, "rst_sent") + "/" + t.Value(2, "rst_rcvd"), "/");
}
