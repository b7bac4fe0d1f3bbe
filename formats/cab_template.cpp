#include "formats/cab_template.h"

#include "logfile/text.h"

namespace tarvune {

namespace {

using S = CabSent;
using R = CabRcvd;

constexpr CabColumn Col(S sent, R rcvd, uint8_t width, bool right = false) { return {sent, rcvd, width, right}; }
constexpr CabColumn kRst = Col(S::kReport, R::kReport, 3);

constexpr CabTemplate Report(CabColumn exchange) { return {13, 2, {kRst, exchange, {}, {}}}; }

// The generic line: a report and one word on each side.
constexpr CabTemplate kGeneric{13, 2, {kRst, Col(S::kSerialOrText, R::kExchange, 6), {}, {}}, true};

constexpr CabTemplate kCqww = Report(Col(S::kZone, R::kCqZone, 6));
constexpr CabTemplate kCqwwRtty{
    13, 3, {kRst, Col(S::kZone, R::kCqZone, 2), Col(S::kState, R::kState, 3), {}}};
constexpr CabTemplate kSweepstakes{10,
                                   4,
                                   {Col(S::kSerial, R::kSerial, 4, true), Col(S::kPrecedence, R::kPrecedence, 1),
                                    Col(S::kCheck, R::kCheck, 2), Col(S::kSection, R::kSection, 3)}};
constexpr CabTemplate kFieldDay{
    13, 2, {Col(S::kFdClass, R::kFdClass, 3), Col(S::kSection, R::kSection, 3), {}, {}}};
constexpr CabTemplate kVhf{13, 1, {Col(S::kGrid, R::kExchange, 6), {}, {}, {}}};
constexpr CabTemplate kNaqp{
    10, 2, {Col(S::kName, R::kName, 10), Col(S::kState, R::kExchange, 3), {}, {}}};
constexpr CabTemplate kSprint{10,
                              3,
                              {Col(S::kSerial, R::kSerial, 4, true), Col(S::kName, R::kName, 10),
                               Col(S::kState, R::kExchange, 3), {}}};
constexpr CabTemplate kCaliforniaParty{
    10, 2, {Col(S::kSerial, R::kSerial, 4, true), Col(S::kState, R::kExchange, 4), {}, {}}};
// A report, a serial and a word (an island's reference, a canton).
constexpr CabTemplate kIota{
    13, 3, {kRst, Col(S::kSerial, R::kSerial, 4, true), Col(S::kNone, R::kExchange, 6), {}}};

struct Row {
  ContestId contest;
  CabTemplate layout;
};

constexpr std::array kTemplates{
    Row{kSS, kSweepstakes},
    Row{kARRLDX, Report(Col(S::kSectionOrState, R::kExchange, 6))},  // W/VE: state sent, power received
    Row{kARDXDX, Report(Col(S::kPower, R::kExchange, 6))},           // DX: power sent, state received
    Row{kCQWW, kCqww},
    Row{kWPX, Report(Col(S::kSerial, R::kSerial, 6))},
    Row{kIARU, Report(Col(S::kZone, R::kItuZone, 6))},
    Row{kARRL10, Report(Col(S::kStateOrSerial, R::kExchange, 6))},
    Row{kARRL160, Report(Col(S::kSectionOrState, R::kExchange, 6))},
    Row{kCQ160, Report(Col(S::kStateOrZone, R::kExchange, 6))},
    Row{kFD, kFieldDay},
    Row{kCQP, kCaliforniaParty},
    Row{kWAE, Report(Col(S::kSerial, R::kSerial, 6))},
    Row{kVHFQSO, kVhf},
    Row{kAA, Report(Col(S::kNone, R::kExchange, 6))},  // the age
    Row{kNAQP, kNaqp},
    Row{kSPRINT, kSprint},
    Row{kJADX, Report(Col(S::kZone, R::kExchange, 6))},
    Row{kIOTA, kIota},
    Row{kSTEWP, Report(Col(S::kGrid, R::kExchange, 6))},
    Row{kHELV, kIota},  // report, serial and the canton: LoTW looks for the call in the ninth column
};

}  // namespace

const CabTemplate& CabTemplateFor(ContestId contest, ModeNumber contestMode, int version) {
  if (contest == kCQWW && version >= 3 && contestMode == kRTTY) return kCqwwRtty;
  if (contest == kCQP && version < 3) return kSprint;
  for (const Row& row : kTemplates)
    if (row.contest == contest) return row.layout;
  return kGeneric;
}

bool IsCabPlaceholder(std::string_view value) {
  return !value.empty() && (value == kCabNoValue || (value.front() == '?' && value.back() == '?'));
}

std::string_view CabModeCode(const QsoRecord& q) {
  switch (q.mode) {
    case kCW: return "CW";
    case kSSB:
    case kAM: return "PH";
    case kFM: return "FM";
    case kRTTY: return "RY";
    case kTOR:
    case kPKT:
    case kPACTOR:
    case kGTOR: return "DG";
    default: break;
  }
  const std::string_view name(q.modeName, FieldLength(q.modeName, sizeof q.modeName));
  if (name.empty()) return "";
  if (EqualsNoCase(name, "CW")) return "CW";
  if (EqualsNoCase(name, "SSB") || EqualsNoCase(name, "AM") || EqualsNoCase(name, "DIGITALVOICE")) return "PH";
  if (EqualsNoCase(name, "FM")) return "FM";
  if (EqualsNoCase(name, "RTTY")) return "RY";
  // Every other mode a log names is one of the digital modes (FT8, PSK,
  // MFSK...), all one code in Cabrillo.
  return "DG";
}

bool CabModeForCode(std::string_view code, QsoRecord& q) {
  if (EqualsNoCase(code, "CW")) q.mode = kCW;
  else if (EqualsNoCase(code, "PH")) q.mode = kSSB;
  else if (EqualsNoCase(code, "FM")) q.mode = kFM;
  else if (EqualsNoCase(code, "RY")) q.mode = kRTTY;
  else if (EqualsNoCase(code, "DG")) {
    // Cabrillo does not say which digital mode: the record says DATA, as
    // LoTW reads the code.
    q.mode = kNoMode;
    q.SetModeName("DATA", 4);
  } else {
    return false;
  }
  return true;
}

int16_t CabDefaultReport(std::string_view modeCode) { return modeCode == "PH" || modeCode == "FM" ? 59 : 599; }

namespace {

// Index = BandNumber (classic bands only): what a Cabrillo 2.0 line puts in
// the frequency column when it prints no frequency.
constexpr std::array<std::string_view, kBandCount + 1> kCab2BandTexts{
    "",  "1800", "3500", "7000", "10000", "14000", "18068", "21000", "24890", "28000", "A",
    "76", "B",   "C",    "D",    "9",     "E",     "F",     "G",     "H",     "I",     "J",
    "K", "M",    "N",    "P",    "R",     "",      "",      "",      "L"};

}  // namespace

std::string_view Cab2BandText(BandNumber band) { return band < kCab2BandTexts.size() ? kCab2BandTexts[band] : ""; }

BandNumber BandForCab2Text(std::string_view text) {
  if (text.empty()) return 0;
  for (std::size_t b = 1; b < kCab2BandTexts.size(); ++b)
    if (EqualsNoCase(text, kCab2BandTexts[b])) return static_cast<BandNumber>(b);
  return 0;
}

}  // namespace tarvune
