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
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formats/adif/adif_fields.h"
#include "formats/adif/adif_file.h"
#include "formats/text/arrl_file.h"
#include "formats/cabrillo/cab3_file.h"
#include "formats/cabrillo/cab_file.h"
#include "formats/cabrillo/cab_reader.h"
#include "formats/cabrillo/cab_template.h"
#include "formats/ct/ct8_file.h"
#include "formats/tr/tr_file.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contest_names.h"
#include "logfile/contests.h"
#include "logfile/log_file.h"
#include "seeded_draw.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace tarvune;
using testutil::TempDir;

namespace {

using testutil::CallSign;
using testutil::kDigits;
using testutil::kLetters;
using testutil::kLettersAndDigits;
using testutil::Random;
using testutil::Uniform;
using testutil::Word;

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

template <class Int>
Field Number(const char* name, Int QsoValues::*member, int lo, int hi) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = static_cast<Int>(Uniform(r, lo, hi)); },
          [=](const QsoRecord& q) { return std::to_string(q.*member); }};
}
Field Small(const char* name, uint8_t QsoValues::*member, int lo, int hi) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = static_cast<uint8_t>(Uniform(r, lo, hi)); },
          [=](const QsoRecord& q) { return std::to_string(q.*member); }};
}
Field Letter(const char* name, uint8_t QsoValues::*member, const std::string& letters) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = static_cast<uint8_t>(Word(r, letters, 1, 1)[0]); },
          [=](const QsoRecord& q) { return std::string(1, static_cast<char>(q.*member)); }};
}
// A text field: a word that starts with a letter (readers tell numbers from
// words by the first character), of lo to hi characters.
template <std::size_t N>
Field Words(const char* name, char (QsoValues::*member)[N], int lo, int hi) {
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
  bool refusesSomeBands;            // the writer has no code for some bands drawn
  std::function<std::vector<Field>(ContestId)> fields;
  std::function<std::unique_ptr<LogFile>()> makeReader = {};  // when another class reads the files back
  ModeNumber headerMode = kNoMode;  // the log's mode
};

std::unique_ptr<LogFile> MakeCabReader() { return std::make_unique<CabReader>(); }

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

// A field drawn for three records in four, left as the cleared record has
// it (its "none") in the others.
Field Maybe(const Field& f) {
  return {f.name, [draw = f.draw](QsoRecord& q, Random& r) { if (Uniform(r, 0, 3) != 0) draw(q, r); }, f.show};
}

// An exchange of mostly a few characters, now and then up to hi; the first
// character from first.
Field Exchange(const std::string& first, int hi) {
  return {"exchange",
          [=](QsoRecord& q, Random& r) {
            const int n = Uniform(r, 0, 7) != 0 ? Uniform(r, 1, 8) : Uniform(r, 9, hi);
            CopyText(q.exchange, sizeof q.exchange, (Word(r, first, 1, 1) + Word(r, kLettersAndDigits, n - 1, n - 1)).c_str());
          },
          [](const QsoRecord& q) { return Text(q.exchange, sizeof q.exchange); }};
}

// IARU: the ITU zone, or the society a headquarters station sends.
Field ItuOrSociety(const Field& society) {
  return {"ituOrSociety", [=](QsoRecord& q, Random& r) { (Uniform(r, 0, 1) != 0 ? kItuZone : society).draw(q, r); },
          [](const QsoRecord& q) { return std::to_string(q.ituZone) + "/" + Text(q.exchange, sizeof q.exchange); }};
}

// The modes and submodes ADIF writes (not the spellings it only reads), as
// its enumeration tables list them.
struct AdifModes {
  std::vector<std::string> modes;
  std::vector<std::vector<std::string>> submodes;  // per mode
};
const AdifModes& AdifModeTable() {
  static const AdifModes table = [] {
    AdifModes t;
    for (const auto& row : testutil::AdifTableRows("mode.tsv")) {
      if (row.back() == "true") continue;
      t.modes.push_back(row[0]);
      t.submodes.emplace_back();
    }
    for (const auto& row : testutil::AdifTableRows("submode.tsv")) {
      if (row.back() == "true") continue;
      for (std::size_t m = 0; m < t.modes.size(); ++m)
        if (t.modes[m] == row[1]) t.submodes[m].push_back(row[0]);
    }
    return t;
  }();
  return table;
}

// The mode as ADIF has it: the classic mode alone (which ADIF writes by its
// name), or a mode of the enumeration with one of its submodes or none, the
// classic mode being the one a reader gives it. Shown as ADIF names it.
const Field kAdifMode{
    "adifMode",
    [](QsoRecord& q, Random& r) {
      if (Uniform(r, 0, 3) == 0) return;
      const AdifModes& t = AdifModeTable();
      const std::size_t m = static_cast<std::size_t>(Uniform(r, 0, static_cast<int>(t.modes.size()) - 1));
      q.SetModeName(t.modes[m].c_str(), static_cast<int>(t.modes[m].size()));
      if (!t.submodes[m].empty() && Uniform(r, 0, 2) != 0) {
        const std::string& sub = t.submodes[m][static_cast<std::size_t>(Uniform(r, 0, static_cast<int>(t.submodes[m].size()) - 1))];
        q.SetSubmode(sub.c_str(), static_cast<int>(sub.size()));
      }
      q.mode = ClassicModeOf(t.modes[m], Text(q.submode, sizeof q.submode));
    },
    [](const QsoRecord& q) {
      const AdifModePair classic = AdifModeForClassic(q.mode);
      return (q.modeName[0] != '\0' ? Text(q.modeName, sizeof q.modeName) : std::string(classic.mode)) + "/" +
             (q.submode[0] != '\0' ? Text(q.submode, sizeof q.submode) : std::string(classic.submode));
    }};
const Field kStationCall{"stationCall",
                         [](QsoRecord& q, Random& r) {
                           const std::string call = CallSign(r);
                           q.SetStationCall(call.c_str(), static_cast<int>(call.size()));
                         },
                         [](const QsoRecord& q) { return Text(q.stationCall, sizeof q.stationCall); }};
// An end within a day of the start (ADIF gives the end's time of day only).
const Field kTimeOff{"timeOff",
                     [](QsoRecord& q, Random& r) {
                       const int64_t off = int64_t{q.timeOn} + Uniform(r, 0, 86399);
                       if (off <= int64_t{UINT32_MAX}) q.timeOff = static_cast<uint32_t>(off);
                     },
                     [](const QsoRecord& q) { return std::to_string(q.timeOff); }};
// A frequency in the band, in whole kilohertz (ADIF writes three decimals
// of the megahertz); any for the bands without limits, none without a band
// (a reader takes the band from the frequency).
const Field kFrequency{"frequency",
                       [](QsoRecord& q, Random& r) {
                         if (q.band == 0 || q.band > kBandCountAll) return;
                         const BandInfo& b = kBandInfo[q.band];
                         const uint32_t lo = b.highest != 0 ? (b.lowest + 9) / 10 : 1, hi = b.highest != 0 ? b.highest / 10 : 500000;
                         q.frequency = 10 * std::uniform_int_distribution<uint32_t>(lo, hi)(r);
                       },
                       [](const QsoRecord& q) { return std::to_string(q.frequency); }};
Field Character(const char* name, char QsoValues::*member, const std::string& letters) {
  return {name, [=](QsoRecord& q, Random& r) { q.*member = Word(r, letters, 1, 1)[0]; },
          [=](const QsoRecord& q) { return std::string(1, q.*member); }};
}

// ADIF: the general fields of every record, and the contest's exchange in
// the fields its writer puts it. Where that is QTH or STATE (by the
// station's country for some contests), the record's own QTH or STATE is
// not written, and SS, FD and GRIDLOC have no reports.
std::vector<Field> AdifFields(ContestId contest) {
  std::vector<Field> fields{kAdifMode,
                            Maybe(kStationCall),
                            Maybe(kTimeOff),
                            Maybe(kFrequency),
                            Maybe(Number("txPower", &QsoRecord::txPower, 1, 1500)),
                            Maybe(Character("qslSent", &QsoRecord::qslSent, "YNRIV")),
                            Maybe(Character("qslRcvd", &QsoRecord::qslRcvd, "YNRIV")),
                            Maybe(Words("name", &QsoRecord::name, 2, 15)),
                            Maybe(kCqZone)};
  auto add = [&](std::initializer_list<Field> more) { fields.insert(fields.end(), more); };
  if (contest != kSS && contest != kFD && contest != kGRIDLOC) add({Maybe(kRstSent), Maybe(kRstRcvd)});
  const Field exchange = Exchange(kLetters, 399);
  bool qth = true, state = true, itu = true;
  switch (contest) {
    case kSS:
      add({Number("serialSent", &QsoRecord::serialSent, 1, 9999), Maybe(kSerial), Maybe(kSsPrecedence),
           Maybe(kSsCheck), Maybe(kSection)});
      break;
    case kWPX: add({Maybe(kSerial)}); break;
    case kIARU:
      add({ItuOrSociety(exchange)});
      itu = false;
      break;
    case kARRL10:
      // A state, or the serial of a station outside the USA and Canada.
      add({Exchange(kLettersAndDigits, 399)});
      state = false;
      break;
    case kARRL160: case kCQ160: case kARDXDX: case kNAQP:
      add({exchange});
      qth = state = false;
      break;
    case kFD:
      add({kFdTransmitters, Maybe(kFdClass), Maybe(kSection)});
      break;
    case kCQP: case kSPRINT: case kINTSPR: add({Maybe(kSerial), exchange}); qth = false; break;
    case kDXPED: case kYODX: case kKCJ: add({exchange}); qth = false; break;
    case kARCI: add({Maybe(Number("arci", &QsoRecord::arciNumber, 1, 32767)), exchange}); qth = false; break;
    case kARRLDX: case kWAE: case kSAC: case kVHFQSO: case kTOEC: case kSTEWP: case kGRIDLOC: case kJADX:
      add({exchange});
      break;
    case kIOTA: add({Maybe(kSerial), exchange}); break;
    case kHELV: case kWAG: case kARI: case kRAC: add({Maybe(kSerial)}); break;
    case kAA: add({Maybe(Small("age", &QsoRecord::age, 10, 99))}); break;
    case k1010: add({Maybe(Number("tenTen", &QsoRecord::tenTenNumber, 1, 32767))}); break;
    case kQSO:
      // Each QSO's own contest; the two sides of the ARRL DX contest share
      // its CONTEST_ID, which reads as ARRLDX.
      add({Maybe(Field{"contest",
                       [](QsoRecord& q, Random& r) {
                         do q.contest = static_cast<ContestId>(Uniform(r, 1, kContestCount));
                         while (q.contest == kARDXDX);
                       },
                       [](const QsoRecord& q) { return std::to_string(q.contest); }}),
           Maybe(exchange)});
      break;
    default: break;  // CQWW: the CQ zone, a general field
  }
  if (qth) add({Maybe(Words("qth", &QsoRecord::qth, 2, 30))});
  if (state) add({Maybe(Words("state", &QsoRecord::state, 2, 3))});
  if (itu) add({Maybe(kItuZone)});
  return fields;
}

// A Cabrillo mode: a classic one, or (3.0) a mode only named, as ADIF
// names them, which Cabrillo writes DG and reads back as DATA. AM and
// digital voice are written PH, which reads back as SSB: not drawn.
Field CabMode(int version) {
  return {"cabMode",
          [=](QsoRecord& q, Random& r) {
            if (version < 3 || Uniform(r, 0, 3) != 0) return;
            const std::vector<std::string>& modes = AdifModeTable().modes;
            QsoRecord named;
            do {
              named.Clear();
              const std::string& m = modes[static_cast<std::size_t>(Uniform(r, 0, static_cast<int>(modes.size()) - 1))];
              named.SetModeName(m.c_str(), static_cast<int>(m.size()));
              named.mode = ClassicModeOf(m, "");
            } while (CabModeCode(named) == "PH" && named.mode != kSSB);
            std::memcpy(q.modeName, named.modeName, sizeof q.modeName);
            q.mode = named.mode;
          },
          [](const QsoRecord& q) { return std::string(CabModeCode(q)); }};
}

// The frequency column: whole kilohertz on the bands below 30 MHz (3.0;
// 160 to 10 m in 2.0), else the band's code. The band's edge itself
// ("14000") means "not known": not drawn.
Field CabFrequency(int version) {
  auto carried = [=](BandNumber b) {
    return b >= 1 && b <= kBandCountAll && kBandInfo[b].highest != 0 &&
           (version >= 3 ? kBandInfo[b].highest <= 300000 : b < 10);
  };
  return {"frequency",
          [=](QsoRecord& q, Random& r) {
            if (!carried(q.band)) return;
            const BandInfo& b = kBandInfo[q.band];
            uint32_t f = 10 * std::uniform_int_distribution<uint32_t>((b.lowest + 9) / 10, b.highest / 10)(r);
            if (std::to_string(f / 10) == b.cabrilloCode) f += 10;
            q.frequency = f;
          },
          [=](const QsoRecord& q) { return carried(q.band) ? std::to_string(q.frequency) : std::string("-"); }};
}

// The generic layout's sent word: the sent serial, or a text a log gave.
const Field kSerialOrText{"serialOrText",
                          [](QsoRecord& q, Random& r) {
                            if (Uniform(r, 0, 1) != 0) q.serialSent = static_cast<int32_t>(Uniform(r, 1, 9999));
                            else CopyText(q.sentExchange, sizeof q.sentExchange, Word(r, kLetters, 1, 6).c_str());
                          },
                          [](const QsoRecord& q) {
                            return std::to_string(q.serialSent) + "/" + Text(q.sentExchange, sizeof q.sentExchange);
                          }};

// Cabrillo: the columns of the contest's layout (formats/cabrillo/cab_template.h)
// for the version and the mode the contest's name says, the frequency, the
// mode code and (3.0) lines marked X-QSO. What the 2.0 writer leaves out:
// the sent serial (it numbers the QSOs), the power, X-QSO.
std::vector<Field> CabFields(ContestId contest, int version, ModeNumber nameMode) {
  std::vector<Field> fields{CabMode(version), Maybe(CabFrequency(version))};
  if (version >= 3) fields.push_back(Maybe(Small("unscored", &QsoRecord::unscored, 1, 1)));
  const CabTemplate& layout = CabTemplateFor(contest, nameMode, version);
  for (std::size_t i = 0; i < layout.columnCount; ++i) {
    const CabColumn& c = layout.columns[i];
    switch (c.sent) {
      case CabSent::kReport: fields.push_back(kRstSent); break;
      case CabSent::kSerial:
      case CabSent::kStateOrSerial:  // the log names no state of its own
        if (version >= 3) fields.push_back(Number("serialSent", &QsoRecord::serialSent, 1, 9999));
        break;
      case CabSent::kPower:
        if (version >= 3) fields.push_back(Maybe(Number("txPower", &QsoRecord::txPower, 1, 1500)));
        break;
      case CabSent::kSerialOrText: fields.push_back(kSerialOrText); break;
      default: break;  // the log's own values, from its header
    }
    switch (c.rcvd) {
      case CabRcvd::kReport: fields.push_back(kRstRcvd); break;
      case CabRcvd::kCqZone: fields.push_back(Maybe(kCqZone)); break;
      case CabRcvd::kItuZone: fields.push_back(ItuOrSociety(Words("exchange", &QsoRecord::exchange, 2, 6))); break;
      case CabRcvd::kSerial: fields.push_back(Maybe(kSerial)); break;
      case CabRcvd::kSection: fields.push_back(kSection); break;
      case CabRcvd::kState: fields.push_back(Maybe(Words("state", &QsoRecord::state, 2, 3))); break;
      case CabRcvd::kPrecedence: fields.push_back(kSsPrecedence); break;
      case CabRcvd::kCheck: fields.push_back(kSsCheck); break;
      case CabRcvd::kName: fields.push_back(kName); break;
      case CabRcvd::kFdClass: fields.push_back(kFdTransmitters), fields.push_back(kFdClass); break;
      case CabRcvd::kExchange: fields.push_back(Words("exchange", &QsoRecord::exchange, 1, 8)); break;
    }
  }
  return fields;
}

const std::vector<ModeNumber> kAllModes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

const Layout kLayouts[] = {
    {"CT 8", "bin", [] { return std::unique_ptr<LogFile>(std::make_unique<Ct8File>()); }, false, Range(0, 36),
     kAllModes, kAllModes, 2105, true, true, Ct8Fields},
    {"TR listing", "dat", [] { return std::unique_ptr<LogFile>(std::make_unique<TrFile>()); }, false, Range(0, 36),
     kAllModes, {0, 1, 2, 5}, 2080, false, true, TrFields},
    {"ARRL text log", "log", [] { return std::unique_ptr<LogFile>(std::make_unique<ArrlFile>()); }, true, Range(0, 36),
     kAllModes, {0, 1, 2, 5}, 2105, false, true, ArrlFields},
    {"ADIF", "adi", [] { return std::unique_ptr<LogFile>(std::make_unique<AdifFile>()); }, true, Range(0, 36),
     kAllModes, kAllModes, 2105, true, false, AdifFields},
    // Cabrillo: AM is written PH and reads back as SSB, TOR to GTOR as DG
    // (no mode number): AM is not drawn. A 3.0 log's contest name takes its
    // mode from the QSOs, or from the header (an RTTY log of CQ WW has a
    // column more); the 2.0 writer names it by the header's mode.
    {"Cabrillo 3.0", "cbr", [] { return std::unique_ptr<LogFile>(std::make_unique<Cab3File>()); }, false,
     Range(0, 36), {0, 1, 2, 3, 5, 6, 7, 8, 9}, {1, 2, 3, 5}, 2105, false, true,
     [](ContestId c) { return CabFields(c, 3, kCW); }, MakeCabReader},
    {"Cabrillo 3.0 RTTY log", "cbr", [] { return std::unique_ptr<LogFile>(std::make_unique<Cab3File>()); }, false,
     Range(0, 36), {0, 1, 2, 3, 5, 6, 7, 8, 9}, {1, 2, 3, 5}, 2105, false, true,
     [](ContestId c) { return CabFields(c, 3, kRTTY); }, MakeCabReader, kRTTY},
    {"Cabrillo 2.0", "cab", [] { return std::unique_ptr<LogFile>(std::make_unique<CabFile>()); }, false,
     Range(0, 36), {0, 1, 2, 3, 5, 6, 7, 8, 9}, {1, 2, 3, 5}, 2105, false, true,
     [](ContestId c) { return CabFields(c, 2, kCW); }, MakeCabReader, kCW},
};

constexpr int kRecordsPerContest = 100;

const char* const kCountryList =
    "United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:\n"
    "    AA,K,N,W;\n"
    "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n"
    "    VA,VE,VO,VY;\n"
    "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n"
    "    KH6,KH7;\n"
    "Alaska:                   01:  01:  NA:   61.40:   148.87:     8.0:  KL:\n"
    "    KL;\n";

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
  // Writers that put the exchange where the station's country says find
  // the USA, Canada, Hawaii and Alaska in the working directory's list.
  TempDir home;
  testutil::WriteFile(home / "cty.dat", kCountryList);
  testutil::InDirectory inHome(home.path());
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
      h.mode = layout.headerMode;
      CopyText(h.call, "K1ABC");
      CopyText(h.grid, "FN31");  // a VHF party's 2.0 lines send it
      if (!out->WriteHeader(h)) continue;  // a contest the format cannot hold at all
      ++contestsWritten;

      const std::vector<Field> fields = layout.fields(contest);
      Random random(seed);
      std::vector<std::string> accepted;
      for (int i = 0; i < kRecordsPerContest; ++i) {
        const QsoRecord q = Draw(random, layout, contest, fields, i == 0);
        if (out->WriteQso(q)) {
          // ADIF gives every record the station's call: the log's where the
          // record has none.
          QsoRecord shown = q;
          if (std::string_view(layout.extension) == "adi" && shown.stationCall[0] == '\0')
            shown.SetStationCall(h.call, static_cast<int>(std::strlen(h.call)));
          accepted.push_back(Show(shown, layout, fields));
        } else {
          ++refusedCount;
          EXPECT_NE(i, 0) << "refused: " << Show(q, layout, fields);
        }
      }
      out->Close();
      ASSERT_FALSE(out->WriteFailed());
      acceptedCount += accepted.size();

      std::unique_ptr<LogFile> in = layout.makeReader ? layout.makeReader() : layout.make();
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
    // Enough records come through to judge; the bands a layout has no code
    // for (those past the classic thirty, for the older formats) are refused.
    EXPECT_GE(acceptedCount, 10u * static_cast<std::size_t>(contestsWritten)) << layout.name;
    if (layout.refusesSomeBands) {
      EXPECT_GT(refusedCount, 0u) << layout.name;
    }
  }
}

namespace {

// A record of an ADIF log as today's loggers write them: the fields a QSO
// needs, then any number of others in any order: names of ADIF, APP_ and
// USERDEF ones, values of any length with line breaks, '<', UTF-8 text,
// reports as text and numbers as written, CONTEST_ID of any name.
QsoRecord DrawAdifRecord(Random& random) {
  static const char* const kNames[] = {"NAME",  "QTH",      "COMMENT", "NOTES",          "RST_SENT", "RST_RCVD",
                                       "STX",   "SRX",      "STATE",   "GRIDSQUARE",     "MY_GRIDSQUARE", "TX_PWR",
                                       "FREQ",  "BAND",     "SUBMODE", "STATION_CALLSIGN", "OPERATOR", "CONTEST_ID",
                                       "DXCC",  "APP_LOG4OM_X", "USERDEF1", "APP_N1MM_EXCHANGE1", "SRX_STRING", "CQZ"};
  static const char* const kValues[] = {"+03", "-07", "+00", "59+20", "57A", "54554", "045", "EN34QU65", "14.0257",
                                        "ALL-ASIAN-DX-CW", "DX", "POTA K-8269", "a<b>c", "J\xC3\xB6rg \xE2\x82\xAC", "14.025",
                                        "line one\r\nline two\r\n", "", "20m", "USB", "K1ABC"};
  QsoRecord q;
  q.Clear();
  q.fields.Add("CALL", CallSign(random));
  q.fields.Add("QSO_DATE", "2024" + std::to_string(10 + Uniform(random, 0, 2)) + std::to_string(10 + Uniform(random, 0, 18)), Uniform(random, 0, 1) ? "D" : "");
  q.fields.Add("TIME_ON", Uniform(random, 0, 1) ? "1234" : "123456");
  q.fields.Add("MODE", Uniform(random, 0, 1) ? "CW" : "FT8");
  const int count = Uniform(random, 0, 12);
  bool band = false, freq = false;
  for (int i = 0; i < count; ++i) {
    std::string name = kNames[Uniform(random, 0, static_cast<int>(std::size(kNames)) - 1)];
    std::string value = kValues[Uniform(random, 0, static_cast<int>(std::size(kValues)) - 1)];
    if (name == "BAND") {
      if (band) continue;
      band = true;
      value = "20m";
    }
    if (name == "FREQ") {
      freq = true;
      value = "14.0257";
    }
    if (name == "SUBMODE" && value == "USB") value = "FT4";
    if (Uniform(random, 0, 9) == 0) value = std::string(static_cast<std::size_t>(Uniform(random, 5000, 20000)), 'n');
    if (Uniform(random, 0, 3) == 0)
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    q.fields.Add(name, value, Uniform(random, 0, 5) == 0 ? "S" : "");
  }
  // BAND beside FREQ, as an ADIF output writes it.
  if (freq && !band) q.fields.Add("BAND", "20m");
  return q;
}

}  // namespace

// ADIF to ADIF is identity on the fields: records written from their fields
// read back with the same fields (names, types, values, order), and the file
// written again from what was read is the same file.
TEST(RoundTrip, AdifRecordsKeepTheirFields) {
  for (unsigned seed = 2000; seed < 2020; ++seed) {
    SCOPED_TRACE(seed);
    Random random(seed);
    TempDir dir;
    std::vector<QsoRecord> written;
    for (int i = 0; i < 30; ++i) written.push_back(DrawAdifRecord(random));
    LogHeader h{};
    h.adifFields.Add("USERDEF1", "SWEATERS,{R,G,B}", "E");
    h.adifFields.Add("APP_LOG4OM_SETUP", "home\r\nbase");
    const std::string first = dir / "a.adi", second = dir / "b.adi";
    {
      AdifFile out;
      ASSERT_EQ(out.Open(first.c_str(), kOutputMode), 1);
      ASSERT_EQ(out.WriteHeader(h), 1);
      for (const QsoRecord& q : written) out.WriteQso(q);
      out.Close();
    }
    AdifFile in;
    ASSERT_EQ(in.Open(first.c_str(), kInputMode), 1);
    EXPECT_EQ(in.header.adifFields.Value("USERDEF1"), "SWEATERS,{R,G,B}");
    EXPECT_EQ(in.header.adifFields.Value("APP_LOG4OM_SETUP"), "home\r\nbase");
    AdifFile again;
    ASSERT_EQ(again.Open(second.c_str(), kOutputMode), 1);
    ASSERT_EQ(again.WriteHeader(in.header), 1);
    QsoRecord back;
    for (std::size_t i = 0; i < written.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(in.ReadQso(back), 1);
      auto text = [](const FieldList& l) {
        std::string t;
        for (const FieldList::Field f : l) t += "<" + std::string(f.name) + ":" + std::string(f.type) + ">" + std::string(f.value.substr(0, 40));
        return t;
      };
      ASSERT_TRUE(back.fields == written[i].fields) << text(back.fields) << "\n" << text(written[i].fields);
      again.WriteQso(back);
    }
    in.ReadQso(back);
    EXPECT_TRUE(in.AtEnd());
    again.Close();
    EXPECT_EQ(testutil::ReadFile(second), testutil::ReadFile(first));
  }
}

// Cabrillo 3.0 to Cabrillo 3.0 is identity on data: seeded logs of every
// contest the layouts know, one they do not and one that names none, each
// column a random text of the shape its reader takes (serials and zones
// with leading zeros, words of letters and digits), unknown and repeated
// tags, X-QSO lines and a transmitter column, come back with the same tags
// (CREATED-BY aside) and the same fields in every record; written again,
// the same bytes.
namespace {

std::string CabColumnText(Random& random, CabRcvd kind) {
  switch (kind) {
    case CabRcvd::kReport: return std::to_string(Uniform(random, 1, 5)) + std::to_string(Uniform(random, 1, 9)) +
                                  (Uniform(random, 0, 1) ? std::to_string(Uniform(random, 1, 9)) : "");
    case CabRcvd::kCqZone:
    case CabRcvd::kCheck: return Word(random, "0123456789", 1, 2);
    case CabRcvd::kSerial: return Word(random, "0123456789", 1, 4);
    case CabRcvd::kFdClass: return Word(random, "123456789", 1, 1) + Word(random, "ABCDEF", 1, 1);
    case CabRcvd::kPrecedence: return Word(random, "QABUMS", 1, 1);
    default: return Word(random, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-/", 1, 6);
  }
}

struct CabSeededLog {
  std::string text;
  std::string contest;
};

CabSeededLog CabSeeded(Random& random, const std::string& contest, const CabTemplate& layout, bool generic) {
  std::string s = "START-OF-LOG: 3.0\r\nCREATED-BY: Seeded 1.0\r\n";
  if (!contest.empty()) s += "CONTEST: " + contest + "\r\n";
  s += "CALLSIGN: K1ABC\r\nCATEGORY-OPERATOR: MULTI-OP\r\nCATEGORY-TRANSMITTER: TWO\r\n";
  for (int i = Uniform(random, 0, 3); i > 0; --i) s += "ADDRESS: " + Word(random, "ABC 123", 1, 20) + "\r\n";
  for (int i = Uniform(random, 0, 3); i > 0; --i) s += "SOAPBOX: " + Word(random, "abc xyz!,.", 1, 60) + "\r\n";
  s += "X-" + Word(random, "ABCDEFGH", 2, 8) + ": " + Word(random, "abc 123", 1, 20) + "\r\n";
  s += "LOCATION: " + Word(random, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 2, 30) + "\r\n";
  const char* const modes[] = {"CW", "PH", "FM", "RY", "DG"};
  const char* const frequencies[] = {"1800", "3525", "7001.5", "14025.50", "21000", "50", "144", "1.2G", "10G", "136"};
  uint32_t minute = 0;
  for (int i = 0; i < 40; ++i) {
    minute += static_cast<uint32_t>(Uniform(random, 0, 90));
    char when[32];
    std::snprintf(when, sizeof when, "2024-03-%02u %02u%02u", 1 + minute / 1440 % 28, minute / 60 % 24, minute % 60);
    s += Uniform(random, 0, 9) == 0 ? "X-QSO: " : "QSO: ";
    s += std::string(frequencies[Uniform(random, 0, 9)]) + " " + modes[Uniform(random, 0, 4)] + " " + when;
    auto side = [&](const std::string& call) {
      s += " " + call;
      if (generic) {
        s += " " + CabColumnText(random, CabRcvd::kReport) + " " + Word(random, "0123456789", 1, 4) + " " +
             CabColumnText(random, CabRcvd::kExchange);
        return;
      }
      for (std::size_t c = 0; c < layout.columnCount; ++c) s += " " + CabColumnText(random, layout.columns[c].rcvd);
    };
    side("K1ABC");
    side(CallSign(random));
    if (Uniform(random, 0, 1)) s += " " + std::to_string(Uniform(random, 0, 1));
    s += "\r\n";
  }
  s += "END-OF-LOG:\r\n";
  return {s, contest};
}

struct CabReadBack {
  std::vector<std::string> tags;
  std::vector<std::string> records;
};

std::string CabFieldText(const FieldList& fields) {
  std::string s;
  for (const FieldList::Field f : fields) s += std::string(f.name) + "=" + std::string(f.value) + "|";
  return s;
}

bool CabReadAll(const std::string& path, CabReadBack& back, LogHeader* header = nullptr) {
  CabReader in;
  if (!in.Open(path.c_str(), kInputMode)) return false;
  for (const FieldList::Field t : in.header.cabrilloTags)
    if (!FieldList::SameName(t.name, "CREATED-BY"))
      back.tags.push_back(std::string(t.name) + "=" + std::string(t.value));
  QsoRecord q;
  while (in.ReadQso(q)) back.records.push_back(CabFieldText(q.fields));
  if (header != nullptr) *header = in.header;
  const bool whole = in.AtEnd();
  in.Close();
  return whole;
}

bool CabWriteAll(const std::string& from, const std::string& to) {
  CabReader in;
  if (!in.Open(from.c_str(), kInputMode)) return false;
  Cab3File out;
  if (!out.Open(to.c_str(), kOutputMode) || !out.WriteHeader(in.header)) return false;
  QsoRecord q;
  bool all = true;
  while (in.ReadQso(q)) all = out.WriteQso(q) && all;
  all = in.AtEnd() && all && out.fieldReport.Empty();
  in.Close();
  out.Close();
  return all && !out.WriteFailed();
}

}  // namespace

TEST(RoundTrip, Cabrillo3ToCabrillo3IsIdentityOnData) {
  struct Case {
    std::string contest;
    ContestId id;
  };
  std::vector<Case> cases;
  for (ContestId contest = 1; contest <= kContestCount; ++contest) {
    const std::string name = ContestName(contest, kCW, 6, NameStyle::kCabrillo);
    if (!name.empty()) cases.push_back({name, contest});
  }
  cases.push_back({"CQ-WW-RTTY", kCQWW});
  cases.push_back({"XX-SEEDED-PARTY", kQSO});
  cases.push_back({"", kNoContest});
  for (const Case& c : cases) {
    const unsigned seed = 15000u + static_cast<unsigned>(c.id) + (c.contest == "CQ-WW-RTTY" ? 100u : 0u);
    SCOPED_TRACE(c.contest + " seed " + std::to_string(seed));
    Random random(seed);
    const ModeNumber nameMode = c.contest.ends_with("RTTY") ? ModeNumber{kRTTY} : ModeNumber{kCW};
    const CabTemplate& layout = CabTemplateFor(c.id, nameMode);
    const CabSeededLog log = CabSeeded(random, c.contest, layout, layout.generic);
    TempDir dir;
    testutil::WriteFile(dir / "in.cbr", log.text);
    CabReadBack first, second;
    ASSERT_TRUE(CabReadAll(dir / "in.cbr", first));
    ASSERT_EQ(first.records.size(), 40u);
    ASSERT_TRUE(CabWriteAll(dir / "in.cbr", dir / "out.cbr"));
    ASSERT_TRUE(CabReadAll(dir / "out.cbr", second));
    EXPECT_EQ(second.tags, first.tags);
    ASSERT_EQ(second.records.size(), first.records.size());
    for (std::size_t i = 0; i < first.records.size(); ++i) EXPECT_EQ(second.records[i], first.records[i]) << i;
    ASSERT_TRUE(CabWriteAll(dir / "out.cbr", dir / "again.cbr"));
    EXPECT_EQ(testutil::ReadFile(dir / "again.cbr"), testutil::ReadFile(dir / "out.cbr"));
  }
}

// Cabrillo to ADIF to Cabrillo gives the log back: the same seeded logs,
// taken through an ADIF file by the program, are written as the same
// Cabrillo file as the one written from the log directly, every header tag
// and QSO column included; and the ADIF holds the columns in ADIF's own
// fields.
TEST(RoundTrip, CabrilloThroughAdifGivesTheLogBack) {
  std::vector<std::pair<std::string, ContestId>> cases;
  for (ContestId contest = 1; contest <= kContestCount; ++contest) {
    const std::string name = ContestName(contest, kCW, 6, NameStyle::kCabrillo);
    if (!name.empty()) cases.emplace_back(name, contest);
  }
  cases.emplace_back("XX-SEEDED-PARTY", kQSO);
  cases.emplace_back("", kNoContest);
  for (const auto& [contest, id] : cases) {
    const unsigned seed = 16000u + static_cast<unsigned>(id);
    SCOPED_TRACE(contest + " seed " + std::to_string(seed));
    Random random(seed);
    const CabTemplate& layout = CabTemplateFor(id, kCW);
    const CabSeededLog log = CabSeeded(random, contest, layout, layout.generic);
    TempDir dir;
    testutil::WriteFile(dir / "in.cbr", log.text);
    const testutil::RunResult direct = testutil::RunTarvune(dir, {"in.cbr", "direct.cbr"});
    ASSERT_EQ(direct.status, 0) << direct.output;
    const testutil::RunResult there = testutil::RunTarvune(dir, {"in.cbr", "mid.adi"});
    ASSERT_EQ(there.status, 0) << there.output;
    const testutil::RunResult back = testutil::RunTarvune(dir, {"mid.adi", "back.cbr"});
    ASSERT_EQ(back.status, 0) << back.output;
    EXPECT_EQ(back.output, direct.output);
    EXPECT_EQ(testutil::ReadFile(dir / "back.cbr"), testutil::ReadFile(dir / "direct.cbr"));
    const std::string adif = testutil::ReadFile(dir / "mid.adi");
    EXPECT_NE(adif.find("<QSO_DATE:8>2024"), std::string::npos);
    EXPECT_NE(adif.find("<STATION_CALLSIGN:5>K1ABC"), std::string::npos);
    EXPECT_NE(adif.find("<APP_TARVUNE_CAB_CATEGORY-TRANSMITTER:3>TWO"), std::string::npos);
  }
}
