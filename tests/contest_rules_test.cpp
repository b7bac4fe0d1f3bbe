// The contests' rules files: every file of contests/ loads and validates
// (a new file is checked by adding it), the loader names each fault with its
// file and line, the period rules give the known start of known years, the
// -c codes are found, and dtarvune --contests lists the names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "contest/contest_rules_file.h"
#include "contest/contest_rules_set.h"
#include "contest/log_reference.h"
#include "contest/period_rule.h"
#include "logfile/calendar.h"
#include "logfile/contests.h"
#include "rules_folder.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadFile;
using testutil::RunProgram;
using testutil::RunResult;
using testutil::RunTarvune;
using testutil::TempDir;
using testutil::WriteFile;

using rulesfolder::Installed;
using rulesfolder::kContestsDir;

std::string ProblemsText(const std::vector<tarvune::RulesProblem>& problems) {
  std::string text;
  for (const tarvune::RulesProblem& p : problems) text.append(p.Text()).append("\n");
  return text;
}

// The lines of text, each without its line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ContestsFolder, EveryFileLoadsAndValidates) {
  const tarvune::ContestRulesSet& set = Installed();
  EXPECT_EQ(ProblemsText(set.Problems()), "");
  std::size_t files = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(kContestsDir)) files += e.path().extension() == ".toml";
  EXPECT_EQ(set.Contests().size(), files);

  // What the folder promises: 60 Cabrillo names and more (each mode's its
  // own), 40 files and more with QSO points and multipliers, every file with
  // its exchange and dupe rule, every fact's confidence known.
  std::size_t names = 0, scored = 0;
  for (const tarvune::ContestRules& c : set.Contests()) {
    for (const tarvune::ContestName& n : c.names) names += !n.cabrillo.empty();
    scored += c.HasPoints() && c.HasMults();
    EXPECT_FALSE(c.exchange.empty()) << c.file;
    EXPECT_NE(c.dupe.line, 0) << c.file;
    EXPECT_NE(c.provenance.confidence, tarvune::Confidence::kUnstated) << c.file;
    for (const tarvune::ExchangeRule& e : c.exchange) EXPECT_NE(e.provenance.confidence, tarvune::Confidence::kUnstated) << c.file;
  }
  EXPECT_GE(names, 60u);
  EXPECT_GE(scored, 40u);
}

// Every -c code of a contest the reference notes hold rules for names one
// file; the others are general logs or contests without rules yet.
TEST(ContestsFolder, EveryContestCodeNamesAFile) {
  const std::vector<std::string> withoutRules{"DXPED", "GRIDLOC", "KCJ", "1010", "TOEC", "ARCI", "INTSPR", "QSO"};
  for (int id = 1; id <= tarvune::kContestCount; ++id) {
    const std::string code(tarvune::kContests[id].code);
    const bool expected = std::find(withoutRules.begin(), withoutRules.end(), code) == withoutRules.end();
    EXPECT_EQ(Installed().FindByCode(code) != nullptr, expected) << code;
  }
  ASSERT_NE(Installed().FindByCode("ARDXDX"), nullptr);
  EXPECT_EQ(Installed().FindByCode("ARDXDX"), Installed().FindByCode("ARRLDX"));
  EXPECT_EQ(Installed().FindByCode("cqww"), nullptr);  // codes are upper case, as -c takes them
}

TEST(ContestsFolder, NamesAreFoundByCabrilloNameAdifIdAndAlias) {
  struct Case {
    std::string name;
    bool adif;
    std::string file, cabrillo;
  };
  const Case cases[] = {
      {"cq-ww-cw", false, "cq-ww.toml", "CQ-WW-CW"},
      {"ARRL-FIELD-DAY", false, "arrl-fd.toml", "ARRL-FD"},  // another spelling
      {"ARRL-FIELD-DAY", true, "arrl-fd.toml", "ARRL-FD"},   // ADIF's
      {"LZ DX", true, "lz-dx.toml", "LZ-DX"},                // an ADIF ID with a blank
      {"spdxcontest", false, "sp-dx.toml", "SPDXContest"},
      {"DARC-WAG", true, "wag.toml", "WAG"},
      {"RAC CANADA DAY", false, "rac-canada-day.toml", "RAC CANADA DAY"},
      {"DARC-10", true, "darc-10m.toml", ""},  // known by its ADIF ID alone
  };
  for (const Case& c : cases) {
    const tarvune::NamedRules found = c.adif ? Installed().FindByAdif(c.name) : Installed().FindByCabrillo(c.name);
    ASSERT_NE(found.contest, nullptr) << c.name;
    EXPECT_EQ(fs::path(found.contest->file).filename().string(), c.file) << c.name;
    EXPECT_EQ(found.name->cabrillo, c.cabrillo) << c.name;
  }
  EXPECT_EQ(Installed().FindByCabrillo("CQ-WW").contest, nullptr);
  EXPECT_EQ(Installed().FindByCabrillo("").contest, nullptr);
  EXPECT_EQ(Installed().FindByAdif("ARRL-FD").contest, nullptr);  // Cabrillo's spelling, not ADIF's
}

// The start of each name's first period in a year, as the sponsors ran it.
TEST(PeriodRule, StartsOfKnownYears) {
  struct Case {
    std::string name;
    int year;
    std::string start;  // yyyy-mm-dd hhmm UTC
    int hours;
  };
  const Case cases[] = {
      {"CQ-WW-CW", 2024, "2024-11-23 0000", 48},
      {"CQ-WW-SSB", 2024, "2024-10-26 0000", 48},
      {"CQ-WW-CW", 2025, "2025-11-29 0000", 48},   // November 30 is its Sunday
      {"CQ-WW-SSB", 2026, "2026-10-24 0000", 48},  // October 31 is a Saturday without its Sunday
      {"ARRL-SS-CW", 2024, "2024-11-02 2100", 30},
      {"ARRL-SS-SSB", 2024, "2024-11-16 2100", 30},
      {"ARRL-DX-CW", 2024, "2024-02-17 0000", 48},
      {"ARRL-DX-SSB", 2024, "2024-03-02 0000", 48},
      {"ARRL-160", 2024, "2024-12-06 2200", 42},   // the Friday before the weekend
      {"CQ-160-CW", 2025, "2025-01-24 2200", 48},
      {"ARRL-FD", 2024, "2024-06-22 1800", 27},
      {"IARU-HF", 2024, "2024-07-13 1200", 24},
      {"ARRL-10", 2024, "2024-12-14 0000", 48},
      {"CQ-WPX-SSB", 2024, "2024-03-30 0000", 48},
      {"CA-QSO-PARTY", 2023, "2023-10-07 1600", 30},  // October 1 is a Sunday: the first weekend's Saturday is the 7th
      {"UBA-DX-SSB", 2025, "2025-01-25 1300", 24},
      {"AADX-CW", 2024, "2024-06-15 0000", 48},
      {"EUHFC", 2024, "2024-08-03 1200", 12},
      {"RAC CANADA DAY", 2024, "2024-07-01 0000", 24},
      {"CW-OPS", 2024, "2024-01-04 0300", 1},  // the first Wednesday's session, Thursday UTC
  };
  for (const Case& c : cases) {
    const tarvune::NamedRules found = Installed().FindByCabrillo(c.name);
    ASSERT_NE(found.name, nullptr) << c.name;
    ASSERT_FALSE(found.name->periods.empty()) << c.name;
    const tarvune::PeriodRule& rule = found.name->periods.front();
    const std::optional<int64_t> start = tarvune::PeriodStart(rule, c.year);
    ASSERT_TRUE(start.has_value()) << c.name;
    EXPECT_EQ(tarvune::FormatUtc(*start, "%Y-%m-%d %H%M"), c.start) << c.name;
    EXPECT_EQ(rule.minutes, c.hours * 60) << c.name;
  }
  // The second Sunday of a month, written without a weekday after the time.
  const tarvune::ContestRules* darc = Installed().FindByAdif("DARC-10").contest;
  ASSERT_NE(darc, nullptr);
  EXPECT_EQ(tarvune::FormatUtc(*tarvune::PeriodStart(darc->names.front().periods.front(), 2025), "%Y-%m-%d %H%M"),
            "2025-01-12 0900");
  // A date the sponsor announces each year has no start to compute.
  const tarvune::NamedRules digi = Installed().FindByCabrillo("WW-DIGI");
  ASSERT_NE(digi.name, nullptr);
  EXPECT_FALSE(tarvune::PeriodStart(digi.name->periods.front(), 2024).has_value());
}

TEST(PeriodRule, RulesItCannotRead) {
  struct Case {
    std::string text, why;
  };
  const Case cases[] = {
      {"last full weekend in November, 00:00 UTC Saturday, 48 hours", "the anchor ends with \"of\" and a month (\"of November\")"},
      {"last full weekend of November, 48 hours", "a period is three parts parted by commas: when, the start, the length "
                                                  "(\"last full weekend of November, 00:00 UTC Saturday, 48 hours\"), or \"announced\""},
      {"last full weekend of November, 24:00 UTC Saturday, 48 hours", "the start is a time HH:MM followed by \"UTC\" (\"00:00 UTC Saturday\")"},
      {"last full weekend of November, 00:00 Saturday, 48 hours", "the start is a time HH:MM followed by \"UTC\" (\"00:00 UTC Saturday\")"},
      {"last full weekend of November, 00:00 UTC Caturday, 48 hours", "the start's time is followed by nothing or by one weekday"},
      {"last full weekend of November, 00:00 UTC Saturday, 2 days", "the length is a number of hours or minutes (\"48 hours\", \"1 hour\", \"90 minutes\")"},
      {"fifth Saturday of May, 00:00 UTC, 24 hours", "a fifth weekend or weekday is not in every month: write \"last\""},
      {"February 30, 00:00 UTC, 24 hours", "a date is a month and a day of it that every year has (\"July 1\")"},
      {"July 1, 00:00 UTC Monday, 24 hours", "a period on a date starts on that date: leave the weekday out"},
      {"every weekday, 00:00 UTC, 1 hour", "\"every\" is followed by one weekday (\"every Wednesday\")"},
      {"sometime in June, 00:00 UTC, 1 hour", "the period begins with an ordinal (first ... fifth, last), \"every\", a month or \"announced\""},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(tarvune::ReadPeriodRule(c.text, why).has_value()) << c.text;
    EXPECT_EQ(why, c.why) << c.text;
  }
  std::string why;
  const std::optional<tarvune::PeriodRule> friday = tarvune::ReadPeriodRule("First Full Weekend of december, 22:00 UTC friday, 42 hours", why);
  ASSERT_TRUE(friday.has_value()) << why;  // words in any case
  EXPECT_EQ(friday->dayOffset, -1);
  EXPECT_EQ(friday->startMinute, 22 * 60);
}

// A valid file, to which each case of the table below adds one fault.
const std::string kGoodFile =
    "title = \"Test\"\n"            // 1
    "bands = [\"20m\", \"40m\"]\n"  // 2
    "modes = [\"CW\"]\n"            // 3
    "\n"                            // 4
    "[[name]]\n"                    // 5
    "cabrillo = \"TEST-CW\"\n"      // 6
    "period = \"second full weekend of May, 12:00 UTC Saturday, 24 hours\"\n"  // 7
    "\n"                            // 8
    "[[exchange]]\n"                // 9
    "fields = [\"rst\", \"serial\"]\n"  // 10
    "\n"                            // 11
    "[dupe]\n"                      // 12
    "per = \"band\"\n";             // 13

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(RulesLoader, GoodFileLoads) {
  std::vector<tarvune::RulesProblem> problems;
  const std::optional<tarvune::ContestRules> rules = tarvune::ReadContestRules(kGoodFile, "good.toml", problems);
  EXPECT_EQ(ProblemsText(problems), "");
  ASSERT_TRUE(rules.has_value());
  EXPECT_EQ(rules->names.front().cabrillo, "TEST-CW");
  EXPECT_EQ(rules->dupe.scope, tarvune::DupeScope::kBand);
  EXPECT_EQ(rules->exchange.front().fields.size(), 2u);
}

// Each fault gives one message that names the file and the line.
TEST(RulesLoader, EachFaultIsNamedWithItsFileAndLine) {
  struct Case {
    std::string file;      // the text of the file
    std::string problems;  // every problem, a line each
  };
  const std::string mult = "\n[[mult]]\nkind = \"list\"\nlist = \"nowhere\"\nscope = \"band\"\n\n[score]\nformula = \"points x mults\"\n";
  const Case cases[] = {
      {Replaced(kGoodFile, "modes = [\"CW\"]\n", "modes = [\"CW\"]\ndupes = 2\n"),
       "bad.toml:4: unknown key \"dupes\" in the file's top level (keys: title, codes, confidence, source, note, bands, "
       "modes, name, allowed, exchange, dupe, points, mult, score, time, cabrillo, check, lists, groups)\n"},
      {Replaced(kGoodFile, "\"40m\"", "\"41m\""), "bad.toml:2: \"41m\" is no band (ADIF's band names in lower case: 160m, 80m, 2m, 70cm...)\n"},
      {Replaced(kGoodFile, "[\"CW\"]", "[\"CW\", \"PSK\"]"),
       "bad.toml:3: \"PSK\" is no mode (one of: CW, SSB, AM, FM, RTTY, FT8, FT4, DIGI)\n"},
      {kGoodFile + mult,
       "bad.toml:17: the multiplier takes the list \"nowhere\", which is neither in [lists] nor the program's (us-states, "
       "us-states-48, ve-provinces, arrl-sections, xe-states)\n"},
      {Replaced(kGoodFile, "\"serial\"]", "\"zone\"]"),
       "bad.toml:10: \"zone\" is no field type (one of: rst, serial, cq-zone, itu-zone, itu-region, state, province, "
       "state-province, section, name, grid, power, age, check, precedence, class, iota, member-number, society, county, "
       "district, prefecture, oblast, canton, department, dok, spc, location, region, call, literal)\n"},
      // The letters of a class: capitals, on a class field only.
      {Replaced(kGoodFile, "\"serial\"]", "{ type = \"class\", letters = \"abc\" }]"),
       "bad.toml:10: the letters of a class are capital letters: letters = \"ABCDEF\"\n"},
      {Replaced(kGoodFile, "\"serial\"]", "{ type = \"serial\", letters = \"ABC\" }]"),
       "bad.toml:10: only a class field has letters\n"},
      {Replaced(kGoodFile, "second full weekend of May", "second full weekend of Mai"),
       "bad.toml:7: period \"second full weekend of Mai, 12:00 UTC Saturday, 24 hours\": the anchor ends with \"of\" and a "
       "month (\"of November\")\n"},
      {Replaced(kGoodFile, "per = \"band\"", "per = \"bands\""),
       "bad.toml:13: \"bands\" is no per (one of: band, band-mode, mode, contest)\n"},
      {Replaced(kGoodFile, "[dupe]\nper = \"band\"\n", ""), "bad.toml:1: the file needs the key \"dupe\"\n"},
      {Replaced(kGoodFile, "title = \"Test\"\n", "title = \"Test\"\ncodes = [\"CQWW\", \"XYZ\"]\n"),
       "bad.toml:2: \"XYZ\" is no -c code ('dtarvune -h' lists them)\n"},
      {Replaced(kGoodFile, "cabrillo = \"TEST-CW\"\n", "cabrillo = \"TEST-CW\"\nadif = \"NO-SUCH-ID\"\n"),
       "bad.toml:7: \"NO-SUCH-ID\" is no ADIF CONTEST_ID (ADIF 3.1.6's list; leave \"adif\" out when it has none)\n"},
      {Replaced(kGoodFile, "[[exchange]]\n", "[[exchange]]\nby = \"group:nordic\"\n"),
       "bad.toml:10: the group \"nordic\" is not in [groups]\n"},
      {Replaced(kGoodFile, "[[exchange]]\n", "[[exchange]]\nby = \"europe\"\n"),
       "bad.toml:10: \"europe\" is no station (all, w-ve, us, canada, dx, na, mm, hq, official, member, non-member, island, "
       "home, continent:EU, country:JA,JD1, group:NAME; \"not-\" before one negates it)\n"},
      {kGoodFile + "\n[score]\nformula = \"points x multipliers\"\n",
       "bad.toml:16: formula \"points x multipliers\": terms (points, qsos, mults, power, bonus) joined by \" x \" and \" + \", "
       "e.g. \"points x mults + bonus\"\n"},
      {kGoodFile + "\n[[points]]\nvalue = 2\n\n[time]\nlimit = [{ hours = 24 }]\n[cabrillo]\ntags = [\"LOCATOR\"]\n",
       "bad.toml:21: \"LOCATOR\" is no Cabrillo 3.0 header tag\n"},
      // A key after a table's header belongs to that table: the most common slip.
      {kGoodFile + "points = [{ value = 1 }]\n",
       "bad.toml:14: unknown key \"points\" in the dupe rule (keys: per, sessions, again, confidence, source, note)\n"},
      // Several faults: every one is named, in the order of the lines.
      {Replaced(Replaced(kGoodFile, "\"40m\"", "\"41m\""), "per = \"band\"", "per = 3"),
       "bad.toml:2: \"41m\" is no band (ADIF's band names in lower case: 160m, 80m, 2m, 70cm...)\n"
       "bad.toml:13: \"per\" is a string\n"},
  };
  for (const Case& c : cases) {
    std::vector<tarvune::RulesProblem> problems;
    EXPECT_FALSE(tarvune::ReadContestRules(c.file, "bad.toml", problems).has_value()) << c.file;
    EXPECT_EQ(ProblemsText(problems), c.problems) << c.file;
  }
  // No TOML at all: toml++'s own words, with the line.
  std::vector<tarvune::RulesProblem> problems;
  EXPECT_FALSE(tarvune::ReadContestRules("title = \"Test\n", "bad.toml", problems).has_value());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Text().rfind("bad.toml:1: no TOML: ", 0), 0u) << problems[0].Text();
}

// A user's file replaces the installed file of the same name; a name that
// another file has already is refused for the later file; a folder that is
// not there is named.
TEST(RulesLoader, FoldersAndNamesClaimedTwice) {
  TempDir installed, user;
  WriteFile(installed / "test.toml", kGoodFile);
  WriteFile(installed / "other.toml", Replaced(kGoodFile, "TEST-CW", "OTHER-CW"));
  WriteFile(user / "test.toml", Replaced(kGoodFile, "title = \"Test\"", "title = \"Mine\""));
  WriteFile(user / "same.toml", Replaced(kGoodFile, "cabrillo = \"TEST-CW\"", "cabrillo = \"Other-CW\""));
  WriteFile(user / "notes.txt", "not a rules file");
  tarvune::ContestRulesSet set;
  set.LoadFolders({installed.path().string(), user.path().string(), (installed / "missing")});
  ASSERT_EQ(set.Contests().size(), 2u);
  const tarvune::NamedRules mine = set.FindByCabrillo("test-cw");
  ASSERT_NE(mine.contest, nullptr);
  EXPECT_EQ(mine.contest->title, "Mine");
  EXPECT_EQ(mine.contest->file, user / "test.toml");
  ASSERT_EQ(set.Problems().size(), 2u);
  EXPECT_EQ(set.Problems()[0].Text().rfind((installed / "missing") + ":0: the rules folder cannot be read: ", 0), 0u)
      << set.Problems()[0].Text();
  EXPECT_EQ(set.Problems()[1].Text(), (user / "same.toml") + ":6: the Cabrillo name \"Other-CW\" is already " +
                                          (installed / "other.toml") + "'s");
}

// dtarvune --contests: a line a Cabrillo name, sorted by name, with the
// user's files of --rules=DIR among the installed ones; a file that does not
// load is named with its line, and the status is 2.
TEST(ContestsCommand, ListsTheNamesOfEveryFolder) {
  TempDir dir, rules;
  WriteFile(rules / "zz-test.toml",
            Replaced(Replaced(kGoodFile, "cabrillo = \"TEST-CW\"\n", "cabrillo = \"ZZ-TEST\"\naliases = [\"AAA-TEST\"]\n"),
                     "modes = [\"CW\"]", "modes = [\"CW\", \"SSB\"]"));
  WriteFile(rules / "broken.toml", Replaced(kGoodFile, "\"40m\"", "\"41m\""));
  const std::string folder = rules.path().string();
  const RunResult run = RunTarvune(dir, {"--contests", "--rules=" + folder});
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_FALSE(lines.empty());
  // The installed names and the user's, sorted by name.
  std::size_t installedNames = 0;
  for (const tarvune::ContestRules& c : Installed().Contests())
    for (const tarvune::ContestName& n : c.names) installedNames += n.cabrillo.empty() ? 0 : 1 + n.aliases.size();
  ASSERT_EQ(lines.size(), installedNames + 2 + 2);
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < installedNames + 2; ++i) {
    std::string key = lines[i].substr(0, lines[i].find(" /"));
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    keys.push_back(key);
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(lines.front(), "AAA-TEST                 " + folder + "/zz-test.toml CW,SSB (another spelling of ZZ-TEST)");
  EXPECT_EQ(lines[installedNames + 1], "ZZ-TEST                  " + folder + "/zz-test.toml CW,SSB");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CQ-WW-CW                 " + kContestsDir + "/cq-ww.toml CW"), lines.end());
  EXPECT_EQ(lines[lines.size() - 2],
            folder + "/broken.toml:2: \"41m\" is no band (ADIF's band names in lower case: 160m, 80m, 2m, 70cm...)");
  EXPECT_EQ(lines.back(), std::to_string(installedNames + 2) + " Cabrillo names in " +
                              std::to_string(Installed().Contests().size() + 1) + " files; 1 file not loaded");

  // The variable names a folder too; a user's file replaces the installed
  // one of the same name; a word --contests does not take is refused.
  TempDir own;
  WriteFile(own / "cq-ww.toml", kGoodFile);
  ::setenv(tarvune::kRulesVariable, own.path().c_str(), 1);
  const RunResult replaced = RunTarvune(dir, {"--contests"});
  ::unsetenv(tarvune::kRulesVariable);
  EXPECT_EQ(replaced.status, 0) << replaced.output;
  EXPECT_NE(replaced.output.find("TEST-CW                  " + (own / "cq-ww.toml") + " CW\n"), std::string::npos);
  EXPECT_EQ(replaced.output.find("CQ-WW-CW "), std::string::npos);
  const RunResult refused = RunTarvune(dir, {"--contests", "-cCQWW"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "dtarvune: -cCQWW: --contests takes only --rules=DIR\nusage: dtarvune --contests [--rules=DIR]\n");
}

// The installed program finds the installed rules files first.
TEST(ContestsCommand, InstalledProgramListsTheInstalledFiles) {
  TempDir prefix;
  const RunResult install =
      RunProgram(prefix.path().string(), {TARVUNE_CMAKE, "--install", TARVUNE_BUILD_DIR, "--prefix", prefix.path().string()});
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path share = prefix.path() / "share" / "tarvune" / "contests";
  EXPECT_EQ(ReadFile((share / "cq-ww.toml").string()), ReadFile(kContestsDir + "/cq-ww.toml"));
  EXPECT_TRUE(fs::is_regular_file(share / "README.md"));
  const RunResult run = RunProgram(prefix.path().string(), {(prefix.path() / "bin" / "dtarvune").string(), "--contests"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("CQ-WW-CW                 " + (share / "cq-ww.toml").string() + " CW\n"), std::string::npos)
      << run.output;
}

}  // namespace

// The station words of the USA and Canada, by the country list's
// designator: the rules files' exchange blocks, the check and the score
// all read them from DesignatorIsOf. The 48 states, DC and Canada are
// W/VE; the USA is KH6 and KL7 too; DX is everyone else.
TEST(StationWords, WveUsCanadaAndDxByDesignator) {
  using tarvune::StationKind;
  const struct {
    const char* designator;
    bool wve, us, canada, dx;
  } cases[] = {
      {"W", true, true, false, false},   {"K", true, true, false, false},    {"KH6", false, true, false, true},
      {"KL7", false, true, false, true}, {"VE", true, false, true, false},   {"DL", false, false, false, true},
  };
  tarvune::ContestRules rules;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.designator);
    tarvune::CountryEntry country;
    country.designator = c.designator;
    const std::pair<StationKind, bool> kinds[] = {
        {StationKind::kWve, c.wve}, {StationKind::kUs, c.us}, {StationKind::kCanada, c.canada}, {StationKind::kDx, c.dx}};
    for (const auto& [kind, holds] : kinds) {
      EXPECT_EQ(tarvune::DesignatorIsOf(kind, c.designator), holds);
      tarvune::StationClass station;
      station.kind = kind;
      EXPECT_EQ(tarvune::StationHolds(station, "X1X", &country, rules), holds ? tarvune::Holds::kYes : tarvune::Holds::kNo);
      station.negated = true;
      EXPECT_EQ(tarvune::StationHolds(station, "X1X", &country, rules), holds ? tarvune::Holds::kNo : tarvune::Holds::kYes);
    }
  }
}
