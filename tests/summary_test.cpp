// dtarvune --summary of logs whose counts are known by construction
// (checkfixture::KnownSummaryLog; the bands outside the classic numbering
// and an X-QSO line; logs of a week and more, by day and by month), and the
// report's refusal of a file that exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "check_fixtures.h"
#include "summary_fixtures.h"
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
      "  entities: England (223), Fed. Rep. of Germany (230), Japan (339)\n"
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
      "  2024-11-23 00      0     60     60\n"
      "  2024-11-23 01      0      0      0\n"
      "  2024-11-23 02      0      0      0\n"
      "  2024-11-23 03     30      2     32\n"
      "total: 1 log, 92 QSOs, 2 dupes\n";
  EXPECT_EQ(r.output, expected);
}

// The bands of the classic numbering and those beyond it (2190m, 630m,
// 60m) in one log, one QSO on each, written out of frequency order; and an
// X-QSO line of a JA station at 0500, which is no QSO: no band, entity,
// continent, zone or hour of it counts.
TEST(Summary, BandsInFrequencyOrderAndXQsoLinesApart) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  std::string log = checkfixture::CabrilloHeader("DX");
  const struct {
    const char* freq;
    const char* time;
    const char* call;
    const char* zone;
  } qsos[] = {{"136", "0000", "DL1AA", "14"},  {"5357", "0010", "G4ABC", "14"}, {"14025", "0100", "W1AW", "05"},
              {"472", "0110", "DL2BB", "14"},  {"3525", "0120", "G3XYZ", "14"}, {"50", "0200", "DL3CC", "14"},
              {"7025", "0210", "W2XYZ", "05"}, {"144", "0220", "G0AAA", "14"}};
  for (const auto& q : qsos) {
    log += checkfixture::CqwwLine(q.freq, "2024-11-23", q.time, q.call, q.zone) + "\n";
    if (q.call == std::string("G4ABC")) log += "X-" + checkfixture::CqwwLine("14025", "2024-11-23", "0500", "JA1XYZ", "25") + "\n";
  }
  testutil::WriteFile(dir / "b.log", log + "END-OF-LOG:\n");
  const auto r = checkfixture::RunChecked(dir, {"--summary", "b.log"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output,
            "b.log: summary of K1ABC, DX\n"
            "  band       CW   QSOs   DXCC  zones\n"
            "  2190m       1      1      1      1\n"
            "  630m        1      1      1      1\n"
            "  80m         1      1      1      1\n"
            "  60m         1      1      1      1\n"
            "  40m         1      1      1      1\n"
            "  20m         1      1      1      1\n"
            "  6m          1      1      1      1\n"
            "  2m          1      1      1      1\n"
            "  total       8      8      3      2\n"
            "  QSOs: 8\n"
            "  1 X-QSO line not counted\n"
            "  dupes: 0\n"
            "  unique calls: 8\n"
            "  DXCC entities: 3\n"
            "  entities: England (223), Fed. Rep. of Germany (230), United States (291)\n"
            "  CQ zones: 2\n"
            "  continents: AF 0 AS 0 EU 6 NA 2 OC 0 SA 0\n"
            "  first QSO: 2024-11-23 0000\n"
            "  last QSO: 2024-11-23 0220\n"
            "  operating time: 2:20\n"
            "  best 60 minutes: 3 QSOs from 2024-11-23 0100\n"
            "  best 10 minutes: 1 QSO from 2024-11-23 0000\n"
            "  QSOs per hour (UTC):\n"
            "  hour           2190m   630m    80m    60m    40m    20m     6m     2m  total\n"
            "  2024-11-23 00      1      0      0      1      0      0      0      0      2\n"
            "  2024-11-23 01      0      1      1      0      0      1      0      0      3\n"
            "  2024-11-23 02      0      0      0      0      1      0      1      1      3\n"
            "total: 1 log, 8 QSOs, 0 dupes\n");
}

// The lines of the summary from "  QSOs per" to the end of its log.
std::string PeriodTable(const std::string& output) {
  const std::size_t start = output.find("  QSOs per ");
  const std::size_t end = output.find("total: ");
  return start == std::string::npos || end == std::string::npos || end < start ? std::string() : output.substr(start, end - start);
}

// A log of up to a week is counted by the hour, a longer one by the day,
// one of more than 92 days by the month: every period from the first QSO's
// to the last's, the empty ones too.
TEST(Summary, LongLogsByDayAndByMonth) {
  struct Case {
    const char* what;
    std::string log;
    std::string first, last;  // the table's heading and first row; its last row
    std::size_t rows;
  } const cases[] = {
      {"a week to the hour",
       summaryfixture::AdifRecord("DL1AA", "20241101", "0000", "20m") + summaryfixture::AdifRecord("G4ABC", "20241107", "2359", "40m"),
       "  QSOs per hour (UTC):\n"
       "  hour             40m    20m  total\n"
       "  2024-11-01 00      0      1      1\n",
       "  2024-11-07 23      1      0      1\n", 168},
      {"a week and a minute",
       summaryfixture::AdifRecord("DL1AA", "20241101", "0000", "20m") + summaryfixture::AdifRecord("G4ABC", "20241108", "0001", "40m"),
       "  QSOs per day (UTC):\n"
       "  day           40m    20m  total\n"
       "  2024-11-01      0      1      1\n",
       "  2024-11-08      1      0      1\n", 8},
      {"92 days",
       summaryfixture::AdifRecord("DL1AA", "20240101", "1200", "20m") + summaryfixture::AdifRecord("G4ABC", "20240401", "1200", "40m"),
       "  QSOs per day (UTC):\n"
       "  day           40m    20m  total\n"
       "  2024-01-01      0      1      1\n",
       "  2024-04-01      1      0      1\n", 92},
      {"93 days",
       summaryfixture::AdifRecord("DL1AA", "20240101", "1200", "20m") + summaryfixture::AdifRecord("G4ABC", "20240402", "1200", "40m"),
       "  QSOs per month (UTC):\n"
       "  month      40m    20m  total\n"
       "  2024-01      0      1      1\n",
       "  2024-04      1      0      1\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    checkfixture::WriteReference(dir, {});
    testutil::WriteFile(dir / "l.adi", "<EOH>\n" + c.log);
    const auto r = checkfixture::RunChecked(dir, {"--summary", "l.adi"});
    EXPECT_EQ(r.status, 0) << r.output;
    const std::string table = PeriodTable(r.output);
    EXPECT_EQ(table.substr(0, c.first.size()), c.first) << r.output;
    ASSERT_GE(table.size(), c.last.size());
    EXPECT_EQ(table.substr(table.size() - c.last.size()), c.last) << r.output;
    EXPECT_EQ(static_cast<std::size_t>(std::count(table.begin(), table.end(), '\n')), c.rows + 2) << r.output;
  }
}

// The two logbooks of the report's test, whole: a month without QSOs has its
// row; 40 days are counted by the day.
TEST(Summary, LogbooksByMonthAndByDay) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  testutil::WriteFile(dir / "book.adi", summaryfixture::FourteenMonthLogbook());
  testutil::WriteFile(dir / "days.adi", summaryfixture::FortyDayLogbook());
  const auto book = checkfixture::RunChecked(dir, {"--summary", "book.adi"});
  EXPECT_EQ(book.status, 0) << book.output;
  EXPECT_EQ(PeriodTable(book.output),
            "  QSOs per month (UTC):\n"
            "  month    2190m    60m    40m    20m     2m  total\n"
            "  2023-03      1      0      0      0      0      1\n"
            "  2023-04      0      1      1      0      0      2\n"
            "  2023-05      0      0      1      1      1      3\n"
            "  2023-06      1      1      0      1      1      4\n"
            "  2023-07      0      0      0      0      0      0\n"
            "  2023-08      1      1      0      0      0      2\n"
            "  2023-09      0      1      1      1      0      3\n"
            "  2023-10      1      0      1      1      1      4\n"
            "  2023-11      0      0      0      1      0      1\n"
            "  2023-12      1      0      0      0      1      2\n"
            "  2024-01      1      1      1      0      0      3\n"
            "  2024-02      0      1      1      1      1      4\n"
            "  2024-03      0      0      1      0      0      1\n"
            "  2024-04      0      0      0      1      1      2\n");
  const auto days = checkfixture::RunChecked(dir, {"--summary", "days.adi"});
  EXPECT_EQ(days.status, 0) << days.output;
  const std::string table = PeriodTable(days.output);
  // Day 3 of every five has no QSO; each other day one, two or three.
  const std::string head =
      "  QSOs per day (UTC):\n"
      "  day           80m    40m    20m  total\n"
      "  2024-10-20      1      0      0      1\n"
      "  2024-10-21      0      1      1      2\n"
      "  2024-10-22      1      1      1      3\n"
      "  2024-10-23      0      0      0      0\n";
  EXPECT_EQ(table.substr(0, head.size()), head) << days.output;
  EXPECT_NE(table.find("  2024-10-31      1      1      1      3\n"
                       "  2024-11-01      1      0      0      1\n"),
            std::string::npos)
      << table;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 42);
}

TEST(Summary, CountriesWithoutCtyCsv) {
  TempDir dir;
  testutil::CopyTestData(dir, "cty.dat", "cty.dat");
  testutil::WriteFile(dir / "k.log", checkfixture::KnownSummaryLog());
  const auto r = checkfixture::RunChecked(dir, {"--summary", "k.log"});
  EXPECT_NE(r.output.find("  countries: 3\n  entities: England, Fed. Rep. of Germany, Japan\n"), std::string::npos) << r.output;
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
  EXPECT_NE(r.output.find("  entities: England (223), Fed. Rep. of Germany (230), Japan (339)\n"), std::string::npos) << r.output;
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
    // cty.csv's names, whatever the country list calls them.
    EXPECT_NE(r.output.find("  DXCC entities: 3\n  entities: Canada (1), Fed. Rep. of Germany (230), United States (291)\n"),
              std::string::npos)
        << r.output;
  }
}

}  // namespace
