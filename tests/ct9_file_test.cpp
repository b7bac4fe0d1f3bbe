// CT version 9 logs: fixtures built from the layout, converted by the built
// program into CT 8 files (whose layout is fully known) and compared whole;
// what a CT 8 file cannot show is read back through Ct9File itself.
#include <gtest/gtest.h>

#include "ct8_output.h"
#include "ct9_builder.h"
#include "formats/ct/ct9_file.h"
#include "test_util.h"

using namespace testutil;
using tarvune::Ct9File;
using tarvune::kInputMode;
using tarvune::QsoRecord;

namespace {

// In the form a CT 8 record stores, with the 25200 seconds already added. With the time flag at 0
// a CT 9 record holds the same form, so this one value serves as both input and expected output.
const uint32_t kStoredTime = Ct8Time(2001, 11, 24, 12, 30);

// The settings bytes that travel from a CT 9 header into a CT 8 header.
void PokeSettings(std::vector<uint8_t>& b) {
  // The values rise by one inside each range, so a copy that is shifted or reordered by a single
  // byte fails the comparison. This range ends at byte 255, just before the contest code at byte
  // 256.
  Poke(b, 248, {1, 2, 3, 4, 5, 6, 7, 8});
  Poke(b, 259, {1, 2, 3});
  Poke(b, 264, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24});
  // Sixteen bytes, 774 to 789. They stop right before bytes 790 and 791, which BuildCt9Header
  // fills from Ct9Header::settings, so the pokes leave those two alone.
  Poke(b, 774, {31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46});
}

}  // namespace

// Fills nearly every header field with its own value, converts a log without records and compares
// the whole output header. Contest code 7 is Sweepstakes, so precedence, check and section are
// expected to come through; the Field Day test below covers the opposite case.
TEST(Ct9File, SweepstakesHeaderReachesCt8) {
  TempDir dir;
  Ct9Header in;
  in.contestName = "ARRL SS CW";
  in.contestCode = 7;
  in.call = "K1ABCDEFGHIJKLMNOPQ";  // the field holds 16 characters
  in.name = "John";
  in.address = "1 Main St";
  in.city = "Boston";
  in.state = "MA";
  in.zip = "02134";
  in.grid = "FN42";
  in.club = "YCCC";
  in.textLines[0] = "line one";
  in.textLines[1] = "line two";
  in.textLines[2] = "line three";
  in.extraLines[0] = "x1";
  in.extraLines[1] = "x2";
  in.extraText = "extra";
  in.zone = "5";
  in.modeCode = 2;  // version 9 keeps no log mode here
  in.category = 2;
  in.ctValueCode = 4;
  in.radioCode = 3;
  in.ssPrecedence = 'A';
  in.ssCheck = "85";
  in.section = "EMA";
  in.ctText = "text9";
  in.settings[0] = 0x55;
  in.settings[1] = 0x66;
  std::vector<uint8_t> file = BuildCt9Header(in);
  PokeSettings(file);

  // Copying into the base type keeps every field that both headers share and drops timeFlag and
  // settings, which belong to Ct9Header alone. Only the fields that conversion changes need
  // setting afterwards: the version, the cut call and the mode code.
  Ct8Header out = in;
  out.version = "CT 8.19";
  out.call = "K1ABCDEFGHIJKLMN";
  out.modeCode = 0;
  std::vector<uint8_t> expected = Ct8WrittenHeader(out);
  // The same pokes go into the expected header at the same offsets, because these ranges lie in
  // the part of the header that both versions lay out alike.
  PokeSettings(expected);

  auto c = Convert(dir, "in.bin", file);
  EXPECT_EQ(c.run.output, Completed(0));
  EXPECT_EQ(c.run.status, 0);
  EXPECT_TRUE(SameBytes(c.output, AsText(expected)));

  // The two settings bytes a CT 8 header has no place for.
  Ct9File f;
  // An ASSERT, since the header checks below mean nothing if the file did not open. It reads the
  // input file again, not the converted one.
  ASSERT_EQ(f.Open((dir / "in.bin").c_str(), kInputMode), 1);
  // Byte 790 lands at index 24 and byte 791 at index 25 of ctSettings.
  EXPECT_EQ(f.header.ctSettings[24], 0x55);
  EXPECT_EQ(f.header.ctSettings[25], 0x66);
  // The header was built with mode code 2, so a 0 here shows that the byte is ignored at reading
  // and not merely lost when the CT 8 file is written.
  EXPECT_EQ(f.header.mode, 0);
  EXPECT_STREQ(f.header.rig, "TS940");
}

TEST(Ct9File, FieldDayHeaderKeepsOwnExchangeButNotSection) {
  TempDir dir;
  Ct9Header in;
  in.contestCode = 9;
  in.fdTransmitters = 3;
  in.fdClass = 'A';
  in.section = "EMA";      // not read for Field Day
  in.ssPrecedence = 'X';   // Sweepstakes only
  in.ssCheck = "85";
  std::vector<uint8_t> file = BuildCt9Header(in);
  // Nine flags of one byte each at 710 to 718 and a single value at 722. Neither has a field in
  // the builder, so they are poked into both the input and the expected header.
  Poke(file, 710, {1, 0, 1, 1, 0, 0, 1, 0, 1});
  Poke(file, 722, {7});

  // Starts from defaults instead of a copy of the input, so section, precedence and check stay
  // unset here. If the reader took any of the three for contest code 9, the byte comparison would
  // fail.
  Ct8Header out;
  out.contestCode = 9;
  out.fdTransmitters = 3;
  out.fdClass = 'A';
  std::vector<uint8_t> expected = Ct8WrittenHeader(out);
  Poke(expected, 710, {1, 0, 1, 1, 0, 0, 1, 0, 1});
  Poke(expected, 722, {7});

  auto c = Convert(dir, "in.bin", file);
  EXPECT_EQ(c.run.output, Completed(0));
  EXPECT_TRUE(SameBytes(c.output, AsText(expected)));
}

TEST(Ct9File, RecordsFollowTheirContestRules) {
  // One contact in both layouts: the record as CT 9 holds it and the record expected in the CT 8
  // file. Fields a row leaves out keep their builder defaults on either side; the loop below sets
  // both times.
  struct Case {
    const char* what;
    uint8_t contestCode;
    Ct9Record in;
    Ct8Record out;
  };
  // Reports are fitted to the mode: 57 in CW becomes 57 * 10 + 9 = 579, and 599 in SSB becomes 599
  // / 10 = 59. A one-digit zone gains a leading zero and letters become capitals. For Field Day
  // the count is the low four bits of word 28, so 0x12 gives 2. For WAE 300 is 1 * 256 + 44, hence
  // 44 in byte 46 and 1 in byte 47. The California serial 45 is written to both words 28 and 30,
  // and the 77 read from word 30 is dropped.
  const Case cases[] = {
      {"CQWW: a CW report gains a 9, word 30 and the frequency do not show", 0,
       {.call = "DL1XYZ", .exchange = "14", .band = 4, .modeCode = 1, .word28 = 57, .word30 = 1234,
        .frequency = 14025000, .qslSent = 'Y'},
       {.call = "DL1XYZ", .exchange = "14", .band = 4, .mode = 1, .word28 = 579, .qslSent = 'Y'}},
      {"CQWW: an SSB report loses its last digit", 0,
       {.call = "JA1ABC", .exchange = "5", .band = 5, .modeCode = 2, .word28 = 599},
       {.call = "JA1ABC", .exchange = "05", .band = 5, .mode = 2, .word28 = 59}},
      {"CQWW: mode code 4 is FM", 0,
       {.call = "W6XX", .exchange = "3", .band = 6, .modeCode = 4, .word28 = 57},
       {.call = "W6XX", .exchange = "03", .band = 6, .mode = 5, .word28 = 57}},
      {"CQWW: mode code 3 names no mode", 0,
       {.call = "W6XX", .exchange = "3", .band = 6, .modeCode = 3, .word28 = 599},
       {.call = "W6XX", .exchange = "03", .band = 6, .mode = 0, .word28 = 59}},
      {"WPX: the exchange is the serial number", 2,
       {.call = "OH2BH", .exchange = "123", .band = 3, .modeCode = 1, .word28 = 59},
       {.call = "OH2BH", .exchange = "123", .band = 3, .mode = 1, .word28 = 599}},
      {"IARU: a zone", 13,
       {.call = "DL1XYZ", .exchange = "08", .band = 4, .modeCode = 1, .word28 = 59},
       {.call = "DL1XYZ", .exchange = "08", .band = 4, .mode = 1, .word28 = 599}},
      {"IARU: a society keeps 5 characters", 13,
       {.call = "DA0HQ", .exchange = "dArc1234", .band = 4, .modeCode = 2, .word28 = 59},
       {.call = "DA0HQ", .exchange = "DARC1", .band = 4, .mode = 2, .word28 = 59}},
      {"SS: serial from word 28 whatever word 30 holds, precedence B", 7,
       {.call = "W1AW", .exchange = "ct", .band = 2, .modeCode = 1, .precedenceBits = 0x40, .word28 = 321,
        .word30 = 999, .word46 = 85},
       {.call = "W1AW", .exchange = "CT", .band = 2, .mode = 1, .precedenceBits = 0x40, .word28 = 321,
        .byte46 = 85}},
      {"SS: both bits give precedence A", 7,
       {.call = "W1AW", .exchange = "wma", .band = 3, .modeCode = 2, .precedenceBits = 0x44, .word28 = 12,
        .word46 = 99},
       {.call = "W1AW", .exchange = "WMA", .band = 3, .mode = 2, .precedenceBits = 0x04, .word28 = 12,
        .byte46 = 99}},
      {"FD: word 28 of 0 takes count and class from bytes 32 and 33", 9,
       {.call = "K1ABC", .exchange = "ema", .band = 3, .modeCode = 1, .word28 = 0, .byte32 = 3, .byte33 = 'A'},
       {.call = "K1ABC", .exchange = "EMA", .band = 3, .mode = 1, .word28 = 'A' * 256 + 3, .byte32 = 3,
        .byte33 = 'A'}},
      {"FD: otherwise from word 28", 9,
       {.call = "K1ABC", .exchange = "wwa", .band = 3, .modeCode = 2, .word28 = 'B' * 256 + 0x12, .byte32 = 9,
        .byte33 = 'Z'},
       {.call = "K1ABC", .exchange = "WWA", .band = 3, .mode = 2, .word28 = 'B' * 256 + 2, .byte32 = 2,
        .byte33 = 'B'}},
      {"CQP: serial from word 28", 12,
       {.call = "N6AA", .exchange = "scla", .band = 4, .modeCode = 1, .word28 = 45, .word30 = 77},
       {.call = "N6AA", .exchange = "SCLA", .band = 4, .mode = 1, .word28 = 45, .word30 = 45}},
      {"WAE: the number in word 46", 10,
       {.call = "DL1XYZ", .exchange = "12", .band = 4, .modeCode = 2, .word28 = 59, .word46 = 300},
       {.call = "DL1XYZ", .exchange = "12", .band = 4, .mode = 2, .word28 = 59, .byte46 = 44, .byte47 = 1}},
      {"ARRL10: every contact is on 10 m", 5,
       {.call = "W1AW", .exchange = "ma", .band = 3, .modeCode = 2, .word28 = 59},
       {.call = "W1AW", .exchange = "MA", .band = 6, .mode = 2, .word28 = 59}},
      {"DXPED: 30 m keeps its DXPED code; exchange of 8 characters", 11,
       {.call = "VP8XX", .exchange = "abcdefgh", .band = 4, .modeCode = 1, .word28 = 599},
       {.call = "VP8XX", .exchange = "ABCDEFGH", .band = 4, .mode = 1, .word28 = 599}},
      {"VHFQSO: band code 2 is 2 m", 8,
       {.call = "W1XX", .exchange = "fn42", .band = 2, .modeCode = 2, .word28 = 59},
       {.call = "W1XX", .exchange = "FN42", .band = 2, .mode = 2, .word28 = 59}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Ct9Header in;
    in.contestCode = c.contestCode;
    // The table is const, so each row is copied before the time is added. The time flag stays 0,
    // which is why the same stored value is expected on both sides.
    Ct9Record rec = c.in;
    rec.time = kStoredTime;
    Ct8Header out;
    out.contestCode = c.contestCode;
    if (c.contestCode == 7) out.ssCheck = "0";  // the writer stores the check as a number
    Ct8Record expected = c.out;
    expected.time = kStoredTime;
    auto conv = Convert(dir, "in.bin", BuildCt9Log(in, {rec}));
    EXPECT_EQ(conv.run.output, Completed(1));
    EXPECT_TRUE(SameBytes(conv.output, Ct8WrittenLog(out, {expected})));
  }
}

TEST(Ct9File, TimeFlagSaysWhetherRecordTimesNeedTheOffset) {
  struct Case {
    uint8_t flag;
    uint32_t stored;
    uint32_t written;  // as the CT 8 record stores it: the time plus 25200
  };
  // Any bit set in the flag counts, not just the lowest: 0x80 with a stored 1000 must be written
  // as 1000 + 25200 = 26200. With flag 0 the value already contains the offset and comes out
  // unchanged.
  const Case cases[] = {{0, kStoredTime, kStoredTime}, {1, kStoredTime, kStoredTime + 25200}, {0x80, 1000, 26200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    TempDir dir;
    Ct9Header in;
    in.timeFlag = c.flag;
    auto conv = Convert(dir, "in.bin", BuildCt9Log(in, {{.call = "DL1XYZ", .time = c.stored}}));
    // Checked with ASSERT before the substr below, which throws if its start lies beyond the end
    // of a short output.
    ASSERT_EQ(conv.output.size(), 1024u + 50u);
    // The time sits at byte 42 of the record, low byte first: 26200 is 0x6658 and is stored as 58
    // 66 00 00.
    EXPECT_EQ(conv.output.substr(1024 + 42, 4), AsText({static_cast<uint8_t>(c.written), static_cast<uint8_t>(c.written >> 8),
                                                         static_cast<uint8_t>(c.written >> 16),
                                                         static_cast<uint8_t>(c.written >> 24)}));
  }
}

TEST(Ct9File, BandModeReportAndFrequencyAsRead) {
  TempDir dir;
  struct BandCase {
    uint8_t contestCode, bandCode, band;
  };
  // The contest picks the meaning of a code: 4 is band 5 in contest 0 but band 4 in contest 11,
  // and 12 is band 27 in contest 0 but 30 in contest 8. Codes with no band, such as 10, 14 and 200
  // in contest 0, read as 0. Contest 5 gives band 9, its 10 m band, even for code 1.
  const BandCase bands[] = {{0, 1, 1},  {0, 4, 5},   {0, 6, 9},   {0, 10, 0},  {0, 11, 29}, {0, 12, 27},
                            {0, 13, 28}, {0, 14, 0}, {0, 200, 0}, {8, 12, 30}, {8, 5, 15},  {11, 4, 4},
                            {11, 10, 27}, {5, 1, 9}};
  for (const BandCase& c : bands) {
    // Cast to int because a uint8_t would be streamed as a character.
    SCOPED_TRACE(testing::Message() << "contest " << int(c.contestCode) << " band code " << int(c.bandCode));
    Ct9Header in;
    in.contestCode = c.contestCode;
    WriteFile(dir / "band.bin", BuildCt9Log(in, {{.call = "DL1XYZ", .band = c.bandCode}}));
    Ct9File f;
    ASSERT_EQ(f.Open((dir / "band.bin").c_str(), kInputMode), 1);
    QsoRecord q;
    ASSERT_EQ(f.ReadQso(q), 1);
    EXPECT_EQ(q.band, c.band);
  }

  struct ModeCase {
    uint8_t code, mode;
    int16_t sent, rcvd;
  };
  // Every record carries 57 as the received report, and the sent one is not in the record but
  // follows from the mode. Code 1 gives 599 and 579; the others keep two digits. Codes that name
  // no mode still yield a contact, with mode 0.
  const ModeCase modes[] = {{0, 0, 59, 57},  {1, 1, 599, 579}, {2, 2, 59, 57}, {3, 0, 59, 57},
                            {4, 5, 59, 57},  {5, 0, 59, 57},   {7, 0, 59, 57}, {8, 0, 59, 57}, {255, 0, 59, 57}};
  // One record per row and in table order, so the reading loop below can walk the table and the
  // file in step.
  std::vector<Ct9Record> records;
  for (const ModeCase& c : modes)
    records.push_back({.call = "DL1XYZ", .modeCode = c.code, .word28 = 57, .frequency = 14025099});
  WriteFile(dir / "mode.bin", BuildCt9Log(Ct9Header{}, records));
  Ct9File f;
  ASSERT_EQ(f.Open((dir / "mode.bin").c_str(), kInputMode), 1);
  for (const ModeCase& c : modes) {
    SCOPED_TRACE(testing::Message() << "mode code " << int(c.code));
    QsoRecord q;
    ASSERT_EQ(f.ReadQso(q), 1);
    EXPECT_EQ(q.mode, c.mode);
    EXPECT_EQ(q.rstSent, c.sent);
    EXPECT_EQ(q.rstRcvd, c.rcvd);
    // 14025099 Hz divided by 100 is 140250.99, so the expected 140250 also shows that the
    // remainder is cut off and not rounded up.
    EXPECT_EQ(q.frequency, 140250u);  // hertz in units of 100 Hz
    EXPECT_EQ(q.ctDigit, 0);
  }
  QsoRecord q;
  // After the last whole record ReadQso gives 0, and AtEnd tells this clean end from a failed
  // read.
  EXPECT_EQ(f.ReadQso(q), 0);
  EXPECT_TRUE(f.AtEnd());
  EXPECT_EQ(f.qsoCount, std::size(modes));
}

TEST(Ct9File, RadioCodesOutsideTheTableLeaveTheRigUnnamed) {
  TempDir dir;
  // Code 13 is the last with a name and 14 the first without. An unknown code leaves an empty name
  // and does not make Open fail.
  const std::pair<uint8_t, const char*> cases[] = {{0, "NONE"}, {13, "FT1000"}, {14, ""}, {255, ""}};
  for (const auto& [code, rig] : cases) {
    SCOPED_TRACE(int(code));
    Ct9Header in;
    in.radioCode = code;
    WriteFile(dir / "in.bin", BuildCt9Header(in));
    Ct9File f;
    ASSERT_EQ(f.Open((dir / "in.bin").c_str(), kInputMode), 1);
    EXPECT_STREQ(f.header.rig, rig);
  }
}

TEST(Ct9File, ContestCodesWithoutAContestAreRefused) {
  // 15 is the first value past the valid range of 0 to 14, so it pins the upper limit.
  for (uint8_t code : {15, 16, 200}) {
    SCOPED_TRACE(int(code));
    TempDir dir;
    Ct9Header in;
    in.contestCode = code;
    auto c = Convert(dir, "in.bin", BuildCt9Log(in, {{.call = "DL1XYZ"}}));
    EXPECT_EQ(c.run.output, OpenError("in.bin", "in.bin: a CT 9 log whose contest code at byte 256, " +
                                                    std::to_string(code) + ", names no contest (0 to 14)"));
    // Refusal comes at opening, before an output file is created, although the log holds a sound
    // record.
    EXPECT_FALSE(c.written);
  }
}

TEST(Ct9File, EmptyLogAndTrailingPartialRecord) {
  TempDir dir;
  Ct9Header in;
  const std::string header = AsText(Ct8WrittenHeader(Ct8Header{}));

  // Both conversions share one directory, so each names its own output file.
  auto empty = Convert(dir, "empty.bin", BuildCt9Header(in), {}, "empty-out.bin");
  EXPECT_EQ(empty.run.output, Completed(0));
  EXPECT_EQ(empty.run.status, 0);
  EXPECT_TRUE(SameBytes(empty.output, header));

  std::vector<uint8_t> file = BuildCt9Log(in, {{.call = "DL1XYZ", .exchange = "14", .band = 4, .word28 = 59,
                                                .time = kStoredTime}});
  // A cut record is a read error after the whole ones.
  file.insert(file.end(), 20, 0x41);
  // The second record starts at 4096 + 50 = 4146, the offset given in the message, and has 20 of
  // its 50 bytes.
  auto partial = Convert(dir, "partial.bin", file, {}, "partial-out.bin");
  EXPECT_EQ(partial.run.output,
            ReadErrorAfter(1, "partial.bin: record 2 at byte 4146: the file ends inside this 50-byte record (it was cut)"));
  EXPECT_EQ(partial.run.status, 2);
  // The contact read before the error is kept in the output. Its mode code is the builder's
  // default 1, CW, so the report 59 is expected as 599.
  EXPECT_TRUE(SameBytes(partial.output,
            header + AsText(BuildCt8Record({.call = "DL1XYZ", .exchange = "14", .band = 4, .mode = 1,
                                            .word28 = 599, .time = kStoredTime}))));
}
