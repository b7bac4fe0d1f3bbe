// Whole conversions through ADIF: the ADIF workgroup's published test file
// read whole, and CT 8 logs of every contest both formats know taken to
// ADIF and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ct8_builder.h"
#include "logfile/text.h"
#include "test_util.h"

using namespace testutil;

namespace {

constexpr const char* kRealFile = "ADIF_316_test_QSOs_2025_08_27.adi";
constexpr int kRealQsos = 6191;

struct Qso {
  std::string call, date, time;
  bool operator==(const Qso&) const = default;
};

// The test file puts every tag at the start of a line; its calls, dates and
// times never span lines. Reads them line by line, independently of the
// converter's reader.
std::vector<Qso> QsosOfTestFile(const std::string& text) {
  std::vector<Qso> qsos;
  Qso current;
  std::istringstream in(text.substr(text.find("<EOH>") + 5));
  std::string line;
  auto valueOf = [&](const std::string& tag) -> std::string {
    if (line.size() < tag.size() || !tarvune::EqualsNoCase(line.substr(0, tag.size()), tag)) return "";
    const std::size_t close = line.find('>');
    const std::size_t n = static_cast<std::size_t>(tarvune::LeadingNumber(line.substr(tag.size()).c_str()));
    return line.substr(close + 1, n);
  };
  while (std::getline(in, line)) {
    if (auto v = valueOf("<CALL:"); !v.empty()) current.call = v;
    if (auto v = valueOf("<QSO_DATE:"); !v.empty()) current.date = v;
    if (auto v = valueOf("<TIME_ON:"); !v.empty()) current.time = v.size() == 4 ? v + "00" : v;
    if (tarvune::EqualsNoCase(line.substr(0, 5), "<EOR>")) {
      qsos.push_back(current);
      current = {};
    }
  }
  return qsos;
}

// The first line of each record the converter writes: call, date and time.
std::vector<Qso> QsosOfWrittenAdif(const std::string& text) {
  std::vector<Qso> qsos;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("<call:")) continue;
    const std::size_t close = line.find('>');
    const std::size_t n = static_cast<std::size_t>(tarvune::LeadingNumber(line.substr(6).c_str()));
    const std::size_t date = line.find("<qso_date:8:d>", close + 1 + n);
    const std::size_t time = line.find("<time_on:6>", date);
    qsos.push_back({line.substr(close + 1, n), line.substr(date + 14, 8), line.substr(time + 11, 6)});
  }
  return qsos;
}

std::string Done(int count) {
  return std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(count) + " QSO's\n\r";
}

}  // namespace

TEST(AdifConvert, PublishedTestFileToAdifKeepsEveryQso) {
  TempDir dir;
  CopyTestData(dir, kRealFile, "in.adi");
  CopyTestData(dir, "cqww.cty", "cqww.cty");
  CopyTestData(dir, "stsec.dat", "stsec.dat");
  RunResult run = RunTarvune(dir, {"in.adi", "out.adi", "-cQSO"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, Done(kRealQsos));

  const std::vector<Qso> in = QsosOfTestFile(ReadFile(dir / "in.adi"));
  const std::vector<Qso> out = QsosOfWrittenAdif(ReadFile(dir / "out.adi"));
  ASSERT_EQ(in.size(), static_cast<std::size_t>(kRealQsos));
  ASSERT_EQ(out.size(), in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(out[i], in[i]);
  }
  // The records whose multi-line address, note or QSL message announce CR LF
  // line breaks the file no longer holds keep the date that follows them.
  for (const char* call : {"YV9AAC", "TZ1FQC", "9G9FRW"}) {
    auto it = std::find_if(out.begin(), out.end(), [&](const Qso& q) { return q.call == call; });
    ASSERT_NE(it, out.end()) << call;
    EXPECT_EQ(it->date.substr(0, 4), "2025") << call;
  }
}

TEST(AdifConvert, PublishedTestFileToCt8KeepsWhatItCanHoldAndCountsTheRest) {
  TempDir dir;
  CopyTestData(dir, kRealFile, "in.adi");
  // CT 8 has no general-log contest; its general QSO log is DXPED. Its band
  // table holds 160 m to 10 m: the file's QSOs on other bands, and those in
  // modes CT 8 has no number for, are refused and counted.
  RunResult run = RunTarvune(dir, {"in.adi", "out.bin", "-cDXPED"});
  EXPECT_EQ(run.status, 2);
  const std::string bin = ReadFile(dir / "out.bin");
  ASSERT_EQ((bin.size() - 1024) % 50, 0u);
  const std::size_t kept = (bin.size() - 1024) / 50;
  EXPECT_GT(kept, 1000u);
  EXPECT_EQ(run.output, std::string(kBanner) + "Conversion Complete!\n\rProcessed " + std::to_string(kRealQsos) +
                            " QSO's\n\rSkipped " + std::to_string(kRealQsos - kept) +
                            " QSO's not supported by output file\n\r");
  // The kept QSOs are the file's, in its order.
  const std::vector<Qso> in = QsosOfTestFile(ReadFile(dir / "in.adi"));
  std::size_t next = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    SCOPED_TRACE(i);
    const std::string call(bin.c_str() + 1024 + 50 * i);
    while (next < in.size() && in[next].call != call) ++next;
    ASSERT_LT(next, in.size()) << call;
    ++next;
  }
  // The general log without a contest CT 8 can hold is refused as a whole.
  run = RunTarvune(dir, {"in.adi", "qso.bin", "-cQSO"});
  EXPECT_EQ(run.output, std::string(kBanner) + "Contest not supported by output file\n\r");
}

// Every contest CT 8 and ADIF share: CT 8 to ADIF and back keeps each QSO's
// call, time and mode.
TEST(AdifConvert, Ct8ToAdifAndBackForEverySharedContest) {
  struct {
    uint8_t ctCode;
    const char* option;
  } const contests[] = {
      {0, "-cCQWW"}, {1, "-cCQ160"}, {2, "-cWPX"},  {3, "-cARRLDX"}, {4, "-cARDXDX"},
      {5, "-cARRL10"}, {6, "-cARRL160"}, {7, "-cSS"}, {8, "-cVHFQSO"}, {9, "-cFD"},
      {10, "-cWAE"}, {11, "-cDXPED"}, {12, "-cCQP"}, {13, "-cIARU"},  {14, "-cAA"},
  };
  for (const auto& c : contests) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    CopyTestData(dir, "cqww.cty", "cqww.cty");
    CopyTestData(dir, "stsec.dat", "stsec.dat");
    Ct8Header h;
    h.contestCode = c.ctCode;
    Ct8Record a;
    a.call = "W1AW";
    a.exchange = "CT";
    a.band = 1;
    a.mode = 1;
    a.word28 = 59;
    a.time = Ct8Time(2024, 3, 1, 0, 0, 1);
    Ct8Record b = a;
    b.call = "JA1ABC/MM";
    b.mode = 2;
    b.time = Ct8Time(2024, 3, 2, 23, 59, 59);
    const std::vector<uint8_t> original = BuildCt8Log(h, {a, b});
    WriteFile(dir / "in.bin", original);
    RunResult there = RunTarvune(dir, {"in.bin", "log.adi"});
    EXPECT_EQ(there.output, Done(2));
    RunResult back = RunTarvune(dir, {"log.adi", "out.bin", c.option});
    EXPECT_EQ(back.output, Done(2));
    const std::string out = ReadFile(dir / "out.bin");
    ASSERT_EQ(out.size(), 1124u);
    EXPECT_EQ(static_cast<uint8_t>(out[256]), c.ctCode);
    for (std::size_t r = 0; r < 2; ++r) {
      const std::size_t at = 1024 + 50 * r;
      EXPECT_EQ(out.substr(at, 16), std::string(original.begin() + at, original.begin() + at + 16));  // call
      EXPECT_EQ(out[at + 25], static_cast<char>(original[at + 25]));                                // mode
      EXPECT_EQ(out.substr(at + 42, 4), std::string(original.begin() + at + 42, original.begin() + at + 46));  // time
    }
  }
}
