// Cabrillo round trips: generated records of every contest the 2.0 and 3.0
// writers take, written by the format classes and read back by the reader,
// agree in every field the contest's layout carries; a 3.0 log read and
// written again is the same file, byte for byte.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/cabrillo/cab3_file.h"
#include "formats/cabrillo/cab_file.h"
#include "formats/cabrillo/cab_reader.h"
#include "formats/cabrillo/cab_template.h"
#include "logfile/bands.h"
#include "logfile/text.h"
#include "lotw/lotw_check.h"
#include "test_util.h"

using namespace tarvune;
using testutil::ReadFile;
using testutil::TempDir;

namespace {

// Generated contacts of one contest: each field filled with a value of the
// shape the contest's exchange has.
std::vector<QsoRecord> Generate(ContestId contest, int version, unsigned seed, int count) {
  std::mt19937 rng(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto word = [&](int lo, int hi) {
    std::string s;
    for (int i = pick(lo, hi); i > 0; --i) s += static_cast<char>('A' + pick(0, 25));
    return s;
  };
  // Bands with a column in the version: every classic band that has one,
  // and in 3.0 the new bands below 30 MHz too.
  std::vector<BandNumber> bands;
  for (BandNumber b = 1; b <= kBandCountAll; ++b) {
    if (b >= 27 && b <= 29) continue;  // satellite, packet, novice: no column
    if (version < 3 && b > kBandCount) continue;
    if (version >= 3 && kBandInfo[b].cabrilloCode.empty()) continue;
    bands.push_back(b);
  }
  const ModeNumber modes2[] = {kCW, kSSB, kRTTY, kAM, kFM};
  std::vector<QsoRecord> out;
  uint32_t time = 1700000000u - 1700000000u % 60;
  for (int i = 0; i < count; ++i) {
    QsoRecord q;
    q.Clear();
    // Call signs of real prefixes, so that LoTW's call checks take them too.
    static const char* const kPrefixes[] = {"K", "W", "N", "AA", "KB", "DL", "G", "JA", "VE", "F", "I", "OH", "SM", "EA", "VK", "ZS", "PY", "LU"};
    const std::string call = kPrefixes[pick(0, 17)] + std::to_string(pick(0, 9)) + word(2, 3);
    q.SetCallText(call.c_str());
    time += static_cast<uint32_t>(pick(1, 300)) * 60u;
    q.timeOn = time;
    q.band = bands[static_cast<std::size_t>(pick(0, static_cast<int>(bands.size()) - 1))];
    const BandInfo& info = kBandInfo[q.band];
    if (pick(0, 2) != 0 && info.highest <= 300000) q.frequency = info.lowest + 10u * static_cast<uint32_t>(pick(1, (info.highest - info.lowest) / 10));  // the band's edge reads as "not known"
    while (q.frequency != 0 && std::to_string(q.frequency / 10) == info.cabrilloCode) q.frequency += 10;
    if (version >= 3 && pick(0, 5) == 0) {
      q.mode = kNoMode;
      q.SetModeName("FT8", 3);
    } else {
      q.mode = modes2[pick(0, version >= 3 ? 4 : 4)];
    }
    const bool phone = q.mode == kSSB || q.mode == kAM || q.mode == kFM;
    // Readability 1 to 5, strength and tone 1 to 9: a digit 0 makes no RST.
    auto rst = [&] { return static_cast<int16_t>(phone ? pick(1, 5) * 10 + pick(1, 9) : pick(1, 5) * 100 + pick(1, 9) * 10 + pick(1, 9)); };
    q.rstSent = rst();
    q.rstRcvd = rst();
    q.serialSent = static_cast<int16_t>(i + 1);
    q.serialRcvd = static_cast<int16_t>(pick(1, 9999));
    q.cqZone = static_cast<uint8_t>(pick(1, 40));
    if (pick(0, 3) != 0) q.ituZone = static_cast<uint8_t>(pick(1, 90));
    const bool society = contest == kIARU && q.ituZone == 0;  // a society's name, not a number
    const std::string section = word(2, 3);
    q.SetSection(section.c_str());
    const std::string state = word(2, 2);
    q.SetState(state.c_str(), 2);
    const std::string name = word(3, 8);
    q.SetName(name.c_str());
    // A state, a section, a power or a number: nothing that looks like a call.
    const std::string exchange = contest == kFD ? std::string() : pick(0, 1) || society ? word(2, 3) : std::to_string(pick(0, 9999));
    q.SetExchange(exchange.c_str());
    if (contest == kFD) {
      q.precedence = static_cast<uint8_t>(pick(1, 20));
      q.check = static_cast<uint8_t>('A' + pick(0, 5));
    } else {
      q.precedence = static_cast<uint8_t>("QABUMS"[pick(0, 5)]);
      q.check = static_cast<uint8_t>(pick(0, 99));
    }
    q.txPower = static_cast<int16_t>(pick(1, 1500));
    if (version >= 3) {
      q.unscored = pick(0, 9) == 0 ? 1 : 0;
      q.ctDigit = static_cast<uint8_t>(pick(0, 1));
    }
    out.push_back(q);
  }
  return out;
}

LogHeader Station(ContestId contest, ModeNumber mode, uint8_t category) {
  LogHeader h{};
  std::strcpy(h.call, "K1ABC");
  h.contest = contest;
  h.mode = mode;
  h.category = category;
  h.power = 2;
  h.zone = 5;
  std::strcpy(h.ownSection, "CT");
  std::strcpy(h.state, "CT");
  std::strcpy(h.name, "Pat Doe");
  std::strcpy(h.grid, "FN31");
  h.ownPrecedence = contest == kFD ? 2 : 'A';
  h.ownCheck = contest == kFD ? 'A' : 72;
  return h;
}

template <class Writer>
void WriteLog(const std::string& path, const LogHeader& h, const std::vector<QsoRecord>& records) {
  Writer w;
  ASSERT_EQ(w.Open(path.c_str(), kOutputMode), 1);
  ASSERT_EQ(w.WriteHeader(h), 1) << int(h.contest);
  for (const QsoRecord& q : records) ASSERT_EQ(w.WriteQso(q), 1) << q.call;
  w.Close();
  ASSERT_FALSE(w.WriteFailed());
}

struct ReadBack {
  LogHeader header;
  std::vector<QsoRecord> records;
};

ReadBack ReadLog(const std::string& path) {
  CabReader r;
  ReadBack back{};
  EXPECT_EQ(r.Open(path.c_str(), kInputMode), 1) << path;
  back.header = r.header;
  auto q = std::make_unique<QsoRecord>();
  while (r.ReadQso(*q)) back.records.push_back(*q);
  EXPECT_TRUE(r.AtEnd()) << path << " stopped after " << back.records.size();
  r.Close();
  return back;
}

std::string Field(const char* text, std::size_t width) { return std::string(text, FieldLength(text, width)); }

// Every field the contest's layout carries for the line, compared.
void ExpectCarried(ContestId contest, ModeNumber contestMode, int version, const QsoRecord& a, const QsoRecord& b) {
  SCOPED_TRACE(std::string(a.call) + " v" + std::to_string(version));
  EXPECT_EQ(Field(a.call, sizeof a.call), Field(b.call, sizeof b.call));
  EXPECT_EQ(a.timeOn / 60, b.timeOn / 60);
  EXPECT_EQ(a.band, b.band);
  const bool shortWave = kBandInfo[a.band].highest <= 300000;
  if (shortWave && (version >= 3 || a.band < 10)) {
      EXPECT_EQ(a.frequency / 10, b.frequency / 10);
    }
  EXPECT_EQ(CabModeCode(a), CabModeCode(b));
  EXPECT_EQ(a.unscored, b.unscored);
  const CabTemplate& layout = CabTemplateFor(contest, contestMode, version);
  for (std::size_t i = 0; i < layout.columnCount; ++i) {
    const CabColumn& c = layout.columns[i];
    SCOPED_TRACE("column " + std::to_string(i));
    if (c.sent == CabSent::kReport) {
      EXPECT_EQ(a.rstSent, b.rstSent);
    }
    // The 2.0 writer leaves the sent exchange to the user, but for the
    // serials of the sweepstakes and sprints.
    const bool sentSerial2 = contest == kSS || contest == kCQP || contest == kSPRINT;
    if (c.sent == CabSent::kSerial && (version >= 3 || sentSerial2)) {
      EXPECT_EQ(a.serialSent, b.serialSent);
    }
    if (c.sent == CabSent::kPower && version >= 3) {
      EXPECT_EQ(a.txPower, b.txPower);
    }
    switch (c.rcvd) {
      case CabRcvd::kReport: EXPECT_EQ(a.rstRcvd, b.rstRcvd); break;
      case CabRcvd::kCqZone: EXPECT_EQ(a.cqZone, b.cqZone); break;
      case CabRcvd::kItuZone:
        EXPECT_EQ(a.ituZone, b.ituZone);
        if (a.ituZone == 0) {
      EXPECT_EQ(Field(a.exchange, sizeof a.exchange), Field(b.exchange, sizeof b.exchange));
    }
        break;
      case CabRcvd::kSerial: EXPECT_EQ(a.serialRcvd, b.serialRcvd); break;
      case CabRcvd::kSection: EXPECT_EQ(Field(a.section, sizeof a.section), Field(b.section, sizeof b.section)); break;
      case CabRcvd::kState: EXPECT_EQ(Field(a.state, sizeof a.state), Field(b.state, sizeof b.state)); break;
      case CabRcvd::kPrecedence: EXPECT_EQ(a.precedence, b.precedence); break;
      case CabRcvd::kCheck: EXPECT_EQ(a.check, b.check); break;
      case CabRcvd::kName: EXPECT_EQ(Field(a.name, sizeof a.name), Field(b.name, sizeof b.name)); break;
      case CabRcvd::kFdClass:
        EXPECT_EQ(a.precedence, b.precedence);
        EXPECT_EQ(a.check, b.check);
        break;
      case CabRcvd::kExchange:
        EXPECT_EQ(Field(a.exchange, sizeof a.exchange), Field(b.exchange, sizeof b.exchange));
        break;
    }
  }
}

struct ContestCase {
  ContestId contest;
  ModeNumber mode;  // the header's
  uint8_t category;
  bool allRtty = false;  // every contact on RTTY: the contest's name says RTTY
};

// Every contest with a Cabrillo name; the 2.0 writer takes the ones it
// has a layout for.
const ContestCase kCabContests[] = {
    {kSS, kCW, 0},     {kARRLDX, kSSB, 1}, {kCQWW, kCW, 3},    {kCQWW, kRTTY, 0, true}, {kCQWW, kNoMode, 0, true},  {kWPX, kNoMode, 4},
    {kIARU, kCW, 2},   {kARRL10, kNoMode, 10}, {kARRL160, kCW, 0}, {kCQ160, kSSB, 5}, {kFD, kNoMode, 9},
    {kCQP, kCW, 0},    {kARDXDX, kCW, 0},  {kWAE, kRTTY, 0},   {kVHFQSO, kNoMode, 8}, {kAA, kCW, 0},
    {kNAQP, kCW, 0},   {kYODX, kNoMode, 0}, {kSPRINT, kSSB, 0}, {kSAC, kCW, 0},     {kJADX, kCW, 0},
    {kIOTA, kNoMode, 0}, {kSTEWP, kCW, 0}, {kHELV, kCW, 0},    {kWAG, kCW, 0},     {kARI, kNoMode, 0},
    {kRAC, kNoMode, 4},
};

bool Cab2Writes(ContestId c) {
  switch (c) {
    case kSS: case kARRLDX: case kCQWW: case kWPX: case kIARU: case kARRL10: case kARRL160: case kCQ160:
    case kCQP: case kARDXDX: case kVHFQSO: case kNAQP: case kSPRINT: case kSTEWP:
      return true;
    default:
      return false;
  }
}

}  // namespace

TEST(CabRoundTrip, EveryContestBothVersions) {
  TempDir dir;
  unsigned seed = 1;
  for (const ContestCase& c : kCabContests) {
    for (int version : {2, 3}) {
      if (version == 2 && !Cab2Writes(c.contest)) continue;
      SCOPED_TRACE("contest " + std::to_string(c.contest) + " version " + std::to_string(version));
      // The 2.0 writer's contest name needs the header's mode.
      const ModeNumber mode = version == 2 && c.mode == kNoMode ? ModeNumber{kCW} : c.mode;
      std::vector<QsoRecord> records = Generate(c.contest, version, seed++, 40);
      if (c.allRtty)
        for (QsoRecord& q : records) q.mode = kRTTY, q.modeName[0] = '\0';
      const ModeNumber nameMode = c.allRtty ? ModeNumber{kRTTY} : mode;
      const LogHeader h = Station(c.contest, mode, c.category);
      const std::string path = dir / ("log" + std::to_string(seed) + (version == 2 ? ".cab" : ".cbr"));
      if (version == 2) WriteLog<CabFile>(path, h, records);
      else WriteLog<Cab3File>(path, h, records);
      const ReadBack back = ReadLog(path);
      EXPECT_EQ(back.header.contest, c.contest);
      EXPECT_STREQ(back.header.call, "K1ABC");
      ASSERT_EQ(back.records.size(), records.size()) << ReadFile(path);
      for (std::size_t i = 0; i < records.size(); ++i) {
        ExpectCarried(c.contest, nameMode, version, records[i], back.records[i]);
        if (version == 3 && (c.category == kMultiTwo || c.category == kMultiMulti)) {
          EXPECT_EQ(records[i].ctDigit, back.records[i].ctDigit);
        }
      }
      if (version == 3) {
        // What was read, written again: the same file.
        const std::string again = path + ".again.cbr";
        WriteLog<Cab3File>(again, back.header, back.records);
        EXPECT_EQ(ReadFile(again), ReadFile(path));
      }
    }
  }
}

// LoTW's own library over the 3.0 files: the sample log, and generated logs
// of every contest whose name LoTW knows, in each of its modes. Every QSO
// line passes its band, mode, date, time and call checks; the contest is
// known and the station call is the log's.
TEST(CabLotw, SampleLogAndEveryContestLotwKnows) {
  LotwAvailableOrSkip();
  TempDir dir;
  {
    testutil::CopySampleLog(dir);
    const testutil::RunResult run = testutil::RunTarvune(dir, {"sample-cqww.bin", "sample.cbr"});
    ASSERT_EQ(run.status, 0) << run.output;
    const LotwResult r = LotwValidate(LotwKind::kCabrillo, dir / "sample.cbr");
    ASSERT_TRUE(r.ran) << r.error;
    EXPECT_EQ(r.contest, "CQ-WW-CW");
    EXPECT_TRUE(r.contestKnown);
    EXPECT_EQ(r.stationCalls, std::vector<std::string>{"K1XM"});
    EXPECT_EQ(r.read, 25);
    EXPECT_EQ(r.accepted, 25) << r.Rejections();
  }
  struct Known {
    ContestId contest;
    ModeNumber mode;
    uint8_t category;
  };
  const Known known[] = {
      {kSS, kCW, 0},       {kSS, kSSB, 0},      {kARRLDX, kCW, 0},  {kARDXDX, kSSB, 0}, {kCQWW, kCW, 3},
      {kCQWW, kSSB, 0},    {kCQWW, kRTTY, 0},   {kWPX, kCW, 0},     {kWPX, kSSB, 4},    {kWPX, kRTTY, 0},
      {kIARU, kNoMode, 2}, {kARRL10, kNoMode, 0}, {kARRL160, kCW, 0}, {kCQ160, kCW, 0},   {kCQ160, kSSB, 0},
      {kWAE, kCW, 0},      {kWAE, kRTTY, 0},    {kVHFQSO, kNoMode, 8}, {kNAQP, kCW, 0}, {kNAQP, kRTTY, 0},
      {kSPRINT, kCW, 0},   {kSPRINT, kSSB, 0},  {kSAC, kCW, 0},     {kJADX, kSSB, 0},   {kIOTA, kNoMode, 0},
      {kSTEWP, kCW, 0},    {kHELV, kCW, 0},     {kARI, kNoMode, 0},
  };
  unsigned seed = 1000;
  for (const Known& k : known) {
    SCOPED_TRACE("contest " + std::to_string(k.contest) + " mode " + std::to_string(k.mode));
    std::vector<QsoRecord> records;
    for (QsoRecord& q : Generate(k.contest, 3, seed++, 30)) {
      // LoTW reads kHz only on the classic short-wave bands.
      if (!IsClassicBand(q.band)) continue;
      if (k.mode != kNoMode) q.mode = k.mode, q.modeName[0] = '\0';
      records.push_back(q);
    }
    const std::string path = dir / ("c" + std::to_string(seed) + ".cbr");
    WriteLog<Cab3File>(path, Station(k.contest, k.mode, k.category), records);
    // X-QSO lines are not for LoTW: it passes over them.
    int scored = 0;
    for (const QsoRecord& q : records) scored += q.unscored ? 0 : 1;
    const LotwResult r = LotwValidate(LotwKind::kCabrillo, path);
    ASSERT_TRUE(r.ran) << r.error;
    EXPECT_TRUE(r.contestKnown) << r.contest;
    EXPECT_EQ(r.stationCalls, std::vector<std::string>{"K1ABC"});
    EXPECT_EQ(r.read, scored);
    EXPECT_EQ(r.accepted, scored) << r.Rejections();
  }
}
