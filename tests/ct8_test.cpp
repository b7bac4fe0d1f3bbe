// The CT version 8 log, read and written again through the program: every
// header field it carries and each contest's record rules.
#include <gtest/gtest.h>

#include <string>

#include "ct8_builder.h"
#include "ct8_output.h"
#include "test_util.h"

using namespace testutil;

namespace {

std::string Convert(const std::vector<uint8_t>& input, std::vector<std::string> options = {}) {
  TempDir dir;
  WriteFile(dir / "in.bin", input);
  std::vector<std::string> args{"in.bin", "out.bin"};
  args.insert(args.end(), options.begin(), options.end());
  auto r = RunTarvune(dir, args);
  EXPECT_EQ(r.status, 0) << r.output;
  return ReadFile(dir / "out.bin");
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

Ct8Header FullHeader(uint8_t contestCode) {
  Ct8Header h;
  h.contestCode = contestCode;
  h.contestName = "Field Day 2024 with a long name!";  // fills all 32 bytes
  h.call = "W1XYZ";
  h.name = "Pat Example";
  h.address = "12 Main Street";
  h.city = "Springfield";
  h.state = "CT";
  h.zip = "06001";
  h.zone = "5";
  h.grid = "FN31";
  h.club = "Example Contest Club";
  h.textLines[0] = "first text line";
  h.textLines[1] = "second";
  h.textLines[2] = std::string(64, 'T');
  h.extraLines[0] = "extra one";
  h.extraLines[1] = "extra two";
  h.extraText = "extra text";
  h.modeCode = 1;
  h.category = 4;
  h.ctValueCode = 3;
  h.radioCode = 13;
  h.ctText = "ct text 15 chars";  // 16 characters: the last is dropped
  h.portCodes[0] = 1;
  h.portCodes[1] = 2;
  h.portCodes[2] = 3;
  for (int i = 0; i < 40; ++i) h.settings[i] = (i == 24 || i == 25) ? 0 : static_cast<uint8_t>(0xA0 + i);
  return h;
}

}  // namespace

TEST(Ct8, FieldDayHeaderKeepsEveryField) {
  Ct8Header in = FullHeader(9);
  in.fdTransmitters = 3;
  in.fdClass = 'A';
  in.section = "CT";
  for (int i = 0; i < 9; ++i) in.fdFlags[i] = static_cast<uint8_t>(i % 2);
  in.fdValue = 12;
  in.writerConstants = false;
  std::vector<uint8_t> bytes = BuildCt8Header(in);
  bytes[220] = 0x77;  // not used: dropped
  bytes[703] = 0x77;
  bytes[900] = 0x77;

  Ct8Header expected = in;
  // Texts that fill their file field lose their last character: the header
  // keeps a terminator.
  expected.contestName = "Field Day 2024 with a long name";
  expected.textLines[2] = std::string(63, 'T');
  expected.ctText = "ct text 15 char";
  expected.writerConstants = true;
  EXPECT_EQ(Convert(bytes), Bytes(BuildCt8Header(expected)));
}

TEST(Ct8, SweepstakesHeaderAndNonContestFieldsDropped) {
  Ct8Header in = FullHeader(7);
  in.ssPrecedence = 'A';
  in.ssCheck = "72";
  in.section = "EMA";
  in.fdFlags[0] = 1;  // Field Day bytes mean nothing in Sweepstakes
  in.fdTransmitters = 2;
  in.modeCode = 4;  // FM: no mode code of its own, written as 0
  in.radioCode = 20;  // beyond the radio table: "NONE"
  in.ctText = "short";
  Ct8Header expected = in;
  expected.contestName = "Field Day 2024 with a long name";
  expected.textLines[2] = std::string(63, 'T');
  expected.fdFlags[0] = 0;
  expected.fdTransmitters = 0;
  expected.modeCode = 0;
  expected.radioCode = 0;
  EXPECT_EQ(Convert(BuildCt8Header(in)), Bytes(BuildCt8Header(expected)));
}

TEST(Ct8, RecordRulesByContest) {
  struct Case {
    const char* name;
    uint8_t contestCode;
    Ct8Record in;
    Ct8Record out;
  };
  auto rec = [](std::string call, std::string exch, uint8_t band, uint8_t mode, int16_t w28) {
    Ct8Record r;
    r.call = call;
    r.exchange = exch;
    r.band = band;
    r.mode = mode;
    r.word28 = w28;
    r.time = Ct8Time(2024, 11, 23, 21, 5);
    r.digit = '7';
    r.qslSent = 'Y';
    return r;
  };
  std::vector<Case> cases;
  {  // CQWW: CW report of two digits gains a 9, zone written as two digits.
    Case c{"CQWW CW report", 0, rec("DL1AAA", "14", 4, 1, 57), {}};
    c.out = c.in;
    c.out.word28 = 579;
    cases.push_back(c);
  }
  {  // SSB report of three digits loses its last.
    Case c{"CQWW SSB report", 0, rec("JA1BBB", "5", 5, 2, 599), {}};
    c.out = c.in;
    c.out.word28 = 59;
    c.out.exchange = "05";
    cases.push_back(c);
  }
  {  // CW report of 100 or more kept.
    Case c{"CQWW CW 3 digits", 0, rec("G3CCC", "14", 1, 1, 599), {}};
    c.out = c.in;
    cases.push_back(c);
  }
  {  // WPX: serial from the exchange.
    Case c{"WPX", 2, rec("OH2DDD", "0123", 3, 1, 59), {}};
    c.out = c.in;
    c.out.word28 = 599;
    c.out.exchange = "123";
    cases.push_back(c);
  }
  {  // IARU zone digits, then a society in upper case.
    Case c{"IARU zone", 13, rec("F5EEE", "08", 4, 1, 599), {}};
    c.out = c.in;
    cases.push_back(c);
    Case d{"IARU society", 13, rec("K1FFF", "arrl", 4, 1, 599), {}};
    d.out = d.in;
    d.out.exchange = "ARRL";
    cases.push_back(d);
  }
  {  // SS: serial from word 30 when set, else 28; precedence bits; check.
    Case c{"SS word 30", 7, rec("W2GGG", "ENY", 4, 1, 11), {}};
    c.in.word30 = 123;
    c.in.precedenceBits = 0x40;
    c.in.byte46 = 72;
    c.out = c.in;
    c.out.word28 = 123;
    c.out.word30 = 0;
    cases.push_back(c);
    Case d{"SS word 28", 7, rec("W3HHH", "wpa", 4, 1, 45), {}};
    d.in.precedenceBits = 0x44;  // both bits: A
    d.out = d.in;
    d.out.precedenceBits = 0x04;
    d.out.exchange = "WPA";
    cases.push_back(d);
    Case e{"SS no bits", 7, rec("W4III", "NFL", 4, 1, 7), {}};
    e.in.precedenceBits = 0x02;  // neither bit: Q, written as no bits
    e.out = e.in;
    e.out.precedenceBits = 0;
    cases.push_back(e);
  }
  {  // FD: byte 32 set gives transmitters and class; else word 28.
    Case c{"FD bytes 32 33", 9, rec("W5JJJ", "stx", 3, 2, 0), {}};
    c.in.byte32 = 2;
    c.in.byte33 = 'A';
    c.out = c.in;
    c.out.word28 = 'A' * 256 + 2;
    c.out.exchange = "STX";
    cases.push_back(c);
    Case d{"FD word 28", 9, rec("W6KKK", "SCVALLEY", 3, 2, 'B' * 256 + 0x33), {}};
    d.out = d.in;
    d.out.byte32 = 3;
    d.out.byte33 = 'B';
    d.out.word28 = 'B' * 256 + 3;
    d.out.exchange = "";  // no section of four letters or digits: none, named in the loss line
    cases.push_back(d);
  }
  {  // CQP: serial in both words, exchange upper case.
    Case c{"CQP", 12, rec("N6LLL", "sclr", 4, 1, 0), {}};
    c.in.word30 = 321;
    c.out = c.in;
    c.out.word28 = 321;
    c.out.exchange = "SCLR";
    cases.push_back(c);
  }
  {  // WAE: the 16-bit number at 46 travels.
    Case c{"WAE", 10, rec("I1MMM", "012", 4, 1, 599), {}};
    c.in.byte46 = 0x34;
    c.in.byte47 = 0x12;
    c.out = c.in;
    cases.push_back(c);
  }
  {  // Other contests: exchange as text; bands by the contest's table.
    Case c{"ARRL160", 6, rec("VE3NNN", "on", 1, 1, 57), {}};
    c.out = c.in;
    c.out.word28 = 579;
    c.out.exchange = "ON";
    cases.push_back(c);
    Case d{"VHF 2m", 8, rec("W1OOO", "FN42", 2, 2, 59), {}};
    d.out = d.in;
    cases.push_back(d);
    Case e{"DXPED 30m written as the DXPED table's code", 11, rec("VK9PPP", "", 4, 1, 599), {}};
    e.out = e.in;
    cases.push_back(e);
    Case f{"ARRL10 band byte ignored", 5, rec("XE1QQQ", "DF", 3, 1, 599), {}};
    f.out = f.in;
    f.out.band = 6;  // every contact is 10M
    cases.push_back(f);
  }
  {  // A call of 16 characters, the field's width without a NUL, is kept whole.
    Case c{"long call", 0, rec("ABCDEFGHIJKLMNOP", "14", 4, 1, 599), {}};
    c.out = c.in;
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ct8Header h;
    h.contestCode = c.contestCode;
    std::string out = Convert(BuildCt8Log(h, {c.in}));
    ASSERT_EQ(out.size(), 1074u);
    EXPECT_EQ(out.substr(1024), Bytes(BuildCt8Record(c.out)));
  }
}

TEST(Ct8, TrailingPartialRecordIsAReadErrorAfterTheWholeOnes) {
  Ct8Record r;
  r.call = "DL1AAA";
  r.exchange = "14";
  r.band = 4;
  r.word28 = 599;
  std::vector<uint8_t> log = BuildCt8Log(Ct8Header{}, {r, r});
  log.resize(log.size() + 30, 0x41);
  TempDir dir;
  WriteFile(dir / "in.bin", log);
  auto result = RunTarvune(dir, {"in.bin", "out.bin"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output,
            ReadErrorAfter(2, "in.bin: record 3 at byte 1124: the file ends inside this 50-byte record (it was cut)"));
  EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 100u);
}

TEST(Ct8, TimesKeepTheirOffsetAndWriteReadIsStable) {
  Ct8Record r;
  r.call = "K1ABC";
  r.exchange = "05";
  r.word28 = 599;
  r.time = 25200;  // QSO time 0
  Ct8Record s = r;
  s.time = 0xFFFFFFFFu;
  std::string once = Convert(BuildCt8Log(Ct8Header{}, {r, s}));
  EXPECT_EQ(once.substr(1024), Bytes(BuildCt8Record(r)) + Bytes(BuildCt8Record(s)));
  std::vector<uint8_t> again(once.begin(), once.end());
  EXPECT_EQ(Convert(again), once);
}

TEST(Ct8, ContestChosenByOptionMustFitTheTable) {
  // -c replaces the contest; WAE (12) can be written, NAQP (16) cannot.
  Ct8Record r;
  r.call = "K1ABC";
  r.word28 = 599;
  r.exchange = "x";
  std::string out = Convert(BuildCt8Log(Ct8Header{}, {r}), {"-cWAE"});
  EXPECT_EQ(static_cast<uint8_t>(out[256]), 10);
}
