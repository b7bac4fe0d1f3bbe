// Cabrillo through the built program: CT 8 logs written as Cabrillo 2.0
// (.cab) and 3.0 (.cbr), the frequency field written from records
// directly, Cabrillo logs of both versions read (.cab, .cbr, and .log when
// the first line says START-OF-LOG), and the lines that stop a run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <string>
#include <vector>

#include "ct8_builder.h"
#include "formats/cabrillo/cab_file.h"
#include "logfile/bands.h"
#include "test_util.h"

using namespace testutil;

namespace {

Ct8Header Station(uint8_t contestCode) {
  Ct8Header h;
  h.call = "K1ABC";
  h.name = "Pat Doe";
  h.address = "12 Main St";
  h.city = "Hartford";
  h.state = "CT";
  h.zip = "06101";
  h.club = "Yankee Club";
  h.contestCode = contestCode;
  return h;
}

// The header block of the Station() log.
std::string Header(const std::string& section, const std::string& contest, const std::string& category) {
  return "START-OF-LOG: 2.0\r\n"
         "ARRL-SECTION: " + section + "\r\n"
         "CONTEST: " + contest + "\r\n"
         "CALLSIGN: K1ABC\r\n"
         "CATEGORY: " + category + "\r\n"
         "CLAIMED-SCORE: \r\n"
         "OPERATORS: \r\n"
         "CLUB: Yankee Club\r\n"
         "NAME: Pat Doe\r\n"
         "ADDRESS: 12 Main St\r\n"
         "ADDRESS: Hartford, CT 06101\r\n"
         "SOAPBOX:\r\n";
}

struct CabCase {
  const char* name;
  Ct8Header header;
  std::vector<Ct8Record> records;
  std::string options;
  std::string expected;
};

std::string Convert(const CabCase& c, RunResult* result = nullptr) {
  TempDir dir;
  WriteFile(dir / "in.bin", BuildCt8Log(c.header, c.records));
  std::vector<std::string> args{"in.bin", "out.cab"};
  if (!c.options.empty()) args.push_back(c.options);
  RunResult r = RunTarvune(dir, args);
  if (result) *result = r;
  return Exists(dir / "out.cab") ? ReadFile(dir / "out.cab") : std::string("<no file>");
}

}  // namespace

TEST(CabFile, SweepstakesLog) {
  Ct8Header h = Station(7);
  h.category = 1;
  h.ssPrecedence = 'A';
  h.ssCheck = "5";
  h.section = "CT";
  Ct8Record first = Ct8Qso("W1AW", "CT", 2, 1, 0, Ct8Time(1999, 11, 6, 21, 5));
  first.precedenceBits = 0x40;
  first.word30 = 17;
  first.byte46 = 5;
  Ct8Record second = Ct8Qso("N6XYZ", "SCV", 3, 1, 1234, Ct8Time(1999, 11, 6, 22, 30));
  second.precedenceBits = 0x04;
  second.byte46 = 72;

  TempDir dir;
  WriteFile(dir / "ss.bin", BuildCt8Log(h, {first, second}));
  RunResult r = RunTarvune(dir, {"ss.bin", "ss.cab"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Processed 2 QSO's"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(dir / "ss.cab"),
            "START-OF-LOG: 2.0\r\n"
            "ARRL-SECTION: CT\r\n"
            "CONTEST: ARRL-SS-CW\r\n"
            "CALLSIGN: K1ABC\r\n"
            "CATEGORY: SINGLE-OP-ASSISTED ALL ?PWR?\r\n"
            "CLAIMED-SCORE: \r\n"
            "OPERATORS: \r\n"
            "CLUB: Yankee Club\r\n"
            "NAME: Pat Doe\r\n"
            "ADDRESS: 12 Main St\r\n"
            "ADDRESS: Hartford, CT 06101\r\n"
            "SOAPBOX:\r\n"
            // own call, serial sent, precedence, check, section; then the other station's
            "QSO:  3500 CW 1999-11-06 2105 K1ABC         1 A 05  CT W1AW         17 B  5 CT \r\n"
            "QSO:  7000 CW 1999-11-06 2230 K1ABC         2 A 05  CT N6XYZ      1234 A 72 SCV\r\n"
            "END-OF-LOG:\r\n");
}

TEST(CabFile, SweepstakesPlaceholdersForMissingOwnExchange) {
  // No own precedence, check or section in the log: the user completes them.
  Ct8Header h = Station(7);
  Ct8Record q = Ct8Qso("W1AW", "CT", 6, 1, 0, Ct8Time(2001, 11, 3, 21, 0));
  q.word30 = 3;
  q.byte46 = 99;
  CabCase c{"ss", h, {q}, "", ""};
  const std::string out = Convert(c);
  EXPECT_EQ(out, Header("", "ARRL-SS-CW", "SINGLE-OP ALL ?PWR?") +
                     "QSO: 28000 CW 2001-11-03 2100 K1ABC         1 ? ?? ??? W1AW          3 Q 99 CT \r\n"
                     "END-OF-LOG:\r\n");
}

TEST(CabFile, EachExchangeLayout) {
  const uint32_t t1 = Ct8Time(2000, 12, 2, 22, 1);
  const uint32_t t2 = Ct8Time(2000, 12, 3, 0, 59);

  Ct8Header arrl160 = Station(6);
  Ct8Header cqww = Station(0);
  cqww.modeCode = 1;
  cqww.category = 9;
  Ct8Header wpx = Station(2);
  wpx.modeCode = 2;
  Ct8Header iaru = Station(13);
  iaru.zone = "8";
  iaru.category = 4;
  Ct8Header cqp = Station(12);
  cqp.category = 5;
  Ct8Header ssWithSection = Station(7);
  ssWithSection.section = "CT";
  Ct8Header vhf = Station(8);
  vhf.modeCode = 1;
  vhf.category = 8;
  vhf.grid = "FN31";
  Ct8Header naqp = Station(0);
  naqp.category = 2;

  Ct8Record cqp1 = Ct8Qso("W6XYZ", "SCLA", 5, 1, 0, t1);
  cqp1.word30 = 45;
  Ct8Record cqp2 = Ct8Qso("N6ABC", "ORAN", 6, 1, 7, t2);

  const std::vector<CabCase> cases{
      {"ArrlDxLayoutFor160",
       arrl160,
       {Ct8Qso("W1AW", "CT", 1, 1, 57, t1), Ct8Qso("VE3ABC", "ON", 1, 1, 599, t2)},
       "",
       Header("", "ARRL-160", "SINGLE-OP 160M ?PWR?") +
           "QSO:  1800 CW 2000-12-02 2201 K1ABC         599 ???    W1AW          579 CT      \r\n"
           "QSO:  1800 CW 2000-12-03 0059 K1ABC         599 ???    VE3ABC        599 ON      \r\n"},
      {"CqwwZones",
       cqww,
       {Ct8Qso("DL1XYZ", "14", 4, 2, 59, t1), Ct8Qso("JA1ABC", "25", 6, 2, 579, t2)},
       "",
       Header("", "CQ-WW-PH", "MULTI-LIMITED ALL ?PWR?") +
           // The sent zone is the header's.
           "QSO: 14000 PH 2000-12-02 2201 K1ABC         59  05     DL1XYZ        59  14      \r\n"
           "QSO: 28000 PH 2000-12-03 0059 K1ABC         59  05     JA1ABC        57  25      \r\n"},
      {"WpxSerials",
       wpx,
       {Ct8Qso("OH2XX", "123", 3, 3, 599, t1), Ct8Qso("S50A", "4567", 5, 1, 59, t2)},
       "",
       Header("", "CQ-WPX-RY", "SINGLE-OP ALL ?PWR?") +
           "QSO:  7000 RY 2000-12-02 2201 K1ABC         599 ???    OH2XX         59    123   \r\n"
           "QSO: 21000 CW 2000-12-03 0059 K1ABC         599 ???    S50A          599  4567   \r\n"},
      {"IaruZoneOrSociety",
       iaru,
       {Ct8Qso("DL1XYZ", "28", 4, 1, 59, t1), Ct8Qso("W1AW", "ARRL", 4, 1, 59, t2)},
       "",
       Header("", "IARU-HF", "MULTI-MULTI ALL ?PWR?") +
           "QSO: 14000 CW 2000-12-02 2201 K1ABC         599 08     DL1XYZ        599 28      \r\n"
           "QSO: 14000 CW 2000-12-03 0059 K1ABC         599 08     W1AW          599 ARRL    \r\n"},
      {"CaliforniaSerials",
       cqp,
       {cqp1, cqp2},
       "",
       Header("", "CA-QSO-PARTY", "SINGLE-OP-QRP-PORTABLE ALL ?PWR?") +
           // No name: the mark for none, or the county would be read as the name.
           "QSO: 21000 CW 2000-12-02 2201 K1ABC      1    ????       ???? W6XYZ      45   ???        SCLA  \r\n"
           "QSO: 28000 CW 2000-12-03 0059 K1ABC      2    ????       ???? N6ABC      7    ???        ORAN  \r\n"},
      {"ArrlDxFromOutsideIsSectionDx",
       ssWithSection,
       {Ct8Qso("W1AW", "100", 4, 1, 59, t1)},
       "-cARDXDX",
       Header("DX", "ARRL-DX-CW", "SINGLE-OP ALL ?PWR?") +
           "QSO: 14000 CW 2000-12-02 2201 K1ABC         599 ????   W1AW          599 100     \r\n"},
      {"VhfBandLettersAndBlankReports",
       vhf,
       {Ct8Qso("W1XX", "FN42", 1, 2, 0, t1), Ct8Qso("K2YY", "FN20", 2, 1, 57, t2)},
       "",
       Header("", "ARRL-VHF-?MON?", "ROVER ALL ?PWR?") +
           "QSO:     A PH 2000-12-02 2201 K1ABC         59  FN31   W1XX              FN42    \r\n"
           "QSO:     B CW 2000-12-03 0059 K1ABC         599 FN31   K2YY          579 FN20    \r\n"},
      {"NorthAmericanQsoParty",
       naqp,
       {Ct8Qso("W1AW", "CT", 2, 1, 0, t1)},
       "-cNAQP",
       Header("", "NAQP-CW", "MULTI-ONE ALL ?PWR?") +
           "QSO:  3500 CW 2000-12-02 2201 K1ABC           ????       ???? W1AW            ???        CT   \r\n"},
  };
  for (const CabCase& c : cases) {
    RunResult r;
    const std::string out = Convert(c, &r);
    EXPECT_EQ(out, c.expected + "END-OF-LOG:\r\n") << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find("Conversion Complete!"), std::string::npos) << c.name << "\n" << r.output;
  }
}

TEST(CabFile, RefusesContestsWithoutCabrilloName) {
  struct Refused {
    uint8_t contestCode;
    const char* options;
  };
  // Field Day, WAE, DXpedition and All Asian logs, and contests chosen by -c.
  const Refused cases[] = {{9, ""}, {10, ""}, {11, ""}, {14, ""}, {0, "-cQSO"}, {0, "-cRAC"}, {0, "-cKCJ"}};
  for (const Refused& c : cases) {
    TempDir dir;
    WriteFile(dir / "in.bin", BuildCt8Log(Station(c.contestCode), {Ct8Qso("W1AW", "CT", 2, 1, 59, 100000)}));
    std::vector<std::string> args{"in.bin", "out.cab"};
    if (*c.options) args.push_back(c.options);
    RunResult r = RunTarvune(dir, args);
    EXPECT_NE(r.output.find("Contest not supported by output file\n\r"), std::string::npos)
        << int(c.contestCode) << c.options << "\n" << r.output;
    EXPECT_EQ(r.output.find("Conversion Complete!"), std::string::npos) << r.output;
    EXPECT_FALSE(Exists(dir / "out.cab")) << int(c.contestCode) << c.options;
  }
}

TEST(CabFile, FrequencyModeAndHeaderCodes) {
  struct Line {
    tarvune::BandNumber band;
    uint32_t frequency;
    tarvune::ModeNumber mode;
    const char* expected;  // the start of the QSO line; nullptr: refused
    const char* modeName = "";
  };
  const Line lines[] = {
      {5, 140259, 1, "QSO: 14025 CW 2000-01-01 0000 "},  // whole kilohertz, rounded down
      {5, 0, 2, "QSO: 14000 PH 2000-01-01 0000 "},
      {1, 18305, 4, "QSO:  1830 PH 2000-01-01 0000 "},
      {12, 1441000, 5, "QSO:     B FM 2000-01-01 0000 "},  // no frequency above 6 m
      {10, 501250, 3, "QSO:     A RY 2000-01-01 0000 "},
      {0, 70250, 0, "QSO:  7025 ?MODE? 2000-01-01 0000 "},  // no band, no mode
      // A band beyond the classic numbering, or a mode without a 2.0 code,
      // is refused rather than written as another one; so is a QSO with
      // neither a frequency nor a band 2.0 has a code for (a blank column
      // would shift the line's words).
      {27, 0, 1, nullptr}, {28, 0, 1, nullptr}, {29, 0, 1, nullptr}, {0, 0, 1, nullptr},
      {tarvune::kBand2190m, 0, 1, nullptr}, {tarvune::kBand630m, 0, 1, nullptr}, {tarvune::kBand560m, 0, 1, nullptr},
      {tarvune::kBand60m, 0, 2, nullptr},   {tarvune::kBand8m, 0, 1, nullptr},   {tarvune::kBand5m, 0, 2, nullptr},
      {5, 0, 6, nullptr},                   {5, 0, 7, nullptr},                  {5, 0, 9, nullptr},
      {5, 0, 0, nullptr, "FT8"},
  };
  TempDir dir;
  {
    tarvune::CabFile cab;
    ASSERT_EQ(cab.Open((dir / "f.cab").c_str(), tarvune::kOutputMode), 1);
    tarvune::LogHeader h{};
    std::strcpy(h.call, "K1ABC");
    h.contest = tarvune::kCQWW;
    h.mode = 9;       // no mode code
    h.category = 10;  // single band
    h.power = 2;
    ASSERT_EQ(cab.WriteHeader(h), 1);
    for (const Line& l : lines) {
      tarvune::QsoRecord q;
      q.Clear();
      std::strcpy(q.call, "DL1XYZ");
      q.band = l.band;
      q.frequency = l.frequency;
      q.mode = l.mode;
      std::strcpy(q.modeName, l.modeName);
      q.timeOn = 946684800;  // 2000-01-01 00:00 UTC
      q.rstSent = 599;
      q.rstRcvd = 579;
      q.cqZone = 14;
      ASSERT_EQ(cab.WriteQso(q), l.expected != nullptr ? 1 : 0) << int(l.band) << " " << int(l.mode);
    }
    cab.Close();
  }
  const std::string out = ReadFile(dir / "f.cab");
  EXPECT_NE(out.find("CONTEST: CQ-WW-?MODE?\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("CATEGORY: SINGLE-OP ALL LOW\r\n"), std::string::npos) << out;
  std::size_t at = out.find("QSO:");
  for (const Line& l : lines) {
    if (l.expected == nullptr) continue;
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = out.find("\r\n", at);
    EXPECT_EQ(out.substr(at, end - at),
              std::string(l.expected) + "K1ABC         599 ???    DL1XYZ        579 14      ");
    at = out.find("QSO:", end);
  }
  EXPECT_EQ(out.substr(out.size() - 13), "END-OF-LOG:\r\n");
}

// Cabrillo 3.0 and the reader.

namespace {

Ct8Header Station(uint8_t contestCode, uint8_t modeCode, uint8_t category) {
  Ct8Header h = Station(contestCode);
  h.modeCode = modeCode;
  h.category = category;
  return h;
}

const std::string kCreated = "START-OF-LOG: 3.0\r\nCREATED-BY: Tarvune 1.63\r\n";
const std::string kAddress =
    "CLUB: Yankee Club\r\nNAME: Pat Doe\r\nADDRESS: 12 Main St\r\nADDRESS-CITY: Hartford\r\n"
    "ADDRESS-STATE-PROVINCE: CT\r\nADDRESS-POSTALCODE: 06101\r\n";

std::string ConvertCt8(const Ct8Header& h, const std::vector<Ct8Record>& records, RunResult& r) {
  TempDir dir;
  WriteFile(dir / "in.bin", BuildCt8Log(h, records));
  r = RunTarvune(dir, {"in.bin", "out.cbr"});
  return Exists(dir / "out.cbr") ? ReadFile(dir / "out.cbr") : std::string("<no file>");
}

}  // namespace

// A log whose mode the QSOs decide is spooled before its header is known:
// in memory up to 64 KiB of QSO lines, beyond that in a temporary file in
// TMPDIR when that names a folder, which is left empty; a TMPDIR that does
// not exist falls back to the system's place. This log's 1,200 lines take
// about 96 KB, the file and the memory before it.
TEST(CabConvert, SpooledLogUsesTmpdirAndLeavesNothing) {
  const Ct8Header cqww = Station(0, 255, 0);
  std::vector<Ct8Record> qsos;
  for (int i = 0; i < 1200; ++i)
    qsos.push_back(Ct8Qso("DL" + std::to_string(i) + "XYZ", "14", 2, 1, 599, Ct8Time(2024, 11, 23, i / 60, i % 60)));
  RunResult r;
  const std::string plain = ConvertCt8(cqww, qsos, r);
  ASSERT_EQ(r.status, 0) << r.output;
  ASSERT_GT(plain.size(), 64u * 1024) << "the lines fit the memory spool";
  EXPECT_NE(plain.find("CONTEST: CQ-WW-CW\r\n"), std::string::npos);
  EXPECT_NE(plain.find(" DL1199XYZ "), std::string::npos);
  TempDir work;
  TempDir spool;
  WriteFile(work / "in.bin", BuildCt8Log(cqww, qsos));
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  int n = 0;
  for (const std::string& folder : {spool.path().string(), spool / "missing"}) {
    const std::string out = "out" + std::to_string(++n) + ".cbr";
    ::setenv("TMPDIR", folder.c_str(), 1);
    r = RunTarvune(work, {"in.bin", out});
    if (before != nullptr) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ReadFile(work / out), plain) << folder;
  }
  EXPECT_TRUE(std::filesystem::is_empty(spool.path()));
}

TEST(CabConvert, Ct8LogsToCabrillo3) {
  const uint32_t t1 = Ct8Time(2024, 11, 23, 0, 1);
  const uint32_t t2 = Ct8Time(2024, 11, 23, 13, 59);

  // CQ WW, the mode left to the QSOs (CT's mode byte 255 reads as no mode):
  // all on CW, so a CW log; two transmitters, so the column of each.
  Ct8Header cqww = Station(0, 255, 3);
  cqww.zone = "5";
  // Sweepstakes: serial, precedence, check and section on both sides.
  Ct8Header ss = Station(7, 0, 1);
  ss.ssPrecedence = 'A';
  ss.ssCheck = "72";
  ss.section = "CT";
  Ct8Record ss1 = Ct8Qso("W1AW", "CT", 2, 1, 0, t1);
  ss1.precedenceBits = 0x40;
  ss1.word30 = 17;
  ss1.byte46 = 5;
  // Field Day: class and section, no report.
  Ct8Header fd = Station(9, 1, 0);
  fd.fdTransmitters = 2;
  fd.fdClass = 'A';
  fd.section = "CT";
  Ct8Record fd1 = Ct8Qso("W1AW", "EMA", 4, 2, 0, t1);
  fd1.byte32 = 3;
  fd1.byte33 = 'F';

  struct Case {
    const char* name;
    Ct8Header header;
    std::vector<Ct8Record> records;
    std::string expected;
  } cases[] = {
      {"CqwwModeFromTheQsos",
       cqww,
       {Ct8Qso("DL1XYZ", "14", 4, 1, 599, t1), Ct8Qso("JA1ABC", "25", 1, 1, 579, t2)},
       kCreated + "CONTEST: CQ-WW-CW\r\nCALLSIGN: K1ABC\r\nLOCATION: ?LOC?\r\nCATEGORY-OPERATOR: MULTI-OP\r\n"
                  "CATEGORY-BAND: ALL\r\nCATEGORY-MODE: CW\r\nCATEGORY-POWER: ?PWR?\r\n"
                  "CATEGORY-TRANSMITTER: TWO\r\n" + kAddress +
           "QSO: 14000 CW 2024-11-23 0001 K1ABC         599 05     DL1XYZ        599 14     0\r\n"
           "QSO:  1800 CW 2024-11-23 1359 K1ABC         599 05     JA1ABC        579 25     0\r\n"},
      {"SweepstakesOwnExchange",
       ss,
       {ss1},
       kCreated + "CONTEST: ARRL-SS-CW\r\nCALLSIGN: K1ABC\r\nLOCATION: CT\r\nCATEGORY-OPERATOR: SINGLE-OP\r\n"
                  "CATEGORY-ASSISTED: ASSISTED\r\nCATEGORY-BAND: ALL\r\nCATEGORY-MODE: CW\r\n"
                  "CATEGORY-POWER: ?PWR?\r\n" + kAddress +
           "QSO:  3500 CW 2024-11-23 0001 K1ABC         1 A 72 CT  W1AW         17 B 05 CT\r\n"},
      {"FieldDayClassAndSection",
       fd,
       {fd1},
       kCreated + "CONTEST: ARRL-FD\r\nCALLSIGN: K1ABC\r\nLOCATION: CT\r\nCATEGORY-OPERATOR: SINGLE-OP\r\n"
                  "CATEGORY-ASSISTED: NON-ASSISTED\r\nCATEGORY-BAND: ALL\r\nCATEGORY-MODE: SSB\r\n"
                  "CATEGORY-POWER: ?PWR?\r\n" + kAddress +
           "QSO: 14000 PH 2024-11-23 0001 K1ABC         2A  CT  W1AW          3F  EMA\r\n"},
  };
  for (const Case& c : cases) {
    RunResult r;
    const std::string out = ConvertCt8(c.header, c.records, r);
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.output;
    EXPECT_EQ(out, c.expected + "END-OF-LOG:\r\n") << c.name;
  }
}

namespace {

std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

struct ReadCase {
  const char* name;
  std::string inputName;
  std::string input;
  std::string expected;
};

}  // namespace

TEST(CabConvert, CabrilloLogsReadAndWrittenAgain) {
  const ReadCase cases[] = {
      // Another program's 3.0 log: tabs, its own widths, decimals of kHz,
      // VHF codes, a digital contact, an unscored one, comments: every tag
      // as read, each column's text as written, the columns aligned.
      {"OtherProgram3", "in.cbr",
       Lines({"START-OF-LOG: 3.0", "CREATED-BY: Some Logger 2.1", "CONTEST: CQ-WPX-CW", "CALLSIGN: OH2XX",
              "LOCATION: DX", "CATEGORY-OPERATOR: MULTI-OP", "CATEGORY-TRANSMITTER: ONE", "CATEGORY-MODE: MIXED",
              "CATEGORY-POWER: HIGH", "OPERATORS: OH2XX OH2YY", "OPERATORS: @OH2ZZ", "SOAPBOX: good fun",
              "X-NOTE: anything", "QSO: 14025.5 PH 2024-03-30 0000 OH2XX 59 001 W1AW 57 0123",
              "QSO:\t144\tPH\t2024-03-30\t0001\tOH2XX\t59\t002\tSM5A\t59\t12",
              "X-QSO: 7000 CW 2024-03-30 0002 OH2XX 599 003 DL1AA 599 5",
              "QSO: 1.2G FM 2024-03-30 0003 OH2XX 59 4 SM5B 59 77", "QSO: 21074 DG 2024-03-30 0004 OH2XX 599 5 JA1X 599 9",
              "END-OF-LOG:"}),
       kCreated + Lines({"CONTEST: CQ-WPX-CW", "CALLSIGN: OH2XX", "LOCATION: DX", "CATEGORY-OPERATOR: MULTI-OP",
                         "CATEGORY-TRANSMITTER: ONE", "CATEGORY-MODE: MIXED", "CATEGORY-POWER: HIGH",
                         "OPERATORS: OH2XX OH2YY", "OPERATORS: @OH2ZZ", "SOAPBOX: good fun", "X-NOTE: anything",
                         "QSO: 14025.5 PH 2024-03-30 0000 OH2XX         59  001    W1AW          57  0123",
                         "QSO:   144 PH 2024-03-30 0001 OH2XX         59  002    SM5A          59  12",
                         "X-QSO:  7000 CW 2024-03-30 0002 OH2XX         599 003    DL1AA         599 5",
                         "QSO:  1.2G FM 2024-03-30 0003 OH2XX         59  4      SM5B          59  77",
                         "QSO: 21074 DG 2024-03-30 0004 OH2XX         599 5      JA1X          599 9"})},
      // A 2.0 log under the name sponsors give it, read as Cabrillo for its
      // first line: the CATEGORY line as the 3.0 tags, ARRL-SECTION as
      // LOCATION, the 2.0 band letter as the band's code.
      {"Version2AsLog", "k1abc.log",
       Lines({"START-OF-LOG: 2.0", "ARRL-SECTION: CT", "CONTEST: ARRL-SS-PH", "CALLSIGN: K1ABC",
              "CATEGORY: SINGLE-OP-ASSISTED ALL LOW", "NAME: Pat Doe", "ADDRESS: 12 Main St",
              "ADDRESS: Hartford, CT 06101",
              "QSO:  7000 PH 1999-11-06 2105 K1ABC         1 A 05  CT W1AW         17 B  5 CT ",
              "QSO:     B FM 1999-11-06 2106 K1ABC         2 A 05  CT N6XYZ      1234 A 72 SCV", "END-OF-LOG:"}),
       kCreated + Lines({"LOCATION: CT", "CONTEST: ARRL-SS-PH", "CALLSIGN: K1ABC", "CATEGORY-OPERATOR: SINGLE-OP",
                         "CATEGORY-ASSISTED: ASSISTED", "CATEGORY-BAND: ALL", "CATEGORY-POWER: LOW", "NAME: Pat Doe",
                         "ADDRESS: 12 Main St", "ADDRESS: Hartford, CT 06101",
                         "QSO:  7000 PH 1999-11-06 2105 K1ABC         1 A 05 CT  W1AW         17 B 5  CT",
                         "QSO:   144 FM 1999-11-06 2106 K1ABC         2 A 05 CT  N6XYZ      1234 A 72 SCV"})},
      // A contest the tables do not know: its own name, a report and the
      // exchange words on each half of the line.
      {"UnknownContest", "party.cab",
       Lines({"START-OF-LOG: 3.0", "CONTEST: XX-QSO-PARTY", "CALLSIGN: K1ABC", "CATEGORY-OPERATOR: SINGLE-OP",
              "QSO: 7030 CW 2024-05-01 1200 K1ABC 599 HART W1AW 599 NEWI",
              "QSO: 7031 CW 2024-05-01 1201 K1ABC 599 12 HART K2AA 579 8 ESSX", "END-OF-LOG:"}),
       kCreated + Lines({"CONTEST: XX-QSO-PARTY", "CALLSIGN: K1ABC", "CATEGORY-OPERATOR: SINGLE-OP",
                         "QSO:  7030 CW 2024-05-01 1200 K1ABC         599 HART   W1AW          599 NEWI",
                         "QSO:  7031 CW 2024-05-01 1201 K1ABC         599 12 HART K2AA          579 8 ESSX"})},
  };
  for (const ReadCase& c : cases) {
    TempDir dir;
    WriteFile(dir / c.inputName, c.input);
    const RunResult r = RunTarvune(dir, {c.inputName, "out.cbr"});
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.output;
    const std::string out = Exists(dir / "out.cbr") ? ReadFile(dir / "out.cbr") : "<no file>";
    EXPECT_EQ(out, c.expected + "END-OF-LOG:\r\n") << c.name;
    // Written by this program, read and written again: the same bytes.
    const RunResult again = RunTarvune(dir, {"out.cbr", "again.cbr"});
    EXPECT_EQ(again.status, 0) << c.name << "\n" << again.output;
    EXPECT_EQ(ReadFile(dir / "again.cbr"), out) << c.name;
  }
}

// The columns of a QSO line are found wherever its blanks and tabs put
// them, however long the padding between them (the reader passes over
// padding eight blanks at a time): the received call at several offsets
// around the 64th byte after the tag, one line ending on its 64th byte and
// one, padded with blanks and a tab, on its 128th.
TEST(CabConvert, ColumnsAnywhereInALongLine) {
  const std::string sent = " 14000 CW 2024-11-23 0001 K1ABC 599 05";
  auto line = [&](const std::string& call, std::size_t callStart, std::size_t size) {
    std::string text = sent + std::string(callStart - sent.size(), ' ') + call + " 599 14";
    if (text.size() < size) text.insert(text.size() - 3, std::string(size - text.size() - 1, ' ') + "\t");
    return "QSO:" + text;
  };
  const std::string in =
      Lines({"START-OF-LOG: 3.0", "CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC", line("DL1AAA", 58, 0),
             line("DL2BBB", 64, 0), line("DL3CCC", 61, 0), line("DL4DDD", 40, 128), line("DL5EEE", 51, 0),
             "END-OF-LOG:"});
  TempDir dir;
  WriteFile(dir / "in.cbr", in);
  const RunResult r = RunTarvune(dir, {"in.cbr", "out.cbr"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string out = ReadFile(dir / "out.cbr");
  std::string qsos = out.substr(out.find("QSO:"));
  for (const char* call : {"DL1AAA", "DL2BBB", "DL3CCC", "DL4DDD", "DL5EEE"}) {
    const std::string expected =
        "QSO: 14000 CW 2024-11-23 0001 K1ABC         599 05     " + std::string(call) + "        599 14\r\n";
    EXPECT_EQ(qsos.substr(0, expected.size()), expected) << call;
    qsos.erase(0, expected.size());
  }
  EXPECT_EQ(qsos, "END-OF-LOG:\r\n");
}

// A QSO line that cannot be one stops the run: the message, exit status 2,
// and the contacts before it in the output. A line whose date, time or
// frequency is none, or a value the record cannot hold as a number (a zone
// of 1400), is written back into Cabrillo 3.0 with its columns as the line
// had them (into other outputs it is named: CabStrict's tests).
TEST(CabConvert, MalformedQsoLineStopsTheRun) {
  const std::string head = Lines({"START-OF-LOG: 3.0", "CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC",
                                  "QSO: 14000 CW 2024-11-23 0001 K1ABC 599 05 DL1XYZ 599 14",
                                  "QSO: 14000 CW 2024-11-23 0002 K1ABC 599 05 DL2XYZ 599 14"});
  const std::string after = Lines({"QSO: 14000 CW 2024-11-23 0004 K1ABC 599 05 DL4XYZ 599 14", "END-OF-LOG:"});
  struct Case {
    std::string line;
    std::string said;     // the line of the console that names a line that stops the run
    std::string written;  // or the line as written
  } const cases[] = {
      {"QSO: 14000 CW 2024-11-23 0003 K1ABC", "in.cab:6: a QSO line of 5 words", ""},  // too few columns
      {"QSO: 14000 XX 2024-11-23 0003 K1ABC 599 05 DL3XYZ 599 14", "in.cab:6: \"XX\" is no Cabrillo mode", ""},
      {"QSO: 14000 CW 2024-11-23 0003 K1ABC 599 05 DL3XYZ 599 14 " + std::string(600, 'X'),
       "in.cab:6: a QSO line longer than 511 characters", ""},  // cut by the reader
      {"QSO: 14MHZ CW 2024-11-23 0003 K1ABC 599 05 DL3XYZ 599 14", "",
       "QSO: 14MHZ CW 2024-11-23 0003 K1ABC         599 05     DL3XYZ        599 14\r\n"},
      {"QSO: 14000 CW 2024-02-30 0003 K1ABC 599 05 DL3XYZ 599 14", "",
       "QSO: 14000 CW 2024-02-30 0003 K1ABC         599 05     DL3XYZ        599 14\r\n"},
      {"QSO: 14000 CW 2024-11-23 2460 K1ABC 599 05 DL3XYZ 599 14", "",
       "QSO: 14000 CW 2024-11-23 2460 K1ABC         599 05     DL3XYZ        599 14\r\n"},
      {"QSO: 14000 CW 2024-11-23 123 K1ABC 599 05 DL3XYZ 599 14", "",
       "QSO: 14000 CW 2024-11-23 123 K1ABC         599 05     DL3XYZ        599 14\r\n"},
      {"QSO: 14000 CW 1969-12-31 2359 K1ABC 599 05 DL3XYZ 599 14", "",  // before the record's times
       "QSO: 14000 CW 1969-12-31 2359 K1ABC         599 05     DL3XYZ        599 14\r\n"},
      {"QSO: 14000 CW 24-11-23 0003 K1ABC 599 05 DL3XYZ 599 14", "",
       "QSO: 14000 CW 24-11-23 0003 K1ABC         599 05     DL3XYZ        599 14\r\n"},
      {"QSO: 14000 CW 2024-11-23 0003 K1ABC 599 05 DL3XYZ 599 1400", "",  // a zone that is none
       "QSO: 14000 CW 2024-11-23 0003 K1ABC         599 05     DL3XYZ        599 1400\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const bool stops = !c.said.empty();
    TempDir dir;
    WriteFile(dir / "in.cab", head + c.line + "\r\n" + after);
    const RunResult r = RunTarvune(dir, {"in.cab", "out.cbr"});
    EXPECT_EQ(r.status, stops ? 2 : 0) << r.output;
    EXPECT_EQ(r.output.find("Error reading input file") != std::string::npos, stops) << r.output;
    if (stops) {
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    }
    EXPECT_EQ(r.output.find("Not written"), std::string::npos) << r.output;
    const std::string out = ReadFile(dir / "out.cbr");
    EXPECT_NE(out.find("DL2XYZ"), std::string::npos) << out;
    EXPECT_EQ(out.find("DL3XYZ") != std::string::npos, !stops) << out;
    EXPECT_EQ(out.find("DL4XYZ") != std::string::npos, !stops) << out;
    if (!stops) {
      EXPECT_NE(out.find(c.written), std::string::npos) << out;
    }
  }
}

// A file that is no Cabrillo log is refused when opened: it does not start
// with START-OF-LOG, or its lines are parted by carriage returns alone (read
// as one line, every contact would be passed over).
TEST(CabConvert, FilesThatAreNoCabrilloLogAreRefused) {
  const std::string refused[] = {
      "CONTEST: CQ-WW-CW\r\nQSO: 14000 CW 2024-11-23 0001 K1ABC 599 05 DL1XYZ 599 14\r\n",
      "START-OF-LOG: 3.0\rCONTEST: CQ-WW-CW\rQSO: 14000 CW 2024-11-23 0001 K1ABC 599 05 DL1XYZ 599 14\r",
      std::string("\x01\x02garbage\0bytes", 15),
  };
  for (const std::string& bytes : refused) {
    TempDir dir;
    WriteFile(dir / "in.cab", bytes);
    const RunResult r = RunTarvune(dir, {"in.cab", "out.adi", "-cCQWW"});
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("Error opening in.cab"), std::string::npos) << r.output;
    EXPECT_FALSE(Exists(dir / "out.adi"));
  }
}

// An ADIF export into Cabrillo 3.0 for the sponsor, the conversion users
// make most: the contest from -c, the mode from the contacts.
TEST(CabConvert, AdifExportToCabrillo3) {
  TempDir dir;
  WriteFile(dir / "export.adi",
            "Exported by a logger\r\n<adif_ver:5>3.1.6 <eoh>\r\n"
            "<call:6>DL1XYZ <qso_date:8>20241123 <time_on:6>000130 <band:3>20m <freq:6>14.025 <mode:2>CW "
            "<rst_sent:3>599 <rst_rcvd:3>579 <cqz:2>14 <eor>\r\n"
            "<call:6>JA1ABC <qso_date:8>20241123 <time_on:4>1359 <band:3>15m <mode:2>CW <rst_sent:3>599 "
            "<rst_rcvd:3>599 <cqz:2>25 <eor>\r\n");
  const RunResult r = RunTarvune(dir, {"export.adi", "k1abc.cbr", "-cCQWW"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string out = ReadFile(dir / "k1abc.cbr");
  EXPECT_EQ(out.substr(0, out.find("CALLSIGN:")), kCreated + "CONTEST: CQ-WW-CW\r\n") << out;
  EXPECT_NE(out.find("CATEGORY-MODE: CW\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 14025 CW 2024-11-23 0001 "), std::string::npos) << out;
  EXPECT_NE(out.find("599 ???    DL1XYZ        579 14\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" 21000 CW 2024-11-23 1359 "), std::string::npos) << out;
  EXPECT_NE(out.find("599 ???    JA1ABC        599 25\r\nEND-OF-LOG:\r\n"), std::string::npos) << out;
}

// An export that names its station and contest: no -c, the sent call and
// zone from the export (the record's MY_CQ_ZONE as written, the header's
// zone where a record has none), a digital contact as DG; LoTW takes every
// line.
TEST(CabConvert, AdifExportNamingItsContestToCabrillo3) {
  TempDir dir;
  WriteFile(dir / "export.adi",
            "<adif_ver:5>3.1.6 <eoh>\n"
            "<station_callsign:5>K1ABC <contest_id:8>CQ-WW-CW <call:6>DL1XYZ <qso_date:8>20241123 "
            "<time_on:6>000130 <band:3>20m <freq:6>14.025 <mode:2>CW <rst_sent:3>599 <rst_rcvd:3>579 <cqz:2>14 "
            "<my_cq_zone:1>5 <eor>\n"
            "<station_callsign:5>K1ABC <contest_id:8>CQ-WW-CW <call:6>JA1ABC <qso_date:8>20241123 "
            "<time_on:4>1359 <band:3>15m <mode:3>FT8 <cqz:2>25 <eor>\n");
  const RunResult r = RunTarvune(dir, {"export.adi", "k1abc.cbr"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ReadFile(dir / "k1abc.cbr"),
            kCreated + Lines({"CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC", "LOCATION: ?LOC?", "CATEGORY-OPERATOR: SINGLE-OP",
                              "CATEGORY-ASSISTED: NON-ASSISTED", "CATEGORY-BAND: ALL", "CATEGORY-MODE: CW",
                              "CATEGORY-POWER: ?PWR?",
                              "QSO: 14025 CW 2024-11-23 0001 K1ABC         599 5      DL1XYZ        579 14",
                              "QSO: 21000 DG 2024-11-23 1359 K1ABC         599 05     JA1ABC        599 25",
                              "END-OF-LOG:"}));
}
