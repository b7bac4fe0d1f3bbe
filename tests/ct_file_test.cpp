// Earlier CT logs: fixtures built from the layout, converted by the built
// program into CT 8 files and compared whole; the tables of header texts
// and what a CT 8 file cannot show are read back through CtFile itself.
#include <gtest/gtest.h>

#include "ct8_output.h"
#include "ct_builder.h"
#include "formats/ct/ct_file.h"
#include "test_util.h"

using namespace testutil;
using tarvune::CtFile;
using tarvune::kInputMode;
using tarvune::QsoRecord;

namespace {

// Record times are stored as they are; a CT 8 record stores them plus 25200.
const uint32_t kTime = Ct8Time(1994, 11, 5, 21, 0) - 25200;

// Opens a fixture with CtFile; the log is written to dir first.
void OpenFixture(CtFile& f, const TempDir& dir, const std::vector<uint8_t>& log) {
  // Each call overwrites the same file, so a test may loop over many fixtures in one directory.
  // ASSERT_EQ returns without a value, which is why the helper is void and fills a CtFile passed
  // by reference.
  WriteFile(dir / "fixture.bin", log);
  ASSERT_EQ(f.Open((dir / "fixture.bin").c_str(), kInputMode), 1);
}

}  // namespace

// Gives each text field of the old header a value of its own and compares the whole CT 8 header
// made from it. Texts that CT 8 keeps as codes are expected as numbers: MM as 4, TS850 as 2.
TEST(CtFile, HeaderReachesCt8) {
  TempDir dir;
  CtHeader in;
  in.contestName = "CQWW DX T";
  in.call = "K1ABC";
  in.name = "John Smith";
  in.address = "1 Main St";
  in.city = "Boston";
  in.state = "MA";
  in.contestCode = "CQWW";
  in.mode = "SSB";
  in.category = "MM";
  in.letter = 'E';
  in.rig = "TS850";
  in.serialPort = "COM2";
  in.keyerPort = "DVP";
  // The three lines are not stored in reading order: the second comes from byte 263 and the third
  // from byte 243. Distinct texts reveal a swap.
  in.textLine203 = "first line";
  in.textLine263 = "second";
  in.textLine243 = "third";
  in.zip = "02134";
  in.ctValue = "7";
  in.zone = "5";
  in.extraLine300 = "ex1";
  in.extraLine310 = "ex2";
  in.club = "YCCC";
  in.extraText = "extra";
  in.grid = "FN42";
  std::vector<uint8_t> file = BuildCtHeader(in);
  // These pokes fall into gaps that BuildCtHeader leaves at zero between the text fields, such as
  // byte 283 between the line at 263 and the zip at 284, so they do not overwrite any text set
  // above.
  Poke(file, 154, {1, 2, 3, 4, 5, 6, 7, 8});
  Poke(file, 194, {21, 22, 23, 24});
  Poke(file, 283, {31});
  Poke(file, 320, {34, 35});
  Poke(file, 362, {33});

  Ct8Header out;
  out.contestName = "CQWW DX T";
  out.call = "K1ABC";
  out.name = "John Smith";
  out.address = "1 Main St";
  out.city = "Boston";
  out.state = "MA";
  out.contestCode = 0;  // CQWW
  out.modeCode = 0;     // the header's mode text gives the records' mode only
  out.category = 4;
  // The value is stored minus one, so the text "7" becomes 6.
  out.ctValueCode = 6;
  out.radioCode = 2;
  out.textLines[0] = "first line";
  out.textLines[1] = "second";
  out.textLines[2] = "third";
  out.zip = "02134";
  out.zone = "5";
  out.extraLines[0] = "ex1";
  out.extraLines[1] = "ex2";
  out.club = "YCCC";
  out.extraText = "extra";
  out.grid = "FN42";
  std::vector<uint8_t> expected = Ct8WrittenHeader(out);
  Poke(expected, 248, {1, 2, 3, 4, 5, 6, 7, 8});
  Poke(expected, 259, {3, 2, 3});                    // letter E, COM2, DVP
  // Settings byte n sits at 264 + n - 26. Bytes 194 to 197 of the old header become settings 27 to
  // 30, byte 283 becomes 31, byte 362 becomes 33, and bytes 320 and 321 become 34 and 35. Settings
  // 26 and 32 have no source and stay 0.
  Poke(expected, 264, {0, 21, 22, 23, 24, 31, 0, 33, 34, 35});  // settings bytes 26 to 35

  auto c = Convert(dir, "in.bin", file);
  EXPECT_EQ(c.run.output, Completed(0));
  EXPECT_EQ(c.run.status, 0);
  EXPECT_TRUE(SameBytes(c.output, AsText(expected)));
}

// Bytes 363 to 372 are shared: Sweepstakes keeps texts there and Field Day packed bits. The
// contest code must therefore be known before the own exchange can be read from them.
TEST(CtFile, OwnExchangeOfSweepstakesAndFieldDay) {
  TempDir dir;
  CtHeader ss;
  ss.contestCode = "SS";
  ss.ssPrecedence = 'B';
  ss.ssCheck = "85";
  ss.ssSection = "CT";
  Ct8Header ssOut;
  ssOut.zone = "0";
  // An empty value text reads as 0, and 0 minus one wraps to 255 in a single byte. The empty zone
  // is likewise expected as the text "0".
  ssOut.ctValueCode = 255;
  ssOut.contestCode = 7;
  ssOut.ssPrecedence = 'B';
  ssOut.ssCheck = "85";
  ssOut.section = "CT";
  ssOut.grid = "B";  // the grid is read from the same bytes for every contest

  CtHeader fd;
  fd.contestCode = "FD";
  // The first byte holds eight flags. The second is (4 << 3) | 1 = 0x21: the transmitter count 4
  // above the low three bits, and a ninth flag in them. The third is (9 << 4) | 2 = 0x92: a value
  // of 9 in the high half and the class 2 in the low half.
  fd.fdBits = {0xA5, (4 << 3) | 1, (9 << 4) | 2};
  Ct8Header fdOut;
  fdOut.zone = "0";
  fdOut.ctValueCode = 255;
  fdOut.contestCode = 9;
  fdOut.fdTransmitters = 4;
  fdOut.fdClass = 2;  // the class is a number here
  // The same three packed bytes taken unchanged as grid text, because the grid is read without
  // regard to the contest.
  fdOut.grid = "\xA5\x21\x92";
  std::vector<uint8_t> fdExpected = Ct8WrittenHeader(fdOut);
  // 0xA5 spreads out into the flags 1, 0, 1, 0, 0, 1, 0, 1, and the last 1 is the ninth flag, from
  // the second byte. The 9 from the third byte goes to byte 722.
  Poke(fdExpected, 710, {1, 0, 1, 0, 0, 1, 0, 1, 1});
  Poke(fdExpected, 722, {9});

  auto c = Convert(dir, "ss.bin", BuildCtHeader(ss), {}, "ss-out.bin");
  EXPECT_TRUE(SameBytes(c.output, AsText(Ct8WrittenHeader(ssOut))));
  c = Convert(dir, "fd.bin", BuildCtHeader(fd), {}, "fd-out.bin");
  EXPECT_TRUE(SameBytes(c.output, AsText(fdExpected)));
}

TEST(CtFile, HeaderTextCodes) {
  TempDir dir;
  // These are the program's own contest numbers, not CT 8 codes: CQWW is 3 here but is written as
  // 0. SSB and DXPNX show that a character after SS or DXPN does not stop the match, and a blank
  // text is a contest too, number 5.
  const std::pair<const char*, int> contests[] = {
      {"SS", 1},  {"SSB", 1},   {"ARRL", 2}, {"CQWW", 3}, {"WPX", 4},  {" ", 5},    {"AR10", 6}, {"A160", 7},
      {"C160", 8}, {"FD", 9},   {"ARDX", 11}, {"WAE", 12}, {"VHF", 13}, {"DXPN", 14}, {"DXPNX", 14}};
  for (const auto& [code, id] : contests) {
    SCOPED_TRACE(code);
    CtHeader h;
    h.contestCode = code;
    CtFile f;
    OpenFixture(f, dir, BuildCtHeader(h));
    EXPECT_EQ(f.header.contest, id);
  }

  // Unlike a contest text, an unknown category is not refused. "M", "SOX" and an empty text all
  // fall back to 0, the number of SO, while a blank has its own number, 9.
  const std::pair<const char*, int> categories[] = {{"SO", 0}, {"SU", 1}, {"MS", 2}, {"MM", 4}, {"HP", 7},
                                                    {" ", 9},  {"M", 0},  {"SOX", 0}, {"", 0}};
  for (const auto& [text, category] : categories) {
    SCOPED_TRACE(text);
    CtHeader h;
    h.category = text;
    CtFile f;
    OpenFixture(f, dir, BuildCtHeader(h));
    EXPECT_EQ(f.header.category, category);
  }

  struct Ports {
    uint8_t letter;
    const char* serial;
    const char* keyer;
    uint8_t codes[3];
  };
  // The letter is case-sensitive, so 'l' gives 0 where 'L' gives 1. The two port texts have
  // separate tables: LPT2 is 6 as a serial port and 2 as a keyer port. COM12 still counts as COM1,
  // but DVP1 does not count as DVP. Texts that match nothing give 0.
  const Ports ports[] = {{'L', "NONE", "NONE", {1, 0, 0}}, {'E', "COM1", "LPT1", {3, 1, 1}},
                         {'R', "COM4", "LPT2", {3, 4, 2}}, {'l', "LPT2", "DVP", {0, 6, 3}},
                         {0, "COM12", " ", {0, 1, 6}},     {'X', "CO", "", {0, 0, 0}},
                         {'L', "", "DVP1", {1, 0, 0}}};
  for (const Ports& p : ports) {
    SCOPED_TRACE(testing::Message() << p.serial << "/" << p.keyer);
    CtHeader h;
    h.letter = p.letter;
    h.serialPort = p.serial;
    h.keyerPort = p.keyer;
    CtFile f;
    OpenFixture(f, dir, BuildCtHeader(h));
    // The three codes come in a fixed order: the letter, the serial port, the keyer port.
    EXPECT_EQ(f.header.portCodes[0], p.codes[0]);
    EXPECT_EQ(f.header.portCodes[1], p.codes[1]);
    EXPECT_EQ(f.header.portCodes[2], p.codes[2]);
  }
}

TEST(CtFile, RecordsFollowTheirContestRules) {
  // The contest appears twice because the old header names it with a text and the CT 8 header with
  // a number, for example "WPX" and 2.
  struct Case {
    const char* what;
    const char* contestCode;
    uint8_t ct8Code;
    CtRecord in;
    Ct8Record out;
  };
  // Rows without a mode store 0 in the high half of byte 15 and take the mode from the header,
  // which is CW by default; that is why their expected mode is 1 and a report of 59 becomes 599.
  // The Field Day number is 'A' * 256 + 3, low byte first, so byte 0 is the count 3 and byte 1 the
  // class; CT 8 repeats both in bytes 32 and 33. QSL bit 0x40 becomes the letter Y in the sent
  // field.
  const Case cases[] = {
      {"CQWW: the log's mode, a CW report gains a 9, QSL sent", "CQWW", 0,
       {.number = 57, .band = 4, .call = "DL1XYZ", .exchange = "14", .qslBits = 0x40},
       {.call = "DL1XYZ", .exchange = "14", .band = 4, .mode = 1, .word28 = 579, .qslSent = 'Y'}},
      {"CQWW: an SSB contact, the report loses its last digit", "CQWW", 0,
       {.number = 599, .band = 5, .mode = 2, .call = "JA1ABC", .exchange = "5"},
       {.call = "JA1ABC", .exchange = "05", .band = 5, .mode = 2, .word28 = 59}},
      {"WPX: the exchange is the serial number", "WPX", 2,
       {.number = 59, .band = 3, .call = "OH2BH", .exchange = "123"},
       {.call = "OH2BH", .exchange = "123", .band = 3, .mode = 1, .word28 = 599}},
      {"SS: serial from word 0, check from byte 35", "SS", 7,
       {.number = 321, .precedenceBits = 0x04, .band = 2, .call = "W1AW", .exchange = "ct", .byte35 = 85},
       {.call = "W1AW", .exchange = "CT", .band = 2, .mode = 1, .precedenceBits = 0x04, .word28 = 321,
        .byte46 = 85}},
      {"FD: count and class from bytes 0 and 1, no report", "FD", 9,
       {.number = 'A' * 256 + 3, .band = 3, .call = "K1ABC", .exchange = "ema"},
       {.call = "K1ABC", .exchange = "EMA", .band = 3, .mode = 1, .word28 = 'A' * 256 + 3, .byte32 = 3,
        .byte33 = 'A'}},
      {"WAE: the number in byte 35", "WAE", 10,
       {.number = 59, .band = 4, .mode = 2, .call = "DL1XYZ", .exchange = "12", .byte35 = 7},
       {.call = "DL1XYZ", .exchange = "12", .band = 4, .mode = 2, .word28 = 59, .byte46 = 7}},
      {"IARU: read as any other contest; the exchange ends at a blank", " ", 13,
       {.number = 59, .band = 4, .call = "DA0HQ", .exchange = "dar c"},
       {.call = "DA0HQ", .exchange = "DAR", .band = 4, .mode = 1, .word28 = 599}},
      {"ARRLDX: the exchange ends at any other character", "ARRL", 3,
       {.number = 57, .band = 4, .call = "W1AW", .exchange = "ab-cd"},
       {.call = "W1AW", .exchange = "AB", .band = 4, .mode = 1, .word28 = 579}},
      {"ARRL10: every contact is on 10 m", "AR10", 5,
       {.number = 59, .band = 2, .mode = 2, .call = "W1AW", .exchange = "ma"},
       {.call = "W1AW", .exchange = "MA", .band = 6, .mode = 2, .word28 = 59}},
      {"DXPED: 17 m keeps its DXPED code", "DXPN", 11,
       {.number = 599, .band = 6, .call = "VP8XX", .exchange = "abcde"},
       {.call = "VP8XX", .exchange = "ABCDE", .band = 6, .mode = 1, .word28 = 599}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CtHeader in;
    in.contestCode = c.contestCode;
    CtRecord rec = c.in;
    rec.time = kTime;
    Ct8Header out;
    out.zone = "0";
    out.contestCode = c.ct8Code;
    if (c.ct8Code == 7) out.ssCheck = "0";  // the writer stores the check as a number
    out.ctValueCode = 255;                  // no value: 0, stored minus one
    Ct8Record expected = c.out;
    // The old record holds the time without the offset, so 25200 is added on the way to CT 8. The
    // CT 9 test expects no change, as its records with a zero flag already include it.
    expected.time = kTime + 25200;
    auto conv = Convert(dir, "in.bin", BuildCtLog(in, {rec}));
    EXPECT_EQ(conv.run.output, Completed(1));
    EXPECT_TRUE(SameBytes(conv.output, Ct8WrittenLog(out, {expected})));
  }
}

TEST(CtFile, BandModeAndQslAsRead) {
  TempDir dir;
  struct BandCase {
    const char* contest;
    uint8_t code, band;
  };
  // A code has four bits, so 15 is the highest that can occur. The contest decides its meaning: 1
  // is band 1 in CQWW but 10 in VHF, and 4 in DXPN is band 4 itself. AR10 gives band 9 even for
  // code 13, and codes without a band read as 0.
  const BandCase bands[] = {{"CQWW", 1, 1},  {"CQWW", 6, 9},   {"CQWW", 7, 0},  {"CQWW", 9, 10},
                            {"CQWW", 10, 12}, {"CQWW", 11, 29}, {"CQWW", 12, 27}, {"CQWW", 13, 28},
                            {"CQWW", 15, 0},  {"VHF", 1, 10},   {"VHF", 11, 21},  {"VHF", 12, 0},
                            {"DXPN", 4, 4},   {"DXPN", 10, 27}, {"AR10", 13, 9}};
  for (const BandCase& c : bands) {
    SCOPED_TRACE(testing::Message() << c.contest << " band code " << int(c.code));
    CtHeader h;
    h.contestCode = c.contest;
    CtFile f;
    OpenFixture(f, dir, BuildCtLog(h, {{.band = c.code, .call = "DL1XYZ"}}));
    QsoRecord q;
    ASSERT_EQ(f.ReadQso(q), 1);
    EXPECT_EQ(q.band, c.band);
  }

  struct ModeCase {
    const char* logMode;
    uint8_t bits, mode;
    int16_t sent;
  };
  // Mode bits other than 0 win over the header text, so "CW" with bits 2 is mode 2. With bits 0
  // the text decides: CW is 1, SSB is 2, and anything else, including lower-case "cw" and an empty
  // text, is 3. Bits 10 and 15 name no mode and give 0. The sent report follows the resulting
  // mode: 599 for 1, 3 and 7, and 59 for 0, 2 and 9.
  const ModeCase modes[] = {{"CW", 0, 1, 599}, {"SSB", 0, 2, 59}, {"RTY", 0, 3, 599}, {"", 0, 3, 599},
                            {"cw", 0, 3, 599}, {"CW", 2, 2, 59},  {"SSB", 7, 7, 599}, {"CW", 9, 9, 59},
                            {"CW", 10, 0, 59}, {"CW", 15, 0, 59}};
  for (const ModeCase& c : modes) {
    SCOPED_TRACE(testing::Message() << "'" << c.logMode << "' mode bits " << int(c.bits));
    CtHeader h;
    h.mode = c.logMode;
    CtFile f;
    OpenFixture(f, dir, BuildCtLog(h, {{.number = 59, .mode = c.bits, .call = "DL1XYZ"}}));
    QsoRecord q;
    ASSERT_EQ(f.ReadQso(q), 1);
    EXPECT_EQ(q.mode, c.mode);
    EXPECT_EQ(q.rstSent, c.sent);
  }

  // Band and mode share byte 15: 0x19 is 6 m in a CW contact.
  std::vector<uint8_t> log = BuildCtLog(CtHeader{}, {{.call = "DL1XYZ", .qslBits = 0xC0}, {.call = "W1AW", .qslBits = 0x80}});
  // The first record starts right after the 398-byte header. The high half 1 is the mode and the
  // low half 9 is the band code, which reads as band 10.
  log[398 + 15] = 0x19;
  CtFile f;
  OpenFixture(f, dir, log);
  QsoRecord q;
  ASSERT_EQ(f.ReadQso(q), 1);
  EXPECT_EQ(q.band, 10);
  EXPECT_EQ(q.mode, 1);
  EXPECT_EQ(q.qslSent, 'Y');
  EXPECT_EQ(q.qslRcvd, 'Y');
  ASSERT_EQ(f.ReadQso(q), 1);
  // The same QsoRecord is used for both reads and held 'Y' from the first, so a 0 here shows that
  // ReadQso clears the field when bit 0x40 is not set.
  EXPECT_EQ(q.qslSent, 0);
  EXPECT_EQ(q.qslRcvd, 'Y');
  EXPECT_EQ(f.ReadQso(q), 0);
  EXPECT_TRUE(f.AtEnd());
  EXPECT_EQ(f.qsoCount, 2u);
}

TEST(CtFile, HeadersWithoutUtcOrAKnownContestAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string why;  // the line after the message
  };
  // Bytes 32 to 36 cover the end of the call field and the start of the name. The fixtures have a
  // short call and no name, so the message shows five zero bytes.
  const std::string ct8And9 = "bytes 32-36 hold \"\\x00\\x00\\x00\\x00\\x00\", where a CT 8 or 9 log names its version "
                              "(\"CT 8.\", \"CT 9.\"), and bytes 184-186 hold ";
  // The message quotes this list whole, so a contest text added to the reader has to be added here
  // as well.
  const std::string contests = ", names no contest (SS, ARRL, CQWW, WPX, AR10, A160, C160, FD, ARDX, WAE, VHF, DXPN)";
  CtHeader noUtc;
  noUtc.utc = "GMT";
  CtHeader unknown;
  unknown.contestCode = "XX";
  CtHeader lower;
  lower.contestCode = "cqww";
  std::vector<uint8_t> shortHeader = BuildCtHeader(CtHeader{});
  // The cut falls before byte 184. The message must then show the missing bytes 184 to 186 as
  // zeros and also say that the file is shorter than the header.
  shortHeader.resize(180);
  const Case cases[] = {
      {"no UTC", BuildCtLog(noUtc, {{.call = "DL1XYZ"}}),
       "in.bin: no CT log: " + ct8And9 + "\"GMT\", where an earlier CT log keeps \"UTC\""},
      {"unknown contest", BuildCtLog(unknown, {{.call = "DL1XYZ"}}),
       "in.bin: a CT log whose contest text at byte 162, \"XX\"" + contests},
      {"contest codes are case-sensitive", BuildCtHeader(lower),
       "in.bin: a CT log whose contest text at byte 162, \"cqww\"" + contests},
      {"header cut before UTC", shortHeader,
       "in.bin: shorter than the 398-byte header of a CT log, and no CT log: " + ct8And9 +
           "\"\\x00\\x00\\x00\", where an earlier CT log keeps \"UTC\""},
      {"empty file", {}, "in.bin: the file is empty"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    auto conv = Convert(dir, "in.bin", c.file);
    EXPECT_EQ(conv.run.output, OpenError("in.bin", c.why));
    // A refused log must not leave an output file behind.
    EXPECT_FALSE(conv.written);
  }
}

TEST(CtFile, EmptyLogAndTrailingPartialRecord) {
  TempDir dir;
  Ct8Header out;
  out.zone = "0";
  out.ctValueCode = 255;
  const std::string header = AsText(Ct8WrittenHeader(out));

  auto empty = Convert(dir, "empty.bin", BuildCtHeader(CtHeader{}), {}, "empty-out.bin");
  EXPECT_EQ(empty.run.output, Completed(0));
  EXPECT_EQ(empty.run.status, 0);
  EXPECT_TRUE(SameBytes(empty.output, header));

  std::vector<uint8_t> file = BuildCtLog(CtHeader{}, {{.number = 59, .time = kTime, .band = 4, .call = "DL1XYZ", .exchange = "14"}});
  // A cut record is a read error after the whole ones.
  file.insert(file.end(), 36, 0x41);
  // The second record starts at 398 + 37 = 435 and lacks just its last byte, the closest a cut
  // record can come to being whole.
  auto partial = Convert(dir, "partial.bin", file, {}, "partial-out.bin");
  EXPECT_EQ(partial.run.output,
            ReadErrorAfter(1, "partial.bin: record 2 at byte 435: the file ends inside this 37-byte record (it was cut)"));
  EXPECT_EQ(partial.run.status, 2);
  // The whole record before the cut is still converted: the mode comes from the header's CW, the
  // report 59 gains a 9 and the time gains its 25200 seconds. Status 2 tells the caller that the
  // output is incomplete.
  EXPECT_TRUE(SameBytes(partial.output, header + AsText(BuildCt8Record({.call = "DL1XYZ", .exchange = "14", .band = 4,
                                                                        .mode = 1, .word28 = 599,
                                                                        .time = kTime + 25200}))));
}
