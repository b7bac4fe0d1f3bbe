// NA logs, both versions: fixtures built from the layout, converted by the
// built program into CT 8 files and compared; what a CT 8 file cannot show
// (contests it cannot hold, the frequency) is read back through the classes.
#include <gtest/gtest.h>

#include "ct8_output.h"
#include "formats/ct/na_file.h"
#include "na_builder.h"
#include "test_util.h"

using namespace testutil;
using tarvune::kInputMode;
using tarvune::Na9File;
using tarvune::NaFile;
using tarvune::QsoRecord;

namespace {

// 1970 to 1979 has 3652 days, leap days of 1972 and 1976 included; 3652 * 86400 = 315532800.
constexpr uint32_t k1980 = 315532800;  // 1980-01-01 00:00:00 in seconds since 1970

// A CT 8 header as the writer stores an NA header whose texts are all blank:
// a field of blanks reads as one blank.
Ct8Header BlankNaHeaderAsCt8() {
  Ct8Header h;
  h.call = "K1ABC";
  h.name = h.address = h.city = h.state = h.zip = h.club = " ";
  h.textLines[0] = h.textLines[1] = h.textLines[2] = h.extraText = " ";
  // An own exchange of blanks still gives a zone text, "0", unlike the blank texts above, which
  // stay one blank.
  h.zone = "0";
  h.ctValueCode = 255;  // byte 186 of 0, stored minus one
  h.contestName = "";    // NA logs name no contest in text
  return h;
}

// Serves both readers, NaFile and Na9File. Each call writes the same file name, so a test that
// opens several logs in one directory finishes reading one before it opens the next. ASSERT_EQ
// needs a void function, and its failure leaves only this helper, not the calling test.
template <class Log>
void OpenFixture(Log& f, const TempDir& dir, const std::vector<uint8_t>& log) {
  WriteFile(dir / "fixture.qdf", log);
  ASSERT_EQ(f.Open((dir / "fixture.qdf").c_str(), kInputMode), 1);
}

// Reads one record of the open log for each case, in order, and checks it
// against the case.
template <class Case, std::size_t N, class Check>
void ReadOnePerCase(NaFile& na, const Case (&cases)[N], Check check) {
  // Records and cases pair up by position alone, so the log must be built from the same array in
  // the same order. A failed read ends the loop, as the cases after it would have no record to
  // match.
  for (std::size_t i = 0; i < N; ++i) {
    SCOPED_TRACE(i);
    // A fresh record for each case, so that no value or invalid bit of the case before can satisfy
    // a check.
    QsoRecord q;
    ASSERT_EQ(na.ReadQso(q), 1);
    check(q, cases[i]);
  }
}

}  // namespace

// A log of a header alone: the converted file must equal the written CT 8 header byte for byte,
// with no records after it. Each text differs, so two fields exchanged by mistake would show.
TEST(NaFile, HeaderReachesCt8) {
  TempDir dir;
  NaHeader in;
  in.call = "K1ABC";
  in.ownExchange = {{21, 4, "14"}};  // CQ WW: the zone
  in.name = "John Smith";
  in.address = "1 Main St";
  in.city = "Boston";
  in.state = "MA";
  in.zip = "02134";
  in.club = "YCCC";
  in.contestCode = 15;
  in.ctValue = 5;
  in.text191 = "first";
  // The texts are out of order on purpose: the one at 223 becomes the third CT 8 line and the one
  // at 255 the second.
  in.text223 = "third";
  in.text255 = "second";
  in.extraText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";  // fills its 32 bytes

  Ct8Header out;
  out.call = "K1ABC";
  out.name = "John Smith";
  out.address = "1 Main St";
  out.city = "Boston";
  out.state = "MA";
  out.zip = "02134";
  out.club = "YCCC";
  out.contestName = "";  // NA logs name no contest in text
  // The two formats number contests differently: CQWW is 15 in the NA header and 0 in the CT 8
  // header.
  out.contestCode = 0;   // CQWW
  // Stored minus one: 5 becomes 4, just as 0 wraps to 255 in the blank header.
  out.ctValueCode = 4;
  out.textLines[0] = "first";
  out.textLines[1] = "second";
  out.textLines[2] = "third";
  // One character shorter than the input: of the 32 characters the CT 8 field keeps 31, so the
  // final "5" is lost.
  out.extraText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234";
  out.zone = "14";

  auto c = Convert(dir, "in.qdf", BuildNaHeader(in));
  EXPECT_EQ(c.run.output, Completed(0));
  EXPECT_EQ(c.run.status, 0);
  EXPECT_TRUE(SameBytes(c.output, AsText(Ct8WrittenHeader(out))));
}

// The meaning of bytes 13 to 24 depends on the contest code. Sweepstakes splits them into
// precedence at 13, check at 19 and section at 21; Field Day has count and class together from 13.
TEST(NaFile, OwnExchangeOfSweepstakesAndFieldDay) {
  TempDir dir;
  NaHeader ss;
  ss.contestCode = 3;
  ss.ownExchange = {{13, 1, "A"}, {19, 2, "85"}, {21, 4, "CT"}};
  Ct8Header ssOut = BlankNaHeaderAsCt8();
  ssOut.contestCode = 7;
  ssOut.ssPrecedence = 'A';
  ssOut.ssCheck = "85";
  ssOut.section = "CT";
  // Both conversions share one directory, so each gets its own input and output name.
  auto c = Convert(dir, "ss.qdf", BuildNaHeader(ss), {}, "ss.bin");
  EXPECT_TRUE(SameBytes(c.output, AsText(Ct8WrittenHeader(ssOut))));

  NaHeader fd;
  fd.contestCode = 7;
  // One text holds both values: the leading digits are the number of transmitters, 2, and the
  // letter after them is the class, A.
  fd.ownExchange = {{13, 8, "2A"}};
  Ct8Header fdOut = BlankNaHeaderAsCt8();
  fdOut.contestCode = 9;
  fdOut.fdTransmitters = 2;
  fdOut.fdClass = 'A';
  c = Convert(dir, "fd.qdf", BuildNaHeader(fd), {}, "fd.bin");
  EXPECT_TRUE(SameBytes(c.output, AsText(Ct8WrittenHeader(fdOut))));

  // Count and class of Field Day exchanges, as read.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // at 13
    uint8_t transmitters, classLetter;
  };
  // Digits build up the count, so '1', '2', 'B' gives 12 and class B. Without digits the count is
  // 0, and without a letter the class is a blank, also when the field is zero bytes rather than
  // blanks.
  const Case cases[] = {{"count and class", {'1', '2', 'B'}, 12, 'B'},
                        {"class only", {'A'}, 0, 'A'},
                        {"blanks", {' ', ' '}, 0, ' '},
                        {"zero bytes", {0, 0, 0, 0, 0, 0, 0, 0}, 0, ' '}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<uint8_t> header = BuildNaHeader(fd);
    // Writes the raw bytes over the built header and fills up the 8-byte field with blanks, so
    // nothing of the "2A" from fd remains.
    for (std::size_t i = 0; i < 8; ++i) header[13 + i] = i < k.bytes.size() ? k.bytes[i] : ' ';
    NaFile f;
    OpenFixture(f, dir, header);
    // For Field Day the header's ownPrecedence holds the transmitter count and ownCheck the class
    // letter.
    EXPECT_EQ(f.header.ownPrecedence, k.transmitters);
    EXPECT_EQ(f.header.ownCheck, k.classLetter);
  }
}

TEST(NaFile, ContestCodes) {
  TempDir dir;
  // Pairs of the code at byte 158 and the contest id the program gives it. Codes 8, 11 and 12 are
  // left out here, as they name no contest and are tested below.
  const std::pair<int16_t, int> known[] = {{0, 21}, {1, 16}, {2, 5},  {3, 1},  {4, 6},  {5, 7},  {6, 8},
                                           {7, 9},  {9, 2},  {10, 11}, {13, 13}, {14, 4}, {15, 3}};
  for (const auto& [code, id] : known) {
    SCOPED_TRACE(code);
    NaHeader h;
    h.contestCode = code;
    NaFile f;
    OpenFixture(f, dir, BuildNaHeader(h));
    EXPECT_EQ(f.header.contest, id);
  }
  // The gaps in the table, then values past its end and below 0, which must not be used to index
  // it.
  for (int16_t code : {8, 11, 12, 16, 300, -1}) {
    SCOPED_TRACE(code);
    TempDir run;
    NaHeader h;
    h.contestCode = code;
    // Even with a contest given by -c the log is refused: an unknown code in an older file is an
    // error of opening, and no output file is written.
    auto c = Convert(run, "in.qdf", BuildNaLog(h, {NaRecord{}}), {"-cCQWW"});
    EXPECT_EQ(c.run.output, OpenError("in.qdf", "in.qdf: an NA log whose contest code at byte 158, " +
                                                    std::to_string(code) + ", names no contest of this program"));
    EXPECT_FALSE(c.written);
  }
}

TEST(NaFile, RecordsFollowTheirContestRules) {
  struct Case {
    const char* what;
    int16_t contestCode;
    NaRecord in;
    Ct8Record out;
  };
  // Each case gives the record's fields and the CT 8 record they must become. Zone "5" is written
  // as "05". For Field Day word28 packs class and count: 'A' * 256 + 3 = 65 * 256 + 3 = 16643. CT
  // 8 band numbers depend on the contest: 2 is 3.8 MHz in Sweepstakes but 144 MHz in VHFQSO. Cases
  // without a frequency use the builder's 14025 kHz, which is band 4.
  const Case cases[] = {
      {"CQWW: report and zone", 15,
       {.frequency = 140250, .exchange = {{21, 3, "599"}, {32, 4, "14"}}},
       {.call = "DL1XYZ", .exchange = "14", .band = 4, .mode = 1, .word28 = 599}},
      {"CQWW: SSB on 15 m", 15,
       {.frequency = 212000, .modeBits = 1, .call = "JA1ABC", .exchange = {{21, 3, "59"}, {32, 4, "5"}}},
       {.call = "JA1ABC", .exchange = "05", .band = 5, .mode = 2, .word28 = 59}},
      {"WPX: report and serial number", 14,
       {.frequency = 70250, .exchange = {{21, 3, "599"}, {24, 4, "1234"}}},
       {.call = "DL1XYZ", .exchange = "1234", .band = 3, .mode = 1, .word28 = 599}},
      {"IARU: a zone", 2,
       {.exchange = {{21, 3, "599"}, {32, 4, "08"}}},
       {.call = "DL1XYZ", .exchange = "08", .band = 4, .mode = 1, .word28 = 599}},
      {"IARU: a society", 2,
       {.call = "DA0HQ", .exchange = {{21, 3, "599"}, {32, 4, "DARC"}}},
       {.call = "DA0HQ", .exchange = "DARC", .band = 4, .mode = 1, .word28 = 599}},
      {"SS: serial, precedence, check and section", 3,
       {.frequency = 38000, .call = "W1AW", .exchange = {{21, 4, "123"}, {25, 1, "B"}, {30, 2, "85"}, {32, 4, "CT"}}},
       {.call = "W1AW", .exchange = "CT", .band = 2, .mode = 1, .precedenceBits = 0x40, .word28 = 123,
        .byte46 = 85}},
      {"FD: count, class and section", 7,
       {.frequency = 71000, .modeBits = 1, .call = "K1ABC", .exchange = {{21, 8, "3A"}, {32, 4, "EMA"}}},
       {.call = "K1ABC", .exchange = "EMA", .band = 3, .mode = 2, .word28 = 'A' * 256 + 3, .byte32 = 3,
        .byte33 = 'A'}},
      {"ARRLDX: report and power", 9,
       {.frequency = 18300, .exchange = {{21, 3, "599"}, {32, 4, "100"}}},
       {.call = "DL1XYZ", .exchange = "100", .band = 1, .mode = 1, .word28 = 599}},
      {"ARRL10: band from the frequency", 4,
       {.frequency = 281000, .modeBits = 1, .call = "W1AW", .exchange = {{21, 3, "59"}, {32, 4, "MA"}}},
       {.call = "W1AW", .exchange = "MA", .band = 6, .mode = 2, .word28 = 59}},
      {"VHFQSO: 2 m", 13,
       {.frequency = 1442000, .modeBits = 1, .call = "W1XX", .exchange = {{21, 3, "59"}, {32, 4, "FN42"}}},
       {.call = "W1XX", .exchange = "FN42", .band = 2, .mode = 2, .word28 = 59}},
  };
  // Works back from the wanted CT 8 time: take off the 25200 seconds (seven hours) that CT 8 adds,
  // then the seconds from 1970 to 1980, which leaves the count an NA record stores.
  const uint32_t time = Ct8Time(2004, 11, 27, 0, 0) - 25200 - k1980;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    NaHeader in;
    in.contestCode = c.contestCode;
    NaRecord rec = c.in;
    rec.time = time;
    Ct8Record expected = c.out;
    expected.time = Ct8Time(2004, 11, 27, 0, 0);
    auto conv = Convert(dir, "in.qdf", BuildNaLog(in, {rec}));
    EXPECT_EQ(conv.run.output, Completed(1));
    // A 1024-byte header and one 50-byte record. This must be an ASSERT, since substr(1024) throws
    // on a shorter output.
    ASSERT_EQ(conv.output.size(), 1024u + 50u);
    EXPECT_TRUE(SameBytes(conv.output.substr(1024), AsText(BuildCt8Record(expected))));
  }
}

TEST(NaFile, SweepstakesChecks) {
  // The check's one or two digits, blanks about them; blanks alone are no
  // check; any other text is an invalid check, read as none.
  struct Case {
    const char* field;
    uint8_t check;
    uint32_t invalid;
  };
  // "00" is a real check of 0 and must stay apart from kNoCheck. The closing "85" repeats the
  // first case, to show that an invalid check leaves no mark on later records.
  const Case cases[] = {{"85", 85, 0}, {"00", 0, 0}, {"7 ", 7, 0}, {" 7", 7, 0},
                        {"  ", tarvune::kNoCheck, 0}, {"8A", tarvune::kNoCheck, tarvune::kValueCheck},
                        {"-5", tarvune::kNoCheck, tarvune::kValueCheck}, {"85", 85, 0}};
  std::vector<NaRecord> records;
  for (const Case& c : cases) records.push_back({.exchange = {{21, 4, "12"}, {25, 1, "A"}, {30, 2, c.field}}});
  TempDir dir;
  NaHeader ss;
  ss.contestCode = 3;
  NaFile na;
  OpenFixture(na, dir, BuildNaLog(ss, records));
  ReadOnePerCase(na, cases, [](const QsoRecord& q, const Case& c) {
    EXPECT_EQ(q.check, c.check) << c.field;
    EXPECT_EQ(q.invalid, c.invalid) << c.field;
    // An invalid check spoils only itself: the serial number of the same record is still read.
    EXPECT_EQ(q.serialRcvd, 12);
  });
}

TEST(NaFile, TimesStartIn1980) {
  TempDir dir;
  // The start of the NA count, and one day and one hour later, 1980-01-02 01:00.
  auto c = Convert(dir, "in.qdf", BuildNaLog(NaHeader{}, {{.time = 0}, {.time = 86400 + 3600}}));
  ASSERT_EQ(c.output.size(), 1024u + 2 * 50u);
  const uint32_t expected[] = {k1980 + 25200, k1980 + 86400 + 3600 + 25200};  // CT 8 adds its offset
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // The time is the four bytes at 42 of each 50-byte record.
    const std::string stored = c.output.substr(1024 + 50 * i + 42, 4);
    uint32_t t = 0;
    // Lowest byte first in the file, so the value is built from the last byte down. The cast keeps
    // a char of 0x80 or more from being extended with sign bits.
    for (int b = 3; b >= 0; --b) t = (t << 8) | static_cast<uint8_t>(stored[b]);
    EXPECT_EQ(t, expected[i]);
  }
}

TEST(NaFile, ContestsACt8LogCannotHold) {
  TempDir dir;
  NaHeader naqp;
  naqp.contestCode = 1;
  NaFile f;
  // In this contest the name takes the 11 bytes from 21, where others have the report, so rstRcvd
  // must stay 0.
  OpenFixture(f, dir, BuildNaLog(naqp, {{.exchange = {{21, 11, "JOHN"}, {32, 4, "MA"}}}}));
  QsoRecord q;
  ASSERT_EQ(f.ReadQso(q), 1);
  EXPECT_STREQ(q.name, "JOHN");
  EXPECT_STREQ(q.exchange, "MA");
  EXPECT_EQ(q.rstRcvd, 0);

  NaHeader sprint;
  sprint.contestCode = 0;
  NaFile g;
  // Serial number in 21 to 23 and name in 24 to 31, right up against the exchange at 32.
  OpenFixture(g, dir, BuildNaLog(sprint, {{.exchange = {{21, 3, "123"}, {24, 8, "BOB"}, {32, 4, "CA"}}}}));
  ASSERT_EQ(g.ReadQso(q), 1);
  EXPECT_EQ(q.serialRcvd, 123);
  EXPECT_STREQ(q.name, "BOB");
  EXPECT_STREQ(q.exchange, "CA");

  // WAE, chosen with "-c": the record carries nothing more than call, time,
  // band and mode.
  NaFile h;
  OpenFixture(h, dir, BuildNaLog(NaHeader{}, {{.exchange = {{21, 3, "599"}, {32, 4, "14"}}}}));
  // The option comes after Open, so that it replaces the contest from the header, here CQWW. Under
  // CQWW the same bytes would give 599 and 14.
  ASSERT_EQ(h.ParseOptions("-cWAE"), 1);
  ASSERT_EQ(h.ReadQso(q), 1);
  EXPECT_EQ(q.rstRcvd, 0);
  // q held "CA" from the sprint log, so an empty text also shows that reading clears what an
  // earlier record left.
  EXPECT_EQ(q.exchange[0], '\0');
  EXPECT_STREQ(q.call, "DL1XYZ");
}

TEST(NaFile, BandAndFrequencyFromTheRecord) {
  TempDir dir;
  // The band whose limits hold the frequency; a frequency between bands
  // (14.4 MHz, 48 GHz) or below 0 leaves the band invalid, never the
  // nearest band; no frequency gives no band. The first records stay by
  // 20 m: its edges, and just past them, after a record in the band.
  struct Case {
    int32_t frequency;  // units of 100 Hz
    uint8_t band;
    uint32_t invalid;
  };
  // Bands here are the program's own numbers, not those of CT 8: 20 m is 5, as 10.1 MHz counts as
  // 4. Limits belong to the band: 143500 (14350 kHz) is inside, 143501 is not. A frequency of 0
  // gives band 0 with no invalid bit; one below 0 sets both the band and the frequency bit.
  const Case cases[] = {{140250, 5, 0},    {143500, 5, 0},   {143501, 0, tarvune::kValueBand},
                        {140000, 5, 0},    {139999, 0, tarvune::kValueBand},      {140100, 5, 0},
                        {0, 0, 0},         {140200, 5, 0},   {-140200, 0, tarvune::kValueBand | tarvune::kValueFrequency},
                        {140250, 5, 0},    {70000, 3, 0},    {18300, 1, 0},        {101000, 4, 0},
                        {20000, 1, 0},     {35000, 2, 0},    {500000, 10, 0},      {700000, 11, 0},
                        {1442000, 12, 0},  {4320000, 14, 0}, {12960000, 16, 0},    {53570, 34, 0},
                        {144000, 0, tarvune::kValueBand},    {480000000, 0, tarvune::kValueBand},
                        {0, 0, 0},         {-5, 0, tarvune::kValueBand | tarvune::kValueFrequency}};
  std::vector<NaRecord> records;
  for (const Case& c : cases) records.push_back({.frequency = c.frequency});
  NaFile na;
  OpenFixture(na, dir, BuildNaLog(NaHeader{}, records));
  ReadOnePerCase(na, cases, [](const QsoRecord& q, const Case& c) {
    EXPECT_EQ(q.band, c.band) << c.frequency;
    EXPECT_EQ(q.invalid, c.invalid) << c.frequency;
    // A negative frequency reads as 0, not as a huge unsigned number.
    EXPECT_EQ(q.frequency, static_cast<uint32_t>(c.frequency > 0 ? c.frequency : 0));
  });
  QsoRecord between;
  // The same object opens a second log. 144000 units of 100 Hz are the 14400 kHz of the message.
  OpenFixture(na, dir, BuildNaLog(NaHeader{}, {{.frequency = 144000}}));
  ASSERT_EQ(na.ReadQso(between), 1);
  EXPECT_EQ(between.invalidWhy, "frequency 14400 kHz is in no band");

  // Version 9 files give the band but keep no frequency.
  NaHeader v9;
  v9.version = 95;
  v9.contestName = "CQWW";
  Na9File na9;
  OpenFixture(na9, dir, BuildNaLog(v9, {{.frequency = 140250}}));
  QsoRecord q;
  ASSERT_EQ(na9.ReadQso(q), 1);
  EXPECT_EQ(q.band, 5);
  // The stored frequency serves only to find the band in version 9; the record reports none.
  EXPECT_EQ(q.frequency, 0u);
}

TEST(NaFile, UnknownModeStopsTheConversionWithAnError) {
  TempDir dir;
  // The bad record is the second, at 800 + 40 = 840. The one before it stays in the output, and
  // the good one after it is not converted.
  auto c = Convert(dir, "in.qdf",
                   BuildNaLog(NaHeader{}, {{.call = "W1AW"}, {.modeBits = 2, .call = "K1XX"}, {.call = "N1YY"}}));
  EXPECT_EQ(c.run.output, ReadErrorAfter(1, "in.qdf: record 2 at byte 840: its mode code (the low bits of byte 4) is 2, "
                                            "neither CW (0) nor SSB (1)"));
  EXPECT_NE(c.run.status, 0);
  ASSERT_EQ(c.output.size(), 1024u + 50u);
  // The length of 5 takes in the zero that ends the call; without it the string would stop at
  // "W1AW".
  EXPECT_EQ(c.output.substr(1024, 5), std::string("W1AW\0", 5));
}

TEST(Na9File, ContestNamesAndCategories) {
  TempDir dir;
  // A name the table lacks is a log of another contest (28, kQSO), whose
  // records keep their exchange; no name leaves the contest to -c.
  const std::pair<const char*, int> names[] = {{"ARRLDX1 Test", 2}, {"CQWW DX", 3}, {"WPX", 4}, {"IARU HF", 5},
                                               {"ARRLDX", 28},      {"cqww", 28},   {"SS", 28}, {"", 0},
                                               {"   ", 0}};
  for (const auto& [name, id] : names) {
    SCOPED_TRACE(name);
    NaHeader h;
    h.version = 95;
    h.contestCode = 3;  // not read by version 9
    h.contestName = name;
    Na9File f;
    OpenFixture(f, dir, BuildNaHeader(h));
    EXPECT_EQ(f.header.contest, id);
  }

  // Indexed by the category code, 0 to 12. Several codes share a category: 3, 4 and 5 give 0, and
  // 8 and 9 both give 2, so the code cannot be had back from the result.
  const uint8_t categories[] = {0, 1, 10, 0, 0, 0, 5, 8, 2, 2, 3, 9, 4};
  for (int16_t code = 0; code <= 12; ++code) {
    SCOPED_TRACE(code);
    NaHeader h;
    h.version = 95;
    h.contestName = "CQWW";
    h.categoryCode = code;
    Na9File f;
    OpenFixture(f, dir, BuildNaHeader(h));
    EXPECT_EQ(f.header.category, categories[code]);
  }
  // The first code past the table, one far past it and one below 0: each is refused on opening,
  // before any output is written.
  for (int16_t code : {13, 100, -1}) {
    SCOPED_TRACE(code);
    TempDir run;
    NaHeader h;
    h.version = 95;
    h.contestName = "CQWW";
    h.categoryCode = code;
    auto c = Convert(run, "in.qdf", BuildNaHeader(h));
    EXPECT_EQ(c.run.output, OpenError("in.qdf", "in.qdf: an NA 9 log whose category code at byte 160, " +
                                                    std::to_string(code) + ", names no category (0 to 12)"));
    EXPECT_FALSE(c.written);
  }
}

TEST(Na9File, HeaderAndRecordsReachCt8) {
  TempDir dir;
  NaHeader in;
  in.version = 95;
  in.contestName = "IARU HF Championship";
  in.categoryCode = 8;
  in.name = "John Smith";
  std::vector<NaRecord> records{{.time = 3600, .frequency = 212000, .exchange = {{21, 3, "599"}, {32, 4, "08"}}}};

  Ct8Header out = BlankNaHeaderAsCt8();
  out.name = "John Smith";
  // The contest comes from the name "IARU HF Championship" and category 2 from code 8; the contest
  // code at 158 keeps its default of 15 and has no effect.
  out.contestCode = 13;  // IARU
  out.category = 2;
  const std::string expected =
      Ct8WrittenLog(out, {{.call = "DL1XYZ", .exchange = "08", .band = 5, .mode = 1, .word28 = 599,
                           .time = k1980 + 3600 + 25200}});
  auto c = Convert(dir, "in.qdf", BuildNaLog(in, records));
  EXPECT_EQ(c.run.output, Completed(1));
  EXPECT_TRUE(SameBytes(c.output, expected));
}

// Read as a general log, which the CT 8 log cannot hold: the run says
// which codes it takes.
TEST(Na9File, AContestNameOutsideTheTableNeedsTheOption) {
  TempDir dir;
  NaHeader in;
  in.version = 95;
  in.contestName = "NAQP CW";
  std::vector<uint8_t> log = BuildNaLog(in, {{.exchange = {{21, 3, "599"}, {32, 4, "14"}}}});
  auto refused = Convert(dir, "in.qdf", log, {}, "refused.bin");
  EXPECT_EQ(refused.run.output, std::string(kBanner) + "Contest not supported by output file\n\rThis output takes a log of one of these contests (-c<code>): SS ARRLDX CQWW WPX IARU ARRL10 ARRL160 CQ160 FD CQP ARDXDX WAE VHFQSO DXPED AA\n\r");
  EXPECT_FALSE(refused.written);
  // Unlike an unknown code in an older file, an unknown name can be overruled: with -cCQWW the
  // same bytes are read as report 599 and zone 14.
  auto chosen = Convert(dir, "in.qdf", log, {"-cCQWW"}, "chosen.bin");
  EXPECT_EQ(chosen.run.output, Completed(1));
  ASSERT_EQ(chosen.output.size(), 1024u + 50u);
  EXPECT_TRUE(SameBytes(chosen.output.substr(1024),
                        AsText(BuildCt8Record({.call = "DL1XYZ", .exchange = "14", .band = 4, .mode = 1,
                                               .word28 = 599, .time = k1980 + 25200}))));
}

TEST(NaLogs, EmptyLogAndTrailingPartialRecord) {
  NaHeader older;
  NaHeader v9;
  v9.version = 95;
  v9.contestName = "CQWW";
  for (const NaHeader* h : {&older, &v9}) {
    SCOPED_TRACE(int(h->version));
    TempDir dir;
    // One expected header serves both versions: the older file says CQWW by its default code 15,
    // the newer by name.
    Ct8Header out = BlankNaHeaderAsCt8();
    const std::string header = AsText(Ct8WrittenHeader(out));

    auto empty = Convert(dir, "empty.qdf", BuildNaHeader(*h), {}, "empty.bin");
    EXPECT_EQ(empty.run.output, Completed(0));
    EXPECT_EQ(empty.run.status, 0);
    EXPECT_TRUE(SameBytes(empty.output, header));

    std::vector<uint8_t> log = BuildNaLog(*h, {{.exchange = {{21, 3, "599"}, {32, 4, "14"}}}});
    // 39 bytes are one short of a record. The remainder is dropped without an error, and the whole
    // record before it is still converted.
    log.insert(log.end(), 39, ' ');
    auto partial = Convert(dir, "partial.qdf", log, {}, "partial.bin");
    EXPECT_EQ(partial.run.output, Completed(1));
    EXPECT_EQ(partial.run.status, 0);
    EXPECT_TRUE(SameBytes(partial.output, header + AsText(BuildCt8Record({.call = "DL1XYZ", .exchange = "14",
                                                                          .band = 4, .mode = 1, .word28 = 599,
                                                                          .time = k1980 + 25200}))));
  }
}
