// QsoRecord setters, the option parser and the contest codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "logfile/calendar.h"
#include "logfile/log_file.h"
#include "logfile/qso_record.h"

using namespace tarvune;

TEST(QsoRecord, ClearLeavesBlankPrecedenceAndNoCheck) {
  QsoRecord q;
  // Every byte is set to a nonzero pattern first, so a value that Clear does not reset shows up
  // below. The cast keeps the fill to the plain QsoValues part; writing raw bytes over the field
  // list would break the storage it manages.
  std::memset(static_cast<QsoValues*>(&q), 0x5A, sizeof(QsoValues));
  q.fields.Add("COMMENT", "left from the contact before");
  q.Clear();
  EXPECT_TRUE(q.fields.Empty());
  EXPECT_EQ(q.precedence, ' ');
  EXPECT_EQ(q.check, kNoCheck);
  EXPECT_FALSE(q.HasCheck());
  EXPECT_EQ(q.call[0], '\0');
  EXPECT_EQ(q.timeOn, 0u);
  EXPECT_EQ(q.exchange[399], '\0');
  EXPECT_EQ(q.multCount, 0);
}

// The copy ends at the first blank, at the text's end, after n characters or after 31, whichever
// comes first. "W1AW 599" with 8 gives "W1AW", "K1ABC" with 3 gives "K1A", and the 36 character
// text with 40 is cut after its 31st character, the '4'.
TEST(QsoRecord, SetCall) {
  struct Case {
    const char* text;
    int n;
    const char* call;
  } cases[] = {
      {"W1AW/P", 6, "W1AW/P"},
      {"W1AW 599", 8, "W1AW"},
      {"ABCDEFGHIJKLMNOP", 20, "ABCDEFGHIJKLMNOP"},
      {"AB CDEFGHIJKLMNOP", 14, "AB"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 40, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
      {"K1ABC", 3, "K1A"},
  };
  for (const Case& c : cases) {
    QsoRecord q;
    q.Clear();
    q.SetCall(c.text, c.n);
    EXPECT_EQ(std::string(q.call), c.call) << c.text;
    EXPECT_EQ(q.call[31], '\0');
  }
}

TEST(QsoRecord, CopiesStopAtTheFieldWidth) {
  QsoRecord q;
  q.Clear();
  const std::string longText(1000, 'x');
  q.SetName(longText.c_str());
  q.SetSection(longText.c_str());
  q.SetExchange(longText.c_str());
  q.SetQth(longText.c_str());
  q.SetState(longText.c_str(), 1000);
  q.SetCallText(longText.c_str());
  EXPECT_EQ(q.NameLength(), 15u);
  EXPECT_EQ(q.SectionLength(), 4u);
  EXPECT_EQ(q.ExchangeLength(), 399u);
  EXPECT_EQ(q.QthLength(), 30u);  // fills its field without a terminator
  EXPECT_EQ(q.StateLength(), 3u);
  EXPECT_EQ(q.CallLength(), 31u);
  EXPECT_EQ(q.precedence, ' ');  // the field after state is untouched
  // The limit is shorter than the text and the field still holds 399 x's, so "123" reads back only
  // if a terminator is written right after the third character.
  q.SetExchange("12345", 3);
  EXPECT_STREQ(q.exchange, "123");
}

// A setter skips leading blanks, takes a sign and stops at the first character that is no digit: "
// -42abc" is -42. Text that starts with a letter, such as "x14", gives 0.
TEST(QsoRecord, NumbersFromText) {
  QsoRecord q;
  q.Clear();
  q.SetSerialRcvd("  -42abc");
  q.SetRstRcvd("599");
  q.SetCqZone("x14");
  q.SetAge("300");  // keeps the low 8 bits
  q.SetTxPower("+100W");
  EXPECT_EQ(q.serialRcvd, -42);
  EXPECT_EQ(q.rstRcvd, 599);
  EXPECT_EQ(q.cqZone, 0);
  EXPECT_EQ(q.age, 300 % 256);
  EXPECT_EQ(q.txPower, 100);
  q.SetSerialSent("99999999999999999999999");  // saturates, no overflow
  // Precedence is read as a number too, so "65" stores the character code 65 ('A') and not the
  // character '6'.
  q.SetPrecedence("65");
  EXPECT_EQ(q.precedence, 65);
}

TEST(QsoRecord, AddMult) {
  QsoRecord q;
  q.Clear();
  q.AddMult("K");
  q.AddMult("W3");
  EXPECT_STREQ(q.mults, "K W3");
  EXPECT_EQ(q.multCount, 2);
  // "K W3" takes 4 characters and one more " LONGMULT" makes 13; a second would need 22, so the
  // later calls must not write past 15 characters.
  for (int i = 0; i < 10; ++i) q.AddMult("LONGMULT");
  EXPECT_LE(std::strlen(q.mults), 15u);
}

// SetTimeOn counts years from 1900 and months from 0, so 100, 0, 1 is 1 January 2000. MakeUtc
// takes the full year and counts months from 1.
TEST(QsoRecord, SetTimeOnIsUtc) {
  QsoRecord q;
  q.Clear();
  q.SetTimeOn(100, 0, 1, 0, 0);
  EXPECT_EQ(q.timeOn, 946684800u);
  q.SetTimeOn(124, 1, 29, 23, 59);  // 2024-02-29 23:59
  EXPECT_EQ(q.timeOn, 1709251140u);
  EXPECT_EQ(FormatUtc(q.timeOn, "%Y-%m-%d %H:%M:%S %y %b"), "2024-02-29 23:59:00 24 Feb");
}

namespace {
// Constant results for the file operations let ParseOptions run without a log on disk.
class OptionLog : public LogFile {
 public:
  int Open(const char*, unsigned) override { return 1; }
  int WriteHeader(LogHeader) override { return 1; }
  int ReadQso(QsoRecord&) override { return 0; }
  int WriteQso(const QsoRecord&) override { return 1; }
};
}  // namespace

// An unknown or empty contest code keeps the contest set beforehand and still returns 1: "-cXYZ "
// leaves 5. A comment needs double quotes and a contest, which may come after it; it is cut at 39
// characters, and without a closing quote it runs to the end, blank included.
TEST(ParseOptions, Cases) {
  struct Case {
    const char* options;
    ContestId startContest;
    int result;
    ContestId contest;
    uint8_t approach, numeric, extra;
    const char* comment;
  } cases[] = {
      // A log left without a contest is a general log: taken all the same.
      {"", 0, 1, 0, 0, 0, 0, ""},
      {"", 3, 1, 3, 0, 0, 0, ""},
      {"-cARRL160 ", 0, 1, 7, 0, 0, 0, ""},
      {"-cARRL10 ", 0, 1, 6, 0, 0, 0, ""},
      {"-cSSB ", 0, 1, 1, 0, 0, 0, ""},
      {"-cardx ", 0, 1, 0, 0, 0, 0, ""},
      {"-c ", 4, 1, 4, 0, 0, 0, ""},
      {"-cARDXDX ", 0, 1, 11, 0, 0, 0, ""},
      {"-cARRLDX ", 0, 1, 2, 0, 0, 0, ""},
      {"-cXYZ ", 5, 1, 5, 0, 0, 0, ""},
      {"-freq -qsonum ", 0, 1, 0, 0, 0, 3, ""},
      {"-tApproach -bNumeric -cQSO ", 0, 1, 28, 1, 1, 0, ""},
      {"-n \"Hello there\" -cCQWW ", 0, 1, 3, 0, 0, 0, "Hello there"},
      {"-n \"Hello there\" ", 0, 1, 0, 0, 0, 0, ""},  // no contest: comment not taken
      {"-n Hello -cWPX ", 0, 1, 4, 0, 0, 0, ""},
      {"-cWPX -n \"unterminated ", 0, 1, 4, 0, 0, 0, "unterminated "},
      {"-cWPX -n \"123456789012345678901234567890123456789012345678901234567890\" ", 0, 1, 4, 0, 0, 0,
       "123456789012345678901234567890123456789"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    OptionLog log;
    log.header.contest = c.startContest;
    EXPECT_EQ(log.ParseOptions(c.options), c.result);
    EXPECT_EQ(log.header.contest, c.contest);
    EXPECT_EQ(log.approachTime, c.approach);
    EXPECT_EQ(log.numericBand, c.numeric);
    EXPECT_EQ(log.extraFields, c.extra);
    EXPECT_STREQ(log.comment, c.comment);
  }
}

TEST(Calendar, RoundTripsOverTheWholeTimeRange) {
  // A step of 37 days, 1 hour and 1 second shifts the date and the time of day together, so some
  // 1280 steps up to the year 2100 meet many different hours, minutes and seconds.
  for (int64_t t = 0; t < 4102444800LL; t += 86400LL * 37 + 3601) {
    UtcTime u = BreakUtc(t);
    EXPECT_EQ(MakeUtc(u.year, u.month, u.day, u.hour, u.minute, u.second), t);
  }
  // A month past 12 carries into the next year.
  EXPECT_EQ(MakeUtc(2023, 13, 1, 0, 0, 0), MakeUtc(2024, 1, 1, 0, 0, 0));
}

TEST(FieldList, KeepsFieldsInOrderAndFindsNamesInAnyCase) {
  FieldList f;
  const std::string notes(10000, 'n');
  f.Add("CALL", "K1ABC");
  // The length is given because a plain C string would end at the zero byte.
  f.Add("app_other_x", std::string_view("a\0b", 3), "S");
  f.Add("NOTES", notes);
  f.Add("call", "W9XYZ");
  EXPECT_EQ(f.Size(), 4u);
  EXPECT_EQ(f.Value("Call"), "K1ABC");
  // Two fields match in any case, at 0 and 3: Value gives the first, and Find with 1 gives the
  // later one.
  EXPECT_EQ(f.Find("CALL", 1), 3u);
  EXPECT_EQ(f.At(1).type, "S");
  EXPECT_EQ(f.At(1).value, std::string_view("a\0b", 3));
  EXPECT_EQ(f.Value("NOTES"), notes);
  // Set keeps the first field's place and name, drops the later ones, and
  // takes a value that lies in the list's own text.
  f.Set("CALL", f.Value("NOTES").substr(0, 3));
  ASSERT_EQ(f.Size(), 3u);
  EXPECT_EQ(f.At(0).name, "CALL");
  EXPECT_EQ(f.At(0).value, "nnn");
  EXPECT_EQ(f.Remove("notes"), 1u);
  EXPECT_FALSE(f.Has("NOTES"));
  // A missing field reads as empty text, so only Has tells it from a field whose value is empty.
  EXPECT_EQ(f.Value("NOTES"), "");
  f.Clear();
  EXPECT_TRUE(f.Empty());
}
