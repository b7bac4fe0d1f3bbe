// dtarvune --check: a clean log, then one fixture line per problem, each of
// which must give exactly its one line; the dupe rules of each contest; the
// period table; the exit status.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "contest/log_check.h"
#include "driver/format_table.h"
#include "logfile/format_types.h"
#include "logfile/calendar.h"
#include "refdata/contest_rules.h"
#include "test_util.h"

namespace {

using checkfixture::CqwwLine;
using checkfixture::ProblemLines;
using checkfixture::RunChecked;
using testutil::TempDir;
using testutil::WriteFile;

// The clean CQ WW CW log: lines 1-10 the header, 11-14 the QSOs, 15 END-OF-LOG.
std::vector<std::string> CleanLines() {
  // Entry n - 1 holds line n of the log, which the cases below rely on when they replace a line by
  // its number. getline drops the line ends here and Joined puts them back, so the text can be
  // edited line by line in between.
  std::vector<std::string> lines;
  std::istringstream header(checkfixture::CabrilloHeader());
  for (std::string line; std::getline(header, line);) lines.push_back(line);
  lines.push_back(CqwwLine("14025", "2024-11-23", "0000", "DL1ABC", "14"));
  lines.push_back(CqwwLine("14030", "2024-11-23", "0010", "JA1XYZ", "25"));
  // DL1ABC comes a second time, but on 40m after 20m. The contest counts a station once per band,
  // so this is no dupe and the log stays clean.
  lines.push_back(CqwwLine("7025", "2024-11-23", "0100", "DL1ABC", "14"));
  lines.push_back(CqwwLine("21025", "2024-11-23", "1200", "G4ABC", "14"));
  lines.push_back("END-OF-LOG:");
  return lines;
}

// Ends each line with a newline, the last one too, so END-OF-LOG is a complete line when it is
// there.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// The calls MASTER.SCP is to hold. QQ1XYZ is among them though no clean line uses it: the country
// case must give its country warning alone, without an scp note beside it. JA1XYW must stay out,
// since the scp case needs a call the list lacks.
const std::vector<std::string> kScp{"DL1ABC", "JA1XYZ", "G4ABC", "QQ1XYZ"};

TEST(Check, CleanLogHasNoProblem) {
  TempDir dir;
  checkfixture::WriteReference(dir, kScp);
  WriteFile(dir / "t.log", Joined(CleanLines()));
  const auto r = RunChecked(dir, {"--check", "t.log"});
  EXPECT_EQ(r.status, 0) << r.output;
  // The whole output is compared, so an extra note or a changed total fails the test as surely as
  // an error line would.
  EXPECT_EQ(r.output,
            "t.log: 4 QSOs, 0 errors, 0 warnings, 0 notes\n"
            "total: 1 log, 4 QSOs, 0 errors, 0 warnings, 0 notes; 0 logs with errors\n");
  // --check writes no file.
  std::size_t files = 0;
  // Looks at the directory itself and not below it, and counts regular files only. A file left
  // behind by the run would make the count six.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 5u);  // t.log, cty.dat, stsec.dat, cty.csv, MASTER.SCP and nothing more
}

// One change to the clean log and what it must lead to. A case has to break a single rule, because
// the test accepts exactly one problem line.
struct ProblemCase {
  const char* what;
  int line;              // the line (1-based) replaced; 0: none
  const char* replacement;  // nullptr: the line removed
  // Compared in full, severity and wording included. It carries a line number where a line was
  // replaced, and the log's name alone where a line was removed, since a line that is absent has
  // no number.
  const char* expected;  // the one problem line
  // 2 where the expected line is an error, 0 where it is a warning or a note: those are reported
  // but do not fail the run.
  int status;
};

// Line 11 is the first QSO (DL1ABC on 20m), 12 the second (JA1XYZ at 0010),
// 13 the third (DL1ABC on 40m at 0100), 14 the last (G4ABC at 1200).
const ProblemCase kCases[] = {
    {"a tag the sponsor requires missing", 4, nullptr, "t.log: error tag-missing: CATEGORY-OPERATOR: the header has no CATEGORY-OPERATOR line", 2},
    {"LOCATION missing in a CQ contest", 9, nullptr, "t.log: error tag-missing: LOCATION: the header has no LOCATION line", 2},
    {"a placeholder", 7, "CATEGORY-POWER: ?PWR?", "t.log:7: error placeholder: CATEGORY-POWER: \"?PWR?\" was left to be filled in", 2},
    {"a band word Cabrillo lacks", 5, "CATEGORY-BAND: 30M",
     "t.log:5: error tag-value: CATEGORY-BAND: \"30M\" is none of the words Cabrillo 3.0 lists (ALL 160M 80M 40M 20M 15M 10M 6M 4M 2M 222 432 902 1.2G 2.3G 3.4G 5.7G 10G 24G 47G 75G 122G 134G 241G LIGHT VHF-3-BAND VHF-FM-ONLY)", 2},
    {"a mode word Cabrillo lacks", 6, "CATEGORY-MODE: PHONE",
     "t.log:6: error tag-value: CATEGORY-MODE: \"PHONE\" is none of the words Cabrillo 3.0 lists (CW DIGI FM RTTY SSB MIXED)", 2},
    {"an empty required tag", 4, "CATEGORY-OPERATOR:", "t.log:4: error tag-value: CATEGORY-OPERATOR: the value is empty", 2},
    {"the log's call no call sign", 2, "CALLSIGN: K1", "t.log:2: error tag-value: CALLSIGN: \"K1\" is no call sign (shorter than 3 characters)", 2},
    {"a contest no rules file knows", 3, "CONTEST: CQ-WW-XX",
     "t.log:3: note contest: CONTEST: \"CQ-WW-XX\" is a contest no rules file knows: its QSO lines are checked for their values, not for an exchange, period or dupes", 0},
    {"a version that is none", 1, "START-OF-LOG: 4.0", "t.log:1: error tag-value: START-OF-LOG: \"4.0\" is no Cabrillo version (3.0, 2.0)", 2},
    {"no END-OF-LOG", 15, nullptr, "t.log: error end-of-log: the log has no END-OF-LOG line", 2},
    {"a date that is none", 11, "QSO: 14025 CW 2024-11-31 0000 K1ABC         599 05     DL1ABC        599 14",
     "t.log:11: error date: \"2024-11-31\" is no date (day 31 of November 2024)", 2},
    {"a frequency outside the bands", 11, "QSO: 15025 CW 2024-11-23 0000 K1ABC         599 05     DL1ABC        599 14",
     "t.log:11: error freq: 15025 kHz is outside every amateur band", 2},
    {"a mode Cabrillo lacks", 11, "QSO: 14025 SS 2024-11-23 0000 K1ABC         599 05     DL1ABC        599 14",
     "t.log:11: error mode: \"SS\" is no Cabrillo mode (CW, PH, FM, RY, DG)", 2},
    {"a call that is none", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JAXYZ         599 25",
     "t.log:12: warning call: \"JAXYZ\" is no call sign (no digit in it)", 0},
    {"a call of other characters", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JA1X#Z        599 25",
     "t.log:12: error call: \"JA1X#Z\" is no call sign (\"#\" in it)", 2},
    {"a call without a country", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     QQ1XYZ        599 25",
     "t.log:12: warning country: \"QQ1XYZ\": the country file has no country for it", 0},
    {"a received zone beyond 40", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JA1XYZ        599 45",
     "t.log:12: error exchange: received \"45\" is no CQ zone (1-40)", 2},
    {"a sent zone that is none", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 X5     JA1XYZ        599 25",
     "t.log:12: error exchange: sent \"X5\" is no CQ zone (1-40)", 2},
    {"a report that is none", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JA1XYZ        5X9 25",
     "t.log:12: error exchange: received \"5X9\" is no report (an RST or a dB report)", 2},
    {"a placeholder in a QSO line", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JA1XYZ        599 ???",
     "t.log:12: error placeholder: \"???\" was left to be filled in", 2},
    {"a QSO earlier than the one before", 13, "QSO:  7025 CW 2024-11-23 0005 K1ABC         599 05     DL1ABC        599 14",
     "t.log:13: warning time-order: 2024-11-23 0005 is earlier than the QSO before (2024-11-23 0010)", 0},
    {"a QSO after the contest", 14, "QSO: 21025 CW 2024-11-25 0000 K1ABC         599 05     G4ABC         599 14",
     "t.log:14: warning period: 2024-11-25 0000 is outside the CQ-WW-CW period (2024-11-23 0000 to 2024-11-25 0000)", 0},
    {"a dupe names the first QSO", 13, "QSO: 14035 CW 2024-11-23 0100 K1ABC         599 05     DL1ABC        599 14",
     "t.log:13: warning dupe: DL1ABC on 20m again (once per band): first at line 11", 0},
    {"a call MASTER.SCP lacks", 12, "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JA1XYW        599 25",
     "t.log:12: note scp: \"JA1XYW\" is not in MASTER.SCP", 0},
};

TEST(Check, EachProblemGivesItsLine) {
  TempDir dir;
  checkfixture::WriteReference(dir, kScp);
  for (const ProblemCase& c : kCases) {
    // Puts the case's description into the failure message; without it a failed comparison in the
    // loop would not say which case it belongs to.
    SCOPED_TRACE(c.what);
    // Built anew for each case, so that the change of one case does not carry over into the next.
    std::vector<std::string> lines = CleanLines();
    // Replacing keeps every other line at its number, so the number in the expected text is c.line
    // itself. Erasing moves the later lines up by one, which does not matter here, as the expected
    // texts of those cases name no line.
    if (c.replacement != nullptr) lines[static_cast<std::size_t>(c.line - 1)] = c.replacement;
    else lines.erase(lines.begin() + (c.line - 1));
    std::filesystem::remove(dir / "t.log");
    WriteFile(dir / "t.log", Joined(lines));
    const auto r = RunChecked(dir, {"--check", "t.log"});
    EXPECT_EQ(r.status, c.status) << r.output;
    const std::vector<std::string> problems = ProblemLines(r.output);
    // Guards the problems[0] below. Being an ASSERT, it leaves the whole test function, so after a
    // wrong count the remaining cases are not run.
    ASSERT_EQ(problems.size(), 1u) << r.output;
    EXPECT_EQ(problems[0], c.expected);
  }
}

// An ADIF log has no useful line numbers, so problems are named by record, counted from 1 after
// the header. The reference data is written with no calls for MASTER.SCP, and the expected output
// has no scp notes.
TEST(Check, RecordNumbersForAdif) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  // Builds one ADIF record, where each field states the length of its value. The lengths of call,
  // band and frequency are computed; those of time and zone are fixed, so a caller must pass a
  // time of four characters and a zone of two.
  auto record = [](const char* call, const char* time, const char* band, const char* freq, const char* zone) {
    return std::string("<CALL:") + std::to_string(std::strlen(call)) + ">" + call + "<QSO_DATE:8>20241123<TIME_ON:4>" + time +
           "<BAND:" + std::to_string(std::strlen(band)) + ">" + band + "<FREQ:" + std::to_string(std::strlen(freq)) + ">" + freq +
           "<MODE:2>CW<CONTEST_ID:8>CQ-WW-CW<RST_RCVD:3>599<CQZ:2>" + zone + "<EOR>\n";
  };
  // Record 2 repeats DL1ABC on 20m. Record 3 gives 14.027 MHz, which is 14027 kHz and so in 20m,
  // but names 40m. Record 4 has the same call as record 3 on another band, so only its zone 55 is
  // wrong. Record 5 must pass with its dB reports, and the times rise throughout so that no
  // time-order warning mixes in.
  WriteFile(dir / "t.adi", "<ADIF_VER:5>3.1.4<EOH>\n" + record("DL1ABC", "0000", "20m", "14.025", "14") +
                               record("DL1ABC", "0001", "20m", "14.026", "14") + record("JA1XYZ", "0002", "40m", "14.027", "25") +
                               record("JA1XYZ", "0003", "15m", "21.027", "55") +
                               // dB reports are reports; "5X9" is none, nor is "59+20" (an RST and
                               // a dB figure in one, which no reading keeps whole).
                               "<CALL:5>G4ABC<QSO_DATE:8>20241123<TIME_ON:4>0004<BAND:3>10m<MODE:3>FT8<RST_SENT:3>-12<RST_RCVD:3>+05<CQZ:2>14<CONTEST_ID:8>CQ-WW-CW<EOR>\n"
                               "<CALL:5>G4ABD<QSO_DATE:8>20241123<TIME_ON:4>0005<BAND:3>10m<MODE:3>SSB<RST_SENT:5>59+20<RST_RCVD:3>5X9<CQZ:2>14<CONTEST_ID:8>CQ-WW-CW<EOR>\n");
  const auto r = RunChecked(dir, {"--check", "t.adi"});
  EXPECT_EQ(r.status, 2);
  // Record 6 gives two lines, one for each report, so three faulty records make four errors. The
  // dupe is a warning and is counted apart.
  EXPECT_EQ(r.output,
            "t.adi: record 2: warning dupe: DL1ABC on 20m again (once per band): first at record 1\n"
            "t.adi: record 3: error band: 14027 kHz lies in 20m, the QSO names 40m\n"
            "t.adi: record 4: error exchange: CQZ \"55\" is no CQ zone (not 1 to 40)\n"
            "t.adi: record 6: error exchange: RST_SENT \"59+20\" is no RST or dB report\n"
            "t.adi: record 6: error exchange: RST_RCVD \"5X9\" is no RST or dB report\n"
            "t.adi: 6 QSOs, 4 errors, 1 warning, 0 notes\n"
            "total: 1 log, 6 QSOs, 4 errors, 1 warning, 0 notes; 1 log with errors\n");
}

// A 2.0 log's one CATEGORY line is read by the 2.0 words; an X-QSO line is
// kept but not scored: it is never a dupe, nor outside the period.
TEST(Check, Cabrillo2AndUnscoredLines) {
  struct Case {
    const char* category;
    // A whole line put after the one QSO, or nullptr for none.
    const char* extraLine;
    const char* expected;  // "" for none
  };
  const Case kCases2[] = {
      {"CATEGORY: SINGLE-OP ALL HIGH", nullptr, ""},
      {"CATEGORY: SOAB-HIGH", nullptr, "t.log:4: error tag-value: CATEGORY: \"SOAB-HIGH\" is no Cabrillo 2.0 category word"},
      {"CATEGORY: SINGLE-OP ALL HIGH", "X-QSO: 14025 CW 2024-11-26 0000 K1ABC         599 05     DL1ABC        599 14", ""},
  };
  TempDir dir;
  checkfixture::WriteReference(dir, kScp);
  for (const Case& c : kCases2) {
    SCOPED_TRACE(c.category);
    // The category goes in as the fourth line, after START-OF-LOG, CALLSIGN and CONTEST, which is
    // where the expected "t.log:4" comes from.
    std::string log = std::string("START-OF-LOG: 2.0\nCALLSIGN: K1ABC\nCONTEST: CQ-WW-CW\n") + c.category +
                      "\nARRL-SECTION: CT\n" + CqwwLine("14025", "2024-11-23", "0000", "DL1ABC", "14") + "\n";
    // The X-QSO line would earn two warnings if it were scored: DL1ABC is already worked on 20m,
    // and 2024-11-26 0000 lies a day past the end of the period, 2024-11-25 0000.
    if (c.extraLine != nullptr) log += std::string(c.extraLine) + "\n";
    log += "END-OF-LOG:\n";
    std::filesystem::remove(dir / "t.log");
    WriteFile(dir / "t.log", log);
    const auto r = RunChecked(dir, {"--check", "t.log"});
    const std::vector<std::string> problems = ProblemLines(r.output);
    // An empty expected text means a clean run: no problem line, and status 0 as well.
    if (*c.expected == '\0') {
      EXPECT_TRUE(problems.empty()) << r.output;
      EXPECT_EQ(r.status, 0);
    } else {
      ASSERT_EQ(problems.size(), 1u) << r.output;
      EXPECT_EQ(problems[0], c.expected);
    }
  }
}

// From standard input the log is checked as from a file (the run reads it
// from a copy): its QSO lines are named by their lines.
TEST(Check, StandardInput) {
  TempDir dir;
  checkfixture::WriteReference(dir, kScp);
  std::vector<std::string> lines = CleanLines();
  lines[11] = "QSO: 14030 CW 2024-11-23 0010 K1ABC         599 05     JA1XYZ        599 45";
  WriteFile(dir / "t.log", Joined(lines));
  const auto r = checkfixture::RunCheckedFromStandardInput(dir, "--check -", "t.log");
  EXPECT_EQ(r.status, 2);
  // The log is called "standard input" throughout, in the problem line and in its totals; the name
  // t.log must not show up.
  EXPECT_EQ(r.output,
            "standard input:12: error exchange: received \"45\" is no CQ zone (1-40)\n"
            "standard input: 4 QSOs, 1 error, 0 warnings, 0 notes\n"
            "total: 1 log, 4 QSOs, 1 error, 0 warnings, 0 notes; 1 log with errors\n");
}

// The header of a log from standard input is checked from its own lines,
// as a file's is: each problem at its line.
TEST(Check, HeaderOnStandardInput) {
  TempDir dir;
  checkfixture::WriteReference(dir, kScp);
  std::vector<std::string> lines = CleanLines();
  lines[6] = "CATEGORY-POWER: ?PWR?";
  WriteFile(dir / "t.log", Joined(lines));
  const auto r = checkfixture::RunCheckedFromStandardInput(dir, "--check -", "t.log");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output,
            "standard input:7: error placeholder: CATEGORY-POWER: \"?PWR?\" was left to be filled in\n"
            "standard input: 4 QSOs, 1 error, 0 warnings, 0 notes\n"
            "total: 1 log, 4 QSOs, 1 error, 0 warnings, 0 notes; 1 log with errors\n");
}

// A log that cannot be opened counts as one error with 0 QSOs, and the run goes on to the next
// one: all three get their lines and their share of the total. The status is 2, as for errors
// within a log, and not the 1 of a bad command line.
TEST(Check, LogsThatCannotBeReadAreErrors) {
  TempDir dir;
  WriteFile(dir / "empty.log", "");
  WriteFile(dir / "junk.log", "this is no log of any kind\n");
  const auto r = RunChecked(dir, {"--check", "missing.log", "empty.log", "junk.log"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output,
            "missing.log: error open: no such file\nmissing.log: 0 QSOs, 1 error, 0 warnings, 0 notes\n"
            "empty.log: error open: the file is empty\nempty.log: 0 QSOs, 1 error, 0 warnings, 0 notes\n"
            "junk.log: error open: its first bytes fit no log format this program reads\n"
            "junk.log: 0 QSOs, 1 error, 0 warnings, 0 notes\n"
            "total: 3 logs, 0 QSOs, 3 errors, 0 warnings, 0 notes; 3 logs with errors\n");
}

// No t.log is ever written here. A run that got as far as opening it would end with status 2 for a
// missing log, so status 1 shows that the command line was refused first.
TEST(Check, CommandLinesItCannotTake) {
  TempDir dir;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--check"}, {"--check", "-j", "0", "t.log"}, {"--check", "-jx", "t.log"}, {"--check", "--frobnicate", "t.log"}, {"--report", "t.log"}}) {
    const auto r = RunChecked(dir, args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_NE(r.output.find("usage: dtarvune --check"), std::string::npos) << r.output;
  }
  // A short option word the program does not know is named, before any
  // log is read or the report made.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--check", "-frq", "t.log"}, {"--summary", "-cCQWW", "-frq", "t.log"}, {"--report=r.html", "-frq", "t.log"}}) {
    const auto r = RunChecked(dir, args);
    EXPECT_EQ(r.status, 1) << args[0];
    // rfind with position 0 can match only at the very start, so this asks that the output begin
    // with the message, followed directly by the usage text. The loop above accepts the usage text
    // anywhere.
    EXPECT_EQ(r.output.rfind("dtarvune: Unknown option \"-frq\"\nusage: dtarvune --check", 0), 0u) << r.output;
  }
  // The --report=r.html case must have been refused before its report was created.
  EXPECT_FALSE(std::filesystem::exists(dir / "r.html"));
}

// The same two QSOs again, on another band or in another mode: which of
// them each contest's rule counts as a dupe.
TEST(Check, DupeRulesPerContest) {
  // What each contest makes of records 2 and 3, given record 1 on 20m CW. Once per band gives
  // true, false; once per contest true, true; once per band and mode false, false; once per mode
  // false, true, as in ARRL-10, where the 40m CW QSO repeats the mode of the first.
  struct Rule {
    const char* contestId;  // ADIF's CONTEST_ID
    bool sameBandOtherMode;
    bool otherBandSameMode;
  };
  const Rule kRules[] = {
      {"CQ-WW-CW", true, false},        {"CQ-WPX-CW", true, false}, {"ARRL-SS-CW", true, true},
      {"ARRL-FIELD-DAY", false, false}, {"IARU-HF", false, false},  {"ARRL-10", false, true},
      {"ARRL-160", true, true},         {"", false, false},
  };
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  int n = 0;
  for (const Rule& rule : kRules) {
    SCOPED_TRACE(rule.contestId);
    // Band and frequency have fixed lengths of 3 and 6, which is why 7.025 MHz is passed as
    // "07.025". An empty contest id leaves the CONTEST_ID field out altogether, so that record
    // belongs to no named contest and nothing in it is a dupe.
    auto record = [&](const char* band, const char* freq, const char* mode, const char* time) {
      std::string contest = *rule.contestId ? std::string("<CONTEST_ID:") + std::to_string(std::strlen(rule.contestId)) + ">" + rule.contestId : "";
      return std::string("<CALL:6>DL1ABC<QSO_DATE:8>20240101<TIME_ON:4>") + time + "<BAND:3>" + band + "<FREQ:6>" + freq +
             "<MODE:" + std::to_string(std::strlen(mode)) + ">" + mode + contest + "<EOR>\n";
    };
    const std::string name = "d" + std::to_string(n++) + ".adi";
    WriteFile(dir / name, "<ADIF_VER:5>3.1.4<EOH>\n" + record("20m", "14.025", "CW", "0000") +
                              record("20m", "14.250", "SSB", "0001") + record("40m", "07.025", "CW", "0002"));
    // The QSOs are dated 1 January 2024, outside these contests' weekends, and carry no exchange,
    // so other problem lines may appear. The test therefore looks for the dupe lines alone and
    // checks neither the status nor the whole output.
    const auto r = RunChecked(dir, {"--check", name});
    // Compares found with expected, so a dupe reported where the rule allows the QSO fails just as
    // a missing one does.
    EXPECT_EQ(r.output.find(name + ": record 2: warning dupe:") != std::string::npos, rule.sameBandOtherMode) << r.output;
    EXPECT_EQ(r.output.find(name + ": record 3: warning dupe:") != std::string::npos, rule.otherBandSameMode) << r.output;
  }
}

// The weekends of the period table, against the dates the contests ran.
TEST(ContestRules, Periods) {
  struct Period {
    tarvune::ContestId contest;
    // kNoMode stands in the rows of contests that have one weekend for all modes.
    tarvune::ModeNumber mode;
    int year;
    const char* start;
    // The first minute after the contest: the period case above has a QSO at 2024-11-25 0000
    // reported as outside a period that ends at that same time.
    const char* end;
  };
  // Several rows sit at the edge of a month. 30 November 2024 is a Saturday, but its Sunday falls
  // in December, so the CQ WW CW weekend is that of the 23rd; 30 September 2023 is the same for
  // RTTY. The WPX SSB weekend of 30 March 2024 ends as April begins.
  const Period kPeriods[] = {
      {tarvune::kCQWW, tarvune::kCW, 2024, "2024-11-23 0000", "2024-11-25 0000"},
      {tarvune::kCQWW, tarvune::kSSB, 2024, "2024-10-26 0000", "2024-10-28 0000"},
      {tarvune::kCQWW, tarvune::kRTTY, 2023, "2023-09-23 0000", "2023-09-25 0000"},
      {tarvune::kWPX, tarvune::kCW, 2024, "2024-05-25 0000", "2024-05-27 0000"},
      {tarvune::kWPX, tarvune::kSSB, 2024, "2024-03-30 0000", "2024-04-01 0000"},
      {tarvune::kARRLDX, tarvune::kCW, 2024, "2024-02-17 0000", "2024-02-19 0000"},
      {tarvune::kARRLDX, tarvune::kSSB, 2024, "2024-03-02 0000", "2024-03-04 0000"},
      {tarvune::kSS, tarvune::kCW, 2024, "2024-11-02 2100", "2024-11-04 0300"},
      {tarvune::kSS, tarvune::kSSB, 2024, "2024-11-16 2100", "2024-11-18 0300"},
      {tarvune::kFD, tarvune::kNoMode, 2024, "2024-06-22 1800", "2024-06-23 2100"},
      {tarvune::kIARU, tarvune::kNoMode, 2024, "2024-07-13 1200", "2024-07-14 1200"},
      {tarvune::kARRL10, tarvune::kNoMode, 2024, "2024-12-14 0000", "2024-12-16 0000"},
      {tarvune::kARRL160, tarvune::kNoMode, 2024, "2024-12-06 2200", "2024-12-08 1600"},
      {tarvune::kCQ160, tarvune::kCW, 2024, "2024-01-26 2200", "2024-01-28 2200"},
      {tarvune::kCQ160, tarvune::kSSB, 2024, "2024-02-23 2200", "2024-02-25 2200"},
  };
  for (const Period& p : kPeriods) {
    SCOPED_TRACE(p.start);
    // The last argument is the time of the first QSO. It can be 0 here because contest, mode and
    // year already settle the weekend in each row.
    const tarvune::ContestPeriod period = tarvune::ContestPeriodFor(p.contest, p.mode, p.year, 0);
    // A null rule means that there is no period for the contest, as for kNAQP below, so it is
    // tested before start and end are used.
    ASSERT_NE(period.rule, nullptr);
    EXPECT_EQ(tarvune::FormatUtc(period.start, "%Y-%m-%d %H%M"), p.start);
    EXPECT_EQ(tarvune::FormatUtc(period.end, "%Y-%m-%d %H%M"), p.end);
  }
  // A log whose mode says no weekend takes the one its first QSO lies in.
  const int64_t ssbSaturday = tarvune::MakeUtc(2024, 10, 26, 12, 0, 0);
  EXPECT_EQ(tarvune::ContestPeriodFor(tarvune::kCQWW, tarvune::kNoMode, 2024, ssbSaturday).rule->mode, tarvune::kSSB);
  EXPECT_EQ(tarvune::ContestPeriodFor(tarvune::kNAQP, tarvune::kCW, 2024, ssbSaturday).rule, nullptr);
}

// The shape the check warns of where a valid call lacks it (what ReadCall
// refuses is an error: tests/value_reading_test.cpp).
TEST(Check, CallShapes) {
  // The slash parts may stand before the call, after it or on both sides, a prefix may begin with
  // a digit, a special call may have several digits and a long suffix, and lower case counts as
  // well.
  for (const char* call : {"K1ABC", "4X1AB", "3DA0RU", "E73A", "2E0XYZ", "DL/K1ABC", "K1ABC/P", "K1ABC/4", "VP2E/K1ABC/M",
                           "1A0KM", "K1A", "AO100RADIO", "OE60RRDXA", "4V1SAVANNAH", "PI45IPARC", "k1abc"})
    EXPECT_TRUE(tarvune::HasCallShape(call)) << call;
  // JA1, ABC1, DL1/4 and K1/P have no letter after the digit in their main part, and a portable
  // suffix does not make up for it. 599A and 12345A have no letter before their digits.
  for (const char* call : {"JA1", "599A", "12345A", "DL1/4", "K1/P", "ABC1"})
    EXPECT_FALSE(tarvune::HasCallShape(call)) << call;
}

}  // namespace

// The text logs that count their lines name the line of a problem, as the
// Cabrillo log does; a blank line before the first is counted.
TEST(Check, LineNumbersForTextLogs) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  WriteFile(dir / "t.log",
            "000001 N5TJ 20 CW 2000/07/08 12:34:56 DL1ABC 599 28\r\n"
            "000002 N5TJ 20 CW 2000/07/08 12:35:00 DL1ABC 599 14\r\n");
  WriteFile(dir / "a.log",
            "\r\n20  CW  23/11/24 1234 1     W1AW           599       599 100   * 3  0\r\n"
            "20  CW  23/11/24 1235 2     W1AW           599       599 100   * 3  0\r\n");
  const auto wrtc = RunChecked(dir, {"--check", "t.log"});
  EXPECT_NE(wrtc.output.find("t.log:2: warning dupe: DL1ABC on 20m CW again (once per band and mode): first at line 1\n"),
            std::string::npos)
      << wrtc.output;
  // The QSO lines of this log name no contest, so -cARRLDX supplies it, and with it the rule of
  // once per band. The log before needs no such option and is judged per band and mode.
  const auto arrl = RunChecked(dir, {"--check", "a.log", "-cARRLDX"});
  EXPECT_NE(arrl.output.find("a.log:3: warning dupe: W1AW on 20m again (once per band): first at line 2\n"),
            std::string::npos)
      << arrl.output;
}
