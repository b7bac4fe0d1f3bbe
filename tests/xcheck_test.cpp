// dtarvune --xcheck of whole contests: small contests of hand-made CQ WPX
// CW logs with one case of each status (their qsos.csv rows, the report of
// one log whole, the console), a log whose clock was off, a bust whose
// right call sent no log, a bust with two candidates, a lone call next to
// a busy one kept or taken for its bust, the same files for
// -j 1 and -j 8 of a real round of a small contest, an existing folder
// refused, and results.html in headless Chromium.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testutil::TempDir;

// One QSO line of a hand-made log: the time (HHMM of 2024-05-25, or a
// whole "YYYY-MM-DD HHMM"), the frequency in kHz, the call worked, the
// serials sent and received; x for an X-QSO line.
struct Qso {
  std::string time;
  int khz;
  std::string call;
  int sent, rcvd;
  bool x = false;
};

std::string WpxLog(const std::string& call, const std::vector<Qso>& qsos, const std::string& contest = "CQ-WPX-CW") {
  std::string text = "START-OF-LOG: 3.0\nCONTEST: " + contest + "\nCALLSIGN: " + call +
                     "\nCATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-MODE: CW\nCATEGORY-POWER: HIGH\n"
                     "CATEGORY-TRANSMITTER: ONE\nCREATED-BY: hand\n";
  for (const Qso& q : qsos) {
    const std::string when = q.time.size() == 4 ? "2024-05-25 " + q.time : q.time;
    std::ostringstream line;
    line << (q.x ? "X-QSO: " : "QSO: ") << q.khz << " CW " << when << ' ' << call << std::string(14 - call.size(), ' ') << "599 "
         << q.sent << ' ' << q.call << std::string(14 - q.call.size(), ' ') << "599 " << q.rcvd << '\n';
    text += line.str();
  }
  return text + "END-OF-LOG:\n";
}

testutil::RunResult CrossCheck(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"--xcheck"};
  argv.insert(argv.end(), args.begin(), args.end());
  return checkfixture::RunChecked(dir, argv);
}

// qsos.csv as "log:line status correct_call other_log other_line penalty".
std::map<std::string, std::string> Rows(const std::string& csv) {
  std::map<std::string, std::string> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
    if (f.size() < 13) continue;
    rows[f[0] + ":" + f[1]] = f[6] + " " + f[7] + " " + f[8] + " " + f[9] + " " + f[10];
  }
  return rows;
}

// Five logs: K1AA's lines are one of each status; the others hold what
// makes them so.
void WriteSmallContest(const TempDir& dir) {
  checkfixture::WriteReference(dir, {});
  fs::create_directory(dir / "logs");
  testutil::WriteFile(dir / "logs/K1AA.log",
                      WpxLog("K1AA", {{"1000", 14010, "DL1AA", 1, 1},    // line 10: ok
                                      {"1005", 14012, "G3AA", 2, 5},     // 11: bad-exchange (G3AA sent 2)
                                      {"1010", 14014, "JA1AB", 3, 1},    // 12: bust of JA1AA
                                      {"1015", 14016, "OK1AA", 4, 1},    // 13: nil
                                      {"1020", 14018, "SP1XX", 5, 7},    // 14: no-log (DL1AA has it too)
                                      {"1025", 14020, "HA9ZZ", 6, 3},    // 15: unique
                                      {"1030", 14010, "DL1AA", 7, 4},    // 16: dupe
                                      {"1031", 14011, "VE3AA", 8, 1, true},  // 17: x-qso
                                      {"2024-05-27 0100", 14011, "DL1AA", 9, 9},  // 18: out-of-period
                                      {"1040", 7030, "OK1AA", 10, 2}}));  // 19: other-bust (OK1AA logged K1AB)
  testutil::WriteFile(dir / "logs/DL1AA.log", WpxLog("DL1AA", {{"1000", 14010, "K1AA", 1, 1},
                                                               {"1021", 14018, "SP1XX", 2, 9},
                                                               {"1041", 14040, "G3AA", 3, 4}}));
  testutil::WriteFile(dir / "logs/G3AA.log", WpxLog("G3AA", {{"1005", 14012, "K1AA", 2, 2},
                                                             {"1022", 14018, "SP1XY", 3, 11},  // bust of SP1XX, no log
                                                             {"1041", 14040, "DL1AB", 4, 3}}));  // bust of DL1AA
  testutil::WriteFile(dir / "logs/JA1AA.log", WpxLog("JA1AA", {{"1010", 14014, "K1AA", 1, 3},  // other-bust
                                                               {"1043", 14041, "DL1AC", 2, 6}}));
  testutil::WriteFile(dir / "logs/OK1AA.log", WpxLog("OK1AA", {{"1040", 7030, "K1AB", 2, 10},  // bust of K1AA
                                                               {"1042", 14040, "DL1AC", 3, 5},
                                                               {"1043", 14044, "SP1XX", 4, 12}}));
}

TEST(CrossCheck, EveryStatusOfSmallContest) {
  TempDir dir;
  WriteSmallContest(dir);
  const auto r = CrossCheck(dir, {"logs", "--out=out"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::map<std::string, std::string> rows = Rows(testutil::ReadFile(dir / "out/qsos.csv"));
  const std::map<std::string, std::string> expected{
      {"logs/K1AA.log:10", "ok  logs/DL1AA.log 10 0"},
      {"logs/K1AA.log:11", "bad-exchange  logs/G3AA.log 10 0"},
      {"logs/K1AA.log:12", "bust JA1AA logs/JA1AA.log 10 3"},
      {"logs/K1AA.log:13", "nil  logs/OK1AA.log  3"},
      {"logs/K1AA.log:14", "no-log    0"},
      {"logs/K1AA.log:15", "unique    0"},
      {"logs/K1AA.log:16", "dupe    0"},
      {"logs/K1AA.log:17", "x-qso    0"},
      {"logs/K1AA.log:18", "out-of-period    0"},
      {"logs/K1AA.log:19", "other-bust  logs/OK1AA.log 10 0"},
      {"logs/DL1AA.log:10", "ok  logs/K1AA.log 10 0"},
      {"logs/DL1AA.log:11", "no-log    0"},
      {"logs/DL1AA.log:12", "other-bust  logs/G3AA.log 12 0"},
      {"logs/G3AA.log:10", "ok  logs/K1AA.log 11 0"},
      {"logs/G3AA.log:11", "bust SP1XX   1"},
      {"logs/G3AA.log:12", "bust DL1AA logs/DL1AA.log 12 1"},
      {"logs/JA1AA.log:10", "other-bust  logs/K1AA.log 12 0"},
      {"logs/JA1AA.log:11", "no-log    0"},
      {"logs/OK1AA.log:10", "bust K1AA logs/K1AA.log 19 6"},
      {"logs/OK1AA.log:11", "no-log    0"},
      {"logs/OK1AA.log:12", "no-log    0"},
  };
  EXPECT_EQ(rows, expected);
  for (const char* file : {"K1AA.txt", "DL1AA.txt", "G3AA.txt", "JA1AA.txt", "OK1AA.txt", "results.csv", "results.html"})
    EXPECT_TRUE(testutil::Exists(dir / ("out/" + std::string(file)))) << file;
  EXPECT_EQ(r.output,
            "logs/DL1AA.log: DL1AA claimed 15, checked 15 (3 lines, 3 final QSOs; 0 nil, 0 bust, 0 bad-exchange, 0 unique, 0 dupe)\n"
            "logs/G3AA.log: G3AA claimed 15, checked 1 (3 lines, 1 final QSO; 0 nil, 2 bust, 0 bad-exchange, 0 unique, 0 dupe)\n"
            "logs/JA1AA.log: JA1AA claimed 12, checked 12 (2 lines, 2 final QSOs; 0 nil, 0 bust, 0 bad-exchange, 0 unique, 0 dupe)\n"
            "logs/K1AA.log: K1AA claimed 144, checked 36 (10 lines, 4 final QSOs; 1 nil, 1 bust, 1 bad-exchange, 1 unique, 1 dupe)\n"
            "logs/OK1AA.log: OK1AA claimed 24, checked 0 (3 lines, 2 final QSOs; 0 nil, 1 bust, 0 bad-exchange, 0 unique, 0 dupe)\n"
            "total: 5 logs, 21 lines: 3 ok, 1 dupe, 1 nil, 4 bust, 1 bad-exchange, 1 unique, 5 no-log, 3 other-bust, 1 out-of-period, 1 x-qso\n");
  EXPECT_EQ(testutil::ReadFile(dir / "out/results.csv"),
            "log,call,category,claimed_score,checked_score,raw_qsos,final_qsos,nil,bust,bad_exchange,unique,error_rate\n"
            "logs/DL1AA.log,DL1AA,SINGLE-OP ALL HIGH CW,15,15,3,3,0,0,0,0,0.0\n"
            "logs/G3AA.log,G3AA,SINGLE-OP ALL HIGH CW,15,1,3,1,0,2,0,0,66.7\n"
            "logs/JA1AA.log,JA1AA,SINGLE-OP ALL HIGH CW,12,12,2,2,0,0,0,0,0.0\n"
            "logs/K1AA.log,K1AA,SINGLE-OP ALL HIGH CW,144,36,10,4,1,1,1,1,30.0\n"
            "logs/OK1AA.log,OK1AA,SINGLE-OP ALL HIGH CW,24,0,3,2,0,1,0,0,33.3\n");
}

// K1AA's report whole: the score claimed and checked, each line that lost
// its QSO with the other log's evidence, and how others copied K1AA.
TEST(CrossCheck, ReportOfKnownContest) {
  TempDir dir;
  WriteSmallContest(dir);
  ASSERT_EQ(CrossCheck(dir, {"logs", "--out=out"}).status, 0);
  EXPECT_EQ(testutil::ReadFile(dir / "out/K1AA.txt"),
            "Log check of logs/K1AA.log: K1AA, CQ-WPX-CW, category SINGLE-OP ALL HIGH CW\n"
            "\n"
            "            QSOs   points  mults  score\n"
            "raw lines     10\n"
            "claimed        7       24      6    144\n"
            "checked        4        9      4     36\n"
            "penalties: 6 points\n"
            "error rate: 30.0 % (not-in-log, busted calls and busted exchanges of 10 lines)\n"
            "lines: ok 1, dupe 1, nil 1, bust 1, bad-exchange 1, unique 1, no-log 1, other-bust 1, out-of-period 1, x-qso 1\n"
            "clock: no offset found (from 2 QSOs)\n"
            "\n"
            "Not in log (1):\n"
            "  line 13, 1015 20m CW OK1AA: OK1AA's log has no QSO with K1AA on 20m CW within 5 minutes (no line of it has K1AA); penalty 3 points\n"
            "\n"
            "Busted calls (1):\n"
            "  line 12, 1010 20m CW JA1AB: the station worked was JA1AA (K1AA on JA1AA's line 10 (1010 20m)); penalty 3 points\n"
            "\n"
            "Busted exchanges (1):\n"
            "  line 11, 1005 20m CW G3AA: received \"5\", G3AA sent \"2\" (its line 10)\n"
            "\n"
            "Uniques (1):\n"
            "  line 15, 1025 20m CW HA9ZZ: in no other log, and no log of it (credited)\n"
            "\n"
            "Stations that sent no log (1):\n"
            "  line 14, 1020 20m CW SP1XX\n"
            "\n"
            "Your call busted by the other station (no penalty) (1):\n"
            "  line 19, 1040 40m CW OK1AA: OK1AA logged K1AB (its line 10)\n"
            "\n"
            "Dupes (1):\n"
            "  line 16, 1030 20m CW DL1AA\n"
            "\n"
            "Out of the period (1):\n"
            "  line 18, 0100 20m CW DL1AA\n"
            "\n"
            "X-QSO lines (1):\n"
            "  line 17, 1031 20m CW VE3AA\n"
            "\n"
            "How others copied you: 4 QSOs in other logs, 3 copied right, 1 busted call, 0 busted exchanges\n"
            "  OK1AA's line 10: call K1AB for K1AA\n");
  // G3AA's bust of DL1AA names the other candidate too: DL1AC, whom two
  // logs hold on the band then but who sent no log.
  const std::string g3 = testutil::ReadFile(dir / "out/G3AA.txt");
  EXPECT_NE(g3.find("  line 12, 1041 20m CW DL1AB: the station worked was DL1AA (G3AA on DL1AA's line 12 (1041 20m)); "
                    "also possible: DL1AC; penalty 1 point\n"),
            std::string::npos)
      << g3;
  EXPECT_NE(g3.find("  line 11, 1022 20m CW SP1XY: the station worked was SP1XX (no log; on the band then in other logs); "
                    "penalty 1 point\n"),
            std::string::npos)
      << g3;
}

// A log whose clock was 10 minutes ahead: found from its QSOs with the
// nine others, taken out, and its QSOs all matched; the others' too.
TEST(CrossCheck, ClockOffsetTakenOut) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  fs::create_directory(dir / "logs");
  const std::vector<std::string> calls{"DL1AA", "DL2BB", "DL3CC", "G3AA", "G4BB", "OK1AA", "OK2BB", "SP1AA", "SP2BB", "HA1AA"};
  std::map<std::string, std::vector<Qso>> logs;
  int minute = 0;
  std::map<std::string, int> serial;
  for (std::size_t a = 0; a < calls.size(); ++a)
    for (std::size_t b = a + 1; b < calls.size(); ++b) {
      minute += 3;
      const int sa = ++serial[calls[a]], sb = ++serial[calls[b]];
      auto at = [](int m) {
        const int hour = 10 + m / 60, minutes = m % 60;
        return std::string{static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10),
                           static_cast<char>('0' + minutes / 10), static_cast<char>('0' + minutes % 10)};
      };
      // HA1AA's clock is 10 minutes ahead.
      logs[calls[a]].push_back({at(minute + (calls[a] == "HA1AA" ? 10 : 0)), 7010, calls[b], sa, sb});
      logs[calls[b]].push_back({at(minute + (calls[b] == "HA1AA" ? 10 : 0)), 7010, calls[a], sb, sa});
    }
  for (const auto& [call, qsos] : logs) testutil::WriteFile(dir / ("logs/" + call + ".log"), WpxLog(call, qsos));
  const auto r = CrossCheck(dir, {"logs", "--out=out"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("logs/HA1AA.log: HA1AA claimed 162, checked 162 (9 lines, 9 final QSOs; 0 nil, 0 bust, 0 bad-exchange, 0 unique, "
                          "0 dupe); clock 10 minutes ahead of the others\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("total: 10 logs, 90 lines: 90 ok,"), std::string::npos) << r.output;
  EXPECT_NE(testutil::ReadFile(dir / "out/HA1AA.txt").find("clock: 10 minutes ahead of the other logs (from 9 QSOs); taken out before matching\n"),
            std::string::npos);
  EXPECT_NE(testutil::ReadFile(dir / "out/DL1AA.txt").find("clock: no offset found (from 9 QSOs)\n"), std::string::npos);
}

// A call that one log alone holds, one edit from a station without a log
// that four logs worked on the band then: a bust of it only when the line
// looks like a QSO with it (the serial the others received from it at that
// time); a station's own serial on a frequency of its own is a real
// station, kept; so is a line when the busy station was not on the air.
TEST(CrossCheck, LoneCallNextToBusyOne) {
  struct Case {
    const char* name;
    Qso lone;                 // G3AA's line with S52AA
    const char* statusAndCall;  // its row's status and right call
  };
  const Case cases[] = {
      {"serial of the busy station then", {"1011", 14025, "S52AA", 1, 12}, "bust S51AA"},
      {"its own first serial, its own frequency", {"1011", 14040, "S52AA", 1, 1}, "unique "},
      {"the busy station's serial, but not on the air then", {"1100", 14025, "S52AA", 1, 14}, "unique "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    checkfixture::WriteReference(dir, {});
    fs::create_directory(dir / "logs");
    const std::pair<const char*, Qso> busy[] = {{"K1AA", {"1005", 14025, "S51AA", 1, 10}},
                                                {"DL1AA", {"1008", 14025, "S51AA", 1, 11}},
                                                {"JA1AA", {"1014", 14025, "S51AA", 1, 13}},
                                                {"OK1AA", {"1017", 14025, "S51AA", 1, 14}}};
    for (const auto& [call, qso] : busy) testutil::WriteFile(dir / ("logs/" + std::string(call) + ".log"), WpxLog(call, {qso}));
    testutil::WriteFile(dir / "logs/G3AA.log", WpxLog("G3AA", {c.lone}));
    const auto r = CrossCheck(dir, {"logs", "--out=out"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::map<std::string, std::string> rows = Rows(testutil::ReadFile(dir / "out/qsos.csv"));
    EXPECT_EQ(rows.at("logs/G3AA.log:10").rfind(c.statusAndCall, 0), 0u) << rows.at("logs/G3AA.log:10");
    for (const auto& [call, qso] : busy) EXPECT_EQ(rows.at("logs/" + std::string(call) + ".log:10"), "no-log    0") << call;
  }
}

// A real round of a small contest (83 logs): every file of the folder and the console
// the same for -j 1 and -j 8.
TEST(CrossCheck, SameOutputForEveryNumberOfWorkers) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  fs::create_directory(dir / "logs");
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(TEST_DATA_DIR) / "public-logs/ok1wc-2020-01-13"))
    if (e.path().extension() == ".log") fs::copy_file(e.path(), dir / ("logs/" + e.path().filename().string()));
  const auto one = CrossCheck(dir, {"logs", "--out=one", "-j", "1"});
  const auto eight = CrossCheck(dir, {"logs", "--out=eight", "-j", "8"});
  ASSERT_EQ(one.status, 0) << one.output;
  EXPECT_EQ(one.output, eight.output);
  EXPECT_NE(one.output.find("total: 83 logs, 3088 lines:"), std::string::npos) << one.output;
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "one")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files.size(), 83u + 3u);
  for (const std::string& f : files) EXPECT_EQ(testutil::ReadFile(dir / ("one/" + f)), testutil::ReadFile(dir / ("eight/" + f))) << f;
}

// A second log of one call (sent twice) is matched with no other: its
// lines lose their QSOs without penalty, the first log's findings stay.
TEST(CrossCheck, SecondLogOfOneCall) {
  TempDir dir;
  WriteSmallContest(dir);
  fs::copy_file(dir / "logs/K1AA.log", dir / "logs/Z-K1AA.log");
  ASSERT_EQ(CrossCheck(dir, {"logs", "--out=out"}).status, 0);
  const std::map<std::string, std::string> rows = Rows(testutil::ReadFile(dir / "out/qsos.csv"));
  EXPECT_EQ(rows.at("logs/K1AA.log:12"), "bust JA1AA logs/JA1AA.log 10 3");
  for (int line : {10, 11, 12, 13, 14, 15, 19}) EXPECT_EQ(rows.at("logs/Z-K1AA.log:" + std::to_string(line)), "nil    0") << line;
  EXPECT_NE(testutil::ReadFile(dir / "out/K1AA-6.txt").find("another log of K1AA came first: this one is matched with no other\n"),
            std::string::npos);
}

// A folder's file whose content is no log (a README beside the logs) is
// named on the console and passed over: no report, no row, exit status 0.
// Named by itself it is a log that could not be read (exit status 2).
TEST(CrossCheck, FolderFileThatIsNoLogPassedOver) {
  TempDir dir;
  WriteSmallContest(dir);
  testutil::WriteFile(dir / "logs/README.md", "# The logs of the contest\n\nAs received.\n");
  const auto r = CrossCheck(dir, {"logs", "--out=out"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("logs/README.md: passed over, not a log: its first bytes fit no log format this program reads\n"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("total: 5 logs, 1 other file passed over, 21 lines:"), std::string::npos) << r.output;
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "out")) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"DL1AA.txt", "G3AA.txt", "JA1AA.txt", "K1AA.txt", "OK1AA.txt", "qsos.csv", "results.csv",
                                             "results.html"}));
  EXPECT_EQ(testutil::ReadFile(dir / "out/results.csv").find("README"), std::string::npos);
  const auto named = CrossCheck(dir, {"logs/K1AA.log", "logs/DL1AA.log", "logs/README.md", "--out=named"});
  EXPECT_EQ(named.status, 2) << named.output;
  EXPECT_NE(named.output.find("logs/README.md: its first bytes fit no log format this program reads\n"), std::string::npos) << named.output;
  EXPECT_NE(named.output.find("total: 3 logs, 1 not read,"), std::string::npos) << named.output;
}

// A contest whose rules penalise dupes (ARI DX: each dupe costs one more
// QSO) takes the points of the QSO the dupe repeats; CQ WPX (dupe = 0)
// takes none.
TEST(CrossCheck, DupePenaltyAsTheRulesSay) {
  for (const std::string contest : {"ARI-DX", "CQ-WPX-CW"}) {
    TempDir dir;
    checkfixture::WriteReference(dir, {});
    fs::create_directory(dir / "logs");
    testutil::WriteFile(dir / "logs/DL1AA.log", WpxLog("DL1AA", {{"1000", 14010, "K1AA", 1, 1},   // line 10
                                                                 {"1005", 14012, "G3AA", 2, 1},   // 11
                                                                 {"1010", 14010, "K1AA", 3, 2}},  // 12: dupe of line 10
                                                       contest));
    testutil::WriteFile(dir / "logs/K1AA.log", WpxLog("K1AA", {{"1000", 14010, "DL1AA", 1, 1}}, contest));
    testutil::WriteFile(dir / "logs/G3AA.log", WpxLog("G3AA", {{"1005", 14012, "DL1AA", 1, 2}}, contest));
    const auto r = CrossCheck(dir, {"logs", "--out=out"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::map<std::string, std::string> rows = Rows(testutil::ReadFile(dir / "out/qsos.csv"));
    EXPECT_EQ(rows.at("logs/DL1AA.log:12"), contest == "ARI-DX" ? "dupe    3" : "dupe    0") << contest;
    const std::string report = testutil::ReadFile(dir / "out/DL1AA.txt");
    if (contest == "ARI-DX")
      EXPECT_NE(report.find("  line 12, 1010 20m CW K1AA; penalty 3 points\n"), std::string::npos) << report;
    else
      EXPECT_NE(report.find("  line 12, 1010 20m CW K1AA\n"), std::string::npos) << report;
  }
}

// A QSO line its reader refuses still gets its row in qsos.csv (status
// unreadable, lost without penalty) and its line in the report.
TEST(CrossCheck, RefusedLineHasItsRow) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  fs::create_directory(dir / "logs");
  std::string dl = WpxLog("DL1AA", {{"1000", 14010, "K1AA", 1, 1}, {"1010", 14012, "K1AA", 2, 2}});
  dl.insert(dl.find("QSO: 14012"), "QSO: garbage\n");  // line 11
  testutil::WriteFile(dir / "logs/DL1AA.log", dl);
  testutil::WriteFile(dir / "logs/K1AA.log", WpxLog("K1AA", {{"1000", 14010, "DL1AA", 1, 1}}));
  const auto r = CrossCheck(dir, {"logs", "--out=out"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string csv = testutil::ReadFile(dir / "out/qsos.csv");
  EXPECT_NE(csv.find("\nlogs/DL1AA.log,11,,,,,unreadable,,,,0,0,0\n"), std::string::npos) << csv;
  const std::map<std::string, std::string> rows = Rows(csv);
  EXPECT_EQ(rows.at("logs/DL1AA.log:10"), "ok  logs/K1AA.log 10 0");
  EXPECT_EQ(rows.at("logs/DL1AA.log:12"), "dupe    0");
  const std::string report = testutil::ReadFile(dir / "out/DL1AA.txt");
  EXPECT_NE(report.find("raw lines      3\n"), std::string::npos) << report;
  EXPECT_NE(report.find("x-qso 0, unreadable 1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nLines the reader could not read (no QSO; --check names why) (1):\n  line 11\n"), std::string::npos) << report;
  EXPECT_NE(r.output.find("0 x-qso, 1 unreadable\n"), std::string::npos) << r.output;
}

// A multiplier with a maximum (a rules file of the user's: CQ WPX's
// prefixes, at most 2) counts at most that many in the checked score too,
// and a lost QSO's prefix leaves room for the next.
TEST(CrossCheck, MultiplierMaximumAppliedToTheCheckedScore) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  fs::create_directories(dir / "rules");
  const std::string file =
      "title = \"A contest with a capped multiplier\"\nbands = [\"20m\"]\nmodes = [\"CW\"]\n"
      "[[name]]\ncabrillo = \"XX-CAPPED\"\nperiod = \"announced\"\n"
      "[[exchange]]\nfields = [\"rst\", \"serial\"]\n[dupe]\nper = \"band\"\n[[points]]\nvalue = 3\n"
      "[[mult]]\nkind = \"wpx-prefix\"\nscope = \"once\"\nmax = 2\n[score]\nformula = \"points x mults\"\n"
      "[check]\nnil = 0\n";
  testutil::WriteFile(dir / "rules/xx-capped.toml", file);
  fs::create_directory(dir / "logs");
  testutil::WriteFile(dir / "logs/K1AA.log", WpxLog("K1AA", {{"1000", 14010, "DL1AA", 1, 1},
                                                             {"1005", 14012, "G3AA", 2, 1},
                                                             {"1010", 14014, "JA1AA", 3, 1}}, "XX-CAPPED"));
  testutil::WriteFile(dir / "logs/DL1AA.log", WpxLog("DL1AA", {{"1000", 14010, "K1AA", 1, 1}}, "XX-CAPPED"));
  testutil::WriteFile(dir / "logs/G3AA.log", WpxLog("G3AA", {{"1005", 14012, "K1AA", 1, 2}}, "XX-CAPPED"));
  testutil::WriteFile(dir / "logs/JA1AA.log", WpxLog("JA1AA", {{"1010", 14014, "K1AA", 1, 3}}, "XX-CAPPED"));
  const auto all = CrossCheck(dir, {"logs", "--out=all", "--rules=rules"});
  ASSERT_EQ(all.status, 0) << all.output;
  const std::string report = testutil::ReadFile(dir / "all/K1AA.txt");
  EXPECT_NE(report.find("claimed        3        9      2     18\nchecked        3        9      2     18\n"), std::string::npos) << report;
  // DL1AA's log lacks the QSO: K1AA's other two prefixes still give 2.
  testutil::WriteFile(dir / "logs/DL1AA.log", WpxLog("DL1AA", {{"1200", 7010, "G3AA", 2, 9}}, "XX-CAPPED"));
  const auto nil = CrossCheck(dir, {"logs", "--out=nil", "--rules=rules"});
  ASSERT_EQ(nil.status, 0) << nil.output;
  EXPECT_NE(testutil::ReadFile(dir / "nil/K1AA.txt").find("checked        2        6      2"), std::string::npos)
      << testutil::ReadFile(dir / "nil/K1AA.txt");
}

TEST(CrossCheck, RefusesAnExistingFolderAndAMissingOut) {
  TempDir dir;
  WriteSmallContest(dir);
  fs::create_directory(dir / "out");
  const auto existing = CrossCheck(dir, {"logs", "--out=out"});
  EXPECT_EQ(existing.status, 1);
  EXPECT_EQ(existing.output, "out: the folder exists already or cannot be made: --xcheck writes a new one\n");
  const auto noOut = CrossCheck(dir, {"logs"});
  EXPECT_EQ(noOut.status, 1);
  EXPECT_NE(noOut.output.find("--xcheck needs the folder of its results: --out=DIR"), std::string::npos);
}

// results.html in a real browser: no console message, and each log's row
// under its category, placed by its checked score.
TEST(CrossCheck, ResultsPageInChromium) {
  constexpr const char* kChromium = "/usr/bin/chromium";
  TESTUTIL_READER_OR_SKIP(fs::exists(kChromium), "chromium");
  TempDir dir;
  WriteSmallContest(dir);
  ASSERT_EQ(CrossCheck(dir, {"logs", "--out=out"}).status, 0);
  const std::string page = testutil::ReadFile(dir / "out/results.html");
  for (const char* outside : {"<script", "src=", "href=", "@import", "url("}) EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  const auto dom = testutil::RunProgram(dir.path().string(),
                                        {"timeout", "120", kChromium, "--headless", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr",
                                         "--v=0", "--user-data-dir=" + (dir / "profile"), "--dump-dom", "file://" + (dir / "out/results.html")});
  ASSERT_EQ(dom.status, 0) << dom.output;
  EXPECT_EQ(dom.output.find("CONSOLE"), std::string::npos) << dom.output;
  EXPECT_NE(dom.output.find("<h2>SINGLE-OP ALL HIGH CW</h2>"), std::string::npos) << dom.output;
  const std::vector<std::string> rows{
      "<tr><td>1</td><td class=\"call\">K1AA</td><td>144</td><td>36</td><td>10</td><td>4</td><td>1</td><td>1</td><td>1</td><td>1</td><td>30.0 %</td></tr>",
      "<tr><td>2</td><td class=\"call\">DL1AA</td><td>15</td><td>15</td>",
      "<tr><td>3</td><td class=\"call\">JA1AA</td><td>12</td><td>12</td>",
      "<tr><td>4</td><td class=\"call\">G3AA</td><td>15</td><td>1</td>",
      "<tr><td>5</td><td class=\"call\">OK1AA</td><td>24</td><td>0</td>",
  };
  std::size_t at = 0;
  for (const std::string& row : rows) {
    const std::size_t found = dom.output.find(row, at);
    EXPECT_NE(found, std::string::npos) << row;
    if (found != std::string::npos) at = found;
  }
}

}  // namespace
