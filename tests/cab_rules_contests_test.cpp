// ADIF logs of contests the program knows only from their rules files
// (contests/*.toml), converted to Cabrillo 3.0: the CONTEST name of the
// file for the log's mode, the QSO columns of the file's exchange (or its
// [cabrillo] columns), each column from the record's ADIF fields and the
// sent ones from the station's own block; found by the records'
// CONTEST_ID or by a -c name. The files LoTW's reader takes as written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "contest/contest_rules_set.h"
#include "formats/cabrillo/cab_template.h"
#include "lotw/lotw_check.h"
#include "refdata/cty_file.h"
#include "rules_folder.h"
#include "test_util.h"

using namespace testutil;

namespace {

namespace fs = std::filesystem;

using rulesfolder::kContestsDir;

using Fields = std::vector<std::pair<std::string, std::string>>;

// An ADIF log of the records, each field as <NAME:n>value.
std::string Adif(const std::vector<Fields>& records) {
  std::string text = "made by hand\n<ADIF_VER:5>3.1.6<EOH>\n";
  for (const Fields& r : records) {
    for (const auto& [name, value] : r) text += "<" + name + ":" + std::to_string(value.size()) + ">" + value + " ";
    text += "<EOR>\n";
  }
  return text;
}

// The records with a field more (or, value empty, without the field).
std::vector<Fields> With(std::vector<Fields> records, const std::string& name, const std::string& value) {
  for (Fields& r : records) {
    std::erase_if(r, [&](const auto& f) { return f.first == name; });
    if (!value.empty()) r.emplace_back(name, value);
  }
  return records;
}

// A Cabrillo 3.0 file of the lines (CR LF ends), after START-OF-LOG and
// CREATED-BY.
std::string Cabrillo(const std::vector<std::string>& lines) {
  std::string text = "START-OF-LOG: 3.0\r\nCREATED-BY: " + std::string(tarvune::kCabCreatedBy) + "\r\n";
  for (const std::string& l : lines) text += l + "\r\n";
  return text + "END-OF-LOG:\r\n";
}

// The header lines of a single operator's log without power, after
// CALLSIGN and LOCATION.
std::vector<std::string> Category(const std::string& mode, std::vector<std::string> qsos) {
  std::vector<std::string> lines{"CATEGORY-OPERATOR: SINGLE-OP", "CATEGORY-ASSISTED: NON-ASSISTED", "CATEGORY-BAND: ALL",
                                 "CATEGORY-MODE: " + mode, "CATEGORY-POWER: ?PWR?"};
  lines.insert(lines.end(), qsos.begin(), qsos.end());
  return lines;
}

std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& p : parts) lines.insert(lines.end(), p.begin(), p.end());
  return lines;
}

Fields Qso(const std::string& call, const std::string& date, const std::string& time, const std::string& band,
           const std::string& freq, const std::string& mode, Fields more) {
  Fields f{{"CALL", call}, {"QSO_DATE", date}, {"TIME_ON", time}, {"BAND", band}, {"FREQ", freq}, {"MODE", mode}};
  f.insert(f.end(), more.begin(), more.end());
  return f;
}

// Converts in.adi (with the country list the station's block is told by)
// to out.cbr; env: variables for the run ("TARVUNE_RULES=...").
RunResult Convert(const TempDir& dir, const std::string& adif, std::vector<std::string> args,
                  const std::vector<std::string>& env = {}) {
  WriteFile(dir / "in.adi", adif);
  fs::remove(dir / "out.cbr");
  if (!fs::exists(dir / "cty.dat")) CopyTestData(dir, "cty.dat", "cty.dat");
  std::vector<std::string> argv{"env"};
  argv.insert(argv.end(), env.begin(), env.end());
  argv.insert(argv.end(), {DTARVUNE_PATH, "in.adi", "out.cbr"});
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(dir.path().string(), argv);
}

// What a conversion of that many QSOs prints: a warning first, the field
// report last (each "" for none).
std::string Console(const std::string& lastLine, int qsos, const std::string& warning = "") {
  return std::string(kBanner) + (warning.empty() ? "" : "Warning: " + warning + "\n\r") + "Conversion Complete!\n\rProcessed " +
         std::to_string(qsos) + " QSO's\n\r" + (lastLine.empty() ? "" : lastLine + "\n\r");
}

// K1XX in Connecticut in the ARRL RTTY Roundup: it sends its state
// (though its logger numbered the QSOs); W and VE stations send theirs, DX
// a serial.
const std::vector<Fields> kRttyRoundup{
    Qso("W1ABC", "20250104", "1800", "20m", "14.085", "RTTY",
        {{"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STATE", "MA"}, {"STX", "1"}, {"MY_STATE", "CT"}, {"STATION_CALLSIGN", "K1XX"}}),
    Qso("VE3ABC", "20250104", "1802", "20m", "14.086", "RTTY",
        {{"RST_SENT", "599"}, {"RST_RCVD", "579"}, {"STATE", "ON"}, {"STX", "2"}, {"MY_STATE", "CT"}, {"STATION_CALLSIGN", "K1XX"}}),
    Qso("DL1ABC", "20250104", "1805", "40m", "7.045", "RTTY",
        {{"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"SRX", "15"}, {"STX", "3"}, {"MY_STATE", "CT"}, {"STATION_CALLSIGN", "K1XX"}}),
};
const std::string kRttyRoundupCbr = Cabrillo(Lines({
    {"CONTEST: ARRL-RTTY", "CALLSIGN: K1XX", "LOCATION: CT"},
    Category("RTTY", {"QSO: 14085 RY 2025-01-04 1800 K1XX          599 CT   W1ABC         599 MA",
                      "QSO: 14086 RY 2025-01-04 1802 K1XX          599 CT   VE3ABC        579 ON",
                      "QSO:  7045 RY 2025-01-04 1805 K1XX          599 CT   DL1ABC        599 15"}),
}));

// DL1XX in the same contest sends a serial, the QSO's number where its log
// has none.
const std::vector<Fields> kRttyRoundupDx{
    Qso("W1ABC", "20250104", "1900", "20m", "14.085", "RTTY", {{"STATE", "MA"}, {"STATION_CALLSIGN", "DL1XX"}}),
    Qso("DL2ABC", "20250104", "1901", "20m", "14.087", "RTTY", {{"SRX", "7"}, {"STATION_CALLSIGN", "DL1XX"}}),
};
const std::string kRttyRoundupDxCbr = Cabrillo(Lines({
    {"CONTEST: ARRL-RTTY", "CALLSIGN: DL1XX", "LOCATION: ?LOC?"},
    Category("RTTY", {"QSO: 14085 RY 2025-01-04 1900 DL1XX         599 1    W1ABC         599 MA",
                      "QSO: 14087 RY 2025-01-04 1901 DL1XX         599 2    DL2ABC        599 7"}),
}));

// WW Digi: the grids, on FT8 and FT4 (MFSK + FT4); reports are not the
// exchange.
const std::vector<Fields> kWwDigi{
    Qso("DL1ABC", "20240824", "120015", "20m", "14.075123", "FT8",
        {{"RST_SENT", "-10"}, {"RST_RCVD", "-15"}, {"GRIDSQUARE", "JO62"}, {"MY_GRIDSQUARE", "FN42"}, {"STATION_CALLSIGN", "K1XX"}}),
    Qso("JA1ABC", "20240824", "1215", "40m", "7.0475", "MFSK",
        {{"SUBMODE", "FT4"}, {"RST_SENT", "+02"}, {"RST_RCVD", "-03"}, {"GRIDSQUARE", "PM95"}, {"MY_GRIDSQUARE", "FN42"},
         {"STATION_CALLSIGN", "K1XX"}}),
};
const std::string kWwDigiCbr = Cabrillo(Lines({
    {"CONTEST: WW-DIGI", "CALLSIGN: K1XX", "LOCATION: ?LOC?"},
    Category("DIGI", {"GRID-LOCATOR: FN42", "QSO: 14075.123 DG 2024-08-24 1200 K1XX          FN42 DL1ABC        JO62",
                      "QSO: 7047.5 DG 2024-08-24 1215 K1XX          FN42 JA1ABC        PM95"}),
}));

// The Florida QSO Party from out of state: K1XX sends its state; Florida
// stations send their county (the logger's SRX_STRING; STATE is FL).
const std::vector<Fields> kFloridaParty{
    Qso("K4ABC", "20250426", "1600", "40m", "7.030", "CW",
        {{"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"SRX_STRING", "ALA"}, {"STATE", "FL"}, {"MY_STATE", "MA"}, {"STATION_CALLSIGN", "K1XX"}}),
    Qso("W4DEF", "20250426", "1605", "20m", "14.250", "SSB",
        {{"RST_SENT", "59"}, {"RST_RCVD", "59"}, {"SRX_STRING", "DUV"}, {"STATE", "FL"}, {"MY_STATE", "MA"}, {"STATION_CALLSIGN", "K1XX"}}),
};
const std::string kFloridaPartyCbr = Cabrillo(Lines({
    {"CONTEST: FL-QSO-PARTY", "CALLSIGN: K1XX", "LOCATION: MA"},
    Category("MIXED", {"QSO:  7030 CW 2025-04-26 1600 K1XX          599 MA   K4ABC         599 ALA",
                       "QSO: 14250 PH 2025-04-26 1605 K1XX          59  MA   W4DEF         59  DUV"}),
}));

// The Russian DX Contest from outside Russia: K1XX sends a serial (its log
// has its state too); Russians send their oblast, the others a serial (W1ABC's
// state is the logger's look-up).
const std::vector<Fields> kRussianDx{
    Qso("UA3ABC", "20250315", "1200", "20m", "14.025", "CW",
        {{"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STX", "1"}, {"SRX_STRING", "MA"}, {"STATE", "MA"}, {"MY_STATE", "CT"},
         {"STATION_CALLSIGN", "K1XX"}}),
    Qso("W1ABC", "20250315", "1201", "20m", "14.026", "CW",
        {{"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STX", "2"}, {"SRX", "77"}, {"STATE", "MA"}, {"MY_STATE", "CT"},
         {"STATION_CALLSIGN", "K1XX"}}),
};
const std::string kRussianDxCbr = Cabrillo(Lines({
    {"CONTEST: RDXC", "CALLSIGN: K1XX", "LOCATION: CT"},
    Category("CW", {"QSO: 14025 CW 2025-03-15 1200 K1XX          599 1    UA3ABC        599 MA",
                    "QSO: 14026 CW 2025-03-15 1201 K1XX          599 2    W1ABC         599 77"}),
}));

struct ContestCase {
  const char* name;
  const std::vector<Fields>* log;
  const char* contestId;                // the records' CONTEST_ID
  std::vector<std::vector<std::string>> options;  // -c words that name it
  const std::string* cabrillo;          // the whole file written
  const char* report;                   // the run's last line ("" none)
};

const ContestCase kContestCases[] = {
    {"ArrlRttyRoundup", &kRttyRoundup, "ARRL-RTTY", {{"-cARRL-RTTY"}, {"-c", "ARRL-RTTY"}, {"-carrl-rtty"}},
     &kRttyRoundupCbr, "Not written to Cabrillo 3.0: STX 3"},
    {"ArrlRttyRoundupFromDx", &kRttyRoundupDx, "ARRL-RTTY", {{"-cARRL-RTTY"}}, &kRttyRoundupDxCbr, ""},
    {"WwDigi", &kWwDigi, "WW-DIGI", {{"-cWW-DIGI"}},
     &kWwDigiCbr, "Not written to Cabrillo 3.0: RST_SENT 2, RST_RCVD 2, SUBMODE 1; changed to fit: TIME_ON 1, MODE 2"},
    {"FloridaQsoParty", &kFloridaParty, "FL-QSO-PARTY", {{"-cFL-QSO-PARTY"}, {"-cFCG-FQP"}}, &kFloridaPartyCbr,
     "Not written to Cabrillo 3.0: STATE 2"},
    {"RussianDx", &kRussianDx, "RDXC", {{"-cRDXC"}}, &kRussianDxCbr, "Not written to Cabrillo 3.0: STATE 2"},
};

class RulesContest : public ::testing::TestWithParam<ContestCase> {};

// Found by the records' CONTEST_ID, and by each -c name without one: the
// same whole file, the same console.
TEST_P(RulesContest, ByContestIdAndByName) {
  const ContestCase& c = GetParam();
  TempDir dir;
  RunResult run = Convert(dir, Adif(With(*c.log, "CONTEST_ID", c.contestId)), {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, Console(c.report, static_cast<int>(c.log->size())));
  EXPECT_EQ(ReadFile(dir / "out.cbr"), *c.cabrillo);
  for (const std::vector<std::string>& option : c.options) {
    SCOPED_TRACE(option.back());
    run = Convert(dir, Adif(*c.log), option);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, Console(c.report, static_cast<int>(c.log->size())));
    EXPECT_EQ(ReadFile(dir / "out.cbr"), *c.cabrillo);
  }
}

// LoTW's reader takes every contact of the file written, each with the
// call worked and the station's call from their columns.
TEST_P(RulesContest, LotwReadsTheFileWritten) {
  LotwAvailableOrSkip();
  const ContestCase& c = GetParam();
  TempDir dir;
  const RunResult run = Convert(dir, Adif(With(*c.log, "CONTEST_ID", c.contestId)), {});
  ASSERT_EQ(run.status, 0) << run.output;
  const LotwResult r = LotwValidate(LotwKind::kCabrillo, dir / "out.cbr");
  ASSERT_TRUE(r.ran) << r.error;
  EXPECT_EQ(r.read, static_cast<int>(c.log->size()));
  EXPECT_EQ(r.accepted, r.read) << r.Rejections();
  ASSERT_EQ(r.qsos.size(), c.log->size());
  for (std::size_t i = 0; i < c.log->size(); ++i) {
    EXPECT_EQ(r.qsos[i].Value("CALL"), (*c.log)[i].front().second);
    EXPECT_EQ(r.qsos[i].Value("MYCALL"), r.stationCalls.front());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RulesContest, ::testing::ValuesIn(kContestCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A -c name of the files to an output that does not write by them: the
// log is converted as a general log (or as its own contest), and the run
// says why.
TEST(RulesContestName, OtherOutputsSayTheyDoNotTakeIt) {
  TempDir dir;
  WriteFile(dir / "in.adi", Adif(kRttyRoundup));
  // A Cabrillo log keeps its own CONTEST in Cabrillo 3.0 too.
  WriteFile(dir / "in.log", "START-OF-LOG: 3.0\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: K1XX\r\n"
                            "QSO: 14025 CW 2024-11-23 1200 K1XX 599 05 DL1AB 599 14\r\nEND-OF-LOG:\r\n");
  const std::string which = "\"ARRL-RTTY\" is a contest of the rules files, which ";
  const struct {
    std::string input, output, warning;
    int qsos;
  } cases[] = {
      {"in.adi", "out.adi",
       "the log names no contest and is converted as a general log; " + which + "only a Cabrillo 3.0 output (.cbr) writes", 3},
      {"in.log", "out.cbr",
       "the log's own contest is used; " + which + "a Cabrillo 3.0 output (.cbr) writes for a log that is no Cabrillo log", 1},
  };
  for (const auto& c : cases) {
    const RunResult run = RunTarvune(dir, {c.input, c.output, "-cARRL-RTTY"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, Console("", c.qsos, c.warning));
  }
  EXPECT_NE(ReadFile(dir / "out.cbr").find("CONTEST: CQ-WW-CW\r\n"), std::string::npos);
}

// A CONTEST_ID no file knows: the generic layout (a report and the
// exchange word each side), under the log's own name.
TEST(RulesContestName, AnUnknownContestIdKeepsTheGenericLayout) {
  TempDir dir;
  const RunResult run = Convert(dir, Adif(With(kRttyRoundup, "CONTEST_ID", "XX-CLUB-SPRINT")), {});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, Console("Not written to Cabrillo 3.0: STATE 2", 3));
  EXPECT_EQ(ReadFile(dir / "out.cbr"),
            Cabrillo(Lines({{"CONTEST: XX-CLUB-SPRINT", "CALLSIGN: K1XX", "LOCATION: CT"},
                            Category("RTTY", {"QSO: 14085 RY 2025-01-04 1800 K1XX          599 1      W1ABC         599 ???",
                                              "QSO: 14086 RY 2025-01-04 1802 K1XX          599 2      VE3ABC        579 ???",
                                              "QSO:  7045 RY 2025-01-04 1805 K1XX          599 3      DL1ABC        599 15"})})));
  // Nor does a log of no contest at all become one.
  const RunResult none = Convert(dir, Adif(kRttyRoundup), {});
  EXPECT_EQ(none.status, 2);
  EXPECT_FALSE(Exists(dir / "out.cbr"));
}

// A CQ WW log all on FT8: the files' digital contest of that name
// (WW-DIGI, also spelled CQ-WW-DIGI) and its columns, the grids; a user's
// file that names it CQ-WW-DIGI gives that name. A log with CW too stays
// CQ WW CW in its own columns.
TEST(RulesContestName, ACqWwLogOnFt8IsTheDigitalContest) {
  TempDir dir;
  const std::vector<Fields> ft8{
      Qso("DL1ABC", "20240824", "1200", "20m", "14.074", "FT8",
          {{"RST_SENT", "-10"}, {"RST_RCVD", "-15"}, {"GRIDSQUARE", "JO62"}, {"CQZ", "14"}, {"STATION_CALLSIGN", "K1XX"}}),
      Qso("JA1ABC", "20240824", "1201", "20m", "14.074", "FT8",
          {{"RST_SENT", "-01"}, {"RST_RCVD", "-05"}, {"GRIDSQUARE", "PM95"}, {"CQZ", "25"}, {"STATION_CALLSIGN", "K1XX"}}),
  };
  const auto digital = [](const std::string& contest) {
    return Cabrillo(Lines({{"CONTEST: " + contest, "CALLSIGN: K1XX", "LOCATION: ?LOC?"},
                           Category("DIGI", {"QSO: 14074 DG 2024-08-24 1200 K1XX          ???  DL1ABC        JO62",
                                             "QSO: 14074 DG 2024-08-24 1201 K1XX          ???  JA1ABC        PM95"})}));
  };
  const std::string notWritten = "Not written to Cabrillo 3.0: RST_SENT 2, RST_RCVD 2, CQZ 2; changed to fit: MODE 2";
  RunResult run = Convert(dir, Adif(ft8), {"-cCQWW"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, Console(notWritten, 2));
  EXPECT_EQ(ReadFile(dir / "out.cbr"), digital("WW-DIGI"));

  const fs::path rules = dir.path() / "rules";
  fs::create_directories(rules);
  std::string file = ReadFile(kContestsDir + "/ww-digi.toml");
  file.replace(file.find("cabrillo = \"WW-DIGI\"\naliases = [\"CQ-WW-DIGI\"]"),
               std::string("cabrillo = \"WW-DIGI\"\naliases = [\"CQ-WW-DIGI\"]").size(), "cabrillo = \"CQ-WW-DIGI\"");
  WriteFile((rules / "ww-digi.toml").string(), file);
  run = Convert(dir, Adif(ft8), {"-cCQWW"}, {"TARVUNE_RULES=" + rules.string()});
  EXPECT_EQ(run.output, Console(notWritten, 2));
  EXPECT_EQ(ReadFile(dir / "out.cbr"), digital("CQ-WW-DIGI"));

  std::vector<Fields> mixed = ft8;
  mixed.push_back(Qso("W1ABC", "20240824", "1300", "20m", "14.025", "CW",
                      {{"RST_RCVD", "599"}, {"CQZ", "5"}, {"STATION_CALLSIGN", "K1XX"}}));
  run = Convert(dir, Adif(mixed), {"-cCQWW"});
  EXPECT_EQ(run.output, Console("Not written to Cabrillo 3.0: GRIDSQUARE 2; changed to fit: MODE 2", 3));
  EXPECT_EQ(ReadFile(dir / "out.cbr"),
            Cabrillo(Lines({{"CONTEST: CQ-WW-CW", "CALLSIGN: K1XX", "LOCATION: ?LOC?"},
                            Category("MIXED", {"QSO: 14074 DG 2024-08-24 1200 K1XX          -10 ???    DL1ABC        -15 14",
                                               "QSO: 14074 DG 2024-08-24 1201 K1XX          -01 ???    JA1ABC        -05 25",
                                               "QSO: 14025 CW 2024-08-24 1300 K1XX          599 ???    W1ABC         599 5"})})));
}

// A contest's Cabrillo name after -c stands for its code, with the mode it
// names: -cCQ-WW-SSB names a log of more CW than SSB contacts as SSB.
TEST(RulesContestName, ANameOfTheProgramsOwnContestIsItsCode) {
  TempDir dir;
  const std::vector<Fields> log{
      Qso("DL1ABC", "20241026", "1200", "20m", "14.025", "CW", {{"CQZ", "14"}, {"STATION_CALLSIGN", "K1XX"}}),
      Qso("DL2ABC", "20241026", "1201", "20m", "14.026", "CW", {{"CQZ", "14"}, {"STATION_CALLSIGN", "K1XX"}}),
      Qso("JA1ABC", "20241026", "1202", "20m", "14.200", "SSB", {{"CQZ", "25"}, {"STATION_CALLSIGN", "K1XX"}}),
  };
  RunResult run = Convert(dir, Adif(log), {"-cCQ-WW-SSB"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, Console("", 3));
  const std::string named = ReadFile(dir / "out.cbr");
  EXPECT_NE(named.find("CONTEST: CQ-WW-SSB\r\n"), std::string::npos) << named;
  EXPECT_NE(named.find("CATEGORY-MODE: SSB\r\n"), std::string::npos) << named;
  EXPECT_NE(named.find("QSO: 14025 CW 2024-10-26 1200 K1XX          599 ???    DL1ABC        599 14\r\n"), std::string::npos);
  // The code itself names the log by its contacts' mode.
  run = Convert(dir, Adif(log), {"-cCQWW"});
  EXPECT_NE(ReadFile(dir / "out.cbr").find("CONTEST: CQ-WW-CW\r\n"), std::string::npos);
}

// The program's own contests keep their own columns, whatever a rules
// file of the same contest says of them.
TEST(RulesContestName, TheProgramsOwnContestsKeepTheirColumns) {
  TempDir dir;
  const std::vector<Fields> log{Qso("DL1ABC", "20241123", "1200", "20m", "14.025", "CW",
                                    {{"RST_RCVD", "599"}, {"CQZ", "14"}, {"MY_CQ_ZONE", "5"}, {"CONTEST_ID", "CQ-WW-CW"},
                                     {"STATION_CALLSIGN", "K1XX"}})};
  RunResult run = Convert(dir, Adif(log), {});
  const std::string own = ReadFile(dir / "out.cbr");
  EXPECT_NE(own.find("QSO: 14025 CW 2024-11-23 1200 K1XX          599 5      DL1ABC        599 14\r\n"), std::string::npos)
      << own;
  const fs::path rules = dir.path() / "rules";
  fs::create_directories(rules);
  std::string file = ReadFile(kContestsDir + "/cq-ww.toml");
  file.replace(file.find("sent = ["), file.find('\n', file.find("sent = [")) - file.find("sent = ["),
               "sent = [{ field = \"call\", width = 5 }, { field = \"name\", width = 12 }]");
  WriteFile((rules / "cq-ww.toml").string(), file);
  run = Convert(dir, Adif(log), {}, {"TARVUNE_RULES=" + rules.string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir / "out.cbr"), own);
}

// The exchange a station sends, by its call's country: ARRL RTTY's blocks
// for the USA, Canada and DX; every block when the country list is not
// there, or the call is not known; a block only the exchange tells (a QSO
// party's home stations) stays one that may hold.
TEST(ExchangesOfStation, TheBlockOfTheCallsCountry) {
  tarvune::ContestRulesSet set;
  set.LoadFolders({kContestsDir});
  const tarvune::ContestRules* rtty = set.FindByAdif("ARRL-RTTY").contest;
  const tarvune::ContestRules* party = set.FindByAdif("FL-QSO-PARTY").contest;
  const tarvune::ContestRules* rdxc = set.FindByAdif("RDXC").contest;
  ASSERT_TRUE(rtty != nullptr && party != nullptr && rdxc != nullptr);
  tarvune::CtyFile countries;
  ASSERT_TRUE(countries.Load((fs::path(TEST_DATA_DIR) / "cty.dat").c_str(), tarvune::kInputMode));
  const auto blocks = [&](const tarvune::ContestRules& rules, const std::string& call, const tarvune::CtyFile* list) {
    std::vector<int> lines;
    for (const tarvune::ExchangeRule* block : tarvune::ExchangesOfStation(rules, call, list)) lines.push_back(block->line);
    return lines;
  };
  const int canada = rtty->exchange[0].line, us = rtty->exchange[1].line, dx = rtty->exchange[2].line;
  EXPECT_EQ(blocks(*rtty, "K1XX", &countries), std::vector<int>{us});
  EXPECT_EQ(blocks(*rtty, "kl7xx", &countries), std::vector<int>{dx});  // KH6 and KL7 send a serial
  EXPECT_EQ(blocks(*rtty, "VE3XX", &countries), std::vector<int>{canada});
  EXPECT_EQ(blocks(*rtty, "DL1XX", &countries), std::vector<int>{dx});
  EXPECT_EQ(blocks(*rtty, "K1XX", nullptr), (std::vector<int>{canada, us, dx}));
  EXPECT_EQ(blocks(*rtty, "", &countries), (std::vector<int>{canada, us, dx}));
  EXPECT_EQ(blocks(*rdxc, "UA3XX", &countries), std::vector<int>{rdxc->exchange[0].line});
  EXPECT_EQ(blocks(*rdxc, "UA9XX", &countries), std::vector<int>{rdxc->exchange[0].line});
  EXPECT_EQ(blocks(*rdxc, "K1XX", &countries), std::vector<int>{rdxc->exchange[1].line});
  EXPECT_EQ(blocks(*party, "K1XX", &countries), (std::vector<int>{party->exchange[0].line, party->exchange[1].line}));
  // EUDXC's European Union members are a group without prefixes: either
  // block may be a station's. Field Day's Hawaii sends a class and its section.
  const tarvune::ContestRules* eudxc = set.FindByCabrillo("EUDXC").contest;
  const tarvune::ContestRules* fd = set.FindByAdif("ARRL-FIELD-DAY").contest;
  ASSERT_TRUE(eudxc != nullptr && fd != nullptr);
  EXPECT_EQ(blocks(*eudxc, "DL1XX", &countries), (std::vector<int>{eudxc->exchange[0].line, eudxc->exchange[1].line}));
  EXPECT_EQ(blocks(*eudxc, "K1XX", &countries), (std::vector<int>{eudxc->exchange[0].line, eudxc->exchange[1].line}));
  EXPECT_EQ(blocks(*fd, "KH6XX", &countries), std::vector<int>{fd->exchange[1].line});
}

}  // namespace

// A user's own rules file, in a folder of theirs named by --rules=DIR or
// TARVUNE_RULES, names a contest for every run that converts: a
// conversion, one with --sort (which runs as a merge of the one log), and
// --merge of the log's parts. Each writes the file's layout under its
// name; without the folder the contest is unknown and nothing is written.
TEST(RulesContestName, AUsersRulesFolderReachesConversionsSortsAndMerges) {
  TempDir dir;
  const fs::path rules = dir.path() / "rules";
  fs::create_directories(rules);
  std::string file = ReadFile(kContestsDir + "/arrl-rtty.toml");
  file.replace(file.find("cabrillo = \"ARRL-RTTY\"\nadif = \"ARRL-RTTY\"\n"),
               std::string("cabrillo = \"ARRL-RTTY\"\nadif = \"ARRL-RTTY\"\n").size(), "cabrillo = \"XX-CLUB-SPRINT\"\n");
  WriteFile((rules / "xx-club-sprint.toml").string(), file);
  CopyTestData(dir, "cty.dat", "cty.dat");
  WriteFile(dir / "in.adi", Adif(kRttyRoundup));
  WriteFile(dir / "part1.adi", Adif({kRttyRoundup[0], kRttyRoundup[1]}));
  WriteFile(dir / "part2.adi", Adif({kRttyRoundup[2]}));
  std::string expected = kRttyRoundupCbr;
  expected.replace(expected.find("CONTEST: ARRL-RTTY"), std::string("CONTEST: ARRL-RTTY").size(), "CONTEST: XX-CLUB-SPRINT");

  const std::string folder = "--rules=rules", variable = "TARVUNE_RULES=rules";
  const std::string notWritten = "Not written to Cabrillo 3.0: STX 3\n\r";
  const std::string converted = std::string(kBanner) + "Conversion Complete!\n\rProcessed 3 QSO's\n\r" + notWritten;
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string variable;
    std::string console;
  } cases[] = {
      {"conversion --rules", {"in.adi", "out.cbr", "-cXX-CLUB-SPRINT", folder}, "", converted},
      {"conversion TARVUNE_RULES", {"in.adi", "out.cbr", "-cXX-CLUB-SPRINT"}, variable, converted},
      {"--sort --rules", {"in.adi", "out.cbr", folder, "-cXX-CLUB-SPRINT", "--sort=TIME_ON"}, "", converted},
      {"--merge --rules",
       {"--merge", "part1.adi", "part2.adi", "out.cbr", "-cXX-CLUB-SPRINT", folder},
       "",
       std::string(kBanner) + "Merged 2 logs: 2 QSO's read from part1.adi, 1 QSO's read from part2.adi; 3 written, 0 merged into them\n\r" +
           notWritten},
      {"--merge TARVUNE_RULES",
       {"--merge", "in.adi", "out.cbr", "-cXX-CLUB-SPRINT"},
       variable,
       std::string(kBanner) + "Merged 1 log: 3 QSO's read from in.adi; 3 written, 0 merged into them\n\r" + notWritten},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "out.cbr");
    std::vector<std::string> argv{"env", "TARVUNE_RULES=" + (c.variable.empty() ? std::string() : rules.string())};
    argv.push_back(DTARVUNE_PATH);
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const RunResult run = RunProgram(dir.path().string(), argv);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, c.console);
    EXPECT_EQ(ReadFile(dir / "out.cbr"), expected);
    // Without the folder the name is no contest the run knows.
    fs::remove(dir / "out.cbr");
    std::vector<std::string> without{"env", "TARVUNE_RULES=", DTARVUNE_PATH};
    for (const std::string& a : c.args)
      if (a != folder) without.push_back(a);
    EXPECT_EQ(RunProgram(dir.path().string(), without).status, 2);
    EXPECT_FALSE(Exists(dir / "out.cbr"));
  }
}

// A -c name that says the mode ("-cCQ-WW-SSB") keeps saying it when the
// conversion sorts, as it does when it does not.
TEST(RulesContestName, ANameSaysItsModeInASortedConversionToo) {
  TempDir dir;
  const std::vector<Fields> log{
      Qso("DL1ABC", "20241026", "1201", "20m", "14.025", "CW", {{"CQZ", "14"}, {"STATION_CALLSIGN", "K1XX"}}),
      Qso("DL2ABC", "20241026", "1200", "20m", "14.026", "CW", {{"CQZ", "14"}, {"STATION_CALLSIGN", "K1XX"}}),
      Qso("JA1ABC", "20241026", "1202", "20m", "14.200", "SSB", {{"CQZ", "25"}, {"STATION_CALLSIGN", "K1XX"}}),
  };
  RunResult run = Convert(dir, Adif(log), {"-cCQ-WW-SSB", "--sort=TIME_ON"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string sorted = ReadFile(dir / "out.cbr");
  EXPECT_NE(sorted.find("CONTEST: CQ-WW-SSB\r\n"), std::string::npos) << sorted;
  EXPECT_NE(sorted.find("CATEGORY-MODE: SSB\r\n"), std::string::npos) << sorted;
  EXPECT_LT(sorted.find("DL2ABC"), sorted.find("DL1ABC"));
}
