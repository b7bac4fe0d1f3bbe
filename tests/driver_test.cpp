// The program end to end: banner, usage and help, every failure message with
// its exit status, and what is left on disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "ct8_builder.h"
#include "driver/command_line.h"
#include "logfile/contests.h"
#include "test_util.h"

using namespace testutil;

namespace {

// These lines end with LF and then CR, and the comparison is byte by byte, so "\r\n" here would
// fail.
const std::string kUsage =
    "usage: dtarvune infile outfile [options]\n\r"
    "\n\rFor a complete list of options type in 'dtarvune -h'\n\r";

const std::string kHelp =
    "usage: dtarvune infile outfile [options]\n\r\n\r"
    "The input's format is found from its content, whatever its name. \"-\" as\n\r"
    "infile reads standard input; \"-\" as outfile writes standard output in the\n\r"
    "format --to names (messages then go to standard error). A refusal is\n\r"
    "followed by a line that says what was refused and where.\n\r\n\r"
    "  -bNumeric    Output the BAND field in meters (dBase output only).\n\r"
    "  -c<contest>  Indicate the contest type for logs that do not contain header\n\r"
    "               information (ARRL .log): one of the codes below.  With a\n\r"
    "               general log it sets the contest of the QSOs that name none.\n\r"
    "  -freq        Add new output field which contains the exact frequency, in MHz\n\r"
    "               (dBase output only).\n\r"
    "  -h           Displays this list of options (Command Line only).\n\r"
    "  -n \"Comment\" Indicate string to be placed in notes field, if applicable.\n\r"
    "  -qsonum      Add field which sequentially numbers QSO's (dBase output only).\n\r"
    "  -tApproach   Append 'TM9' to TIME field for Approach support\n\r"
    "               (dBase output only).\n\r"
    "  -v           Verbose output.  Will indicate the QSO number being converted\n\r"
    "               (Command Line only).\n\r"
    "  --to=EXT     The output's format by its extension (e.g. --to=adi): needed\n\r"
    "               for outfile \"-\"; decides over outfile's extension.\n\r"
    "  --where EXPR Only the QSOs whose fields meet EXPR: comparisons joined with\n\r"
    "               \"and\", e.g. \"band=20m and mode=CW,SSB and qso_date>=20240101\"\n\r"
    "               (= != < <= > >=, and ~ for a regular expression: call~^DL).\n\r"
    "  --fields=LIST  Only these fields in each QSO (outputs of fields): CALL,QSO_DATE,...\n\r"
    "  --sort=LIST  The QSOs in the order of these fields' values: QSO_DATE,TIME_ON.\n\r"
    "\n\r"
    "dtarvune --merge IN... OUT [--dedupe[=WINDOW]] [--new-since=FILE] [options]\n\r"
    "  --merge      The logs IN..., of any formats, into one, in time order.\n\r"
    "  --dedupe     The records of one QSO (one call, band and mode group, times\n\r"
    "               within 30 minutes, or WINDOW: 90s, 2m, 1h) become one record\n\r"
    "               with the fields of all; the first log's value wins a conflict.\n\r"
    "  --new-since=FILE  Only the QSOs that FILE (a log uploaded before) lacks.\n\r"
    "\n\r"
    "dtarvune --check|--summary|--score|--report=FILE.html [-j N] [-c<contest>]\n\r"
    "         [--rules=DIR] LOG...\n\r"
    "  --check      Check each log as a sponsor's robot would: a line a problem\n\r"
    "               (FILE:LINE: error|warning|note CODE: what), then a line of\n\r"
    "               counts a log, then the totals. Exit status 2 when a log has\n\r"
    "               an error (what a robot rejects). Writes no file.\n\r"
    "  --summary    QSOs by band and mode, dupes, unique calls, DXCC entities,\n\r"
    "               zones, continents, operating time, best rates, QSOs per hour.\n\r"
    "  --report=FILE.html  The summary as one HTML page with a chart.\n\r"
    "  --score      Each log's score by its contest's rules file: a line of the\n\r"
    "               score, QSOs, points and multipliers (and the log's claim),\n\r"
    "               a table by band and mode, each QSO that counts nothing and why.\n\r"
    "  -j N         N logs at once (default: every processor); the output is the\n\r"
    "               same for every N.\n\r"
    "\n\r"
    "dtarvune --xcheck LOG...|FOLDER --out=DIR [-j N] [-c<contest>] [--rules=DIR]\n\r"
    "  --xcheck     Cross-check a whole contest: each QSO looked up in the other\n\r"
    "               station's log (ok, dupe, nil, bust, bad-exchange, unique,\n\r"
    "               no-log, other-bust, out-of-period, x-qso), the penalties and\n\r"
    "               the checked score by the rules file; the new folder DIR gets\n\r"
    "               CALL.txt for each log, qsos.csv, results.csv, results.html.\n\r"
    "\n\r"
    "dtarvune --contests [--rules=DIR]\n\r"
    "  --contests   The Cabrillo CONTEST names the contests' rules files know, by\n\r"
    "               name: the name, its file, its modes. --rules=DIR (or the\n\r"
    "               variable TARVUNE_RULES) adds a folder of one's own files.\n\r"
    "\n\r"
    "Contest codes for -c (upper case, right after -c, e.g. -cCQWW):\n\r"
    "  SS ARRLDX CQWW WPX IARU ARRL10 ARRL160 CQ160 FD CQP ARDXDX WAE VHFQSO DXPED\n\r"
    "  AA NAQP GRIDLOC YODX KCJ 1010 SPRINT SAC TOEC JADX ARCI IOTA INTSPR QSO STEWP\n\r"
    "  HELV WAG ARI RAC\n\r"
    "\n\r"
    "A log that names no contest (an ADIF logbook, a Cabrillo log without CONTEST)\n\r"
    "is a general log: it converts without -c into every output that takes one; an\n\r"
    "output that needs a contest says which -c codes it takes.  The last line names\n\r"
    "each field an output had no place for, or changed to fit, with its QSO count.\n\r"
    "\n\r"
    "The README (README.md) describes each contest code, the formats and the options.\n\r";

// Two records under a header left at its defaults. A CT 8 output takes that header's contest, so a
// plain conversion to .bin succeeds and reports 2 QSOs. The log names its own contest, which is
// why a wrong -c word brings a different warning here than with a general log.
std::vector<uint8_t> TwoQsoLog() {
  Ct8Header h;
  Ct8Record a, b;
  a.call = "DL1AAA";
  a.exchange = "14";
  a.band = 4;
  a.word28 = 57;
  b.call = "JA1BBB";
  b.exchange = "25";
  b.band = 5;
  b.word28 = 59;
  return BuildCt8Log(h, {a, b});
}

// The line after "Contest not supported by output file" for a CT 8 output.
const std::string kCt8Codes =
    "This output takes a log of one of these contests (-c<code>): SS ARRLDX CQWW WPX IARU ARRL10 ARRL160 CQ160 FD "
    "CQP ARDXDX WAE VHFQSO DXPED AA\n\r";

// The wording does not change with the number: Complete(1) gives "Processed 1 QSO's".
std::string Complete(int count) {
  return "Conversion Complete!\n\rProcessed " + std::to_string(count) + " QSO's\n\r";
}

}  // namespace

TEST(CommandLine, UsageAndHelp) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{}, kUsage},
      {{"only.bin"}, kUsage},
      {{"-x"}, kUsage},
      {{"-h"}, kHelp},
      {{"-H"}, kHelp},
  };
  for (const Case& c : cases) {
    auto r = RunTarvune(dir, c.args);
    // Asking for help exits with 1, just as leaving out the arguments does, while a failed
    // conversion exits with 2.
    EXPECT_EQ(r.status, 1);
    // This has to be fatal: if the output were shorter than the banner, the substr of the next
    // statement would start past its end and throw std::out_of_range.
    ASSERT_EQ(r.output.substr(0, std::string(kBanner).size()), kBanner);
    std::string rest = r.output.substr(std::string(kBanner).size());
    EXPECT_EQ(rest, c.text);
  }
}

TEST(ConversionRun, FailureMessagesAndExitStatus) {
  TempDir dir;
  WriteFile(dir / "log.bin", TwoQsoLog());
  WriteFile(dir / "log.cab", "START-OF-LOG: 3.0\r\n");
  WriteFile(dir / "existing.bin", "keep me");
  Ct8Header badContest;
  badContest.contestCode = 15;
  WriteFile(dir / "bad.bin", BuildCt8Log(badContest, {}));
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } cases[] = {
      {{"missing.txt", "out.bin"}, "File type or contest not implemented!\n\rmissing.txt: no such file\n\r"},
      // A Cabrillo log is read; this one names no contest: a general log,
      // which the CT 8 log cannot hold.
      {{"log.cab", "out.bin"}, "Contest not supported by output file\n\r" + kCt8Codes},
      {{"missing.bin", "out.bin"}, "Error opening missing.bin\n\rmissing.bin: no such file\n\r"},
      {{"bad.bin", "out.bin"},
       "Error opening bad.bin\n\rbad.bin: a CT 8 log whose contest code at byte 256, 15, names no contest (0 to 14)\n\r"},
      {{"log.bin", "out.txt"},
       "File type not implemented!\n\rout.txt: \"txt\" names no output format (bin, dbf, dat, sdf, log, adi, adif, "
       "cab, cbr, cabrillo, adx, csv, tsv, json)\n\r"},
      {{"log.bin", "out.qdf"},
       "File type not implemented!\n\rout.qdf: \"qdf\" is a format this program only reads (it writes bin, dbf, dat, "
       "sdf, log, adi, adif, cab, cbr, cabrillo, adx, csv, tsv, json)\n\r"},
      {{"log.bin", "existing.bin"},
       "Output file could not be opened\n\rexisting.bin: the file exists already: give another name or remove it\n\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    auto r = RunTarvune(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, kBanner + c.text);
  }
  EXPECT_EQ(ReadFile(dir / "existing.bin"), "keep me");
  EXPECT_FALSE(Exists(dir / "out.bin"));
}

// Every code of the contest table is in the help text, which names the
// README the program comes with.
TEST(CommandLine, HelpListsEveryContestCodeAndTheReadme) {
  // The text is taken from the function itself, not from a run of the program. Its lines must end
  // with "\n" alone, because the end of the code list is searched for as "\n\n"; the printed form
  // in kHelp has "\n\r\n\r" there, which holds no such pair.
  const std::string help = tarvune::HelpText();
  // The words of the lines after the codes' heading, up to the blank line.
  const std::size_t from = help.find('\n', help.find("Contest codes for -c")) + 1;
  std::istringstream listed(help.substr(from, help.find("\n\n", from) - from));
  std::vector<std::string> codes;
  for (std::string word; listed >> word;) codes.push_back(word);
  std::vector<std::string> table;
  // Contest ids start at 1 and include kContestCount, so entry 0 is left out. The lists are
  // compared in order: the help must give the codes in the order of the table, not merely all of
  // them.
  for (int id = 1; id <= tarvune::kContestCount; ++id) table.emplace_back(tarvune::kContests[id].code);
  EXPECT_EQ(codes, table);
  EXPECT_NE(help.find("README.md"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / "README.md"));
}

// A log that names no contest is a general log: it converts without -c, and
// a -c word that is no code says so and what to give. A -c word that is no
// code, with a log that names its contest: one warning, and the run goes on.
TEST(ConversionRun, ContestMessagesSayWhatToGive) {
  TempDir dir;
  WriteFile(dir / "in.adi", "<eoh><call:4>W1AW<qso_date:8>20241123<time_on:4>1234<band:3>20m<mode:2>CW<eor>\n");
  WriteFile(dir / "log.bin", TwoQsoLog());
  const std::string general = "Warning: the log names no contest and is converted as a general log; ";
  const std::string giveCode = "give one of the codes that 'dtarvune -h' lists, e.g. -cCQWW\n\r";
  struct Case {
    std::vector<std::string> args;
    std::string text;
  } const cases[] = {
      {{"in.adi", "a.dat"}, Complete(1)},
      {{"in.adi", "b.dat", "-cFOO"}, general + "\"FOO\" is no contest code: " + giveCode + Complete(1)},
      {{"in.adi", "c.dat", "-ccqww"}, general + "contest codes are upper case: give -cCQWW\n\r" + Complete(1)},
      {{"in.adi", "d.dat", "-c", "CQWW"}, general + "the code must follow -c without a blank: give -cCQWW\n\r" + Complete(1)},
      {{"in.adi", "e.dat", "-c CQWW"}, general + "the code must follow -c without a blank: give -cCQWW\n\r" + Complete(1)},
      // A contest's name stands for its code.
      {{"in.adi", "f.dat", "-cCQ-WW-CW"}, Complete(1)},
      {{"in.adi", "g.dat", "-c"}, general + "-c is followed by no code: " + giveCode + Complete(1)},
      {{"in.adi", "h.dat", "-cCQWW"}, Complete(1)},
      {{"log.bin", "b.bin", "-cFOO"}, "Warning: the log's own contest is used; \"FOO\" is no contest code: " + giveCode + Complete(2)},
      {{"log.bin", "c.bin", "-cCQWW"}, Complete(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = RunTarvune(dir, c.args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, kBanner + c.text);
  }
  // The general log is listed as the general QSO listing; -cCQWW makes it a CQ WW listing.
  EXPECT_NE(ReadFile(dir / "a.dat").find("W1AW"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "a.dat").find("CQ WW"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "h.dat").find("CQ WW Contest"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "f.dat"), ReadFile(dir / "h.dat"));
}

TEST(ConversionRun, RefusedHeaderLeavesNoOutputBehind) {
  TempDir dir;
  // An input whose contest is chosen by -c as one the CT 8 log cannot hold.
  WriteFile(dir / "log.bin", TwoQsoLog());
  // NAQP is a code the help lists but kCt8Codes does not, so it passes as a code and is refused by
  // the output. The same log converts without the option further down, which shows that a valid -c
  // code outranks the contest in the log.
  auto r = RunTarvune(dir, {"log.bin", "out.bin", "-cNAQP"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, kBanner + std::string("Contest not supported by output file\n\r") + kCt8Codes);
  EXPECT_FALSE(Exists(dir / "out.bin"));
  // The same name can be used straight away.
  r = RunTarvune(dir, {"log.bin", "out.bin"});
  // An output file that exists would be refused, so this success also proves that the failed run
  // left nothing under that name.
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Exists(dir / "out.bin"));
}

TEST(ConversionRun, SuccessVerboseAndEmpty) {
  TempDir dir;
  WriteFile(dir / "log.bin", TwoQsoLog());
  // A header with no records is a valid log: it converts with status 0 and a count of 0.
  WriteFile(dir / "empty.bin", BuildCt8Log(Ct8Header{}, {}));
  auto r = RunTarvune(dir, {"log.bin", "a.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kBanner + Complete(2));

  // "-v" anywhere in the option text, even inside a comment, turns verbose on.
  r = RunTarvune(dir, {"log.bin", "b.bin", "-n", "\"a-vb\""});
  EXPECT_EQ(r.status, 0);
  // The progress lines end with CR LF, unlike the banner's companions such as Complete, which end
  // with LF CR.
  EXPECT_EQ(r.output, kBanner + std::string("Converting QSO #1\r\nConverting QSO #2\r\n") + Complete(2));

  r = RunTarvune(dir, {"empty.bin", "c.bin"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, kBanner + Complete(0));
  // The header alone takes 1024 bytes, so this size means that no record was written.
  EXPECT_EQ(ReadFile(dir / "c.bin").size(), 1024u);
}

TEST(ConversionRun, VeryLongArgumentsAreKeptWhole) {
  TempDir dir;
  WriteFile(dir / "log.bin", TwoQsoLog());
  std::string longOption = "-cCQWW" + std::string(5000, 'x');
  auto r = RunTarvune(dir, {"log.bin", "a.bin", longOption, "-n", "\"" + std::string(3000, 'y') + "\""});
  EXPECT_EQ(r.status, 0);
  // A long word the program does not know is named whole.
  const std::string unknown(5000, 'x');
  r = RunTarvune(dir, {"log.bin", "b.bin", "-cCQWW", unknown});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Unknown option \"" + unknown + "\"\n\r"), std::string::npos);
  std::string longName = std::string(200, 'n') + ".bin";
  r = RunTarvune(dir, {"log.bin", longName});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Exists(dir / longName));
}

// Every word after the two file names is an option the program knows, or
// the argument of one; any other is refused with that word (exit status 1)
// before a file is opened or created. The words of one argument are parted
// at its blanks, as the option text holds them.
TEST(CommandLine, OptionWordsKnownAndRefused) {
  TempDir dir;
  WriteFile(dir / "log.bin", TwoQsoLog());
  const std::vector<std::vector<std::string>> accepted = {
      {"-bNumeric", "-freq", "-qsonum", "-tApproach"},
      {"-v"},
      {"-h"},
      {"-H"},
      {"-cCQWW"},
      {"-cSSB"},           // a code is the beginning of what follows -c
      {"-cFOO"},           // no code: a warning says what to give
      {"-c", "CQWW"},      // a code written apart: a warning, as above
      {"-c CQWW", "-v"},   // the same in one argument
      {"-c"},
      {"-cSS", "-n", "\"K1XX\""},
      {"-cSS", "-n\"K1XX\""},
      {"-cSS", "-n", "\"two", "words\"", "-freq"},
      {"-cSS", "-n", "\"-frq is a comment\""},
      {"-cSS", "-n", "\"unterminated", "-frq"},  // the comment runs to the end
      {"-v -freq"},
      {""},
      {"--to=dbf"},
      {"--help"},
      {"--version"},
      {"-j", "4"},
      {"-j8"},
  };
  int n = 0;
  for (const std::vector<std::string>& options : accepted) {
    const std::string out = "ok" + std::to_string(++n) + ".dbf";
    std::vector<std::string> args{"log.bin", out};
    args.insert(args.end(), options.begin(), options.end());
    SCOPED_TRACE(out);
    const RunResult r = RunTarvune(dir, args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Unknown option"), std::string::npos) << r.output;
    EXPECT_TRUE(Exists(dir / out));
  }
  struct Refused {
    std::vector<std::string> options;
    const char* word;
  } const refused[] = {
      {{"-frq"}, "-frq"},
      {{"-freqs"}, "-freqs"},
      {{"-V"}, "-V"},
      {{"-verbose"}, "-verbose"},
      {{"-bnumeric"}, "-bnumeric"},
      {{"-tApproach2"}, "-tApproach2"},
      {{"-qsonumber"}, "-qsonumber"},
      {{"-n", "K1XX"}, "K1XX"},  // the comment must come in quotes
      {{"-nK1XX"}, "-nK1XX"},
      {{"CQWW"}, "CQWW"},
      {{"-"}, "-"},
      {{"-c", "CQWW", "extra"}, "extra"},
      {{"-j", "x"}, "x"},
      {{"-jx"}, "-jx"},
      {{"-v -frq"}, "-frq"},
      {{"-cCQWW", "-frq", "-qsonumber"}, "-frq"},  // the first one
      {{"-cSS", "-n", "\"K1XX\"", "stray"}, "stray"},
      {{"--contest=FD"}, "--contest=FD"},
      {{"--to"}, "--to"},
      {{"--to="}, "--to="},
      {{"--verbose", "-frq"}, "--verbose"},
  };
  for (const Refused& c : refused) {
    std::vector<std::string> args{"log.bin", "refused.dbf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(c.word);
    const RunResult r = RunTarvune(dir, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, kBanner + std::string("Unknown option \"") + c.word +
                            "\"\n\rFor a complete list of options type in 'dtarvune -h'\n\r");
    EXPECT_FALSE(Exists(dir / "refused.dbf"));
  }
  // Refused before the input is opened: a missing input is not named.
  const RunResult r = RunTarvune(dir, {"missing.bin", "refused.adi", "-frq"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output.find("missing.bin"), std::string::npos) << r.output;
  EXPECT_FALSE(Exists(dir / "refused.adi"));
}
