// Cabrillo logs as users' loggers write them, end to end through the built
// program: blank lines and a byte order mark before START-OF-LOG, header
// tags after the QSO lines, no CONTEST line, the mode words loggers put in
// the mode column, frequencies with decimals, standard input, and the line
// that says which QSO line was refused and why.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

using namespace testutil;

namespace {

// The whole command goes to /bin/sh because the tests need its redirections and its "rm; run"
// sequences. The status that comes back is that of the last command in the line, so after "rm -f
// out.cbr; ..." a test judges the converter alone.
RunResult Shell(const TempDir& dir, const std::string& command) {
  return RunProgram(dir.path().string(), {"/bin/sh", "-c", command});
}

// The single quotes keep a build path with blanks in it one word for the shell; a path that itself
// holds a single quote would end the quoting early.
std::string Tarvune() { return std::string("'") + DTARVUNE_PATH + "'"; }

const std::string kHead = "START-OF-LOG: 3.0\nCONTEST: CQ-WW-CW\nCALLSIGN: K1ABC\n";
// Date, time and both exchanges are fixed, so logs built from this differ only in frequency, mode
// and call. The line carries its own newline, which lets callers join lines with a plain +.
std::string Qso(const std::string& freq, const std::string& mode, const std::string& call) {
  return "QSO: " + freq + " " + mode + " 2024-03-15 1234 K1ABC 599 05 " + call + " 599 14\n";
}
// The two lines differ in width on purpose of the layout check: 7010 must come out padded to five
// columns as " 7010", and G3BB followed by one blank more than DL1AA.
const std::string kQsos = Qso("14025", "CW", "DL1AA") + Qso("7010", "CW", "G3BB");

// The Cabrillo 3.0 output of the plain log, every case compared with it.
const std::string kPlainOutput =
    "START-OF-LOG: 3.0\r\nCREATED-BY: Tarvune 1.63\r\nCONTEST: CQ-WW-CW\r\nCALLSIGN: K1ABC\r\n"
    "QSO: 14025 CW 2024-03-15 1234 K1ABC         599 05     DL1AA         599 14\r\n"
    "QSO:  7010 CW 2024-03-15 1234 K1ABC         599 05     G3BB          599 14\r\nEND-OF-LOG:\r\n";

// Returns the bytes of the converted file, or an empty string when none was made, so that a
// comparison fails instead of a missing file being read. The ending of out picks the format: the
// tests below get Cabrillo from .cbr and ADIF from .adi. The name goes into the shell line
// unquoted, so it must hold no blanks.
std::string Converted(const TempDir& dir, const std::string& log, const std::string& out, bool standardInput = false) {
  WriteFile(dir / "in.log", log);
  const std::string command = standardInput ? Tarvune() + " - " + out + " <in.log" : Tarvune() + " in.log " + out;
  // Cases share one folder and often one output name. Without the rm, a run that writes nothing
  // could pass on the file left by the case before it.
  RunResult run = Shell(dir, "rm -f " + out + "; " + command + " 2>&1");
  // EXPECT rather than ASSERT: googletest's fatal checks return without a value, which does not
  // compile in a function that returns a string.
  EXPECT_EQ(run.status, 0) << run.output;
  return Exists(dir / out) ? ReadFile(dir / out) : std::string();
}

TEST(CabrilloUsersFiles, HeaderAndLayoutAsLoggersWriteThem) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string log;
    // Several of these cut kPlainOutput at its first "QSO:": what stands before is the header,
    // what follows is the QSO lines and END-OF-LOG. Tags met among the QSO lines are expected
    // between the two halves, so OPERATORS, read after the first QSO, comes out before it. A
    // frequency wider than its column, such as 14025.5, is kept whole and pushes the rest of the
    // line right.
    std::string expected;
  } const cases[] = {
      {"plain", kHead + kQsos + "END-OF-LOG:\n", kPlainOutput},
      {"blank lines and a byte order mark first", "\xEF\xBB\xBF\n  \n\r\n" + kHead + kQsos + "END-OF-LOG:\n",
       kPlainOutput},
      {"CRLF line ends", [] {
         std::string s;
         // Only the input changes here. The output has CR LF ends whichever the log uses, so the
         // plain text is expected again.
         for (char c : kHead + kQsos + "END-OF-LOG:\n") s += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return s;
       }(),
       kPlainOutput},
      {"CONTEST after the QSO lines",
       "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\n" + kQsos + "CONTEST: CQ-WW-CW\nEND-OF-LOG:\n",
       "START-OF-LOG: 3.0\r\nCREATED-BY: Tarvune 1.63\r\nCALLSIGN: K1ABC\r\nCONTEST: CQ-WW-CW\r\n" +
           kPlainOutput.substr(kPlainOutput.find("QSO:"))},
      {"a closing SOAPBOX and a tag between QSO lines",
       kHead + Qso("14025", "CW", "DL1AA") + "OPERATORS: K1ABC W1XX\n" + Qso("7010", "CW", "G3BB") +
           "SOAPBOX: Great conditions\nSOAPBOX: 73\nEND-OF-LOG:\nSOAPBOX: after the end, not read\n",
       kPlainOutput.substr(0, kPlainOutput.find("QSO:")) +
           "OPERATORS: K1ABC W1XX\r\nSOAPBOX: Great conditions\r\nSOAPBOX: 73\r\n" +
           kPlainOutput.substr(kPlainOutput.find("QSO:"))},
      {"tabs and runs of blanks, words across every sixteenth and sixty-fourth byte",
       kHead + "QSO:\t14025  CW\t2024-03-15   1234 K1ABC\t\t599 05                 DL1AA  599\t14\n" +
           "QSO:  7010 CW 2024-03-15 1234 K1ABC" + std::string(40, ' ') + "599 05 G3BB 599 14   \n",
       kPlainOutput},
      {"kHz with decimals", kHead + Qso("14025.5", "CW", "DL1AA") + Qso("7010.25", "CW", "G3BB"),
       kPlainOutput.substr(0, kPlainOutput.find("QSO:")) +
           "QSO: 14025.5 CW 2024-03-15 1234 K1ABC         599 05     DL1AA         599 14\r\n"
           "QSO: 7010.25 CW 2024-03-15 1234 K1ABC         599 05     G3BB          599 14\r\nEND-OF-LOG:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Converted(dir, c.log, "out.cbr"), c.expected);
    // Standard input, which cannot seek, gives the same.
    EXPECT_EQ(Converted(dir, c.log, "out.cbr", true), c.expected);
  }
}

TEST(CabrilloUsersFiles, TagsAfterTheQsoLinesFromStandardInputBeyondWhatIsHeld) {
  // Standard input keeps a megabyte of lines after the first QSO line to
  // find the header's tags in; a tag within that reaches the header.
  TempDir dir;
  std::string log = "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\n";
  // Each line is 56 bytes with its newline, so 280,000 bytes stand between the first QSO line and
  // the CONTEST tag, well inside the megabyte.
  for (int i = 0; i < 5000; ++i) log += Qso("14025", "CW", "DL1AA");
  log += "CONTEST: CQ-WW-CW\nEND-OF-LOG:\n";
  const std::string fromFile = Converted(dir, log, "file.cbr");
  // Checked by itself because the comparison below would also hold if both runs had lost the tag.
  EXPECT_NE(fromFile.find("CONTEST: CQ-WW-CW\r\n"), std::string::npos);
  EXPECT_EQ(Converted(dir, log, "stdin.cbr", true), fromFile);
}

TEST(CabrilloUsersFiles, NoContestLineIsAGeneralLog) {
  TempDir dir;
  const std::string log = "START-OF-LOG: 3.0\nCALLSIGN: K1ABC\n" + Qso("14025", "CW", "DL1AA") + "END-OF-LOG:\n";
  const std::string adif = Converted(dir, log, "out.adi");
  EXPECT_NE(adif.find("<CALL:5>DL1AA"), std::string::npos);
  // Searched without bracket or length, so a CONTEST_ID field of any value would be found.
  EXPECT_EQ(adif.find("CONTEST_ID"), std::string::npos);
  const std::string cabrillo = Converted(dir, log, "out.cbr");
  EXPECT_EQ(cabrillo.find("CONTEST:"), std::string::npos);
  // The text stops at the sender's call, which leaves the width of the later columns to the layout
  // test.
  EXPECT_NE(cabrillo.find("QSO: 14025 CW 2024-03-15 1234 K1ABC"), std::string::npos);
}

TEST(CabrilloUsersFiles, ModeWordsOfLoggers) {
  TempDir dir;
  struct Case {
    const char* word;
    // Several words fall together here: USB, LSB and AM all become PH, so the Cabrillo output no
    // longer tells them apart, while the ADIF fields do.
    const char* code;     // the Cabrillo output's mode column
    // The number in a tag is the length of its value, as in <MODE:4>RTTY. The closing "<" pins the
    // end of the value and requires the next tag to follow at once, so for FT4 the SUBMODE must
    // stand directly behind MFSK.
    const char* fields;   // the ADIF output's MODE (and SUBMODE)
  } const cases[] = {
      {"CW", "CW", "<MODE:2>CW<"},
      {"PH", "PH", "<MODE:3>SSB<"},
      {"ph", "PH", "<MODE:3>SSB<"},
      {"SSB", "PH", "<MODE:3>SSB<"},
      {"USB", "PH", "<MODE:3>SSB<SUBMODE:3>USB<"},
      {"LSB", "PH", "<MODE:3>SSB<SUBMODE:3>LSB<"},
      {"AM", "PH", "<MODE:2>AM<"},
      {"FM", "FM", "<MODE:2>FM<"},
      {"RY", "RY", "<MODE:4>RTTY<"},
      {"RTTY", "RY", "<MODE:4>RTTY<"},
      {"FSK", "RY", "<MODE:4>RTTY<"},
      {"DG", "DG", "<MODE:4>DATA<"},
      {"FT8", "DG", "<MODE:3>FT8<"},
      {"FT4", "DG", "<MODE:4>MFSK<SUBMODE:3>FT4<"},
      {"PSK31", "DG", "<MODE:3>PSK<SUBMODE:5>PSK31<"},
      {"OLIVIA", "DG", "<MODE:6>OLIVIA<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::string log = kHead + Qso("14025", c.word, "DL1AA") + "END-OF-LOG:\n";
    const std::string cabrillo = Converted(dir, log, "out.cbr");
    // The code is matched between the frequency and the date, since a bare "CW" would also be
    // found in the CONTEST line.
    EXPECT_NE(cabrillo.find(std::string("QSO: 14025 ") + c.code + " 2024-03-15"), std::string::npos) << cabrillo;
    const std::string adif = Converted(dir, log, "out.adi");
    EXPECT_NE(adif.find(c.fields), std::string::npos) << adif;
  }
}

TEST(CabrilloUsersFiles, EachRefusalSaysTheLineAndWhy) {
  TempDir dir;
  const std::string good = Qso("14025", "CW", "DL1AA");
  struct Case {
    const char* what;
    std::string log;
    // Compared whole, so one message more or less fails the case. A refused mode or a line too
    // short ends the reading, and only the QSOs before it count as processed. A bad date, time or
    // frequency bound for out.bin is counted as processed and again as not written: two processed,
    // one not written.
    std::string lines;  // what follows the banner
    // True once a QSO line has been accepted by the reader, even if nothing of it could be stored,
    // as in the date case; false when the first line is refused or the log is not recognised.
    bool outputLeft;
    std::string out = "out.cbr";
  } const cases[] = {
      {"a mode no logger's word", kHead + good + Qso("7010", "CW/Digital", "G3BB"),
       "Error reading input file\n\rk1abc.log:5: \"CW/Digital\" is no Cabrillo mode (CW, PH, FM, RY, DG)\n\r"
       "Conversion Complete!\n\rProcessed 1 QSO's\n\r",
       true},
      {"the first QSO line refused", kHead + Qso("7010", "XX", "G3BB"),
       "Error reading input file\n\rk1abc.log:4: \"XX\" is no Cabrillo mode (CW, PH, FM, RY, DG)\n\r"
       "Conversion Complete!\n\rProcessed 0 QSO's\n\r",
       false},
      // A date, time or frequency that is none, into a log that stores them
      // as numbers (Cabrillo 3.0 writes the line back as read): the line is
      // named and the run goes on.
      {"a date", kHead + "QSO: 14025 CW 2024-02-30 1234 K1ABC 599 05 DL1AA 599 14\n",
       "k1abc.log:4: \"2024-02-30\" is no date (day 30 of February 2024)\n\r"
       "Conversion Complete!\n\rProcessed 1 QSO's\n\rNot written: 1 QSO's whose date, time, call or band is invalid\n\r",
       true, "out.bin"},
      {"a time", kHead + good + "QSO: 14025 CW 2024-03-15 1275 K1ABC 599 05 DL1AA 599 14\n",
       "k1abc.log:5: \"1275\" is no time (minute 75)\n\rConversion Complete!\n\r"
       "Processed 2 QSO's\n\rNot written: 1 QSO's whose date, time, call or band is invalid\n\r"
       "Not written to CT 8: FREQ 1, RST_SENT 1\n\r",
       true, "out.bin"},
      {"a frequency", kHead + "\n" + good + Qso("14O25", "CW", "G3BB"),
       "k1abc.log:6: FREQ \"14O25\" is no frequency (the letter O in it)\n\rConversion Complete!\n\r"
       "Processed 2 QSO's\n\rNot written: 1 QSO's whose date, time, call or band is invalid\n\r"
       "Not written to CT 8: FREQ 1, RST_SENT 1\n\r",
       true, "out.bin"},
      {"too few words", kHead + good + "QSO: 14025 CW 2024-03-15 1234 K1ABC\n",
       "Error reading input file\n\rk1abc.log:5: a QSO line of 5 words: it needs the frequency, mode, date, time and "
       "both calls\n\rConversion Complete!\n\rProcessed 1 QSO's\n\r",
       true},
      {"a line number after blank lines first", "\n\n" + kHead + good + Qso("7010", "CW/Digital", "G3BB"),
       "Error reading input file\n\rk1abc.log:7: \"CW/Digital\" is no Cabrillo mode (CW, PH, FM, RY, DG)\n\r"
       "Conversion Complete!\n\rProcessed 1 QSO's\n\r",
       true},
      {"an empty file", "", "File type or contest not implemented!\n\rk1abc.log: the file is empty\n\r", false},
      {"not a Cabrillo log", "\n\nSTART-OF-LOOG: 3.0\n" + good,
       "File type or contest not implemented!\n\rk1abc.log: its first bytes fit no log format this program reads (they "
       "begin \"START-OF-LOOG: 3.0\\x0AQSO: \")\n\r",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name is fixed because the expected messages begin with it.
    WriteFile(dir / "k1abc.log", c.log);
    RunResult run = Shell(dir, "rm -f " + c.out + "; " + Tarvune() + " k1abc.log " + c.out + " 2>&1");
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.output, kBanner + c.lines);
    EXPECT_EQ(Exists(dir / c.out), c.outputLeft);
  }
}

TEST(CabrilloUsersFiles, RefusalsOfTheReaderItselfUnderACabrilloName) {
  // Named .cbr, a file the content does not place is still given to the
  // Cabrillo reader when it starts so; these reach the reader's own reasons.
  TempDir dir;
  struct Case {
    const char* what;
    std::string log;
    // The doubled backslash stands for a literal one: the program prints the control byte as the
    // four characters \x0D.
    const char* reason;
  } const cases[] = {
      {"only blank lines", "\n \n\t\n", "k1abc.cbr: the file holds only blank lines"},
      {"carriage returns alone", "START-OF-LOG: 3.0\rCALLSIGN: K1ABC\r",
       "k1abc.cbr:1: the lines end in carriage returns alone: \"START-OF-LOG: 3.0\\x0DCALLSIGN: K1ABC\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "k1abc.cbr", c.log);
    RunResult run = Shell(dir, "rm -f out.adi; " + Tarvune() + " k1abc.cbr out.adi 2>&1");
    EXPECT_NE(run.status, 0);
    // Only the reason is looked for, so the banner and other messages around it may change without
    // failing this test.
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    EXPECT_FALSE(Exists(dir / "out.adi"));
  }
}

}  // namespace
