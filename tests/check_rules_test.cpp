// dtarvune --check by the contests' rules files (contests/): each word of
// an exchange read as the typed field the file puts in its column, by the
// block the station sends ("by" conditions); the header tags the sponsor
// requires, not every tag for every contest (the Sweepstakes and VHF logs
// laid out as the Cabrillo 3.0 layout's examples are clean); a contest no
// file knows, a logbook, a rules file of the user's; and a kind of warning
// that repeats shown a few times, the rest counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "contest/contest_rules_file.h"
#include "contest/log_reference.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using checkfixture::ProblemLines;
using testutil::TempDir;
using testutil::WriteFile;

// A Cabrillo 3.0 log: the header's lines given, then the QSO lines; the
// header is lines 1 to header.size() + 1 (START-OF-LOG first).
std::string Log(const std::vector<std::string>& header, const std::vector<std::string>& qsos) {
  std::string log = "START-OF-LOG: 3.0\n";
  for (const std::string& h : header) log += h + "\n";
  for (const std::string& q : qsos) log += "QSO: " + q + "\n";
  return log + "END-OF-LOG:\n";
}

// The problem lines of a check of one log in dir, the log named "@".
std::vector<std::string> Problems(const TempDir& dir, const std::string& text, int* status = nullptr,
                                  const std::string& name = "t.log") {
  fs::remove(dir / name);
  WriteFile(dir / name, text);
  const auto r = checkfixture::RunChecked(dir, {"--check", name});
  if (status != nullptr) *status = r.status;
  std::vector<std::string> lines = ProblemLines(r.output);
  for (std::string& l : lines)
    if (l.starts_with(name)) l = "@" + l.substr(name.size());
  return lines;
}

// The Cabrillo 3.0 layout's own examples, built after it: a Sweepstakes
// log and a VHF log have no CATEGORY-BAND or CATEGORY-MODE, and their
// sponsor asks for none.
TEST(CheckRules, TheCabrilloLayoutsExamplesAreClean) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  const std::vector<std::string> ssHeader = {
      "CONTEST: ARRL-SS-CW", "CALLSIGN: N5KO", "LOCATION: SCV", "CATEGORY-OPERATOR: SINGLE-OP",
      "CATEGORY-ASSISTED: NON-ASSISTED", "CATEGORY-POWER: HIGH", "CATEGORY-TRANSMITTER: ONE", "CLAIMED-SCORE: 1616",
      "OPERATORS: N5KO", "NAME: Trey Garlough", "ADDRESS: 7375 Oak Ridge Road", "CREATED-BY: a logger"};
  const std::vector<std::string> ssQsos = {
      "21042 CW 1997-11-01 2102 N5KO   3 B 74 SCV K9ZO   2 A 69 IL",
      "21042 CW 1997-11-01 2103 N5KO   4 B 74 SCV W7WA   1 A 72 WWA",
      "14025 CW 1997-11-01 2110 N5KO   5 B 74 SCV K1AR  10 B 65 EMA",
      " 7025 CW 1997-11-02 0315 N5KO   6 B 74 SCV VE3EJ 44 U 69 ONS"};
  int status = -1;
  EXPECT_EQ(Problems(dir, Log(ssHeader, ssQsos), &status), std::vector<std::string>{});
  EXPECT_EQ(status, 0);
  const std::vector<std::string> vhfHeader = {"CONTEST: ARRL-VHF-JUN", "CALLSIGN: NJ2L", "LOCATION: SNJ",
                                              "CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-POWER: HIGH",
                                              "CATEGORY-STATION: FIXED", "CREATED-BY: a logger"};
  const std::vector<std::string> vhfQsos = {
      "   50 PH 2003-06-14 1802 NJ2L          FN20   K2AXX         FN31",
      "  144 PH 2003-06-14 2027 NJ2L          FN20   VE3FHU        FN25",
      "  432 CW 2003-06-14 2105 NJ2L          FN20   W3EP          FN20",
      "  144 FM 2003-06-15 0130 NJ2L          FN20   K2AXX         FN31"};
  EXPECT_EQ(Problems(dir, Log(vhfHeader, vhfQsos), &status), std::vector<std::string>{});
  EXPECT_EQ(status, 0);

  // What they do require is asked for, and the exchange read by its
  // columns: the Sweepstakes log without its LOCATION; a section that is
  // none; a VHF rover worked again from its grid (a dupe) and from a new
  // one (none).
  std::vector<std::string> noLocation = ssHeader;
  noLocation.erase(noLocation.begin() + 2);
  EXPECT_EQ(Problems(dir, Log(noLocation, ssQsos)),
            std::vector<std::string>{"@: error tag-missing: LOCATION: the header has no LOCATION line"});
  std::vector<std::string> badSection = ssQsos;
  badSection[1] = "21042 CW 1997-11-01 2103 N5KO   4 B 74 SCV W7WA   1 A 72 WWX";
  EXPECT_EQ(Problems(dir, Log(ssHeader, badSection)),
            std::vector<std::string>{"@:15: error exchange: received \"WWX\" is no section of the list arrl-sections"});
  std::vector<std::string> rover = vhfQsos;
  rover.push_back("  144 PH 2003-06-15 0200 NJ2L          FN20   K2AXX         FN31");
  rover.push_back("  144 PH 2003-06-15 0300 NJ2L          FN20   K2AXX         FN32");
  EXPECT_EQ(Problems(dir, Log(vhfHeader, rover)),
            std::vector<std::string>{"@:13: warning dupe: K2AXX on 2m again (once per band): first at line 12"});
}

struct ExchangeCase {
  const char* what;
  std::vector<std::string> header;  // after START-OF-LOG
  std::vector<std::string> qsos;
  std::vector<std::string> expected;
};

// The header of a log from call in the contest, its LOCATION given.
std::vector<std::string> Header(const std::string& contest, const std::string& call, const std::string& location) {
  return {"CONTEST: " + contest, "CALLSIGN: " + call, "LOCATION: " + location, "CATEGORY-OPERATOR: SINGLE-OP",
          "CATEGORY-TRANSMITTER: ONE", "CREATED-BY: test"};
}

// QSO lines from line 8 on.
const std::vector<ExchangeCase>& ExchangeCases() {
  static const std::vector<ExchangeCase> kCases = {
      {"CQ 160: a state from the USA, a province from Canada, a zone from the others (Hawaii too)",
       Header("CQ-160-CW", "K1ABC", "CT"),
       {"1830 CW 2024-01-26 2300 K1ABC 599 CT W1AW 599 CT", "1830 CW 2024-01-26 2301 K1ABC 599 CT VE3ABC 599 ON",
        "1830 CW 2024-01-26 2302 K1ABC 599 CT DL1ABC 599 14", "1830 CW 2024-01-26 2303 K1ABC 599 CT W1AX 599 XX",
        "1830 CW 2024-01-26 2304 K1ABC 599 CT VE3ABD 599 PQ", "1830 CW 2024-01-26 2305 K1ABC 599 CT DL1ABD 599 45",
        "1830 CW 2024-01-26 2306 K1ABC 599 CT W1AY 599 05", "1830 CW 2024-01-26 2307 K1ABC 599 CT W1AZ 599 HI",
        "1830 CW 2024-01-26 2308 K1ABC 599 CT KH6ABC 599 31", "1830 CW 2024-01-26 2309 K1ABC 599 CT KH6ABD 599 HI"},
       {"@:11: error exchange: received \"XX\" is no state of the list us-states-48",
        "@:12: error exchange: received \"PQ\" is no province of the list ve-provinces",
        "@:13: error exchange: received \"45\" is no CQ zone (1-40)",
        "@:14: warning exchange: the received exchange \"599 05\" is what stations of \"dx\" send; W1AY is of "
        "\"w-ve\", which sends report, state",
        "@:15: error exchange: received \"HI\" is no state of the list us-states-48",
        "@:17: error exchange: received \"HI\" is no CQ zone (1-40)"}},
      {"CQ 160 from a station outside W/VE: its own zone sent", Header("CQ-160-CW", "DL1ABC", "DX"),
       {"1830 CW 2024-01-26 2300 DL1ABC 599 14 W1AW 599 CT", "1830 CW 2024-01-26 2301 DL1ABC 599 CT W1AX 599 CT"},
       {"@:9: warning exchange: the sent exchange \"599 CT\" is what stations of \"w-ve\" send; DL1ABC is of "
        "\"dx\", which sends report, CQ zone"}},
      {"CQ WW RTTY: zone and state from W/VE, zone and DX (or nothing) from the others, a transmitter column",
       Header("CQ-WW-RTTY", "K1ABC", "CT"),
       {"14080 RY 2024-09-28 0000 K1ABC 599 05 CT DL1ABC 599 14 DX", "14080 RY 2024-09-28 0001 K1ABC 599 05 CT W1AW 599 05 MA",
        "14080 RY 2024-09-28 0002 K1ABC 599 05 CT JA1ABC 599 25 0", "14080 RY 2024-09-28 0003 K1ABC 599 05 CT JA1ABD 599 25 XX",
        "14080 RY 2024-09-28 0004 K1ABC 599 05 CT W1AX 599 05"},
       {"@:11: error exchange: received \"XX\" is no \"DX\" or section or state of stsec.dat",
        "@:12: warning exchange: the received exchange \"599 05\" is what stations of \"dx\" send; W1AX is of \"w-ve\", "
        "which sends report, CQ zone, state or province"}},
      {"ARRL DX: a state from W/VE, a power from the others", Header("ARRL-DX-CW", "K1ABC", "CT"),
       {"14025 CW 2024-02-17 0000 K1ABC 599 CT DL1ABC 599 100", "14025 CW 2024-02-17 0001 K1ABC 599 CT DL1ABD 599 KW",
        "14025 CW 2024-02-17 0002 K1ABC 599 CT DL1ABE 599 1K", "14025 CW 2024-02-17 0003 K1ABC 599 CT DL1ABF 599 X9"},
       {"@:11: error exchange: received \"X9\" is no power (watts, or K or KW)"}},
      {"ARRL 160 from outside W/VE: a report alone, or DX after it", Header("ARRL-160", "DL1ABC", "DX"),
       {"1830 CW 2024-12-07 0100 DL1ABC 599 W1AW 599 CT", "1830 CW 2024-12-07 0101 DL1ABC 599 DX W1AX 599 EMA",
        "1830 CW 2024-12-07 0102 DL1ABC 599 W1AY 599 ZZZ"},
       {"@:10: error exchange: received \"ZZZ\" is no section of the list arrl-sections"}},
      {"IARU: an HQ station's society or a zone", Header("IARU-HF", "K1ABC", "CT"),
       {"14025 CW 2024-07-13 1200 K1ABC 599 8 DL0HQ 599 DARC", "14025 CW 2024-07-13 1201 K1ABC 599 8 DL1ABC 599 28",
        "14025 CW 2024-07-13 1202 K1ABC 599 8 DL1ABD 599 9X"},
       {"@:10: error exchange: received \"9X\" is no ITU zone (1-90) or society"}},
      {"WPX: a serial past 32767, a serial left out, a word too many", Header("CQ-WPX-CW", "K1ABC", "CT"),
       {"14025 CW 2024-05-25 0000 K1ABC 599 1 DL1ABC 599 40000", "14025 CW 2024-05-25 0001 K1ABC 599 2 DL1ABD 599",
        "14025 CW 2024-05-25 0002 K1ABC 599 3 DL1ABE 599 12 A"},
       {"@:9: error exchange: the received exchange \"599\" has 1 word where CQ-WPX-CW's has 2 (report, serial number)",
        "@:10: error exchange: the received exchange \"599 12 A\" has 3 words where CQ-WPX-CW's has 2 (report, serial "
        "number)"}},
      {"Field Day: a class letter A-F; Hawaii, Alaska and Puerto Rico send a class and their section as W/VE do",
       Header("ARRL-FD", "K1ABC", "CT"),
       {"14250 PH 2024-06-22 1800 K1ABC 3A CT W1AW 1D EMA", "14250 PH 2024-06-22 1801 K1ABC 3A CT KH6ABC 2A PAC",
        "14250 PH 2024-06-22 1802 K1ABC 3A CT KL7ABC 1B AK", "14250 PH 2024-06-22 1803 K1ABC 3A CT KP4ABC 1E PR",
        "14250 PH 2024-06-22 1804 K1ABC 3A CT W1AX 1G CT", "14250 PH 2024-06-22 1805 K1ABC 3A CT KH6ABD 1F XX"},
       {"@:12: error exchange: received \"1G\" is no Field Day class (transmitters and one of A, B, C, D, E, F)",
        "@:13: error exchange: received \"XX\" is no section of the list arrl-sections"}},
      {"Winter Field Day: a class letter H, I, O or M", Header("WFD", "K1ABC", "CT"),
       {"14025 CW 2024-01-27 1900 K1ABC 1H CT W1AW 2O EMA", "14025 CW 2024-01-27 1901 K1ABC 1H CT W1AX 1M ENY",
        "14025 CW 2024-01-27 1902 K1ABC 1H CT W1AY 1A CT"},
       {"@:10: error exchange: received \"1A\" is no Field Day class (transmitters and one of H, I, O, M)"}},
      {"WAE, named with a blank for its '-' as its sponsor's upload writes it", {"CONTEST: WAE CW", "CALLSIGN: K1ABC"},
       {"14025 CW 2024-08-10 0000 K1ABC 599 1 DL1ABC 599 12", "14025 CW 2024-08-10 0001 K1ABC 599 2 DL1ABD 599 1B"},
       {"@:5: error exchange: received \"1B\" is no serial number"}},
  };
  return kCases;
}

TEST(CheckRules, EachExchangeWordAsTheFieldItsBlockPutsThere) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  for (const ExchangeCase& c : ExchangeCases()) {
    SCOPED_TRACE(c.what);
    // A line of valid values that the reader of this program cannot take
    // (a serial past 32767, a line short of a column) is a warning of the
    // program's own limit, no verdict on the log: set aside.
    std::vector<std::string> problems = Problems(dir, Log(c.header, c.qsos));
    std::erase_if(problems, [](const std::string& l) { return l.find(" warning unread: ") != std::string::npos; });
    EXPECT_EQ(problems, c.expected);
  }
}

// The tags a contest's sponsor requires, as its file says; the category
// words it publishes.
TEST(CheckRules, TheHeaderTagsTheSponsorRequires) {
  struct HeaderCase {
    const char* what;
    std::vector<std::string> header;
    std::vector<std::string> expected;
  };
  const std::string cqww = "14025 CW 2024-11-23 0000 K1ABC 599 05 DL1ABC 599 14";
  const HeaderCase kCases[] = {
      {"CQ WW: a single operator needs no CATEGORY-TRANSMITTER",
       {"CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC", "LOCATION: CT", "CATEGORY-OPERATOR: SINGLE-OP"},
       {}},
      {"CQ WW: a multi-operator entry does",
       {"CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC", "LOCATION: CT", "CATEGORY-OPERATOR: MULTI-OP"},
       {"@: error tag-missing: CATEGORY-TRANSMITTER: the header has no CATEGORY-TRANSMITTER line"}},
      {"CQ WW: a 2.0 CATEGORY line gives the categories",
       {"CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC", "LOCATION: CT", "CATEGORY: SINGLE-OP ALL HIGH"},
       {}},
      {"CQ WW: the LOCATION of a station in the USA",
       {"CONTEST: CQ-WW-CW", "CALLSIGN: K1ABC", "CATEGORY-OPERATOR: SINGLE-OP"},
       {"@: error tag-missing: LOCATION: the header has no LOCATION line"}},
      {"every log's own tags", {"CATEGORY-OPERATOR: SINGLE-OP"},
       {"@: error tag-missing: CALLSIGN: the header has no CALLSIGN line",
        "@: error tag-missing: CONTEST: the header has no CONTEST line"}},
  };
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  for (const HeaderCase& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Problems(dir, Log(c.header, {cqww})), c.expected);
  }
  // LOCATION is asked by every ARRL and CQ contest, not only the largest:
  // the same log with it is clean.
  const struct {
    const char* contest;
    const char* qso;
  } kLocationAsked[] = {{"CQ-160-CW", "1830 CW 2024-01-26 2300 K1ABC 599 CT W1AW 599 CT"},
                        {"CQ-WW-RTTY", "14080 RY 2024-09-28 0000 K1ABC 599 05 CT W1AW 599 05 MA"},
                        {"CQ-WPX-RTTY", "14080 RY 2024-02-10 0000 K1ABC 599 1 W1AW 599 1"},
                        {"ARRL-RTTY", "14080 RY 2025-01-04 1800 K1ABC 599 CT W1AW 599 CT"},
                        {"ARRL-10", "28025 CW 2024-12-14 0000 K1ABC 599 CT W1AW 599 CT"},
                        {"ARRL-DIGI", "14074 DG 2024-06-01 1800 K1ABC FN31 W1AW FN31"},
                        {"ARRL-VHF-JUN", "50 PH 2024-06-08 1800 K1ABC FN31 W1AW FN31"}};
  for (const auto& c : kLocationAsked) {
    SCOPED_TRACE(c.contest);
    const std::vector<std::string> header{std::string("CONTEST: ") + c.contest, "CALLSIGN: K1ABC", "CATEGORY-OPERATOR: SINGLE-OP"};
    EXPECT_EQ(Problems(dir, Log(header, {c.qso})),
              std::vector<std::string>{"@: error tag-missing: LOCATION: the header has no LOCATION line"});
    std::vector<std::string> located = header;
    located.push_back("LOCATION: CT");
    EXPECT_EQ(Problems(dir, Log(located, {c.qso})), std::vector<std::string>{});
  }
  // A station outside the USA and Canada without LOCATION: a warning (it
  // gives DX); WAE's QTC lines are no header tag a log must have; the
  // category words of the OK1WC Memorial's sponsor.
  EXPECT_EQ(Problems(dir, Log({"CONTEST: CQ-WW-CW", "CALLSIGN: DL1ABC", "CATEGORY-OPERATOR: SINGLE-OP"},
                              {"14025 CW 2024-11-23 0000 DL1ABC 599 14 K1ABC 599 05"})),
            std::vector<std::string>{"@: warning tag-missing: LOCATION: the header has no LOCATION line (a station "
                                     "outside the USA and Canada gives DX)"});
  EXPECT_EQ(Problems(dir, Log({"CONTEST: DARC-WAEDC-CW", "CALLSIGN: K1ABC"}, {"14025 CW 2024-08-10 0000 K1ABC 599 1 DL1ABC 599 12"})),
            std::vector<std::string>{});
  EXPECT_EQ(Problems(dir, Log({"CONTEST: MWC", "CALLSIGN: OK1ABC", "CATEGORY-BAND: 80M", "CATEGORY-POWER: HIGH"},
                              {"3520 CW 2024-01-08 1630 OK1ABC 599 1 DL1ABC 599 12"})),
            std::vector<std::string>{"@:5: warning category: CATEGORY-POWER: \"HIGH\" is none of the categories MWC has (LOW QRP)"});
}

// A contest no rules file knows: its name is a note, its lines' values are
// checked, and words of an exchange no file describes are no error; no
// dupes, period or country.
TEST(CheckRules, AContestNoFileKnows) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  int status = -1;
  EXPECT_EQ(Problems(dir,
                     Log({"CONTEST: MY-CLUB-SPRINT", "CALLSIGN: K1ABC", "CATEGORY: SO-ALL-HP"},
                         {"14025 CW 2024-03-02 1200 K1ABC 599 GREEN 17 DL1ABC 599 BLUE", "14025 CW 2024-03-02 1201 K1ABC 599 GREEN 17 DL1ABC 599 BLUE",
                          "14025 CW 2024-03-02 1202 K1ABC 599 GREEN 17 QQ1ABC ? 99", "14025 CW 2024-03-31 1203 K1ABC 599 GREEN 17 DL1ABD",
                          "14025 XX 2024-03-32 1204 K1ABC 599 GREEN 17 DL1ABE 12 34 56 78"}),
                     &status),
            (std::vector<std::string>{
                "@:2: note contest: CONTEST: \"MY-CLUB-SPRINT\" is a contest no rules file knows: its QSO lines are "
                "checked for their values, not for an exchange, period or dupes",
                "@:4: note tag-value: CATEGORY: \"SO-ALL-HP\" is no Cabrillo category word (no rules file gives the "
                "contest's own)",
                "@:7: error placeholder: \"?\" was left to be filled in",
                "@:9: error mode: \"XX\" is no Cabrillo mode (CW, PH, FM, RY, DG)",
                "@:9: error date: \"2024-03-32\" is no date (day 32 of March 2024)"}));
  EXPECT_EQ(status, 2);
}

// -c gives the contest of a log that names none (an ADIF log without
// CONTEST_ID) or one no rules file knows: a -c code, or one of the files'
// names as --score takes it (its Cabrillo name in any case, its ADIF
// CONTEST_ID, a '-' for a blank of the name); a name wins over a code it
// only begins with ("-cRAC-CANADA-DAY" is no "-cRAC"). A word that is
// neither leaves the log as it is, and the run says so once, in the words
// of a conversion's warning.
TEST(CheckRules, MinusCTakesACodeOrANameOfTheRulesFiles) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  auto problems = [&](const std::string& name, const std::string& option) {
    const auto r = option.empty() ? checkfixture::RunChecked(dir, {"--check", name})
                                  : checkfixture::RunChecked(dir, {"--check", option, name});
    return ProblemLines(r.output);
  };
  // A CQ WW log from ADIF: the second record has no zone.
  WriteFile(dir / "a.adi",
            "made by hand\n<ADIF_VER:5>3.1.6<EOH>\n"
            "<CALL:6>DL1XYZ <QSO_DATE:8>20241123 <TIME_ON:4>1200 <BAND:3>20m <FREQ:6>14.025 <MODE:2>CW "
            "<RST_SENT:3>599 <RST_RCVD:3>599 <CQZ:2>14 <EOR>\n"
            "<CALL:6>DL2XYZ <QSO_DATE:8>20241123 <TIME_ON:4>1201 <BAND:3>20m <FREQ:6>14.025 <MODE:2>CW "
            "<RST_SENT:3>599 <RST_RCVD:3>599 <EOR>\n");
  const std::vector<std::string> cqww = problems("a.adi", "-cCQWW");
  EXPECT_NE(std::find(cqww.begin(), cqww.end(), "a.adi: record 2: error exchange: no received CQ zone"), cqww.end());
  for (const char* option : {"-cCQ-WW-CW", "-ccq-ww-cw"}) EXPECT_EQ(problems("a.adi", option), cqww) << option;
  EXPECT_EQ(problems("a.adi", ""), std::vector<std::string>{});
  EXPECT_EQ(problems("a.adi", "-cNO-SUCH-TEST"), std::vector<std::string>{});
  const std::string noSuch =
      "Warning: -c names no contest of the program or of its rules files, and a log that names none is checked as a "
      "general log; ";
  auto firstLines = [&](const std::vector<std::string>& args) {
    std::vector<std::string> lines;
    std::istringstream out(checkfixture::RunChecked(dir, args).output);
    for (std::string line; std::getline(out, line);)
      if (line.starts_with("Warning: ")) lines.push_back(line);
    return lines;
  };
  EXPECT_EQ(firstLines({"--check", "-cNO-SUCH-TEST", "a.adi", "a.adi"}),
            std::vector<std::string>{noSuch + "\"NO-SUCH-TEST\" is no contest code: give one of the codes that "
                                              "'dtarvune -h' lists, e.g. -cCQWW"});
  EXPECT_EQ(firstLines({"--check", "-ccqww", "a.adi"}),
            std::vector<std::string>{noSuch + "contest codes are upper case: give -cCQWW"});
  for (const char* option : {"-cCQWW", "-cCQ-WW-CW", "-cyo-dx-hf", "-cRAC-CANADA-DAY"})
    EXPECT_EQ(firstLines({"--check", option, "a.adi"}), std::vector<std::string>{}) << option;
  EXPECT_EQ(firstLines({"--check", "a.adi"}), std::vector<std::string>{});

  // A Cabrillo log whose CONTEST no file knows: RAC Canada Day by its
  // name with '-' for its blanks, YO DX by its Cabrillo name and by its
  // ADIF CONTEST_ID.
  WriteFile(dir / "b.log", Log({"CONTEST: CANADA-DAY", "CALLSIGN: K1ABC", "LOCATION: CT"},
                               {"14025 CW 2024-07-01 0000 K1ABC 599 1 VE3XYZ 599 ON",
                                "14025 CW 2024-07-01 0001 K1ABC 599 2 VE3XYY 599 PQ"}));
  EXPECT_EQ(problems("b.log", "-cRAC-CANADA-DAY"),
            (std::vector<std::string>{"b.log:2: note contest: CONTEST: \"CANADA-DAY\" is a contest no rules file knows: "
                                      "checked by the rules of the -c name \"RAC CANADA DAY\"",
                                      "b.log:6: error exchange: received \"PQ\" is no province of the list rac-provinces"}));
  WriteFile(dir / "c.log", Log({"CONTEST: YO-DX", "CALLSIGN: DL1ABC", "LOCATION: DX"},
                               {"14025 CW 2024-08-24 1200 DL1ABC 599 1 YO3XYZ 599 BU",
                                "14025 CW 2024-08-24 1201 DL1ABC 599 2 YO3XYY 599 B.U"}));
  const std::vector<std::string> yo = problems("c.log", "-cYO-DX-HF");
  EXPECT_EQ(yo, (std::vector<std::string>{"c.log:2: note contest: CONTEST: \"YO-DX\" is a contest no rules file knows: "
                                          "checked by the rules of the -c name \"YO-DX-HF\"",
                                          "c.log:6: error exchange: received \"B.U\" is no county"}));
  EXPECT_EQ(problems("c.log", "-cYOHFDX"), yo);
  EXPECT_EQ(problems("c.log", ""),
            std::vector<std::string>{"c.log:2: note contest: CONTEST: \"YO-DX\" is a contest no rules file knows: its "
                                     "QSO lines are checked for their values, not for an exchange, period or dupes"});
}

// A rules file of the user's folder (TARVUNE_RULES) is a contest the check
// knows: a new contest is a new file.
TEST(CheckRules, ARulesFileOfTheUsers) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  const fs::path rules = dir.path() / "rules";
  fs::create_directories(rules);
  WriteFile((rules / "my-sprint.toml").string(),
            "title = \"My Club Sprint\"\nbands = [\"20m\", \"40m\"]\nmodes = [\"CW\"]\n\n"
            "[[name]]\ncabrillo = \"MY-CLUB-SPRINT\"\nperiod = \"first Saturday of March, 12:00 UTC, 1 hour\"\n\n"
            "[[exchange]]\nfields = [\"serial\", \"name\"]\n\n[dupe]\nper = \"contest\"\n\n"
            "[cabrillo]\ntags = [\"NAME\"]\n");
  WriteFile(dir / "t.log", Log({"CONTEST: MY-CLUB-SPRINT", "CALLSIGN: K1ABC"},
                               {"14025 CW 2024-03-02 1200 K1ABC 1 BOB DL1ABC 7 HANS", "7025 CW 2024-03-02 1201 K1ABC 2 BOB DL1ABC 8 HANS",
                                "7025 CW 2024-03-02 1302 K1ABC 3 BOB DL1ABD 9X HANS"}));
  const auto r = testutil::RunProgram(dir.path().string(),
                                      {"env", "TARVUNE_RULES=" + rules.string(), "TARVUNE_SYSTEM_CTY=",
                                       "TARVUNE_SYSTEM_SCP=", "TARVUNE_SYSTEM_CTY_CSV=", DTARVUNE_PATH, "--check", "t.log"});
  EXPECT_EQ(ProblemLines(r.output),
            (std::vector<std::string>{"t.log: error tag-missing: NAME: the header has no NAME line",
                                      "t.log:5: warning dupe: DL1ABC again (once per contest): first at line 4",
                                      "t.log:6: error exchange: received \"9X\" is no serial number",
                                      "t.log:6: warning period: 2024-03-02 1302 is outside the MY-CLUB-SPRINT period "
                                      "(2024-03-02 1200 to 2024-03-02 1300)"}));
}

// An ADIF record's exchange fields as the block of its station: the
// fields it needs given, and of their lists.
TEST(CheckRules, AdifFieldsAsTheBlockOfTheirStation) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  auto record = [](const std::string& call, const std::string& time, const std::string& more) {
    return "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>20240126<TIME_ON:4>" + time +
           "<BAND:4>160m<MODE:2>CW<CONTEST_ID:9>CQ-160-CW<RST_RCVD:3>599" + more + "<EOR>\n";
  };
  WriteFile(dir / "t.adi", "<ADIF_VER:5>3.1.4<EOH>\n" + record("W1AW", "2300", "<STATE:2>CT") +
                               record("DL1ABC", "2301", "<CQZ:2>14") + record("W1AX", "2302", "<STATE:2>HI") +
                               record("DL1ABD", "2303", "") + record("W1AY", "2304", "") +
                               record("VE3ABC", "2305", "<VE_PROV:2>ON") + record("DL1ABE", "2306", "<SRX_STRING:3>599"));
  const auto r = checkfixture::RunChecked(dir, {"--check", "t.adi"});
  EXPECT_EQ(ProblemLines(r.output),
            (std::vector<std::string>{"t.adi: record 3: error exchange: STATE \"HI\" is no state of the list us-states-48",
                                      "t.adi: record 4: error exchange: no received CQ zone",
                                      "t.adi: record 5: error exchange: no received state"}));
}

// The check of one log: its problem lines, and the lines after them (the
// count of those not shown, then the log's counts).
struct Counted {
  int status = 0;
  std::vector<std::string> problems;
  std::string last;
};
Counted CheckCounted(const TempDir& dir, const std::string& name, const std::string& text) {
  WriteFile(dir / name, text);
  const auto r = checkfixture::RunChecked(dir, {"--check", name});
  Counted c{r.status, ProblemLines(r.output), {}};
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);)
    if (std::find(c.problems.begin(), c.problems.end(), line) == c.problems.end() && !line.starts_with("total: "))
      c.last += line + "\n";
  return c;
}

// A kind of warning that repeats is shown five times and the rest counted
// in one line (a comma in a count of thousands): a logbook (ADIF without
// CONTEST_ID), whose records' values alone are checked (no time order,
// dupes or country), with calls that have no call's shape; a contest log
// out of time order.
TEST(CheckRules, AKindShownFiveTimesThenCounted) {
  TempDir dir;
  checkfixture::WriteReference(dir, {});
  std::string adif = "<ADIF_VER:5>3.1.4<EOH>\n";
  for (int i = 0; i < 1300; ++i) {
    // Newest first, each call twice, some without a call's shape.
    char time[8];
    std::snprintf(time, sizeof time, "%02d%02d", 23 - (i / 60) % 24, 59 - i % 60);
    const std::string call = i % 2 == 0 ? "JA" + std::to_string(i % 9 + 1) : checkfixture::GeneratedCall(i / 2);
    adif += "<CALL:" + std::to_string(call.size()) + ">" + call + "<QSO_DATE:8>2024" +
            (i < 650 ? "0601" : "0301") + "<TIME_ON:4>" + time + "<BAND:3>20m<MODE:2>CW<EOR>\n";
  }
  adif += "<CALL:6>DL1ABC<QSO_DATE:8>20240231<TIME_ON:4>1200<BAND:3>20m<MODE:2>CW<EOR>\n";
  const Counted book = CheckCounted(dir, "t.adi", adif);
  EXPECT_EQ(book.status, 2);
  ASSERT_EQ(book.problems.size(), 6u) << testing::PrintToString(book.problems);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(book.problems[static_cast<std::size_t>(i)],
              "t.adi: record " + std::to_string(2 * i + 1) + ": warning call: CALL \"JA" + std::to_string(2 * i % 9 + 1) +
                  "\" has no part shaped as a call sign (prefix, digit, suffix)");
  EXPECT_EQ(book.problems[5], "t.adi: record 1301: error date: QSO_DATE \"20240231\" is no date (day 31 of February 2024)");
  EXPECT_EQ(book.last, "t.adi: ... and 645 more call warnings\nt.adi: 1301 QSOs, 1 error, 650 warnings, 0 notes\n");

  std::string log = checkfixture::CabrilloHeader();
  char time[8];
  for (int i = 0; i < 1205; ++i) {
    const int minute = 2 * 1440 - 1 - i;
    std::snprintf(time, sizeof time, "%02d%02d", minute / 60 % 24, minute % 60);
    const std::string call = checkfixture::GeneratedCall(i);
    log += checkfixture::CqwwLine(i % 2 == 0 ? "14025" : "21025", "2024-11-24", time, call, checkfixture::ZoneOf(call)) + "\n";
  }
  log += "END-OF-LOG:\n";
  const Counted contest = CheckCounted(dir, "t.log", log);
  EXPECT_EQ(contest.status, 0);
  ASSERT_EQ(contest.problems.size(), 5u) << testing::PrintToString(contest.problems);
  EXPECT_EQ(contest.problems[0], "t.log:12: warning time-order: 2024-11-24 2358 is earlier than the QSO before (2024-11-24 2359)");
  EXPECT_EQ(contest.last, "t.log: ... and 1,199 more time-order warnings\nt.log: 1205 QSOs, 0 errors, 1204 warnings, 0 notes\n");
}

// Whether a station is of a kind the rules name, from its call and country.
TEST(CheckRules, StationKinds) {
  tarvune::CountryEntry us, canada, hawaii, germany;
  us.designator = "W";
  std::strcpy(us.continent, "NA");
  canada.designator = "VE";
  hawaii.designator = "KH6";
  std::strcpy(hawaii.continent, "OC");
  germany.designator = "DL";
  std::strcpy(germany.continent, "EU");
  tarvune::ContestRules rules;
  rules.groups.push_back({"dach", {"DL", "OE", "HB"}, 0});
  using K = tarvune::StationKind;
  using H = tarvune::Holds;
  struct KindCase {
    tarvune::StationClass kind;
    const char* call;
    const tarvune::CountryEntry* country;
    H holds;
  };
  const KindCase kCases[] = {
      {{K::kWve, false, {}}, "K1ABC", &us, H::kYes},        {{K::kWve, false, {}}, "VE3ABC", &canada, H::kYes},
      {{K::kWve, false, {}}, "KH6ABC", &hawaii, H::kNo},    {{K::kUs, false, {}}, "KH6ABC", &hawaii, H::kYes},
      {{K::kDx, false, {}}, "DL1ABC", &germany, H::kYes},   {{K::kDx, false, {}}, "QQ1ABC", nullptr, H::kUnknown},
      {{K::kWve, true, {}}, "DL1ABC", &germany, H::kYes},   {{K::kMaritime, false, {}}, "DL1ABC/MM", nullptr, H::kYes},
      {{K::kContinent, false, {"EU"}}, "DL1ABC", &germany, H::kYes},
      {{K::kContinent, false, {"EU"}}, "VE3ABC", &canada, H::kUnknown},  // the list gives Canada no continent
      {{K::kCountry, false, {"DL", "OE"}}, "DL1ABC", &germany, H::kYes},
      {{K::kCountry, false, {"RA9"}}, "RA9ABC", nullptr, H::kYes},     // a call area by the call's start
      {{K::kGroup, false, {"dach"}}, "DL1ABC", &germany, H::kYes},
      {{K::kGroup, true, {"dach"}}, "K1ABC", &us, H::kYes},
      {{K::kMember, false, {}}, "K1ABC", &us, H::kUnknown},  {{K::kHq, false, {}}, "DL0HQ", &germany, H::kUnknown},
  };
  for (const KindCase& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(tarvune::StationHolds(c.kind, c.call, c.country, rules), c.holds);
  }
}

// Each field type's words read by its kind, its list's values where the
// file or the program gives them.
TEST(CheckRules, ExchangeWordsByTheirFields) {
  tarvune::ContestRules rules;
  rules.lists.push_back({"officials", {"AC", "R1"}, 0, {}, 0});
  using T = tarvune::FieldType;
  struct WordCase {
    tarvune::ExchangeField field;
    const char* word;
    bool valid;
  };
  const WordCase kCases[] = {
      {{T::kRst, {}, {}, false}, "599", true},          {{T::kRst, {}, {}, false}, "-12", true},
      {{T::kRst, {}, {}, false}, "5NN", false},         {{T::kSerial, {}, {}, false}, "0001", true},
      {{T::kSerial, {}, {}, false}, "1O1", false},      {{T::kCqZone, {}, {}, false}, "40", true},
      {{T::kCqZone, {}, {}, false}, "41", false},       {{T::kItuZone, {}, {}, false}, "90", true},
      {{T::kItuRegion, {}, {}, false}, "4", false},     {{T::kState, "us-states-48", {}, false}, "ct", true},
      {{T::kState, "us-states-48", {}, false}, "AK", false}, {{T::kState, "us-states", {}, false}, "AK", true},
      {{T::kProvince, "ve-provinces", {}, false}, "NU", true}, {{T::kSection, "arrl-sections", {}, false}, "GTA", true},
      {{T::kSection, "arrl-sections", {}, false}, "TX", false}, {{T::kState, "xe-states", {}, false}, "JAL", true},
      {{T::kSociety, "officials", {}, false}, "R1", true}, {{T::kSociety, "officials", {}, false}, "DARC", false},
      {{T::kSociety, {}, {}, false}, "DARC", true},     {{T::kPower, {}, {}, false}, "1.5KW", true},
      {{T::kPower, {}, {}, false}, "100W", true},       {{T::kPower, {}, {}, false}, "1.W", false},
      {{T::kCheck, {}, {}, false}, "72", true},         {{T::kCheck, {}, {}, false}, "1972", false},
      {{T::kPrecedence, {}, {}, false}, "U", true},     {{T::kClass, {}, {}, false}, "12A", true},
      {{T::kClass, {}, {}, false}, "A2", false},        {{T::kIota, {}, {}, false}, "EU-005", true},
      {{T::kClass, {}, {}, false}, "1G", true},         {{T::kClass, {}, {}, false, "ABCDEF"}, "1G", false},
      {{T::kClass, {}, {}, false, "ABCDEF"}, "2f", true}, {{T::kClass, {}, {}, false, "HIOM"}, "1A", false},
      {{T::kIota, {}, {}, false}, "eu005", true},       {{T::kIota, {}, {}, false}, "EU05", false},
      {{T::kIota, {}, {}, false}, "EU-0A5", false},
      {{T::kIota, {}, {}, false}, "XX-005", false},     {{T::kGrid, {}, {}, false}, "FN31pr", true},
      {{T::kAge, {}, {}, false}, "00", true},           {{T::kMemberNumber, {}, {}, false}, "1234", true},
      {{T::kSpc, {}, {}, false}, "DL", true},           {{T::kSpc, {}, {}, false}, "14", false},
      {{T::kCall, {}, {}, false}, "K1ABC", true},       {{T::kLiteral, {}, "DX", false}, "dx", true},
  };
  for (const WordCase& c : kCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(tarvune::ExchangeWordValid(c.field, c.word, rules, nullptr), c.valid);
  }
  EXPECT_EQ(tarvune::ExchangeFieldWhat({T::kSociety, "officials", {}, false}, rules, nullptr), "society (AC, R1)");
  EXPECT_EQ(tarvune::BuiltInListValues("us-states-48").size(), 49u);
  EXPECT_EQ(tarvune::BuiltInListValues("us-states").size(), 51u);
  EXPECT_EQ(tarvune::BuiltInListValues("ve-provinces").size(), 13u);
  EXPECT_FALSE(tarvune::BuiltInListValues("arrl-sections").empty());
  EXPECT_TRUE(tarvune::BuiltInListValues("my-list").empty());
}

}  // namespace
