#include "formats/cabrillo/cab_template.h"

#include "formats/adif/adif_fields.h"

#include "logfile/text.h"

namespace tarvune {

namespace {

using S = CabSent;
using R = CabRcvd;
using F = CabField;

constexpr CabColumn Col(S sent, R rcvd, uint8_t width, F sentField, F rcvdField, bool right = false) {
  return {sent, rcvd, width, right, sentField, rcvdField};
}
constexpr CabColumn kRst = Col(S::kReport, R::kReport, 3, F::kRstSent, F::kRstRcvd);
// A word of the exchange ADIF has no field of its own for.
constexpr CabColumn Words(S sent, R rcvd) { return Col(sent, rcvd, 6, F::kStxString, F::kSrxString); }
constexpr CabColumn Serial(uint8_t width, bool right) { return Col(S::kSerial, R::kSerial, width, F::kStx, F::kSrx, right); }

constexpr CabTemplate Report(CabColumn exchange) { return {13, 2, {kRst, exchange, {}, {}}}; }

// The generic line: a report and one word on each side.
constexpr CabTemplate kGeneric{13, 2, {kRst, Words(S::kSerialOrText, R::kExchange), {}, {}}, true};

constexpr CabColumn kCqZone = Col(S::kZone, R::kCqZone, 6, F::kMyCqZone, F::kCqz);
constexpr CabTemplate kCqww = Report(kCqZone);
// Stations outside W/VE send no state.
constexpr CabTemplate kCqwwRtty{13,
                                3,
                                {kRst, Col(S::kZone, R::kCqZone, 2, F::kMyCqZone, F::kCqz),
                                 Col(S::kState, R::kState, 3, F::kMyState, F::kState), {}},
                                false,
                                0b100};
constexpr CabTemplate kSweepstakes{10,
                                   4,
                                   {Serial(4, true), Col(S::kPrecedence, R::kPrecedence, 1, F::kMyPrecedence, F::kPrecedence),
                                    Col(S::kCheck, R::kCheck, 2, F::kMyCheck, F::kCheck),
                                    Col(S::kSection, R::kSection, 3, F::kMyArrlSect, F::kArrlSect)}};
constexpr CabTemplate kFieldDay{13,
                                2,
                                {Col(S::kFdClass, R::kFdClass, 3, F::kMyClass, F::kClass),
                                 Col(S::kSection, R::kSection, 3, F::kMyArrlSect, F::kArrlSect), {}, {}}};
constexpr CabTemplate kVhf{13, 1, {Col(S::kGrid, R::kExchange, 6, F::kMyGrid, F::kGrid), {}, {}, {}}};
constexpr CabColumn kNameColumn = Col(S::kName, R::kName, 10, F::kMyName, F::kName);
constexpr CabColumn kLocation = Col(S::kState, R::kExchange, 3, F::kStxString, F::kSrxString);
// Stations outside North America send their name alone.
constexpr CabTemplate kNaqp{10, 2, {kNameColumn, kLocation, {}, {}}, false, 0b10};
constexpr CabTemplate kSprint{10, 3, {Serial(4, true), kNameColumn, kLocation, {}}};
constexpr CabTemplate kCaliforniaParty{
    10, 2, {Serial(4, true), Col(S::kState, R::kExchange, 4, F::kStxString, F::kSrxString), {}, {}}};
// A report, a serial and a word: an island's reference, which stations
// not on an island do not send; Helvetia's canton.
constexpr CabTemplate kIota{13, 3, {kRst, Serial(4, true), Words(S::kNone, R::kExchange), {}}, false, 0b100};
constexpr CabTemplate kHelvetia{13, 3, {kRst, Serial(4, true), Words(S::kNone, R::kExchange), {}}};
// A DX station sends a report alone.
constexpr CabTemplate kArrl160{13, 2, {kRst, Words(S::kSectionOrState, R::kExchange), {}, {}}, false, 0b10};
// The grid, and a report most send though the rules make it optional.
constexpr CabTemplate kStewPerry{13, 2, {kRst, Col(S::kGrid, R::kExchange, 6, F::kMyGrid, F::kGrid), {}, {}}, false, 0b1};

struct Row {
  ContestId contest;
  CabTemplate layout;
};

constexpr std::array kTemplates{
    Row{kSS, kSweepstakes},
    Row{kARRLDX, Report(Words(S::kSectionOrState, R::kExchange))},  // W/VE: state sent, power received
    Row{kARDXDX, Report(Words(S::kPower, R::kExchange))},           // DX: power sent, state received
    Row{kCQWW, kCqww},
    Row{kWPX, Report(Serial(6, false))},
    Row{kIARU, Report(Col(S::kZone, R::kItuZone, 6, F::kMyItuZone, F::kItuz))},
    Row{kARRL10, Report(Words(S::kStateOrSerial, R::kExchange))},
    Row{kARRL160, kArrl160},
    Row{kCQ160, Report(Words(S::kStateOrZone, R::kExchange))},
    Row{kFD, kFieldDay},
    Row{kCQP, kCaliforniaParty},
    Row{kWAE, Report(Serial(6, false))},
    Row{kVHFQSO, kVhf},
    Row{kAA, Report(Col(S::kNone, R::kExchange, 6, F::kStxString, F::kAge))},  // the age
    Row{kNAQP, kNaqp},
    Row{kSPRINT, kSprint},
    Row{kJADX, Report(Words(S::kZone, R::kExchange))},
    Row{kIOTA, kIota},
    Row{kSTEWP, kStewPerry},
    Row{kHELV, kHelvetia},  // report, serial and the canton: LoTW looks for the call in the ninth column
};

}  // namespace

const CabTemplate& CabTemplateFor(ContestId contest, ModeNumber contestMode, int version) {
  if (contest == kCQWW && version >= 3 && contestMode == kRTTY) return kCqwwRtty;
  if (contest == kCQP && version < 3) return kSprint;
  for (const Row& row : kTemplates)
    if (row.contest == contest) return row.layout;
  return kGeneric;
}

const CabTemplate& CabGenericTemplate() { return kGeneric; }

namespace {

// The exchange field types of the rules files (contests/README.md) as
// columns: the record fields a column takes its sent and its received
// value from, in order, what gives the sent value where the record has
// none (the header, the QSO's number) and the received one of a record
// without fields, and the column's usual width. The words ADIF has no
// field for are STX_STRING and SRX_STRING, as loggers write them.
struct TypeColumn {
  std::string_view type;
  std::array<F, 2> sent;
  S sentSource;
  std::array<F, 2> rcvd;
  R rcvdTarget;
  uint8_t width;
};
constexpr F kSentWord = F::kStxString, kRcvdWord = F::kSrxString;
constexpr std::array kTypeColumns{
    TypeColumn{"rst", {F::kRstSent}, S::kReport, {F::kRstRcvd}, R::kReport, 3},
    TypeColumn{"serial", {F::kStx}, S::kSerial, {F::kSrx}, R::kSerial, 4},
    TypeColumn{"cq-zone", {F::kMyCqZone}, S::kZone, {F::kCqz}, R::kCqZone, 2},
    TypeColumn{"itu-zone", {F::kMyItuZone}, S::kZone, {F::kItuz}, R::kItuZone, 2},
    TypeColumn{"state", {F::kMyState}, S::kState, {F::kState}, R::kState, 2},
    TypeColumn{"province", {F::kMyState}, S::kState, {F::kState}, R::kState, 2},
    TypeColumn{"state-province", {F::kMyState}, S::kState, {F::kState}, R::kState, 3},
    TypeColumn{"section", {F::kMyArrlSect}, S::kSection, {F::kArrlSect}, R::kSection, 3},
    TypeColumn{"name", {F::kMyName}, S::kName, {F::kName}, R::kName, 10},
    TypeColumn{"grid", {F::kMyGrid}, S::kGrid, {F::kGrid}, R::kExchange, 4},
    TypeColumn{"power", {F::kTxPwr}, S::kPower, {F::kRxPwr}, R::kExchange, 4},
    TypeColumn{"age", {kSentWord}, S::kNone, {F::kAge}, R::kExchange, 2},
    TypeColumn{"check", {F::kMyCheck}, S::kCheck, {F::kCheck}, R::kCheck, 2},
    TypeColumn{"precedence", {F::kMyPrecedence}, S::kPrecedence, {F::kPrecedence}, R::kPrecedence, 1},
    TypeColumn{"class", {F::kMyClass}, S::kFdClass, {F::kClass}, R::kFdClass, 3},
    TypeColumn{"iota", {F::kMyIota}, S::kNone, {F::kIota}, R::kExchange, 6},
    TypeColumn{"dok", {F::kMyDarcDok}, S::kNone, {F::kDarcDok}, R::kExchange, 4},
    // ADIF's STATE is the primary subdivision: prefectures, oblasts, cantons.
    TypeColumn{"prefecture", {F::kMyState}, S::kState, {F::kState}, R::kState, 2},
    TypeColumn{"oblast", {F::kMyState}, S::kState, {F::kState}, R::kState, 2},
    TypeColumn{"canton", {F::kMyState}, S::kState, {F::kState}, R::kState, 2},
    // A state, province or DXCC prefix: a DX station's prefix is a word.
    TypeColumn{"spc", {F::kMyState, kSentWord}, S::kState, {F::kState, kRcvdWord}, R::kExchange, 3},
    TypeColumn{"location", {F::kMyState, kSentWord}, S::kState, {F::kState, kRcvdWord}, R::kExchange, 3},
    // A county of a QSO party is its sponsor's word (ADIF's CNTY names
    // the state and the county in full), and so are the others.
    TypeColumn{"county", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 4},
    TypeColumn{"district", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 3},
    TypeColumn{"department", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 3},
    TypeColumn{"region", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 3},
    TypeColumn{"itu-region", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 2},
    TypeColumn{"member-number", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 6},
    TypeColumn{"society", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 6},
    TypeColumn{"literal", {kSentWord}, S::kNone, {kRcvdWord}, R::kExchange, 6},
};

const TypeColumn* TypeColumnOf(std::string_view type) {
  for (const TypeColumn& t : kTypeColumns)
    if (t.type == type) return &t;
  return nullptr;
}

// The fields of one side's types in order, each once: the first is the
// column's field, the rest its sentAlso or rcvdAlso.
template <class Pick>
std::size_t SideFields(const std::array<std::string_view, 4>& types, Pick pick, std::array<F, 4>& fields) {
  std::size_t n = 0;
  for (std::string_view type : types) {
    const TypeColumn* t = TypeColumnOf(type);
    if (t == nullptr) continue;
    for (F f : pick(*t)) {
      if (f == F::kNone || n == fields.size()) continue;
      bool seen = false;
      for (std::size_t i = 0; i < n; ++i) seen = seen || fields[i] == f;
      if (!seen) fields[n++] = f;
    }
  }
  return n;
}

}  // namespace

CabTemplate CabTemplateForRules(uint8_t callWidth, const CabRulesColumn* columns, std::size_t count) {
  CabTemplate layout{callWidth, 0, {}};
  for (std::size_t i = 0; i < count && layout.columnCount < layout.columns.size(); ++i) {
    const CabRulesColumn& rules = columns[i];
    const std::array<std::string_view, 4>& received = rules.received[0].empty() ? rules.sent : rules.received;
    std::array<F, 4> sent{}, rcvd{};
    const std::size_t sentCount = SideFields(rules.sent, [](const TypeColumn& t) { return t.sent; }, sent);
    const std::size_t rcvdCount = SideFields(received, [](const TypeColumn& t) { return t.rcvd; }, rcvd);
    // Types of no column's are the generic layout's word.
    CabColumn c = kGeneric.columns[1];
    // A column only the other side has sends nothing the log keeps.
    if (sentCount == 0 && rcvdCount != 0) c.sent = S::kNone;
    if (sentCount != 0) c.sentField = sent[0];
    if (rcvdCount != 0) c.rcvdField = rcvd[0];
    for (std::size_t k = 1; k < 4; ++k) {
      c.sentAlso[k - 1] = sent[k];
      c.rcvdAlso[k - 1] = rcvd[k];
    }
    // Where the record's fields give none: the first type's sent source,
    // then the first other one (the header's state, else the serial); the
    // first type's typed value received.
    uint8_t width = 0;
    bool first = true;
    for (std::string_view type : rules.sent) {
      const TypeColumn* t = TypeColumnOf(type);
      if (t == nullptr) continue;
      if (t->width > width) width = t->width;
      if (first) c.sent = t->sentSource;
      else if (c.sentThen == S::kNone && t->sentSource != c.sent) c.sentThen = t->sentSource;
      first = false;
    }
    first = true;
    for (std::string_view type : received) {
      const TypeColumn* t = TypeColumnOf(type);
      if (t == nullptr) continue;
      if (t->width > width) width = t->width;
      if (first) c.rcvd = t->rcvdTarget;
      first = false;
    }
    if (rules.width != 0) c.width = rules.width;
    else if (width != 0) c.width = width;
    c.rightAlign = rules.rightAlign;
    c.rcvdFieldsOnly = c.rcvd == R::kExchange;
    layout.columns[layout.columnCount++] = c;
  }
  return layout;
}

namespace {

// The fields a Cabrillo header gives that an ADIF log carries in each
// record; the header's tags hold them for the writer.
constexpr std::array<std::string_view, 8> kHeaderFieldNames{
    "OPERATOR", "MY_STREET", "MY_CITY", "MY_POSTAL_CODE", "MY_COUNTRY", "MY_STATE", "MY_NAME", "MY_GRIDSQUARE"};

// Names looked up by their length and first and last letters: a record's
// fields are sorted into the writer's slots once each.
struct NameTable {
  static constexpr std::size_t kSize = 256;
  struct Entry {
    std::string_view name;
    CabField field;
  };
  std::array<Entry, kSize> entries{};

  static char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  static std::size_t Hash(std::string_view n) {
    const auto c = [&](std::size_t i) { return static_cast<unsigned char>(Up(n[i])); };
    return (n.size() * 37u + c(0) * 11u + c(n.size() - 1) * 5u + c(n.size() / 2) * 3u + c(n.size() - 2)) % kSize;
  }
  void Put(std::string_view name, CabField f) {
    for (std::size_t h = Hash(name);; h = (h + 1) % kSize)
      if (entries[h].name.empty() || entries[h].name == name) {
        if (entries[h].name.empty()) entries[h] = {name, f};
        return;
      }
  }
  NameTable() {
    for (std::size_t i = 1; i < kCabFieldNames.size(); ++i) Put(kCabFieldNames[i], static_cast<CabField>(i));
    for (std::string_view n : kHeaderFieldNames) Put(n, CabField::kHeaderField);
  }
  CabField Find(std::string_view name) const {
    if (name.size() < 3 || name.size() > 32) return CabField::kNone;
    for (std::size_t h = Hash(name); !entries[h].name.empty(); h = (h + 1) % kSize)
      if (entries[h].name == name || EqualsNoCase(entries[h].name, name)) return entries[h].field;
    return CabField::kNone;
  }
};

const NameTable& Names() {
  static const NameTable table;
  return table;
}

}  // namespace

CabField CabFieldFor(std::string_view name) { return Names().Find(name); }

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

CabModeWord CabModeForWord(std::string_view word) {
  // The five codes and the words most logs write, without a lookup; first
  // as most logs write them, in capitals.
  if (word.size() == 2) {
    const char a = word[0], b = word[1];
    if (a == 'C' && b == 'W') return {"CW", "CW", ""};
    if (a == 'P' && b == 'H') return {"PH", "SSB", ""};
    if (EqualsNoCase(word, "CW")) return {"CW", "CW", ""};
    if (EqualsNoCase(word, "PH")) return {"PH", "SSB", ""};
    if (EqualsNoCase(word, "FM")) return {"FM", "FM", ""};
    if (EqualsNoCase(word, "RY")) return {"RY", "RTTY", ""};
    // Cabrillo does not say which digital mode: DATA, as LoTW reads the code.
    if (EqualsNoCase(word, "DG")) return {"DG", "DATA", ""};
  }
  if (EqualsNoCase(word, "FSK")) return {"RY", "RTTY", ""};  // RTTY keyed by frequency shift
  const AdifModeCode m = AdifModeOf(word);
  if (m.modeRow == 0) return {};
  const std::string_view mode = AdifModeName(m);
  const std::string_view submode = AdifSubmodeName(m);
  if (EqualsNoCase(mode, "CW")) return {"CW", mode, submode};
  if (EqualsNoCase(mode, "SSB") || EqualsNoCase(mode, "AM") || EqualsNoCase(mode, "DIGITALVOICE"))
    return {"PH", mode, submode};
  if (EqualsNoCase(mode, "FM")) return {"FM", mode, submode};
  if (EqualsNoCase(mode, "RTTY")) return {"RY", mode, submode};
  return {"DG", mode, submode};
}

bool CabModeForCode(std::string_view code, QsoRecord& q) {
  if (code.size() == 2 && code[0] == 'C' && code[1] == 'W') q.mode = kCW;
  else if (code.size() == 2 && code[0] == 'P' && code[1] == 'H') q.mode = kSSB;
  else if (EqualsNoCase(code, "CW")) q.mode = kCW;
  else if (EqualsNoCase(code, "PH")) q.mode = kSSB;
  else if (EqualsNoCase(code, "FM")) q.mode = kFM;
  else if (EqualsNoCase(code, "RY")) q.mode = kRTTY;
  else if (EqualsNoCase(code, "DG")) {
    q.mode = kNoMode;
    q.SetModeName("DATA", 4);
  } else {
    const CabModeWord w = CabModeForWord(code);
    if (w.code.empty()) return false;
    const ModeNumber classic = ClassicModeOf(w.adifMode, w.adifSubmode);
    if (classic != kNoMode) {
      q.mode = classic;
    } else {
      q.mode = kNoMode;
      q.SetModeName(w.adifMode.data(), static_cast<int>(w.adifMode.size()));
    }
    if (!w.adifSubmode.empty()) q.SetSubmode(w.adifSubmode.data(), static_cast<int>(w.adifSubmode.size()));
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
