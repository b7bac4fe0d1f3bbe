// Cabrillo output: whole files converted from CT 8 logs by the built program,
// and the frequency field written from records directly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ct8_builder.h"
#include "formats/cab_file.h"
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
           "QSO: 14000 PH 2000-12-02 2201 K1ABC         59  ???    DL1XYZ        59  14      \r\n"
           "QSO: 28000 PH 2000-12-03 0059 K1ABC         59  ???    JA1ABC        57  25      \r\n"},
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
           "QSO: 21000 CW 2000-12-02 2201 K1ABC      1    ????       ???? W6XYZ      45              SCLA  \r\n"
           "QSO: 28000 CW 2000-12-03 0059 K1ABC      2    ????       ???? N6ABC      7               ORAN  \r\n"},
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
           "QSO:  3500 CW 2000-12-02 2201 K1ABC           ????       ???? W1AW                       CT   \r\n"},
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
    const char* expected;  // the start of the QSO line
  };
  const Line lines[] = {
      {5, 140259, 1, "QSO: 14025 CW 2000-01-01 0000 "},  // whole kilohertz, rounded down
      {5, 0, 2, "QSO: 14000 PH 2000-01-01 0000 "},
      {1, 18305, 4, "QSO:  1830 PH 2000-01-01 0000 "},
      {12, 1441000, 5, "QSO:     B FM 2000-01-01 0000 "},  // no frequency above 6 m
      {10, 501250, 3, "QSO:     A RY 2000-01-01 0000 "},
      {27, 0, 0, "QSO:       ?MODE? 2000-01-01 0000 "},   // no band text, no mode
      {0, 70250, 0, "QSO:  7025 ?MODE? 2000-01-01 0000 "},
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
      q.timeOn = 946684800;  // 2000-01-01 00:00 UTC
      q.rstSent = 599;
      q.rstRcvd = 579;
      q.cqZone = 14;
      ASSERT_EQ(cab.WriteQso(q), 1);
    }
    cab.Close();
  }
  const std::string out = ReadFile(dir / "f.cab");
  EXPECT_NE(out.find("CONTEST: CQ-WW-?MODE?\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("CATEGORY: SINGLE-OP ALL LOW\r\n"), std::string::npos) << out;
  std::size_t at = out.find("QSO:");
  for (const Line& l : lines) {
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = out.find("\r\n", at);
    EXPECT_EQ(out.substr(at, end - at),
              std::string(l.expected) + "K1ABC         599 ???    DL1XYZ        579 14      ");
    at = out.find("QSO:", end);
  }
  EXPECT_EQ(out.substr(out.size() - 13), "END-OF-LOG:\r\n");
}

// A band beyond the classic numbering, or a mode without a 2.0 code, is
// refused rather than written as another one; the contacts around it stay.
TEST(CabFile, RefusesBandsAndModesWithoutCode) {
  struct Refused {
    tarvune::BandNumber band;
    tarvune::ModeNumber mode;
    const char* modeName;
  };
  const Refused refused[] = {{tarvune::kBand2190m, 1, ""}, {tarvune::kBand630m, 1, ""}, {tarvune::kBand560m, 1, ""},
                             {tarvune::kBand60m, 2, ""},   {tarvune::kBand8m, 1, ""},   {tarvune::kBand5m, 2, ""},
                             {5, 6, ""},                   {5, 7, ""},                  {5, 9, ""},
                             {5, 0, "FT8"}};
  TempDir dir;
  tarvune::CabFile cab;
  ASSERT_EQ(cab.Open((dir / "r.cab").c_str(), tarvune::kOutputMode), 1);
  tarvune::LogHeader h{};
  std::strcpy(h.call, "K1ABC");
  h.contest = tarvune::kCQWW;
  h.mode = 1;
  ASSERT_EQ(cab.WriteHeader(h), 1);
  tarvune::QsoRecord q;
  q.Clear();
  std::strcpy(q.call, "DL1XYZ");
  q.timeOn = 946684800;
  for (const Refused& r : refused) {
    q.band = r.band;
    q.mode = r.mode;
    std::strcpy(q.modeName, r.modeName);
    EXPECT_EQ(cab.WriteQso(q), 0) << int(r.band) << " " << int(r.mode) << " " << r.modeName;
  }
  q.band = 5;
  q.mode = 1;
  q.modeName[0] = '\0';
  EXPECT_EQ(cab.WriteQso(q), 1);
  cab.Close();
  const std::string out = ReadFile(dir / "r.cab");
  EXPECT_NE(out.find("QSO: 14000 CW 2000-01-01 0000 K1ABC         0   ???    DL1XYZ        0   00      \r\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("QSO:"), out.rfind("QSO:"));
}
