// Any log in, whatever its name: the format found from the content, standard
// input and output, long options as words of their own, and the line that
// says what was refused and where.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "ct9_builder.h"
#include "ct_builder.h"
#include "driver/long_options.h"
#include "driver/format_selection.h"
#include "logfile/content_detect.h"
#include "na_builder.h"
#include "test_util.h"

using namespace tarvune;
using namespace testutil;

namespace {

std::string AsText(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }

// Runs a shell command in dir; what it prints on standard output and
// standard error (unless it sends them elsewhere) is the result's output.
RunResult Shell(const TempDir& dir, const std::string& command) {
  return RunProgram(dir.path().string(), {"/bin/sh", "-c", command});
}

std::string Tarvune() { return std::string("'") + DTARVUNE_PATH + "'"; }

// One log of every readable format, shaped as its program writes it.
struct Fixture {
  const char* what;
  std::string bytes;
  int type;
  const char* extension;  // its own
};

std::string DxiRecord(const std::string& text) {
  std::string r = text;
  r.resize(78, ' ');
  return r + "\r\n";
}
std::string SpotRecord(const std::string& text) {
  std::string r = text;
  r.resize(84, ' ');
  return r + "\r\n";
}

// The sample log converted by the program itself into the text formats.
std::string Converted(const std::string& outName, const std::vector<std::string>& options = {}) {
  TempDir dir;
  CopySampleLog(dir);
  std::vector<std::string> args{"sample-cqww.bin", outName};
  args.insert(args.end(), options.begin(), options.end());
  RunTarvune(dir, args);
  return ReadFile(dir / outName);
}

std::vector<Fixture> Fixtures() {
  Ct8Record ct8 = Ct8Qso("DL1XYZ", "14", 4, 1, 599, Ct8Time(2024, 1, 2, 3, 4));
  Ct9Header ct9;
  NaHeader na;
  NaHeader na9;
  na9.version = 95;
  na9.contestName = "CQWW";
  const std::string wrtc = "000001 N5TJ 20 CW 2000/07/08 12:34:56 DL1ABC 599 28\r\n";
  return {
      {"CT 8 log", AsText(BuildCt8Log(Ct8Header{}, {ct8})), kTypeCt8, "bin"},
      {"CT 9 log", AsText(BuildCt9Log(ct9, {{.call = "DL1XYZ", .exchange = "14", .band = 4, .word28 = 59}})), kTypeCt9,
       "bin"},
      {"earlier CT log", AsText(BuildCtLog(CtHeader{}, {{.call = "DL1XYZ"}})), kTypeCt, "bin"},
      {"NA log", AsText(BuildNaLog(na, {NaRecord{}})), kTypeNa, "qdf"},
      {"NA 9 log", AsText(BuildNaLog(na9, {NaRecord{}})), kTypeNa9, "qdf"},
      {"TR listing", Converted("out.dat"), kTypeTr, "dat"},
      {"DX-cluster log", SpotRecord("14025.0   DL1ABC       12-Mar-2024 1234Z CQ TEST"), kTypeDxClus, "dat"},
      {"DXI log", DxiRecord("O 14025    DL1ABC       12-Mar-24 1234"), kTypeDxi, "dat"},
      {"WRTC log", wrtc, kTypeWrtc, "log"},
      {"ARRL log", "20  CW  23/11/24 1234 1     W1AW           599       599 100   * 3  0\r\n", kTypeArrl, "log"},
      {"ADIF file", Converted("out.adi"), kTypeAdif, "adi"},
      {"Cabrillo log", Converted("out.cbr"), kTypeCabrillo, "log"},
  };
}

}  // namespace

// Every format is found under its own name, under a name of another format,
// and under no known name. A name with a rule of its own decides for a log
// that shows no signature (a CT, ADIF or Cabrillo header, a TR heading):
// a ".bin" file is a CT log then, and its own reader says what it found.
TEST(ContentDetection, EveryFormatUnderEveryName) {
  const std::vector<std::string> names{"", "txt", "TXT", "bin", "BIN", "dat", "log", "qdf", "adi", "adif", "cab", "cbr", "cabrillo"};
  for (const Fixture& f : Fixtures()) {
    const bool signature = f.type == kTypeCt8 || f.type == kTypeCt9 || f.type == kTypeTr || f.type == kTypeAdif ||
                           f.type == kTypeCabrillo;
    for (const std::string& ext : names) {
      SCOPED_TRACE(std::string(f.what) + " named ." + ext);
      int expected = f.type;
      if (!signature && ext != f.extension) {
        const std::string e = ext == "BIN" ? "bin" : ext;
        if (e == "bin") expected = kTypeCt;
        if (e == "adi" || e == "adif") expected = kTypeAdif;
        if (e == "cab" || e == "cabrillo") expected = kTypeCabrillo;
        if (e == "cbr") expected = kTypeCabrillo3;
        // The first byte of its contest name, "T", is an NA log's version.
        if (f.type == kTypeCt && e == "qdf") expected = kTypeNa;
      }
      if (f.type == kTypeCabrillo && ext == "cbr") expected = kTypeCabrillo3;
      EXPECT_EQ(DetectInputType(f.bytes, ext), expected);
    }
  }
}

// Logs that look alike in places: the name breaks the tie, and every old
// correctly named file keeps its type.
TEST(ContentDetection, LookAlikesAndTheNameThatBreaksTheTie) {
  CtHeader gmt;
  gmt.utc = "GMT";  // a broken CT log: its contest name "TEST" and zeros make an NA log's first bytes
  const std::string brokenCt = AsText(BuildCtLog(gmt, {{.call = "DL1XYZ"}}));
  struct Case {
    const char* what;
    std::string bytes;
    const char* ext;
    int type;
  } const cases[] = {
      {"broken CT log named .bin", brokenCt, "bin", kTypeCt},
      {"the same bytes without a name: the NA layout", brokenCt, "", kTypeNa},
      {"DXI record named .dat, shortest", "O", "dat", kTypeDxi},
      {"a spot with the TR heading: the heading wins", "1" + std::string(24, ' ') + "-" + std::string(13, ' ') + "Z" +
                                                           " Band    Date    Time  QSO#  Call",
       "dat", kTypeTr},
      {"WRTC marks and an ARRL slash: WRTC", std::string(8, ' ') + "/" + std::string(13, ' ') + "/" +
                                                 std::string(11, ' ') + ":",
       "log", kTypeWrtc},
      {"byte order mark and blank lines before a Cabrillo log", "\xEF\xBB\xBF\r\n  \r\nSTART-OF-LOG: 3.0\r\n", "txt",
       kTypeCabrillo},
      {"ADIF without a header", "<call:4>W1AW<qso_date:8>20240101<time_on:4>1200<eor>\n", "", kTypeAdif},
      {"ADIF header text before its tags", "Exported by a logger\n<adif_ver:5>3.1.0\n<eoh>\n", "txt", kTypeAdif},
      {"text that fits nothing", "Dear contest manager,\r\n", "txt", kTypeNone},
      {"no bytes: the name alone", "", "ADIF", kTypeAdif},
      {"no bytes, no rule", "", "dat", kTypeNone},
  };
  for (const Case& c : cases) EXPECT_EQ(DetectInputType(c.bytes, c.ext), c.type) << c.what;
}

TEST(OutputNames, AdifAndCabrilloNamesIgnoringCase) {
  for (const char* name : {"x.adi", "x.ADIF", "x.Adif"}) EXPECT_EQ(OutputTypeFor(name), kTypeAdif) << name;
  for (const char* name : {"x.cbr", "x.CABRILLO", "x.cabrillo"}) EXPECT_EQ(OutputTypeFor(name), kTypeCabrillo3) << name;
  EXPECT_EQ(OutputTypeFor("x.cab"), kTypeCabrillo);
  EXPECT_EQ(OutputTypeFor("-", "ADI"), kTypeAdif);
  EXPECT_EQ(OutputTypeFor("x.adi", "cbr"), kTypeCabrillo3);
  EXPECT_EQ(OutputTypeFor("-", ""), kTypeNone);
}

// A long option is a word of its own: no short option is found inside it,
// and one the program does not know is the unknown word.
TEST(LongOptions, AreWordsOfTheirOwn) {
  const char* argv[] = {"dtarvune", "in", "out", "--contest=FD", "--to=adi", "-cCQWW", "--check", "--version-x", "-v"};
  const CommandOptions o = ReadCommandOptions(9, argv, 3);
  EXPECT_EQ(o.text, "-cCQWW -v ");
  EXPECT_EQ(o.outputFormat, "adi");
  EXPECT_EQ(o.unknown, "--contest=FD");
  const char* none[] = {"dtarvune", "in", "out", "--to", "--to="};
  EXPECT_EQ(ReadCommandOptions(5, none, 3).outputFormat, "");
  EXPECT_EQ(ReadCommandOptions(5, none, 3).unknown, "--to");
  const char* known[] = {"dtarvune", "in", "out", "--to=adi", "--help", "--version", "--summary", "--report=r.html", "-v"};
  const CommandOptions k = ReadCommandOptions(9, known, 3);
  EXPECT_EQ(k.unknown, "");
  EXPECT_EQ(k.text, "-v ");
}

// The same log under any name, after a byte order mark and blank lines, or
// from standard input, converts to the same bytes.
TEST(AnyLogIn, NamesByteOrderMarkBlankLinesAndStandardInput) {
  struct Case {
    const char* what;
    std::string log;
    const char* name;
    const char* option;
  };
  const std::string wrtc = "000001 N5TJ 20 CW 2000/07/08 12:34:56 DL1ABC 599 28\r\n"
                           "   2 N5TJ 15 SSB 2000/07/08 12:35:00 K1ABC 59 08\r\n";
  const std::string arrl = "20  CW  23/11/24 1234 1     W1AW           599       599 100   * 3  0\r\n";
  const std::string dxi = DxiRecord("O 14025    DL1ABC       12-Mar-24 1234") + DxiRecord("O 7010     W1AW         12-Mar-24 1300");
  const std::string spots = SpotRecord("14025.0   DL1ABC       12-Mar-2024 1234Z CQ TEST") +
                            SpotRecord("7010.0    W1AW         12-Mar-2024 1300Z CQ TEST");
  const std::string tr = Converted("out.dat");
  const std::string adif = Converted("out.adi");
  const std::string cbr = Converted("out.cbr");
  // An export with no header: its first record is read from a pipe too,
  // which cannot go back to the file's start.
  const std::string bare = "<call:6>DL1ABC<qso_date:8>20241123<time_on:4>1234<band:3>20m<mode:2>CW<rst_sent:3>599"
                           "<rst_rcvd:3>599<cqz:2>14<eor>\r\n"
                           "<call:4>W1AW<qso_date:8>20241123<time_on:4>1300<band:3>40m<mode:2>CW<eor>\r\n";
  const Case logs[] = {
      {"ADIF without a header", bare, "in.adi", "-cCQWW"},
      {"WRTC", wrtc, "in.log", ""},    {"ARRL", arrl, "in.log", "-cARRLDX"}, {"DXI", dxi, "in.dat", ""},
      {"DX-cluster", spots, "in.dat", ""}, {"TR", tr, "in.dat", ""},        {"ADIF", adif, "in.adi", "-cCQWW"},
      {"Cabrillo", cbr, "in.cbr", ""},
  };
  const std::string leads[] = {"", "\xEF\xBB\xBF", "\r\n\r\n", "\xEF\xBB\xBF \r\n\t\r\n"};
  for (const Case& c : logs) {
    TempDir dir;
    CopySampleLog(dir);
    WriteFile(dir / c.name, c.log);
    std::vector<std::string> args{c.name, "expected.bin"};
    if (*c.option) args.push_back(c.option);
    RunResult first = RunTarvune(dir, args);
    ASSERT_EQ(first.status, 0) << c.what << first.output;
    const std::string expected = ReadFile(dir / "expected.bin");
    ASSERT_GT(expected.size(), 1024u) << c.what;
    int n = 0;
    // Under other names.
    for (const char* name : {"in.txt", "in", "IN.TXT"}) {
      SCOPED_TRACE(std::string(c.what) + " as " + name);
      WriteFile(dir / name, c.log);
      const std::string out = "n" + std::to_string(++n) + ".bin";
      args[0] = name;
      args[1] = out;
      RunResult run = RunTarvune(dir, args);
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(ReadFile(dir / out), expected);
    }
    // The text logs after a byte order mark and blank lines (ADIF and
    // Cabrillo read those in their own readers).
    if (!std::string_view(c.what).starts_with("ADIF") && std::string_view(c.what) != "Cabrillo") {
      for (const std::string& lead : leads) {
        SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(lead.size()) + " leading bytes");
        WriteFile(dir / "lead.txt", lead + c.log);
        const std::string out = "l" + std::to_string(++n) + ".bin";
        args[0] = "lead.txt";
        args[1] = out;
        RunResult run = RunTarvune(dir, args);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(ReadFile(dir / out), expected);
      }
    }
    // From standard input, through a pipe and as a file.
    for (const char* how : {"cat 'in' | ", "< 'in' "}) {
      SCOPED_TRACE(std::string(c.what) + " " + how);
      const std::string out = "s" + std::to_string(++n) + ".bin";
      RunResult run = Shell(dir, std::string(how) + Tarvune() + " - " + out + " " + c.option + " 2>&1");
      EXPECT_EQ(run.status, 0) << run.output;
      EXPECT_EQ(ReadFile(dir / out), expected);
    }
  }
}

// Standard output: the log there, every message on standard error, -v
// numbering QSOs as ever.
TEST(AnyLogIn, StandardOutput) {
  TempDir dir;
  CopySampleLog(dir);
  ASSERT_EQ(RunTarvune(dir, {"sample-cqww.bin", "expected.cbr"}).status, 0);
  RunResult run = Shell(dir, Tarvune() + " sample-cqww.bin - --to=cbr -v >out.cbr 2>err.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFile(dir / "out.cbr"), ReadFile(dir / "expected.cbr"));
  const std::string err = ReadFile(dir / "err.txt");
  EXPECT_EQ(err.substr(0, std::string(kBanner).size()), kBanner);
  EXPECT_NE(err.find("Converting QSO #1\r\n"), std::string::npos);
  EXPECT_NE(err.find("Converting QSO #25\r\n"), std::string::npos);
  EXPECT_NE(err.find("Processed 25 QSO's"), std::string::npos);
  EXPECT_FALSE(Exists(dir / "-"));
  // Standard input to standard output, the format named by --to in any case.
  run = Shell(dir, "cat sample-cqww.bin | " + Tarvune() + " - - --to=CBR 2>/dev/null >piped.cbr");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "piped.cbr"), ReadFile(dir / "expected.cbr"));
}

// Each refusal: the message printed as ever, then what and where; the output
// left only when the run wrote a QSO.
TEST(Refusals, TheLineAfterEachMessageAndTheOutputLeftOrNot) {
  TempDir dir;
  CopySampleLog(dir);
  WriteFile(dir / "empty.adi", "");
  WriteFile(dir / "empty.txt", "");
  WriteFile(dir / "letter.txt", "Dear contest manager,\r\n");
  WriteFile(dir / "exists.adi", "keep");
  std::filesystem::create_directory(dir.path() / "folder.adi");
  std::filesystem::create_directory(dir.path() / "logs");
  const std::string wrtcGood = "000001 N5TJ 20 CW 2000/07/08 12:34:56 DL1ABC 599 28\r\n";
  WriteFile(dir / "first-bad.log", "000001 N5TJ 20 RT 2000/07/08 12:34:56 DL1ABC 599 28\r\n");
  WriteFile(dir / "second-bad.log", wrtcGood + "   2 N5TJ 20 RTTY 2000/07/08 12:35:00 K1ABC 599 08\r\n");
  struct Case {
    std::string command;  // arguments after the program
    std::string text;     // what follows the banner
    const char* output;   // the output name, when one is expected ("": none)
    bool outputLeft;
  } const cases[] = {
      {"missing.adi out.cbr", "Error opening missing.adi\n\rmissing.adi: no such file\n\r", "out.cbr", false},
      {"folder.adi out.cbr", "Error opening folder.adi\n\rfolder.adi: a folder, not a file\n\r", "out.cbr", false},
      {"empty.adi out.cbr", "Error opening empty.adi\n\rempty.adi: the file is empty\n\r", "out.cbr", false},
      {"empty.txt out.cbr", "File type or contest not implemented!\n\rempty.txt: the file is empty\n\r", "out.cbr",
       false},
      {"- out.cbr </dev/null", "File type or contest not implemented!\n\rstandard input is empty\n\r", "out.cbr", false},
      {"letter.txt out.cbr",
       "File type or contest not implemented!\n\rletter.txt: its first bytes fit no log format this program reads (they "
       "begin \"Dear contest manager,\\x0D\\x0A\")\n\r",
       "out.cbr", false},
      {"sample-cqww.bin exists.adi",
       "Output file could not be opened\n\rexists.adi: the file exists already: give another name or remove it\n\r",
       "exists.adi", true},
      {"sample-cqww.bin folder.adi",
       "Output file could not be opened\n\rfolder.adi: a folder of that name exists: give a file name\n\r", "", false},
      {"sample-cqww.bin nowhere/out.adi", "Output file could not be opened\n\rnowhere/out.adi: no such folder\n\r",
       "nowhere/out.adi", false},
      {"sample-cqww.bin out.txt",
       "File type not implemented!\n\rout.txt: \"txt\" names no output format (bin, dbf, dat, sdf, log, adi, adif, cab, "
       "cbr, cabrillo, adx, csv, tsv, json)\n\r",
       "out.txt", false},
      {"sample-cqww.bin out.adi --to=xyz",
       "File type not implemented!\n\r--to=xyz: no output format has that name (bin, dbf, dat, sdf, log, adi, adif, cab, "
       "cbr, cabrillo, adx, csv, tsv, json)\n\r",
       "out.adi", false},
      {"sample-cqww.bin - --to=dbf",
       "Output file could not be opened\n\rstandard output: a dBase table is finished by a seek back to its header: give "
       "a file name\n\r",
       "", false},
      {"first-bad.log out.bin",
       "Error reading input file\n\rfirst-bad.log:1: \"RT\" is no mode of a WRTC log (CW, SSB)\n\rConversion "
       "Complete!\n\rProcessed 0 QSO's\n\r",
       "out.bin", false},
      {"second-bad.log kept.bin",
       "Error reading input file\n\rsecond-bad.log:2: \"RTTY\" is no mode of a WRTC log (CW, SSB)\n\rConversion "
       "Complete!\n\rProcessed 1 QSO's\n\r",
       "kept.bin", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    RunResult run = Shell(dir, Tarvune() + " " + c.command + " 2>&1");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output, kBanner + c.text);
    if (*c.output) {
      EXPECT_EQ(Exists(dir / c.output), c.outputLeft);
    }
  }
  EXPECT_EQ(ReadFile(dir / "exists.adi"), "keep");
  EXPECT_EQ(ReadFile(dir / "kept.bin").size(), 1024u + 50u);
}

// Files the system refuses: a root shell reads and writes anything, so these
// run only as a user.
TEST(Refusals, PermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read and write every file";
  TempDir dir;
  CopySampleLog(dir);
  WriteFile(dir / "locked.bin", ReadFile(dir / "sample-cqww.bin"));
  std::filesystem::permissions(dir.path() / "locked.bin", std::filesystem::perms::none);
  std::filesystem::create_directory(dir.path() / "ro");
  std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  RunResult run = RunTarvune(dir, {"locked.bin", "out.adi"});
  EXPECT_EQ(run.output, kBanner + std::string("Error opening locked.bin\n\rlocked.bin: permission denied: the file "
                                              "cannot be read\n\r"));
  run = RunTarvune(dir, {"sample-cqww.bin", "ro/out.adi"});
  EXPECT_EQ(run.output, kBanner + std::string("Output file could not be opened\n\rro/out.adi: no permission to "
                                              "create a file there\n\r"));
  std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms::owner_all);
}
