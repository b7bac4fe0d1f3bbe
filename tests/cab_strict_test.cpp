// Cabrillo values exact or named, end to end through the built program:
// what the Cabrillo 3.0 writer writes reads back and is written again
// unchanged (dB reports, zones the record holds no number for, serials of
// any size, every precedence); ADIF logs into Cabrillo 2.0 keep their
// header tags, sent serials and zones and grids, a missing value is the
// mark for none and a value of two words is named; what a line cannot hold
// (a band edge's frequency, a submode) is named; a Sweepstakes log of
// 100,000 QSOs converts whole; a QSO line whose date, time, call or
// frequency is none is written back into Cabrillo as read, and named with
// its line where the output cannot carry it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/cabrillo/cab_file.h"
#include "formats/cabrillo/cab_template.h"
#include "logfile/bands.h"
#include "test_util.h"

using namespace testutil;

namespace {

std::string Lines(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

const std::string kCreatedBy = std::string("CREATED-BY: ") + std::string(tarvune::kCabCreatedBy);

// The console after the banner of a run that wrote every QSO.
std::string Complete(int qsos, const std::string& loss = "") {
  return "Conversion Complete!\n\rProcessed " + std::to_string(qsos) + " QSO's\n\r" + (loss.empty() ? "" : loss + "\n\r");
}

// QSO lines as the Cabrillo 3.0 writer lays them out, read and written
// again: the same file, but for the CREATED-BY line, and nothing named.
TEST(CabStrict, WhatCabrillo3WritesReadsBackUnchanged) {
  struct Case {
    const char* what;
    std::vector<std::string> tags;
    std::vector<std::string> qsos;
  } const cases[] = {
      {"dB reports, zones 256 and 0, an RST with a letter",
       {"CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC"},
       {"QSO: 14074 DG 2024-11-23 0001 K1ABC         -11 05     DL1AA         -24 256",
        "QSO: 14074 DG 2024-11-23 0002 K1ABC         +05 05     DL1AB         -05 0",
        "QSO: 14025 CW 2024-11-23 0003 K1ABC         599 05     DL1AC         579A 14",
        "QSO: 14025 CW 2024-11-23 0004 K1ABC         599 X5     DL1AD         599 41"}},
      {"serials past 32767, of nine digits, and of ten",
       {"CONTEST: CQ-WPX-CW", "CALLSIGN: K1ABC"},
       {"QSO: 14025 CW 2024-05-25 0001 K1ABC         599 32768  DL1AA         599 40000",
        "QSO: 14025 CW 2024-05-25 0002 K1ABC         599 32769  DL1AB         599 123456789",
        "QSO: 14025 CW 2024-05-25 0003 K1ABC         599 32770  DL1AC         599 1234567890"}},
      {"every precedence, serials past 32767, a section of six letters",
       {"CONTEST: ARRL-SS-CW", "CALLSIGN: K1ABC", "LOCATION: CT"},
       {"QSO:  3525 CW 2024-11-02 2101 K1ABC      32768 A 72 CT  W1AA       40000 Q 99 EMA",
        "QSO:  3525 CW 2024-11-02 2102 K1ABC      32769 A 72 CT  W1AB         12 A 01 ENY",
        "QSO:  3525 CW 2024-11-02 2103 K1ABC      32770 A 72 CT  W1AC        345 B 55 WWA",
        "QSO:  3525 CW 2024-11-02 2104 K1ABC      32771 A 72 CT  W1AD       6789 U 60 NTX",
        "QSO:  3525 CW 2024-11-02 2105 K1ABC      32772 A 72 CT  W1AE          1 M 23 SV",
        "QSO:  3525 CW 2024-11-02 2106 K1ABC      32773 A 72 CT  W1AF          2 S 24 ZZZZZZ"}},
      {"an ITU zone of 256 and the societies",
       {"CONTEST: IARU-HF", "CALLSIGN: K1ABC"},
       {"QSO: 14025 CW 2024-07-13 1200 K1ABC         599 08     DL1AA         599 256",
        "QSO: 14025 CW 2024-07-13 1201 K1ABC         599 08     DL0HQ         599 DARC",
        "QSO: 14025 CW 2024-07-13 1202 K1ABC         599 08     4U1ITU        599 R1",
        "QSO: 14025 CW 2024-07-13 1203 K1ABC         599 08     DL1AB         599 28"}},
      {"the CQ WW RTTY state column and dB reports",
       {"CONTEST: CQ-WW-RTTY", "CALLSIGN: K1ABC"},
       {"QSO: 14080 RY 2024-09-28 0001 K1ABC         -11 05 CT  DL1AA         -24 256 DX",
        "QSO: 14080 RY 2024-09-28 0002 K1ABC         599 05 CT  W1AW          599 05 CTT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<std::string> head{"START-OF-LOG: 3.0"};
    head.insert(head.end(), c.tags.begin(), c.tags.end());
    WriteFile(dir / "in.log", Lines(head) + Lines(c.qsos) + "END-OF-LOG:\r\n");
    const RunResult run = RunTarvune(dir, {"in.log", "out.cbr"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, kBanner + Complete(static_cast<int>(c.qsos.size())));
    std::vector<std::string> expected{"START-OF-LOG: 3.0", kCreatedBy};
    expected.insert(expected.end(), c.tags.begin(), c.tags.end());
    EXPECT_EQ(ReadFile(dir / "out.cbr"), Lines(expected) + Lines(c.qsos) + "END-OF-LOG:\r\n");
  }
}

// A Sweepstakes log of 100,000 QSOs (serials past what 16 bits hold, the
// last of six digits) converts whole, into Cabrillo 3.0 unchanged and into
// ADIF with every serial.
TEST(CabStrict, SweepstakesLogOf100000QsosConvertsWhole) {
  TempDir dir;
  constexpr int kQsos = 100000;
  const std::vector<std::string> tags{"START-OF-LOG: 3.0", "CONTEST: ARRL-SS-CW", "CALLSIGN: K1ABC", "LOCATION: CT"};
  std::string qsos;
  qsos.reserve(static_cast<std::size_t>(kQsos) * 82);
  static const char* const kPrecedences = "QABUMS";
  for (int i = 1; i <= kQsos; ++i) {
    char line[128];
    const int minute = i / 60;
    std::snprintf(line, sizeof line, "QSO:  3525 CW 2024-11-%02d %02d%02d K1ABC      %4d A 72 CT  W%dAA       %4d %c %02d EMA\r\n",
                  2 + minute / 1440, minute / 60 % 24, minute % 60, i, i % 10, kQsos + 1 - i, kPrecedences[i % 6], i % 100);
    qsos += line;
  }
  const std::string body = qsos + "END-OF-LOG:\r\n";
  WriteFile(dir / "ss.log", Lines(tags) + body);
  RunResult run = RunTarvune(dir, {"ss.log", "ss.cbr"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, kBanner + Complete(kQsos));
  EXPECT_EQ(ReadFile(dir / "ss.cbr"), Lines({tags[0], kCreatedBy, tags[1], tags[2], tags[3]}) + body);

  run = RunTarvune(dir, {"ss.log", "ss.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string adif = ReadFile(dir / "ss.adi");
  for (const char* serials : {"<STX:5>32768<", "<STX:6>100000<", "<SRX:6>100000<", "<SRX:5>32768<"})
    EXPECT_NE(adif.find(serials), std::string::npos) << serials;
  std::size_t records = 0;
  for (std::size_t at = adif.find("<eor>"); at != std::string::npos; at = adif.find("<eor>", at + 1)) ++records;
  EXPECT_EQ(records, static_cast<std::size_t>(kQsos));
}

// A QSO line whose date, time, call or frequency is none: into Cabrillo
// 3.0 it is written with its columns as the line had them, nothing said;
// into ADIF its date, time and call as read, while a frequency column that
// is no number is no FREQ, so the line is named there as into a CT 8 log,
// which stores its date, time, call and band as numbers: named with its line
// and reason, not written, the run going on to exit 2. A time is four
// digits: "123" could be 01:23 or 12:3x.
TEST(CabStrict, RecordValuesThatAreNoneAreWrittenAsReadOrNamedWithTheirLine) {
  struct Case {
    std::string frequency, date, time, call;
    std::string why;         // after "in.log:5: "
    std::string adifFields;  // the record as ADIF gets it, "" when named
  } const cases[] = {
      {"14025", "2024-11-23", "123", "DL1AB", "\"123\" is no time (3 digits, not 4)", "<QSO_DATE:8>20241123<TIME_ON:3>123<"},
      {"14025", "2024-11-23", "12", "DL1AB", "\"12\" is no time (2 digits, not 4)", "<QSO_DATE:8>20241123<TIME_ON:2>12<"},
      {"14025", "2024-11-23", "2400", "DL1AB", "\"2400\" is no time (hour 24)", "<QSO_DATE:8>20241123<TIME_ON:4>2400<"},
      {"14025", "2024-11-23", "12:30", "DL1AB", "\"12:30\" is no time (\":\" in it)",
       "<QSO_DATE:8>20241123<TIME_ON:5>12:30<"},
      {"14025", "2024-02-30", "0001", "DL1AB", "\"2024-02-30\" is no date (day 30 of February 2024)",
       "<QSO_DATE:10>2024-02-30<TIME_ON:4>0001<"},
      {"14025", "2023-13-01", "0001", "DL1AB", "\"2023-13-01\" is no date (month 13)", "<QSO_DATE:10>2023-13-01<TIME_ON:4>0001<"},
      {"14025", "2024/11/23", "0001", "DL1AB", "\"2024/11/23\" is no date (not YYYY-MM-DD)",
       "<QSO_DATE:10>2024/11/23<TIME_ON:4>0001<"},
      {"14025", "1969-12-31", "2359", "DL1AB", "\"1969-12-31\" is no date (before 1970)",
       "<QSO_DATE:10>1969-12-31<TIME_ON:4>2359<"},
      // Eight digits without dashes: no Cabrillo date, written back so.
      {"14025", "20241123", "0001", "DL1AB", "\"20241123\" is no date (not YYYY-MM-DD)",
       "<QSO_DATE:8>20241123<TIME_ON:4>0001<"},
      {"14025", "2024-11-23", "0001", "DL1XXXXXXXXXXXXXXXXXXXXXXXXXXXXY",
       "\"DL1XXXXXXXXXXXXXXXXXXXXXXXXXXXXY\" is no call (longer than 31 characters)",
       "<CALL:32>DL1XXXXXXXXXXXXXXXXXXXXXXXXXXXXY<"},
      {"14,025", "2024-11-23", "0001", "DL1AB", "FREQ \"14,025\" is no frequency (a comma in it)", ""},
      {"14.O25", "2024-11-23", "0001", "DL1AB", "FREQ \"14.O25\" is no frequency (the letter O in it)", ""},
      {"14O25", "2024-11-23", "0001", "DL1AB", "FREQ \"14O25\" is no frequency (the letter O in it)", ""},
      {"0", "2024-11-23", "0001", "DL1AB", "FREQ \"0\" is no frequency (0)", ""},
      // A frequency between the bands is one, in no band: never the nearest.
      {"14400", "2024-11-23", "0001", "DL1AB", "FREQ \"14400\": 14400 kHz is in no band", "<FREQ:6>14.400<"},
      {"5000", "2024-11-23", "0001", "DL1AB", "FREQ \"5000\": 5000 kHz is in no band", "<FREQ:5>5.000<"},
  };
  // A QSO line as the Cabrillo 3.0 writer lays it out.
  auto qso = [](const std::string& frequency, const std::string& date, const std::string& time, const std::string& call) {
    std::string line = "QSO: " + std::string(frequency.size() < 5 ? 5 - frequency.size() : 0, ' ') + frequency +
                       " CW " + date + " " + time + " K1ABC         599 05     " + call;
    return line + std::string(call.size() < 13 ? 13 - call.size() : 0, ' ') + " 599 14";
  };
  const std::string head = Lines({"START-OF-LOG: 3.0", "CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC"});
  const std::string first = Lines({qso("14025", "2024-11-23", "0000", "DL1AA")});
  const std::string last = Lines({qso("14025", "2024-11-23", "0002", "DL1AC"), "END-OF-LOG:"});
  const std::string named = "Not written: 1 QSO's whose date, time, call or band is invalid\n\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frequency + " " + c.date + " " + c.time + " " + c.call);
    TempDir dir;
    const std::string line = Lines({qso(c.frequency, c.date, c.time, c.call)});
    WriteFile(dir / "in.log", head + first + line + last);
    WriteFile(dir / "without.log", head + first + last);

    RunResult run = RunTarvune(dir, {"in.log", "out.cbr"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, std::string(kBanner) + Complete(3));
    EXPECT_EQ(ReadFile(dir / "out.cbr"),
              Lines({"START-OF-LOG: 3.0", kCreatedBy, "CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC"}) + first + line + last);

    run = RunTarvune(dir, {"in.log", "out.adi"});
    const std::string adif = ReadFile(dir / "out.adi");
    const std::string body = adif.substr(adif.find("<eoh>"));
    if (c.adifFields.empty()) {
      EXPECT_EQ(run.status, 2) << run.output;
      EXPECT_EQ(run.output, std::string(kBanner) + "in.log:5: " + c.why + "\n\r" + Complete(3) + named);
      EXPECT_EQ(RunTarvune(dir, {"without.log", "without.adi"}).status, 0);
      const std::string without = ReadFile(dir / "without.adi");
      EXPECT_EQ(body, without.substr(without.find("<eoh>")));
    } else {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output, std::string(kBanner) + Complete(3));
      EXPECT_NE(body.find(c.adifFields), std::string::npos) << body;
      EXPECT_EQ(std::count(body.begin(), body.end(), '\n'), 4) << body;  // <eoh> and three records
    }

    run = RunTarvune(dir, {"in.log", "out.bin"});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, std::string(kBanner) + "in.log:5: " + c.why + "\n\r" + Complete(3) + named +
                              "Not written to CT 8: FREQ 2, RST_SENT 2\n\r");
    EXPECT_EQ(RunTarvune(dir, {"without.log", "without.bin"}).status, 0);
    EXPECT_EQ(ReadFile(dir / "out.bin"), ReadFile(dir / "without.bin"));
  }
}

// An ADIF log written from a Cabrillo log carries its header tags; its
// records give their sent serial (STX), zone (MY_CQ_ZONE, MY_ITU_ZONE) and
// grid (MY_GRIDSQUARE, eight characters). Cabrillo 2.0 writes them all;
// a value the record lacks is the mark for none, so that no column moves;
// a name of two words is its first, named; an IARU record without a zone
// or society has none, never its COMMENT.
TEST(CabStrict, AdifIntoCabrillo2KeepsTagsSerialsZonesAndGrids) {
  const std::string tags =
      "<APP_TARVUNE_CAB_CLAIMED-SCORE:6>123456<APP_TARVUNE_CAB_OPERATORS:11>K1ABC W1XYZ"
      "<APP_TARVUNE_CAB_OPERATORS:6>@K1ZZZ<APP_TARVUNE_CAB_CLUB:11>Yankee Club<APP_TARVUNE_CAB_NAME:16>Pat Q. Doe-Smith"
      "<APP_TARVUNE_CAB_ADDRESS:10>12 Main St<APP_TARVUNE_CAB_ADDRESS:18>Hartford, CT 06101"
      "<APP_TARVUNE_CAB_SOAPBOX:14>Great weekend,<APP_TARVUNE_CAB_SOAPBOX:0><APP_TARVUNE_CAB_SOAPBOX:7>thanks!"
      "<APP_TARVUNE_CAB_GRID-LOCATOR:8>EN34QU65<eoh>\n";
  const std::string header =
      "CALLSIGN: K1ABC\r\nCATEGORY: SINGLE-OP ALL ?PWR?\r\nCLAIMED-SCORE: 123456\r\nOPERATORS: K1ABC W1XYZ\r\n"
      "OPERATORS: @K1ZZZ\r\nCLUB: Yankee Club\r\nNAME: Pat Q. Doe-Smith\r\nADDRESS: 12 Main St\r\n"
      "ADDRESS: Hartford, CT 06101\r\nSOAPBOX: Great weekend,\r\nSOAPBOX:\r\nSOAPBOX: thanks!\r\n";
  auto record = [](const std::string& call, const std::string& time, const std::string& more) {
    return "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20241123<TIME_ON:4>" + time +
           "<BAND:3>20M<FREQ:6>14.025<MODE:2>CW<STATION_CALLSIGN:5>K1ABC" + more + "<eor>\n";
  };
  struct Case {
    const char* what;
    const char* contest;
    std::string records;
    std::string contestLine;  // the CONTEST line
    std::vector<std::string> qsos;
    std::string loss;  // the loss line, "" for none
  } const cases[] = {
      {"CQ WW: the sent zone of each record",
       "-cCQWW",
       record("DL1AA", "0001", "<RST_SENT:3>599<RST_RCVD:3>599<MY_CQ_ZONE:1>4<CQZ:2>14") +
           record("DL1AB", "0002", "<RST_SENT:3>599<RST_RCVD:3>579<MY_CQ_ZONE:1>5<CQZ:2>15") +
           record("DL1AC", "0003", "<RST_SENT:3>599<MY_CQ_ZONE:1>5<CQZ:2>14"),
       "CONTEST: CQ-WW-?MODE?",
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 4      DL1AA         599 14      ",
        "QSO: 14025 CW 2024-11-23 0002 K1ABC         599 5      DL1AB         579 15      ",
        // no received report: the mark for none
        "QSO: 14025 CW 2024-11-23 0003 K1ABC         599 5      DL1AC         ??? 14      "},
       ""},
      {"CQ WPX: the sent serial of each record",
       "-cWPX",
       record("DL1AA", "0001", "<RST_SENT:3>599<RST_RCVD:3>599<STX:1>1<SRX:3>123") +
           record("DL1AB", "0002", "<RST_SENT:3>599<RST_RCVD:3>599<STX:5>40000<SRX:5>32768") +
           record("DL1AC", "0003", "<RST_SENT:3>599<RST_RCVD:3>599"),
       "CONTEST: CQ-WPX-?MODE?",
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 1      DL1AA         599   123   ",
        "QSO: 14025 CW 2024-11-23 0002 K1ABC         599 40000  DL1AB         599 32768   ",
        "QSO: 14025 CW 2024-11-23 0003 K1ABC         599 ???    DL1AC         599 ???     "},
       ""},
      {"Stew Perry: the sent grid whole",
       "-cSTEWP",
       record("W1AW", "0001", "<RST_SENT:3>599<RST_RCVD:3>599<MY_GRIDSQUARE:8>EN34QU65<GRIDSQUARE:4>FN31") +
           record("W1AX", "0002", "<RST_SENT:3>599<RST_RCVD:3>599"),
       "CONTEST: STEW-PERRY",
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 EN34QU65 W1AW          599 FN31    ",
        // the grid of the log's header tag, whole
        "QSO: 14025 CW 2024-11-23 0002 K1ABC         599 EN34QU65 W1AX          599 ???     "},
       ""},
      {"Sweepstakes: every precedence, the sent serial, none where a value is missing",
       "-cSS",
       record("W1AA", "0001", "<STX:3>101<SRX:3>123<PRECEDENCE:1>U<CHECK:2>72<ARRL_SECT:3>ENY") +
           record("W1AB", "0002", "<STX:3>102<SRX:5>32768<PRECEDENCE:1>M<CHECK:2>32<ARRL_SECT:2>CT") +
           record("W1AC", "0003", "<STX:3>103<PRECEDENCE:1>S<ARRL_SECT:3>WWA") +
           record("W1AD", "0004", "<STX:3>104<SRX:1>7"),
       "CONTEST: ARRL-SS-?MODE?",
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC       101 ? ?? ??? W1AA        123 U 72 ENY",
        "QSO: 14025 CW 2024-11-23 0002 K1ABC       102 ? ?? ??? W1AB       32768 M 32 CT ",
        "QSO: 14025 CW 2024-11-23 0003 K1ABC       103 ? ?? ??? W1AC        ??? S ?? WWA",
        "QSO: 14025 CW 2024-11-23 0004 K1ABC       104 ? ?? ??? W1AD          7 ? ?? ???"},
       ""},
      {"NAQP: a name of two words",
       "-cNAQP",
       record("W1AA", "0001", "<NAME:10>JOHN SMITH<STATE:2>CT") + record("W1AB", "0002", "<NAME:3>BOB"),
       "CONTEST: NAQP-?MODE?",
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC           ????       ???? W1AA            JOHN       CT   ",
        "QSO: 14025 CW 2024-11-23 0002 K1ABC           ????       ???? W1AB            BOB        ???  "},
       // The state stands in the received word's column, which a Cabrillo
       // reader gives back as that word (SRX_STRING), not as STATE.
       "Not written to Cabrillo 2.0: STATE 1; changed to fit: NAME 1"},
      {"IARU: the zone or the society of its own field, never the COMMENT",
       "-cIARU",
       record("W1AW", "0001", "<RST_SENT:3>599<RST_RCVD:3>599<MY_ITU_ZONE:1>8<COMMENT:2>hi") +
           record("DL0HQ", "0002", "<RST_SENT:3>599<RST_RCVD:3>599<MY_ITU_ZONE:1>8<SRX_STRING:4>DARC") +
           record("DL1AB", "0003", "<RST_SENT:3>599<RST_RCVD:3>599<MY_ITU_ZONE:1>8<ITUZ:2>28<COMMENT:2>hi"),
       "CONTEST: IARU-HF",
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 8      W1AW          599 ???     ",
        "QSO: 14025 CW 2024-11-23 0002 K1ABC         599 8      DL0HQ         599 DARC    ",
        "QSO: 14025 CW 2024-11-23 0003 K1ABC         599 8      DL1AB         599 28      "},
       "Not written to Cabrillo 2.0: COMMENT 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "in.adi", tags + c.records);
    const RunResult run = RunTarvune(dir, {"in.adi", "out.cab", c.contest});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, kBanner + Complete(static_cast<int>(c.qsos.size()), c.loss));
    EXPECT_EQ(ReadFile(dir / "out.cab"), "START-OF-LOG: 2.0\r\nARRL-SECTION: \r\n" + c.contestLine + "\r\n" + header +
                                             Lines(c.qsos) + "END-OF-LOG:\r\n");
  }
}

// The frequency column of Cabrillo 2.0: a frequency its reader found
// invalid is no number to write: the band's column where the band is
// known, FREQ named changed; without a band the QSO is refused.
TEST(CabStrict, Cabrillo2WritesNoInvalidFrequency) {
  TempDir dir;
  tarvune::CabFile cab;
  ASSERT_EQ(cab.Open((dir / "f.cab").c_str(), tarvune::kOutputMode), 1);
  tarvune::LogHeader h{};
  h.Clear();
  std::strcpy(h.call, "K1ABC");
  h.contest = tarvune::kCQWW;
  h.mode = tarvune::kCW;
  ASSERT_EQ(cab.WriteHeader(h), 1);
  struct Line {
    const char* freq;  // the field as the log gave it
    uint32_t frequency;
    tarvune::BandNumber band;
    bool invalid;
    const char* column;  // nullptr: refused
  } const lines[] = {
      {"14.025", 140250, 5, false, "14025"}, {"-14.025", 0, 5, true, "14000"}, {"1e9", 0, 5, true, "14000"},
      {"14,025", 0, 5, true, "14000"},       {"14.O25", 0, 3, true, " 7000"},   {"-14.025", 250, 5, true, "14000"},
      {"14,025", 0, 0, true, nullptr},
  };
  for (const Line& l : lines) {
    tarvune::QsoRecord q;
    q.Clear();
    std::strcpy(q.call, "DL1AA");
    q.mode = tarvune::kCW;
    q.timeOn = 1732320000;  // 2024-11-23 00:00 UTC
    q.rstSent = 599;
    q.rstRcvd = 599;
    q.cqZone = 14;
    q.band = l.band;
    q.frequency = l.frequency;
    q.fields.Add("CALL", "DL1AA");
    q.fields.Add("FREQ", l.freq);
    if (l.invalid) q.MarkInvalid(tarvune::kValueFrequency);
    EXPECT_EQ(cab.WriteQso(q), l.column != nullptr ? 1 : 0) << l.freq;
  }
  cab.Close();
  const std::string out = ReadFile(dir / "f.cab");
  std::size_t at = out.find("QSO:");
  for (const Line& l : lines) {
    if (l.column == nullptr) continue;
    SCOPED_TRACE(l.freq);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(out.substr(at, 11), std::string("QSO: ") + l.column + " ");
    at = out.find("QSO:", at + 1);
  }
  EXPECT_EQ(at, std::string::npos);
  EXPECT_EQ(cab.fieldReport.ChangedCount("FREQ"), 5u);
}

// An ADIF FREQ its reader found invalid (a frequency of 0, a FREQ given
// twice with two values) beside a valid BAND: both versions write the
// band's column, which reads back as the band alone, and name FREQ changed;
// never the text of either FREQ.
TEST(CabStrict, AdifFrequencyThatIsNoneBecomesTheBandsColumn) {
  TempDir dir;
  auto record = [](const std::string& time, const std::string& freqs) {
    return "<CALL:5>DL1AA<QSO_DATE:8>20241123<TIME_ON:4>" + time + "<BAND:3>20M" + freqs +
           "<MODE:2>CW<STATION_CALLSIGN:5>K1ABC<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>14<eor>\n";
  };
  WriteFile(dir / "in.adi", "<eoh>\n" + record("0001", "<FREQ:6>14.025") + record("0002", "<FREQ:1>0") +
                                record("0003", "<FREQ:6>14.025<FREQ:6>14.030"));
  for (const char* out : {"out.cbr", "out.cab"}) {
    SCOPED_TRACE(out);
    const RunResult run = RunTarvune(dir, {"in.adi", out, "-cCQWW"});
    EXPECT_EQ(run.status, 0) << run.output;
    // "Changed to fit ...: FREQ 2", or after what is not written "changed to fit: FREQ 2"
    EXPECT_NE(run.output.find("hanged to fit"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("FREQ 2\n"), std::string::npos) << run.output;
    const std::string text = ReadFile(dir / out);
    std::vector<std::string> columns;
    for (std::size_t at = text.find("QSO: "); at != std::string::npos; at = text.find("QSO: ", at + 1))
      columns.push_back(text.substr(at + 5, 5));
    EXPECT_EQ(columns, (std::vector<std::string>{"14025", "14000", "14000"})) << text;
  }
}

// What a QSO line cannot hold is named, in both versions alike, and no
// part of a value stands for it: a frequency at a band's edge is the band's
// column (which reads back as the band alone), a submode has no place
// beside the mode's code, a section or state of two words is the mark for
// none, and a value the reader gives back under another name (an ARRL DX
// power, a NAQP state: the received word) is named.
TEST(CabStrict, WhatTheLineCannotHoldIsNamedInBothVersions) {
  auto record = [](const std::string& more) {
    return "<CALL:5>DL1AA<QSO_DATE:8>20241123<TIME_ON:4>0001<STATION_CALLSIGN:5>K1ABC" + more + "<eor>\n";
  };
  const std::string cw = "<MODE:2>CW<RST_SENT:3>599<RST_RCVD:3>599";
  const std::string cqww = cw + "<CQZ:2>14";
  struct Case {
    const char* what;
    const char* contest;
    std::string records;
    std::vector<std::string> cab, cbr;  // the QSO lines of each version, trailing blanks aside; none: refused
    std::string cabLoss, cbrLoss;
  } const cases[] = {
      {"20m's edge", "-cCQWW", record("<BAND:3>20M<FREQ:6>14.000" + cqww),
       {"QSO: 14000 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"},
       {"QSO: 14000 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"},
       "Changed to fit Cabrillo 2.0: FREQ 1", "Changed to fit Cabrillo 3.0: FREQ 1"},
      {"160m's edge", "-cCQWW", record("<BAND:4>160M<FREQ:5>1.800" + cqww),
       {"QSO:  1800 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"},
       {"QSO:  1800 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"},
       "Changed to fit Cabrillo 2.0: FREQ 1", "Changed to fit Cabrillo 3.0: FREQ 1"},
      {"2190m's code (2.0 has no column for the band)", "-cCQWW", record("<BAND:5>2190M<FREQ:5>0.136" + cqww), {},
       {"QSO:   136 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"}, "",
       "Changed to fit Cabrillo 3.0: FREQ 1"},
      {"100 Hz: 2.0 writes whole kHz", "-cCQWW", record("<BAND:3>20M<FREQ:7>14.0257" + cqww),
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"},
       {"QSO: 14025.7 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 14"},
       "Changed to fit Cabrillo 2.0: FREQ 1", ""},
      {"a submode", "-cCQWW",
       record("<BAND:3>20M<FREQ:6>14.200<MODE:3>SSB<SUBMODE:3>USB<RST_SENT:2>59<RST_RCVD:2>59<CQZ:2>14"),
       {"QSO: 14200 PH 2024-11-23 0001 K1ABC         59  ???    DL1AA         59  14"},
       {"QSO: 14200 PH 2024-11-23 0001 K1ABC         59  ???    DL1AA         59  14"},
       "Not written to Cabrillo 2.0: SUBMODE 1", "Not written to Cabrillo 3.0: SUBMODE 1"},
      {"a section of two words", "-cSS",
       record("<BAND:3>20M<FREQ:6>14.025<MODE:2>CW<STX:1>5<SRX:2>12<PRECEDENCE:1>A<CHECK:2>71<ARRL_SECT:4>E NY"),
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         5 ? ?? ??? DL1AA        12 A 71 ???"},
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         5 ??? ??? ??? DL1AA        12 A 71 ???"},
       "Not written to Cabrillo 2.0: ARRL_SECT 1", "Not written to Cabrillo 3.0: ARRL_SECT 1"},
      {"ARRL DX: the power, an invalid one, the received word", "-cARRLDX",
       record("<BAND:3>20M<FREQ:6>14.025" + cw + "<RX_PWR:3>100") +
           record("<BAND:3>20M<FREQ:6>14.025" + cw + "<RX_PWR:3>K W") +
           record("<BAND:3>20M<FREQ:6>14.025" + cw + "<SRX_STRING:2>KW"),
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 100",
        "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 ???",
        "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 KW"},
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 100",
        "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 ???",
        "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 ???    DL1AA         599 KW"},
       "Not written to Cabrillo 2.0: RX_PWR 2", "Not written to Cabrillo 3.0: RX_PWR 2"},
      {"NAQP: a state, one of two words", "-cNAQP",
       record("<BAND:3>20M<FREQ:6>14.025<MODE:2>CW<NAME:3>BOB<STATE:2>CT") +
           record("<BAND:3>20M<FREQ:6>14.025<MODE:2>CW<NAME:3>BOB<STATE:4>E NY"),
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC           ????       ???? DL1AA           BOB        CT",
        "QSO: 14025 CW 2024-11-23 0001 K1ABC           ????       ???? DL1AA           BOB        ???"},
       {"QSO: 14025 CW 2024-11-23 0001 K1ABC      ???        ??? DL1AA      BOB        CT",
        "QSO: 14025 CW 2024-11-23 0001 K1ABC      ???        ??? DL1AA      BOB        ???"},
       "Not written to Cabrillo 2.0: STATE 2", "Not written to Cabrillo 3.0: STATE 2"},
  };
  // The QSO lines of a file, each without its trailing blanks.
  auto qsoLines = [](const std::string& file) {
    std::vector<std::string> lines;
    for (std::size_t at = file.find("QSO: "); at != std::string::npos; at = file.find("QSO: ", at + 1)) {
      std::string line = file.substr(at, file.find("\r\n", at) - at);
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "in.adi", "<eoh>\n" + c.records);
    for (const bool three : {false, true}) {
      const std::string out = three ? "out.cbr" : "out.cab";
      const std::vector<std::string>& lines = three ? c.cbr : c.cab;
      const RunResult run = RunTarvune(dir, {"in.adi", out, c.contest});
      if (lines.empty()) {
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("Skipped 1 QSO's not supported by output file"), std::string::npos) << run.output;
        continue;
      }
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(run.output, kBanner + Complete(static_cast<int>(lines.size()), three ? c.cbrLoss : c.cabLoss));
      EXPECT_EQ(qsoLines(ReadFile(dir / out)), lines) << out;
    }
  }
}

// The mode column: a digital mode is written with the Cabrillo code it
// has (RY, DG), never a blank; Cabrillo 2.0, which has no code for the
// digital modes other than RTTY, refuses them rather than write another.
TEST(CabStrict, DigitalModesGetTheirCode) {
  struct Case {
    const char* adif;
    const char* cbr;  // the mode column of Cabrillo 3.0
    const char* cab;  // of Cabrillo 2.0; nullptr: refused
  } const cases[] = {
      {"<MODE:4>RTTY", "RY", "RY"},
      {"<MODE:3>FT8", "DG", nullptr},
      {"<MODE:4>MFSK<SUBMODE:3>FT4", "DG", nullptr},
      {"<MODE:3>PSK<SUBMODE:5>PSK31", "DG", nullptr},
      {"<MODE:4>DATA", "DG", nullptr},
      {"<MODE:3>SSB<SUBMODE:3>USB", "PH", "PH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adif);
    TempDir dir;
    WriteFile(dir / "in.adi", "<eoh>\n<CALL:5>DL1AA<QSO_DATE:8>20241123<TIME_ON:4>0001<BAND:3>20M<FREQ:6>14.080" +
                                  std::string(c.adif) + "<STATION_CALLSIGN:5>K1ABC<RST_SENT:3>599<RST_RCVD:3>599<CQZ:2>14<eor>\n");
    RunResult run = RunTarvune(dir, {"in.adi", "out.cbr", "-cCQWW"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(ReadFile(dir / "out.cbr").find(std::string("QSO: 14080 ") + c.cbr + " 2024-11-23"), std::string::npos)
        << ReadFile(dir / "out.cbr");
    run = RunTarvune(dir, {"in.adi", "out.cab", "-cCQWW"});
    if (c.cab == nullptr) {
      EXPECT_EQ(run.status, 2) << run.output;
      EXPECT_NE(run.output.find("Skipped 1 QSO's not supported by output file"), std::string::npos) << run.output;
      EXPECT_EQ(ReadFile(dir / "out.cab").find("QSO:"), std::string::npos);
    } else {
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_NE(ReadFile(dir / "out.cab").find(std::string("QSO: 14080 ") + c.cab + " 2024-11-23"), std::string::npos)
          << ReadFile(dir / "out.cab");
    }
  }
}

// Cabrillo 3.0 from ADIF: the station's grid of eight characters whole in
// GRID-LOCATOR (the header's own holds seven), and an IARU record without
// a zone or society has none, never its COMMENT.
TEST(CabStrict, AdifIntoCabrillo3KeepsTheGridAndNoCommentAsSociety) {
  TempDir dir;
  WriteFile(dir / "in.adi",
            "<eoh>\n"
            "<CALL:4>W1AW<QSO_DATE:8>20240713<TIME_ON:4>1200<BAND:3>20M<FREQ:6>14.025<MODE:2>CW<STATION_CALLSIGN:5>K1ABC"
            "<RST_SENT:3>599<RST_RCVD:3>599<MY_ITU_ZONE:1>8<MY_GRIDSQUARE:8>EN34QU65<COMMENT:2>hi<eor>\n"
            "<CALL:5>DL0HQ<QSO_DATE:8>20240713<TIME_ON:4>1201<BAND:3>20M<FREQ:6>14.025<MODE:2>CW<STATION_CALLSIGN:5>K1ABC"
            "<RST_SENT:3>599<RST_RCVD:3>599<MY_ITU_ZONE:1>8<MY_GRIDSQUARE:8>EN34QU65<SRX_STRING:4>DARC<eor>\n");
  const RunResult run = RunTarvune(dir, {"in.adi", "out.cbr", "-cIARU"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, kBanner + Complete(2, "Not written to Cabrillo 3.0: COMMENT 1"));
  const std::string out = ReadFile(dir / "out.cbr");
  EXPECT_NE(out.find("\r\nGRID-LOCATOR: EN34QU65\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("QSO: 14025 CW 2024-07-13 1200 K1ABC         599 8      W1AW          599 ???\r\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("QSO: 14025 CW 2024-07-13 1201 K1ABC         599 8      DL0HQ         599 DARC\r\n"),
            std::string::npos)
      << out;
}

}  // namespace
