#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ct8_builder.h"
#include "formats/text/dxclus_file.h"
#include "formats/text/dxi_file.h"
#include "logfile/bands.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace testutil;
using namespace tarvune;

namespace {

// A DXI record: 'O', frequency, call, day-month-year and hhmm, padded with
// blanks to 78 columns and ended by CR LF: 80 bytes.
std::string DxiRecord(std::string_view khz, std::string_view call, std::string_view date, std::string_view time) {
  std::string r = "O " + std::string(khz) + " " + std::string(call) + " " + std::string(date) + " " + std::string(time);
  r.resize(78, ' ');
  return r + "\r\n";
}

// A DX-cluster record: frequency from column 0, the call from column 10,
// dd-Mon-yyyy from column 23, hhmm and 'Z' from column 35, the spotter's
// comment after it; 84 columns and CR LF: 86 bytes.
std::string ClusterRecord(std::string_view khz, std::string_view call, std::string_view day, std::string_view month,
                          std::string_view year, std::string_view hhmm) {
  std::string r(84, ' ');
  auto put = [&](std::size_t at, std::string_view text) { r.replace(at, text.size(), text); };
  put(0, khz);
  put(10, call);
  put(23, day);
  put(25, "-");
  put(26, month);
  put(29, "-");
  put(30, year);
  put(35, hhmm);
  put(39, "Z");
  put(41, "CQ TEST   <DL0XX>");
  return r + "\r\n";
}

// Reads every QSO of a log with a reader class; the records in file order.
template <class Reader>
std::vector<QsoRecord> ReadAll(const std::string& path, const char* options = "") {
  Reader reader;
  EXPECT_EQ(reader.Open(path.c_str(), kInputMode), 1);
  EXPECT_EQ(reader.ParseOptions(options), 1);
  std::vector<QsoRecord> out;
  QsoRecord q;
  while (reader.ReadQso(q) && !reader.AtEnd()) out.push_back(q);
  EXPECT_TRUE(reader.AtEnd()) << "the reader stopped before the end of " << path;
  return out;
}

// What each reader makes of one record per frequency (in kHz): the DXI
// reader's records, then the DX-cluster reader's.
std::pair<std::vector<QsoRecord>, std::vector<QsoRecord>> ReadFrequencies(const std::vector<const char*>& khz) {
  TempDir dir;
  std::string dxi, cluster;
  for (const char* f : khz) {
    dxi += DxiRecord(f, "DL1ABC", "12-Mar-24", "1234");
    cluster += ClusterRecord(f, "DL1ABC", "12", "Mar", "2024", "1234");
  }
  WriteFile(dir / "dxi.dat", dxi);
  WriteFile(dir / "cluster.dat", cluster);
  auto read = std::make_pair(ReadAll<DxiFile>(dir / "dxi.dat"), ReadAll<DxClusFile>(dir / "cluster.dat"));
  EXPECT_EQ(read.first.size(), khz.size());
  EXPECT_EQ(read.second.size(), khz.size());
  return read;
}

// Band and mode from the frequency, for both readers. A frequency in no
// band, or a text that is no frequency, leaves the band invalid (the record
// is named, not written), never the band nearest to it; 0 is no frequency.
TEST(DxLogs, BandAndModeFollowFromTheFrequency) {
  struct Case {
    const char* khz;
    BandNumber band;
    ModeNumber mode;
    int16_t rstRcvd;
    const char* why = nullptr;  // a band that is invalid, and why
  } const cases[] = {
      {"1830", 1, kCW, 599},       {"1831", 1, kSSB, 59},      {"3799.9", 2, kSSB, 59},   {"7150", 3, kCW, 599},
      {"7150.9", 3, kCW, 599},     {"7151", 3, kSSB, 59},      {"10120", 4, kCW, 599},    {"14025.0", 5, kCW, 599},
      {"14200", 5, kSSB, 59},      {"18120", 6, kSSB, 59},     {"21450", 7, kSSB, 59},    {"24890", 8, kCW, 599},
      {"28500", 9, kSSB, 59},      {"50200", 10, kSSB, 59},    {"52000", 10, kFM, 59},    {"144050", 12, kCW, 599},
      {"146520", 12, kFM, 59},     {"222100", 13, kCW, 599},   {"432100", 14, kSSB, 59},  {"1296000", 16, kSSB, 59},
      {"10368000", 20, kSSB, 59},  {"24250000", 21, kSSB, 59}, {"0", 0, 0, 59},
      // Bands the table has no row for: the band from its limits, no mode.
      {"136", kBand2190m, 0, 59},  {"137.8", kBand2190m, 0, 59}, {"5357", kBand60m, 0, 59}, {"70200", 11, 0, 59},
      // Above the last row of a band: that row's mode.
      {"1950", 1, kSSB, 59},       {"5910000", 19, kSSB, 59},
      // Between the bands, and no frequency.
      {"14400", 0, 0, 59, "frequency \"14400\" is in no band"},
      {"5000", 0, 0, 59, "frequency \"5000\" is in no band"},
      {"135.6", 0, 0, 59, "frequency \"135.6\" is in no band"},
      {"137.9", 0, 0, 59, "frequency \"137.9\" is in no band"},
      {"7300.5", 0, 0, 59, "frequency \"7300.5\" is in no band"},
      {"24250001", 0, 0, 59, "frequency \"24250001\" is in no band"},
      {"14025,5", 0, 0, 59, "frequency \"14025,5\" is no frequency in kHz (a comma in it)"},
      {"14O25", 0, 0, 59, "frequency \"14O25\" is no frequency in kHz (the letter O in it)"},
  };
  std::vector<const char*> khz;
  for (const Case& c : cases) khz.push_back(c.khz);
  const auto [fromDxi, fromCluster] = ReadFrequencies(khz);
  ASSERT_EQ(fromDxi.size() + fromCluster.size(), 2 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (const QsoRecord* q : {&fromDxi[i], &fromCluster[i]}) {
      EXPECT_EQ(q->invalid, cases[i].why ? kValueBand : 0u) << cases[i].khz << ": " << q->invalidWhy;
      EXPECT_EQ(q->invalidWhy, cases[i].why ? cases[i].why : "");
      EXPECT_EQ(q->band, cases[i].band) << cases[i].khz;
      EXPECT_EQ(q->mode, cases[i].mode) << cases[i].khz;
      EXPECT_EQ(q->rstRcvd, cases[i].rstRcvd) << cases[i].khz;
      EXPECT_EQ(q->timeOn, 1710246840u) << cases[i].khz;  // 2024-03-12 12:34:00 UTC
    }
  }
}

TEST(DxLogs, ContestsWithoutAnExchangeInTheLogGetTheirDefault) {
  struct Case {
    const char* options;
    const char* exchange;
  } const cases[] = {{"-cARRLDX ", "100"}, {"-cWPX ", "100"}, {"-cAA ", "35"}, {"-cSAC ", "1"}};
  TempDir dir;
  WriteFile(dir / "dxi.dat", DxiRecord("14025", "JA1XYZ", "01-Jan-24", "0000"));
  WriteFile(dir / "cluster.dat", ClusterRecord("14025", "JA1XYZ", "01", "Jan", "2024", "0000"));
  for (const Case& c : cases) {
    for (const auto& q : {ReadAll<DxiFile>(dir / "dxi.dat", c.options), ReadAll<DxClusFile>(dir / "cluster.dat", c.options)}) {
      ASSERT_EQ(q.size(), 1u) << c.options;
      EXPECT_STREQ(q[0].exchange, c.exchange) << c.options;
      EXPECT_EQ(q[0].cqZone, 0) << c.options;
    }
  }
}

// A CT 8 record as the CT 8 writer gives a CQ WW or ARRL DX QSO.
Ct8Record Written(const char* call, const char* exchange, uint8_t bandCode, uint8_t mode, int16_t rst, uint32_t time) {
  Ct8Record r;
  r.call = call;
  r.exchange = exchange;
  r.band = bandCode;
  r.mode = mode;
  r.word28 = rst;
  r.time = time;
  return r;
}

// CQ WW (the readers' own contest): the zone of the call's country, read
// from cqww.cty; two-digit years 70-99 are 1970-1999, 00-69 2000-2069.
TEST(DxiFileRun, ConvertsToCt8WithZonesFromTheCountryFile) {
  TempDir dir;
  WriteFile(dir / "cqww.cty", std::string(kCtyFixture));
  WriteFile(dir / "log.dat", DxiRecord("14025.0", "DL1ABC", "12-Mar-99", "1234") +
                                 DxiRecord("21300", "W1AW", "5-Nov-05", "0007") +
                                 DxiRecord("28450", "JA1XYZ", "31-Dec-69", "2359") +
                                 DxiRecord("3510", "XX9ZZ", "01-Jan-70", "0000"));
  RunResult run = RunTarvune(dir, {"log.dat", "out.bin"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed 4 QSO's\n\r");
  const std::string expected =
      Bytes(WrittenCt8Header(0, "", "")) +
      Bytes(BuildCt8Record(Written("DL1ABC", "14", 4, kCW, 599, Ct8Time(1999, 3, 12, 12, 34)))) +
      Bytes(BuildCt8Record(Written("W1AW", "05", 5, kSSB, 59, Ct8Time(2005, 11, 5, 0, 7)))) +
      Bytes(BuildCt8Record(Written("JA1XYZ", "25", 6, kSSB, 59, Ct8Time(2069, 12, 31, 23, 59)))) +
      // No zone known: an empty exchange, which reads back as none.
      Bytes(BuildCt8Record(Written("XX9ZZ", "", 2, kCW, 599, Ct8Time(1970, 1, 1, 0, 0))));
  EXPECT_EQ(ReadFile(dir / "out.bin"), expected);
}

// The call's padding is no part of it; a day of one digit may stand after
// a blank; "-c" replaces the CQ WW default.
TEST(DxClusFileRun, ConvertsToCt8WithTheContestOfTheOption) {
  TempDir dir;
  WriteFile(dir / "cqww.cty", std::string(kCtyFixture));
  WriteFile(dir / "spots.dat", ClusterRecord("14025.0", "DL1ABC", "12", "Mar", "2024", "1234") +
                                   ClusterRecord("7199.5", "JA1XYZ/P", " 5", "Nov", "2023", "0007"));
  RunResult run = RunTarvune(dir, {"spots.dat", "out.bin", "-cARRLDX"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string expected = Bytes(WrittenCt8Header(3, "", "")) +
                               Bytes(BuildCt8Record(Written("DL1ABC", "100", 4, kCW, 599, Ct8Time(2024, 3, 12, 12, 34)))) +
                               Bytes(BuildCt8Record(Written("JA1XYZ/P", "100", 3, kSSB, 59, Ct8Time(2023, 11, 5, 0, 7))));
  EXPECT_EQ(ReadFile(dir / "out.bin"), expected);

  // A year of two digits: 00-69 are 2000-2069, 70-99 1970-1999.
  WriteFile(dir / "years.dat", ClusterRecord("14025.0", "DL1ABC", "31", "Dec", "69", "2359") +
                                   ClusterRecord("7199.5", "JA1XYZ/P", " 1", "Jan", "70", "0000"));
  run = RunTarvune(dir, {"years.dat", "years.bin", "-cARRLDX"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir / "years.bin"),
            Bytes(WrittenCt8Header(3, "", "")) +
                Bytes(BuildCt8Record(Written("DL1ABC", "100", 4, kCW, 599, Ct8Time(2069, 12, 31, 23, 59)))) +
                Bytes(BuildCt8Record(Written("JA1XYZ/P", "100", 3, kSSB, 59, Ct8Time(1970, 1, 1, 0, 0)))));

  // Without "-c" the log is CQ WW and the zone comes from the country file.
  RunResult cqww = RunTarvune(dir, {"spots.dat", "cqww.bin"});
  EXPECT_EQ(cqww.status, 0) << cqww.output;
  EXPECT_EQ(ReadFile(dir / "cqww.bin"),
            Bytes(WrittenCt8Header(0, "", "")) +
                Bytes(BuildCt8Record(Written("DL1ABC", "14", 4, kCW, 599, Ct8Time(2024, 3, 12, 12, 34)))) +
                Bytes(BuildCt8Record(Written("JA1XYZ/P", "25", 3, kSSB, 59, Ct8Time(2023, 11, 5, 0, 7)))));
}

struct RunCase {
  const char* what;
  const char* file;
  std::string content;
  const char* option;  // nullptr: none
  int processed;       // QSOs read before the run stopped, or in all
  bool error;          // "Error reading input file" expected
};

void CheckRuns(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    TempDir dir;
    WriteFile(dir / c.file, c.content);
    std::vector<std::string> args{c.file, "out.bin"};
    if (c.option) args.push_back(c.option);
    RunResult run = RunTarvune(dir, args);
    const std::string completed = "Conversion Complete!\n\rProcessed " + std::to_string(c.processed) + " QSO's\n\r";
    if (c.error) {
      // The message, then where and what was refused: the line after the
      // QSOs read (one record to a line).
      const std::string head = std::string(kBanner) + "Error reading input file\n\r" + c.file + ":" +
                               std::to_string(c.processed + 1) + ": ";
      EXPECT_EQ(run.output.substr(0, head.size()), head) << c.what;
      EXPECT_TRUE(run.output.ends_with("\n\r" + completed)) << c.what << run.output;
      EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 7) << c.what << run.output;
    } else {
      EXPECT_EQ(run.output, std::string(kBanner) + completed) << c.what;
    }
    EXPECT_EQ(run.status, c.error ? 2 : 0) << c.what;
    // A run stopped before its first QSO leaves no output.
    if (c.error && c.processed == 0) EXPECT_FALSE(Exists(dir / "out.bin")) << c.what;
    else EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 50u * static_cast<unsigned>(c.processed)) << c.what;
  }
}

const std::string kDxi = DxiRecord("14025", "DL1ABC", "12-Mar-24", "1234");
const std::string kSpot = ClusterRecord("14025.0", "DL1ABC", "12", "Mar", "2024", "1234");

TEST(DxLogsRun, RefusedRecordsStopTheConversion) {
  std::string title(84, ' ');
  title.replace(0, 22, "DX-cluster spot log 24");
  title += "\r\n";
  CheckRuns({
      {"DXI: a record that does not begin with O", "log.dat", kDxi + "X" + kDxi.substr(1), nullptr, 1, true},
      {"DXI: a contest without a default exchange", "log.dat", kDxi, "-cSS", 0, true},
      {"DXI: a month word in lower case", "log.dat", kDxi + DxiRecord("14025", "W1AW", "12-mar-24", "1234"), nullptr, 1, true},
      {"DXI: a record without its time", "log.dat", kDxi + DxiRecord("14025", "W1AW", "12-Mar-24", ""), nullptr, 1, true},
      {"DXI: a time of three digits", "log.dat", kDxi + DxiRecord("14025", "W1AW", "12-Mar-24", "123"), nullptr, 1, true},
      {"DX-cluster: a title line after the first record", "log.dat", kSpot + title, nullptr, 1, true},
      {"DX-cluster: a month word in lower case", "log.dat",
       kSpot + ClusterRecord("14025.0", "W1AW", "12", "mar", "2024", "1234"), nullptr, 1, true},
      {"DX-cluster: a contest without a default exchange", "log.dat", kSpot, "-cFD", 0, true},
      {"DX-cluster: a record shifted by a shorter line", "log.dat", kSpot + "\r\n" + kSpot, nullptr, 1, true},
      {"DX-cluster: a record without a call", "log.dat",
       kSpot + ClusterRecord("14025.0", "", "12", "Mar", "2024", "1234"), nullptr, 1, true},
  });
}

// Impossible dates and times and frequencies between bands: each record is
// named with its line and not written, the good ones around it are converted
// as a log of them alone is, and the run ends with exit 2.
TEST(DxLogsRun, ImpossibleValuesAreNamedWithTheirLines) {
  struct Bad {
    const char* khz;
    const char* day;
    const char* month;
    const char* year;  // four digits; the DXI record takes the last two
    const char* hhmm;
    const char* dxiWhy;
    const char* clusterWhy;
  } const bad[] = {
      {"14025", "30", "Feb", "2024", "1234", "date \"30-Feb-24\" is no date (day 30 of February 2024)",
       "date \"30-Feb-2024\" is no date (day 30 of February 2024)"},
      {"14025", "29", "Feb", "2023", "1234", "date \"29-Feb-23\" is no date (day 29 of February 2023)",
       "date \"29-Feb-2023\" is no date (day 29 of February 2023)"},
      {"14025", "00", "Mar", "2024", "1234", "date \"00-Mar-24\" is no date (day 0)",
       "date \"00-Mar-2024\" is no date (day 0)"},
      {"14025", "12", "Mar", "2024", "2400", "time \"2400\" is no time (hour 24)", "time \"2400Z\" is no time (hour 24)"},
      {"14025", "12", "Mar", "2024", "2360", "time \"2360\" is no time (minute 60)",
       "time \"2360Z\" is no time (minute 60)"},
      {"14400", "12", "Mar", "2024", "1234", "frequency \"14400\" is in no band", "frequency \"14400\" is in no band"},
      {"5000", "12", "Mar", "2024", "1234", "frequency \"5000\" is in no band", "frequency \"5000\" is in no band"},
      {"136", "12", "Mar", "1969", "1234", "date \"12-Mar-1969\" is no date (before 1970)",
       "date \"12-Mar-1969\" is no date (before 1970)"},
  };
  struct Good {
    const char* khz;
    const char* call;
  } const good[] = {{"14025", "DL1ABC"}, {"7010", "W1AW"}, {"21300", "JA1XYZ"}};
  for (const bool cluster : {false, true}) {
    SCOPED_TRACE(cluster ? "DX-cluster" : "DXI");
    const auto record = [&](const char* khz, const char* call, const char* day, const char* month, const char* year,
                            const char* hhmm) {
      if (cluster) return ClusterRecord(khz, call, day, month, year, hhmm);
      const std::string y = std::string(year).substr(std::string(year) == "1969" ? 0 : 2);
      return DxiRecord(khz, call, std::string(day) + "-" + month + "-" + y, hhmm);
    };
    // A good record first, then each bad one followed by a good one.
    std::string mixed = record(good[0].khz, good[0].call, "12", "Mar", "2024", "1200");
    std::string alone = mixed;
    std::string named;
    int line = 1;
    for (std::size_t i = 0; i < std::size(bad); ++i) {
      const Bad& b = bad[i];
      const Good& g = good[1 + i % 2];
      mixed += record(b.khz, "K1ABC", b.day, b.month, b.year, b.hhmm) + record(g.khz, g.call, "12", "Mar", "2024", "1300");
      alone += record(g.khz, g.call, "12", "Mar", "2024", "1300");
      named += "log.dat:" + std::to_string(line + 1) + ": " + (cluster ? b.clusterWhy : b.dxiWhy) + "\n\r";
      line += 2;
    }
    ExpectNamedAndNotWritten("log.dat", mixed, alone, named, static_cast<std::size_t>(line), std::size(bad));
  }
}

// A last record shorter than the others: read when it still holds every
// field (its line end or padding missing), passed over when it holds only
// blanks, line ends or an end-of-file mark, refused when it is a fragment.
TEST(DxLogsRun, LastShortRecord) {
  const std::string dxiNoLineEnd = DxiRecord("7010", "W1AW", "12-Mar-24", "1300").substr(0, 78);
  const std::string dxiShortest = "O 7010 W1AW 12-Mar-24 1300";
  const std::string spotNoLineEnd = ClusterRecord("7010.0", "W1AW", "12", "Mar", "2024", "1300").substr(0, 84);
  const std::string spotTo39 = spotNoLineEnd.substr(0, 40);
  CheckRuns({
      {"DXI: last record without its line end", "log.dat", kDxi + dxiNoLineEnd, nullptr, 2, false},
      {"DXI: last record without padding", "log.dat", kDxi + dxiShortest, nullptr, 2, false},
      {"DXI: an end-of-file mark", "log.dat", kDxi + "\x1a", nullptr, 1, false},
      {"DXI: an empty last line", "log.dat", kDxi + "\r\n", nullptr, 1, false},
      {"DXI: a fragment cut in the call", "log.dat", kDxi + "O 7010 W1", nullptr, 1, true},
      {"DXI: a fragment cut in the time", "log.dat", kDxi + "O 7010 W1AW 12-Mar-24 13", nullptr, 1, true},
      {"DX-cluster: last record without its line end", "log.dat", kSpot + spotNoLineEnd, nullptr, 2, false},
      {"DX-cluster: last record ending at the Z", "log.dat", kSpot + spotTo39, nullptr, 2, false},
      {"DX-cluster: an end-of-file mark", "log.dat", kSpot + "\x1a", nullptr, 1, false},
      {"DX-cluster: a fragment without the Z", "log.dat", kSpot + spotNoLineEnd.substr(0, 30), nullptr, 1, true},
  });
}

}  // namespace
