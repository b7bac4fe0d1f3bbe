// Zones the log leaves out, filled from the country list in the conversion
// run: the CQ zone of CQ WW contacts, the ITU zone of IARU contacts.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "driver/zone_fill.h"
#include "logfile/text.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace testutil;
using tarvune::QsoRecord;

namespace {

// Own Land's prefix OLX has zones of its own.
const char* const kDatFixture =
    "Own Land:                 14:  27:  EU:   50.00:    -8.00:    -1.0:  OL:\n"
    "    OL,OLX(15)[28];\n"
    "Far Isle:                 32:  56:  OC:  -17.78:  -177.92:   -12.0:  FI:\n"
    "    FI;\n";

struct FillCase {
  const char* list;  // the file in the working directory: "cty.dat", "cqww.cty" or "" (none)
  tarvune::ContestId contest;
  const char* call;
  int cqZone, ituZone;
  const char* exchange;
  int expectedCq, expectedItu;
  uint32_t invalid = 0;  // the kinds of value its reader found invalid
};

const FillCase kFillCases[] = {
    {"cty.dat", tarvune::kCQWW, "OL5AB", 0, 0, "", 14, 0},
    {"cty.dat", tarvune::kCQWW, "OLX1", 0, 0, "", 15, 0},     // the prefix's own zone
    {"cty.dat", tarvune::kCQWW, "OL5AB", 3, 0, "", 3, 0},     // the log's zone is kept
    {"cty.dat", tarvune::kCQWW, "QQ1AB", 0, 0, "", 0, 0},     // a call the list does not know
    {"cty.dat", tarvune::kCQWW, "olx1", 0, 0, "", 15, 0},     // looked up in capitals
    {"cty.dat", tarvune::kIARU, "OLX1", 0, 0, "", 0, 28},
    {"cty.dat", tarvune::kIARU, "FI1A", 0, 0, "", 0, 56},
    {"cty.dat", tarvune::kIARU, "FI1A", 0, 9, "", 0, 9},      // the log's zone is kept
    {"cty.dat", tarvune::kIARU, "FI1A", 0, 0, "DARC", 0, 0},  // a society instead of a zone is kept
    {"cty.dat", tarvune::kWPX, "OL5AB", 0, 0, "", 0, 0},      // other contests are left alone
    {"cqww.cty", tarvune::kCQWW, "DL1ABC", 0, 0, "", 14, 0},
    {"cqww.cty", tarvune::kIARU, "DL1ABC", 0, 0, "", 0, 0},   // a prefix file has no ITU zones
    {"", tarvune::kCQWW, "OL5AB", 0, 0, "", 0, 0},            // no list
    // A zone the log gave that is none (a zone 256) is not filled in.
    {"cty.dat", tarvune::kCQWW, "OL5AB", 0, 0, "", 0, 0, tarvune::kValueCqZone},
    {"cty.dat", tarvune::kIARU, "FI1A", 0, 0, "", 0, 0, tarvune::kValueItuZone},
};

// An ADIF log of four contacts, the last with a call the list does not
// know; each holds the zone field only when given.
const char* const kLogCalls[] = {"OL5AB", "OLX1", "FI1A", "QQ1AB"};
std::string AdifLog(const char* zoneField, const std::vector<int>& zones) {
  std::string log = "zones test <eoh>\r\n";
  for (std::size_t i = 0; i < std::size(kLogCalls); ++i) {
    log += std::string("<call:") + std::to_string(std::string(kLogCalls[i]).size()) + ">" + kLogCalls[i];
    log += "<qso_date:8>19971129<time_on:4>123" + std::to_string(i) + "<band:3>20m<mode:2>CW";
    log += "<rst_sent:3>599<rst_rcvd:3>599";
    if (zones[i] != 0) log += std::string("<") + zoneField + ":2>" + (zones[i] < 10 ? "0" : "") + std::to_string(zones[i]);
    log += "<eor>\r\n";
  }
  return log;
}

}  // namespace

TEST(ZoneFill, FillsOnlyMissingZonesOfTheCallsTheListKnows) {
  for (const FillCase& c : kFillCases) {
    SCOPED_TRACE(std::string(c.list) + " " + c.call);
    TempDir dir;
    if (std::string(c.list) == "cty.dat") WriteFile(dir / "cty.dat", kDatFixture);
    if (std::string(c.list) == "cqww.cty") WriteFile(dir / "cqww.cty", kCtyFixture);
    InDirectory in(dir.path());
    tarvune::ZoneFill fill(c.contest);
    QsoRecord q;
    q.Clear();
    q.SetCallText(c.call);
    q.cqZone = static_cast<uint8_t>(c.cqZone);
    q.ituZone = static_cast<uint8_t>(c.ituZone);
    q.SetExchange(c.exchange);
    q.invalid = c.invalid;
    fill.Apply(q);
    EXPECT_EQ(q.cqZone, c.expectedCq);
    EXPECT_EQ(q.ituZone, c.expectedItu);
    EXPECT_STREQ(q.exchange, c.exchange);
  }
}

// A log without zones, converted with only cty.dat at hand, gives every
// output the same file as the log that carries the list's zones, converted
// without any list; a zone the log gives stays as it is, and the call the
// list does not know keeps its zone missing.
TEST(ZoneFill, ConversionsWriteTheZonesOfTheList) {
  struct {
    const char* option;
    const char* field;
    std::vector<int> given, filled;
  } const contests[] = {
      {"-cCQWW", "cqz", {0, 0, 3, 0}, {14, 15, 3, 0}},
      {"-cIARU", "ituz", {0, 0, 9, 0}, {27, 28, 9, 0}},
  };
  for (const auto& c : contests) {
    // (ADIF to ADIF writes each record's fields as read and adds no zone.)
    for (const char* ext : {"bin", "cab", "log", "dat", "dbf", "sdf"}) {
      SCOPED_TRACE(std::string(c.option) + " ." + ext);
      const std::string out = std::string("out.") + ext;
      TempDir withList, withZones;
      WriteFile(withList / "cty.dat", kDatFixture);
      WriteFile(withList / "in.adi", AdifLog(c.field, c.given));
      WriteFile(withZones / "in.adi", AdifLog(c.field, c.filled));
      const RunResult a = RunTarvune(withList, {"in.adi", out, c.option});
      const RunResult b = RunTarvune(withZones, {"in.adi", out, c.option});
      EXPECT_EQ(a.output, b.output);
      EXPECT_EQ(a.status, b.status);
      if (b.status != 0) continue;  // an output that does not hold the contest
      const std::string written = ReadFile(withList / out);
      EXPECT_EQ(written, ReadFile(withZones / out));
      // The unknown call's zone is still missing: no zone field in ADIF,
      // an empty exchange in a CT 8 CQ WW record (which reads back as none).
      if (std::string(ext) == "adi") {
        const std::size_t unknown = written.find("<call:5>QQ1AB");
        ASSERT_NE(unknown, std::string::npos);
        const std::string record = written.substr(unknown, written.find("<eor>", unknown) - unknown);
        EXPECT_EQ(record.find(std::string("<") + c.field + ":"), std::string::npos) << record;
      }
      if (std::string(ext) == "bin" && std::string(c.option) == "-cCQWW") {
        ASSERT_EQ(written.size(), 1024u + 4 * 50);
        EXPECT_EQ(written.substr(1024 + 3 * 50, 5), "QQ1AB");
        EXPECT_EQ(written.substr(1024 + 3 * 50 + 16, 2), std::string(2, '\0'));
      }
    }
  }
}

// The ADIF workgroup's published test file gives a CQ zone for one of its
// 6,191 QSOs. Taken to CT 8 as CQ WW with the real cty.dat at hand, every
// QSO kept carries the zone of its call in the list; the 8 calls the list
// does not know (BS7 calls other than its exact calls) would stay "00".
TEST(ZoneFill, RealAdifFileGetsTheZonesOfTheRealList) {
  TempDir dir;
  CopyTestData(dir, "ADIF_316_test_QSOs_2025_08_27.adi", "in.adi");
  CopyTestData(dir, "cty.dat", "cty.dat");
  const RunResult run = RunTarvune(dir, {"in.adi", "out.bin", "-cCQWW"});
  // The QSOs on bands a CQ WW log of CT 8 has no code for, and those in
  // modes the classic numbering lacks (FT8, PSK...), are skipped.
  ASSERT_EQ(run.status, 2) << run.output;
  ASSERT_NE(run.output.find("QSO's not supported by output file"), std::string::npos) << run.output;
  const std::string bin = ReadFile(dir / "out.bin");
  ASSERT_EQ((bin.size() - 1024) % 50, 0u);
  const std::size_t kept = (bin.size() - 1024) / 50;
  ASSERT_EQ(kept, 244u);  // on 160, 80, 40, 20, 15 and 10 m in CW, SSB, RTTY, AM, FM and the like
  const tarvune::CtyFile list(TEST_DATA_DIR "/cty.dat");
  int unknown = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    const char* rec = bin.data() + 1024 + 50 * i;
    std::string call(rec, strnlen(rec, 14));
    SCOPED_TRACE(call);
    for (char& c : call) c = tarvune::UpperAscii(c);
    const tarvune::CountryEntry* e = list.Find(call);
    unknown += e == nullptr;
    const int zone = e ? e->zone : 0;
    const char expected[2] = {static_cast<char>('0' + zone / 10), static_cast<char>('0' + zone % 10)};
    ASSERT_EQ(std::string(rec + 16, 2), std::string(expected, 2));
  }
  // The file's 8 calls the list does not know are all in the modes CT 8
  // cannot hold, so none of them is kept.
  EXPECT_EQ(unknown, 0);
}
