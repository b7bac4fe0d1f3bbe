// Whole runs of the built program on logs that cannot be converted exactly:
// records a writer cannot hold, dates, cut binary logs and text lines that
// are no QSO. Each must either come through unchanged or be reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "ct8_output.h"
#include "ct9_builder.h"
#include "formats/text/arrl_file.h"
#include "formats/ct/ct8_file.h"
#include "formats/table/db_file.h"
#include "formats/table/sdf_file.h"
#include "formats/tr/tr_file.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "na_builder.h"
#include "test_util.h"

using namespace testutil;

namespace {

// The stored time of the CT 8 output's record i.
uint32_t StoredTime(const std::string& ct8, std::size_t i) {
  const std::size_t at = 1024 + 50 * i + 42;
  uint32_t t = 0;
  for (int b = 3; b >= 0; --b) t = (t << 8) | static_cast<uint8_t>(ct8.at(at + static_cast<std::size_t>(b)));
  return t;
}

// One ARRL DX line as the ARRL text-log layout has it.
std::string ArrlDxLine(const std::string& date, const std::string& time, const std::string& call) {
  return "20  CW  " + date + " " + time + " 1     " + call + "           599       599 100     1  0\r\n";
}

// A TR listing of CQ WW with the given QSO lines.
std::string TrListing(const std::vector<std::string>& lines, const std::string& title = "2024 CQ WW Contest K1ABC") {
  std::string text = title + "\r\n\r\n\r\n";
  text += " Band    Date    Time  QSO#  Call worked   Sent Rcvd Zone           Mults   Pts\r\n";
  text += " ----    ----    ----  ----  -----------   ---- ---- ----           -----   ---\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace

// A band the output contest's own table cannot hold is refused and
// counted; the others come through.
TEST(LossReported, Ct8RefusesWhatItsContestCannotHold) {
  TempDir dir;
  WriteFile(dir / "in.adi",
            std::string("<adif_ver:5>3.1.6<eoh>\n") +
                "<call:4>W1AW<qso_date:8>20241123<time_on:4>1234<band:2>2m<mode:2>FM<eor>\n"
                "<call:5>K1ABC<qso_date:8>20241123<time_on:4>1235<band:2>6m<mode:2>CW<eor>\n"
                "<call:5>N1XYZ<qso_date:8>20241123<time_on:4>1236<band:3>20m<mode:2>CW<eor>\n"
                "<call:5>DL1AA<qso_date:8>20241123<time_on:4>1237<band:3>12m<mode:3>SSB<eor>\n");
  RunResult run = RunTarvune(dir, {"in.adi", "out.bin", "-cCQWW"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, Completed(4) + "Skipped 3 QSO's not supported by output file\n\r");
  const std::string out = ReadFile(dir / "out.bin");
  ASSERT_EQ(out.size(), 1024u + 50u);
  EXPECT_EQ(std::string(out.c_str() + 1024), "N1XYZ");
  EXPECT_EQ(out[1024 + 24], 4);  // 20 m in the CQ WW table
}

// Two-digit years: 00-69 are 2000-2069, 70-99 are 1970-1999; the ARRL
// writer's years since 1900 ("124") still read as 2024.
TEST(LossReported, TwoDigitYearsOfTextLogs) {
  struct Case {
    const char* date;  // dd/mm/yy
    int year, month, day;
  } const cases[] = {
      {"23/11/24", 2024, 11, 23}, {"31/12/69", 2069, 12, 31}, {"01/01/70", 1970, 1, 1},
      {"31/12/99", 1999, 12, 31}, {"05/06/00", 2000, 6, 5},   {"05/06/124", 2024, 6, 5},
  };
  std::string arrl;
  std::vector<std::string> tr;
  const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (const Case& c : cases) {
    arrl += ArrlDxLine(c.date, "1234", "W1AW");
    char line[128];
    std::snprintf(line, sizeof line, " 20CW  %02d-%s-%02d 12:34    1  W1AW          599  599  05", c.day,
                  kMonths[c.month - 1], c.year % 100);
    if (c.year < 2070) tr.push_back(line);  // the listing's own years are two digits
  }
  TempDir dir;
  WriteFile(dir / "in.log", arrl);
  WriteFile(dir / "in.dat", TrListing(tr));
  RunResult run = RunTarvune(dir, {"in.log", "arrl.bin", "-cARRLDX"});
  EXPECT_EQ(run.status, 0) << run.output;
  run = RunTarvune(dir, {"in.dat", "tr.bin"});
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string fromArrl = ReadFile(dir / "arrl.bin");
  const std::string fromTr = ReadFile(dir / "tr.bin");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].date);
    const uint32_t expected = Ct8Time(cases[i].year, cases[i].month, cases[i].day, 12, 34);
    EXPECT_EQ(StoredTime(fromArrl, i), expected);
    if (i < tr.size()) {
      EXPECT_EQ(StoredTime(fromTr, i), expected);
    }
  }
}

// Lines that are no QSO, and dates the record's time cannot hold, stop the
// run with a read error; the QSOs before them are kept.
TEST(LossReported, TextLinesThatAreNoQsoStopTheRun) {
  const std::string good = ArrlDxLine("23/11/24", "1234", "W1AW");
  const std::string trGood = " 20CW  23-Nov-24 12:34    1  W1AW          599  599  05";
  struct Case {
    const char* what;
    std::string name, log, option;
    std::string why;  // the line after the message
  } const cases[] = {
      {"ARRL line without a call", "in.log", good + "20  CW  23/11/24 1235 2\r\n", "-cARRLDX",
       "in.log:2: no call sign where the line's contest has it"},
      {"ARRL line without date and time", "in.log", good + "20  CW  W1AW 599 599 100\r\n", "-cARRLDX",
       "in.log:2: \"W1AW 599\" is no date and time (dd/mm/yy hhmm) after the band and mode"},
      {"ARRL date that is no date", "in.log", good + ArrlDxLine("32/13/24", "1234", "K1ABC"), "-cARRLDX",
       "in.log:2: \"32/13/24 1234\" is no date and time (dd/mm/yy hhmm) after the band and mode"},
      {"ARRL time that is no time", "in.log", good + ArrlDxLine("23/11/24", "12:4", "K1ABC"), "-cARRLDX",
       "in.log:2: \"23/11/24 12:4\" is no date and time (dd/mm/yy hhmm) after the band and mode"},
      {"ARRL year beyond the record's time", "in.log", good + ArrlDxLine("01/03/2106", "1234", "K1ABC"), "-cARRLDX",
       "in.log:2: \"01/03/2106 1234\" is no date and time (dd/mm/yy hhmm) after the band and mode"},
      {"ARRL year before 1970", "in.log", good + ArrlDxLine("01/03/1969", "1234", "K1ABC"), "-cARRLDX",
       "in.log:2: \"01/03/1969 1234\" is no date and time (dd/mm/yy hhmm) after the band and mode"},
      {"TR line without a call", "in.dat",
       TrListing({trGood, " 20CW  23-Nov-24 12:35    2                599  599  05"}), "",
       "in.dat:7: no call sign in columns 30-42"},
      {"TR line with a broken date", "in.dat",
       TrListing({trGood, " 20CW  2x-Nov-24 12:35    2  K1ABC         599  599  05"}), "",
       "in.dat:7: \"2x-Nov-24 12:35\" in columns 8-22 is no date and time (dd-Mon-yy hh:mm)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / c.name, c.log);
    std::vector<std::string> args{c.name, "out.bin"};
    if (!c.option.empty()) args.push_back(c.option);
    RunResult run = RunTarvune(dir, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, ReadErrorAfter(1, c.why));
    EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 50u);
  }
}

// A binary log's time past what the record's time holds (NA: seconds from
// 1980 beyond 2106) is named with its record and byte, and the run goes on
// with the QSOs after it.
TEST(LossReported, BinaryTimesPastTheRecordsTime) {
  TempDir dir;
  const NaRecord good{.exchange = {{21, 3, "599"}, {32, 4, "14"}}};
  NaRecord late = good;
  late.time = 0xFFFFFF00u;
  WriteFile(dir / "in.qdf", BuildNaLog(NaHeader{}, {good, late, good}));
  RunResult run = RunTarvune(dir, {"in.qdf", "out.bin"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, std::string(kBanner) +
                            "in.qdf: record 2 at byte 840: time \"4294967040\" is no QSO time (after 2106-02-07, "
                            "counted from 1980)\n\rConversion Complete!\n\rProcessed 3 QSO's\n\r"
                            "Not written: 1 QSO's whose date, time, call or band is invalid\n\r");
  EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 2 * 50u);
}

// Random bytes named like an ARRL text log are no log.
TEST(LossReported, RandomBytesAreNoTextLog) {
  std::mt19937 random(14);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::string bytes(3000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    bytes[8] = '/';
    TempDir dir;
    WriteFile(dir / "in.log", bytes);
    RunResult run = RunTarvune(dir, {"in.log", "out.adi", "-cARRL160"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("Error reading input file"), std::string::npos) << run.output;
  }
}

// The trailing part of a record in a binary log: padding is ignored,
// anything else is a read error after the whole records.
TEST(LossReported, CutBinaryLogs) {
  Ct8Record ct8 = Ct8Qso("DL1XYZ", "14", 4, 1, 599, Ct8Time(2024, 1, 2, 3, 4));
  Ct9Header ct9Header;
  NaHeader naHeader;
  struct Log {
    const char* name;
    std::vector<uint8_t> bytes;
  } const logs[] = {
      {"ct8.bin", BuildCt8Log(Ct8Header{}, {ct8, ct8})},
      {"ct9.bin", BuildCt9Log(ct9Header, {{.call = "DL1XYZ", .exchange = "14", .band = 4, .word28 = 59},
                                          {.call = "DL1XYZ", .exchange = "14", .band = 4, .word28 = 59}})},
      {"na.qdf", BuildNaLog(naHeader, {{.exchange = {{21, 3, "599"}, {32, 4, "14"}}},
                                       {.exchange = {{21, 3, "599"}, {32, 4, "14"}}}})},
  };
  struct Tail {
    std::string bytes;
    bool padding;
  } const tails[] = {
      {std::string(3, '\0'), true}, {"\x1a", true}, {"  \r\n", true},
      {"K1", false},                {std::string("\0\0A", 3), false},
  };
  for (const Log& log : logs) {
    for (const Tail& tail : tails) {
      SCOPED_TRACE(std::string(log.name) + " tail of " + std::to_string(tail.bytes.size()));
      TempDir dir;
      std::vector<uint8_t> bytes = log.bytes;
      bytes.insert(bytes.end(), tail.bytes.begin(), tail.bytes.end());
      WriteFile(dir / log.name, bytes);
      RunResult run = RunTarvune(dir, {log.name, "out.bin"});
      EXPECT_EQ(run.status, tail.padding ? 0 : 2);
      const uint64_t end = std::string_view(log.name) == "ct8.bin" ? 1124 : std::string_view(log.name) == "ct9.bin" ? 4196 : 880;
      const int size = std::string_view(log.name) == "na.qdf" ? 40 : 50;
      EXPECT_EQ(run.output, tail.padding ? Completed(2)
                                         : ReadErrorAfter(2, std::string(log.name) + ": record 3 at byte " + std::to_string(end) +
                                                                 ": the file ends inside this " + std::to_string(size) +
                                                                 "-byte record (it was cut)"));
      EXPECT_EQ(ReadFile(dir / "out.bin").size(), 1024u + 100u);
    }
  }
}

// A TR listing whose title is long puts its column heading past the first
// 80 bytes: it is still a TR listing.
TEST(LossReported, TrListingWithALongTitle) {
  TempDir dir;
  const std::string title = "2024 CQ WW Contest DL1ABC/P of the Contest Group";
  WriteFile(dir / "in.dat", TrListing({" 20CW  23-Nov-24 12:34    1  W1AW          599  599  05"}, title));
  RunResult run = RunTarvune(dir, {"in.dat", "out.bin"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Completed(1));
  const std::string out = ReadFile(dir / "out.bin");
  ASSERT_EQ(out.size(), 1024u + 50u);
  EXPECT_EQ(std::string(out.c_str() + 1024), "W1AW");
  EXPECT_EQ(StoredTime(out, 0), Ct8Time(2024, 11, 23, 12, 34));
}

// Every legacy writer refuses the bands past the classic thirty and a mode
// the classic numbering lacks, and holds an ordinary 20 m CW QSO.
TEST(LossReported, LegacyWritersRefuseBandsAndModesTheyHaveNoCodeFor) {
  using namespace tarvune;
  struct Writer {
    const char* name;
    std::unique_ptr<LogFile> file;
  };
  Writer writers[5] = {{"out.bin", std::make_unique<Ct8File>()},
                       {"out.dat", std::make_unique<TrFile>()},
                       {"out.log", std::make_unique<ArrlFile>()},
                       {"out.sdf", std::make_unique<SdfFile>()},
                       {"out.dbf", std::make_unique<DbFile>()}};
  for (Writer& w : writers) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    ASSERT_EQ(w.file->Open((dir / w.name).c_str(), kOutputMode), 1);
    LogHeader h{};
    h.contest = kARRLDX;  // a contest every one of them has a layout for
    ASSERT_EQ(w.file->WriteHeader(h), 1);
    QsoRecord q;
    q.Clear();
    q.SetCallText("W1AW");
    q.timeOn = static_cast<uint32_t>(MakeUtc(2024, 11, 23, 12, 34, 0));
    q.band = 5;
    q.mode = kCW;
    EXPECT_EQ(w.file->WriteQso(q), 1);
    for (BandNumber band : {kBand2190m, kBand630m, kBand560m, kBand60m, kBand8m, kBand5m}) {
      QsoRecord other = q;
      other.band = band;
      EXPECT_EQ(w.file->WriteQso(other), 0) << int(band);
    }
    QsoRecord ft8 = q;
    ft8.mode = kNoMode;
    ft8.SetModeName("FT8", 3);
    EXPECT_EQ(w.file->WriteQso(ft8), 0);
    // The SD and dBase tables have no code for PACTOR and GTOR either.
    if (std::string_view(w.name) == "out.sdf" || std::string_view(w.name) == "out.dbf") {
      for (ModeNumber mode : {kPACTOR, kGTOR}) {
        QsoRecord other = q;
        other.mode = mode;
        EXPECT_EQ(w.file->WriteQso(other), 0) << int(mode);
      }
    }
    w.file->Close();
  }
}
