/*
 * Checks the reader of WRTC text logs in two ways: by calling Open, ParseOptions and ReadQso
 * directly on a log written to a temporary folder, and by running the whole converter and
 * comparing its console text, exit status and CT 8 output. The logs come from one line builder,
 * with lines written out by hand where a test needs a shape the builder does not give. The direct
 * tests look at the fields of the record each read fills. The runs separate lines that end the
 * conversion from lines that are named and left out while the rest goes on.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ct8_builder.h"
#include "formats/text/wrtc_file.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace testutil;
using namespace tarvune;

namespace {

// Fills with blanks on the right up to width. A longer text is returned whole, not cut, so the
// four letters of "RTTY" in a field of three move the rest of that line one column to the right.
std::string Padded(std::string_view s, std::size_t width) {
  std::string r(s);
  if (r.size() < width) r.resize(width, ' ');
  return r;
}

// A WRTC line: number, station, band, mode, yyyy/mm/dd, hh:mm:ss, worked
// call, report and exchange. With a station call of four characters
// the date starts in column 18, so a first line puts '/' in column 22 and
// ':' in column 34.
std::string WrtcLine(int number, std::string_view band, std::string_view mode, std::string_view date,
                     std::string_view time, std::string_view call, std::string_view rst, std::string_view exchange) {
  // The number is set right in four columns and must have at most four digits: with five, the
  // unsigned 4 - n.size() would wrap round to a huge count of blanks.
  std::string n = std::to_string(number);
  return std::string(4 - n.size(), ' ') + n + " " + Padded("N5TJ", 4) + " " + Padded(band, 3) + " " + Padded(mode, 3) +
         " " + std::string(date) + " " + std::string(time) + " " + std::string(call) + " " + std::string(rst) + " " +
         std::string(exchange) + "\r\n";
}

// The first line serves twice: the header takes its call and year from it, and the first ReadQso
// must still return it as a QSO rather than start at the second line.
TEST(WrtcFile, TakesStationAndYearFromTheFirstLineAndReadsItAsAQso) {
  TempDir dir;
  WriteFile(dir / "wrtc.log", WrtcLine(1, "20", "SSB", "2000/07/08", "12:34:56", "DL1ABC", "59", "28") +
                                  WrtcLine(2, "15", "CW", "2000/07/09", "00:00:01", "OH2BH", "599", "IARU"));
  WrtcFile log;
  ASSERT_EQ(log.Open((dir / "wrtc.log").c_str(), kInputMode), 1);
  ASSERT_EQ(log.ParseOptions(""), 1);
  EXPECT_STREQ(log.header.call, "N5TJ");
  EXPECT_STREQ(log.header.year, "2000");
  // The options are empty, so the contest here does not come from a -c option.
  EXPECT_EQ(log.header.contest, kIARU);
  EXPECT_STREQ(log.header.contestName, "IARU HF Championships");

  QsoRecord q;
  ASSERT_EQ(log.ReadQso(q), 1);
  EXPECT_STREQ(q.call, "DL1ABC");
  // The number that opens the line is read as the received serial; the sent one is not checked.
  EXPECT_EQ(q.serialRcvd, 1);
  EXPECT_EQ(q.band, 5);
  EXPECT_EQ(q.mode, kSSB);
  EXPECT_EQ(q.timeOn, 963059696u);  // 2000-07-08 12:34:56 UTC, seconds kept
  EXPECT_EQ(q.rstRcvd, 59);
  EXPECT_STREQ(q.exchange, "28");
  // An exchange of digits stays text: "28" is found in exchange and is not also taken as an ITU
  // zone.
  EXPECT_EQ(q.ituZone, 0);
  ASSERT_EQ(log.ReadQso(q), 1);
  EXPECT_STREQ(q.call, "OH2BH");
  EXPECT_EQ(q.mode, kCW);
  EXPECT_STREQ(q.exchange, "IARU");
  EXPECT_EQ(log.ReadQso(q), 0);
  EXPECT_TRUE(log.AtEnd());
  EXPECT_EQ(log.qsoCount, 2u);
}

// The whole word has to match: "020" is not read as 20. A word that is no band still gives a
// record, with band 0, so ReadQso returns 1 for each line and it is the caller that has to notice
// the 0.
TEST(WrtcFile, BandWordsAreComparedExactly) {
  struct Case {
    const char* word;
    BandNumber band;
  } const cases[] = {{"160", 1}, {"80", 2}, {"40", 3}, {"30", 4}, {"20", 5}, {"18", 6}, {"17", 0},
                     {"15", 7},  {"12", 8}, {"10", 9}, {"6", 0},  {"020", 0}};
  TempDir dir;
  std::string text;
  int n = 0;
  // Lines are built in the order of the table, so the nth read below belongs to the nth case.
  for (const Case& c : cases) text += WrtcLine(++n, c.word, "CW", "2000/07/08", "12:00:00", "K1ABC", "599", "08");
  WriteFile(dir / "wrtc.log", text);
  WrtcFile log;
  ASSERT_EQ(log.Open((dir / "wrtc.log").c_str(), kInputMode), 1);
  QsoRecord q;
  for (const Case& c : cases) {
    ASSERT_EQ(log.ReadQso(q), 1) << c.word;
    EXPECT_EQ(q.band, c.band) << c.word;
  }
}

TEST(WrtcFileRun, ConvertsToCt8) {
  TempDir dir;
  WriteFile(dir / "wrtc.log", WrtcLine(1, "20", "SSB", "2000/07/08", "12:34:56", "DL1ABC", "59", "28") +
                                  WrtcLine(2, "160", "CW", "2000/07/09", "11:59:59", "oh2bh", "579", "iaru"));
  RunResult run = RunTarvune(dir, {"wrtc.log", "out.bin"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed 2 QSO's\n\r");
  Ct8Record a;
  // The two numberings of bands differ: 20 m is 5 in a QsoRecord but 4 in the CT 8 record, while
  // 160 m is 1 in both.
  a.call = "DL1ABC";
  a.exchange = "28";
  a.band = 4;  // 20 m
  a.mode = 2;
  a.word28 = 59;
  a.time = Ct8Time(2000, 7, 8, 12, 34, 56);
  Ct8Record b;
  // The worked call keeps its small letters on the way through; of the two words given in small
  // letters only the exchange is changed.
  b.call = "oh2bh";
  b.exchange = "IARU";  // the CT 8 writer puts the society in capitals
  b.band = 1;  // 160 m
  b.mode = 1;
  b.word28 = 579;
  b.time = Ct8Time(2000, 7, 9, 11, 59, 59);
  // The comparison covers the output byte for byte, so a change in the header or in a field not
  // set above fails here too.
  EXPECT_EQ(ReadFile(dir / "out.bin"), Bytes(WrittenCt8Header(13, "N5TJ", "IARU HF Championships")) +
                                           Bytes(BuildCt8Record(a)) + Bytes(BuildCt8Record(b)));
}

// A refused line ends the reading, but what came before it stays written: the run still reports
// completion, counts the first QSO and exits with 2. Blank lines are passed over without being
// counted or ending the log.
TEST(WrtcFileRun, RefusedLinesStopTheConversionAndBlankLinesAreNoQsos) {
  const std::string first = WrtcLine(1, "20", "SSB", "2000/07/08", "12:34:56", "DL1ABC", "59", "28");
  const std::string noLineEnd = WrtcLine(2, "20", "CW", "2000/07/08", "12:35:00", "K1ABC", "599", "08");
  struct Case {
    const char* what;
    std::string content;
    // QSOs expected in the output: 1 where the second line is refused, 2 where both are read.
    int processed;
    bool error;
    std::string why = {};  // the line after the message
  } const cases[] = {
      {"mode in lower case", first + WrtcLine(2, "20", "cw", "2000/07/08", "12:35:00", "K1ABC", "599", "08"), 1, true,
       "wrtc.log:2: \"cw\" is no mode of a WRTC log (CW, SSB)"},
      {"mode of another kind", first + WrtcLine(2, "20", "RTTY", "2000/07/08", "12:35:00", "K1ABC", "599", "08"), 1, true,
       "wrtc.log:2: \"RTTY\" is no mode of a WRTC log (CW, SSB)"},
      {"a line without its exchange", first + "   2 N5TJ  20  CW  2000/07/08 12:35:00 K1ABC 599\r\n", 1, true,
       "wrtc.log:2: a QSO line has nine words (number, call, band, mode, date, time, call worked, report, exchange); "
       "this one has 8"},
      {"a date without its day", first + "   2 N5TJ  20  CW  2000/07 12:35:00 K1ABC 599 08\r\n", 1, true,
       "wrtc.log:2: \"2000/07 12:35:00\"" " is no date and time (yyyy/mm/dd hh:mm:ss) from 1970 to 2106"},
      {"a time without its seconds", first + "   2 N5TJ  20  CW  2000/07/08 12:35 K1ABC 599 08\r\n", 1, true,
       "wrtc.log:2: \"2000/07/08 12:35\"" " is no date and time (yyyy/mm/dd hh:mm:ss) from 1970 to 2106"},
      {"blank lines between and after the QSOs", first + "\r\n   \r\n" + noLineEnd + "\r\n\r\n", 2, false},
      {"a last line without a line end", first + noLineEnd.substr(0, noLineEnd.size() - 2), 2, false},
      // A CR ends a line's words wherever it stands; a line of blanks and tabs is blank.
      {"words after a CR", first + noLineEnd.substr(0, noLineEnd.size() - 2) + "\r JUNK 7\r\n", 2, false},
      {"a CR before the exchange", first + "   2 N5TJ  20  CW  2000/07/08 12:35:00 K1ABC 599\r 08\r\n", 1, true,
       "wrtc.log:2: a QSO line has nine words (number, call, band, mode, date, time, call worked, report, exchange); "
       "this one has 8"},
      {"a blank line of tabs", first + " \t \t\r\n" + noLineEnd, 2, false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so that an out.bin left by an earlier one cannot be measured in
    // its place.
    TempDir dir;
    WriteFile(dir / "wrtc.log", c.content);
    RunResult run = RunTarvune(dir, {"wrtc.log", "out.bin"});
    EXPECT_EQ(run.output, std::string(kBanner) + (c.error ? "Error reading input file\n\r" + c.why + "\n\r" : "") +
                              "Conversion Complete!\n\rProcessed " + std::to_string(c.processed) + " QSO's\n\r")
        << c.what;
    EXPECT_EQ(run.status, c.error ? 2 : 0) << c.what;
    // The size shows what was really written, apart from the count printed: a header of 1024 bytes
    // and 50 for each QSO, so 1074 after a refused second line and 1124 for two QSOs.
    EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 50u * static_cast<unsigned>(c.processed)) << c.what;
  }
}

// Dates and times that name no day or time of day: each QSO is named with
// its line and not written, the QSOs around it are converted as a log of
// them alone is, and the run ends with exit 2. A band word the log does not
// have is named the same way.
TEST(WrtcFileRun, ImpossibleDatesAndTimesAreNamedWithTheirLines) {
  struct Bad {
    const char* band;
    const char* date;
    const char* time;
    const char* why;
  } const bad[] = {
      {"20", "2024/02/30", "12:00:00", "date \"2024/02/30\" is no date (day 30 of February 2024)"},
      {"20", "2023/02/29", "12:00:00", "date \"2023/02/29\" is no date (day 29 of February 2023)"},
      {"20", "2024/13/01", "12:00:00", "date \"2024/13/01\" is no date (month 13)"},
      {"20", "2024/00/10", "12:00:00", "date \"2024/00/10\" is no date (month 0)"},
      {"20", "2024/07/00", "12:00:00", "date \"2024/07/00\" is no date (day 0)"},
      {"20", "2024/O7/13", "12:00:00", "date \"2024/O7/13\" is no date (the letter O in it)"},
      {"20", "1969/12/31", "23:59:59", "date \"1969/12/31\" is no date (before 1970)"},
      {"20", "2024/07/13", "24:00:00", "time \"24:00:00\" is no time (hour 24)"},
      {"20", "2024/07/13", "23:59:60", "time \"23:59:60\" is no time (second 60)"},
      {"20", "2024/07/13", "12:60:00", "time \"12:60:00\" is no time (minute 60)"},
      {"17", "2024/07/13", "12:00:00", "band \"17\" is no band of a WRTC log (160 80 40 30 20 18 15 12 10)"},
  };
  const std::string first = WrtcLine(1, "20", "SSB", "2024/07/13", "12:00:00", "DL1ABC", "59", "28");
  // Three texts grow together: the log with the bad lines, the same log without them, and the
  // messages expected in line order.
  std::string mixed = first, alone = first, named;
  int line = 1;
  for (const Bad& b : bad) {
    // Each bad line is followed by a good one, which shows that reading goes on after it. The good
    // lines keep their numbers from the mixed log (1, 3, 5 and so on) in the log without bad lines
    // too, so both give the same QSOs.
    const std::string after = WrtcLine(line + 2, "15", "CW", "2024/07/13", "12:01:00", "OH2BH", "599", "IARU");
    mixed += WrtcLine(line + 1, b.band, "CW", b.date, b.time, "K1ABC", "599", "08") + after;
    alone += after;
    named += "wrtc.log:" + std::to_string(line + 1) + ": " + b.why + "\n\r";
    // One bad and one good line were added. Starting from 1, eleven cases leave line at 23, the
    // number of lines in the mixed log: 12 good and 11 named.
    line += 2;
  }
  ExpectNamedAndNotWritten("wrtc.log", mixed, alone, named, static_cast<std::size_t>(line), std::size(bad));
}

// The QSO number is a serial of 32 bits; a report that is no report is
// invalid, never its leading digits.
TEST(WrtcFile, NumbersAndReportsReadStrictly) {
  TempDir dir;
  // 40000 is above 32767, so a signed serial of 16 bits could not hold it. Its line is written by
  // hand with single blanks, which also shows that later lines are read by words and not by
  // columns.
  WriteFile(dir / "wrtc.log", WrtcLine(1, "20", "CW", "2024/07/13", "12:00:00", "DL1ABC", "599", "28") +
                                  "40000 N5TJ 20 CW 2024/07/13 12:00:00 DL1ABC 599 28\r\n" +
                                  WrtcLine(2, "20", "CW", "2024/07/13", "12:00:00", "DL1ABC", "5NN", "28"));
  WrtcFile log;
  ASSERT_EQ(log.Open((dir / "wrtc.log").c_str(), kInputMode), 1);
  QsoRecord q;
  ASSERT_EQ(log.ReadQso(q), 1);
  ASSERT_EQ(log.ReadQso(q), 1);
  EXPECT_EQ(q.serialRcvd, 40000);
  EXPECT_EQ(q.rstRcvd, 599);
  EXPECT_EQ(q.invalid, 0u);
  ASSERT_EQ(log.ReadQso(q), 1);
  // The same record held 599 from the line before, so 0 shows that the old report is cleared, and
  // that "5NN" does not leave a 5.
  EXPECT_EQ(q.rstRcvd, 0);
  EXPECT_EQ(q.invalid, kValueReport);
  // Only the report's bit is set, and a bad report alone does not make the whole record count as
  // invalid.
  EXPECT_FALSE(q.RecordValueInvalid());
}

}  // namespace
