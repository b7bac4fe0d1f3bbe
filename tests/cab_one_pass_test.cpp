// A Cabrillo log converted from a file is read once, its header taken from
// the tags before the first QSO line; a tag after that line, or a run that
// fails, makes the run convert the log again with every tag read first.
// Whatever way a run goes, what it writes and says must be what the run
// that reads the tags first writes and says: -v takes that run at once, so
// each case is run both ways and compared, console, status and output.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "test_util.h"

using namespace testutil;

namespace {

std::string Qso(const std::string& date, const std::string& call) {
  return "QSO: 14025 CW " + date + " 1234 K1ABC 599 05 " + call + " 599 14\n";
}

// The console without -v's "Converting QSO #n" lines.
std::string WithoutProgress(const std::string& console) {
  return std::regex_replace(console, std::regex("Converting QSO #[0-9]+\r\n"), "");
}

struct Outcome {
  int status;
  std::string console;
  std::string output;  // "" when the run left none
};

Outcome Convert(const TempDir& dir, const std::string& out, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"in.log", out};
  args.insert(args.end(), extra.begin(), extra.end());
  const RunResult r = RunTarvune(dir, args);
  Outcome run{r.status, WithoutProgress(r.output), Exists(dir / out) ? ReadFile(dir / out) : std::string()};
  std::filesystem::remove(dir / out);
  return run;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(CabrilloOnePass, EveryRunSaysAndWritesWhatTheRunThatReadsTheTagsFirstDoes) {
  TempDir dir;
  const std::string head = "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\n";
  const std::string contest = "CONTEST: CQ-WW-CW\n";
  const std::string good = Qso("2024-03-15", "DL1AA") + Qso("2024-03-15", "G3BB");
  const std::string refused = Qso("2024-13-45", "F5CC");
  struct Case {
    const char* what;
    std::string log;
    std::string out;
    std::vector<std::string> options;
    int status;
    std::string said;     // a line the console must hold once
    std::string written;  // a line the output must hold once ("": none)
  } const cases[] = {
      {"tags before the QSO lines", head + contest + good + "END-OF-LOG:\n", "o.cbr", {}, 0, "Processed 2 QSO's",
       "CONTEST: CQ-WW-CW\r\n"},
      {"CONTEST after the QSO lines, into a log that needs one", head + good + contest + "END-OF-LOG:\n", "o.bin", {},
       0, "Processed 2 QSO's", ""},
      {"a tag between QSO lines", head + contest + Qso("2024-03-15", "DL1AA") + "SOAPBOX: 73\n" +
                                      Qso("2024-03-15", "G3BB") + "END-OF-LOG:\n",
       "o.cbr", {}, 0, "Processed 2 QSO's", "SOAPBOX: 73\r\n"},
      {"a QSO line whose date is none, into Cabrillo: its date as read", head + contest + good + refused +
                                                                            "END-OF-LOG:\n",
       "o.cbr", {}, 0, "Processed 3 QSO's", "QSO: 14025 CW 2024-13-45 1234 K1ABC         599 05     F5CC"},
      {"a QSO line whose date is none, into a log that stores the date", head + contest + good + refused +
                                                                             "END-OF-LOG:\n",
       "o.bin", {}, 2, "in.log:6: \"2024-13-45\" is no date (month 13)", ""},
      {"a QSO line whose date is none, CONTEST after it", head + good + refused + contest + "END-OF-LOG:\n", "o.bin", {},
       2, "in.log:5: \"2024-13-45\" is no date (month 13)", ""},
      {"a refused QSO line", head + contest + good + Qso("2024-03-15", "F5CC").replace(11, 2, "XX") + "END-OF-LOG:\n",
       "o.cbr", {}, 2, "Error reading input file", "QSO: 14025 CW 2024-03-15 1234 K1ABC         599 05     G3BB"},
      {"a late tag and what TR has no place for", head + contest + good + "SOAPBOX: 73\nEND-OF-LOG:\n", "o.dat",
       {"-cCQWW"}, 0, "Not written to TR listing: FREQ 2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "in.log", c.log);
    const Outcome once = Convert(dir, c.out, c.options);
    std::vector<std::string> verbose = c.options;
    verbose.push_back("-v");
    const Outcome first = Convert(dir, c.out, verbose);
    EXPECT_EQ(once.status, c.status) << once.console;
    EXPECT_EQ(once.status, first.status);
    EXPECT_EQ(once.console, first.console);
    EXPECT_EQ(once.output, first.output);
    EXPECT_EQ(Count(once.console, c.said), 1u) << once.console;
    EXPECT_EQ(Count(once.console, "Tarvune v"), 1u);
    if (!c.written.empty()) {
      EXPECT_EQ(Count(once.output, c.written), 1u) << once.output;
    }
  }
}

TEST(CabrilloOnePass, AnOutputThatExistsIsLeftAsItWas) {
  TempDir dir;
  WriteFile(dir / "in.log", "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\n" + Qso("2024-03-15", "DL1AA") +
                                "CONTEST: CQ-WW-CW\nEND-OF-LOG:\n");
  WriteFile(dir / "o.cbr", "mine");
  const RunResult r = RunTarvune(dir, {"in.log", "o.cbr"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(Count(r.output, "Output file could not be opened"), 1u) << r.output;
  EXPECT_EQ(ReadFile(dir / "o.cbr"), "mine");
}

}  // namespace
