// Cabrillo logs keep what they say: every header tag and every column of
// every QSO and X-QSO line read into the header's tags and the records'
// fields, and written back as read into Cabrillo 3.0, for each contest the
// layouts know, a contest they do not, and a log that names none; 2.0 logs
// come out as 3.0 (the CATEGORY line as its tags). Records of other logs
// that have fields (ADIF) are written from them, and what the line has no
// place for is counted.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/cabrillo/cab3_file.h"
#include "formats/cabrillo/cab_reader.h"
#include "formats/cabrillo/cab_template.h"
#include "lotw/lotw_check.h"
#include "test_util.h"

using namespace tarvune;
using testutil::Exists;
using testutil::ReadFile;
using testutil::RunResult;
using testutil::RunTarvune;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

const std::string kCreatedBy = std::string("CREATED-BY: ") + std::string(kCabCreatedBy);

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

std::vector<std::string> Split(const std::string& words) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < words.size()) {
    const std::size_t j = words.find(' ', i);
    out.push_back(words.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

// One column of a layout as the line shows it.
struct Width {
  int width;
  bool right = false;
};

// A contest's QSO line: the CONTEST value, the LOCATION (which side of a
// two-sided contest), the call width, the exchange columns, and a sent and a
// received exchange of each of the two lines (the words of each column; in
// the generic layout the last column takes the rest).
struct ContestCase {
  std::string contest;
  std::string location;
  int callWidth;
  std::vector<Width> columns;
  std::string sent1, rcvd1, sent2, rcvd2;
  std::string frequency1 = "3525", frequency2 = "3525.50";
  std::string mode = "CW";
};

std::string Pad(const std::string& v, int width, bool right) {
  const std::string fill(v.size() < static_cast<std::size_t>(width) ? width - v.size() : 0, ' ');
  return right ? fill + v : v + fill;
}

// A side of the line as this program aligns it.
std::string Side(const ContestCase& c, const std::string& call, const std::string& words) {
  std::vector<std::string> w = Split(words);
  // The generic layout's last column holds the rest of the words.
  while (w.size() > c.columns.size()) {
    w[w.size() - 2] += " " + w.back();
    w.pop_back();
  }
  std::string s = Pad(call, c.callWidth, false);
  for (std::size_t i = 0; i < c.columns.size(); ++i) s += " " + Pad(w[i], c.columns[i].width, c.columns[i].right);
  return s;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct QsoLine {
  std::string tag, frequency, mode, time, call, sent, rcvd, transmitter;
};

std::vector<QsoLine> QsoLines(const ContestCase& c) {
  return {{"QSO", c.frequency1, c.mode, "0001", "W1AW", c.sent1, c.rcvd1, "0"},
          {"X-QSO", c.frequency2, c.mode, "0002", "DL1AAA", c.sent2, c.rcvd2, "1"},
          {"QSO", c.frequency1, c.mode, "1359", "JA1XYZ", c.sent1, c.rcvd2, "1"}};
}

// The lines as another program wrote them: single blanks, tabs in one.
std::string InputLine(const QsoLine& l, std::size_t index) {
  const std::string sep = index == 2 ? "\t" : " ";
  std::string s = l.tag + ": " + l.frequency + sep + l.mode + sep + "2024-03-30" + sep + l.time + sep + "K1ABC";
  for (const std::string& w : Split(l.sent)) s += sep + w;
  s += sep + l.call;
  for (const std::string& w : Split(l.rcvd)) s += sep + w;
  return s + sep + l.transmitter;
}

std::string OutputLine(const ContestCase& c, const QsoLine& l) {
  return Trimmed(l.tag + ": " + Pad(l.frequency, 5, true) + " " + l.mode + " 2024-03-30 " + l.time + " " +
                 Side(c, "K1ABC", l.sent) + " " + Side(c, l.call, l.rcvd) + " " + l.transmitter);
}

const std::vector<ContestCase>& Contests() {
  const Width rst{3}, six{6};
  static const std::vector<ContestCase> cases = {
      {"ARRL-SS-CW", "CT", 10, {{4, true}, {1}, {2}, {3}}, "045 A 72 CT", "012 B 99 EMA", "046 A 72 CT", "7 Q 05 WWA"},
      {"ARRL-DX-CW", "CT", 13, {rst, six}, "599 CT", "599 KW", "599 CT", "579 100"},
      {"ARRL-DX-CW", "DX", 13, {rst, six}, "599 KW", "599 MA", "599 100", "599 ONT"},
      {"CQ-WW-CW", "DX", 13, {rst, six}, "599 05", "599 14", "599 05", "579 25"},
      {"CQ-WW-RTTY", "CT", 13, {rst, {2}, {3}}, "599 05 CT", "599 14 DX", "599 05 CT", "579 04 ON", "3585", "3585.1",
       "RY"},
      {"CQ-WPX-CW", "DX", 13, {rst, six}, "599 001", "599 0123", "599 002", "579 7"},
      {"IARU-HF", "CT", 13, {rst, six}, "599 08", "599 DARC", "599 08", "599 14"},
      {"ARRL-10", "CT", 13, {rst, six}, "599 CT", "599 045", "599 CT", "599 MA"},
      {"ARRL-160", "CT", 13, {rst, six}, "599 CT", "599 EMA", "599 CT", "599 ONS"},
      {"CQ-160-CW", "CT", 13, {rst, six}, "599 CT", "599 14", "599 CT", "599 MA"},
      {"ARRL-FD", "CT", 13, {{3}, {3}}, "2A CT", "10F EMA", "2A CT", "1D DX"},
      {"CA-QSO-PARTY", "CT", 10, {{4, true}, {4}}, "045 CT", "012 SCLA", "046 CT", "3 MARN"},
      {"DARC-WAEDC-CW", "CT", 13, {rst, six}, "599 001", "599 045", "599 002", "579 1234"},
      {"ARRL-VHF-JUN", "CT", 13, {six}, "FN31", "FN42AB", "FN31", "EM12", "144", "1.2G", "PH"},
      {"ARRL-VHF-JUN", "CT", 13, {six}, "FN31", "FN42AB", "FN31", "EM12", "144200", "50125.5", "FM"},  // kHz as written
      {"ALL-ASIAN-DX-CW", "CT", 13, {rst, six}, "599 45", "599 38", "599 45", "579 00"},
      {"NAQP-CW", "CT", 10, {{10}, {3}}, "PAT CT", "BRUCE CA", "PAT CT", "JO DL"},
      {"NA-SPRINT-CW", "CT", 10, {{4, true}, {10}, {3}}, "045 PAT CT", "012 TREE OR", "046 PAT CT", "1 JEFF TX"},
      {"JIDX-CW", "CT", 13, {rst, six}, "599 05", "599 10", "599 05", "599 13"},
      {"RSGB-IOTA", "CT", 13, {rst, {4, true}, six}, "599 001 NA-001", "599 045 EU-005", "599 002 NA-001",
       "579 0123 ---"},
      {"STEW-PERRY", "CT", 13, {rst, six}, "599 FN31", "599 EM12", "599 FN31", "579 IO91"},
      {"HELVETIA", "CT", 13, {rst, {4, true}, six}, "599 001 DX", "599 045 ZH", "599 002 DX", "579 1 BE"},
      // Known by name, with the generic layout; and a contest of no table.
      {"YO-DX-HF", "CT", 13, {rst, six}, "599 CT", "599 045", "599 CT", "599 YO"},
      {"XX-QSO-PARTY", "CT", 13, {rst, six}, "599 045 HART", "579 012 NEWI", "599 046 HART", "599 3 ESSX"},
  };
  return cases;
}

// Every tag Cabrillo 3.0 lists, some twice, and tags of no list.
std::vector<std::string> Tags3(const ContestCase& c, bool checklog) {
  return {"CONTEST: " + c.contest,
          "CALLSIGN: K1ABC",
          "LOCATION: " + c.location,
          checklog ? "CATEGORY-OPERATOR: CHECKLOG" : "CATEGORY-OPERATOR: MULTI-OP",
          "CATEGORY-ASSISTED: ASSISTED",
          "CATEGORY-BAND: 80M",
          "CATEGORY-MODE: CW",
          "CATEGORY-POWER: HIGH",
          "CATEGORY-STATION: EXPLORER",
          "CATEGORY-TIME: 8-HOURS",
          "CATEGORY-TRANSMITTER: TWO",
          "CATEGORY-OVERLAY: TB-WIRES",
          "CERTIFICATE: NO",
          "CLAIMED-SCORE: 123456",
          "CLUB: Yankee Clipper Contest Club",
          "EMAIL: k1abc@example.org",
          "GRID-LOCATOR: FN31PR",
          "NAME: Pat Q. Doe-Smith",
          "ADDRESS: 12 Main St",
          "ADDRESS: Apt 4",
          "ADDRESS-CITY: Hartford",
          "ADDRESS-STATE-PROVINCE: CT",
          "ADDRESS-POSTALCODE: 06101",
          "ADDRESS-COUNTRY: USA",
          "OPERATORS: K1ABC W1XYZ",
          "OPERATORS: @K1ZZZ",
          "OFFTIME: 2024-03-30 0300 2024-03-30 0400",
          "SOAPBOX: Great conditions on 80m,",
          "SOAPBOX: thanks for the QSOs!",
          "X-TEAM: first team",
          "DEBUG: 1",
          "NEW-TAG: a value no list has"};
}

// The same entry in a 2.0 log: the CATEGORY line and ARRL-SECTION.
std::vector<std::string> Tags2(const ContestCase& c, bool checklog) {
  return {"ARRL-SECTION: " + c.location,
          "CONTEST: " + c.contest,
          "CALLSIGN: K1ABC",
          checklog ? "CATEGORY: CHECKLOG ALL LOW" : "CATEGORY: MULTI-TWO 80M HIGH CW",
          "CATEGORY-OVERLAY: ROOKIE",
          "CLAIMED-SCORE: 123456",
          "CLUB: Yankee Clipper Contest Club",
          "NAME: Pat Doe",
          "ADDRESS: 12 Main St",
          "ADDRESS: Hartford, CT 06101",
          "OPERATORS: K1ABC W1XYZ",
          "SOAPBOX: Great conditions"};
}

std::vector<std::string> Tags2As3(const ContestCase& c, bool checklog) {
  std::vector<std::string> tags = {"LOCATION: " + c.location, "CONTEST: " + c.contest, "CALLSIGN: K1ABC"};
  const std::vector<std::string> category =
      checklog ? std::vector<std::string>{"CATEGORY-OPERATOR: CHECKLOG", "CATEGORY-BAND: ALL", "CATEGORY-POWER: LOW"}
               : std::vector<std::string>{"CATEGORY-OPERATOR: MULTI-OP", "CATEGORY-BAND: 80M", "CATEGORY-POWER: HIGH",
                                          "CATEGORY-MODE: CW", "CATEGORY-TRANSMITTER: TWO"};
  tags.insert(tags.end(), category.begin(), category.end());
  const std::vector<std::string> rest = Tags2(c, checklog);
  tags.insert(tags.end(), rest.begin() + 4, rest.end());
  return tags;
}

// The log of a case in the version, and what the 3.0 writer makes of it.
struct Fixture {
  std::string input, expected;
};

Fixture Build(const ContestCase& c, int version, bool checklog) {
  std::vector<std::string> in = {version == 3 ? "START-OF-LOG: 3.0" : "START-OF-LOG: 2.0", "CREATED-BY: Other Logger 4.2"};
  std::vector<std::string> out = {"START-OF-LOG: 3.0", kCreatedBy};
  const std::vector<std::string> tags = version == 3 ? Tags3(c, checklog) : Tags2(c, checklog);
  const std::vector<std::string> tagsOut = version == 3 ? tags : Tags2As3(c, checklog);
  in.insert(in.end(), tags.begin(), tags.end());
  out.insert(out.end(), tagsOut.begin(), tagsOut.end());
  const std::vector<QsoLine> lines = QsoLines(c);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    in.push_back(InputLine(lines[i], i));
    out.push_back(OutputLine(c, lines[i]));
  }
  in.push_back("END-OF-LOG:");
  out.push_back("END-OF-LOG:");
  return {Lines(in), Lines(out)};
}

}  // namespace

// Cabrillo (3.0 and 2.0) into Cabrillo 3.0, end to end, whole files: every
// tag as read, each column's text (serials "045", the transmitter column,
// X-QSO, kHz decimals), for every contest the layouts know and two they do
// not; the output read and written again is the same file.
TEST(CabFields, CabrilloToCabrillo3KeepsEveryTagAndColumn) {
  int n = 0;
  for (const ContestCase& c : Contests()) {
    for (int version : {3, 2}) {
      const bool checklog = n++ % 2 == 1;
      SCOPED_TRACE(c.contest + " " + c.location + " version " + std::to_string(version));
      const Fixture f = Build(c, version, checklog);
      TempDir dir;
      WriteFile(dir / "in.log", f.input);
      const RunResult r = RunTarvune(dir, {"in.log", "out.cbr"});
      EXPECT_EQ(r.status, 0) << r.output;
      const std::string out = Exists(dir / "out.cbr") ? ReadFile(dir / "out.cbr") : "<no file>";
      EXPECT_EQ(out, f.expected);
      const RunResult again = RunTarvune(dir, {"out.cbr", "again.cbr"});
      EXPECT_EQ(again.status, 0) << again.output;
      EXPECT_EQ(Exists(dir / "again.cbr") ? ReadFile(dir / "again.cbr") : "", out);
      EXPECT_EQ(r.output.find("Not written"), std::string::npos) << r.output;
    }
  }
}

// LoTW takes the QSO lines of the logs written again (and passes over the
// X-QSO line), with the calls, bands and modes of the input, for the
// contests it knows.
TEST(CabFields, LotwTakesTheLogsWrittenAgain) {
  LotwAvailableOrSkip();
  int checked = 0;
  for (const ContestCase& c : Contests()) {
    // LoTW takes no kHz from 30 MHz up (the band code only): the log keeps
    // them as written all the same.
    if (c.contest == "XX-QSO-PARTY" || c.frequency1 == "144200") continue;
    SCOPED_TRACE(c.contest + " " + c.location);
    TempDir dir;
    WriteFile(dir / "in.log", Build(c, 3, false).input);
    ASSERT_EQ(RunTarvune(dir, {"in.log", "out.cbr"}).status, 0);
    const LotwResult r = LotwValidate(LotwKind::kCabrillo, dir / "out.cbr");
    ASSERT_TRUE(r.ran) << r.error;
    if (!r.error.empty() || !r.contestKnown) continue;  // a contest LoTW's list lacks
    ++checked;
    EXPECT_EQ(r.accepted, 2) << r.Rejections() << r.output;
    EXPECT_EQ(r.AcceptedContacts(), (std::vector<std::string>{"JA1XYZ 20240330 1359", "W1AW 20240330 0001"}));
  }
  EXPECT_GE(checked, 10);
}

namespace {

// A Cabrillo log read by the format class: its header and records.
struct ReadLog {
  LogHeader header;
  std::vector<FieldList> records;
  bool ok = false;
};

ReadLog ReadCabrillo(const std::string& path) {
  ReadLog log;
  CabReader reader;
  if (!reader.Open(path.c_str(), kInputMode)) return log;
  auto q = std::make_unique<QsoRecord>();
  while (reader.ReadQso(*q)) log.records.push_back(q->fields);
  log.ok = reader.AtEnd();
  log.header = reader.header;
  reader.Close();
  return log;
}

std::string Show(const FieldList& fields) {
  std::string s;
  for (const FieldList::Field f : fields) s += std::string(f.name) + "=" + std::string(f.value) + " ";
  return s;
}

}  // namespace

// What the reader puts into the fields, under ADIF names with the text as
// written, and the header's tags; a log without CONTEST (a general log,
// contest 0) and one of an unknown contest, written again by the class.
TEST(CabFields, ReaderFieldsAndTags) {
  TempDir dir;
  WriteFile(dir / "in.cbr",
            Lines({"START-OF-LOG: 2.0", "CALLSIGN: K1ABC", "CATEGORY: SINGLE-OP-QRP-PORTABLE ALL", "SOAPBOX: one",
                   "SOAPBOX:", "SOAPBOX: three", "QSO: 14025.50 PH 2024-03-30 0001 K1ABC 59 045 W1AW 57 0123 1",
                   "X-QSO: 14000 DG 2024-03-30 0002 K1ABC 599 046 HART DL1AAA 599 7 ESSX",
                   "QSO: 50 FM 2024-03-30 0003 K1ABC CT W1AW MA", "QSO: 136 CW 2024-03-30 959 K1ABC 599 01 W1AW 599 02",
                   "END-OF-LOG:"}));
  const ReadLog log = ReadCabrillo(dir / "in.cbr");
  ASSERT_TRUE(log.ok);
  EXPECT_EQ(log.header.contest, kNoContest);
  EXPECT_EQ(Show(log.header.cabrilloTags),
            "START-OF-LOG=2.0 CALLSIGN=K1ABC CATEGORY-OPERATOR=SINGLE-OP CATEGORY-BAND=ALL CATEGORY-POWER=QRP "
            "CATEGORY-STATION=PORTABLE SOAPBOX=one SOAPBOX= SOAPBOX=three ");
  ASSERT_EQ(log.records.size(), 4u);
  const char* const expected[] = {
      "QSO_DATE=20240330 TIME_ON=0001 FREQ=14.02550 BAND=20m MODE=SSB STATION_CALLSIGN=K1ABC RST_SENT=59 STX=045 "
      "CALL=W1AW RST_RCVD=57 SRX=0123 APP_TARVUNE_TX=1 ",
      "QSO_DATE=20240330 TIME_ON=0002 FREQ=14.000 BAND=20m MODE=DATA STATION_CALLSIGN=K1ABC RST_SENT=599 "
      "STX_STRING=046 HART CALL=DL1AAA RST_RCVD=599 SRX_STRING=7 ESSX APP_TARVUNE_XQSO=Y ",
      "QSO_DATE=20240330 TIME_ON=0003 BAND=6m MODE=FM STATION_CALLSIGN=K1ABC STX_STRING=CT CALL=W1AW SRX_STRING=MA ",
      // A time of three digits is none (01:23 or 12:3x?): kept as written.
      "QSO_DATE=20240330 TIME_ON=959 FREQ=0.136 BAND=2190m MODE=CW STATION_CALLSIGN=K1ABC RST_SENT=599 STX=01 "
      "CALL=W1AW RST_RCVD=599 SRX=02 ",
  };
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(Show(log.records[i]), expected[i]) << i;

  // Written by the class (the run asks for a contest first): the general
  // log is taken whole, and read back gives the same fields.
  Cab3File out;
  ASSERT_TRUE(out.Open((dir / "out.cbr").c_str(), kOutputMode));
  EXPECT_FALSE(out.TakesContest(kNoContest));  // no header yet: no tags to write it from
  ASSERT_TRUE(out.WriteHeader(log.header));
  EXPECT_TRUE(out.TakesContest(kNoContest));
  {
    CabReader reader;
    ASSERT_TRUE(reader.Open((dir / "in.cbr").c_str(), kInputMode));
    auto q = std::make_unique<QsoRecord>();
    // The QSO whose time is none is written with its time as the line had it.
    while (reader.ReadQso(*q)) EXPECT_EQ(out.WriteQso(*q), 1) << q->call;
  }
  out.Close();
  EXPECT_TRUE(out.fieldReport.Empty());
  EXPECT_EQ(ReadFile(dir / "out.cbr"),
            Lines({"START-OF-LOG: 3.0", kCreatedBy, "CALLSIGN: K1ABC", "CATEGORY-OPERATOR: SINGLE-OP",
                   "CATEGORY-BAND: ALL", "CATEGORY-POWER: QRP", "CATEGORY-STATION: PORTABLE", "SOAPBOX: one",
                   "SOAPBOX:", "SOAPBOX: three",
                   "QSO: 14025.50 PH 2024-03-30 0001 K1ABC         59  045    W1AW          57  0123   1",
                   "X-QSO: 14000 DG 2024-03-30 0002 K1ABC         599 046 HART DL1AAA        599 7 ESSX",
                   "QSO:    50 FM 2024-03-30 0003 K1ABC             CT     W1AW              MA",
                   "QSO:   136 CW 2024-03-30 959 K1ABC         599 01     W1AW          599 02", "END-OF-LOG:"}));
  const ReadLog back = ReadCabrillo(dir / "out.cbr");
  ASSERT_TRUE(back.ok);
  ASSERT_EQ(back.records.size(), 4u);
  for (std::size_t i = 0; i < back.records.size(); ++i) EXPECT_EQ(Show(back.records[i]), Show(log.records[i])) << i;
}

// Lines read one after another, where the reader takes what it can from
// the line before: the same blanks in the same places with other text, the
// sent side's bytes in other places, words that cross or end on the
// 64-byte marks of the line (the line after "QSO:"), tabs, a sent side
// that changes, and lines of another shape between.
TEST(CabFields, LinesAfterLinesOfTheSameLayout) {
  struct Case {
    std::string line;      // after "QSO:"
    std::string expected;  // the record's fields
  };
  auto fields = [](std::string time, std::string sent, std::string rstSent, std::string myZone, std::string call,
                   std::string rcvd, std::string zone) {
    return "QSO_DATE=20241123 TIME_ON=" + time + " FREQ=7.000 BAND=40m MODE=CW STATION_CALLSIGN=" + sent +
           " RST_SENT=" + rstSent + " MY_CQ_ZONE=" + myZone + " CALL=" + call + " RST_RCVD=" + rcvd + " CQZ=" + zone +
           " CONTEST_ID=CQ-WW-CW ";
  };
  const std::string pad(30, ' ');
  const Case cases[] = {
      {"  7000 CW 2024-11-23 0001 K1ABC         599 05     DL1AAA        599 14",
       fields("0001", "K1ABC", "599", "05", "DL1AAA", "599", "14")},
      // Every blank where the line before had one, every word other.
      {"  7000 CW 2024-11-23 0002 K1ABD         579 04     JA1BBB        589 25",
       fields("0002", "K1ABD", "579", "04", "JA1BBB", "589", "25")},
      // The sent side's bytes one place on; then back.
      {"  7000 CW 2024-11-23 0003  K1ABD         579 04    JA1BBB        589 25",
       fields("0003", "K1ABD", "579", "04", "JA1BBB", "589", "25")},
      {"  7000 CW 2024-11-23 0004 K1ABD         579 04     G3CCC         599 14",
       fields("0004", "K1ABD", "579", "04", "G3CCC", "599", "14")},
      // The same bytes in the sent columns, parted otherwise.
      {"  7000 CW 2024-11-23 0005 K1ABD         579 0 4    G3CCC         599 14 1", ""},
      {"  7000 CW 2024-11-23 0005 K1ABD         5790 4     G3CCC         599 14",
       fields("0005", "K1ABD", "5790", "4", "G3CCC", "599", "14")},
      // A word across byte 64; lines of 64 bytes, of 128, of 129; tabs.
      {"  7000 CW 2024-11-23 0006 K1ABD         579 04" + std::string(14, ' ') + "W1ABCDEFG 599 14",
       fields("0006", "K1ABD", "579", "04", "W1ABCDEFG", "599", "14")},
      {"  7000 CW 2024-11-23 0007 K1ABD 579 04 W1XYZ" + std::string(14, ' ') + "599 14",
       fields("0007", "K1ABD", "579", "04", "W1XYZ", "599", "14")},
      {"  7000 CW 2024-11-23 0008 K1ABD 579 04 W1XYZ" + pad + pad + std::string(18, ' ') + "599 14",
       fields("0008", "K1ABD", "579", "04", "W1XYZ", "599", "14")},
      {"  7000 CW 2024-11-23 0009 K1ABD 579 04 W1XYZ" + pad + pad + std::string(18, ' ') + "599 144",
       fields("0009", "K1ABD", "579", "04", "W1XYZ", "599", "144")},
      {"\t7000\tCW\t2024-11-23\t0010\tK1ABD\t579\t04\tW1XYZ\t599\t14",
       fields("0010", "K1ABD", "579", "04", "W1XYZ", "599", "14")},
      {"  7000 CW 2024-11-23 0011 K1ABD         579 04     W1XYZ         599 3",
       fields("0011", "K1ABD", "579", "04", "W1XYZ", "599", "3")},
      // Another sent call of the same length in the same place.
      {"  7000 CW 2024-11-23 0012 K1ABE         579 04     W1XYZ         599 3",
       fields("0012", "K1ABE", "579", "04", "W1XYZ", "599", "3")},
  };
  std::vector<std::string> lines = {"START-OF-LOG: 3.0", "CALLSIGN: K1ABC", "CONTEST: CQ-WW-CW"};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    lines.push_back("QSO:" + c.line);
    // A line of another shape (a transmitter column and a word more) is
    // read as two halves.
    if (!c.expected.empty()) expected.push_back(c.expected);
  }
  lines.push_back("END-OF-LOG:");
  TempDir dir;
  WriteFile(dir / "in.cbr", Lines(lines));
  const ReadLog log = ReadCabrillo(dir / "in.cbr");
  ASSERT_TRUE(log.ok);
  ASSERT_EQ(log.records.size(), std::size(cases));
  for (std::size_t i = 0, e = 0; i < std::size(cases); ++i) {
    if (cases[i].expected.empty()) continue;
    EXPECT_EQ(Show(log.records[i]), expected[e++]) << i;
  }
}

// A general log without Cabrillo tags (an ADIF logbook) is no Cabrillo
// log: refused, with the contests that are.
TEST(CabFields, TakesContest) {
  Cab3File out;
  EXPECT_FALSE(out.TakesContest(kNoContest));
  EXPECT_TRUE(out.TakesContest(kCQWW));
  EXPECT_TRUE(out.TakesContest(kSS));
  EXPECT_FALSE(out.TakesContest(kQSO));  // a general QSO log with no Cabrillo name of its own
}

// out made as dir's "out.cbr", the header of K1ABC's CQ WW CW log (zone 5)
// written.
static void OpenCqwwOutput(const TempDir& dir, Cab3File& out) {
  ASSERT_TRUE(out.Open((dir / "out.cbr").c_str(), kOutputMode));
  LogHeader h{};
  std::strcpy(h.call, "K1ABC");
  h.contest = kCQWW;
  h.mode = kCW;
  h.zone = 5;
  ASSERT_TRUE(out.WriteHeader(h));
}

// Records of another log that carry fields (an ADIF logbook) are written
// from them: each field's text where the line has a place for it, the
// typed values where a field is missing, and a count of what the line has
// no place for or writes changed.
TEST(CabFields, AdifFieldsIntoCabrillo) {
  TempDir dir;
  Cab3File out;
  ASSERT_NO_FATAL_FAILURE(OpenCqwwOutput(dir, out));
  auto q = std::make_unique<QsoRecord>();
  struct Field {
    const char* name;
    const char* value;
  };
  auto record = [&](std::vector<Field> fields, uint32_t time, BandNumber band, uint8_t cqZone) {
    q->Clear();
    q->SetCallText("DL1XYZ");
    q->timeOn = time;
    q->band = band;
    q->mode = kCW;
    q->cqZone = cqZone;
    for (const Field& f : fields) q->fields.Add(f.name, f.value);
    return out.WriteQso(*q);
  };
  const uint32_t t = 1711843260;  // 2024-03-31 00:01:00
  EXPECT_TRUE(record({{"call", "DL1XYZ"}, {"qso_date", "20240331"}, {"time_on", "000130"}, {"freq", "14.0255"},
                      {"band", "20m"}, {"mode", "FT8"}, {"rst_sent", "+03"}, {"rst_rcvd", "-07"}, {"cqz", "14"},
                      {"COMMENT", "POTA K-8269"}, {"NOTES", "long notes"}, {"APP_OTHER_X", "1"}},
                     t, 5, 14));
  // No report and no zone among the fields: the typed values say them.
  EXPECT_TRUE(record({{"CALL", "DL1XYZ"}, {"FREQ", "144.174"}, {"MODE", "CW"}, {"NOTES", "x"}}, t + 60, 12, 25));
  out.Close();
  const std::string text = ReadFile(dir / "out.cbr");
  EXPECT_NE(text.find("QSO: 14025.5 DG 2024-03-31 0001 K1ABC         +03 05     DL1XYZ        -07 14\r\n"
                      "QSO:   144 CW 2024-03-31 0002 K1ABC         599 05     DL1XYZ        599 25\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(out.fieldReport.Line("Cabrillo"),
            "Not written to Cabrillo: COMMENT 1, NOTES 2, APP_OTHER_X 1; changed to fit: TIME_ON 1, MODE 1, FREQ 1");
}

// The records of one order of names are laid out once: each record of the
// order still takes its own values, one whose value cannot stand in its
// column as it is is written as the slots say (cut to its first word and
// counted, or refused), and a record of another order, or of the same names
// under the reader's order number, is laid out for its own positions.
TEST(CabFields, RecordsOfOneOrderOfNames) {
  TempDir dir;
  Cab3File out;
  ASSERT_NO_FATAL_FAILURE(OpenCqwwOutput(dir, out));
  auto q = std::make_unique<QsoRecord>();
  const uint32_t t = 1711843260;  // 2024-03-31 00:01:00
  int minute = 0;
  auto record = [&](std::vector<std::pair<const char*, const char*>> fields, uint64_t order = 0) {
    q->Clear();
    q->SetCallText("DL1XYZ");
    q->timeOn = t + 60 * minute++;
    q->band = 5;
    q->mode = kCW;
    q->cqZone = 14;
    for (const auto& [name, value] : fields) q->fields.Add(name, value);
    if (order != 0) q->fields.SetOrder(order);
    return out.WriteQso(*q);
  };
  auto inOrder = [](const char* call, const char* freq, const char* rcvd, const char* zone) {
    return std::vector<std::pair<const char*, const char*>>{{"CALL", call},    {"TIME_ON", "000100"}, {"FREQ", freq},
                                                            {"MODE", "CW"},    {"RST_SENT", "599"},   {"RST_RCVD", rcvd},
                                                            {"CQZ", zone},     {"COMMENT", "x"}};
  };
  EXPECT_EQ(record(inOrder("W1AW", "14.025", "579", "04")), 1);
  EXPECT_EQ(record(inOrder("W2AW", "14.025", "5 7", "04")), 1);  // no part of it: the mark for none
  EXPECT_EQ(record(inOrder("W3AW", "14.0265", "579", "")), 1);   // no zone: the placeholder
  EXPECT_EQ(record(inOrder("", "14.025", "579", "04")), 1);      // no call: the typed one
  EXPECT_EQ(record(inOrder("LZ1ABCDEFGHIJKLMN", "7.0011", "579", "15")), 1);
  EXPECT_EQ(record(inOrder("W4 AW", "14.025", "579", "04")), 0);  // a call with a blank: refused
  EXPECT_EQ(record(inOrder("W5AW", "14.025", "579", std::string(40, '3').c_str())), 1);
  // The same names in another order, and a record without FREQ and COMMENT.
  EXPECT_EQ(record({{"COMMENT", "y"}, {"CQZ", "31"}, {"RST_RCVD", "589"}, {"RST_SENT", "579"}, {"MODE", "FT8"},
                    {"FREQ", "21.200"}, {"TIME_ON", "000130"}, {"CALL", "W6AW"}}),
            1);
  EXPECT_EQ(record({{"CALL", "W7AW"}, {"MODE", "CW"}, {"RST_RCVD", "559"}, {"CQZ", "03"}}), 1);
  // Records a reader gave one order number.
  const uint64_t order = FieldList::NewOrder();
  EXPECT_EQ(record(inOrder("W8AW", "14.025", "579", "04"), order), 1);
  EXPECT_EQ(record(inOrder("W9AW", "14.030", "599", "05"), order), 1);
  out.Close();
  const std::string text = ReadFile(dir / "out.cbr");
  EXPECT_NE(text.find("QSO: 14025 CW 2024-03-31 0001 K1ABC         599 05     W1AW          579 04\r\n"
                      "QSO: 14025 CW 2024-03-31 0002 K1ABC         599 05     W2AW          ??? 04\r\n"
                      "QSO: 14026.5 CW 2024-03-31 0003 K1ABC         599 05     W3AW          579 ???\r\n"
                      "QSO: 14025 CW 2024-03-31 0004 K1ABC         599 05     DL1XYZ        579 04\r\n"
                      "QSO: 7001.1 CW 2024-03-31 0005 K1ABC         599 05     LZ1ABCDEFGHIJKLMN 579 15\r\n"
                      "QSO: 14025 CW 2024-03-31 0007 K1ABC         599 05     W5AW          579 " +
                          std::string(40, '3') +
                          "\r\n"
                          "QSO: 21200 DG 2024-03-31 0008 K1ABC         579 05     W6AW          589 31\r\n"
                          "QSO: 14000 CW 2024-03-31 0009 K1ABC         599 05     W7AW          559 03\r\n"
                          "QSO: 14025 CW 2024-03-31 0010 K1ABC         599 05     W8AW          579 04\r\n"
                          "QSO: 14030 CW 2024-03-31 0011 K1ABC         599 05     W9AW          599 05\r\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(out.fieldReport.Line("Cabrillo"),
            "Not written to Cabrillo: COMMENT 9, RST_RCVD 1; changed to fit: TIME_ON 1, MODE 1");
}

// Cabrillo to ADIF to Cabrillo gives the log back: the ADIF carries each
// column in its field and the header's tags, and the Cabrillo written from
// that ADIF is the one written from the Cabrillo log itself, for a contest
// of each kind of layout, one the tables do not know, and a 2.0 log.
// (Needs the ADIF reader and writer that carry the fields and tags.)
TEST(CabFields, CabrilloAdifCabrilloGivesTheLogBack) {
  int n = 0;
  for (const ContestCase& c : Contests()) {
    if (n++ % 3 != 0 && c.contest != "XX-QSO-PARTY" && c.contest != "ARRL-SS-CW") continue;
    for (int version : {3, 2}) {
      SCOPED_TRACE(c.contest + " " + c.location + " version " + std::to_string(version));
      const Fixture f = Build(c, version, n % 2 == 0);
      TempDir dir;
      WriteFile(dir / "in.log", f.input);
      const RunResult direct = RunTarvune(dir, {"in.log", "direct.cbr"});
      ASSERT_EQ(direct.status, 0) << direct.output;
      const RunResult toAdif = RunTarvune(dir, {"in.log", "mid.adi"});
      ASSERT_EQ(toAdif.status, 0) << toAdif.output;
      const RunResult back = RunTarvune(dir, {"mid.adi", "back.cbr"});
      EXPECT_EQ(back.status, 0) << back.output;
      EXPECT_EQ(Exists(dir / "back.cbr") ? ReadFile(dir / "back.cbr") : "<no file>", ReadFile(dir / "direct.cbr"))
          << ReadFile(dir / "mid.adi");
    }
  }
}

namespace {

// A log of a contest whose stations send different numbers of words: its
// CONTEST, the log's call, and each QSO line (after "QSO: ") with the
// fields the reader makes of it (without QSO_DATE, FREQ, BAND, MODE and
// CONTEST_ID, the same on every line).
struct SidesCase {
  std::string contest, call;
  std::vector<std::pair<std::string, std::string>> lines;
};

std::string SidesLog(const SidesCase& c) {
  std::vector<std::string> lines = {"START-OF-LOG: 3.0", "CONTEST: " + c.contest, "CALLSIGN: " + c.call};
  for (const auto& [line, fields] : c.lines) lines.push_back("QSO: " + line);
  lines.push_back("END-OF-LOG:");
  return Lines(lines);
}

const std::vector<SidesCase>& SidesCases() {
  static const std::vector<SidesCase> cases = {
      // An island station sends its reference; a station not on an island
      // sends none.
      {"RSGB-IOTA",
       "GM3ABC",
       {{"14025 CW 2024-07-27 1200 GM3ABC 599 1 EU005 DL1ABC 599 5",
         "TIME_ON=1200 STATION_CALLSIGN=GM3ABC RST_SENT=599 STX=1 STX_STRING=EU005 CALL=DL1ABC RST_RCVD=599 SRX=5 "},
        {"14025 CW 2024-07-27 1201 GM3ABC 599 2 EU005 GM4XYZ 599 7 EU008",
         "TIME_ON=1201 STATION_CALLSIGN=GM3ABC RST_SENT=599 STX=2 STX_STRING=EU005 CALL=GM4XYZ RST_RCVD=599 SRX=7 "
         "SRX_STRING=EU008 "},
        {"14025 CW 2024-07-27 1202 GM3ABC 599 3 EU005 DL2ABC 599 12",
         "TIME_ON=1202 STATION_CALLSIGN=GM3ABC RST_SENT=599 STX=3 STX_STRING=EU005 CALL=DL2ABC RST_RCVD=599 SRX=12 "}}},
      {"RSGB-IOTA",
       "DL1ABC",
       {{"14025 CW 2024-07-27 1200 DL1ABC 599 5 GM3ABC 599 1 EU005",
         "TIME_ON=1200 STATION_CALLSIGN=DL1ABC RST_SENT=599 STX=5 CALL=GM3ABC RST_RCVD=599 SRX=1 SRX_STRING=EU005 "},
        {"14025 CW 2024-07-27 1201 DL1ABC 599 6 DL2ABC 599 9",
         "TIME_ON=1201 STATION_CALLSIGN=DL1ABC RST_SENT=599 STX=6 CALL=DL2ABC RST_RCVD=599 SRX=9 "},
        // A transmitter column after an island's reference.
        {"14025 CW 2024-07-27 1202 DL1ABC 599 7 GM4XYZ 599 7 EU008 1",
         "TIME_ON=1202 STATION_CALLSIGN=DL1ABC RST_SENT=599 STX=7 CALL=GM4XYZ RST_RCVD=599 SRX=7 SRX_STRING=EU008 "
         "APP_TARVUNE_TX=1 "},
        // The line this program writes, a placeholder where nothing is sent.
        {"14025 CW 2024-07-27 1203 DL1ABC        599    8 ???    GM4XYZ        599    8 EU008",
         "TIME_ON=1203 STATION_CALLSIGN=DL1ABC RST_SENT=599 STX=8 CALL=GM4XYZ RST_RCVD=599 SRX=8 SRX_STRING=EU008 "}}},
      // Only W/VE stations send a state or province.
      {"CQ-WW-RTTY",
       "DL1ABC",
       {{"14080 RY 2024-09-28 0000 DL1ABC 599 14 K1ABC 599 05 MA",
         "TIME_ON=0000 STATION_CALLSIGN=DL1ABC RST_SENT=599 MY_CQ_ZONE=14 CALL=K1ABC RST_RCVD=599 CQZ=05 STATE=MA "},
        {"14080 RY 2024-09-28 0001 DL1ABC 599 14 JA1ABC 599 25",
         "TIME_ON=0001 STATION_CALLSIGN=DL1ABC RST_SENT=599 MY_CQ_ZONE=14 CALL=JA1ABC RST_RCVD=599 CQZ=25 "}}},
      {"CQ-WW-RTTY",
       "K1ABC",
       {{"14080 RY 2024-09-28 0000 K1ABC 599 05 MA DL1ABC 599 14",
         "TIME_ON=0000 STATION_CALLSIGN=K1ABC RST_SENT=599 MY_CQ_ZONE=05 MY_STATE=MA CALL=DL1ABC RST_RCVD=599 CQZ=14 "}}},
      // A DX station sends a report alone.
      {"ARRL-160",
       "DL1ABC",
       {{"1825 CW 2024-12-07 2200 DL1ABC 599 K1ABC 599 EMA",
         "TIME_ON=2200 STATION_CALLSIGN=DL1ABC RST_SENT=599 CALL=K1ABC RST_RCVD=599 SRX_STRING=EMA "}}},
      {"ARRL-160",
       "K1ABC",
       {{"1825 CW 2024-12-07 2200 K1ABC 599 EMA DL1ABC 599",
         "TIME_ON=2200 STATION_CALLSIGN=K1ABC RST_SENT=599 STX_STRING=EMA CALL=DL1ABC RST_RCVD=599 "}}},
      // A station outside North America sends its name alone.
      {"NAQP-CW",
       "DL1ABC",
       {{"14025 CW 2024-01-13 1800 DL1ABC HANS K1ABC JOE MA",
         "TIME_ON=1800 STATION_CALLSIGN=DL1ABC MY_NAME=HANS CALL=K1ABC NAME=JOE SRX_STRING=MA "}}},
      {"NAQP-CW",
       "K1ABC",
       {{"14025 CW 2024-01-13 1800 K1ABC JOE MA DL1ABC HANS",
         "TIME_ON=1800 STATION_CALLSIGN=K1ABC MY_NAME=JOE STX_STRING=MA CALL=DL1ABC NAME=HANS "}}},
      // The report is optional: left out on both sides, on one, or sent.
      {"STEW-PERRY",
       "K1ABC",
       {{"1825 CW 2024-12-28 1500 K1ABC FN42 W1AW FN31",
         "TIME_ON=1500 STATION_CALLSIGN=K1ABC MY_GRIDSQUARE=FN42 CALL=W1AW GRIDSQUARE=FN31 "},
        {"1825 CW 2024-12-28 1501 K1ABC FN42 W2AW 579 FN30",
         "TIME_ON=1501 STATION_CALLSIGN=K1ABC MY_GRIDSQUARE=FN42 CALL=W2AW RST_RCVD=579 GRIDSQUARE=FN30 "},
        {"1825 CW 2024-12-28 1502 K1ABC 599 FN42 W3AW FM19",
         "TIME_ON=1502 STATION_CALLSIGN=K1ABC RST_SENT=599 MY_GRIDSQUARE=FN42 CALL=W3AW GRIDSQUARE=FM19 "}}},
      // A contest known only from its rules file (the generic layout): a
      // Belgian station sends its province, others a report and a serial.
      {"UBA-DX-CW",
       "ON4ABC",
       {{"14025 CW 2024-02-24 1300 ON4ABC 599 1 AN DL1ABC 599 5",
         "TIME_ON=1300 STATION_CALLSIGN=ON4ABC RST_SENT=599 STX_STRING=1 AN CALL=DL1ABC RST_RCVD=599 SRX=5 "},
        {"14025 CW 2024-02-24 1301 ON4ABC 599 2 AN ON5XYZ 599 3 WV",
         "TIME_ON=1301 STATION_CALLSIGN=ON4ABC RST_SENT=599 STX_STRING=2 AN CALL=ON5XYZ RST_RCVD=599 SRX_STRING=3 WV "}}},
      {"UBA-DX-CW",
       "DL1ABC",
       {{"14025 CW 2024-02-24 1300 DL1ABC 599 5 ON4ABC 599 1 AN",
         "TIME_ON=1300 STATION_CALLSIGN=DL1ABC RST_SENT=599 STX=5 CALL=ON4ABC RST_RCVD=599 SRX_STRING=1 AN "}}},
  };
  return cases;
}

// Drops the fields every line of a case has alike.
std::string LineFields(const FieldList& fields) {
  std::string s;
  for (const FieldList::Field f : fields) {
    const std::string_view n = f.name;
    if (n == "QSO_DATE" || n == "FREQ" || n == "BAND" || n == "MODE" || n == "CONTEST_ID") continue;
    s += std::string(f.name) + "=" + std::string(f.value) + " ";
  }
  return s;
}

}  // namespace

// Lines whose sides have different numbers of words, where the contest's
// rules make a word optional or some stations send fewer: the worked call
// is the word shaped as a call where the received side begins, and each
// side's words go into the fields of the columns they stand in.
TEST(CabFields, SidesOfDifferentLengths) {
  for (const SidesCase& c : SidesCases()) {
    SCOPED_TRACE(c.contest + " from " + c.call);
    TempDir dir;
    WriteFile(dir / "in.cbr", SidesLog(c));
    const ReadLog log = ReadCabrillo(dir / "in.cbr");
    ASSERT_TRUE(log.ok);
    ASSERT_EQ(log.records.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(LineFields(log.records[i]), c.lines[i].second) << c.lines[i].first;
  }
}

// The same lines converted to ADIF by the program: each record's fields as
// the reader parts its line, whole files compared (the RSGB IOTA logs of an
// island station and of one not on an island).
TEST(CabFields, SidesOfDifferentLengthsToAdif) {
  const std::string head =
      "ADIF log written by Tarvune 1.63\r\n<adif_ver:5>3.1.6\r\n<created_timestamp:15>20231114 221320\r\n"
      "<programid:7>Tarvune\r\n<programversion:4>1.63\r\n<APP_TARVUNE_CAB_START-OF-LOG:3>3.0\r\n"
      "<APP_TARVUNE_CAB_CONTEST:9>RSGB-IOTA\r\n";
  const std::string day = "<QSO_DATE:8>20240727";
  const std::string band = "<FREQ:6>14.025<BAND:3>20m<MODE:2>CW";
  const std::string tail = "<CONTEST_ID:9>RSGB-IOTA<eor>\r\n";
  const std::string expected[] = {
      head + "<APP_TARVUNE_CAB_CALLSIGN:6>GM3ABC\r\n<eoh>\r\n" +
          day + "<TIME_ON:4>1200" + band +
          "<STATION_CALLSIGN:6>GM3ABC<RST_SENT:3>599<STX:1>1<STX_STRING:5>EU005<CALL:6>DL1ABC<RST_RCVD:3>599<SRX:1>5" +
          tail + day + "<TIME_ON:4>1201" + band +
          "<STATION_CALLSIGN:6>GM3ABC<RST_SENT:3>599<STX:1>2<STX_STRING:5>EU005<CALL:6>GM4XYZ<RST_RCVD:3>599<SRX:1>7"
          "<SRX_STRING:5>EU008" +
          tail + day + "<TIME_ON:4>1202" + band +
          "<STATION_CALLSIGN:6>GM3ABC<RST_SENT:3>599<STX:1>3<STX_STRING:5>EU005<CALL:6>DL2ABC<RST_RCVD:3>599<SRX:2>12" +
          tail,
      head + "<APP_TARVUNE_CAB_CALLSIGN:6>DL1ABC\r\n<eoh>\r\n" +
          day + "<TIME_ON:4>1200" + band +
          "<STATION_CALLSIGN:6>DL1ABC<RST_SENT:3>599<STX:1>5<CALL:6>GM3ABC<RST_RCVD:3>599<SRX:1>1<SRX_STRING:5>EU005" +
          tail + day + "<TIME_ON:4>1201" + band +
          "<STATION_CALLSIGN:6>DL1ABC<RST_SENT:3>599<STX:1>6<CALL:6>DL2ABC<RST_RCVD:3>599<SRX:1>9" +
          tail + day + "<TIME_ON:4>1202" + band +
          "<STATION_CALLSIGN:6>DL1ABC<RST_SENT:3>599<STX:1>7<CALL:6>GM4XYZ<RST_RCVD:3>599<SRX:1>7<SRX_STRING:5>EU008"
          "<APP_TARVUNE_TX:1>1" +
          tail + day + "<TIME_ON:4>1203" + band +
          "<STATION_CALLSIGN:6>DL1ABC<RST_SENT:3>599<STX:1>8<CALL:6>GM4XYZ<RST_RCVD:3>599<SRX:1>8<SRX_STRING:5>EU008" +
          tail,
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const SidesCase& c = SidesCases()[i];
    ASSERT_EQ(c.contest, "RSGB-IOTA");
    SCOPED_TRACE(c.call);
    TempDir dir;
    WriteFile(dir / "in.cbr", SidesLog(c));
    const RunResult run = RunTarvune(dir, {"in.cbr", "out.adi"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(dir / "out.adi"), expected[i]);
  }
}
