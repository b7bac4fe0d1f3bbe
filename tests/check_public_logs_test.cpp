// dtarvune --check of real logs (tests/data/public-logs: 24 logs their
// sponsors scored at its top, one round of a small contest in
// ok1wc-2020-01-13/, README.md there):
// the logs the sponsors' robots took and scored get no error, and the
// warnings they do get are these, each for a reason the log shows; a whole
// round of a small contest gets, by its rules file, the faults its source
// table has, and notes only where no rules file knows its name;
// and each fault put into one of the real logs is found at its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using checkfixture::ProblemLines;
using testutil::TempDir;

const fs::path kPublicLogs = fs::path(TEST_DATA_DIR) / "public-logs";

// The .log files of a folder of the public logs ("" for the scored logs
// at its top), by name.
std::vector<std::string> LogsOf(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(kPublicLogs / folder))
    if (e.is_regular_file() && e.path().extension() == ".log") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The logs of the folder copied into dir with the reference files, and
// --check of all of them (the variables given before it, "NAME=value").
testutil::RunResult CheckFolder(const TempDir& dir, const std::string& folder, const std::vector<std::string>& variables = {}) {
  checkfixture::WriteReference(dir, {});
  std::vector<std::string> argv{"env", "TARVUNE_SYSTEM_CTY=", "TARVUNE_SYSTEM_SCP=", "TARVUNE_SYSTEM_CTY_CSV="};
  argv.insert(argv.end(), variables.begin(), variables.end());
  argv.push_back(DTARVUNE_PATH);
  argv.push_back("--check");
  for (const std::string& name : LogsOf(folder)) {
    fs::copy_file(kPublicLogs / folder / name, dir / name);
    argv.push_back(name);
  }
  return testutil::RunProgram(dir.path().string(), argv);
}

std::vector<std::string> WithSeverity(const std::vector<std::string>& lines, const std::string& severity) {
  std::vector<std::string> found;
  for (const std::string& l : lines)
    if (l.find(" " + severity + " ") != std::string::npos) found.push_back(l);
  return found;
}

TEST(CheckPublicLogs, TwentyFourScoredLogs) {
  TempDir dir;
  ASSERT_EQ(LogsOf("").size(), 24u);
  const auto r = CheckFolder(dir, "");
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> problems = ProblemLines(r.output);
  EXPECT_EQ(WithSeverity(problems, "error"), std::vector<std::string>{}) << r.output;
  const std::vector<std::string> kWarnings = {
      // KH7X/W7 operates in Arizona and sends its state; the country file
      // places a call by its start (Hawaii, DX: a zone), not by the area
      // after its '/'. (KH6AQ's zone is what Hawaii sends, as CQ 160's rules
      // have it: no warning.)
      "cq160-cw-2023-ad5l.log:87: warning exchange: the received exchange \"599 AZ\" is what stations of \"w-ve\" "
      "send; KH7X/W7 is of \"dx\", which sends report, CQ zone",
      // A station outside the USA and Canada without LOCATION (2011).
      "cqwpx-ph-2011-5p5n.log: warning tag-missing: LOCATION: the header has no LOCATION line (a station outside the "
      "USA and Canada gives DX)",
      "cqwpx-ph-2011-5p5n.log:58: warning dupe: NN5J on 15m again (once per band): first at line 51",
      // DF0HQ with the letter O for its zero.
      "cqww-cw-2008-4z5qq.log:24: warning call: \"DFOHQ\" is no call sign (no digit in it)",
      "cqww-cw-2008-4z5qq.log:57: warning dupe: VY2ZM on 15m again (once per band): first at line 53",
      "cqww-cw-2021-6k2egq.log:62: warning dupe: JE1NVD on 20m again (once per band): first at line 42",
      "cqww-cw-2021-6k2egq.log:78: warning dupe: JH1OLB on 20m again (once per band): first at line 65",
      "cqww-ph-2007-5p4rt.log: warning tag-missing: LOCATION: the header has no LOCATION line (a station outside the "
      "USA and Canada gives DX)",
      "cqww-ph-2007-7n1bho.log: warning tag-missing: LOCATION: the header has no LOCATION line (a station outside the "
      "USA and Canada gives DX)",
      // A call cut to its prefix.
      "cqww-ph-2016-2w0wod.log:94: warning call: \"G50\" has no part shaped as a call sign (prefix, digit, suffix)",
      // The logger wrote DX in the QTH column of two stations of W/VE.
      "cqwwrtty-2014-ji1dsu.log:22: warning exchange: the received exchange \"599 03 DX\" is what stations of \"dx\" "
      "send; VE7SV is of \"w-ve\", which sends report, CQ zone, state or province",
      "cqwwrtty-2014-ji1dsu.log:23: warning exchange: the received exchange \"599 03 DX\" is what stations of \"dx\" "
      "send; W7RN is of \"w-ve\", which sends report, CQ zone, state or province",
      // WAE RTTY, now a name of wae-rtty.toml: the round's dupe rule.
      "wae-rtty-2021-bv2a_3.log:54: warning dupe: UA0ZK on 20m again (once per band): first at line 22",
  };
  EXPECT_EQ(WithSeverity(problems, "warning"), kWarnings) << r.output;
  // The sponsor's upload names the RTTY round "WAE RTTY": WAE-RTTY with a
  // blank for its '-', a name of wae-rtty.toml.
  EXPECT_EQ(WithSeverity(problems, "note"), std::vector<std::string>{});
  EXPECT_NE(r.output.find("\ntotal: 24 logs, 1252 QSOs, 0 errors, 13 warnings, 0 notes; 0 logs with errors\n"),
            std::string::npos)
      << r.output;
}

// The 83 logs of one OK1WC Memorial round name it OK1WC-MEMORIAL. With a
// user's mwc.toml in place of the installed one that has only the names
// MWC and OK1WC, no file knows it: each log gets two notes (the name, and
// a CATEGORY word of its own) and nothing else, also where a line lacks a
// word of its exchange.
TEST(CheckPublicLogs, OneRoundOfAContestNoFileNames) {
  TempDir dir;
  ASSERT_EQ(LogsOf("ok1wc-2020-01-13").size(), 83u);
  const fs::path rules = dir / "rules";
  fs::create_directories(rules);
  std::string mwc = testutil::ReadFile((fs::path(TEST_DATA_DIR) / ".." / ".." / "contests" / "mwc.toml").string());
  const std::string names = "aliases = [\"OK1WC\", \"OK1WC-MEMORIAL\"]";
  ASSERT_NE(mwc.find(names), std::string::npos);
  mwc.replace(mwc.find(names), names.size(), "aliases = [\"OK1WC\"]");
  testutil::WriteFile(rules / "mwc.toml", mwc);
  const auto r = CheckFolder(dir, "ok1wc-2020-01-13", {"TARVUNE_RULES=" + rules.string()});
  EXPECT_EQ(r.status, 0);
  const std::vector<std::string> problems = ProblemLines(r.output);
  EXPECT_EQ(WithSeverity(problems, "note").size(), problems.size()) << r.output;
  EXPECT_NE(r.output.find("\ntotal: 83 logs, 3088 QSOs, 0 errors, 0 warnings, 166 notes; 0 logs with errors\n"),
            std::string::npos)
      << r.output.substr(r.output.size() - 200);
  EXPECT_NE(r.output.find("9A7R.log:3: note contest: CONTEST: \"OK1WC-MEMORIAL\" is a contest no rules file knows"),
            std::string::npos);
  EXPECT_NE(r.output.find("9A7R.log:6: note tag-value: CATEGORY: \"SO-40M-CW-LOW\" is no Cabrillo category word"),
            std::string::npos);
}

// The installed mwc.toml takes the round's name: the exchange is checked,
// and the faults of the source table are found at their lines (a serial
// left out, a word that is none), with the dupes of the round and the call
// the country file lacks; no other error.
TEST(CheckPublicLogs, TheRoundByTheInstalledRulesFile) {
  TempDir dir;
  const auto r = CheckFolder(dir, "ok1wc-2020-01-13");
  EXPECT_EQ(r.status, 2);
  const std::vector<std::string> kErrors = {
      "DL4ME.log:19: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
      "HA5MA.log:25: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
      "HA5MA.log:63: error exchange: received \"OM5\" is no serial number",
      "HA5MA.log:64: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
      "OK1IF.log:46: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
      "PA3DBS.log:29: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
      "PA3DBS.log:51: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
      "SF1Z.log:23: error exchange: the received exchange \"599\" has 1 word where MWC's has 2 (report, serial number)",
  };
  const std::vector<std::string> problems = ProblemLines(r.output);
  EXPECT_EQ(WithSeverity(problems, "error"), kErrors) << r.output;
  // The CATEGORY line a 3.0 log need not have, with the downloader's own
  // words, is passed over with a warning in each log.
  std::size_t category = 0, dupes = 0, countries = 0;
  for (const std::string& w : WithSeverity(problems, "warning")) {
    category += w.find(" warning tag-value: CATEGORY: ") != std::string::npos;
    dupes += w.find(" warning dupe: ") != std::string::npos;
    countries += w.find(" warning country: \"D1M\": the country file has no country for it") != std::string::npos;
  }
  EXPECT_EQ(category, 83u);
  EXPECT_EQ(dupes, 9u);
  EXPECT_EQ(countries, 5u);
  EXPECT_EQ(category + dupes + countries, WithSeverity(problems, "warning").size()) << r.output;
  EXPECT_NE(r.output.find("SP1AEN.log:40: warning dupe: OM5CM on 80m again (once per band): first at line 32\n"), std::string::npos);
}

// One edit of a real log: line `line` (from 1) with the first `from` in it
// replaced by `to`, removed, or written twice.
enum class Edit { kReplace, kRemove, kTwice };
struct Mutation {
  const char* what;
  const char* log;  // one of the scored logs
  Edit edit;
  int line;
  const char* from;
  const char* to;
  std::vector<std::string> expected;  // the problem lines it adds, the log named "@"
};

const std::vector<Mutation>& Mutations() {
  static const std::vector<Mutation> kMutations = {
      {"a received zone beyond 40", "cqww-cw-2021-6k2egq.log", Edit::kReplace, 20, "599  3 ", "599  45",
       {"@:20: error exchange: received \"45\" is no CQ zone (1-40)"}},
      {"a sent zone that is none", "cqww-cw-2021-6k2egq.log", Edit::kReplace, 21, "599 25 ", "599 2S ",
       {"@:21: error exchange: sent \"2S\" is no CQ zone (1-40)"}},
      {"a tag the sponsor requires left out", "cqww-cw-2021-6k2egq.log", Edit::kRemove, 5, "", "",
       {"@: error tag-missing: CATEGORY-OPERATOR: the header has no CATEGORY-OPERATOR line"}},
      {"the LOCATION of a station in the USA left out", "cqwpx-cw-2009-aa9d.log", Edit::kRemove, 14, "", "",
       {"@: error tag-missing: LOCATION: the header has no LOCATION line"}},
      {"a received serial that is none", "cqwpx-cw-2015-5r8sv.log", Edit::kReplace, 19, "599 0381", "599 03B1",
       {"@:19: error exchange: received \"03B1\" is no serial number"}},
      {"a received serial left out", "cqwpx-cw-2015-5r8sv.log", Edit::kReplace, 20, "599 0427", "599",
       {"@:20: error exchange: the received exchange \"599\" has 1 word where CQ-WPX-CW's has 2 (report, serial number)"}},
      {"a QSO after the period", "cq160-cw-2023-ad5l.log", Edit::kReplace, 87, "2023-01-29", "2023-01-30",
       {"@:87: warning period: 2023-01-30 1335 is outside the CQ-160-CW period (2023-01-27 2200 to 2023-01-29 2200)"}},
      {"a QSO earlier than the one before", "cq160-cw-2023-ad5l.log", Edit::kReplace, 21, "2329", "2310",
       {"@:21: warning time-order: 2023-01-27 2310 is earlier than the QSO before (2023-01-27 2317)"}},
      {"a state that is none", "cq160-cw-2023-ad5l.log", Edit::kReplace, 19, "599  OK", "599  OX",
       {"@:19: error exchange: received \"OX\" is no state of the list us-states-48"}},
      {"a zone from a station in the USA", "cq160-cw-2023-ad5l.log", Edit::kReplace, 20, "599  CO", "599  04",
       {"@:20: warning exchange: the received exchange \"599 04\" is what stations of \"dx\" send; KV0Q is of "
        "\"w-ve\", which sends report, state"}},
      {"a busted mode word", "cqww-ph-2022-2e1brt.log", Edit::kReplace, 21, " PH ", " PJ ",
       {"@:21: error mode: \"PJ\" is no Cabrillo mode (CW, PH, FM, RY, DG)"}},
      {"a date that is none", "cqww-ph-2022-2e1brt.log", Edit::kReplace, 22, "2022-10-29", "2022-10-32",
       {"@:22: error date: \"2022-10-32\" is no date (day 32 of October 2022)"}},
      {"a QTH that is no state", "cqwwrtty-2014-aa1ar.log", Edit::kReplace, 19, "599 04 MN", "599 04 M5",
       {"@:19: error exchange: received \"M5\" is no section or state of stsec.dat"}},
      {"a dupe", "wae-cw-2023-al7t.log", Edit::kTwice, 19, "", "",
       {"@:20: warning dupe: HA8A on 20m again (once per band): first at line 19"}},
      {"a WAE serial that is none", "wae-ssb-2022-ak9pl.log", Edit::kReplace, 19, "59    1709", "59    17O9",
       {"@:19: error exchange: received \"17O9\" is no serial number"}},
  };
  return kMutations;
}

// The problem lines of a check of one log, the log named "@", and its counts.
struct OneLog {
  std::vector<std::string> problems;
  std::size_t errors = 0, warnings = 0;
};
OneLog CheckOne(const TempDir& dir, const std::string& text) {
  fs::remove(dir / "t.log");
  testutil::WriteFile(dir / "t.log", text);
  const auto r = checkfixture::RunChecked(dir, {"--check", "t.log"});
  OneLog one;
  for (std::string l : ProblemLines(r.output)) {
    if (l.starts_with("t.log")) l = "@" + l.substr(5);
    one.errors += l.find(" error ") != std::string::npos;
    one.warnings += l.find(" warning ") != std::string::npos;
    one.problems.push_back(l);
  }
  return one;
}

TEST(CheckPublicLogs, EachFaultPutIntoARealLogIsFoundAtItsLine) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  for (const Mutation& m : Mutations()) {
    SCOPED_TRACE(m.what);
    const std::string original = testutil::ReadFile((kPublicLogs / m.log).string());
    std::vector<std::string> lines;
    std::istringstream in(original);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_LT(static_cast<std::size_t>(m.line - 1), lines.size());
    std::string& line = lines[static_cast<std::size_t>(m.line - 1)];
    switch (m.edit) {
      case Edit::kReplace: {
        const std::size_t at = line.find(m.from);
        ASSERT_NE(at, std::string::npos) << line;
        line.replace(at, std::string(m.from).size(), m.to);
        break;
      }
      case Edit::kRemove: lines.erase(lines.begin() + (m.line - 1)); break;
      case Edit::kTwice: lines.insert(lines.begin() + (m.line - 1), line); break;
    }
    std::string mutated;
    for (const std::string& l : lines) mutated += l + "\n";
    const OneLog before = CheckOne(dir, original);
    const OneLog after = CheckOne(dir, mutated);
    for (const std::string& e : m.expected)
      EXPECT_NE(std::find(after.problems.begin(), after.problems.end(), e), after.problems.end())
          << e << "\n" << testing::PrintToString(after.problems);
    // Nothing else is found: the log's own problems, and these.
    std::size_t errors = 0, warnings = 0;
    for (const std::string& e : m.expected) {
      errors += e.find(" error ") != std::string::npos;
      warnings += e.find(" warning ") != std::string::npos;
    }
    EXPECT_EQ(after.errors, before.errors + errors) << testing::PrintToString(after.problems);
    EXPECT_EQ(after.warnings, before.warnings + warnings) << testing::PrintToString(after.problems);
  }
}

}  // namespace
