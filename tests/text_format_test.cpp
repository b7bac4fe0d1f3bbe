// The bounded formatters: FormatTo, TextLine::Appendf and FormatNumber do
// the integer, character and string conversions themselves; they must give
// exactly what the C library's snprintf gives, cut exactly as it cuts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "logfile/text.h"

using namespace tarvune;

namespace {

// The C library's own formatting, through vsnprintf (which the compiler does
// not second-guess about the deliberately short buffers below).
int LibraryFormat(char* buffer, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return n;
}

// Runs one format through FormatTo (with a roomy and a tight buffer) and
// Appendf, and compares each with snprintf.
template <class... Args>
void ExpectLikeSnprintf(const char* format, Args... args) {
  char expected[512];
  // n is the uncut length, while FormatTo returns the length it stored. The two agree below as
  // long as the text fits, so formats used here must give fewer than 512 characters.
  const int n = LibraryFormat(expected, sizeof expected, format, args...);
  ASSERT_GE(n, 0) << format;

  char got[512];
  EXPECT_EQ(FormatTo(got, sizeof got, format, args...), n) << format;
  EXPECT_STREQ(got, expected) << format;

  // Cut short: the same prefix snprintf keeps, and the stored length.
  char tightExpected[6];
  LibraryFormat(tightExpected, sizeof tightExpected, format, args...);
  char tight[6];
  // Six bytes hold five characters and the terminator: an n of 3 comes back as 3, an n of 11 as 5.
  EXPECT_EQ(FormatTo(tight, sizeof tight, format, args...), n < 5 ? n : 5) << format;
  EXPECT_STREQ(tight, tightExpected) << format;

  TextLine line;
  // Text already in the line shows that Appendf adds at its end.
  line.Append("x");
  line.Appendf(format, args...);
  EXPECT_EQ(line.str(), std::string("x") + expected) << format;
}

}  // namespace

TEST(Format, IntegersLikeSnprintf) {
  // Flags are combined where they interact: a precision switches off the 0 flag, so 7 under %08.3d
  // is five blanks and 007, and %.0d prints nothing for 0. Among the values, INT_MIN has no
  // positive counterpart in int, so a plain negation would overflow.
  const char* formats[] = {"%d",    "%5d",  "%-5d|", "%05d", "%+d",   "% d",  "%.3d", "%8.3d", "%-8.3d|",
                           "%08.3d", "%.0d", "%02d", "%3d", "%-+6d|", "%0-6d|", "%i"};
  const int values[] = {0, 1, -1, 7, 42, -42, 599, 12345, -99999, INT_MAX, INT_MIN};
  for (const char* f : formats)
    for (int v : values) ExpectLikeSnprintf(f, v);
  for (unsigned v : {0u, 9u, 65535u, 4294967295u}) {
    ExpectLikeSnprintf("%u", v);
    ExpectLikeSnprintf("%08u", v);
    ExpectLikeSnprintf("%x", v);
    ExpectLikeSnprintf("%X", v);
    ExpectLikeSnprintf("%-6x|", v);
  }
  for (long v : {0L, -1L, 1234567890123L, LONG_MIN, LONG_MAX}) {
    ExpectLikeSnprintf("%ld", v);
    ExpectLikeSnprintf("%020ld", v);
    ExpectLikeSnprintf("%lu", static_cast<unsigned long>(v));
  }
  ExpectLikeSnprintf("%lld %llu", -5LL, 5ULL);
  ExpectLikeSnprintf("%zu", static_cast<std::size_t>(4096));
  // The arguments travel as int and are cut to the named size: 70000 becomes 4464 as a short
  // (70000 - 65536), 300 becomes 44 as a char.
  ExpectLikeSnprintf("%hd %hu %hhd %hhu", 70000, 70000, 300, 300);
  // A negative width passed for * means left alignment in that width, so the last number is 12 and
  // four blanks.
  ExpectLikeSnprintf("%*d|%-*d|%*d", 6, 12, 6, 12, -6, 12);
  // A negative precision counts as none given: the result is 0007|7.
  ExpectLikeSnprintf("%.*d|%.*d", 4, 7, -1, 7);
}

TEST(Format, TextAndCharactersLikeSnprintf) {
  const char* texts[] = {"", "W1AW", "a longer text of some words"};
  const char* formats[] = {"%s", "%10s|", "%-10s|", "%.3s", "%8.2s|", "%-8.2s|", "<%s:%d>"};
  // The 4 is used by the last format alone; printf ignores arguments left over.
  for (const char* f : formats)
    for (const char* t : texts) ExpectLikeSnprintf(f, t, 4);
  // A precision bounds the read: the text need not be terminated.
  const char unterminated[4] = {'A', 'B', 'C', 'D'};
  ExpectLikeSnprintf("%.4s|%.2s", unterminated, unterminated);
  ExpectLikeSnprintf("%*s|%-*s|%.*s", 6, "ab", 6, "ab", 1, "ab");
  for (int c : {'A', ' ', '0'}) {
    ExpectLikeSnprintf("%c", c);
    ExpectLikeSnprintf("%3c|%-3c|", c, c);
  }
  ExpectLikeSnprintf("100%% of %s", "QSOs");
  ExpectLikeSnprintf("<%s:%d>%s<%s:8:d>%s\r\n", "call", 4, "W1AW", "qso_date", "20240101");
}

TEST(Format, ConversionsItLeavesToTheLibrary) {
  // Floating point, alternate forms and the rest still come out right.
  ExpectLikeSnprintf("%.3f %g", 14.025, 0.5);
  ExpectLikeSnprintf("%#x %#o", 255u, 8u);
  // C defines no 0 flag for %s, so the expected text is whatever the library at hand prints.
  ExpectLikeSnprintf("%05s|", "ab");
  ExpectLikeSnprintf("%-3d %5.1f", 12, 7.25);
}

TEST(Format, LongOutputIsAppendedWhole) {
  // Both results, 1002 and 1000 characters, exceed the 512-byte buffers of ExpectLikeSnprintf, so
  // they are checked directly.
  const std::string big(1000, 'y');
  TextLine line;
  line.Appendf("%s|%d", big.c_str(), 5);
  EXPECT_EQ(line.str(), big + "|5");
  line.Clear();
  line.Appendf("%1000d", 5);
  EXPECT_EQ(line.size(), 1000u);
}

TEST(Format, NumbersLikePrintf) {
  struct Case {
    long value;
    int width;
  } cases[] = {{0, 0}, {5, 2}, {12, 2}, {123, 2}, {-5, 2}, {-5, 3}, {7, 0}, {LONG_MIN, 0}, {LONG_MAX, 30}, {-42, -4}};
  for (const Case& c : cases) {
    char expected[64];
    // A negative width given to * would turn on left alignment, so it is passed as 0: FormatNumber
    // has to treat -4 like no width.
    LibraryFormat(expected, sizeof expected, "%0*ld", c.width > 0 ? c.width : 0, c.value);
    char got[64];
    EXPECT_EQ(FormatNumber(got, sizeof got, c.value, c.width), static_cast<int>(std::string(expected).size()));
    EXPECT_STREQ(got, expected) << c.value << " " << c.width;
    TextLine line;
    line.AppendNumber(c.value, c.width);
    EXPECT_EQ(line.str(), expected);
  }
  char tight[3];
  EXPECT_EQ(FormatNumber(tight, sizeof tight, 12345), 2);
  EXPECT_STREQ(tight, "12");
}

TEST(Format, PaddedAppendsLikePrintf) {
  struct Case {
    long value;
    std::size_t width;
    bool left;
  } numbers[] = {{0, 0, false}, {5, 4, false}, {5, 4, true}, {-42, 5, false}, {-42, 5, true}, {123456, 3, false},
                 {LONG_MIN, 4, true}, {7, 41, false}, {599, 3, true}};
  for (const Case& c : numbers) {
    char expected[128];
    LibraryFormat(expected, sizeof expected, c.left ? "%-*ld" : "%*ld", static_cast<int>(c.width), c.value);
    TextLine line;
    // The bar in front shows that padding counts from the number, not from the start of the line.
    // A number wider than its field, such as 123456 in 3, stays whole.
    line.Append("|").AppendNumberPadded(c.value, c.width, c.left);
    EXPECT_EQ(line.str(), std::string("|") + expected) << c.value << " " << c.width;
  }
  for (const char* text : {"", "CW", "DL1ABCDEFGHIJK"}) {
    for (bool right : {false, true}) {
      char expected[64];
      LibraryFormat(expected, sizeof expected, right ? "%*s" : "%-*s", 5, text);
      TextLine line;
      line.AppendAtLeast(text, 5, right);
      EXPECT_EQ(line.str(), expected);
    }
  }
}

TEST(Format, ControlCharactersBecomeBlanks) {
  std::string text = "QSO: 14025 CW\t1999-11-27";
  // The zero byte is a string of its own, since a literal would end there. The digits are a
  // separate literal so that \xff does not take them in as hex digits.
  text += std::string(1, '\0') + "abc\r\ndefghijklmnop\x1f\x7f\x80\xff" + "0123456789";
  std::string expected = text;
  // The comparison is unsigned because a signed char would make 0x80 and 0xff negative and blank
  // them; those two and 0x7f must stay.
  for (char& c : expected)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  BlankControlCharacters(text);
  EXPECT_EQ(text, expected);
  std::string clean = "no control characters in this line at all";
  const std::string before = clean;
  BlankControlCharacters(clean);
  EXPECT_EQ(clean, before);
}
