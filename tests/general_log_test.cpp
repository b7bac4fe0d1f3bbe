// General logs (logs that name no contest) and the line that names what an
// output had no place for: each old-format writer given records that carry
// their fields as read, and whole runs of the built program.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/adif/adif_file.h"
#include "formats/text/arrl_file.h"
#include "formats/cabrillo/cab_file.h"
#include "formats/ct/ct8_file.h"
#include "formats/table/db_file.h"
#include "formats/table/sdf_file.h"
#include "formats/tr/tr_file.h"
#include "logfile/calendar.h"
#include "test_util.h"

using namespace testutil;
using namespace tarvune;

namespace {

struct Field {
  const char* name;
  const char* value;
};

// A WSJT-X or logbook contact as a reader of today's logs leaves it: the
// fields as read, the typed values taken from them.
QsoRecord LogbookQso(const std::vector<Field>& fields) {
  QsoRecord q;
  q.Clear();
  q.SetCallText("DL1XYZ");
  q.timeOn = static_cast<uint32_t>(MakeUtc(2024, 3, 12, 12, 34, 56));
  q.band = 5;
  q.mode = kCW;
  q.frequency = 140257;
  q.rstSent = 3;
  q.rstRcvd = -7;
  q.cqZone = 14;
  for (const Field& f : fields) q.fields.Add(f.name, f.value);
  return q;
}

const std::vector<Field> kLogbookFields = {
    {"CALL", "DL1XYZ"},  {"QSO_DATE", "20240312"},        {"TIME_ON", "123456"}, {"BAND", "20m"},
    {"FREQ", "14.02575"}, {"MODE", "CW"},                 {"RST_SENT", "+03"},   {"RST_RCVD", "-07"},
    {"CQZ", "14"},       {"NOTES", "a long note"},        {"QSLMSG", "TNX"},     {"APP_LOG4OM_X", "1"},
    {"NOTES", "twice in one record"},
};

}  // namespace

// Each old writer, two such records: the line names every field it has no
// place for and every field it changed, with the count of QSOs.
TEST(LossLine, EachOldWriterNamesWhatItCouldNotKeep) {
  struct Case {
    const char* file;
    std::unique_ptr<LogFile> (*make)();
    ContestId contest;
    const char* line;
  } const cases[] = {
      {"out.bin", [] { return std::unique_ptr<LogFile>(new Ct8File); }, kCQWW,
       "Not written to X: FREQ 2, RST_SENT 2, NOTES 2, QSLMSG 2, APP_LOG4OM_X 2; changed to fit: RST_RCVD 2"},
      {"out.dat", [] { return std::unique_ptr<LogFile>(new TrFile); }, kNoContest,
       "Not written to X: FREQ 2, CQZ 2, NOTES 2, QSLMSG 2, APP_LOG4OM_X 2; changed to fit: TIME_ON 2, RST_SENT 2, "
       "RST_RCVD 2"},
      {"out.dbf", [] { return std::unique_ptr<LogFile>(new DbFile); }, kNoContest,
       "Not written to X: FREQ 2, CQZ 2, NOTES 2, QSLMSG 2, APP_LOG4OM_X 2; changed to fit: RST_SENT 2, RST_RCVD 2"},
      {"out.sdf", [] { return std::unique_ptr<LogFile>(new SdfFile); }, kNoContest,
       "Not written to X: FREQ 2, RST_SENT 2, CQZ 2, NOTES 2, QSLMSG 2, APP_LOG4OM_X 2; changed to fit: TIME_ON 2, "
       "RST_RCVD 2"},
      {"out.log", [] { return std::unique_ptr<LogFile>(new ArrlFile); }, kARRLDX,
       "Not written to X: FREQ 2, CQZ 2, NOTES 2, QSLMSG 2, APP_LOG4OM_X 2; changed to fit: TIME_ON 2, RST_SENT 2, "
       "RST_RCVD 2"},
      {"out.cab", [] { return std::unique_ptr<LogFile>(new CabFile); }, kCQWW,
       "Not written to X: NOTES 2, QSLMSG 2, APP_LOG4OM_X 2; changed to fit: TIME_ON 2, FREQ 2, RST_SENT 2, "
       "RST_RCVD 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    std::unique_ptr<LogFile> out = c.make();
    ASSERT_EQ(out->Open((dir / c.file).c_str(), kOutputMode), 1);
    LogHeader h;
    h.Clear();
    h.contest = c.contest;
    ASSERT_EQ(out->WriteHeader(h), 1);
    const QsoRecord q = LogbookQso(kLogbookFields);
    EXPECT_EQ(out->WriteQso(q), 1);
    EXPECT_EQ(out->WriteQso(q), 1);
    out->Close();
    EXPECT_EQ(out->fieldReport.Line("X"), c.line);
  }
}

// Texts and numbers kept as they are give no line (RTTY too, which the
// listing writes as its digital mode); a call cut to the record's width, a
// serial written without its zeros and "59+20" as 59 do.
TEST(LossLine, ChangedToFit) {
  struct Case {
    std::vector<Field> fields;
    ContestId contest;
    const char* line;  // for a TR listing
  } const cases[] = {
      {{{"CALL", "DL1XYZ"}, {"RST_SENT", "3"}, {"RST_RCVD", "-7"}, {"TIME_ON", "1234"}}, kNoContest, ""},
      {{{"CALL", "DL1XYZ/PORTABLE1"}}, kNoContest, "Changed to fit X: CALL 1"},
      {{{"RST_RCVD", "59+20"}}, kNoContest, "Changed to fit X: RST_RCVD 1"},
      {{{"SRX", "045"}}, kWPX, "Changed to fit X: SRX 1"},
      {{{"MODE", "RTTY"}}, kNoContest, ""},
      {{{"MODE", "cw"}, {"TIME_ON", "123400"}, {"CQZ", "014"}}, kCQWW, ""},
      {{{"STATION_CALLSIGN", "K2XX"}, {"CONTEST_ID", "CQ-WW-CW"}}, kNoContest,
       "Not written to X: STATION_CALLSIGN 1, CONTEST_ID 1"},
      {{{"STATION_CALLSIGN", "k1abc"}}, kCQWW, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    TrFile out;
    ASSERT_EQ(out.Open((dir / "out.dat").c_str(), kOutputMode), 1);
    LogHeader h;
    h.Clear();
    h.contest = c.contest;
    std::snprintf(h.call, sizeof h.call, "K1ABC");
    ASSERT_EQ(out.WriteHeader(h), 1);
    QsoRecord q = LogbookQso(c.fields);
    q.serialRcvd = 45;
    q.mode = q.fields.Value("MODE") == "RTTY" ? kRTTY : kCW;
    if (q.fields.Value("RST_RCVD") == "59+20") q.rstRcvd = 59;
    q.contest = c.contest;
    EXPECT_EQ(out.WriteQso(q), 1);
    EXPECT_EQ(out.fieldReport.Line("X"), c.line);
  }
}

// Records a reader gave one order number share the layout of their names,
// each still checked by its own values; another number, or none (a field
// added after the reader), is laid out again. The counts come out as if each
// record were looked at alone.
TEST(LossLine, RecordsOfOneOrderNumberCountedByTheirOwnValues) {
  const uint64_t reports = FieldList::NewOrder(), notes = FieldList::NewOrder();
  struct Record {
    std::vector<Field> fields;
    uint64_t order;
    bool addLater;  // a field added after the reader gave the number
  } const records[] = {
      {{{"CALL", "DL1XYZ"}, {"RST_RCVD", "59+20"}}, reports, false},
      {{{"CALL", "DL1XYZ"}, {"RST_RCVD", "-7"}}, reports, false},
      {{{"CALL", "DL1XYZ"}, {"NOTES", "a"}}, notes, false},
      {{{"CALL", "DL1XYZ/PORTABLE1"}, {"RST_RCVD", "59+20"}}, reports, false},
      {{{"CALL", "DL1XYZ"}, {"RST_RCVD", "-7"}}, reports, true},
      {{{"CALL", "DL1XYZ"}, {"NOTES", "b"}}, notes, false},
  };
  TempDir dir;
  TrFile out;
  ASSERT_EQ(out.Open((dir / "out.dat").c_str(), kOutputMode), 1);
  LogHeader h;
  h.Clear();
  ASSERT_EQ(out.WriteHeader(h), 1);
  for (const Record& r : records) {
    QsoRecord q = LogbookQso(r.fields);
    q.fields.SetOrder(r.order);
    if (r.addLater) q.fields.Add("QSLMSG", "TNX");
    EXPECT_EQ(out.WriteQso(q), 1);
  }
  EXPECT_EQ(out.fieldReport.Line("X"), "Not written to X: NOTES 2, QSLMSG 1; changed to fit: RST_RCVD 2, CALL 1");
}

// A log that names no contest converts without -c into the outputs that
// take a general log; the ones that need a contest are refused with the
// codes they take, and leave no file. -c gives the general log a contest.
TEST(GeneralLog, ConvertsWithoutContestOrSaysWhichCodesTheOutputTakes) {
  TempDir dir;
  WriteFile(dir / "in.adi", "<adif_ver:5>3.1.4<programid:6>WSJT-X<eoh>\n"
                            "<call:5>K1ABC<qso_date:8>20240312<time_on:6>123456<band:3>20m<mode:2>CW"
                            "<rst_sent:3>599<rst_rcvd:3>579<eor>\n");
  const std::string complete = "Conversion Complete!\n\rProcessed 1 QSO's\n\r";
  const std::string refused = "Contest not supported by output file\n\rThis output takes a log of one of these contests (-c<code>): ";
  struct Case {
    std::vector<std::string> args;
    std::string text;
    bool written;
  } const cases[] = {
      {{"in.adi", "a.dat"}, complete, true},
      {{"in.adi", "a.dbf"}, complete, true},
      {{"in.adi", "a.sdf"}, complete, true},
      {{"in.adi", "a.bin"}, refused + "SS ARRLDX CQWW WPX IARU ARRL10 ARRL160 CQ160 FD CQP ARDXDX WAE VHFQSO DXPED AA\n\r",
       false},
      {{"in.adi", "a.cab"},
       refused + "SS ARRLDX CQWW WPX IARU ARRL10 ARRL160 CQ160 CQP ARDXDX VHFQSO NAQP SPRINT STEWP\n\r", false},
      {{"in.adi", "a.log"}, refused + "SS ARRLDX IARU ARRL10 ARRL160 FD ARDXDX VHFQSO NAQP SPRINT\n\r", false},
      {{"in.adi", "b.bin", "-cCQWW"}, complete, true},
      {{"in.adi", "b.cab", "-cCQWW"}, complete, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const RunResult r = RunTarvune(dir, c.args);
    EXPECT_EQ(r.status, c.written ? 0 : 2);
    // Past the loss line, which the ADIF reader's fields may add.
    EXPECT_EQ(r.output.substr(0, std::string(kBanner).size() + c.text.size()), kBanner + c.text);
    EXPECT_EQ(Exists(dir / c.args[1]), c.written);
  }
  // The general log is listed as the general QSO listing: reports, no contest title.
  const std::string listing = ReadFile(dir / "a.dat");
  EXPECT_NE(listing.find("K1ABC"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" 599  579"), std::string::npos) << listing;
  // -cCQWW: the CQ WW log the options name.
  EXPECT_EQ(static_cast<uint8_t>(ReadFile(dir / "b.bin").at(256)), 0);  // CT code of CQ WW
  EXPECT_NE(ReadFile(dir / "b.cab").find("CONTEST: CQ-WW-"), std::string::npos);
}

// The old formats' own logs carry no fields: no loss line into any output.
TEST(LossLine, NoneForTheOldFormatsLogs) {
  for (const char* out : {"a.bin", "a.dat", "a.dbf", "a.sdf", "a.cab", "a.adi", "a.cbr"}) {
    SCOPED_TRACE(out);
    TempDir dir;
    CopySampleLog(dir);
    const RunResult r = RunTarvune(dir, {"sample-cqww.bin", out});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.find("Not written"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Changed to fit"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.rfind("QSO's\n\r"), r.output.size() - 7) << r.output;
  }
}

// Whole runs from an ADIF logbook with notes, APP_ fields and dB reports:
// the line ends the run, the exit status stays 0. Needs an ADIF reader that
// keeps each record's fields.
TEST(LossLine, AdifLogbookIntoEachOldFormat) {
  const std::string adif =
      "<adif_ver:5>3.1.4<eoh>\n"
      "<call:5>K1ABC<qso_date:8>20240312<time_on:6>123456<band:3>20m<freq:8>14.07415<mode:3>SSB"
      "<rst_sent:3>+03<rst_rcvd:3>-07<eor>\n"
      "<call:4>W1AW<qso_date:8>20240312<time_on:6>123600<band:3>20m<freq:6>14.025<mode:2>CW"
      "<rst_sent:3>599<rst_rcvd:3>579<notes:4>note<qslmsg:3>TNX<app_log4om_x:1>1<eor>\n"
      "<call:4>W2AW<qso_date:8>20240312<time_on:4>1237<band:3>20m<mode:3>SSB<rst_sent:2>59<rst_rcvd:2>59"
      "<notes:4>more<eor>\n";
  {
    TempDir probe;
    WriteFile(probe / "in.adi", adif);
    AdifFile reader;
    QsoRecord q;
    q.Clear();
    ASSERT_EQ(reader.Open((probe / "in.adi").c_str(), kInputMode), 1);
    reader.ReadQso(q);
    if (q.fields.Empty()) GTEST_SKIP() << "this ADIF reader keeps no record fields";
  }
  struct Case {
    std::vector<std::string> args;
    const char* line;
  } const cases[] = {
      {{"in.adi", "a.dat"},
       "Not written to TR listing: FREQ 2, NOTES 2, QSLMSG 1, APP_LOG4OM_X 1; changed to fit: TIME_ON 1, RST_SENT 1, "
       "RST_RCVD 1"},
      {{"in.adi", "a.sdf"},
       "Not written to SD: FREQ 2, RST_SENT 3, NOTES 2, QSLMSG 1, APP_LOG4OM_X 1; changed to fit: TIME_ON 1, "
       "RST_RCVD 1"},
      {{"in.adi", "a.dbf"},
       "Not written to dBase: FREQ 2, NOTES 2, QSLMSG 1, APP_LOG4OM_X 1; changed to fit: RST_SENT 1, RST_RCVD 1"},
      {{"in.adi", "a.bin", "-cCQWW"},
       "Not written to CT 8: FREQ 2, RST_SENT 3, NOTES 2, QSLMSG 1, APP_LOG4OM_X 1; changed to fit: RST_RCVD 1"},
      {{"in.adi", "a.cab", "-cCQWW"},
       "Not written to Cabrillo 2.0: NOTES 2, QSLMSG 1, APP_LOG4OM_X 1; changed to fit: TIME_ON 1, FREQ 1, "
       "RST_SENT 1, RST_RCVD 1"},
      {{"in.adi", "a.log", "-cARRLDX"},
       "Not written to ARRL text log: FREQ 2, NOTES 2, QSLMSG 1, APP_LOG4OM_X 1; changed to fit: TIME_ON 1, "
       "RST_SENT 1, RST_RCVD 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    TempDir dir;
    WriteFile(dir / "in.adi", adif);
    const RunResult r = RunTarvune(dir, c.args);
    EXPECT_EQ(r.status, 0);  // the line alone does not fail the run
    const std::string last = std::string(c.line) + "\n\r";
    ASSERT_GE(r.output.size(), last.size()) << r.output;
    EXPECT_EQ(r.output.substr(r.output.size() - last.size()), last) << r.output;
  }
}

// A Cabrillo log's own exchange and contest, which CT 8 and Cabrillo 2.0
// keep in their headers, are not named as lost; what they have no place for
// is.
TEST(LossLine, CabrilloLogOwnExchangeKeptInTheHeader) {
  const std::string log =
      "START-OF-LOG: 3.0\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: K1ABC\r\nCATEGORY-OPERATOR: SINGLE-OP\r\n"
      "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 05     DL1XYZ        579 14\r\n"
      "QSO: 21025 CW 2024-11-23 0002 K1ABC         599 05     JA1XYZ        599 25\r\n"
      "END-OF-LOG:\r\n";
  struct Case {
    const char* out;
    const char* line;  // "" for none
  } const cases[] = {
      {"a.cab", ""},
      {"a.bin", "Not written to CT 8: FREQ 2, RST_SENT 2\n\r"},
      {"a.dat", "Not written to TR listing: FREQ 2, MY_CQ_ZONE 2\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    TempDir dir;
    WriteFile(dir / "in.cbr", log);
    const RunResult r = RunTarvune(dir, {"in.cbr", c.out});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string tail = std::string("Processed 2 QSO's\n\r") + c.line;
    ASSERT_GE(r.output.size(), tail.size());
    EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail) << r.output;
  }
}
