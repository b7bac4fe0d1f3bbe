// The TR listing: pages written from CT 8 logs by the built program, listing
// fixtures read per exchange layout, and logs written and read back.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ct8_builder.h"
#include "formats/tr/tr_file.h"
#include "logfile/calendar.h"
#include "test_util.h"

using namespace testutil;
using tarvune::QsoRecord;
using tarvune::TrFile;

namespace {

// Lines puts this after each line it joins. Expected pages are compared byte for byte, so a bare
// line feed would make them differ.
constexpr const char* kCrLf = "\r\n";

// The attribute needs a declaration of its own because GCC does not accept it on a definition. It
// lets the compiler check the values against the format; 1 and 2 are the positions of the format
// and of the first value.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed buffer that holds 1023 characters and the ending zero; longer text is cut
// there without an error. A new use with longer text needs a larger buffer.
std::string Fmt(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Every field a listing can carry, one per line, for readable differences.
std::string Describe(const QsoRecord& q) {
  // Stops at the first zero byte or at the field's width, so a field filled to its last character,
  // with no zero after it, is not read past its end.
  auto text = [](const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); };
  // Precedence and check are printed as numbers, so a letter shows as its character code: a
  // precedence B appears as 66. The mode name and the invalid marks are not in this text, so a
  // test that depends on them has to check them separately. The temporary strings behind the
  // c_str() calls live until the whole call has returned.
  return Fmt("call=%s time=%s band=%d mode=%d\nrstSent=%d rstRcvd=%d serialRcvd=%d cqZone=%d ituZone=%d age=%d\n"
             "tenTen=%d arci=%d precedence=%d check=%d points=%d mults=%s/%d\n"
             "name=%s exchange=%s qth=%s section=%s\n",
             text(q.call, sizeof q.call).c_str(), tarvune::FormatUtc(q.timeOn, "%Y-%m-%d %H:%M:%S").c_str(), q.band,
             q.mode, q.rstSent, q.rstRcvd, q.serialRcvd, q.cqZone, q.ituZone, q.age, q.tenTenNumber, q.arciNumber,
             q.precedence, q.check, q.points, text(q.mults, sizeof q.mults).c_str(), q.multCount,
             text(q.name, sizeof q.name).c_str(), text(q.exchange, sizeof q.exchange).c_str(),
             text(q.qth, sizeof q.qth).c_str(), text(q.section, sizeof q.section).c_str());
}

// Expected records start from here, so a field that a case does not set is compared with its
// cleared value and a reader that fills in too much is noticed.
QsoRecord Cleared() {
  QsoRecord q;
  q.Clear();
  return q;
}

// A listing line from texts placed at their columns, blanks between them.
std::string Columns(const std::vector<std::pair<std::size_t, std::string>>& parts) {
  // Columns count from 0. For the parts {3, "CW "} and {7, "05-Mar-99"} the line is 6 characters
  // long when the date comes, so one blank is added for column 6 and the date starts in 7. Padding
  // comes before the replacement because replace throws when its position lies beyond the end. A
  // part placed over an earlier one overwrites it.
  std::string line;
  for (const auto& [column, text] : parts) {
    if (line.size() < column) line.append(column - line.size(), ' ');
    line.replace(column, text.size(), text);
  }
  return line;
}

// An empty string in the list becomes an empty line of the listing, and the last line gets its
// line end too. A test that needs a file without one has to add that line itself.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + kCrLf;
  return out;
}

// The page header this program writes and the TR logger prints.
std::string PageHeader(const std::string& title, const std::string& heading, const std::string& underline) {
  // The title is followed by two empty lines, the heading and the underline. The fixed columns are
  // the same for all contests; heading and underline add the exchange columns and are empty for a
  // general listing. The form feed between pages is not part of this text, so callers put it in
  // front of a later page.
  return title + "\r\n\r\n\r\n Band    Date    Time  QSO#  Call worked" + heading +
         "\r\n ----    ----    ----  ----  -----------" + underline + kCrLf;
}

// The log is built in memory from the header and records and written into the test's directory,
// which is also the working directory of the run that converts it.
void WriteCt8(const TempDir& dir, const std::string& name, const Ct8Header& h, const std::vector<Ct8Record>& r) {
  WriteFile(dir / name, BuildCt8Log(h, r));
}

// args[1] has to be the output name, since that file is read back; options therefore come after
// it. A failed run is recorded with the program's output but does not stop the test, and the
// comparison that follows then works on whatever file is there.
std::string Convert(const TempDir& dir, const std::vector<std::string>& args) {
  RunResult run = RunTarvune(dir, args);
  EXPECT_EQ(run.status, 0) << run.output;
  return ReadFile(dir / args[1]);
}

// ---------------------------------------------------------------------------
// Writing, end to end from CT 8 logs.

TEST(TrListingWriting, PagesOfFiftyWithABlankLineAfterEveryTenthQso) {
  // CQ WW logs a sent report. QSOs 1-50 fall in 2023, 51 and 52 in 2024:
  // the CT 8 header has no year, so each title takes its page's first QSO.
  TempDir dir;
  // The station call is not set here; it stays at the builder's default, which the expected titles
  // show as K1ABC.
  Ct8Header h;
  h.contestCode = 0;
  std::vector<Ct8Record> records;
  for (int i = 1; i <= 52; ++i) {
    Ct8Record r;
    r.call = "DL1XYZ";
    r.exchange = "14";
    // These are CT 8 codes: band 4 is listed as 20 and mode 2 as SSB. QsoRecord counts bands
    // differently, and there the listing's 20 is band 5.
    r.band = 4;
    r.mode = 2;
    // In this contest word28 holds the received report; the Sweepstakes records below use it for
    // the received serial number.
    r.word28 = 59;
    // The change of year falls exactly on the page break, so a title taken from the log's first
    // QSO instead of the page's own would show up on the second page.
    r.time = i <= 50 ? Ct8Time(2023, 12, 31, 23, 59) : Ct8Time(2024, 1, 1, 0, 0);
    records.push_back(r);
  }
  WriteCt8(dir, "in.bin", h, records);
  const std::string listing = Convert(dir, {"in.bin", "out.dat"});

  const std::string heading = "   Sent Rcvd Zone           Mults   Pts";
  const std::string underline = "   ---- ---- ----           -----   ---";
  // The seven characters of band and mode, the 15 of date and time and one blank bring the QSO
  // number to columns 23-26. Two more blanks put the call in column 29, where the reader expects
  // it.
  auto line = [](int n, const char* when) {
    return Fmt(" 20SSB %s %4d  DL1XYZ         59   59   14                     0\r\n", when, n);
  };
  std::string expected = PageHeader("2023 CQ WW Contest K1ABC", heading, underline);
  for (int n = 1; n <= 50; ++n) {
    // The separating line comes before QSOs 11, 21, 31 and 41. There is none after QSO 50, because
    // the form feed of the next page follows directly, and none at the end of the listing.
    if (n == 11 || n == 21 || n == 31 || n == 41) expected += kCrLf;
    expected += line(n, "31-Dec-23 23:59");
  }
  expected += "\f" + PageHeader("2024 CQ WW Contest K1ABC", heading, underline);
  expected += line(51, "01-Jan-24 00:00") + line(52, "01-Jan-24 00:00");
  EXPECT_EQ(listing, expected);

  // The listing reads back: 52 QSOs, and written again it keeps the year
  // of its title on both pages.
  RunResult again = RunTarvune(dir, {"out.dat", "again.dat"});
  // The later checks read a file this run has to produce, so a failure ends the test here.
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("Processed 52 QSO's"), std::string::npos) << again.output;
  std::string rewritten = expected;
  // The form feed is part of the search text so that only the second page's title is found. Its
  // five characters are the form feed and the year; the dates in the QSO lines, such as 01-Jan-24,
  // stay as they are.
  rewritten.replace(rewritten.find("\f2024"), 5, "\f2023");
  EXPECT_EQ(ReadFile(dir / "again.dat"), rewritten);
}

// One CT 8 log and the complete listing it has to give. An empty options string adds no argument
// to the command line. The expected text serves twice: for the first conversion and for the
// listing that is read and written again.
struct PageCase {
  const char* what;
  uint8_t ct8Contest;
  const char* options;
  std::vector<Ct8Record> records;
  std::string expected;
};

// Sets what the layouts have in common. Exchange fields stay at the record's defaults until the
// case fills in the ones its contest uses.
Ct8Record Rec(const char* call, uint8_t band, uint8_t mode, uint32_t time) {
  Ct8Record r;
  r.call = call;
  r.band = band;
  r.mode = mode;
  r.time = time;
  return r;
}

// The same CT 8 fields mean different things from contest to contest, so each case sets the ones
// its exchange needs and spells out the finished page, with columns as the writer aligns them.
std::vector<PageCase> PageCases() {
  std::vector<PageCase> cases;
  {
    PageCase c{"Sweepstakes, no sent report", 7, "", {}, {}};
    Ct8Record a = Rec("W1AW", 4, 1, Ct8Time(2024, 11, 2, 21, 5));
    a.word28 = 123;
    // The bits 0x40 are listed as precedence B. The second record leaves them at the default, and
    // its line shows Q.
    a.precedenceBits = 0x40;
    // The check, the two digits before the section in the expected line.
    a.byte46 = 75;
    a.exchange = "CT";
    Ct8Record b = Rec("K9XYZ", 2, 2, Ct8Time(2024, 11, 3, 2, 30));
    b.word28 = 4567;
    b.byte46 = 99;
    b.exchange = "EMA";
    c.records = {a, b};
    c.expected = PageHeader("2024 ARRL Sweepstakes K1ABC", "   Rcvd  P Ck  Qth          Mults   Pts",
                            "   ----  - -- -----         -----   ---") +
                 Lines({" 20CW  02-Nov-24 21:05    1  W1AW           123  B 75 CT                     0",
                        " 80SSB 03-Nov-24 02:30    2  K9XYZ         4567  Q 99 EMA                    0"});
    cases.push_back(c);
  }
  {
    // Transmitters right-aligned in 43-45, the class in 46, the section in 52-54.
    PageCase c{"Field Day, no sent report", 9, "", {}, {}};
    Ct8Record a = Rec("W1AW", 3, 1, Ct8Time(2024, 6, 22, 18, 0));
    // Field Day splits its class over two bytes, the number of transmitters and the letter. 2 and
    // A become "2A", with the 2 in column 45; 12 and F become "12F", with the 1 in column 44, so
    // the letter is in column 46 both times.
    a.byte32 = 2;
    a.byte33 = 'A';
    a.exchange = "EMA";
    Ct8Record b = Rec("N6ABC", 5, 2, Ct8Time(2024, 6, 23, 9, 41));
    b.byte32 = 12;
    b.byte33 = 'F';
    b.exchange = "SV";
    c.records = {a, b};
    c.expected = PageHeader("2024 Field Day K1ABC", "   Class   Qth              Mults   Pts",
                            "   -----  -----             -----   ---") +
                 Lines({" 40CW  22-Jun-24 18:00    1  W1AW            2A     EMA                      0",
                        " 15SSB 23-Jun-24 09:41    2  N6ABC          12F     SV                       0"});
    cases.push_back(c);
  }
  {
    // The one-space contest name and no exchange headings. RTTY is the
    // listing's digital mode, DIG; no mode and no band keep their columns.
    PageCase c{"general QSOs", 0, "-cQSO", {}, {}};
    Ct8Record a = Rec("JA1XYZ", 5, 1, Ct8Time(2024, 1, 7, 8, 9));
    // A two-digit report in a CW QSO is listed with its tone digit: 57 becomes 579, beside a sent
    // report of 599. In the third record, which has no mode, 55 stays 55 and the sent report is
    // 59.
    a.word28 = 57;
    a.exchange = "OK";
    Ct8Record b = Rec("VK2ABC", 4, 3, Ct8Time(2024, 1, 7, 9, 10));
    b.word28 = 599;
    b.exchange = "JOHN";
    // Band 7 has no label in the listing and mode 0 stands for none. The line then begins with
    // blanks in their place, so the date still starts in column 7.
    Ct8Record z = Rec("ZL1AA", 7, 0, Ct8Time(2024, 1, 8, 23, 59));
    z.word28 = 55;
    z.exchange = "NZ";
    c.records = {a, b, z};
    // Year, blank, a contest name that is itself one blank, blank, call: this makes the three
    // blanks in the title. The two empty arguments leave out the exchange columns.
    c.expected = PageHeader("2024   K1ABC", "", "") +
                 Lines({" 15CW  07-Jan-24 08:09    1  JA1XYZ         599  579   OK                    0",
                        " 20DIG 07-Jan-24 09:10    2  VK2ABC         599  59  JOHN                    0",
                        "       08-Jan-24 23:59    3  ZL1AA          59   55    NZ                    0"});
    cases.push_back(c);
  }
  return cases;
}

TEST(TrListingWriting, WholePagesPerExchangeLayout) {
  for (const PageCase& c : PageCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    Ct8Header h;
    h.contestCode = c.ct8Contest;
    WriteCt8(dir, "in.bin", h, c.records);
    std::vector<std::string> args{"in.bin", "out.dat"};
    // The option goes after both file names, so that args[1] is still the output file Convert
    // reads. The second conversion gets no option: the listing's own title has to tell which
    // contest it is.
    if (*c.options) args.push_back(c.options);
    EXPECT_EQ(Convert(dir, args), c.expected);
    // Read back and written again, the listing is the same file.
    EXPECT_EQ(Convert(dir, {"out.dat", "again.dat"}), c.expected);
  }
}

// A general log (no contest) is listed as the general QSO listing; an id
// beyond the table is refused.
TEST(TrListingWriting, ContestsWithoutATitleAreRefused) {
  TempDir dir;
  TrFile out;
  ASSERT_EQ(out.Open((dir / "out.dat").c_str(), tarvune::kOutputMode), 1);
  tarvune::LogHeader h{};
  // A header without a contest is accepted, and WriteHeader changes it to the general QSO listing
  // in out.header. The caller's h keeps its own value.
  EXPECT_TRUE(out.TakesContest(tarvune::kNoContest));
  EXPECT_EQ(out.WriteHeader(h), 1);
  EXPECT_EQ(out.header.contest, tarvune::kQSO);
  // 33 is the last contest with a title and 34 the first number beyond the table. A refused header
  // leaves the file usable, since 33 is accepted right after it.
  h.contest = 34;
  EXPECT_FALSE(out.TakesContest(34));
  EXPECT_EQ(out.WriteHeader(h), 0);
  h.contest = 33;
  EXPECT_EQ(out.WriteHeader(h), 1);
  out.Close();
  // Three calls of WriteHeader have put nothing into the file. The page header is written together
  // with the first QSO, because the title needs that QSO's year.
  EXPECT_EQ(ReadFile(dir / "out.dat"), "");
}

TEST(TrListingWriting, QsoNumbersOfAnySizeKeepTheCallInColumn29) {
  struct Case {
    // Numbers of up to four digits are right-aligned in columns 23-26. Wider ones run on to the
    // right into the two blanks before the call: 10000 leaves one blank, and 100000 fills all six
    // columns and touches the call, which still starts in 29.
    uint32_t number;
    const char* column;  // columns 23-28
  } const cases[] = {{9999, "9999  "}, {10000, "10000 "}, {99999, "99999 "}, {100000, "100000"},
                     {40000, "40000 "}};
  for (const Case& c : cases) {
    TempDir dir;
    TrFile out;
    ASSERT_EQ(out.Open((dir / "out.dat").c_str(), tarvune::kOutputMode), 1);
    tarvune::LogHeader h{};
    h.contest = tarvune::kWPX;
    ASSERT_EQ(out.WriteHeader(h), 1);
    QsoRecord q = Cleared();
    q.SetCallText("OH2BH");
    q.band = 5;
    q.mode = 1;
    q.rstSent = 599;
    q.rstRcvd = 599;
    q.serialRcvd = 1234;
    q.timeOn = static_cast<uint32_t>(tarvune::MakeUtc(2024, 5, 25, 0, 1, 0));
    // The writer numbers a QSO one higher than the count so far, so setting the count gives a
    // large number without writing thousands of lines. New pages start at numbers like 51 and
    // blank lines stand before numbers like 11. None of the numbers here ends in 1, so the file
    // holds just the one line.
    out.qsoCount = c.number - 1;  // no page starts at these numbers
    out.WriteQso(q);
    out.Close();
    EXPECT_EQ(ReadFile(dir / "out.dat"),
              std::string(" 20CW  25-May-24 00:01 ") + c.column + "OH2BH          599  599 1234                    0\r\n");
  }
}

// ---------------------------------------------------------------------------
// Reading listing fixtures.

std::string QsoLine(std::vector<std::pair<std::size_t, std::string>> exchange) {
  // These fixed columns and CommonFields describe the same QSO: CW on 20 on 5 March 1999 at 14:07
  // with K5ZD. A change in one has to be made in the other, or all layout cases fail together. The
  // number 12 is not compared, since the reader counts QSOs itself.
  std::vector<std::pair<std::size_t, std::string>> parts{
      {0, " 20"}, {3, "CW "}, {7, "05-Mar-99"}, {17, "14:07"}, {23, "  12"}, {29, "K5ZD"}};
  parts.insert(parts.end(), exchange.begin(), exchange.end());
  return Columns(parts);
}

// The fields every layout case shares: the fixed columns and the tail.
QsoRecord CommonFields(bool tail) {
  // With tail set, the record also has the multipliers K and W3 and 3 points, matching the "K W3"
  // and "3" that the layout test places in columns 68 and 76. Without it they stay cleared, as for
  // a line that ends early.
  QsoRecord q = Cleared();
  q.SetCallText("K5ZD");
  q.timeOn = static_cast<uint32_t>(tarvune::MakeUtc(1999, 3, 5, 14, 7, 0));
  q.band = 5;
  q.mode = 1;
  if (tail) {
    q.AddMult("K");
    q.AddMult("W3");
    q.points = 3;
  }
  return q;
}

// The exchange parts are put on the line at their columns, and expect then adds to the common
// fields what the reader should make of them. The functions have to be lambdas without captures,
// since they are kept as plain function pointers.
struct LayoutCase {
  const char* contestName;  // in the title
  std::vector<std::pair<std::size_t, std::string>> exchange;
  void (*expect)(QsoRecord&);
  bool tail = true;  // multipliers "K W3" in column 68, 3 points in column 76
  const char* heading = "";  // for a contest the title does not name
};

// Most contests are recognised by the name in the title, and the name decides how the columns from
// 43 on are read. The same text can therefore end in different fields: "05" in column 54 is the CQ
// zone in CQ WW, while "08" there is the ITU zone in IARU.
std::vector<LayoutCase> LayoutCases() {
  // Some rows show a rule of the reader. In the ARCI layout "TX" in column 59 is the exchange, but
  // "5W", which begins with a digit, is not kept. Several blanks between words become one, so
  // "NICE  DAY" reads as "NICE DAY". Without a sent column in the heading of an unnamed contest
  // the reports are not split off, and "599 579 NICE DAY" is the exchange as a whole.
  return {
      {"ARRL Sweepstakes", {{43, " 123"}, {49, "B"}, {51, "75"}, {54, "CT"}},
       [](QsoRecord& q) { q.serialRcvd = 123; q.precedence = 'B'; q.check = 75; q.SetSection("CT"); }},
      {"ARRL DX Test", {{44, "599"}, {49, "599"}, {53, "1000"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("1000"); }},
      // An empty exchange stays empty: the multipliers are not an exchange.
      {"ARRL DX Test", {{44, "599"}, {49, "599"}}, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; }},
      {"CQ WW Contest", {{44, "599"}, {49, "579"}, {54, "05"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.cqZone = 5; }},
      {"CQ WPX Contest", {{44, "59"}, {49, "57"}, {53, "1234"}},
       [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 57; q.serialRcvd = 1234; }},
      {"IARU Radiosport", {{44, "599"}, {49, "599"}, {54, "08"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.ituZone = 8; }},
      {"IARU Radiosport", {{44, "599"}, {49, "599"}, {53, " ARRL"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("ARRL"); }},
      {"Field Day", {{43, " 12F"}, {52, "SV"}},
       [](QsoRecord& q) { q.precedence = 12; q.check = 'F'; q.SetSection("SV"); }},
      {"California QSO Party", {{43, "  77"}, {49, "SCLA"}},
       [](QsoRecord& q) { q.serialRcvd = 77; q.SetExchange("SCLA"); }},
      // No multiplier column: the QTH runs through columns 65-75.
      {"General QSOs", {{44, "599"}, {49, "599"}, {53, "DAVE"}, {65, "TEXAS"}, {77, "2"}},
       [](QsoRecord& q) {
         // DAVE in column 53 is the name and TEXAS in column 65 the exchange. That text would run
         // over column 68, where other layouts have their multipliers, so the row turns the common
         // tail off and places its points in column 77 itself.
         q.rstSent = 599; q.rstRcvd = 599; q.SetName("DAVE"); q.SetExchange("TEXAS"); q.points = 2;
       },
       false},
      {"General QSOs", {{44, "599"}, {49, "599"}, {65, "OHIO"}, {77, "1"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("OHIO"); q.points = 1; }, false},
      {"All Asian", {{44, "59"}, {49, "59"}, {54, "42"}},
       [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.age = 42; }},
      {"North American QSO Party", {{43, "RANDY"}, {55, "CA"}},
       [](QsoRecord& q) { q.SetName("RANDY"); q.SetExchange("CA"); }},
      {"Grid Loc Contest", {{43, "TOM"}, {55, "FN42"}}, [](QsoRecord& q) { q.SetName("TOM"); q.SetExchange("FN42"); }},
      {"Grid Loc Contest", {{43, "TOM"}}, [](QsoRecord& q) { q.SetName("TOM"); }},
      {"YO DX Contest", {{44, "599"}, {49, "599"}, {54, "20"}, {58, "BU"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.cqZone = 20; q.SetExchange("BU"); }},
      {"Ten Ten QSO Party", {{43, "BOB"}, {56, "12345"}, {62, "OH"}},
       [](QsoRecord& q) { q.SetName("BOB"); q.tenTenNumber = 12345; q.SetExchange("OH"); }},
      // A one-digit member number, right-aligned in column 60.
      {"Ten Ten QSO Party", {{43, "BOB"}, {60, "7"}, {62, "OH"}},
       [](QsoRecord& q) { q.SetName("BOB"); q.tenTenNumber = 7; q.SetExchange("OH"); }},
      {"Ten Ten QSO Party", {{43, "BOB"}, {62, "OH"}}, [](QsoRecord& q) { q.SetName("BOB"); q.SetExchange("OH"); }},
      {"North American Sprint", {{43, " 345"}, {49, "GEORGE"}, {61, "MN"}},
       [](QsoRecord& q) { q.serialRcvd = 345; q.SetName("GEORGE"); q.SetExchange("MN"); }},
      {"Internet SprINT", {{43, "  12"}, {49, "ANN"}, {61, "VA"}},
       [](QsoRecord& q) { q.serialRcvd = 12; q.SetName("ANN"); q.SetExchange("VA"); }},
      {"ARCI QSO PARTY", {{44, "599"}, {49, "599"}, {53, " 123"}, {59, "TX"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.arciNumber = 123; q.SetExchange("TX"); }},
      {"ARCI QSO PARTY", {{44, "599"}, {49, "599"}, {53, " 123"}, {59, "5W"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.arciNumber = 123; }},
      {"RSGB IOTA Contest", {{44, "59"}, {49, "59"}, {53, "  17"}, {59, "EU005"}},
       [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.serialRcvd = 17; q.SetExchange("EU005"); }},
      {"STEW PERRY TOPBAND CHALLENGE", {{44, "599"}, {49, "579"}, {53, "FN42"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetExchange("FN42"); }},
      {"STEW PERRY TOPBAND CHALLENGE", {{44, "599"}, {53, "EM10"}},
       [](QsoRecord& q) { q.rstSent = 599; q.SetExchange("EM10"); }},
      {"Helvetia Contest", {{44, "599"}, {49, "599"}, {53, "  45"}, {59, "ZH"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.serialRcvd = 45; q.SetQth("ZH"); }},
      {"Worked All Germany Contest", {{44, "599"}, {49, "599"}, {53, " 321"}, {59, "B36"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.serialRcvd = 321; q.SetQth("B36"); }},
      {"Worked All Germany Contest", {{44, "599"}, {49, "599"}, {59, "DOK"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetQth("DOK"); }},
      {"ARI International DX Contest", {{44, "599"}, {49, "599"}, {59, "MI"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetQth("MI"); }},
      {"RAC Winter Contest", {{44, "599"}, {49, "599"}, {53, "  99"}, {59, "ON"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.serialRcvd = 99; q.SetQth("ON"); }},
      {"Scandinavian Contest", {{44, "599"}, {49, "599"}, {53, " 001"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("001"); }},
      // A general QSO log as this program writes it: reports first.
      {" ", {{44, "599"}, {49, "579"}, {53, "HELLO FROM"}, {65, "NYC"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetExchange("HELLO FROM NY"); }},
      // Contests the title does not name: the heading decides.
      {"Some Sprint", {{44, "599"}, {49, "579"}, {53, "NICE  DAY"}},
       [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetExchange("NICE DAY"); }, true,
       " Band    Date    Time  QSO#  Call worked   Sent Rcvd Comment        Mults   Pts"},
      {"Some Sprint", {{43, "599 579"}, {53, "NICE DAY"}},
       [](QsoRecord& q) { q.SetExchange("599 579 NICE DAY"); }, true,
       " Band    Date    Time  QSO#  Call worked   Rcvd Comment             Mults   Pts"},
  };
}

TEST(TrListingReading, EveryExchangeLayout) {
  for (const LayoutCase& c : LayoutCases()) {
    SCOPED_TRACE(std::string(c.contestName) + ": " + QsoLine(c.exchange));
    TempDir dir;
    // The case is const, so the tail is added to a copy.
    auto exchange = c.exchange;
    if (c.tail) {
      exchange.emplace_back(68, "K W3");
      exchange.emplace_back(76, "3");
    }
    // Title, two empty lines, the heading in fourth place, the underline and the QSO. The heading
    // is empty where the title names the contest; the reader must pass over all of these without
    // taking one for a QSO.
    std::string listing = Lines({std::string("1999 ") + c.contestName + " K1ABC", "", "", c.heading,
                                 " ----    ----    ----  ----  -----------", QsoLine(exchange)});
    WriteFile(dir / "log.dat", listing);
    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    QsoRecord expected = CommonFields(c.tail);
    c.expect(expected);
    EXPECT_EQ(Describe(q), Describe(expected));
    // ReadQso returns 0 both at the end and on an error. AtEnd tells the two apart, so both are
    // checked.
    EXPECT_EQ(in.ReadQso(q), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(in.qsoCount, 1u);
  }
}

TEST(TrListingReading, FixedColumns) {
  // Band, mode, date and multiplier columns of a CQ WW line.
  struct Case {
    const char* band;
    const char* mode;
    const char* date;
    const char* mults;
    tarvune::BandNumber wantBand;
    tarvune::ModeNumber wantMode;
    // Two-digit years are spread over two centuries: 49 is read as 2049 and 70 as 1970. The month
    // is accepted in small, capital or mixed letters.
    const char* wantTime;
    // The column is 8 characters wide and gives at most two multipliers here: "DL OH W3" keeps DL
    // and OH. When it starts with a star or a blank there are none, even if text follows, as in "*
    // W3" and " W3".
    const char* wantMults;
    int wantMultCount;
  } const cases[] = {
      {"  6", "SSB", "01-mar-49", "K", 10, 2, "2049-03-01 23:58:00", "K", 1},
      {"160", "   ", "31-DEC-70", "*   W3", 1, 0, "1970-12-31 23:58:00", "", 0},
      {" 7 ", "FM ", "15-Jul-00", "DL OH W3", 0, 5, "2000-07-15 23:58:00", "DL OH", 2},
      {"LGT", "RY ", "29-Feb-24", " W3", 30, 0, "2024-02-29 23:58:00", "", 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The call has 13 letters and fills columns 29-41, the longest the reader gives back. The line
    // has all its parts at fixed columns, so a case can change its band, mode, date or multipliers
    // without moving the others.
    const std::string line = Columns({{0, c.band}, {3, c.mode}, {7, c.date}, {17, "23:58"}, {26, "1"},
                                      {29, "ABCDEFGHIJKLM"}, {44, "599"}, {49, "599"}, {54, "14"},
                                      {68, c.mults}, {76, "  6"}});
    SCOPED_TRACE(line);
    // No heading line is needed here, since the title names the contest and with it the layout.
    WriteFile(dir / "log.dat", Lines({"2024 CQ WW Contest K1ABC", "", line}));
    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_STREQ(q.call, "ABCDEFGHIJKLM");
    EXPECT_EQ(q.band, c.wantBand);
    EXPECT_EQ(q.mode, c.wantMode);
    EXPECT_EQ(tarvune::FormatUtc(q.timeOn, "%Y-%m-%d %H:%M:%S"), c.wantTime);
    EXPECT_STREQ(q.mults, c.wantMults);
    EXPECT_EQ(q.multCount, c.wantMultCount);
    EXPECT_EQ(q.points, 6);
    EXPECT_EQ(q.cqZone, 14);
  }
}

TEST(TrListingReading, Titles) {
  struct Case {
    const char* title;
    // Lines after the title, ending with a QSO. A heading line among them matters only when the
    // title's contest is unknown.
    std::vector<std::string> following;
    const char* year;
    tarvune::ContestId contest;
    const char* call;
    // 1 when the reader found a sent report column in the heading of an unnamed contest, otherwise
    // 0. Contests known by their title leave it at 0, although their layouts can have such a
    // column.
    uint8_t sentColumn;
  };
  const std::string qso = QsoLine({{44, "599"}, {49, "599"}, {53, "OK"}});
  // "sent" is in small letters here and "Sent" in the layout cases; both have to be recognised.
  const std::string sentHeading = " Band    Date    Time  QSO#  Call worked   sent Rcvd";
  const std::string rcvdHeading = " Band    Date    Time  QSO#  Call worked   Rcvd Name";
  // A title is a year, a blank, the contest name from column 5 and, after the last blank, the
  // call. In "2001 CQ WW Contest N5KO" the last blank therefore separates N5KO from the name.
  // Contest 28 is the general listing, the result where the name is unknown, missing or begins
  // with a blank.
  const Case cases[] = {
      {"2001 CQ WW Contest N5KO", {qso}, "2001", 3, "N5KO", 0},
      {"2001 ARRL DX Test K1AR", {qso}, "2001", 2, "K1AR", 0},
      {"2002 North American QSO Party W7AAA", {qso}, "2002", 16, "W7AAA", 0},
      // Two blanks after the year: the name begins with a space.
      {"2003  CQ WW Contest N5KO", {qso}, "2003", 28, "N5KO", 0},
      {"2004   K1ABC", {qso}, "2004", 28, "K1ABC", 0},
      {"2005 Mystery Contest W1XX", {"", sentHeading, qso}, "2005", 28, "W1XX", 1},
      {"2005 Mystery Contest W1XX", {"", rcvdHeading, qso}, "2005", 28, "W1XX", 0},
      // Nothing after the last blank: no call sign.
      {"2006 CQ WW Contest ", {qso}, "2006", 3, "", 0},
      // No blank at or after column 5: neither contest nor call, a general listing.
      {"2007 CQWW", {qso}, "2007", 28, "", 0},
      {"1999", {qso}, "1999", 28, "", 0},
      // Not a title: a general listing.
      {"", {qso}, "", 28, "NOCALL", 0},
      {"Contest log of K1ABC", {qso}, "", 28, "NOCALL", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TempDir dir;
    std::vector<std::string> lines{c.title};
    lines.insert(lines.end(), c.following.begin(), c.following.end());
    WriteFile(dir / "log.dat", Lines(lines));
    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    EXPECT_STREQ(in.header.year, c.year);
    EXPECT_EQ(in.header.contest, c.contest);
    EXPECT_STREQ(in.header.call, c.call);
    EXPECT_EQ(in.sentColumn, c.sentColumn);
    // GetHeader has to agree with the header Open filled in, since both are ways to the same
    // contest.
    EXPECT_EQ(in.GetHeader().contest, c.contest);
    QsoRecord q;
    EXPECT_EQ(in.ReadQso(q), 1);
    // Open may have read ahead to find a heading. The QSO must still be the first one delivered.
    EXPECT_STREQ(q.call, "K5ZD");
  }
}

TEST(TrListingReading, ArrlDxSideFromTheStationsCountry) {
  // Both sides share the title; the heading of the listing written again
  // shows which one was read (a power column for the USA side).
  struct Case {
    const char* call;
    // Whether the country file is put beside the log. The system's list is hidden by the test
    // helpers, so without this copy the program knows no countries: DL1XYZ then gets the power
    // heading, and with the file the QTH heading.
    bool countryFile;
    const char* heading;
  } const cases[] = {
      {"K1AR", true, "   Sent Rcvd Power          Mults   Pts"},
      {"DL1XYZ", true, "   Sent Rcvd  Qth           Mults   Pts"},
      {"VE3XN", true, "   Sent Rcvd  Qth           Mults   Pts"},
      // A call the file does not know, or no file: the USA side.
      {"QQ1ABC", true, "   Sent Rcvd Power          Mults   Pts"},
      {"DL1XYZ", false, "   Sent Rcvd Power          Mults   Pts"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    TempDir dir;
    if (c.countryFile) CopyTestData(dir, "cqww.cty", "cqww.cty");
    const std::string title = std::string("2024 ARRL DX Test ") + c.call;
    // The page header has no exchange headings, so the side cannot be taken from the input's
    // heading line; the call in the title is what is left to decide it.
    WriteFile(dir / "log.dat", PageHeader(title, "", "") + Lines({QsoLine({{44, "599"}, {49, "599"}, {53, "KW"}})}));
    const std::string out = Convert(dir, {"log.dat", "out.dat"});
    // The cut comes before the underline, so the comparison covers the title, the empty lines and
    // the heading but not the QSO line, which is not the matter of this test.
    EXPECT_EQ(out.substr(0, out.find("\r\n ----")),
              title + "\r\n\r\n\r\n Band    Date    Time  QSO#  Call worked" + c.heading);
  }
}

TEST(TrListingReading, UnknownContestWithoutAHeadingLine) {
  TempDir dir;
  // Short heading lines and no line of 50 characters: refused.
  WriteFile(dir / "short.dat", Lines({"2005 Mystery Contest W1XX", "", " Band    Date    Time  QSO#  Call worked"}));
  TrFile refused;
  EXPECT_EQ(refused.Open((dir / "short.dat").c_str(), tarvune::kInputMode), 0);

  // The first long line is the first QSO: it is not a heading, and it is
  // the first QSO delivered.
  const std::string first = QsoLine({{44, "599"}, {49, "579"}, {53, "FIRST"}});
  // The new call has the same length as K5ZD, so the columns behind it do not move and the two
  // lines differ only in the call.
  std::string second = first;
  second.replace(29, 4, "N2IC");
  WriteFile(dir / "log.dat", Lines({"2005 Mystery Contest W1XX", "", " Band    Date    Time  QSO#  Call worked",
                                    " ----    ----    ----  ----  -----------", first, second}));
  TrFile in;
  ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
  // With no heading to go by, the log becomes a general listing without a sent column. The reports
  // then remain part of the text, and the exchange of the first QSO reads "599 579 FIRST", with
  // single blanks between the words.
  EXPECT_EQ(in.header.contest, tarvune::kQSO);
  EXPECT_EQ(in.sentColumn, 0);
  QsoRecord q;
  ASSERT_EQ(in.ReadQso(q), 1);
  EXPECT_STREQ(q.call, "K5ZD");
  EXPECT_STREQ(q.exchange, "599 579 FIRST");
  ASSERT_EQ(in.ReadQso(q), 1);
  EXPECT_STREQ(q.call, "N2IC");
  EXPECT_EQ(in.ReadQso(q), 0);
  EXPECT_EQ(in.qsoCount, 2u);

  // End to end, neither QSO is lost.
  RunResult run = RunTarvune(dir, {"log.dat", "out.dat"});
  // The program looks for the heading in the same way as the reader above. A first QSO taken for a
  // heading would give a count of 1.
  EXPECT_NE(run.output.find("Processed 2 QSO's"), std::string::npos) << run.output;
}

TEST(TrListingReading, PageBreaksAndHeadersBetweenQsos) {
  TempDir dir;
  auto qso = [](const char* call, const char* number) {
    // Date and time go in as one text: the date starts in column 7, and the ten characters up to
    // the blank bring the time to column 17. The star in column 68 stands for no new multiplier.
    return Columns({{0, " 40"}, {3, "CW "}, {7, "26-Nov-05 07:15"}, {23, number}, {29, call}, {44, "599"},
                    {49, "599"}, {54, "05"}, {68, "*"}, {76, "1"}});
  };
  const std::string page =
      PageHeader("2005 CQ WW Contest K3LR", "   Sent Rcvd Zone           Mults   Pts",
                 "   ---- ---- ----           -----   ---");
  // The last line has no line feed. A line longer than any listing line
  // is skipped whole, even where its rest looks like a QSO line.
  const std::string overlong = std::string(TrFile::kLineSize - 1, '=') + qso("W9XX", "   9");
  // W1AW and W2AW are on the first page, with an empty line and the overlong line between them.
  // W3AW and W4AW each have a page of their own after a form feed. W9XX stands only in the rest of
  // the overlong line and must not be delivered.
  std::string listing = page + Lines({qso("W1AW", "   1"), "", overlong, qso("W2AW", "   2")}) + "\f" + page +
                        Lines({qso("W3AW", "   3")}) + "\f" + page + qso("W4AW", "   4");
  WriteFile(dir / "log.dat", listing);
  TrFile in;
  ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
  QsoRecord q;
  for (const char* call : {"W1AW", "W2AW", "W3AW", "W4AW"}) {
    ASSERT_EQ(in.ReadQso(q), 1) << call;
    EXPECT_STREQ(q.call, call);
    EXPECT_EQ(q.cqZone, 5);
    // Still false after W4AW, although nothing follows its line in the file. The end is reported
    // only once a further read has found no QSO.
    EXPECT_FALSE(in.AtEnd());
  }
  EXPECT_EQ(in.ReadQso(q), 0);
  EXPECT_TRUE(in.AtEnd());
  // A piece of the overlong line taken for a QSO would raise this to 5.
  EXPECT_EQ(in.qsoCount, 4u);
}

TEST(TrListingReading, ShortAndMalformedQsoLines) {
  TempDir dir;
  // A line that ends after the call leaves the exchange cleared; a line
  // whose month is no month stops the conversion as a read error.
  const std::string shortLine = QsoLine({});
  // A complete CQ WW line apart from the month replaced below, so that the month alone can be the
  // cause of the error.
  std::string badMonth = QsoLine({{44, "599"}, {49, "599"}, {54, "05"}});
  // The date begins in column 7, so its month is in columns 10-12. Both replacements keep the
  // length and leave the other columns in place.
  badMonth.replace(10, 3, "Xyz");
  badMonth.replace(29, 4, "N2IC");
  WriteFile(dir / "log.dat", PageHeader("2005 CQ WW Contest K3LR", "   Sent Rcvd Zone           Mults   Pts",
                                        "   ---- ---- ----           -----   ---") +
                                 Lines({shortLine, badMonth}));
  TrFile in;
  ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
  QsoRecord q;
  ASSERT_EQ(in.ReadQso(q), 1);
  // Only the fixed columns were present. Reports, zone, multipliers and points stay cleared, and
  // the line still counts as a QSO.
  EXPECT_EQ(Describe(q), Describe(CommonFields(false)));
  EXPECT_EQ(in.ReadQso(q), 0);
  // No QSO and not at the end: this is how the reader reports an error. The record no longer holds
  // K5ZD from the read before either, so a caller cannot take old values for new ones.
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EQ(Describe(q), Describe(Cleared()));

  RunResult run = RunTarvune(dir, {"log.dat", "out.dat"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Error reading input file"), std::string::npos) << run.output;
  // The QSO before the bad line has been converted and counted; the one with the bad month has
  // not.
  EXPECT_NE(run.output.find("Processed 1 QSO's"), std::string::npos) << run.output;
}

// ---------------------------------------------------------------------------
// Round trips: a log written as a listing and read back.

struct RoundTrip {
  tarvune::ContestId contest;
  void (*fill)(QsoRecord&);
  bool tail = true;  // the layout carries multipliers and points
};

// There is a row for each contest number from 1 to 33. Several rows for one contest show the forms
// its exchange can take, such as a serial number that may be missing (31, 32 and 33), or a zone or
// a society (5). Texts such as "007" and "015" check that leading zeros stay in an exchange kept
// as text.
const RoundTrip kRoundTrips[] = {
    {1, [](QsoRecord& q) { q.serialRcvd = 1234; q.precedence = 'A'; q.check = 67; q.SetSection("SDG"); }},
    {2, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("100"); }},
    {2, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 57; q.SetExchange("KW"); }},
    {3, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.cqZone = 5; }},
    {4, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.serialRcvd = 4321; }},
    {5, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.ituZone = 28; }},
    {5, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("DARC"); }},
    {6, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.SetExchange("123"); }},
    {6, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.SetExchange("ONT"); }},
    {7, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("EMA"); }},
    {8, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("CA"); }},
    {9, [](QsoRecord& q) { q.precedence = 3; q.check = 'A'; q.SetSection("ENY"); }},
    {10, [](QsoRecord& q) { q.serialRcvd = 456; q.SetExchange("MARI"); }},
    {11, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("TX"); }},
    {12, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("007"); }},
    {13, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.SetExchange("FN20"); }},
    {14, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetName("FRED"); q.SetExchange("ALBERTA"); q.points = 1; }, false},
    {15, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.age = 37; }},
    {16, [](QsoRecord& q) { q.SetName("WALLY"); q.SetExchange("NV"); }},
    {17, [](QsoRecord& q) { q.SetName("JIM"); q.SetExchange("EN52"); }},
    {18, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.cqZone = 20; q.SetExchange("CJ"); }},
    {19, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("10"); }},
    {20, [](QsoRecord& q) { q.SetName("CAROL"); q.tenTenNumber = 5; q.SetExchange("FL"); }, false},
    {20, [](QsoRecord& q) { q.SetName("CAROL"); q.tenTenNumber = 23456; q.SetExchange("FL"); }, false},
    {20, [](QsoRecord& q) { q.SetName("CAROL"); q.SetExchange("FL"); }, false},
    {21, [](QsoRecord& q) { q.serialRcvd = 12; q.SetName("ALEXANDRA"); q.SetExchange("WI"); }},
    {22, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("015"); }},
    {23, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("JN18"); }},
    {24, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("25"); }},
    {25, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.arciNumber = 1234; q.SetExchange("GA"); }},
    {25, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.arciNumber = 12345; q.SetExchange("ONT"); }},
    {26, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.serialRcvd = 88; q.SetExchange("EU005"); }},
    {27, [](QsoRecord& q) { q.serialRcvd = 9; q.SetName("MARGARET"); q.SetExchange("CO"); }},
    {28, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 449; q.SetExchange("A OK"); }},
    {29, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 559; q.SetExchange("FN31"); }},
    {29, [](QsoRecord& q) { q.rstSent = 599; q.SetExchange("IO91"); }},
    {30, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.serialRcvd = 321; q.SetQth("BE"); }},
    {31, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.serialRcvd = 17; q.SetQth("F05"); }},
    {31, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetQth("DOK"); }},
    {32, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.serialRcvd = 222; q.SetQth("DL"); }},
    {32, [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetQth("RM"); }},
    {33, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.serialRcvd = 5; q.SetQth("BC"); }},
    {33, [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.SetQth("NS"); }},
};

TEST(TrListingRoundTrip, EveryLayoutGivesBackItsFields) {
  for (const RoundTrip& c : kRoundTrips) {
    QsoRecord q = Cleared();
    // The call has 13 characters, the most its column gives back.
    q.SetCallText("VP2E/K1ABC/MM");
    // The seconds have to be 0: the listing has hours and minutes only, and other seconds would
    // not come back.
    q.timeOn = static_cast<uint32_t>(tarvune::MakeUtc(2024, 10, 26, 23, 45, 0));
    q.band = 7;
    q.mode = 2;
    if (c.tail) {
      q.AddMult("VP2E");
      q.AddMult("08");
      q.points = 3;
    }
    // Comes after the common tail, so a row can still set its own value, as the row for contest 14
    // does with its points.
    c.fill(q);
    SCOPED_TRACE(Fmt("contest %d\n%s", c.contest, Describe(q).c_str()));

    TempDir dir;
    TrFile out;
    ASSERT_EQ(out.Open((dir / "log.dat").c_str(), tarvune::kOutputMode), 1);
    tarvune::LogHeader h{};
    h.contest = c.contest;
    tarvune::CopyText(h.call, "K1ABC");
    ASSERT_EQ(out.WriteHeader(h), 1);
    for (int i = 0; i < 12; ++i) out.WriteQso(q);  // past the blank line after the tenth
    out.Close();

    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    // The two sides of the ARRL DX contest have the same title, and which one is read depends on a
    // country list. For this side the number read back may differ, so only the fields are
    // compared.
    if (c.contest != tarvune::kARDXDX) {
      EXPECT_EQ(in.header.contest, c.contest);
    }
    EXPECT_STREQ(in.header.call, "K1ABC");
    QsoRecord back;
    for (int i = 0; i < 12; ++i) {
      // A missing QSO ends the test here, because the comparison after it would use a record that
      // was not read.
      ASSERT_EQ(in.ReadQso(back), 1);
      EXPECT_EQ(Describe(back), Describe(q));
    }
    EXPECT_EQ(in.ReadQso(back), 0);
    EXPECT_TRUE(in.AtEnd());
  }
}

// ---------------------------------------------------------------------------
// Modes: RTTY is the listing's digital mode; a mode the listing has no
// label for is refused, never written blank; a blank mode reads as none.

// Opens dir/log.dat as a listing of the contest, its header given.
void OpenListing(TrFile& out, const TempDir& dir, tarvune::ContestId contest) {
  // A failed ASSERT leaves only this helper, not the test that called it, and it needs a function
  // returning void. The caller goes on with the file in whatever state it has reached.
  ASSERT_EQ(out.Open((dir / "log.dat").c_str(), tarvune::kOutputMode), 1);
  tarvune::LogHeader h{};
  h.contest = contest;
  tarvune::CopyText(h.call, "K1ABC");
  ASSERT_EQ(out.WriteHeader(h), 1);
}

TEST(TrListingModes, RttyWrittenAsDigitalAndOtherModesRefused) {
  // modeName is for modes known only by name, with the number 0. Number 0 without a name means no
  // mode and is listed as blanks, while 0 with the name FT8 is a mode without a label and is
  // refused. The result of WriteQso is in written.
  struct Case {
    tarvune::ModeNumber mode;
    const char* modeName;
    int written;
    const char* label;  // columns 3-5
  } const cases[] = {
      {tarvune::kCW, "", 1, "CW "},   {tarvune::kSSB, "", 1, "SSB"}, {tarvune::kRTTY, "", 1, "DIG"},
      {tarvune::kFM, "", 1, "FM "},   {0, "", 1, "   "},
      {tarvune::kAM, "", 0, ""},      {6, "", 0, ""},  {7, "", 0, ""},  {9, "", 0, ""},
      {0, "FT8", 0, ""},              {0, "PSK", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " " + c.modeName);
    TempDir dir;
    TrFile out;
    OpenListing(out, dir, tarvune::kCQWW);
    QsoRecord q = CommonFields(false);
    q.mode = c.mode;
    q.SetModeName(c.modeName, static_cast<int>(std::strlen(c.modeName)));
    q.rstSent = 599;
    q.rstRcvd = 599;
    q.cqZone = 5;
    EXPECT_EQ(out.WriteQso(q), c.written);
    out.Close();
    const std::string listing = ReadFile(dir / "log.dat");
    if (!c.written) {
      // The refused QSO would have been the first of its page. Even the page header is missing, so
      // the refusal has to come before anything is written.
      EXPECT_EQ(listing, "");
      continue;
    }
    // The last line end begins two characters before the end of the text. Searching backwards from
    // three before the end skips it and finds the end of the line above; adding 2 steps over that
    // to the start of the QSO line.
    const std::string line = listing.substr(listing.rfind("\r\n", listing.size() - 3) + 2);
    EXPECT_EQ(line.substr(3, 3), c.label);
    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    QsoRecord back;
    ASSERT_EQ(in.ReadQso(back), 1);
    EXPECT_EQ(back.mode, c.mode);
    EXPECT_EQ(back.invalid, 0u);
  }
}

TEST(TrListingModes, LabelsReadAsTheirModesAndNeverAsAm) {
  // RTY is read as RTTY although the writer uses DIG for it. Capitals matter here, unlike in the
  // months: "ssb" is an unknown label. Unknown labels leave the mode at 0 and mark it invalid,
  // which sets them apart from a blank mode.
  struct Case {
    const char* label;
    tarvune::ModeNumber mode;
    bool invalid;
  } const cases[] = {{"CW ", tarvune::kCW, false},  {"SSB", tarvune::kSSB, false}, {"DIG", tarvune::kRTTY, false},
                     {"RTY", tarvune::kRTTY, false}, {"FM ", tarvune::kFM, false},   {"   ", 0, false},
                     {"AM ", 0, true},               {"RY ", 0, true},               {"ssb", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    WriteFile(dir / "log.dat", Lines({"2024 CQ WW Contest K1ABC", "",
                                      Columns({{0, " 20"}, {3, c.label}, {7, "05-Mar-99"}, {17, "14:07"},
                                               {26, "1"}, {29, "K5ZD"}, {44, "599"}, {49, "599"}, {54, "05"}})}));
    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    QsoRecord q;
    ASSERT_EQ(in.ReadQso(q), 1);
    EXPECT_EQ(q.mode, c.mode);
    EXPECT_EQ(q.invalid, c.invalid ? tarvune::kValueMode : 0u);
    // A bad mode label marks only that value. The QSO as a whole stays usable, so ReadQso has
    // returned it instead of stopping.
    EXPECT_FALSE(q.RecordValueInvalid());
  }
}

// End to end: a log of RTTY, PSK and AM QSOs; the RTTY QSO is listed and
// reads back as RTTY, the three others are refused and counted.
TEST(TrListingModes, DigitalModesFromAnAdifLog) {
  TempDir dir;
  WriteFile(dir / "in.adi", "<adif_ver:5>3.1.6<eoh>\n"
                            "<call:5>K1ABC<qso_date:8>20240312<time_on:4>1234<band:3>20m<mode:4>RTTY"
                            "<rst_sent:3>599<rst_rcvd:3>599<eor>\n"
                            "<call:5>W1XYZ<qso_date:8>20240312<time_on:4>1235<band:3>20m<mode:3>PSK<submode:5>PSK31"
                            "<rst_sent:3>599<rst_rcvd:3>599<eor>\n"
                            "<call:5>N2ABC<qso_date:8>20240312<time_on:4>1236<band:3>40m<mode:2>AM<eor>\n"
                            "<call:5>N3ABC<qso_date:8>20240312<time_on:4>1237<band:3>80m<mode:2>AM<eor>\n");
  RunResult run = RunTarvune(dir, {"in.adi", "out.dat"});
  // Exit status 2 goes with a finished conversion that left QSOs out; the listing is there and can
  // be compared.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("Skipped 3 QSO's not supported by output file"), std::string::npos) << run.output;
  const std::string listing = ReadFile(dir / "out.dat");
  // The ADIF log names no contest and no station call. The title is therefore the year, a blank,
  // the one-blank name, a blank and an empty call, which leaves three blanks at its end.
  EXPECT_EQ(listing, PageHeader("2024   ", "", "") +
                         Lines({" 20DIG 12-Mar-24 12:34    1  K1ABC          599  599                         0"}));
  run = RunTarvune(dir, {"out.dat", "back.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  // DIG has to come back as RTTY, with band and reports unchanged beside it.
  EXPECT_NE(ReadFile(dir / "back.adi").find("<band:3>20m<mode:4>RTTY<rst_sent:3>599<rst_rcvd:3>599"), std::string::npos)
      << ReadFile(dir / "back.adi");
}

// ---------------------------------------------------------------------------
// Values written as they read back: a missing value as the listing's none;
// a longer word where a blank is still left before the next column the
// reader looks at (the words after it standing later); a value the columns
// cannot hold (too wide, a blank or a control character in a word) not
// written and named in the loss line; an invalid value never written as a
// number.

struct ValueCase {
  const char* what;
  tarvune::ContestId contest;
  void (*fill)(QsoRecord&);
  void (*lost)(QsoRecord&);  // what reading back gives where it differs; nullptr: the same
  const char* lossLine;      // fieldReport.Line("TR listing")
};

// The limits follow from the columns. A NAQP name starts in 43 and the next word in 55, so the 11
// letters of CHRISTOPHER end in 53 and leave a blank, while 12 letters would end in 54 and join
// the next word. A sent report of 5 digits would fill columns 44-48 and touch the received report
// in 49.
const ValueCase kValueCases[] = {
    // Missing values in the middle of the exchange shift no word.
    {"SS without a precedence", tarvune::kSS,
     [](QsoRecord& q) { q.serialRcvd = 123; q.check = 75; q.SetSection("CT"); }, nullptr, ""},
    {"NAQP without a name", tarvune::kNAQP, [](QsoRecord& q) { q.SetExchange("CA"); }, nullptr, ""},
    {"Grid Loc without a name", tarvune::kGRIDLOC, [](QsoRecord& q) { q.SetExchange("FN42"); }, nullptr, ""},
    {"Ten Ten without a name", tarvune::k1010, [](QsoRecord& q) { q.tenTenNumber = 12345; q.SetExchange("OH"); },
     nullptr, ""},
    {"Sprint without a name", tarvune::kSPRINT, [](QsoRecord& q) { q.serialRcvd = 12; q.SetExchange("MN"); }, nullptr,
     ""},
    {"Internet Sprint without a name", tarvune::kINTSPR, [](QsoRecord& q) { q.serialRcvd = 9; q.SetExchange("CO"); },
     nullptr, ""},
    {"DX expedition without a name", tarvune::kDXPED,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetExchange("TEXAS"); q.points = 2; }, nullptr, ""},
    {"Helvetia QTH of one letter", tarvune::kHELV,
     [](QsoRecord& q) { q.rstSent = 59; q.rstRcvd = 59; q.serialRcvd = 3; q.SetQth("Z"); }, nullptr, ""},
    // Wider values where a blank is still left before the next column.
    {"NAQP name of 11 letters", tarvune::kNAQP, [](QsoRecord& q) { q.SetName("CHRISTOPHER"); q.SetExchange("CA"); },
     nullptr, ""},
    {"SS serial of 5 digits", tarvune::kSS,
     [](QsoRecord& q) { q.serialRcvd = 12345; q.precedence = 'U'; q.check = 99; q.SetSection("EMA"); }, nullptr, ""},
    {"SS serial of 9 digits", tarvune::kSS,
     [](QsoRecord& q) { q.serialRcvd = 123456789; q.precedence = 'A'; q.check = 67; q.SetSection("SDG"); }, nullptr,
     ""},
    {"Sprint name of 15 letters", tarvune::kSPRINT,
     [](QsoRecord& q) { q.serialRcvd = 1234; q.SetName("MAXIMILIANALEXA"); q.SetExchange("MN"); }, nullptr, ""},
    {"received report of 5 digits", tarvune::kCQWW,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 12345; q.cqZone = 5; }, nullptr, ""},
    {"WPX serial of 9 digits", tarvune::kWPX,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.serialRcvd = 123456789; }, nullptr, ""},
    {"ARCI number of 5 digits", tarvune::kARCI,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.arciNumber = 12345; q.SetExchange("TX"); }, nullptr, ""},
    {"general exchange of words", tarvune::kQSO,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetExchange("A OK 73"); }, nullptr, ""},
    // Values the columns cannot hold.
    {"NAQP name with a blank", tarvune::kNAQP, [](QsoRecord& q) { q.SetName("JOHN SMITH"); q.SetExchange("CA"); },
     [](QsoRecord& q) { q.SetName(""); }, "Not written to TR listing: NAME 1"},
    {"NAQP name of 12 letters", tarvune::kNAQP, [](QsoRecord& q) { q.SetName("BARTHOLOMEWS"); q.SetExchange("CA"); },
     [](QsoRecord& q) { q.SetName(""); }, "Not written to TR listing: NAME 1"},
    {"Ten Ten number of 6 digits", tarvune::k1010,
     [](QsoRecord& q) { q.SetName("BOB"); q.tenTenNumber = 123456; q.SetExchange("OH"); },
     [](QsoRecord& q) { q.tenTenNumber = 0; }, "Not written to TR listing: TEN_TEN 1"},
    {"SS precedence that is no letter", tarvune::kSS,
     [](QsoRecord& q) { q.serialRcvd = 5; q.precedence = '7'; q.check = 67; q.SetSection("SDG"); },
     [](QsoRecord& q) { q.precedence = ' '; }, "Not written to TR listing: PRECEDENCE 1"},
    {"DX expedition name of 12 letters", tarvune::kDXPED,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetName("ABCDEFGHIJKL"); q.SetExchange("TX"); },
     [](QsoRecord& q) { q.SetName(""); }, "Not written to TR listing: NAME 1"},
    {"sent report of 5 digits", tarvune::kCQWW,
     [](QsoRecord& q) { q.rstSent = 12345; q.rstRcvd = 599; q.cqZone = 5; }, [](QsoRecord& q) { q.rstSent = 0; },
     "Not written to TR listing: RST_SENT 1"},
    {"exchange with a tab", tarvune::kARRLDX,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetExchange("1\t0"); },
     [](QsoRecord& q) { q.SetExchange(""); }, "Not written to TR listing: RX_PWR 1"},
    {"general exchange with two blanks", tarvune::kQSO,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 579; q.SetExchange("A  OK"); },
     [](QsoRecord& q) { q.SetExchange(""); }, "Not written to TR listing: SRX_STRING 1"},
    {"IARU zone and society", tarvune::kIARU,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.ituZone = 28; q.SetExchange("DARC"); },
     [](QsoRecord& q) { q.SetExchange(""); }, "Not written to TR listing: SRX_STRING 1"},
    {"ARCI QTH beginning with a digit", tarvune::kARCI,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.arciNumber = 12; q.SetExchange("5W"); },
     [](QsoRecord& q) { q.SetExchange(""); }, "Not written to TR listing: STATE 1"},
    {"ARI province beginning with a digit and no serial", tarvune::kARI,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.SetQth("1A"); }, [](QsoRecord& q) { q.SetQth(""); },
     "Not written to TR listing: QTH 1"},
    // Invalid values, written as none and named.
    {"invalid zone", tarvune::kCQWW,
     [](QsoRecord& q) { q.rstSent = 599; q.rstRcvd = 599; q.MarkInvalid(tarvune::kValueCqZone); }, nullptr,
     "Not written to TR listing: CQZ 1"},
    {"invalid section", tarvune::kSS,
     [](QsoRecord& q) { q.serialRcvd = 1; q.precedence = 'A'; q.check = 67; q.MarkInvalid(tarvune::kValueSection); },
     nullptr, "Not written to TR listing: ARRL_SECT 1"},
    {"invalid check", tarvune::kSS,
     [](QsoRecord& q) { q.serialRcvd = 1; q.precedence = 'A'; q.SetSection("CT"); q.MarkInvalid(tarvune::kValueCheck); },
     nullptr, "Not written to TR listing: CHECK 1"},
    {"invalid received report", tarvune::kWPX,
     [](QsoRecord& q) { q.rstSent = 599; q.serialRcvd = 7; q.MarkInvalid(tarvune::kValueReport); }, nullptr,
     "Not written to TR listing: RST_RCVD 1"},
};

TEST(TrListingWriting, ValuesReadBackOrAreNamed) {
  for (const ValueCase& c : kValueCases) {
    SCOPED_TRACE(c.what);
    // The multipliers and points after the exchange, where the layout has them.
    QsoRecord q = CommonFields(c.contest != tarvune::k1010 && c.contest != tarvune::kDXPED);
    c.fill(q);
    TempDir dir;
    TrFile out;
    OpenListing(out, dir, c.contest);
    // A value that does not fit costs only that field: the QSO is still written and WriteQso
    // returns 1. Modes without a label and calls that are too long, by contrast, refuse the whole
    // QSO.
    ASSERT_EQ(out.WriteQso(q), 1);
    out.Close();
    // The line names the ADIF field and how many QSOs lost it. One record is written here, so the
    // number is 1.
    EXPECT_EQ(out.fieldReport.Line("TR listing"), c.lossLine) << ReadFile(dir / "log.dat");
    QsoRecord expected = q;
    expected.invalid = 0;
    // Takes out the value the columns could not hold. The fields beside it must still come back as
    // they were, which shows that the gap has shifted no word.
    if (c.lost) c.lost(expected);
    TrFile in;
    ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
    QsoRecord back;
    ASSERT_EQ(in.ReadQso(back), 1);
    EXPECT_EQ(Describe(back), Describe(expected)) << ReadFile(dir / "log.dat");
  }
}

// A call longer than the call column gives back is refused, never cut.
TEST(TrListingWriting, CallsTooLongForTheirColumnAreRefused) {
  TempDir dir;
  TrFile out;
  OpenListing(out, dir, tarvune::kCQWW);
  QsoRecord q = CommonFields(false);
  q.SetCallText("VP2E/K1ABC/MM");  // 13 characters: listed
  EXPECT_EQ(out.WriteQso(q), 1);
  // 14 characters, one more than the reader gives back. Cut to 13 it would read as a different
  // call, so WriteQso returns 0 for it.
  q.SetCallText("VP2E/K1ABCD/MM");
  EXPECT_EQ(out.WriteQso(q), 0);
  out.Close();
  TrFile in;
  ASSERT_EQ(in.Open((dir / "log.dat").c_str(), tarvune::kInputMode), 1);
  QsoRecord back;
  ASSERT_EQ(in.ReadQso(back), 1);
  EXPECT_STREQ(back.call, "VP2E/K1ABC/MM");
  // The refused QSO has left no line behind, not even a partial one.
  EXPECT_EQ(in.ReadQso(back), 0);
}

// A listing without a title is a general listing: its exchange column is
// kept as the general log's exchange (an ADIF COMMENT), never dropped.
TEST(TrListingReading, AListingWithoutATitleKeepsItsExchange) {
  TempDir dir;
  // The 14 stands where CQ WW has its zone. Without a title there is no contest to say so, and it
  // has to stay text.
  const std::string qso = Columns({{0, " 20"}, {3, "CW "}, {7, "05-Mar-99"}, {17, "14:07"}, {26, "1"},
                                   {29, "K5ZD"}, {44, "599"}, {49, "579"}, {54, "14"}});
  // The first line is a heading and not a title, since it does not begin with a year.
  WriteFile(dir / "log.dat", Lines({" Band    Date    Time  QSO#  Call worked", qso}));
  RunResult run = RunTarvune(dir, {"log.dat", "out.adi"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(ReadFile(dir / "out.adi").find("<rst_sent:3>599<rst_rcvd:3>579\r\n<comment:2>14\r\n<eor>"),
            std::string::npos)
      << ReadFile(dir / "out.adi");
  // Listed again, the exchange stands in its column.
  run = RunTarvune(dir, {"log.dat", "out.dat"});
  EXPECT_EQ(run.status, 0) << run.output;
  // The call becomes NOCALL, and the year comes from the QSO because the input has no title to
  // give one. The exchange moves from column 54 to 55: the general layout right-aligns short texts
  // in columns 53-56.
  EXPECT_EQ(ReadFile(dir / "out.dat"),
            PageHeader("1999   NOCALL", "", "") +
                Lines({" 20CW  05-Mar-99 14:07    1  K5ZD           599  579   14                    0"}));
}

}  // namespace
