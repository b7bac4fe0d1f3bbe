// One property over every format that is both read and written: for every
// contest its writer accepts, records drawn from a seeded generator are
// written and read back, and each record the writer accepts comes back
// equal in every field the layout carries. A record the writer cannot hold
// is refused (WriteQso gives 0, the run counts it as skipped), never
// written changed. What a layout does not carry at all (CT logs keep no sent
// report, listings no seconds, ...) is in the README's notes on the formats
// and left out of the layout's field list here.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/adif_file.h"
#include "formats/arrl_file.h"
#include "formats/ct8_file.h"
#include "formats/tr_file.h"
#include "logfile/calendar.h"
#include "logfile/contests.h"
#include "logfile/log_file.h"
#include "test_util.h"

using namespace tarvune;
using testutil::TempDir;

namespace {

using Random = std::mt19937;

int Uniform(Random& random, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

// A word of n characters drawn from the given alphabet.
std::string Word(Random& random, const std::string& alphabet, int lo, int hi) {
  std::string w;
  for (int n = Uniform(random, lo, hi); n > 0; --n) w += alphabet[static_cast<std::size_t>(Uniform(random, 0, static_cast<int>(alphabet.size()) - 1))];
  return w;
}
const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kDigits = "0123456789";
const std::string kLettersAndDigits = kLetters + kDigits;

// A call sign: prefix letters, a digit, suffix letters, maybe a portable part.
std::string CallSign(Random& random) {
  std::string call = Word(random, kLetters, 1, 2) + Word(random, kDigits, 1, 1) + Word(random, kLetters, 1, 3);
  if (Uniform(random, 0, 9) == 0) call += "/" + Word(random, kDigits, 1, 1);
  return call;
}

// A signal report of the mode's kind: three digits for CW, two for phone.
int16_t Report(Random& random, ModeNumber mode) {
  const int readability = Uniform(random, 3, 5), strength = Uniform(random, 1, 9);
  return static_cast<int16_t>(mode == kCW ? readability * 100 + strength * 10 + 9 : readability * 10 + strength);
}

std::string Text(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

// One field a layout carries: how to draw a value for it, and how to show
// it for the comparison.
struct Field {
  const char* name;
  std::function<void(QsoRecord&, Random&)> draw;
  std::function<std::string(const QsoRecord&)> show;
};

Field Number(const char* name, int16_t QsoRecord::*member, int lo, int hi) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = static_cast<int16_t>(Uniform(r, lo, hi)); },
          [=](const QsoRecord& q) { return std::to_string(q.*member); }};
}
Field Small(const char* name, uint8_t QsoRecord::*member, int lo, int hi) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = static_cast<uint8_t>(Uniform(r, lo, hi)); },
          [=](const QsoRecord& q) { return std::to_string(q.*member); }};
}
Field Letter(const char* name, uint8_t QsoRecord::*member, const std::string& letters) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = static_cast<uint8_t>(Word(r, letters, 1, 1)[0]); },
          [=](const QsoRecord& q) { return std::string(1, static_cast<char>(q.*member)); }};
}
// A text field: a word that starts with a letter (readers tell numbers from
// words by the first character), of lo to hi characters.
template <std::size_t N>
Field Words(const char* name, char (QsoRecord::*member)[N], int lo, int hi) {
  return {name,
          [=](QsoRecord& q, Random& r) {
            const std::string w = Word(r, kLetters, 1, 1) + Word(r, kLettersAndDigits, lo - 1, hi - 1);
            CopyText(q.*member, N, w.c_str());
          },
          [=](const QsoRecord& q) { return Text(q.*member, N); }};
}

const Field kRstSent = Field{"rstSent", [](QsoRecord& q, Random& r) { q.rstSent = Report(r, q.mode); },
                             [](const QsoRecord& q) { return std::to_string(q.rstSent); }};
const Field kRstRcvd = Field{"rstRcvd", [](QsoRecord& q, Random& r) { q.rstRcvd = Report(r, q.mode); },
                             [](const QsoRecord& q) { return std::to_string(q.rstRcvd); }};
const Field kSerial = Number("serialRcvd", &QsoRecord::serialRcvd, 1, 9999);
const Field kCqZone = Small("cqZone", &QsoRecord::cqZone, 1, 40);
const Field kItuZone = Small("ituZone", &QsoRecord::ituZone, 1, 90);
const Field kSection = Words("section", &QsoRecord::section, 2, 4);
const Field kExchange5 = Words("exchange", &QsoRecord::exchange, 1, 5);
const Field kName = Words("name", &QsoRecord::name, 2, 9);
const Field kQth = Words("qth", &QsoRecord::qth, 2, 5);
const Field kSsPrecedence = Letter("precedence", &QsoRecord::precedence, "ABQ");
const Field kSsCheck = Small("check", &QsoRecord::check, 0, 99);
const Field kFdTransmitters = Small("precedence", &QsoRecord::precedence, 1, 20);
const Field kFdClass = Letter("check", &QsoRecord::check, "ABCDEF");

// What one format keeps of a record beside its contest's fields.
struct Layout {
  const char* name;
  const char* extension;
  std::function<std::unique_ptr<LogFile>()> make;
  bool needsContestOption;          // the file names no contest: read with -c
  std::vector<BandNumber> bands;    // bands drawn (the writer may refuse some)
  std::vector<ModeNumber> modes;    // modes drawn
  std::vector<ModeNumber> carriedModes;  // modes that come back; others read as none
  int lastYear;                     // years drawn from 1970 to this one
  bool seconds;                     // seconds of the time come back
  std::function<std::vector<Field>(ContestId)> fields;
};

std::vector<BandNumber> Range(int from, int to) {
  std::vector<BandNumber> v;
  for (int b = from; b <= to; ++b) v.push_back(static_cast<BandNumber>(b));
  return v;
}

// CT 8 keeps the received report (as two digits off CW), no sent one.
std::vector<Field> Ct8Fields(ContestId contest) {
  switch (contest) {
    case kSS: return {kSerial, kSsPrecedence, kSsCheck, kSection};
    case kCQWW: return {kRstRcvd, kCqZone};
    case kWPX: return {kRstRcvd, kSerial};
    case kIARU: return {kRstRcvd, kItuZone};
    case kFD: return {kFdTransmitters, kFdClass, kSection};
    case kCQP: return {kSerial, Words("exchange", &QsoRecord::exchange, 1, 8)};
    case kWAE: return {kRstRcvd, Words("exchange", &QsoRecord::exchange, 1, 8), Number("waeCount", &QsoRecord::waeCount, 0, 9999)};
    default: return {kRstRcvd, Words("exchange", &QsoRecord::exchange, 1, 8)};
  }
}

// The listing's columns are as wide as below; wider values push the rest of
// the line along, where the reader no longer finds it.
std::vector<Field> TrFields(ContestId contest) {
  auto exchange = [](int hi) { return Words("exchange", &QsoRecord::exchange, 1, hi); };
  auto name = [](int hi) { return Words("name", &QsoRecord::name, 2, hi); };
  auto qth = [](int hi) { return Words("qth", &QsoRecord::qth, 2, hi); };
  switch (contest) {
    case kSS: return {kSerial, kSsPrecedence, kSsCheck, kSection};
    case kCQWW: return {kRstSent, kRstRcvd, kCqZone};
    case kWPX: return {kRstSent, kRstRcvd, kSerial};
    case kIARU: return {kRstSent, kRstRcvd, kItuZone};
    case kARRL10: case kARRL160: case kCQ160: case kARDXDX: case kKCJ: return {kRstSent, kRstRcvd, exchange(5)};
    case kFD: return {kFdTransmitters, kFdClass, Words("section", &QsoRecord::section, 2, 3)};
    case kCQP: return {Number("serialRcvd", &QsoRecord::serialRcvd, 1, 999), exchange(4)};
    case kDXPED: return {kRstSent, kRstRcvd, name(11), exchange(11)};
    case kAA: return {kRstSent, kRstRcvd, Small("age", &QsoRecord::age, 10, 99)};
    case kNAQP: case kGRIDLOC: return {name(8), exchange(4)};
    case kYODX: return {kRstSent, kRstRcvd, kCqZone, exchange(9)};
    case k1010: return {name(8), Number("tenTen", &QsoRecord::tenTenNumber, 1, 32767), exchange(5)};
    case kSPRINT: return {kSerial, name(10), exchange(5)};
    case kINTSPR: return {kSerial, name(11), exchange(6)};
    case kJADX: return {kRstSent, kRstRcvd, exchange(3)};
    case kARCI: return {kRstSent, kRstRcvd, Number("arci", &QsoRecord::arciNumber, 1, 32767), exchange(6)};
    case kIOTA: return {kRstSent, kRstRcvd, kSerial, exchange(8)};
    case kHELV: return {kRstSent, kRstRcvd, kSerial, qth(3)};
    case kWAG: case kARI: case kRAC: return {kRstSent, kRstRcvd, kSerial, qth(5)};
    default: return {kRstSent, kRstRcvd, exchange(4)};
  }
}

std::vector<Field> ArrlFields(ContestId contest) {
  switch (contest) {
    case kSS: return {kSerial, kSsPrecedence, kSsCheck, kSection};
    case kIARU: return {kRstSent, kRstRcvd, kItuZone};
    case kFD: return {kFdTransmitters, kFdClass, kSection};
    case kVHFQSO: return {Words("exchange", &QsoRecord::exchange, 4, 4)};
    case kNAQP: return {kName, kExchange5};
    case kSPRINT: return {kSerial, kName, kExchange5};
    default: return {kRstSent, kRstRcvd, kExchange5};
  }
}

// ADIF as it reads back today: the reports of the contests that write them.
// The exchange fields of each contest belong here as the reader gives them
// back.
std::vector<Field> AdifFields(ContestId contest) {
  if (contest == kSS || contest == kFD || contest == kGRIDLOC) return {};
  return {kRstSent, kRstRcvd};
}

const std::vector<ModeNumber> kAllModes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

const Layout kLayouts[] = {
    {"CT 8", "bin", [] { return std::unique_ptr<LogFile>(std::make_unique<Ct8File>()); }, false, Range(0, 36),
     kAllModes, kAllModes, 2105, true, Ct8Fields},
    {"TR listing", "dat", [] { return std::unique_ptr<LogFile>(std::make_unique<TrFile>()); }, false, Range(0, 36),
     kAllModes, {0, 1, 2, 5}, 2080, false, TrFields},
    {"ARRL text log", "log", [] { return std::unique_ptr<LogFile>(std::make_unique<ArrlFile>()); }, true, Range(0, 36),
     kAllModes, {0, 1, 2, 5}, 2105, false, ArrlFields},
    {"ADIF", "adi", [] { return std::unique_ptr<LogFile>(std::make_unique<AdifFile>()); }, true, Range(1, 21),
     {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 2105, true, AdifFields},
};

constexpr int kRecordsPerContest = 100;

QsoRecord Draw(Random& random, const Layout& layout, ContestId contest, const std::vector<Field>& fields, bool first) {
  QsoRecord q;
  q.Clear();
  q.SetCallText(CallSign(random).c_str());
  const int64_t from = MakeUtc(1970, 1, 1, 0, 0, 0), to = MakeUtc(layout.lastYear, 12, 31, 23, 59, 0);
  int64_t t = std::uniform_int_distribution<int64_t>(from, to)(random);
  if (!layout.seconds) t -= t % 60;
  q.timeOn = static_cast<uint32_t>(t);
  q.band = layout.bands[static_cast<std::size_t>(Uniform(random, 0, static_cast<int>(layout.bands.size()) - 1))];
  q.mode = layout.modes[static_cast<std::size_t>(Uniform(random, 0, static_cast<int>(layout.modes.size()) - 1))];
  if (first) {
    // A record every writer holds for every contest it accepts: 10 m (2 m
    // in the VHF party) CW in 2024.
    q.band = contest == kVHFQSO ? 12 : 9;
    q.mode = kCW;
    q.timeOn = static_cast<uint32_t>(MakeUtc(2024, 11, 23, 12, 34, 0));
  }
  for (const Field& f : fields) f.draw(q, random);
  return q;
}

// The fields the layout carries, as text to compare.
std::string Show(const QsoRecord& q, const Layout& layout, const std::vector<Field>& fields) {
  bool carried = false;
  for (ModeNumber m : layout.carriedModes) carried = carried || m == q.mode;
  std::string text = "call=" + Text(q.call, sizeof q.call) + " time=" + FormatUtc(q.timeOn, "%Y-%m-%d %H:%M:%S") +
                     " band=" + std::to_string(q.band) + " mode=" + std::to_string(carried ? q.mode : 0);
  for (const Field& f : fields) text += std::string(" ") + f.name + "=" + f.show(q);
  return text;
}

}  // namespace

TEST(RoundTrip, EveryReadAndWrittenFormatGivesBackWhatItAccepts) {
  for (const Layout& layout : kLayouts) {
    int contestsWritten = 0;
    std::size_t acceptedCount = 0, refusedCount = 0;
    for (ContestId contest = 1; contest <= kContestCount; ++contest) {
      const unsigned seed = 14000u + contest;
      SCOPED_TRACE(std::string(layout.name) + " " + std::string(kContests[contest].code) + " seed " +
                   std::to_string(seed));
      TempDir dir;
      const std::string path = dir / (std::string("log.") + layout.extension);
      std::unique_ptr<LogFile> out = layout.make();
      ASSERT_EQ(out->Open(path.c_str(), kOutputMode), 1);
      LogHeader h{};
      h.contest = contest;
      CopyText(h.call, "K1ABC");
      if (!out->WriteHeader(h)) continue;  // a contest the format cannot hold at all
      ++contestsWritten;

      const std::vector<Field> fields = layout.fields(contest);
      Random random(seed);
      std::vector<std::string> accepted;
      for (int i = 0; i < kRecordsPerContest; ++i) {
        const QsoRecord q = Draw(random, layout, contest, fields, i == 0);
        if (out->WriteQso(q)) {
          accepted.push_back(Show(q, layout, fields));
        } else {
          ++refusedCount;
          EXPECT_NE(i, 0) << "refused: " << Show(q, layout, fields);
        }
      }
      out->Close();
      ASSERT_FALSE(out->WriteFailed());
      acceptedCount += accepted.size();

      std::unique_ptr<LogFile> in = layout.make();
      ASSERT_EQ(in->Open(path.c_str(), kInputMode), 1);
      if (layout.needsContestOption) {
        const std::string option = "-c" + std::string(kContests[contest].code) + " ";
        ASSERT_EQ(in->ParseOptions(option.c_str()), 1);
      }
      QsoRecord back;
      for (std::size_t i = 0; i < accepted.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(in->ReadQso(back), 1);
        EXPECT_EQ(Show(back, layout, fields), accepted[i]);
      }
      // Nothing more: the end of the input (where the ADIF reader still
      // hands over a cleared record, which the run does not convert).
      const int more = in->ReadQso(back);
      EXPECT_TRUE(in->AtEnd()) << more << " " << Show(back, layout, fields);
    }
    EXPECT_GT(contestsWritten, 0) << layout.name;
    // Enough records come through to judge; the bands past the classic
    // thirty are refused by every layout that draws them.
    EXPECT_GE(acceptedCount, 10u * static_cast<std::size_t>(contestsWritten)) << layout.name;
    if (layout.bands.back() > kBandCount) {
      EXPECT_GT(refusedCount, 0u) << layout.name;
    }
  }
}
