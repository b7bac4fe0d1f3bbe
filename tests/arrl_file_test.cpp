// The ARRL text log: lines written from CT 8 logs by the built program, lines
// read back field by field, and ARRL logs converted to ARRL logs unchanged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ct8_builder.h"
#include "formats/text/arrl_file.h"
#include "test_util.h"

using namespace testutil;

namespace {

Ct8Header Station(uint8_t contestCode) {
  Ct8Header h;
  h.call = "K1ABC";
  h.contestCode = contestCode;
  return h;
}

// Seconds since 1970 of a UTC date and time, as the records hold them.
uint32_t Utc(int y, int mo, int d, int h, int mi) { return Ct8Time(y, mo, d, h, mi) - 25200; }

// Runs the built program once on a CT 8 log made from the header and records, and returns the
// whole text of out.log. The text is read while dir is still in scope, and result keeps the
// program's messages for the caller's failure output.
std::string ConvertCt8(const Ct8Header& h, const std::vector<Ct8Record>& records, const std::string& options,
                       RunResult* result) {
  TempDir dir;
  WriteFile(dir / "in.bin", BuildCt8Log(h, records));
  std::vector<std::string> args{"in.bin", "out.log"};
  // An empty option string is left out, because pushing it would hand the program an empty third
  // argument instead of none.
  if (!options.empty()) args.push_back(options);
  *result = RunTarvune(dir, args);
  // The marker differs from every expected log, so a run that wrote nothing fails the comparison
  // visibly, with the program's output beside it.
  return Exists(dir / "out.log") ? ReadFile(dir / "out.log") : std::string("<no file>");
}

}  // namespace

// Compares whole files, line ends included, so one column moved by a single blank fails. The
// expected strings are split into adjacent literals roughly at the column borders; the compiler
// joins them, and the splits have no meaning of their own.
TEST(ArrlFile, LinesOfEachLayout) {
  // Printed day first with a two-digit year: this time must come out as 02/12/00 2201, and t99 as
  // 06/11/99 2105.
  const uint32_t t = Ct8Time(2000, 12, 2, 22, 1);
  const uint32_t t99 = Ct8Time(1999, 11, 6, 21, 5);

  // The sent half of both Sweepstakes lines comes from this header: precedence A, check "5" padded
  // to 05, and section CT.
  Ct8Header ss = Station(7);
  ss.ssPrecedence = 'A';
  ss.ssCheck = "5";
  ss.section = "CT";
  // The serial argument is 0 here and word30 supplies 17, whereas ss2 passes 1234 as the argument.
  // The lines must show 17 and 1234, so both places a received serial can come from are covered.
  Ct8Record ss1 = Ct8Qso("W1AW", "CT", 2, 1, 0, t99);
  // The received precedence is held as a bit: 0x40 must print as B, and 0x04 in ss2 as A.
  ss1.precedenceBits = 0x40;
  ss1.word30 = 17;
  // The received check is a plain number printed in two digits, so 5 becomes 05, while 72 in ss2
  // stays as it is.
  ss1.byte46 = 5;
  // 85 minutes after 21:05 is 22:30, so the second line must show 2230.
  Ct8Record ss2 = Ct8Qso("N6XYZ", "SCV", 3, 1, 1234, t99 + 85 * 60);
  ss2.precedenceBits = 0x04;
  ss2.byte46 = 72;

  Ct8Header iaru = Station(13);
  // Sent on every IARU line. What is received is placed by its kind: "28" goes into the zone
  // column and "ARRL" into the society column after it.
  iaru.zone = "8";
  Ct8Header fd = Station(9);
  // The count and the class letter print together as 2A.
  fd.fdTransmitters = 2;
  fd.fdClass = 'A';
  fd.section = "CT";
  Ct8Header fdCounted = Station(9);  // no transmitter count, class kept as a number from A
  fdCounted.fdClass = 3;
  Ct8Record fd1 = Ct8Qso("W1AW", "EMA", 4, 2, 0, t);
  // The received class is split over two bytes, a transmitter count of 3 and the letter B, and
  // prints as 3B.
  fd1.byte32 = 3;
  fd1.byte33 = 'B';
  Ct8Header vhf = Station(8);
  // The own grid, printed before the received one on both VHF lines.
  vhf.grid = "FN31";

  struct Case {
    const char* name;
    Ct8Header header;
    std::vector<Ct8Record> records;
    std::string options;
    std::string expected;
  };
  // Band codes depend on the contest. In the VHF case 1 and 2 print as 50 and 144, while 1 is 160
  // in Arrl160 and 2 is 80 elsewhere; the Arrl10 line says 10 although its record holds 4. Reports
  // follow the mode: 59 prints as 599 on CW and as 59 on SSB, and 57 on CW as 579. The last two
  // cases have contest code 0 and take their layout from the -c option alone.
  const std::vector<Case> cases{
      {"Sweepstakes", ss, {ss1, ss2}, "",
       "80  CW  06/11/99 2105 " "1    A " "K1ABC      05  CT " "17   B W1AW       05 CT   " "   " "0\r\n"
       "40  CW  06/11/99 2230 " "2    A " "K1ABC      05  CT " "1234 A N6XYZ      72 SCV  " "   " "0\r\n"},
      {"ArrlDx", Station(3), {Ct8Qso("DL1XYZ", "100", 4, 1, 57, t)}, "",
       "20  CW  02/12/00 2201 " "1     " "DL1XYZ        " " 599      " " 579" " 100  " "   0" "  0\r\n"},
      {"IaruZoneAndSociety", iaru, {Ct8Qso("DL1XYZ", "28", 4, 1, 59, t), Ct8Qso("W1AW", "ARRL", 5, 2, 59, t)}, "",
       "20  CW  02/12/00 2201 " "1     " "DL1XYZ       " " 599" "     8" " 599" " 28" "    " "  0" "  0\r\n"
       "15  SSB 02/12/00 2201 " "2     " "W1AW         " " 59 " "     8" " 59 " " ARRL " "   0" "  0\r\n"},
      {"Arrl10", Station(5), {Ct8Qso("XE1ABC", "DF", 4, 1, 59, t)}, "",
       "10  CW  02/12/00 2201 " "1     " " XE1ABC       " " 599" "      " " 599" " DF   " "   0" "  0\r\n"},
      {"Arrl160", Station(6), {Ct8Qso("VE3ABC", "ON", 1, 1, 599, t)}, "",
       "160 CW  02/12/00 2201 " "1     " " VE3ABC      " " 599" "      " " 599" " ON   " "   0" "  0\r\n"},
      {"FieldDay", fd, {fd1}, "",
       "20  SSB 02/12/00 2201 " "1     " "W1AW          " "  2A" " CT  " "  3B" " EMA " " 0\r\n"},
      {"FieldDayClassNumber", fdCounted, {fd1}, "",
       "20  SSB 02/12/00 2201 " "1     " "W1AW          " "  1D" " ??? " "  3B" " EMA " " 0\r\n"},
      {"ArrlDxFromOutside", Station(4), {Ct8Qso("W1AW", "MA", 4, 1, 57, t)}, "",
       "20  CW  02/12/00 2201 " "1     " "W1AW          " " 599" "      " "579" " MA   " "   0" "  0\r\n"},
      {"VhfGrids", vhf, {Ct8Qso("W1XX", "FN42", 1, 2, 59, t), Ct8Qso("K2YY", "FN20", 2, 5, 59, t)}, "",
       "50  SSB 02/12/00 2201 " "1     " "W1XX          " " FN31" " FN42" "  " "  0" "  0\r\n"
       "144 FM  02/12/00 2201 " "2     " "K2YY          " " FN31" " FN20" "  " "  0" "  0\r\n"},
      {"NorthAmericanQsoParty", Station(0), {Ct8Qso("W1AW", "CT", 2, 1, 59, t)}, "-cNAQP",
       "80  CW  02/12/00 2201 " "1     " "W1AW          " " -          " " CT          " "  " "        0\r\n"},
      {"Sprint", Station(0), {Ct8Qso("W1AW", "CT", 3, 1, 59, t)}, "-cSPRINT",
       "40  CW  02/12/00 2201 " "1     " "W1AW         " "    0" "  " "-          " " CT    " "  " "        0\r\n"},
  };
  for (const Case& c : cases) {
    RunResult r;
    // The program's messages land in r and are shown only when the comparison fails, together with
    // the case name.
    std::string out = ConvertCt8(c.header, c.records, c.options, &r);
    EXPECT_EQ(out, c.expected) << c.name << "\n" << r.output;
  }
}

// The refusal follows from the contest finally chosen, not from the code in the log alone: code 0
// is refused here without an option and with -cQSO or -cSTEWP, yet the test above converts it with
// -cNAQP.
TEST(ArrlFile, RefusesContestsWithoutLayout) {
  struct Refused {
    uint8_t contestCode;
    const char* options;
  };
  const Refused cases[] = {{0, ""}, {2, ""}, {12, ""}, {10, ""}, {11, ""}, {0, "-cQSO"}, {0, "-cSTEWP"}};
  for (const Refused& c : cases) {
    RunResult r;
    // The returned text is ignored, since only the message matters here. The same record is used
    // for each case, so the contest is the one thing that changes.
    ConvertCt8(Station(c.contestCode), {Ct8Qso("W1AW", "5", 2, 1, 59, 100000)}, c.options, &r);
    // The message ends in line feed then carriage return, in that order. The int() below makes a
    // failure print the code as a number, because a uint8_t would be streamed as a character.
    EXPECT_NE(r.output.find("Contest not supported by output file\n\r"), std::string::npos)
        << int(c.contestCode) << c.options << "\n" << r.output;
  }
}

namespace {

// What a line reads as; the defaults are those of a cleared record.
struct Read {
  // The cases set these members with designated initializers, which C++ accepts only in
  // declaration order, so a member moved or inserted here must fit the order used there. Members a
  // case leaves out are still compared, against the defaults below.
  uint8_t band = 0;
  uint8_t mode = 0;
  // Seconds since 1970 in UTC, as Utc gives them.
  uint32_t timeOn = 0;
  std::string call = "";
  int serialRcvd = 0;
  // Holds two kinds of value: the precedence letter of a Sweepstakes line, or the transmitter
  // count of a Field Day class, so 3B gives 3 here and 'B' in check.
  uint8_t precedence = ' ';
  // A number in Sweepstakes (05 gives 5) and the class letter in Field Day. A Field Day class
  // without a letter, such as 12, leaves kNoCheck.
  uint8_t check = tarvune::kNoCheck;
  std::string section = "";
  int rstSent = 0;
  int rstRcvd = 0;
  std::string exchange = "";
  // An IARU exchange that is a number, such as 28, is expected here, and one of letters, such as
  // ARRL, in exchange.
  int ituZone = 0;
  std::string name = "";
  // 1 when the line has the * mark before its points, otherwise 0.
  int multCount = 0;
  int points = 0;
};

// Uses EXPECT throughout, so one run reports all fields that differ instead of stopping at the
// first. The text fields are turned into std::string so that their characters are compared.
void ExpectRecord(const tarvune::QsoRecord& q, const Read& e, const std::string& what) {
  EXPECT_EQ(q.band, e.band) << what;
  EXPECT_EQ(q.mode, e.mode) << what;
  EXPECT_EQ(q.timeOn, e.timeOn) << what;
  EXPECT_EQ(std::string(q.call), e.call) << what;
  EXPECT_EQ(q.serialRcvd, e.serialRcvd) << what;
  EXPECT_EQ(q.precedence, e.precedence) << what;
  EXPECT_EQ(q.check, e.check) << what;
  EXPECT_EQ(std::string(q.section), e.section) << what;
  EXPECT_EQ(q.rstSent, e.rstSent) << what;
  EXPECT_EQ(q.rstRcvd, e.rstRcvd) << what;
  EXPECT_EQ(std::string(q.exchange), e.exchange) << what;
  EXPECT_EQ(q.ituZone, e.ituZone) << what;
  EXPECT_EQ(std::string(q.name), e.name) << what;
  EXPECT_EQ(q.multCount, e.multCount) << what;
  EXPECT_EQ(q.points, e.points) << what;
}

}  // namespace

TEST(ArrlFile, ReadsEachLayout) {
  // The lines write this year as 100, counted from 1900, so 02/12/100 is 2 December 2000 and
  // 02/12/99 is in 1999. Utc takes seven hours (25200 seconds) off Ct8Time to match what the
  // reader stores.
  const uint32_t t = Utc(2000, 12, 2, 22, 1);
  struct Case {
    const char* options;
    const char* line;
    Read expected;
  };
  // Band numbers here are the record's own, not the CT 8 codes: 20 metres is 5, 10 metres is 9 and
  // 50 MHz is 10. PH reads as mode 2 just as SSB does. An unknown band or mode word leaves 0 and
  // the rest of the line is still read, as the last case shows.
  const Case cases[] = {
      {"-cSS", "80  CW  06/11/99 2105 1    A K1ABC      05  CT 17   B W1AW       05 CT    * 2\r",
       {.band = 2, .mode = 1, .timeOn = Utc(1999, 11, 6, 21, 5), .call = "W1AW", .serialRcvd = 17,
        .precedence = 'B', .check = 5, .section = "CT", .multCount = 1, .points = 2}},
      {"-cARRL160", "160 CW  02/12/100 2201 1      VE3ABC       599       579 ON    * 2  0\r",
       {.band = 1, .mode = 1, .timeOn = t, .call = "VE3ABC", .rstSent = 599, .rstRcvd = 579, .exchange = "ON",
        .multCount = 1, .points = 2}},
      // Points of two digits are points, with or without the mark.
      {"-cARRLDX", "20  CW  02/12/100 2201 1     DL1XYZ         599       579 100   * 12  0\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 579, .exchange = "100",
        .multCount = 1, .points = 12}},
      {"-cARRLDX", "20  CW  02/12/100 2201 1     DL1XYZ         599       579 100     12  0\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 579, .exchange = "100",
        .points = 12}},
      // Tabs separate words as blanks do: alone, in runs, among blanks, first and last.
      {"-cARRLDX", "\t20\tCW\t02/12/100\t2201 1\t\tDL1XYZ \t599\t579\t100\t*\t12\t0\t\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 579, .exchange = "100",
        .multCount = 1, .points = 12}},
      {"-cIARU", "15  PH  02/12/100 2201 2     W1AW          59      8 59  ARRL    1  0\r",
       {.band = 7, .mode = 2, .timeOn = t, .call = "W1AW", .rstSent = 59, .rstRcvd = 59, .exchange = "ARRL",
        .points = 1}},
      {"-cIARU", "20  CW  02/12/100 2201 1     DL1XYZ        599     8 599 28      3  0\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 599, .ituZone = 28,
        .points = 3}},
      {"-cFD", "20  SSB 02/12/100 2201 1     W1AW            2A CT    3B EMA  1\r",
       {.band = 5, .mode = 2, .timeOn = t, .call = "W1AW", .precedence = 3, .check = 'B', .section = "EMA",
        .points = 1}},
      {"-cFD", "20  SSB 02/12/100 2201 1     W1AW            2A CT    12 EMA  1\r",  // no class letter
       {.band = 5, .mode = 2, .timeOn = t, .call = "W1AW", .precedence = 12, .section = "EMA", .points = 1}},
      // As written: the sent exchange left blank.
      {"-cARRL10", "10  CW  02/12/100 2201 1      XE1ABC        599       599 DF    * 4  0\r",
       {.band = 9, .mode = 1, .timeOn = t, .call = "XE1ABC", .rstSent = 599, .rstRcvd = 599, .exchange = "DF",
        .multCount = 1, .points = 4}},
      // The sent exchange filled in, in its column or anywhere.
      {"-cARRL10", "10  CW  02/12/100 2201 1      XE1ABC        599 CT    599 DF      4  0\r",
       {.band = 9, .mode = 1, .timeOn = t, .call = "XE1ABC", .rstSent = 599, .rstRcvd = 599, .exchange = "DF",
        .points = 4}},
      {"-cARRL10", "10 CW 02/12/100 2201 1 XE1ABC 599 CT 599 DF 4\r",
       {.band = 9, .mode = 1, .timeOn = t, .call = "XE1ABC", .rstSent = 599, .rstRcvd = 599, .exchange = "DF",
        .points = 4}},
      {"-cARDXDX", "20  CW  02/12/100 2201 1     W1AW           599      579 MA      0  0\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "W1AW", .rstSent = 599, .rstRcvd = 579, .exchange = "MA"}},
      {"-cARDXDX", "20  CW  02/12/100 2201 1     W1AW           599 100  579 MA      2  0\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "W1AW", .rstSent = 599, .rstRcvd = 579, .exchange = "MA",
        .points = 2}},
      // Grids: both, only the received one, only the own one; a year of the
      // 1900s puts the received grid in columns 49 to 52.
      {"-cVHFQSO", "50  SSB 02/12/100 2201 1     W1XX           FN31 FN42  * 3  0\r",
       {.band = 10, .mode = 2, .timeOn = t, .call = "W1XX", .exchange = "FN42", .multCount = 1, .points = 3}},
      {"-cVHFQSO", "50  SSB 02/12/100 2201 1     W1XX                FN42    3  0\r",
       {.band = 10, .mode = 2, .timeOn = t, .call = "W1XX", .exchange = "FN42", .points = 3}},
      {"-cVHFQSO", "50  SSB 02/12/100 2201 1     W1XX           FN31        3  0\r",
       {.band = 10, .mode = 2, .timeOn = t, .call = "W1XX", .points = 3}},
      {"-cVHFQSO", "1.2 FM  02/12/99 2201 1     W1XX           FN31 FN42    0  0\r",
       {.band = 16, .mode = 5, .timeOn = Utc(1999, 12, 2, 22, 1), .call = "W1XX", .exchange = "FN42"}},
      {"-cNAQP", "80  CW  02/12/100 2201 1     W1AW           RANDY       CT           *        2\r",
       {.band = 2, .mode = 1, .timeOn = t, .call = "W1AW", .exchange = "CT", .name = "RANDY", .multCount = 1,
        .points = 2}},
      {"-cSPRINT", "40  CW  02/12/100 2201 7     W1AW           123  RANDY       CT       2\r",
       {.band = 3, .mode = 1, .timeOn = t, .call = "W1AW", .serialRcvd = 123, .exchange = "CT", .name = "RANDY",
        .points = 2}},
      // RY is no mode word; a missing mode word (RTTY and AM are written
      // without one) leaves the date where it is.
      {"-cARRLDX", "20  RY  02/12/100 2201 1     DL1XYZ         599       579 100     1  0\r",
       {.band = 5, .timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 579, .exchange = "100", .points = 1}},
      {"-cARRLDX", "20      02/12/100 2201 1     DL1XYZ         599       579 100     1  0\r",
       {.band = 5, .timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 579, .exchange = "100", .points = 1}},
      // A line that ends early; a contest without a layout of its own.
      {"-cARRLDX", "20  CW  02/12/100 2201 1     DL1XYZ\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "DL1XYZ"}},
      {"-cCQWW", "20  CW  02/12/100 2201 1     DL1XYZ 3\r",
       {.band = 5, .mode = 1, .timeOn = t, .call = "DL1XYZ", .points = 3}},
      {"-cARRLDX", "2   XX  02/12/100 2201 1     DL1XYZ         599       579 100     1  0\r",
       {.timeOn = t, .call = "DL1XYZ", .rstSent = 599, .rstRcvd = 579, .exchange = "100", .points = 1}},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    // All cases share one directory, so the counter gives each its own file name.
    const std::string path = dir / ("line" + std::to_string(n++) + ".log");
    // Each line already ends in CR, and the line feed added here completes the CR LF pair.
    WriteFile(path, std::string(c.line) + "\n");
    // A fresh reader for each case, so that no header value or contact count carries over from the
    // line before.
    tarvune::ArrlFile f;
    ASSERT_EQ(f.Open(path.c_str(), tarvune::kInputMode), 1);
    // The options come after Open and before the first ReadQso, because the layout depends on the
    // contest they name. The call is checked straight afterwards, so a Sweepstakes log must have
    // its header filled in before any contact is read.
    ASSERT_EQ(f.ParseOptions((std::string(c.options) + " ").c_str()), 1);
    // The file names no station, but a Sweepstakes line its own call.
    EXPECT_STREQ(f.header.call, std::string(c.options) == "-cSS" ? "K1ABC" : "");
    tarvune::QsoRecord q;
    ASSERT_EQ(f.ReadQso(q), 1) << c.line;
    // Reading the last contact does not yet count as the end; AtEnd turns true only once a further
    // ReadQso has found nothing.
    EXPECT_FALSE(f.AtEnd());
    ExpectRecord(q, c.expected, c.line);
    EXPECT_EQ(f.ReadQso(q), 0);
    EXPECT_TRUE(f.AtEnd());
    // The ReadQso that returned 0 must not add to the count.
    EXPECT_EQ(f.qsoCount, 1u);
  }
}

TEST(ArrlFile, LinesThatAreNoContacts) {
  // Blank lines (of blanks or tabs) are passed over, an over-long line is
  // one contact, and a last line without CR or line feed still counts.
  const std::string good = "20  CW  02/12/100 2201 1     DL1XYZ         599       579 100   * 2  0";
  // The tail after 600 blanks would give a multiplier mark and 9 points if it were read as part of
  // the contact or as another line. The expected record has 3 points and no mark, and the total
  // stays at three contacts.
  const std::string longLine = "20  CW  02/12/100 2202 2     OK1ABC         599       589 KW      3  0" +
                               std::string(600, ' ') + "JUNK * 9";
  TempDir dir;
  WriteFile(dir / "in.log", good + "\r\n\r\n   \r\n\t \t\r\n" + longLine + "\r\n\n" + "40  CW  02/12/100 2203 3     S50A           599       599 KW    * 2  0");
  tarvune::ArrlFile f;
  ASSERT_EQ(f.Open((dir / "in.log").c_str(), tarvune::kInputMode), 1);
  ASSERT_EQ(f.ParseOptions("-cARRLDX "), 1);
  tarvune::QsoRecord q;
  ASSERT_EQ(f.ReadQso(q), 1);
  ExpectRecord(q, {.band = 5, .mode = 1, .timeOn = Utc(2000, 12, 2, 22, 1), .call = "DL1XYZ", .rstSent = 599,
                   .rstRcvd = 579, .exchange = "100", .multCount = 1, .points = 2}, "first");
  // The same record is used again without being cleared here. The first contact set multCount to 1
  // and this line has no mark, so ReadQso itself must reset what the line does not say.
  ASSERT_EQ(f.ReadQso(q), 1);
  ExpectRecord(q, {.band = 5, .mode = 1, .timeOn = Utc(2000, 12, 2, 22, 2), .call = "OK1ABC", .rstSent = 599,
                   .rstRcvd = 589, .exchange = "KW", .points = 3}, "long");
  ASSERT_EQ(f.ReadQso(q), 1);
  // The last line has no line end, so the reader meets the end of the file while reading it. It
  // must still hand over the contact first and report the end on the next call.
  EXPECT_FALSE(f.AtEnd());
  ExpectRecord(q, {.band = 3, .mode = 1, .timeOn = Utc(2000, 12, 2, 22, 3), .call = "S50A", .rstSent = 599,
                   .rstRcvd = 599, .exchange = "KW", .multCount = 1, .points = 2}, "last");
  EXPECT_EQ(f.ReadQso(q), 0);
  EXPECT_TRUE(f.AtEnd());
  EXPECT_EQ(f.qsoCount, 3u);
}

// A round trip through reader and writer: anything the reader drops or the writer aligns
// differently changes the file. Two-digit years are used because that is how they are written, so
// 00 must be read as 2000 and come out as 00 again.
TEST(ArrlFile, ConvertedToItselfUnchanged) {
  // Logs as this format writes them when the header holds no station data
  // (the own precedence, check, section, zone and grid unknown), read with
  // -c and written again.
  struct Case {
    const char* contest;
    std::string log;
  };
  const Case cases[] = {
      {"-cSS",
       "80  CW  06/11/99 2105 1    ? NOCALL     00 ??? 17   B W1AW       05 CT    * 2\r\n"
       "40  CW  06/11/99 2230 2    ? NOCALL     00 ??? 1234 A N6XYZ      72 SCV     2\r\n"},
      {"-cARRLDX",
       "20  CW  02/12/00 2201 1     DL1XYZ         599       579 100   * 2  0\r\n"
       "17  SSB 31/12/00 2359 2     JA1ABC         59        57  KW      3  0\r\n"},
      {"-cIARU",
       "20  CW  02/12/00 2201 1     DL1XYZ        599     0 599 28    * 3  0\r\n"
       "15  SSB 02/12/00 2201 2     W1AW          59      0 59  ARRL    1  0\r\n"},
      {"-cARRL10", "10  CW  02/12/00 2201 1      XE1ABC        599       599 DF    * 4  0\r\n"},
      {"-cARRL160", "160 CW  02/12/00 2201 1      VE3ABC       599       579 ON    * 2  0\r\n"},
      {"-cFD", "20  SSB 02/12/00 2201 1     W1AW            1A ???   3B EMA  1\r\n"},
      {"-cARDXDX", "20  CW  02/12/00 2201 1     W1AW           599      579 MA    * 3  0\r\n"},
      {"-cVHFQSO",
       "50  SSB 02/12/00 2201 1     W1XX                FN42  * 3  0\r\n"
       "432 FM  02/12/00 2202 2     W1XX                FN42    2  0\r\n"
       "10G CW  02/12/00 2203 3     W1XX                FN42    9  0\r\n"
       "LHT CW  02/12/00 2204 4     W1XX                        1  0\r\n"},
      {"-cNAQP", "80  CW  02/12/00 2201 1     W1AW           RANDY       CT           *        2\r\n"},
      {"-cSPRINT", "40  CW  02/12/00 2201 1     W1AW           123  RANDY       CT     *        2\r\n"},
  };
  for (const Case& c : cases) {
    // Every case uses the names in.log and out.log, so each gets its own directory and cannot
    // compare against the output of the case before.
    TempDir dir;
    WriteFile(dir / "in.log", c.log);
    RunResult r = RunTarvune(dir, {"in.log", "out.log", c.contest});
    EXPECT_EQ(ReadFile(dir / "out.log"), c.log) << c.contest << "\n" << r.output;
  }
}

// The lines do not name their contest, so without -c the layout is unknown. The run must then fail
// on opening the input and leave no output file behind, although the same line reads well with
// -cARRLDX.
TEST(ArrlFile, NeedsTheContestWhenRead) {
  TempDir dir;
  WriteFile(dir / "in.log", "20  CW  02/12/100 2201 1     DL1XYZ         599       579 100   * 2  0\r\n");
  RunResult r = RunTarvune(dir, {"in.log", "out.cab"});
  EXPECT_NE(r.output.find("Error opening in.log\n\r"), std::string::npos) << r.output;
  EXPECT_FALSE(Exists(dir / "out.cab"));
}

// A time is exactly four digits hhmm (or those and the Z of UTC): a fifth
// digit, a missing one or an hour or minute past the day's is refused at
// its line like an impossible date, never read as another time.
TEST(ArrlFile, TimesAreFourDigits) {
  // Each refused time breaks a different rule: 13000 and 130 have the wrong length, 2400 and 1260
  // are four digits out of range, 1300L ends in a letter other than Z, and +130 has four
  // characters but only three digits.
  struct Case {
    const char* time;
    int hour, minute;  // -1: refused
  } const cases[] = {{"1300", 13, 0},  {"1300Z", 13, 0}, {"0000", 0, 0},  {"2359", 23, 59},
                     {"13000", -1, 0}, {"130", -1, 0},   {"2400", -1, 0}, {"1260", -1, 0},
                     {"13:00", -1, 0}, {"1300L", -1, 0}, {"+130", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    TempDir dir;
    const std::string good = "20  CW  02/12/100 2201 1     DL1XYZ         599       579 100   * 2  0\r\n";
    WriteFile(dir / "in.log", good + "20  CW  02/12/100 " + c.time + " 2     OK1ABC         599       589 KW      3  0\r\n");
    tarvune::ArrlFile f;
    ASSERT_EQ(f.Open((dir / "in.log").c_str(), tarvune::kInputMode), 1);
    ASSERT_EQ(f.ParseOptions("-cARRLDX "), 1);
    tarvune::QsoRecord q;
    ASSERT_EQ(f.ReadQso(q), 1);
    // ReadQso returns 0 both for a refused line and at the end of the file, so the return value
    // alone does not tell them apart; the AtEnd check below does.
    ASSERT_EQ(f.ReadQso(q), c.hour >= 0 ? 1 : 0);
    if (c.hour >= 0) {
      EXPECT_EQ(q.timeOn, Utc(2000, 12, 2, c.hour, c.minute));
    } else {
      EXPECT_FALSE(f.AtEnd());
      // The message quotes the date and time exactly as the line has them, with the file name and
      // line number in front, so the user can find the line.
      EXPECT_EQ(f.problem.Line("in.log"), std::string("in.log:2: \"02/12/100 ") + c.time +
                                             "\" is no date and time (dd/mm/yy hhmm) after the band and mode");
    }
  }

  // End to end: the QSO before it is converted, the run stops with exit 2.
  TempDir dir;
  WriteFile(dir / "in.log", "20  CW  02/12/100 2201 1     DL1XYZ         599       579 100   * 2  0\r\n"
                            "20  CW  02/12/100 13000 2     OK1ABC         599       589 KW      3  0\r\n");
  const RunResult run = RunTarvune(dir, {"in.log", "out.bin", "-cARRLDX"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("in.log:2: \"02/12/100 13000\" is no date and time"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Processed 1 QSO's"), std::string::npos) << run.output;
}
