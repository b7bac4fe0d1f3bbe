// dtarvune --summary of a log whose counts are known by construction
// (checkfixture::KnownSummaryLog), and the report's refusal of a file that
// exists.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "check_fixtures.h"
#include "test_util.h"

namespace {

using testutil::TempDir;

TEST(Summary, KnownLog) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  testutil::WriteFile(dir / "k.log", checkfixture::KnownSummaryLog());
  const auto r = checkfixture::RunChecked(dir, {"--summary", "k.log"});
  EXPECT_EQ(r.status, 0) << r.output;
  // 20m: 60 QSOs of the first hour and the two dupes; 40m: 30. DL, JA
  // and G in turn: three entities (230, 339, 223) on each band, zones 14
  // and 25.
  std::string expected =
      "k.log: summary of K1ABC, CQ-WW-CW\n"
      "  band       CW   QSOs   DXCC  zones\n"
      "  40m        30     30      3      2\n"
      "  20m        62     62      3      2\n"
      "  total      92     92      3      2\n"
      "  QSOs: 92\n"
      "  dupes: 2\n"
      "  unique calls: 90\n"
      "  DXCC entities: 3\n"
      "  DXCC numbers: 223 230 339\n"
      "  CQ zones: 2\n"
      // Every QSO counts, the dupes too: JA1AB (the second call) twice.
      "  continents: AF 0 AS 31 EU 61 NA 0 OC 0 SA 0\n"
      "  first QSO: 2024-11-23 0000\n"
      "  last QSO: 2024-11-23 0331\n"
      // 59 minutes in the first hour, 31 from 0300 to 0331; the break of
      // 2 hours 1 minute is taken out.
      "  operating time: 1:30\n"
      "  best 60 minutes: 60 QSOs from 2024-11-23 0000\n"
      "  best 10 minutes: 10 QSOs from 2024-11-23 0000\n"
      // K1ABC (NA) works Europe and Asia: 3 points a QSO, the dupes
      // none; zones 14 and 25 and three countries on each band.
      "  score: 2700 (90 QSOs, 270 points, 10 multipliers: 4 cq-zone, 6 wae)\n"
      "  QSOs per hour (UTC):\n"
      "  hour             40m    20m  total\n"
      "  2024-11-23 00       0     60     60\n"
      "  2024-11-23 01       0      0      0\n"
      "  2024-11-23 02       0      0      0\n"
      "  2024-11-23 03      30      2     32\n"
      "total: 1 log, 92 QSOs, 2 dupes\n";
  EXPECT_EQ(r.output, expected);
}

TEST(Summary, CountriesWithoutCtyCsv) {
  TempDir dir;
  testutil::CopyTestData(dir, "cty.dat", "cty.dat");
  testutil::WriteFile(dir / "k.log", checkfixture::KnownSummaryLog());
  const auto r = checkfixture::RunChecked(dir, {"--summary", "k.log"});
  EXPECT_NE(r.output.find("  countries: 3\n"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("DXCC"), std::string::npos) << r.output;
}

TEST(Summary, ReportNeverWritesOverAFile) {
  TempDir dir;
  testutil::WriteFile(dir / "k.log", checkfixture::KnownSummaryLog());
  testutil::WriteFile(dir / "r.html", "mine");
  const auto r = checkfixture::RunChecked(dir, {"--report=r.html", "k.log"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(testutil::ReadFile(dir / "r.html"), "mine");
}

}  // namespace

namespace {

// Debian's hamradio-files as installed: its cty.dat names the entities and
// its cty.csv numbers them. Optional on a developer's machine, required
// under CI=true (CI installs the package).
TEST(Summary, DebianHamradioFiles) {
  const bool installed = std::filesystem::exists("/usr/share/hamradio-files/cty.csv") &&
                         std::filesystem::exists("/usr/share/hamradio-files/cty.dat");
  TESTUTIL_READER_OR_SKIP(installed, "hamradio-files");
  TempDir dir;
  std::string log = checkfixture::CabrilloHeader();
  log += checkfixture::CqwwLine("14025", "2024-11-23", "0000", "DL1ABC", "14") + "\n";
  log += checkfixture::CqwwLine("14025", "2024-11-23", "0001", "JA1XYZ", "25") + "\n";
  log += checkfixture::CqwwLine("14025", "2024-11-23", "0002", "G4ABC", "14") + "\nEND-OF-LOG:\n";
  testutil::WriteFile(dir / "d.log", log);
  const auto r = testutil::RunProgram(dir.path().string(), {"env", "-u", "TARVUNE_SYSTEM_CTY", "-u", "TARVUNE_SYSTEM_CTY_CSV", DTARVUNE_PATH, "--summary", "d.log"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("  DXCC numbers: 223 230 339\n"), std::string::npos) << r.output;
}

// A log of a US, a Canadian and a German station, summed up with Debian's
// cty.csv and each country list the program may read (the system's cty.dat,
// the bundled cqww.cty, a cty.dat in the working directory): three DXCC
// entities, the USA (291) among them, whose name differs between cty.csv and
// the country lists.
TEST(Summary, DebianCtyCsvCountsTheUsaWithEveryCountryList) {
  TESTUTIL_READER_OR_SKIP(std::filesystem::exists("/usr/share/hamradio-files/cty.csv") &&
                              std::filesystem::exists("/usr/share/hamradio-files/cty.dat"),
                          "hamradio-files");
  std::string log = checkfixture::CabrilloHeader();
  log += checkfixture::CqwwLine("14025", "2024-11-23", "0000", "W1AW", "05") + "\n";
  log += checkfixture::CqwwLine("14025", "2024-11-23", "0001", "VE3ABC", "04") + "\n";
  log += checkfixture::CqwwLine("7025", "2024-11-23", "0002", "DL1ABC", "14") + "\n";
  log += checkfixture::CqwwLine("7025", "2024-11-23", "0003", "N2XYZ", "05") + "\nEND-OF-LOG:\n";
  for (const char* list : {"", "cqww.cty", "cty.dat"}) {
    SCOPED_TRACE(*list != '\0' ? list : "the system's cty.dat");
    TempDir dir;
    if (*list != '\0') testutil::CopyTestData(dir, list, list);
    testutil::WriteFile(dir / "usa.log", log);
    const auto r = testutil::RunProgram(dir.path().string(), {"env", "-u", "TARVUNE_SYSTEM_CTY", "-u", "TARVUNE_SYSTEM_CTY_CSV",
                                                              DTARVUNE_PATH, "--summary", "usa.log"});
    EXPECT_EQ(r.status, 0) << r.output;
    // 40m: Germany and the USA; 20m: the USA and Canada.
    EXPECT_NE(r.output.find("  band       CW   QSOs   DXCC  zones\n"
                            "  40m         2      2      2      2\n"
                            "  20m         2      2      2      2\n"
                            "  total       4      4      3      3\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("  DXCC entities: 3\n  DXCC numbers: 1 230 291\n"), std::string::npos) << r.output;
  }
}

}  // namespace
