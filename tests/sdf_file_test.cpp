#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "ct8_builder.h"
#include "formats/table/sdf_file.h"
#include "logfile/calendar.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace testutil;
using namespace tarvune;

namespace {

using Column = std::pair<int, std::string_view>;

// A whole SD record: 127 blanks with the given texts put in at their
// columns, then CR LF.
std::string Record(std::initializer_list<Column> columns) {
  std::string r(127, ' ');
  // Replacing as many characters as the text has keeps the record at 127 columns, provided column
  // plus length stays within 127; a longer text would extend the string. Where entries overlap,
  // the later one wins.
  for (const auto& [at, text] : columns) r.replace(static_cast<std::size_t>(at), text.size(), text);
  return r + "\r\n";
}

// The record of a QSO with W1AW on 2024-03-12 at 12:34 with the columns
// every record has; more columns are put in over them.
std::string Expected(std::string_view band, char mode, std::string_view rcvd, std::string_view exchange,
                     std::initializer_list<Column> more = {}) {
  // Mode column '1' is CW and selects 599 in columns 34-36 and Y in column 68. Another mode
  // character gives "59 ", with a blank to fill the third column, and N.
  const bool cw = mode == '1';
  std::string r = Record({{0, "W1AW"},
                          {17, band},
                          {19, std::string_view(&mode, 1)},
                          {20, "N"},
                          {21, "2403121234"},
                          {31, rcvd},
                          {34, cw ? "599" : "59 "},
                          {37, "N"},
                          {38, exchange},
                          {68, cw ? "Y" : "N"},
                          {69, "Y"},
                          {72, "NNNN"},
                          {89, "B1"}});
  // An override may cover just part of a default. The IOTA reference EU-005 at column 84 fills
  // columns 84 to 89, so it replaces the B of "B1" and leaves the 1 in column 90.
  for (const auto& [at, text] : more) r.replace(static_cast<std::size_t>(at), text.size(), text);
  return r;
}

// Sets what Expected presumes: band 5 appears as "20" and the time as 2403121234. The received
// report stays as Clear leaves it, and cases that set none expect 599 or 59 by mode.
QsoRecord BaseQso(ModeNumber mode) {
  QsoRecord q;
  q.Clear();
  q.SetCallText("W1AW");
  q.band = 5;
  q.mode = mode;
  q.timeOn = static_cast<uint32_t>(MakeUtc(2024, 3, 12, 12, 34, 0));
  return q;
}

struct Written {
  int result;         // WriteQso's
  std::string bytes;  // the whole file
  std::string lost;   // the loss line ("" when nothing was lost)
};

// Writes one QSO with the SD writer, in a directory holding the state and
// section fixture, with the contest and option text given.
Written WriteSd(ContestId contest, const QsoRecord& q, const char* options = "") {
  TempDir dir;
  WriteFile(dir / "stsec.dat", std::string(kAreaFixture));
  InDirectory here(dir.path());
  SdfFile sd;
  EXPECT_EQ(sd.Open("out.sdf", kOutputMode), 1);
  sd.ParseOptions(options);
  LogHeader h{};
  h.contest = contest;
  EXPECT_EQ(sd.WriteHeader(h), 1);
  const int result = sd.WriteQso(q);
  sd.Close();
  return {result, ReadFile(dir / "out.sdf"), sd.fieldReport.Line("SD")};
}

// One row of the table below: fill adjusts a BaseQso of the given mode, and expected is the
// complete file. Since fill is a plain function pointer, the lambdas in the table cannot capture
// anything.
struct SdCase {
  const char* what;
  ContestId contest;
  ModeNumber mode;
  void (*fill)(QsoRecord&);
  std::string expected;
};

// One QSO of every family of the per-contest exchange rules.
const SdCase kFamilies[] = {
    {"SS: serial, precedence, check and section; the area of the section", kSS, kCW,
     [](QsoRecord& q) { q.serialRcvd = 123; q.precedence = 'A'; q.check = 72; q.SetSection("EMA"); q.rstRcvd = 579; },
     Expected("20", '1', "599", " 123A 72 EMA", {{82, "MA"}})},
    {"CQ WW: the zone in columns 15-16, the report as received", kCQWW, kCW,
     [](QsoRecord& q) { q.cqZone = 5; q.rstRcvd = 579; q.SetExchange("05"); }, Expected("20", '1', "579", " ", {{15, "05"}})},
    {"WPX: the serial", kWPX, kSSB, [](QsoRecord& q) { q.serialRcvd = 42; q.rstRcvd = 57; }, Expected("20", '3', "57 ", " 42")},
    {"FD: transmitters, class and section; the area of the exchange", kFD, kSSB,
     [](QsoRecord& q) { q.precedence = 3; q.check = 'A'; q.SetSection("CT"); q.SetExchange("CT"); },
     Expected("20", '3', "59 ", " 3A CT", {{82, "CT"}})},
    {"CQP: serial and county", kCQP, kCW, [](QsoRecord& q) { q.serialRcvd = 7; q.SetExchange("SCLA"); },
     Expected("20", '1', "599", " 7 SCLA")},
    {"ARRL DX from outside: the exchange and its area", kARDXDX, kCW, [](QsoRecord& q) { q.SetExchange("ON"); },
     Expected("20", '1', "   ", " ON", {{82, "ON"}})},
    {"VHF QSO party on 2 m: the grid in columns 91-94", kVHFQSO, kFM,
     [](QsoRecord& q) { q.band = 12; q.SetExchange("FN42"); }, Expected(" 2", '3', "   ", " ", {{91, "FN42"}})},
    {"Stew Perry: a short grid is padded with blanks", kSTEWP, kCW,
     [](QsoRecord& q) { q.band = 1; q.SetExchange("FN4"); }, Expected("16", '1', "   ", " ", {{91, "FN4"}})},
    {"NAQP: a two-letter exchange without an area goes to columns 82-83", kNAQP, kCW,
     [](QsoRecord& q) { q.SetExchange("ZZ"); }, Expected("20", '1', "599", " ", {{82, "ZZ"}})},
    {"NAQP: a longer exchange is text, its area in columns 82-83", kNAQP, kCW,
     [](QsoRecord& q) { q.SetExchange("WMA"); }, Expected("20", '1', "599", " WMA", {{82, "MA"}})},
    {"NAQP: an area name of one character is padded with a blank", kNAQP, kCW,
     [](QsoRecord& q) { q.SetExchange("QQ"); }, Expected("20", '1', "599", " ", {{82, "Q "}})},
    {"Grid Loc: the name, and the grid", kGRIDLOC, kCW,
     [](QsoRecord& q) { q.SetName("JOE"); q.SetExchange("FN42"); }, Expected("20", '1', "599", " JOE", {{91, "FN42"}})},
    {"TOEC: the name, and the grid", kTOEC, kSSB, [](QsoRecord& q) { q.SetName("ANA"); q.SetExchange("JN18"); },
     Expected("20", '3', "   ", " ANA", {{91, "JN18"}})},
    {"YO DX: the exchange and the zone", kYODX, kCW, [](QsoRecord& q) { q.cqZone = 20; q.SetExchange("BU"); q.rstRcvd = 599; },
     Expected("20", '1', "599", " BU", {{15, "20"}})},
    {"Ten Ten: name and exchange, the member number in column 121", k1010, kSSB,
     [](QsoRecord& q) { q.SetName("BOB"); q.SetExchange("MA"); q.tenTenNumber = 12345; q.rstRcvd = 55; },
     Expected("20", '3', "59 ", " BOB MA", {{121, "12345"}})},
    {"Sprint: serial, name and exchange; the area", kSPRINT, kCW,
     [](QsoRecord& q) { q.serialRcvd = 5; q.SetName("ANN"); q.SetExchange("ON"); },
     Expected("20", '1', "599", " 5 ANN ON", {{82, "ON"}})},
    {"ARCI: member number and exchange; the area", kARCI, kCW,
     [](QsoRecord& q) { q.arciNumber = 1234; q.SetExchange("MA"); }, Expected("20", '1', "   ", " 1234 MA", {{82, "MA"}})},
    {"IOTA: the reference from column 84, over columns 89 and 90 when long", kIOTA, kSSB,
     [](QsoRecord& q) { q.serialRcvd = 3; q.SetExchange("EU-005"); q.rstRcvd = 59; },
     Expected("20", '3', "59 ", " 3 EU-005", {{84, "EU-005"}})},
    {"Internet Sprint: serial, name and exchange, no area", kINTSPR, kCW,
     [](QsoRecord& q) { q.serialRcvd = 9; q.SetName("SUE"); q.SetExchange("MA"); }, Expected("20", '1', "599", " 9 SUE MA")},
    {"Helvetia: serial and QTH", kHELV, kCW, [](QsoRecord& q) { q.serialRcvd = 10; q.SetQth("ZH"); q.rstRcvd = 599; },
     Expected("20", '1', "599", " 10 ZH")},
    {"WAG without a serial: the QTH alone", kWAG, kCW, [](QsoRecord& q) { q.SetQth("B36"); q.rstRcvd = 599; },
     Expected("20", '1', "599", " B36")},
    {"RAC with a serial", kRAC, kSSB, [](QsoRecord& q) { q.serialRcvd = 5; q.SetQth("ON"); q.rstRcvd = 59; },
     Expected("20", '3', "59 ", " 5 ON")},
    {"any other contest: the exchange", kIARU, kCW, [](QsoRecord& q) { q.SetExchange("28"); q.rstRcvd = 599; },
     Expected("20", '1', "599", " 28")},
};

TEST(SdfFile, WritesTheWholeRecordOfEveryContestFamily) {
  for (const SdCase& c : kFamilies) {
    QsoRecord q = BaseQso(c.mode);
    // Runs after BaseQso, so a row can replace its defaults: the VHF row sets band 12, and its
    // expected band columns change from "20" to " 2".
    c.fill(q);
    Written w = WriteSd(c.contest, q);
    EXPECT_EQ(w.result, 1) << c.what;
    EXPECT_EQ(w.bytes, c.expected) << c.what;
  }
}

// The received report in columns 31-33, whole: a report of three digits
// on phone or RTTY too (599); blank where the log has none (no usual
// report stands in), the usual one where the contest's exchange has no
// report. A report the columns cannot hold (four
// digits, a dB report) or that the reader found invalid leaves them blank
// and is named.
TEST(SdfFile, ReceivedReportIsWholeOrBlankAndNamed) {
  struct Case {
    ContestId contest;
    ModeNumber mode;
    int16_t rstRcvd;
    bool invalid;
    std::string_view columns31to33;
    std::string_view lost;
  } const cases[] = {
      {kCQWW, kCW, 579, false, "579", ""},  {kCQWW, kSSB, 59, false, "59 ", ""}, {kCQWW, kSSB, 0, false, "   ", ""},
      {kCQWW, kCW, 59, false, "59 ", ""},   {kCQWW, kCW, 0, false, "   ", ""},   {kCQWW, kSSB, 599, false, "599", ""},
      {kCQWW, kRTTY, 599, false, "599", ""}, {kSS, kCW, 579, false, "599", ""},   {kNAQP, kSSB, 57, false, "59 ", ""},
      {kCQWW, kCW, 5999, false, "   ", "Not written to SD: RST_RCVD 1"},
      {kCQWW, kRTTY, -11, false, "   ", "Not written to SD: RST_RCVD 1"},
      {kCQWW, kCW, 0, true, "   ", "Not written to SD: RST_RCVD 1"},
  };
  for (const Case& c : cases) {
    QsoRecord q = BaseQso(c.mode);
    q.rstRcvd = c.rstRcvd;
    if (c.invalid) q.MarkInvalid(kValueReport);
    Written w = WriteSd(c.contest, q);
    ASSERT_EQ(w.bytes.size(), 129u);
    EXPECT_EQ(w.bytes.substr(31, 3), c.columns31to33) << int(c.contest) << " mode " << int(c.mode) << " " << c.rstRcvd;
    EXPECT_EQ(w.lost, c.lost) << c.rstRcvd;
    EXPECT_EQ(w.bytes.find('\0'), std::string::npos);
  }
}

TEST(SdfFile, ExchangeTextStartsWithTheCommentAndStopsAtColumn67) {
  QsoRecord q = BaseQso(kCW);
  q.serialRcvd = 123;
  q.precedence = 'A';
  q.check = 72;
  q.SetSection("EMA");
  EXPECT_EQ(WriteSd(kSS, q, "-cSS -n \"CLUB\" ").bytes,
            Expected("20", '1', "599", "CLUB 123A 72 EMA", {{82, "MA"}}));

  // 39 characters of comment: the text is cut to its 30 columns.
  const std::string longComment(39, 'C');
  EXPECT_EQ(WriteSd(kSS, q, ("-cSS -n \"" + longComment + "\" ").c_str()).bytes,
            Expected("20", '1', "599", std::string(30, 'C'), {{82, "MA"}}));

  // Control characters a field brought along do not reach the text record.
  QsoRecord other = BaseQso(kCW);
  other.SetExchange("A\tB\r\n");
  EXPECT_EQ(WriteSd(kIARU, other).bytes, Expected("20", '1', "   ", " A B"));
}

// Band 0 is not a refusal: it is written with two blank band columns. Bands 11, 13, 14 and 30, and
// the modes kGTOR and kPACTOR on a band that is otherwise accepted, give result 0.
TEST(SdfFile, BandsAndModesWithoutCodeAreRefusedAndNothingIsWritten) {
  struct Case {
    BandNumber band;
    ModeNumber mode;
    int result;
    std::string_view bandColumns;  // columns 17-18 when written
    char modeColumn;
  } const cases[] = {
      {12, kCW, 1, " 2", '1'},  {10, kSSB, 1, " 6", '3'}, {0, kCW, 1, "  ", '1'}, {5, kGTOR, 0, "", ' '},
      {5, kPACTOR, 0, "", ' '}, {11, kCW, 0, "", ' '},  {13, kCW, 0, "", ' '},  {14, kSSB, 0, "", ' '},
      {30, kCW, 0, "", ' '},
  };
  for (const Case& c : cases) {
    QsoRecord q = BaseQso(c.mode);
    q.band = c.band;
    Written w = WriteSd(kDXPED, q);
    EXPECT_EQ(w.result, c.result) << "band " << int(c.band);
    if (c.result == 0) {
      EXPECT_EQ(w.bytes, "") << "band " << int(c.band);
      // A refused QSO leaves no record to inspect, and the ASSERT below would stop the test before
      // the remaining rows.
      continue;
    }
    ASSERT_EQ(w.bytes.size(), 129u);
    EXPECT_EQ(w.bytes.substr(17, 2), c.bandColumns) << "band " << int(c.band);
    EXPECT_EQ(w.bytes[19], c.modeColumn) << "mode " << int(c.mode);
  }
}

// Every field full to its limit, in every contest: the record keeps its 127
// columns, its fixed flags and its line end. A call of 15 characters fills
// its columns; one of 16 would be cut to another call, and the QSO is
// refused.
TEST(SdfFile, FullFieldsStayWithinTheirColumns) {
  QsoRecord q = BaseQso(kCW);
  q.SetCallText("ABCDEFGHIJKLMNOP");
  for (int contest = 0; contest <= kContestCount; ++contest) {
    const Written w = WriteSd(static_cast<ContestId>(contest), q);
    EXPECT_EQ(w.result, 0) << contest;
    EXPECT_EQ(w.bytes, "") << contest;
  }
  q.SetCallText("ABCDEFGHIJKLMNO");
  q.SetExchange(std::string(399, 'X').c_str());
  q.SetName(std::string(15, 'N').c_str());
  q.SetQth(std::string(30, 'Q').c_str());
  q.SetSection("SSSS");
  q.serialRcvd = -32768;
  q.tenTenNumber = -32768;
  q.arciNumber = 32767;
  q.rstRcvd = -32768;
  q.cqZone = 255;
  q.precedence = 0;
  q.check = 0;
  const std::string options = "-cSS -n \"" + std::string(39, 'C') + "\" ";
  for (int contest = 0; contest <= kContestCount; ++contest) {
    const std::string r = WriteSd(static_cast<ContestId>(contest), q, options.c_str()).bytes;
    ASSERT_EQ(r.size(), 129u) << contest;
    EXPECT_EQ(r.substr(0, 15), "ABCDEFGHIJKLMNO") << contest;
    EXPECT_EQ(r.substr(38, 30), std::string(30, 'C')) << contest;
    EXPECT_EQ(r.substr(68, 2), "YY") << contest;
    EXPECT_EQ(r.substr(72, 4), "NNNN") << contest;
    EXPECT_EQ(r.substr(127), "\r\n") << contest;
    EXPECT_EQ(r.find('\0'), std::string::npos) << contest;
  }
}

// Sweepstakes from a CT 8 log, with the "-n" comment and the area codes
// from stsec.dat, compared as whole files.
TEST(SdfFileRun, ConvertsACt8SweepstakesLog) {
  TempDir dir;
  WriteFile(dir / "stsec.dat", std::string(kAreaFixture));
  Ct8Header h;
  h.contestCode = 7;  // SS
  Ct8Record a;
  a.call = "K1ABC";
  a.exchange = "EMA";
  a.band = 4;  // 20 m
  a.mode = 1;
  a.precedenceBits = 0x04;  // A
  a.word28 = 123;
  a.byte46 = 72;
  a.time = Ct8Time(2024, 11, 2, 21, 5);
  // Copying and then changing each field that reaches the record gives the second line its own
  // values: mode 2 yields '3' and "59 ", and 7, 0x40 and 99 yield "7B 99". ORG has no area, so
  // columns 82-83 stay blank.
  Ct8Record b = a;
  b.call = "W9XYZ/7";
  b.exchange = "ORG";  // no area listed
  b.band = 3;          // 40 m
  b.mode = 2;
  b.precedenceBits = 0x40;  // B
  b.word28 = 7;
  b.byte46 = 99;
  b.time = Ct8Time(2024, 11, 3, 2, 59);
  WriteFile(dir / "ss.bin", BuildCt8Log(h, {a, b}));

  // The inner quotes are part of the argument, as in the option string of the direct test, and do
  // not appear in the record.
  RunResult run = RunTarvune(dir, {"ss.bin", "ss.sdf", "-cSS", "-n", "\"K1XX\""});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed 2 QSO's\n\r");
  const std::string expected =
      Record({{0, "K1ABC"}, {17, "20"}, {19, "1"}, {20, "N"}, {21, "2411022105"}, {31, "599"}, {34, "599"}, {37, "N"},
              {38, "K1XX 123A 72 EMA"}, {68, "Y"}, {69, "Y"}, {72, "NNNN"}, {82, "MA"}, {89, "B1"}}) +
      Record({{0, "W9XYZ/7"}, {17, "40"}, {19, "3"}, {20, "N"}, {21, "2411030259"}, {31, "59 "}, {34, "59 "}, {37, "N"},
              {38, "K1XX 7B 99 ORG"}, {68, "N"}, {69, "Y"}, {72, "NNNN"}, {89, "B1"}});
  EXPECT_EQ(ReadFile(dir / "ss.sdf"), expected);
}

// A QSO on a band the SD file cannot hold is left out, and the run says so
// and ends with a failure status.
TEST(SdfFileRun, ReportsTheQsosItCannotHold) {
  TempDir dir;
  Ct8Header h;
  h.contestCode = 8;  // VHF QSO party
  Ct8Record two;
  two.call = "K1ABC";
  two.exchange = "FN42";
  two.band = 2;  // 2 m
  two.mode = 5;
  two.time = Ct8Time(2024, 6, 8, 18, 0);
  Ct8Record seventy = two;
  seventy.call = "W1AW";
  seventy.band = 4;  // 70 cm
  WriteFile(dir / "vhf.bin", BuildCt8Log(h, {two, seventy, two}));

  RunResult run = RunTarvune(dir, {"vhf.bin", "vhf.sdf"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, std::string(kBanner) +
                            "Conversion Complete!\n\rProcessed 3 QSO's\n\r"
                            "Skipped 1 QSO's not supported by output file\n\r");
  const std::string written = Record({{0, "K1ABC"}, {17, " 2"}, {19, "3"}, {20, "N"}, {21, "2406081800"},
                                      {34, "59 "}, {37, "N"}, {38, " "}, {68, "N"}, {69, "Y"}, {72, "NNNN"}, {89, "B1"},
                                      {91, "FN42"}});
  EXPECT_EQ(ReadFile(dir / "vhf.sdf"), written + written);
}

}  // namespace
