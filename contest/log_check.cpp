#include "contest/log_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "contest/contest_rules_file.h"
#include "formats/adif/adif_fields.h"
#include "formats/cabrillo/cab_template.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/content_detect.h"
#include "logfile/format_types.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// The call without its portable parts, for the lookups.
std::string_view BaseCall(std::string_view call) {
  const std::string_view part = LongestCallPart(call);
  return part.empty() ? call : part;
}

// A Sweepstakes check or a Field Day class's count: two digits.
bool IsCheck(std::string_view s) { return s.size() == 2 && AllDigits(s); }

// " (why)", or nothing for no reason.
std::string Because(std::string_view why) { return why.empty() ? std::string() : " (" + std::string(why) + ")"; }
// The same, nothing also where the reason only says again what the value
// is not ("no RST or dB report" after "is no RST or dB report").
std::string Why(std::string_view what, std::string_view why) {
  return why.size() == what.size() + 3 && why.starts_with("no ") && why.ends_with(what) ? std::string() : Because(why);
}

std::string_view Text(const char* field, std::size_t width) { return std::string_view(field, FieldLength(field, width)); }

// The mode class of the dupe rules: 1 CW, 2 phone, 3 digital, 0 unknown.
uint8_t ModeClass(const QsoRecord& q) {
  // By the code's two letters: a comparison of texts for every QSO costs
  // more than the rest of its dupe check.
  const std::string_view code = CabModeCode(q);
  if (code.size() != 2) return 0;
  const unsigned pair = static_cast<unsigned char>(code[0]) << 8 | static_cast<unsigned char>(code[1]);
  switch (pair) {
    case 'C' << 8 | 'W': return 1;
    case 'P' << 8 | 'H':
    case 'F' << 8 | 'M': return 2;
    case 'R' << 8 | 'Y':
    case 'D' << 8 | 'G': return 3;
    default: return 0;
  }
}

std::string_view ModeClassName(uint8_t c) {
  switch (c) {
    case 1: return "CW";
    case 2: return "phone";
    case 3: return "digital";
    default: return "no mode";
  }
}

std::string_view BandName(BandNumber band) {
  if (band >= kBandInfo.size()) return "?";
  switch (band) {
    case 27: return "SAT";
    case 28: return "PACK";
    case 29: return "NOV";
    default: return kBandInfo[band].adifName.empty() ? std::string_view("?") : kBandInfo[band].adifName;
  }
}

std::string FrequencyText(uint32_t frequency) {
  // Units of 100 Hz, shown in kHz.
  char text[24];
  if (frequency % 10 != 0) FormatTo(text, sizeof text, "%u.%u kHz", frequency / 10, frequency % 10);
  else FormatTo(text, sizeof text, "%u kHz", frequency / 10);
  return text;
}

// A frequency in no band, as the problem says it.
std::string OutsideBands(uint32_t frequency) { return FrequencyText(frequency) + " is outside every amateur band"; }

struct CategoryTag {
  std::string_view tag;
  std::span<const std::string_view> words;
};

constexpr std::string_view kAssisted[] = {"ASSISTED", "NON-ASSISTED"};
constexpr std::string_view kBandWords[] = {"ALL", "160M", "80M", "40M", "20M", "15M", "10M", "6M", "4M", "2M",
                                           "222", "432", "902", "1.2G", "2.3G", "3.4G", "5.7G", "10G", "24G", "47G",
                                           "75G", "122G", "134G", "241G", "LIGHT", "VHF-3-BAND", "VHF-FM-ONLY"};
constexpr std::string_view kModeWords[] = {"CW", "DIGI", "FM", "RTTY", "SSB", "MIXED"};
constexpr std::string_view kOperatorWords[] = {"SINGLE-OP", "MULTI-OP", "CHECKLOG"};
constexpr std::string_view kPowerWords[] = {"HIGH", "LOW", "QRP"};
constexpr std::string_view kStationWords[] = {"DISTRIBUTED", "FIXED", "MOBILE", "PORTABLE", "ROVER", "ROVER-LIMITED",
                                              "ROVER-UNLIMITED", "EXPEDITION", "HQ", "SCHOOL", "EXPLORER"};
constexpr std::string_view kTimeWords[] = {"6-HOURS", "8-HOURS", "12-HOURS", "24-HOURS"};
constexpr std::string_view kTransmitterWords[] = {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"};
constexpr std::string_view kOverlayWords[] = {"CLASSIC", "ROOKIE", "TB-WIRES", "YOUTH", "NOVICE-TECH", "YL", "OVER-50"};
constexpr std::string_view kCertificateWords[] = {"YES", "NO"};

constexpr std::array<CategoryTag, 10> kCategoryTags{{
    {"CATEGORY-ASSISTED", kAssisted},
    {"CATEGORY-BAND", kBandWords},
    {"CATEGORY-MODE", kModeWords},
    {"CATEGORY-OPERATOR", kOperatorWords},
    {"CATEGORY-POWER", kPowerWords},
    {"CATEGORY-STATION", kStationWords},
    {"CATEGORY-TIME", kTimeWords},
    {"CATEGORY-TRANSMITTER", kTransmitterWords},
    {"CATEGORY-OVERLAY", kOverlayWords},
    {"CERTIFICATE", kCertificateWords},
}};

// The words of a 2.0 log's CATEGORY line.
constexpr std::string_view kCategory2Words[] = {
    "SINGLE-OP", "SINGLE-OP-ASSISTED", "MULTI-ONE", "MULTI-TWO", "MULTI-MULTI", "SCHOOL-CLUB", "SWL", "CHECKLOG",
    "SINGLE-OP-PORTABLE", "ROVER", "MULTI-LIMITED", "MULTI-UNLIMITED", "ALL", "LIMITED", "160M", "80M", "40M",
    "20M", "15M", "10M", "HIGH", "LOW", "QRP", "CW", "SSB", "MIXED", "RTTY"};

bool OneOf(std::string_view value, std::span<const std::string_view> words) {
  for (std::string_view w : words)
    if (EqualsNoCase(value, w)) return true;
  return false;
}

std::string WordList(std::span<const std::string_view> words) {
  std::string s;
  for (std::string_view w : words) {
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

std::string Plural(uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// A count with a comma between each three digits: "14,543".
std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ',');
  return digits;
}

// A station word of the rules as the files write it ("w-ve",
// "not-country:SP", "group:japan").
std::string StationWord(const StationClass& c) {
  // Index = StationKind.
  static constexpr std::string_view kWords[] = {"all",    "w-ve",   "us",   "canada",     "dx",        "na",
                                                "mm",     "hq",     "official", "member", "island",    "home",
                                                "non-member", "continent", "country", "group"};
  std::string word = c.negated ? "not-" : "";
  const std::size_t k = static_cast<std::size_t>(c.kind);
  word += k < std::size(kWords) ? kWords[k] : "?";
  for (std::size_t i = 0; i < c.words.size(); ++i) word.append(i == 0 ? ":" : ",").append(c.words[i]);
  return word;
}

// The dupe rule a file's [dupe] says, in the words the problems use.
DupeRule DupeRuleOf(DupeScope scope) {
  switch (scope) {
    case DupeScope::kBand: return DupeRule::kBand;
    case DupeScope::kMode: return DupeRule::kMode;
    case DupeScope::kContest: return DupeRule::kContest;
    case DupeScope::kBandAndMode: break;
  }
  return DupeRule::kBandAndMode;
}

// The contest's mode a log's classic mode number names (nothing for one
// the rules files have no word for).
std::optional<ContestMode> ContestModeOf(ModeNumber mode) {
  switch (mode) {
    case kCW: return ContestMode::kCw;
    case kSSB: return ContestMode::kSsb;
    case kRTTY: return ContestMode::kRtty;
    case kAM: return ContestMode::kAm;
    case kFM: return ContestMode::kFm;
    default: return std::nullopt;
  }
}

// The fields the received half's fast path reads itself: a report, a
// serial, a zone.
bool IsPlainField(FieldType type) {
  return type == FieldType::kRst || type == FieldType::kSerial || type == FieldType::kCqZone || type == FieldType::kItuZone;
}
bool PlainValid(FieldType type, std::string_view word) {
  switch (type) {
    case FieldType::kRst: return ReadReport(word).Valid();
    case FieldType::kSerial: return ReadSerial(word).Valid();
    case FieldType::kCqZone: return ReadCqZone(word).Valid();
    default: return ReadItuZone(word).Valid();
  }
}

// A transmitter column closing a QSO line: one digit (0 or 1 in the
// Cabrillo layout; a logger's own numbers too).
bool IsTransmitter(std::string_view word) { return word.size() == 1 && IsDigit(word[0]); }

// The ADIF fields of its own a typed field of the received (or sent)
// exchange is read from, in the order they are looked at; none for a field
// ADIF has none for (a logger keeps it in SRX_STRING, the exchange's text).
std::span<const std::string_view> AdifFieldsOf(FieldType type, bool sent) {
  using Names = std::span<const std::string_view>;
  static constexpr std::string_view kRst[] = {"RST_RCVD"}, kMyRst[] = {"RST_SENT"};
  static constexpr std::string_view kSrx[] = {"SRX"}, kStx[] = {"STX"};
  static constexpr std::string_view kCqz[] = {"CQZ"}, kMyCqz[] = {"MY_CQ_ZONE"};
  static constexpr std::string_view kItuz[] = {"ITUZ"}, kMyItuz[] = {"MY_ITU_ZONE"};
  static constexpr std::string_view kState[] = {"STATE", "VE_PROV"}, kMyState[] = {"MY_STATE"};
  static constexpr std::string_view kSect[] = {"ARRL_SECT"}, kMySect[] = {"MY_ARRL_SECT"};
  static constexpr std::string_view kName[] = {"NAME"}, kMyName[] = {"MY_NAME"};
  static constexpr std::string_view kGrid[] = {"GRIDSQUARE"}, kMyGrid[] = {"MY_GRIDSQUARE"};
  static constexpr std::string_view kPower[] = {"RX_PWR"}, kMyPower[] = {"TX_PWR"};
  static constexpr std::string_view kAge[] = {"AGE"}, kCheck[] = {"CHECK"}, kPrecedence[] = {"PRECEDENCE"};
  static constexpr std::string_view kClass[] = {"CLASS"}, kIota[] = {"IOTA"}, kMyIota[] = {"MY_IOTA"};
  static constexpr std::string_view kCounty[] = {"CNTY"}, kMyCounty[] = {"MY_CNTY"};
  static constexpr std::string_view kDok[] = {"DARC_DOK"}, kMyDok[] = {"MY_DARC_DOK"};
  static constexpr std::string_view kPlace[] = {"STATE", "VE_PROV"};
  switch (type) {
    case FieldType::kRst: return sent ? Names(kMyRst) : Names(kRst);
    case FieldType::kSerial: return sent ? Names(kStx) : Names(kSrx);
    case FieldType::kCqZone: return sent ? Names(kMyCqz) : Names(kCqz);
    case FieldType::kItuZone: return sent ? Names(kMyItuz) : Names(kItuz);
    case FieldType::kState:
    case FieldType::kProvince:
    case FieldType::kStateProvince: return sent ? Names(kMyState) : Names(kState);
    case FieldType::kSection: return sent ? Names(kMySect) : Names(kSect);
    case FieldType::kName: return sent ? Names(kMyName) : Names(kName);
    case FieldType::kGrid: return sent ? Names(kMyGrid) : Names(kGrid);
    case FieldType::kPower: return sent ? Names(kMyPower) : Names(kPower);
    case FieldType::kAge: return Names(kAge);
    case FieldType::kCheck: return Names(kCheck);
    case FieldType::kPrecedence: return Names(kPrecedence);
    case FieldType::kClass: return Names(kClass);
    case FieldType::kIota: return sent ? Names(kMyIota) : Names(kIota);
    case FieldType::kCounty: return sent ? Names(kMyCounty) : Names(kCounty);
    case FieldType::kDok: return sent ? Names(kMyDok) : Names(kDok);
    case FieldType::kSpc:
    case FieldType::kLocation: return sent ? Names(kMyState) : Names(kPlace);
    default: return {};
  }
}

bool SameKey(const DupeTable::Key& a, const DupeTable::Key& b) {
  uint64_t differ = 0;
  for (std::size_t i = 0; i < sizeof a.bytes; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a.bytes + i, 8);
    std::memcpy(&y, b.bytes + i, 8);
    differ |= x ^ y;
  }
  return differ == 0;
}

uint64_t HashKey(const DupeTable::Key& key) {
  uint64_t h = 0x632BE59BD9B4E019ull;
  for (std::size_t i = 0; i < sizeof key.bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, key.bytes + i, 8);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

}  // namespace

// The words of a QSO line, as the reader parts them: by the bytes up to a
// blank (blanks, tabs, the other control characters). Their places are
// left unset beyond count (a line is read for every QSO).
struct LogChecker::LineWords {
  static constexpr std::size_t kMax = 32;  // the reader's most
  std::size_t count = 0;
  bool tooMany = false;
  // Whether the line holds a '?': only then can a word be a placeholder.
  bool question = false;
  explicit LineWords(std::string_view line) : question(line.find('?') != std::string_view::npos) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
      while (p != end && blank(*p)) ++p;
      if (p == end) break;
      const char* q = p;
      while (q != end && !blank(*q)) ++q;
      if (!Add(p, q)) break;
      p = q;
    }
  }
  std::string_view operator[](std::size_t i) const { return std::string_view(start_[i], size_[i]); }
  // n words from the i-th on, into out (for the checks that take them as
  // an array: made only where a line is looked at word by word).
  void Copy(std::size_t i, std::size_t n, std::string_view* out) const {
    for (std::size_t k = 0; k < n; ++k) out[k] = (*this)[i + k];
  }
  bool Placeholder(std::string_view word) const { return question && IsCabPlaceholder(word); }
  // The text from the first of n words after the i-th to the end of the last.
  std::string_view Span(std::size_t i, std::size_t n) const {
    if (n == 0) return {};
    return std::string_view(start_[i], static_cast<std::size_t>(start_[i + n - 1] + size_[i + n - 1] - start_[i]));
  }

 private:
  bool Add(const char* from, const char* to) {
    if (count == kMax) {
      tooMany = true;
      return false;
    }
    start_[count] = from;
    size_[count++] = static_cast<uint32_t>(to - from);
    return true;
  }
  // Left unset beyond count: no line pays for the words it does not have.
  const char* start_[kMax];
  uint32_t size_[kMax];
};

void CheckCounts::Add(const CheckCounts& o) {
  logs += o.logs;
  qsos += o.qsos;
  errors += o.errors;
  warnings += o.warnings;
  notes += o.notes;
  logsWithErrors += o.logsWithErrors;
}

DupeTable::Key DupeTable::MakeKey(std::string_view call, uint8_t band, uint8_t modeClass) {
  Key key{};
  if (call.size() <= 14) {
    for (std::size_t i = 0; i < call.size(); ++i) key.bytes[i] = UpperAscii(call[i]);
  } else {
    uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
    for (char c : call) h = (h ^ static_cast<uint8_t>(UpperAscii(c))) * 0x100000001B3ull;
    for (std::size_t i = 0; i < 6; ++i) key.bytes[i] = UpperAscii(call[i]);
    std::memcpy(key.bytes + 6, &h, 7);
    key.bytes[13] = static_cast<char>(0xFF);
  }
  key.bytes[14] = static_cast<char>(band);
  key.bytes[15] = static_cast<char>(modeClass);
  return key;
}

void DupeTable::Clear() {
  used_ = 0;
  if (++generation_ == 0) {
    for (Slot& s : slots_) s.generation = 0;
    generation_ = 1;
  }
}

void DupeTable::Grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.generation != generation_) continue;
    std::size_t i = HashKey(s.key) & mask;
    while (slots_[i].generation == generation_) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

uint64_t DupeTable::FirstOrAdd(const Key& key, uint64_t where) {
  if (generation_ == 0) generation_ = 1;
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = HashKey(key) & mask;
  while (slots_[i].generation == generation_) {
    if (SameKey(slots_[i].key, key)) return slots_[i].where;
    i = (i + 1) & mask;
  }
  slots_[i].key = key;
  slots_[i].where = where;
  slots_[i].generation = generation_;
  ++used_;
  return 0;
}

LogChecker::LogChecker(std::shared_ptr<const LogReference> reference, LogOpener open)
    : ref_(std::move(reference)), open_(open), record_(std::make_unique<QsoRecord>()) {
  record_->Clear();
}

LogChecker::~LogChecker() = default;

void LogChecker::AppendWhere(std::string& s, Where where) const {
  s += shownName_;
  if (where.line != 0) {
    s += ':';
    s += std::to_string(where.line);
    s += ':';
  } else if (where.record != 0) {
    s += ": record ";
    s += std::to_string(where.record);
    s += ':';
  } else {
    s += ':';
  }
}

bool LogChecker::WillShow(Severity severity, std::string_view code) const {
  if (severity == Severity::kError) return true;
  for (const KindCount& k : kinds_)
    if (k.severity == severity && k.code == code) return k.count < kShownOfAKind;
  return true;
}

void LogChecker::Problem(Severity severity, std::string_view code, Where where, std::string_view what) {
  switch (severity) {
    case Severity::kError: ++counts_.errors; break;
    case Severity::kWarning: ++counts_.warnings; break;
    case Severity::kNote: ++counts_.notes; break;
  }
  if (severity != Severity::kError) {
    KindCount* kind = nullptr;
    for (KindCount& k : kinds_)
      if (k.severity == severity && k.code == code) kind = &k;
    if (kind == nullptr) kind = &kinds_.emplace_back(KindCount{severity, code, 0});
    if (++kind->count > kShownOfAKind) return;
  }
  AppendWhere(*out_, where);
  switch (severity) {
    case Severity::kError: out_->append(" error "); break;
    case Severity::kWarning: out_->append(" warning "); break;
    case Severity::kNote: out_->append(" note "); break;
  }
  out_->append(code);
  out_->append(": ");
  out_->append(what);
  out_->push_back('\n');
}

void LogChecker::AppendMore(std::string& out) const {
  for (const KindCount& k : kinds_) {
    if (k.count <= kShownOfAKind) continue;
    const uint64_t more = k.count - kShownOfAKind;
    out.append(shownName_).append(": ... and ").append(Thousands(more)).append(" more ").append(k.code);
    out.append(k.severity == Severity::kWarning ? (more == 1 ? " warning\n" : " warnings\n") : (more == 1 ? " note\n" : " notes\n"));
  }
}

bool LogChecker::CheckCall(std::string_view code, std::string_view label, std::string_view call, Where where, bool worked) {
  const Reading<std::string_view> reading = ReadCall(call);
  if (!reading.Valid()) {
    // A worked call whose digit was read as a letter ("DFOHQ" for DF0HQ,
    // O for 0 or I for 1) is the QSO's loss, which the sponsor scores away;
    // a log's own call, or a word no call can be, is the log's fault.
    bool busted = worked && call.size() >= 3 && call.size() <= 31;
    for (char c : call) busted = busted && (IsLetter(c) || c == '/');
    Problem(busted ? Severity::kWarning : Severity::kError, code, where,
            std::string(label) + Quoted(call) + " is no call sign" + Why("call sign", reading.why));
    return false;
  }
  if (!HasCallShape(call))
    Problem(Severity::kWarning, code, where,
            std::string(label) + Quoted(call) + " has no part shaped as a call sign (prefix, digit, suffix)");
  return true;
}

const CountryEntry* LogChecker::CountryOf(std::string_view call, QsoFacts& facts) {
  if (facts.countryLooked) return facts.country;
  facts.countryLooked = true;
  facts.country = nullptr;
  if (!ref_->countries || ref_->countries->prefixes.empty() || call.empty()) return nullptr;
  char upper[32];
  const std::size_t n = call.size() < sizeof upper ? call.size() : sizeof upper - 1;
  for (std::size_t i = 0; i < n; ++i) upper[i] = UpperAscii(call[i]);
  call = std::string_view(upper, n);
  facts.country = ref_->countries->Find(call);
  if (facts.country == nullptr) facts.country = ref_->countries->Find(BaseCall(call));
  return facts.country;
}

namespace {

// The words of a category line or of a sponsor's categories, between
// blanks.
template <typename F>
void ForEachWord(std::string_view text, F&& f) {
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t q = text.find(' ', p);
    if (q == std::string_view::npos) q = text.size();
    if (q > p) f(text.substr(p, q - p));
    p = q + 1;
  }
}

}  // namespace

void LogChecker::CheckHeader(const LogFile& log) {
  // The tags as the file writes them (a 2.0 CATEGORY line as it stands),
  // from this checker's own reading of the file, those after the QSO lines
  // too (the conversion takes them into the header); as the reader kept
  // them where that reading could not open the file.
  const FieldList& tags = lines_.Tags().Empty() ? log.header.cabrilloTags : lines_.Tags();
  auto lineOf = [&](std::string_view tag) { return Where{lines_.LineOfTag(tag), 0}; };
  auto value = [&](std::string_view tag) { return TrimBlanks(tags.Value(tag)); };
  const bool ruled = known_ == Known::kRules;

  // Every log names its station and its contest; the rest is what the
  // contest's sponsor requires. A 2.0 CATEGORY line stands for the
  // CATEGORY-... tags, ARRL-SECTION for LOCATION; CATEGORY-TRANSMITTER is
  // asked of multi-operator entries; QTC lines are lines of the log, no tag
  // of its header.
  std::vector<std::string_view> required = {"CALLSIGN", "CONTEST"};
  std::string_view locationOfDx;  // LOCATION missing from a station outside W/VE
  if (ruled) {
    const bool multi = EqualsNoCase(value("CATEGORY-OPERATOR"), "MULTI-OP") ||
                       (value("CATEGORY").size() >= 5 && EqualsNoCase(value("CATEGORY").substr(0, 5), "MULTI"));
    for (const std::string& t : rules_->cabrillo.requiredTags) {
      if (EqualsNoCase(t, "QTC") || EqualsNoCase(t, "X-QSO")) continue;
      if (EqualsNoCase(t, "CATEGORY-TRANSMITTER") && !multi) continue;
      if (t.starts_with("CATEGORY-") && tags.Has("CATEGORY")) continue;
      if (EqualsNoCase(t, "LOCATION") && tags.Has("ARRL-SECTION")) continue;
      if (EqualsNoCase(t, "LOCATION") && !tags.Has(t)) {
        // A station outside the USA and Canada gives DX, which is what a
        // robot takes for a LOCATION left out.
        QsoFacts own;
        const std::string_view call = value("CALLSIGN");
        const CountryEntry* country = CountryOf(call, own);
        const StationClass us{StationKind::kUs, false, {}}, canada{StationKind::kCanada, false, {}};
        if (country != nullptr && StationHolds(us, call, country, *rules_) == Holds::kNo &&
            StationHolds(canada, call, country, *rules_) == Holds::kNo) {
          locationOfDx = t;
          continue;
        }
      }
      required.push_back(t);
    }
  }
  for (std::string_view t : required) {
    if (!tags.Has(t)) {
      Problem(Severity::kError, "tag-missing", Where{}, std::string(t) + ": the header has no " + std::string(t) + " line");
    } else if (value(t).empty()) {
      Problem(Severity::kError, "tag-value", lineOf(t), std::string(t) + ": the value is empty");
    }
  }
  if (!locationOfDx.empty())
    Problem(Severity::kWarning, "tag-missing", Where{},
            "LOCATION: the header has no LOCATION line (a station outside the USA and Canada gives DX)");
  const std::string_view start = value("START-OF-LOG");
  if (tags.Has("START-OF-LOG") && start != "3.0" && start != "2.0" && start != "3" && start != "2")
    Problem(Severity::kError, "tag-value", lineOf("START-OF-LOG"),
            "START-OF-LOG: " + Quoted(start) + " is no Cabrillo version (3.0, 2.0)");

  // The category words the contest's sponsor publishes.
  std::vector<std::string_view> sponsorWords;
  if (ruled)
    for (const std::string& c : rules_->cabrillo.categories) ForEachWord(c, [&](std::string_view w) { sponsorWords.push_back(w); });
  const std::string contestShown(ContestShown());

  for (std::size_t i = 0; i < tags.Size(); ++i) {
    const FieldList::Field f = tags.At(i);
    const std::string_view v = TrimBlanks(f.value);
    const std::string name(f.name);
    const Where where{f.name.empty() ? 0 : lines_.LineOfTag(f.name), 0};
    if (IsCabPlaceholder(v)) {
      Problem(Severity::kError, "placeholder", where, name + ": " + Quoted(v) + " was left to be filled in");
      continue;
    }
    if (v.empty()) continue;
    bool categoryTag = false;
    for (const CategoryTag& c : kCategoryTags) {
      if (!EqualsNoCase(f.name, c.tag)) continue;
      categoryTag = true;
      if (!OneOf(v, c.words)) {
        Problem(Severity::kError, "tag-value", where,
                name + ": " + Quoted(v) + " is none of the words Cabrillo 3.0 lists (" + WordList(c.words) + ")");
        continue;
      }
      // Where the sponsor publishes words of this tag, the entry is one of them.
      std::vector<std::string_view> own;
      for (std::string_view w : sponsorWords)
        if (OneOf(w, c.words)) own.push_back(w);
      if (!own.empty() && !OneOf(v, own))
        Problem(Severity::kWarning, "category", where,
                name + ": " + Quoted(v) + " is none of the categories " + contestShown + " has (" + WordList(own) + ")");
    }
    if (categoryTag) continue;
    if (EqualsNoCase(f.name, "CATEGORY")) {
      // The words of 2.0, of the 3.0 tags (a sponsor's robot writes them
      // into one line) and of the sponsor's own categories.
      ForEachWord(v, [&](std::string_view word) {
        bool known = OneOf(word, kCategory2Words) || OneOf(word, sponsorWords);
        for (const CategoryTag& c : kCategoryTags) known = known || OneOf(word, c.words);
        if (known) return;
        // A 2.0 log's category is its CATEGORY line; a 3.0 log's are its
        // CATEGORY-... tags, and a robot passes over a line it cannot read.
        if (ruled && cabVersion_ < 3)
          Problem(Severity::kError, "tag-value", where, "CATEGORY: " + Quoted(word) + " is no Cabrillo 2.0 category word");
        else if (ruled)
          Problem(Severity::kWarning, "tag-value", where, "CATEGORY: " + Quoted(word) + " is no Cabrillo category word");
        else
          Problem(Severity::kNote, "tag-value", where,
                  "CATEGORY: " + Quoted(word) + " is no Cabrillo category word (no rules file gives the contest's own)");
      });
    } else if (EqualsNoCase(f.name, "CALLSIGN")) {
      CheckCall("tag-value", "CALLSIGN: ", v, where, false);
    } else if (EqualsNoCase(f.name, "CONTEST")) {
      if (ContestNamed(v).contest != nullptr) continue;
      bool wellFormed = v.size() <= 32;
      for (char c : v) wellFormed = wellFormed && (IsDigit(c) || IsLetter(c) || c == '-');
      std::string what = "CONTEST: " + Quoted(v);
      what += wellFormed ? " is a contest" : " holds more than letters, digits and '-' (at most 32), a contest";
      what += " no rules file knows: ";
      if (!ruled) what += "its QSO lines are checked for their values, not for an exchange, period or dupes";
      else if (optionNamed_.contest != nullptr) what += "checked by the rules of the -c name " + Quoted(ContestShown());
      else what += "checked by the rules of the -c code";
      Problem(Severity::kNote, "contest", where, what);
    } else if (EqualsNoCase(f.name, "CLAIMED-SCORE")) {
      if (!AllDigits(v)) Problem(Severity::kError, "tag-value", where, "CLAIMED-SCORE: " + Quoted(v) + " is no whole number");
    } else if (EqualsNoCase(f.name, "GRID-LOCATOR")) {
      if (const Reading<std::string_view> grid = ReadGrid(v); grid.Invalid())
        Problem(Severity::kError, "tag-value", where, "GRID-LOCATOR: " + Quoted(v) + " is no grid square" + Why("grid square", grid.why));
    }
  }
}

void LogChecker::CheckCabLine(const LogFile& log, const QsoRecord* q, Where where, std::string_view line,
                              QsoFacts& facts) {
  const LineWords w(line);
  const uint64_t errorsBefore = counts_.errors;
  if (w.question)
    for (std::size_t i = 0; i < w.count; ++i)
      if (IsCabPlaceholder(w[i]))
        Problem(Severity::kError, "placeholder", where, Quoted(w[i]) + " was left to be filled in");
  if (w.count < 4) {
    Problem(Severity::kError, "qso-line", where,
            "the QSO line has " + Plural(w.count, "column", "columns") + " (a frequency, mode, date, time, calls and exchanges)");
    return;
  }
  // The frequency column: a band code (a 2.0 log's letters too), else kHz.
  const std::string_view f = w[0];
  uint64_t frequencyKey = 0;
  if (f.size() <= 7) {
    std::memcpy(&frequencyKey, f.data(), f.size());
    frequencyKey |= uint64_t{f.size()} << 56;
  }
  std::size_t memo = 0;
  while (memo < kFrequencyMemos && frequencyKeys_[memo] != frequencyKey) ++memo;
  if (frequencyKey != 0 && memo < kFrequencyMemos) {
    facts.band = frequencyBands_[memo];
  } else if (!w.Placeholder(f)) {
    BandNumber band = cabVersion_ < 3 ? BandForCab2Text(f) : 0;
    if (band == 0 && (!AllDigits(f) || f.size() <= 3)) {
      const BandNumber code = BandForCabrilloColumn(f);
      if (code != 0 && (!AllDigits(f) || kBandInfo[code].cabrilloCode == f)) band = code;
    }
    if (band == 0) {
      const Reading<Frequency> frequency = ReadFrequencyKhz(f);
      if (!frequency.Valid()) {
        Problem(Severity::kError, "freq", where, Quoted(f) + " is no frequency in kHz or band code" + Because(frequency.why));
      } else if (const Reading<BandNumber> inBand = BandOfFrequency(frequency.value.units); inBand.Valid()) {
        band = inBand.value;
      } else {
        Problem(Severity::kError, "freq", where, OutsideBands(frequency.value.units));
      }
    }
    facts.band = band;
    if (band != 0 && frequencyKey != 0) {
      frequencyKeys_[nextFrequencyMemo_] = frequencyKey;
      frequencyBands_[nextFrequencyMemo_] = band;
      nextFrequencyMemo_ = (nextFrequencyMemo_ + 1) % kFrequencyMemos;
    }
  }
  if (const std::string_view m = w[1]; !modeMemo_.Same(m) && !w.Placeholder(m)) {
    if (CabModeForWord(m).code.empty()) Problem(Severity::kError, "mode", where, Quoted(m) + " is no Cabrillo mode (CW, PH, FM, RY, DG)");
    else modeMemo_.Keep(m);
  }
  // The date and time.
  const std::string_view d = w[2], t = w[3];
  bool dateValid = dateMemo_.Same(d);
  if (!dateValid) {
    const Reading<CivilDate> date = ReadIsoDate(d);
    if (date.Valid()) {
      dateValid = true;
      dateMemo_.Keep(d);
      memoDayStart_ = MakeUtc(date.value.year, date.value.month, date.value.day, 0, 0, 0);
    } else if (!w.Placeholder(d)) {
      Problem(Severity::kError, "date", where, Quoted(d) + " is no date" + Because(date.why));
    }
  }
  const Reading<DayTime> time = ReadHhmm(t);
  if (!time.Valid() && !w.Placeholder(t)) Problem(Severity::kError, "date", where, Quoted(t) + " is no time" + Because(time.why));
  if (dateValid && time.Valid()) {
    const Reading<uint32_t> at = RecordTimeOfSeconds(memoDayStart_ + time.value.hour * 3600 + time.value.minute * 60);
    if (at.Valid()) facts.time = at.value;
    else Problem(Severity::kError, "date", where, Quoted(std::string(d) + " " + std::string(t)) + " is no time a record holds (" + at.why + ")");
  }
  CheckCabExchange(log, w, q, where, facts);
  if (q == nullptr && counts_.errors == errorsBefore) {
    // A line the reader refused for what its words do not show: too few
    // or too many of them is the line's fault; else the values are valid
    // and the limit this program's (the QSO is not counted).
    const std::string reason = log.problem.IsSet() ? log.problem.Reason() : "the line does not hold the columns of the contest's QSO lines";
    if (w.count < 6 || w.tooMany) Problem(Severity::kError, "qso-line", where, reason);
    else Problem(Severity::kWarning, "unread", where, "this program cannot read the line: " + reason);
  }
}


std::string_view LogChecker::ContestShown() const {
  if (name_ != nullptr && !name_->cabrillo.empty()) return name_->cabrillo;
  if (name_ != nullptr && !name_->adif.empty()) return name_->adif;
  if (rules_ != nullptr) return rules_->title;
  return "the contest";
}

NamedRules LogChecker::ContestNamed(std::string_view name) {
  if (!namedKnown_ || name != namedText_) {
    namedText_.assign(name);
    named_ = FindCabrilloContest(ref_->contests, name);
    namedKnown_ = true;
  }
  return named_;
}

void LogChecker::FindContest(const LogFile& log, const std::string& options) {
  known_ = Known::kGeneral;
  rules_ = nullptr;
  name_ = nullptr;
  adifContest_.clear();
  adifContestSet_ = false;
  sentKnown_ = false;
  optionContest_ = kNoContest;
  optionNamed_ = {};
  const ContestRulesSet& set = ref_->contests;
  if (const std::size_t c = options.find("-c"); c != std::string::npos) {
    // A code of the program's written whole, else one of the rules files'
    // names as --score takes it (its Cabrillo name or ADIF CONTEST_ID), else
    // a code the word begins with ("-cSSB" is SS).
    const ContestId code = ContestForCode(std::string_view(options).substr(c + 2));
    const std::string_view word = ContestOptionWord(options);
    if (code == kNoContest || word != kContests[code].code) optionNamed_ = set.FindByName(word);
    if (optionNamed_.contest == nullptr) optionContest_ = code;
  }
  const bool optionNamesContest = optionContest_ != kNoContest || optionNamed_.contest != nullptr;
  auto optionRules = [&] {
    if (optionNamed_.contest != nullptr) {
      rules_ = optionNamed_.contest;
      name_ = optionNamed_.name;
    } else {
      rules_ = RulesOfContest(set, optionContest_);
    }
  };
  if (cabrillo_) {
    // A Cabrillo log is a contest's: the one its CONTEST names, else the
    // -c option's.
    known_ = Known::kUnknown;
    const FieldList& tags = lines_.Tags().Empty() ? log.header.cabrilloTags : lines_.Tags();
    const NamedRules found = ContestNamed(TrimBlanks(tags.Value("CONTEST")));
    rules_ = found.contest;
    name_ = found.name;
    if (rules_ == nullptr) optionRules();
  } else if (optionNamesContest) {
    known_ = Known::kUnknown;
    optionRules();
  } else if (log.header.contest != kNoContest && log.header.contest != kDXPED && log.header.contest != kQSO &&
             type_ != kTypeAdif) {
    // A log of fixed records names its contest in its header (an ADIF
    // record names its own: RecordOfTheContest).
    known_ = Known::kUnknown;
    rules_ = RulesOfContest(set, log.header.contest);
  }
  if (rules_ != nullptr) {
    known_ = Known::kRules;
    MakePatterns();
  }
}

bool LogChecker::RecordOfTheContest(const QsoRecord& q) {
  if (optionContest_ != kNoContest || optionNamed_.contest != nullptr) return true;
  const std::string_view id = TrimBlanks(q.fields.Value("CONTEST_ID"));
  if (!adifContestSet_) {
    // The first record says what the log is: a contest's (a contest
    // logger's export names it in every record) or a logbook.
    adifContestSet_ = true;
    adifContest_.assign(id);
    if (!id.empty()) {
      const NamedRules found = ref_->contests.FindByAdif(id);
      rules_ = found.contest;
      name_ = found.name;
      known_ = rules_ != nullptr ? Known::kRules : Known::kUnknown;
      if (rules_ != nullptr) MakePatterns();
    }
  }
  return known_ != Known::kGeneral && EqualsNoCase(id, adifContest_);
}

void LogChecker::FindPeriod(const LogFile& log, uint32_t firstTime) {
  periodFound_ = true;
  periodCount_ = 0;
  if (rules_ == nullptr || rules_->names.empty()) return;
  if (name_ == nullptr) {
    // Found by its code: the name of the log's mode, else the one whose
    // period holds the first QSO, else the first.
    if (const std::optional<ContestMode> mode = ContestModeOf(log.header.mode))
      for (const ContestName& n : rules_->names) {
        const std::vector<ContestMode>& modes = n.modes.empty() ? rules_->modes : n.modes;
        if (rules_->names.size() > 1 && std::find(modes.begin(), modes.end(), *mode) != modes.end()) {
          name_ = &n;
          break;
        }
      }
    const int year = BreakUtc(firstTime).year;
    for (const ContestName& n : rules_->names)
      for (const PeriodRule& rule : n.periods)
        if (name_ == nullptr && rule.anchor != PeriodAnchor::kWeekly)
          if (const std::optional<int64_t> start = PeriodStart(rule, year);
              start && firstTime >= *start && firstTime < *start + int64_t{rule.minutes} * 60)
            name_ = &n;
    if (name_ == nullptr) name_ = &rules_->names[0];
  }
  int year = 0;
  const std::string_view y = Text(log.header.year, sizeof log.header.year);
  if (y.size() == 4 && AllDigits(y)) year = static_cast<int>(LeadingNumber(y));
  if (year == 0) year = BreakUtc(firstTime).year;
  for (const PeriodRule& rule : name_->periods) {
    std::optional<int64_t> start = PeriodStart(rule, year);
    if (!start) continue;
    if (rule.anchor == PeriodAnchor::kWeekly) {
      // The week's session nearest the first QSO.
      constexpr int64_t kWeek = 7 * 86400;
      const int64_t from = int64_t{firstTime} - *start + kWeek / 2;
      *start += (from >= 0 ? from / kWeek : -((-from + kWeek - 1) / kWeek)) * kWeek;
    }
    if (periodCount_ < periods_.size()) periods_[periodCount_++] = {*start, *start + int64_t{rule.minutes} * 60};
  }
  periodName_.assign(ContestShown());
}

void LogChecker::MakePatterns() {
  dupeRule_ = DupeRuleOf(rules_->dupe.scope);
  if (patternsOf_ == rules_) return;
  patternsOf_ = rules_;
  sentPatterns_.clear();
  receivedPatterns_.clear();
  // A half's words after its call: the columns of the file's [cabrillo]
  // table, each filled from the block (an explicit field's column by the
  // block's field of that type, "exchange" by the block's fields no other
  // column takes); without columns, the block's fields in their order.
  // The field a column stands for where a block sends nothing in it: the
  // field of its type another block sends, with its list and letters (a
  // Field Day class of A-F, not any letter), else the bare type.
  auto columnField = [this](FieldType type) {
    for (const ExchangeRule& b : rules_->exchange)
      for (const ExchangeField& f : b.fields)
        if (f.type == type) return ExchangeField{type, f.list, {}, false, f.letters};
    return ExchangeField{type, {}, {}, false};
  };
  auto patternOf = [&columnField](const ExchangeRule& block, const std::vector<CabrilloColumn>& columns) {
    Pattern p;
    auto add = [&](const ExchangeField& field, bool notSent, bool optional) {
      p.slots.push_back(Slot{field, optional, notSent});
    };
    if (columns.empty()) {
      for (const ExchangeField& f : block.fields) add(f, false, f.optional);
    } else {
      std::vector<bool> used(block.fields.size(), false);
      std::vector<int> taken(columns.size(), -1);
      bool rstColumn = false;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].what != ColumnField::kExchangeField) continue;
        rstColumn = rstColumn || columns[c].field == FieldType::kRst;
        for (std::size_t i = 0; i < block.fields.size() && taken[c] < 0; ++i)
          if (!used[i] && block.fields[i].type == columns[c].field) {
            taken[c] = static_cast<int>(i);
            used[i] = true;
          }
      }
      bool callSeen = false;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        switch (columns[c].what) {
          case ColumnField::kCall:
            if (callSeen) add(ExchangeField{FieldType::kCall, {}, {}, false}, false, false);
            callSeen = true;  // the first is the half's own call
            break;
          case ColumnField::kBlank: break;
          case ColumnField::kExchangeField:
            if (taken[c] >= 0) add(block.fields[static_cast<std::size_t>(taken[c])], false,
                                   block.fields[static_cast<std::size_t>(taken[c])].optional);
            else add(columnField(columns[c].field), true, true);
            break;
          case ColumnField::kExchange: {
            bool any = false;
            for (std::size_t i = 0; i < block.fields.size(); ++i) {
              const FieldType t = block.fields[i].type;
              if (used[i] || (rstColumn && t == FieldType::kRst) || t == FieldType::kCall) continue;
              used[i] = true;
              any = true;
              add(block.fields[i], false, block.fields[i].optional);
            }
            // A station that sends nothing more: "DX" there, or nothing.
            if (!any) add(ExchangeField{FieldType::kLiteral, {}, "DX", false}, true, true);
            break;
          }
        }
      }
    }
    for (const Slot& s : p.slots) p.least += s.optional ? 0 : 1;
    return p;
  };
  sendersVary_ = false;
  allSenders_ = Senders{};
  for (std::size_t i = 0; i < rules_->exchange.size(); ++i) {
    const ExchangeRule& block = rules_->exchange[i];
    sentPatterns_.push_back(patternOf(block, rules_->cabrillo.sent));
    receivedPatterns_.push_back(patternOf(block, rules_->cabrillo.received));
    if (i < 32) allSenders_.possible |= uint32_t{1} << i;
    if (block.by.kind != StationKind::kAll && KnownFromCall(block.by.kind)) sendersVary_ = true;
  }
  // The words of a half, its call with them, where every block gives the
  // same number and none is optional.
  auto fixed = [](const std::vector<Pattern>& patterns) -> std::size_t {
    if (patterns.empty()) return 0;
    for (const Pattern& p : patterns)
      if (p.least != p.slots.size() || p.slots.size() != patterns[0].slots.size()) return 0;
    return patterns[0].slots.size() + 1;
  };
  receivedFits_ = 0;
  for (const Pattern& p : receivedPatterns_)
    for (std::size_t k = p.least; k <= p.slots.size() && k < 32; ++k) receivedFits_ |= uint32_t{1} << k;
  sentFixed_ = fixed(sentPatterns_);
  receivedFixed_ = fixed(receivedPatterns_);
  constSenders_ = SendersOf({}, nullptr);
  // The fast path of the received half: one block for every station, of
  // plain fields only, and no place for the dupe rule to keep.
  fastReceived_ = SIZE_MAX;
  const bool single = (constSenders_.possible & (constSenders_.possible - 1)) == 0;
  if (!sendersVary_ && single && receivedFixed_ != 0 && receivedFixed_ - 1 <= fastTypes_.size() &&
      rules_->dupe.again == DupeAgain::kNever) {
    std::size_t b = 0;
    while (!(constSenders_.possible >> b & 1)) ++b;
    const Pattern& p = receivedPatterns_[b];
    bool plain = true;
    for (std::size_t k = 0; k < p.slots.size(); ++k) {
      const Slot& slot = p.slots[k];
      plain = plain && !slot.notSent && slot.field.list.empty() && IsPlainField(slot.field.type);
      if (plain) fastTypes_[k] = slot.field.type;
    }
    if (plain) fastReceived_ = p.slots.size();
  }
}

LogChecker::Senders LogChecker::SendersOf(std::string_view call, const CountryEntry* country) const {
  Senders s;
  const std::size_t blocks = rules_->exchange.size() < 32 ? rules_->exchange.size() : 32;
  for (std::size_t i = 0; i < blocks; ++i) {
    const Holds h = StationHolds(rules_->exchange[i].by, call, country, *rules_);
    if (h == Holds::kNo) continue;
    s.possible |= uint32_t{1} << i;
    if (h == Holds::kYes) {
      s.expected = static_cast<int>(i);
      break;
    }
  }
  if (s.possible == 0) s = allSenders_;
  return s;
}

bool LogChecker::SlotValid(const Slot& slot, std::string_view word) const {
  if (slot.notSent && EqualsNoCase(word, "DX")) return true;
  return ExchangeWordValid(slot.field, word, *rules_, ref_->areas.get());
}

bool LogChecker::Fits(const Pattern& p, const std::string_view* words, std::size_t n) const {
  // Slot by slot; an optional one may be left out (a few slots: tried both ways).
  auto match = [&](auto& self, std::size_t slot, std::size_t word) -> bool {
    if (slot == p.slots.size()) return word == n;
    const Slot& s = p.slots[slot];
    if (word < n && SlotValid(s, words[word]) && self(self, slot + 1, word + 1)) return true;
    return s.optional && self(self, slot + 1, word);
  };
  return n >= p.least && n <= p.slots.size() && match(match, 0, 0);
}

namespace {

// The slot the k-th of n words stands in: the pattern's optional slots
// left out from the last, as many as the words fall short of its slots.
template <typename P>
std::size_t SlotIndexOf(const P& p, std::size_t n, std::size_t k) {
  std::size_t skip = p.slots.size() - n;
  std::vector<bool> left(p.slots.size(), false);
  for (std::size_t i = p.slots.size(); i-- > 0 && skip > 0;)
    if (p.slots[i].optional) {
      left[i] = true;
      --skip;
    }
  for (std::size_t i = 0; i < p.slots.size(); ++i) {
    if (left[i]) continue;
    if (k == 0) return i;
    --k;
  }
  return p.slots.size();
}

}  // namespace

void LogChecker::CheckHalf(bool sentSide, const std::string_view* words, std::size_t n, const Senders& senders,
                           std::string_view call, Where where, std::string_view* place) {
  const std::vector<Pattern>& patterns = sentSide ? sentPatterns_ : receivedPatterns_;
  const std::string_view side = sentSide ? "sent" : "received";
  // The possible blocks, the expected one first.
  std::size_t order[32];
  std::size_t count = 0;
  if (senders.expected >= 0) order[count++] = static_cast<std::size_t>(senders.expected);
  for (std::size_t i = 0; i < patterns.size() && i < 32; ++i)
    if ((senders.possible >> i & 1) && static_cast<int>(i) != senders.expected) order[count++] = i;
  auto placeOf = [&](const Pattern& p) {
    if (place == nullptr) return;
    const FieldType wanted = rules_->dupe.again == DupeAgain::kNewGrid ? FieldType::kGrid : FieldType::kCounty;
    for (std::size_t k = 0; k < n; ++k)
      if (const std::size_t i = SlotIndexOf(p, n, k); i < p.slots.size() && p.slots[i].field.type == wanted) *place = words[k];
  };
  for (std::size_t j = 0; j < count; ++j)
    if (Fits(patterns[order[j]], words, n)) {
      placeOf(patterns[order[j]]);
      return;
    }
  auto fieldsText = [&](const Pattern& p) {
    std::string text;
    for (const Slot& s : p.slots) text.append(text.empty() ? "" : ", ").append(FieldNoun(s.field.type));
    return text;
  };
  std::string exchange;  // the words with one blank between them
  for (std::size_t k = 0; k < n; ++k) exchange.append(k == 0 ? "" : " ").append(words[k]);
  // The exchange of another kind of station than this one is said to be.
  for (std::size_t i = 0; i < patterns.size() && i < 32; ++i) {
    if ((senders.possible >> i & 1) || !Fits(patterns[i], words, n)) continue;
    placeOf(patterns[i]);
    if (!WillShow(Severity::kWarning, "exchange")) {
      Problem(Severity::kWarning, "exchange", where, {});
      return;
    }
    std::string what = "the " + std::string(side) + " exchange " + Quoted(exchange) + " is what stations of " +
                       Quoted(StationWord(rules_->exchange[i].by)) + " send; " + std::string(call);
    if (count != 0) {
      const std::size_t e = order[0];
      what += " is of " + Quoted(StationWord(rules_->exchange[e].by)) + ", which sends " + fieldsText(patterns[e]);
    }
    Problem(Severity::kWarning, "exchange", where, what);
    return;
  }
  // No block fits: each word that none of the possible blocks of its
  // number of words takes is named, with what it could be.
  std::size_t fitting[32];
  std::size_t fit = 0;
  for (std::size_t j = 0; j < count; ++j)
    if (n >= patterns[order[j]].least && n <= patterns[order[j]].slots.size()) fitting[fit++] = order[j];
  if (fit == 0) {
    std::string what = "the " + std::string(side) + " exchange " + Quoted(exchange) + " has " + Plural(n, "word", "words") + " where ";
    const Pattern& p = patterns[count != 0 ? order[0] : 0];
    what += std::string(ContestShown()) + "'s has " + std::to_string(p.least);
    if (p.slots.size() != p.least) what += " to " + std::to_string(p.slots.size());
    what += " (" + fieldsText(p) + ")";
    Problem(Severity::kError, "exchange", where, what);
    return;
  }
  const uint64_t errorsBefore = counts_.errors;
  for (std::size_t k = 0; k < n; ++k) {
    std::string could;
    bool valid = false;
    std::vector<FieldType> said;
    for (std::size_t j = 0; j < fit && !valid; ++j) {
      const Pattern& p = patterns[fitting[j]];
      const std::size_t i = SlotIndexOf(p, n, k);
      if (i >= p.slots.size()) continue;
      const Slot& s = p.slots[i];
      if (SlotValid(s, words[k])) valid = true;
      if (std::find(said.begin(), said.end(), s.field.type) != said.end()) continue;
      said.push_back(s.field.type);
      could.append(could.empty() ? "" : " or ");
      if (s.notSent) could.append("\"DX\" or ");
      could.append(ExchangeFieldWhat(s.field, *rules_, ref_->areas.get()));
    }
    if (!valid) Problem(Severity::kError, "exchange", where, std::string(side) + " " + Quoted(words[k]) + " is no " + could);
  }
  if (counts_.errors == errorsBefore)
    Problem(Severity::kError, "exchange", where,
            "the " + std::string(side) + " exchange " + Quoted(exchange) + " is none that a station of " +
                std::string(ContestShown()) + " sends");
}

void LogChecker::CheckCabExchange(const LogFile& log, const LineWords& w, const QsoRecord* q, Where where,
                                  QsoFacts& facts) {
  // freq mode date time call [sent...] call [received...] [transmitter]
  const std::size_t n = w.count >= 6 && !w.tooMany ? w.count - 4 : 0;
  const bool ruled = known_ == Known::kRules;
  std::size_t sent = 0;      // the sent half's words, its call with them; 0: the halves are not known
  std::size_t received = 0;  // the received half's (without a transmitter column where the shape is fixed)
  bool fixedShape = false;
  if (n != 0 && !ruled) {
    // Without the contest's rules: two halves of as many words, and a
    // transmitter column when one is left over; where the word there is
    // no call, the first after the sent call shaped as one begins the
    // received half (a line that lacks a word of an exchange).
    sent = CabSentHalfUnknown([&w](std::size_t k) { return w[4 + k]; }, n, n / 2);
    received = n - sent;
  } else if (n != 0) {
    if (!sentKnown_) {
      // The log's own station, by its CALLSIGN (else its first line's call).
      const FieldList& tags = lines_.Tags().Empty() ? log.header.cabrilloTags : lines_.Tags();
      std::string_view own = TrimBlanks(tags.Value("CALLSIGN"));
      if (own.empty()) own = w[4];
      ownCall_.assign(own);
      QsoFacts ownFacts;
      sentSenders_ = sendersVary_ ? SendersOf(ownCall_, CountryOf(ownCall_, ownFacts)) : constSenders_;
      sentKnown_ = true;
    }
    if (sentFixed_ != 0 && receivedFixed_ != 0 &&
        (n == sentFixed_ + receivedFixed_ || (n == sentFixed_ + receivedFixed_ + 1 && IsTransmitter(w[3 + n])))) {
      sent = sentFixed_;
      received = receivedFixed_;
      fixedShape = true;
    } else {
      // The numbers of sent words the station's blocks give (the expected
      // block's first, all of its slots, then fewer), parted where the
      // received half begins as the reader parts them.
      uint8_t lengths[256];
      std::size_t count = 0;
      auto addBlock = [&](std::size_t b) {
        const Pattern& p = sentPatterns_[b];
        for (std::size_t s = p.slots.size() + 1; s >= p.least + 1 && count < std::size(lengths); --s)
          lengths[count++] = static_cast<uint8_t>(std::min<std::size_t>(s, 255));
      };
      if (sentSenders_.expected >= 0) addBlock(static_cast<std::size_t>(sentSenders_.expected));
      for (std::size_t b = 0; b < sentPatterns_.size() && b < 32; ++b)
        if ((sentSenders_.possible >> b & 1) && static_cast<int>(b) != sentSenders_.expected) addBlock(b);
      sent = CabSentHalf([&w](std::size_t k) { return w[4 + k]; }, n, lengths, count, receivedFits_);
      if (sent != 0) received = n - sent;
      if (sent == 0)
        Problem(Severity::kError, "qso-line", where,
                "the QSO line has " + Plural(n, "word", "words") + " after its time, too few for " +
                    std::string(ContestShown()) + "'s calls and exchanges");
    }
  }
  // The worked call: its column where the halves are known, else the one
  // the reader took.
  std::string_view call;
  if (sent != 0) {
    call = w[4 + sent];
  } else if (q != nullptr) {
    call = q->fields.Value("CALL");
    if (call.empty()) call = Text(q->call, sizeof q->call);
    if (call.empty()) Problem(Severity::kError, "call", where, "the QSO has no call");
  }
  if (!call.empty() && !w.Placeholder(call) && CheckCall("call", "", call, where, true)) facts.call = call;
  if (sent == 0) return;
  // The sent half (the log's own call and exchange), the same on most lines.
  const std::string_view sentSide = w.Span(4, sent);
  if (!sentMemo_.Same(sentSide)) {
    const uint64_t before = counts_.errors + counts_.warnings;
    if (!w.Placeholder(w[4])) CheckCall("call", "the sent call ", w[4], where, false);
    if (ruled && !w.question) {
      std::string_view words[LineWords::kMax];
      w.Copy(5, sent - 1, words);
      CheckHalf(true, words, sent - 1, sentSenders_, ownCall_, where, nullptr);
    }
    // A side with a placeholder or a problem is looked at again each time.
    if (counts_.errors + counts_.warnings == before && !w.question) sentMemo_.Keep(sentSide);
  }
  if (!ruled || w.question) return;
  // The received half: each word as the block the worked station sends
  // puts it, the words of the line before taken as they were where the
  // block is the same. A last word of one digit is a transmitter's where
  // the half fits without it and not with it.
  const std::size_t first = 5 + sent;
  std::size_t m = received - 1;
  if (fixedShape && m == fastReceived_) {
    // The plain exchange every station sends (a report and a zone or a
    // serial): each word by its reading, from what the checker keeps at
    // hand; the rules' tables, which fall out of the caches between two
    // lines, are left alone.
    std::size_t k = 0;
    for (; k < m; ++k) {
      const std::string_view word = w[first + k];
      if (receivedMemo_[k].Same(word)) continue;
      if (!PlainValid(fastTypes_[k], word)) break;
      receivedMemo_[k].Keep(word);
    }
    if (k == m) return;
  }
  const Senders senders = !sendersVary_ ? constSenders_ : SendersOf(facts.call, CountryOf(facts.call, facts));
  std::string_view* place = rules_->dupe.again != DupeAgain::kNever ? &facts.place : nullptr;
  std::string_view words[LineWords::kMax];
  w.Copy(first, m, words);
  if (!fixedShape && m >= 1 && IsTransmitter(words[m - 1])) {
    bool with = false, without = false;
    for (std::size_t b = 0; b < receivedPatterns_.size() && b < 32; ++b) {
      with = with || Fits(receivedPatterns_[b], words, m);
      without = without || Fits(receivedPatterns_[b], words, m - 1);
    }
    if (without && !with) --m;
  }
  CheckHalf(false, words, m, senders, facts.call.empty() ? call : facts.call, where, place);
}

namespace {

// The record fields whose values the check judges, each by the reading of
// its kind: the fields the readers take a typed value from.
enum JudgedField : uint8_t {
  kFieldDate, kFieldTime, kFieldDateOff, kFieldTimeOff, kFieldFreq, kFieldBand, kFieldCall, kFieldStationCall,
  kFieldOperator, kFieldCqz, kFieldMyCqz, kFieldItuz, kFieldMyItuz, kFieldStx, kFieldSrx, kFieldRstSent,
  kFieldRstRcvd, kFieldState, kFieldMyState, kFieldSect, kFieldMySect, kFieldPrecedence, kFieldCheck, kFieldGrid,
  kFieldMyGrid, kFieldName, kJudgedFields
};
// Index = JudgedField.
constexpr std::array<std::string_view, kJudgedFields> kJudgedNames{
    "QSO_DATE", "TIME_ON", "QSO_DATE_OFF", "TIME_OFF", "FREQ", "BAND", "CALL", "STATION_CALLSIGN", "OPERATOR",
    "CQZ", "MY_CQ_ZONE", "ITUZ", "MY_ITU_ZONE", "STX", "SRX", "RST_SENT", "RST_RCVD", "STATE", "MY_STATE",
    "ARRL_SECT", "MY_ARRL_SECT", "PRECEDENCE", "CHECK", "GRIDSQUARE", "MY_GRIDSQUARE", "NAME"};

// The field a name is, kJudgedFields for one the check does not judge.
JudgedField JudgedFieldOf(std::string_view name) {
  for (std::size_t i = 0; i < kJudgedNames.size(); ++i)
    if (name.size() == kJudgedNames[i].size() && EqualsNoCase(name, kJudgedNames[i])) return static_cast<JudgedField>(i);
  return kJudgedFields;
}

// Whether two texts of a field give one value: the same text (letter case
// aside), or for FREQ the same frequency ("14.025" and "14.0250").
bool SameValue(JudgedField field, std::string_view a, std::string_view b) {
  if (EqualsNoCase(a, b)) return true;
  if (field != kFieldFreq) return false;
  const Reading<Frequency> x = ReadFrequencyMhz(a), y = ReadFrequencyMhz(b);
  return x.Valid() && y.Valid() && x.value.units == y.value.units && !x.value.finer && !y.value.finer;
}

// A reading's outcome, whatever its value's type.
struct Verdict {
  Validity state;
  std::string why;
  bool Absent() const { return state == Validity::kAbsent; }
  bool Valid() const { return state == Validity::kValid; }
};
template <auto Read>
Verdict VerdictOf(std::string_view text) {
  auto reading = Read(text);
  return Verdict{reading.state, std::move(reading.why)};
}
// A Sweepstakes check: two digits.
Reading<bool> ReadCheck(std::string_view text) {
  if (text.empty()) return Reading<bool>::None();
  return IsCheck(text) ? Reading<bool>::Of(true) : Reading<bool>::Bad("two digits");
}

// The fields of the exchange and what each holds.
struct JudgedExchange {
  JudgedField field;
  uint32_t kind;
  std::string_view what;
  Verdict (*read)(std::string_view);
};
constexpr JudgedExchange kExchangeFields[] = {
    {kFieldCqz, kValueCqZone, "CQ zone", VerdictOf<ReadCqZone>},
    {kFieldMyCqz, kValueCqZone, "CQ zone", VerdictOf<ReadCqZone>},
    {kFieldItuz, kValueItuZone, "ITU zone", VerdictOf<ReadItuZone>},
    {kFieldMyItuz, kValueItuZone, "ITU zone", VerdictOf<ReadItuZone>},
    {kFieldStx, kValueSerial, "serial number", VerdictOf<ReadSerial>},
    {kFieldSrx, kValueSerial, "serial number", VerdictOf<ReadSerial>},
    {kFieldRstSent, kValueReport, "RST or dB report", VerdictOf<ReadReport>},
    {kFieldRstRcvd, kValueReport, "RST or dB report", VerdictOf<ReadReport>},
    {kFieldState, kValueState, "state", VerdictOf<ReadAreaWord>},
    {kFieldMyState, kValueState, "state", VerdictOf<ReadAreaWord>},
    {kFieldSect, kValueSection, "section", VerdictOf<ReadAreaWord>},
    {kFieldMySect, kValueSection, "section", VerdictOf<ReadAreaWord>},
    {kFieldPrecedence, kValuePrecedence, "precedence", VerdictOf<ReadPrecedence>},
    {kFieldCheck, kValueCheck, "check", VerdictOf<ReadCheck>},
    {kFieldGrid, kValueGrid, "grid square", VerdictOf<ReadGrid>},
    {kFieldMyGrid, kValueGrid, "grid square", VerdictOf<ReadGrid>},
    {kFieldName, kValueName, "name", VerdictOf<ReadName>},
};

// The kinds of value CheckFields judges from a record's fields; a reader's
// mark of another kind is named by CheckInvalidMarks.
constexpr uint32_t kKindsOfFields = kValueDate | kValueTime | kValueTimeOff | kValueCall | kValueBand |
                                    kValueFrequency | kValueCqZone | kValueItuZone | kValueSerial | kValueReport |
                                    kValueSection | kValueState | kValuePrecedence | kValueCheck | kValueGrid |
                                    kValueName;

}  // namespace

void LogChecker::CheckFields(const QsoRecord& q, Where where, QsoFacts& facts, uint32_t& given, uint32_t& invalid) {
  // The first field of each judged name; a second of another value is a
  // problem of its own: which of them the log means cannot be known.
  std::array<std::string_view, kJudgedFields> value{};
  std::array<bool, kJudgedFields> present{};
  for (std::size_t i = 0; i < q.fields.Size(); ++i) {
    const JudgedField f = JudgedFieldOf(q.fields.Name(i));
    if (f == kJudgedFields) continue;
    const std::string_view v = q.fields.ValueAt(i);
    if (!present[f]) {
      present[f] = true;
      value[f] = v;
    } else if (!SameValue(f, value[f], v)) {
      Problem(Severity::kError, "field-twice", where,
              std::string(kJudgedNames[f]) + " twice, " + Quoted(value[f]) + " and " + Quoted(v) +
                  ": which the log means cannot be known");
    }
  }
  auto judge = [&](JudgedField f, uint32_t kind, std::string_view code, std::string_view what, const auto& reading) {
    if (!present[f] || reading.Absent()) return;
    given |= kind;
    if (reading.Valid()) return;
    invalid |= kind;
    Problem(Severity::kError, code, where, InvalidValueText(kJudgedNames[f], value[f], what, Why(what, reading.why).empty() ? "" : reading.why));
  };
  auto judgeCall = [&](JudgedField f) {
    if (!present[f] || value[f].empty()) return false;
    given |= kValueCall;
    if (CheckCall("call", std::string(kJudgedNames[f]) + " ", value[f], where, f == kFieldCall)) return true;
    invalid |= kValueCall;
    return false;
  };

  // The date and time.
  const Reading<CivilDate> date = ReadAdifDate(value[kFieldDate]);
  const Reading<DayTime> time = ReadAdifTime(value[kFieldTime]);
  judge(kFieldDate, kValueDate, "date", "date", date);
  judge(kFieldTime, kValueTime, "date", "time", time);
  if (date.Absent()) Problem(Severity::kError, "date", where, "the QSO has no QSO_DATE");
  else if (time.Absent()) Problem(Severity::kError, "date", where, "the QSO has no TIME_ON");
  if (date.Valid() && time.Valid()) {
    if (const Reading<uint32_t> at = RecordTimeOf(date.value, time.value); at.Valid()) {
      facts.time = at.value;
    } else {
      invalid |= kValueDate;
      Problem(Severity::kError, "date", where,
              "QSO_DATE " + Quoted(value[kFieldDate]) + " with TIME_ON " + Quoted(value[kFieldTime]) +
                  " is no time a record holds (" + at.why + ")");
    }
  }
  judge(kFieldDateOff, kValueTimeOff, "date", "date", ReadAdifDate(value[kFieldDateOff]));
  judge(kFieldTimeOff, kValueTimeOff, "date", "time", ReadAdifTime(value[kFieldTimeOff]));

  // The band and the frequency, each valid and the two agreeing.
  const Reading<Frequency> frequency = ReadFrequencyMhz(value[kFieldFreq]);
  const Reading<BandNumber> band = ReadAdifBand(value[kFieldBand]);
  judge(kFieldFreq, kValueFrequency, "freq", "frequency", frequency);
  judge(kFieldBand, kValueBand, "band", "ADIF band", band);
  BandNumber fromFrequency = 0;
  if (frequency.Valid()) {
    const Reading<BandNumber> inBand = BandOfFrequency(frequency.value.units);
    if (inBand.Valid()) fromFrequency = inBand.value;
    else Problem(Severity::kError, "freq", where, OutsideBands(frequency.value.units));
  }
  if (band.Valid() && fromFrequency != 0 && fromFrequency != band.value) {
    invalid |= kValueBand;
    Problem(Severity::kError, "band", where,
            FrequencyText(frequency.value.units) + " lies in " + std::string(BandName(fromFrequency)) +
                ", the QSO names " + std::string(BandName(band.value)));
  } else {
    facts.band = band.Valid() ? band.value : fromFrequency;
  }
  if (band.Absent() && frequency.Absent()) Problem(Severity::kError, "band", where, "the QSO gives neither a band nor a frequency");

  // The calls.
  if (judgeCall(kFieldCall)) facts.call = value[kFieldCall];
  else if (!present[kFieldCall] || value[kFieldCall].empty()) Problem(Severity::kError, "call", where, "the QSO has no call");
  judgeCall(kFieldStationCall);
  judgeCall(kFieldOperator);

  // The exchange's values.
  for (const JudgedExchange& e : kExchangeFields) judge(e.field, e.kind, "exchange", e.what, e.read(value[e.field]));
}

void LogChecker::CheckTypedValues(const QsoRecord& q, Where where, QsoFacts& facts) {
  if (!(q.invalid & (kValueDate | kValueTime))) {
    if (q.timeOn == 0) Problem(Severity::kError, "date", where, "the QSO has no date and time");
    else facts.time = q.timeOn;
  }
  if (!(q.invalid & (kValueBand | kValueFrequency))) {
    const BandNumber fromFrequency = q.frequency != 0 ? BandForFrequency(q.frequency) : 0;
    if (q.frequency != 0 && fromFrequency == 0)
      Problem(Severity::kError, "freq", where, OutsideBands(q.frequency));
    else if (q.frequency != 0 && q.band != 0 && q.band != fromFrequency)
      Problem(Severity::kError, "band", where,
              FrequencyText(q.frequency) + " lies in " + std::string(BandName(fromFrequency)) + ", the QSO names " +
                  std::string(BandName(q.band)));
    else if (q.frequency == 0 && q.band == 0)
      Problem(Severity::kError, "band", where, "the QSO gives neither a band nor a frequency");
    else
      facts.band = q.band != 0 ? q.band : fromFrequency;
  }
  if (!(q.invalid & kValueCall)) {
    const std::string_view call = TrimBlanks(Text(q.call, sizeof q.call));
    if (call.empty()) Problem(Severity::kError, "call", where, "the QSO has no call");
    else if (CheckCall("call", "", call, where, true)) facts.call = call;
  }
}


void LogChecker::CheckRecordExchange(const QsoRecord& q, Where where, uint32_t given, uint32_t invalid) {
  const std::string_view modeName = Text(q.modeName, sizeof q.modeName);
  if (invalid & kValueMode) {
    // named as invalid already
  } else if (q.mode == kNoMode && modeName.empty()) {
    Problem(Severity::kError, "mode", where, "the QSO gives no mode");
  } else if (q.mode == kNoMode && AdifModeOf(modeName).modeRow == 0 && !EqualsNoCase(modeName, "DATA")) {
    Problem(Severity::kError, "mode", where, Quoted(modeName) + " is no mode ADIF lists");
  }
  // The typed reports of a record without fields: an RST of two or three
  // digits, or a dB report (a positive one reads as an RST: a record
  // cannot tell "+05" from "5").
  auto report = [](int v) {
    if (v >= -50 && v <= 50) return true;
    char text[8];
    const int n = FormatTo(text, sizeof text, "%d", v);
    return n > 0 && ReadReport(std::string_view(text, static_cast<std::size_t>(n))).Valid();
  };
  auto bad = [&](std::string what) { Problem(Severity::kError, "exchange", where, what); };
  if (!(given & kValueReport) && !(invalid & kValueReport)) {
    if (q.rstRcvd != 0 && !report(q.rstRcvd)) bad("the received report " + std::to_string(q.rstRcvd) + " is no RST or dB report");
    if (q.rstSent != 0 && !report(q.rstSent)) bad("the sent report " + std::to_string(q.rstSent) + " is no RST or dB report");
  }
}

namespace {

// The kind of value (ValueKind) the check of a record's fields judges a
// typed field by, 0 for one it does not.
uint32_t KindOfField(FieldType type) {
  switch (type) {
    case FieldType::kRst: return kValueReport;
    case FieldType::kSerial: return kValueSerial;
    case FieldType::kCqZone: return kValueCqZone;
    case FieldType::kItuZone: return kValueItuZone;
    case FieldType::kState:
    case FieldType::kProvince:
    case FieldType::kStateProvince: return kValueState;
    case FieldType::kSection: return kValueSection;
    case FieldType::kName: return kValueName;
    case FieldType::kGrid: return kValueGrid;
    case FieldType::kPower: return kValuePower;
    case FieldType::kAge: return kValueAge;
    case FieldType::kCheck: return kValueCheck;
    case FieldType::kPrecedence: return kValuePrecedence;
    default: return 0;
  }
}

// Whether a record that lacks the field lacks a part of its exchange: the
// fields loggers keep in a field of their own (ADIF's CQZ, SRX, ARRL_SECT,
// STATE, NAME...), and a society in the exchange's text. A power, an age,
// a county and the like many loggers keep nowhere, or in the exchange's
// text; a country's prefix is the call's.
bool AbsenceCounts(FieldType type) {
  switch (type) {
    case FieldType::kSerial:
    case FieldType::kCqZone:
    case FieldType::kItuZone:
    case FieldType::kState:
    case FieldType::kProvince:
    case FieldType::kStateProvince:
    case FieldType::kSection:
    case FieldType::kName:
    case FieldType::kGrid:
    case FieldType::kCheck:
    case FieldType::kPrecedence:
    case FieldType::kClass:
    case FieldType::kSociety: return true;
    default: return false;
  }
}

// A record's typed value of the field (records without fields), as text
// in buffer when it is a number or a letter; empty: none. *known is false
// for a field the readers of such records do not keep apart.
std::string_view TypedValueOf(const QsoRecord& q, FieldType type, char (&buffer)[16], bool* known) {
  *known = true;
  auto number = [&](long v) {
    if (v <= 0) return std::string_view();
    const int n = FormatTo(buffer, sizeof buffer, "%ld", v);
    return std::string_view(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  };
  switch (type) {
    case FieldType::kCqZone: return number(q.cqZone);
    case FieldType::kItuZone: return number(q.ituZone);
    case FieldType::kSerial: return number(q.serialRcvd);
    case FieldType::kSection: return Text(q.section, sizeof q.section);
    case FieldType::kPrecedence:
      if (q.precedence <= ' ') return {};
      buffer[0] = static_cast<char>(q.precedence);
      return std::string_view(buffer, 1);
    case FieldType::kSociety: return Text(q.exchange, sizeof q.exchange);
    default: *known = false; return {};
  }
}

}  // namespace

void LogChecker::CheckRecordByRules(const QsoRecord& q, Where where, uint32_t given, uint32_t invalid, QsoFacts& facts) {
  const bool withFields = !q.fields.Empty();
  const Senders senders = !sendersVary_ ? constSenders_
                          : facts.call.empty() ? allSenders_
                                               : SendersOf(facts.call, CountryOf(facts.call, facts));
  // The exchange as one text, where a logger keeps it so (SRX_STRING, a
  // record's exchange): a field it has no field of its own for is there.
  const bool exchangeText = withFields ? !TrimBlanks(q.fields.Value("SRX_STRING")).empty() : q.exchange[0] != '\0';
  struct Missing {
    const ExchangeField* field = nullptr;  // the first the record lacks
    const ExchangeField* wrong = nullptr;  // else the first whose value is not of its list or table
    std::string value;
    std::string_view name;  // the ADIF field it is in
  };
  // What a block finds of a record: every field it needs given and of its
  // list, or the first missing or wrong.
  auto look = [&](const ExchangeRule& block) {
    Missing m;
    for (const ExchangeField& f : block.fields) {
      if (f.type == FieldType::kRst || f.type == FieldType::kCall || f.type == FieldType::kLiteral) continue;
      std::string_view value, name;
      bool known = AbsenceCounts(f.type);
      char buffer[16];
      if (withFields) {
        for (std::string_view n : AdifFieldsOf(f.type, false))
          if (value.empty()) {
            value = TrimBlanks(q.fields.Value(n));
            name = n;
          }
      } else {
        bool kept = true;
        value = TypedValueOf(q, f.type, buffer, &kept);
        known = known && kept;
      }
      const uint32_t kind = KindOfField(f.type);
      // A value given but invalid is named already, by its reading.
      if (kind != 0 && (invalid & kind) != 0) continue;
      if (value.empty()) {
        if (!known || f.optional || exchangeText || (kind != 0 && (given & kind) != 0)) continue;
        if (m.field == nullptr) m.field = &f;
        continue;
      }
      if (m.wrong == nullptr && !ExchangeWordValid(f, value, *rules_, ref_->areas.get())) {
        m.wrong = &f;
        m.value.assign(value);
        m.name = name;
      }
    }
    return m;
  };
  std::size_t order[32];
  std::size_t count = 0;
  if (senders.expected >= 0) order[count++] = static_cast<std::size_t>(senders.expected);
  for (std::size_t i = 0; i < rules_->exchange.size() && i < 32; ++i)
    if ((senders.possible >> i & 1) && static_cast<int>(i) != senders.expected) order[count++] = i;
  Missing first;
  std::string lacking;
  std::vector<FieldType> said;
  for (std::size_t j = 0; j < count; ++j) {
    const Missing m = look(rules_->exchange[order[j]]);
    if (m.field == nullptr && m.wrong == nullptr) return;
    if (j == 0) first = m;
    if (m.field != nullptr && std::find(said.begin(), said.end(), m.field->type) == said.end()) {
      said.push_back(m.field->type);
      lacking.append(lacking.empty() ? "" : " or ").append(FieldNoun(m.field->type));
    }
  }
  if (first.field != nullptr) {
    Problem(Severity::kError, "exchange", where, "no received " + lacking);
  } else if (first.wrong != nullptr) {
    const std::string what = ExchangeFieldWhat(*first.wrong, *rules_, ref_->areas.get());
    if (withFields) Problem(Severity::kError, "exchange", where, std::string(first.name) + " " + Quoted(first.value) + " is no " + what);
    else Problem(Severity::kError, "exchange", where, "the received " + std::string(FieldNoun(first.wrong->type)) + " " + Quoted(first.value) + " is no " + what);
  }
}
namespace {

// What a reader's mark of each kind of value (ValueKind, bit by bit) is
// named as: the problem's code and the value.
struct MarkedKind {
  uint32_t kind;
  std::string_view code;
  std::string_view what;
};
constexpr MarkedKind kMarkedKinds[] = {
    {kValueDate, "date", "date"},           {kValueTime, "date", "time"},
    {kValueCall, "call", "call"},           {kValueBand, "band", "band"},
    {kValueFrequency, "freq", "frequency"}, {kValueMode, "mode", "mode"},
    {kValueCqZone, "exchange", "CQ zone"},  {kValueItuZone, "exchange", "ITU zone"},
    {kValueSerial, "exchange", "serial number"}, {kValueReport, "exchange", "report"},
    {kValueSection, "exchange", "section"}, {kValueState, "exchange", "state"},
    {kValuePrecedence, "exchange", "precedence"}, {kValueGrid, "exchange", "grid square"},
    {kValueName, "exchange", "name"},       {kValuePower, "exchange", "power"},
    {kValueAge, "exchange", "age"},         {kValueCheck, "exchange", "check"},
    {kValueNumber, "exchange", "member number"}, {kValueTimeOff, "date", "end time"},
};

}  // namespace

void LogChecker::CheckInvalidMarks(const QsoRecord& q, Where where, uint32_t kinds) {
  kinds &= q.invalid;
  if (kinds == 0) return;
  // The reader's reason, kept for the first of the record's own kinds it
  // found invalid, is said once, for the first of them marked.
  bool reasonSaid = q.invalidWhy.empty() || (kinds & kRecordValueKinds) == 0;
  for (const MarkedKind& m : kMarkedKinds) {
    if (!(kinds & m.kind)) continue;
    if (!reasonSaid && (m.kind & kRecordValueKinds)) {
      reasonSaid = true;
      Problem(Severity::kError, m.code, where, q.invalidWhy);
    } else {
      Problem(Severity::kError, m.code, where, "the log's " + std::string(m.what) + " is invalid");
    }
  }
}


void LogChecker::CheckFacts(const QsoRecord& q, Where where, QsoFacts& facts, bool ofTheContest) {
  // A logbook's records, and those of another contest in it, have no
  // order, period or dupes to keep.
  if (!ofTheContest || known_ == Known::kGeneral) return;
  // The time order: each QSO against the one before it that has a time,
  // so that one wrong date is named once, not at every QSO after it.
  if (facts.time != 0) {
    if (facts.time < previousTime_) {
      // Made in one kept string, and only while the kind is shown: a log
      // out of order says this of many QSOs.
      what_.clear();
      if (WillShow(Severity::kWarning, "time-order")) {
        AppendUtc(what_, facts.time, "%Y-%m-%d %H%M");
        what_ += " is earlier than the QSO before (";
        AppendUtc(what_, previousTime_, "%Y-%m-%d %H%M");
        what_ += ')';
      }
      Problem(Severity::kWarning, "time-order", where, what_);
    }
    previousTime_ = facts.time;
  }
  // What the contest's rules say of the QSO: without them, nothing more.
  if (known_ != Known::kRules) return;
  // The call in upper case, for the country file, MASTER.SCP and dupes.
  const std::size_t n = facts.call.size() < sizeof upperCall_ ? facts.call.size() : sizeof upperCall_ - 1;
  for (std::size_t i = 0; i < n; ++i) upperCall_[i] = UpperAscii(facts.call[i]);
  const std::string_view call(upperCall_, n);
  if (!call.empty()) {
    ref_->masterScp.Prefetch(call);  // looked up last
    if (ref_->countries && !ref_->countries->prefixes.empty()) {
      // Looked up here for most QSOs (a rule of who sends what looks it up
      // before): in line, as it is one of the costs of every QSO.
      if (!facts.countryLooked) {
        facts.countryLooked = true;
        facts.country = ref_->countries->Find(call);
        if (facts.country == nullptr) facts.country = ref_->countries->Find(BaseCall(call));
      }
      if (facts.country == nullptr)
        Problem(Severity::kWarning, "country", where, Quoted(facts.call) + ": the country file has no country for it");
    }
  }
  if (q.unscored != 0) return;  // an X-QSO: kept, not scored
  // The contest's period.
  if (periodCount_ != 0 && facts.time != 0) {
    bool inside = false;
    for (std::size_t i = 0; i < periodCount_; ++i)
      inside = inside || (int64_t{facts.time} >= periods_[i].first && int64_t{facts.time} < periods_[i].second);
    if (!inside) {
      what_.clear();
      if (WillShow(Severity::kWarning, "period")) {
        AppendUtc(what_, facts.time, "%Y-%m-%d %H%M");
        what_ += " is outside the ";
        what_ += periodName_;
        what_ += periodCount_ == 1 ? " period (" : " periods (";
        for (std::size_t i = 0; i < periodCount_; ++i) {
          if (i != 0) what_ += ", ";
          AppendUtc(what_, periods_[i].first, "%Y-%m-%d %H%M");
          what_ += " to ";
          AppendUtc(what_, periods_[i].second, "%Y-%m-%d %H%M");
        }
        what_ += ')';
      }
      Problem(Severity::kWarning, "period", where, what_);
    }
  }
  if (call.empty()) return;
  // Dupes by the contest's rule (a QSO without a valid band is none on a
  // band); a rover's call again from a new grid or county is no dupe.
  const uint8_t modeClass = ModeClass(q);
  const bool byBand = dupeRule_ == DupeRule::kBand || dupeRule_ == DupeRule::kBandAndMode;
  const bool byMode = dupeRule_ == DupeRule::kMode || dupeRule_ == DupeRule::kBandAndMode;
  if (!byBand || facts.band != 0) {
    std::string_view key = call;
    char keyText[64];
    if (!facts.place.empty() && call.size() + 1 + facts.place.size() <= sizeof keyText) {
      std::memcpy(keyText, call.data(), call.size());
      keyText[call.size()] = '/';
      std::memcpy(keyText + call.size() + 1, facts.place.data(), facts.place.size());
      key = std::string_view(keyText, call.size() + 1 + facts.place.size());
    }
    const uint64_t at = where.line != 0 ? where.line : where.record;
    const uint64_t first = dupes_.FirstOrAdd(DupeTable::MakeKey(key, byBand ? facts.band : 0, byMode ? modeClass : 0), at);
    if (first != 0 && WillShow(Severity::kWarning, "dupe")) {
      std::string what = std::string(facts.call);
      if (byBand) what += " on " + std::string(BandName(facts.band));
      if (byMode) what += std::string(byBand ? " " : " on ") + std::string(ModeClassName(modeClass));
      what += " again (" + std::string(DupeRuleText(dupeRule_)) + "): first at " + (where.line != 0 ? "line " : "record ") +
              std::to_string(first);
      Problem(Severity::kWarning, "dupe", where, what);
    } else if (first != 0) {
      Problem(Severity::kWarning, "dupe", where, {});
    }
  }
  // Calls the contests have not heard.
  if (!ref_->masterScp.Empty() && !ref_->masterScp.Has(call) && !ref_->masterScp.Has(BaseCall(call)))
    Problem(Severity::kNote, "scp", where, WillShow(Severity::kNote, "scp") ? Quoted(facts.call) + " is not in MASTER.SCP" : std::string());
}

CheckCounts LogChecker::Check(const std::string& name, const std::string& options, std::string& out) {
  out_ = &out;
  const std::size_t logStart = out.size();
  shownName_ = MessageName(name);
  counts_ = CheckCounts{};
  counts_.logs = 1;
  kinds_.clear();
  previousTime_ = 0;
  periodFound_ = false;
  periodCount_ = 0;
  modeMemo_.size = dateMemo_.size = sentMemo_.size = 0;
  for (ColumnMemo& memo : receivedMemo_) memo.size = 0;
  frequencyKeys_.fill(0);
  dupes_.Clear();
  // A log from standard input is read from the copy the run keeps of it,
  // as a file is: the same findings either way.
  OpenedLog opened = open_(name, options);
  if (!opened.log) {
    Problem(Severity::kError, "open", Where{}, opened.problem);
  } else {
    LogFile& log = *opened.log;
    type_ = opened.type;
    cabrillo_ = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
    const bool lines = cabrillo_ && lines_.Open(name);
    cabVersion_ = lines ? lines_.Version() : LeadingNumber(log.header.cabrilloTags.Value("START-OF-LOG")) == 2 ? 2 : 3;
    FindContest(log, options);
    QsoRecord& q = *record_;
    q.Clear();
    uint64_t record = 0;
    uint64_t lineBefore = 0;  // the line of the record before, for a text log
    for (;;) {
      const int got = log.ReadQso(q);
      if (!got && log.AtEnd()) break;
      ++record;
      Where where{0, record};
      std::string_view cabLine;
      bool lineFound = false;
      if (lines) {
        uint64_t lineNumber = 0;
        lineFound = lines_.NextQso(lineNumber, cabLine);
        if (lineFound) where = Where{lineNumber, 0};
      } else if (const uint64_t line = log.LineOfLastRecord(); line != 0) {
        where = Where{line, 0};
      }
      QsoFacts facts;
      if (!got) {
        // The Cabrillo reader refuses a QSO line having read it whole, and
        // goes on with the next: so does the check, one QSO line of this
        // reading for each, as long as the system can read the file.
        if (cabrillo_ && lineFound && !log.bad()) {
          CheckCabLine(log, nullptr, where, cabLine, facts);
          log.problem.Clear();
          continue;
        }
        // A record the reader refused having read its fields (ADIF): its
        // values are judged, and the reader's reason given where they show
        // no problem. The ADIF reader goes on with the next record, and so
        // do the text logs' readers, a line at a time: the check with them
        // while the line moves on.
        const uint64_t errorsBefore = counts_.errors;
        uint32_t given = 0, invalid = 0;
        if (!cabrillo_ && !q.fields.Empty()) CheckFields(q, where, facts, given, invalid);
        if (counts_.errors == errorsBefore)
          Problem(Severity::kError, "read", where, log.problem.IsSet() ? log.problem.Reason() : "the reader refused this record");
        const bool lineMoved = where.line > lineBefore;
        lineBefore = where.line;
        if (!log.bad() && (opened.type == kTypeAdif || (!cabrillo_ && lineMoved))) {
          log.problem.Clear();
          continue;
        }
        break;
      }
      lineBefore = where.line;
      ++counts_.qsos;
      bool ofTheContest = true;
      if (cabrillo_ && lineFound) {
        CheckCabLine(log, &q, where, cabLine, facts);
      } else if (!q.fields.Empty()) {
        ofTheContest = RecordOfTheContest(q);
        uint32_t given = 0, invalid = 0;
        CheckFields(q, where, facts, given, invalid);
        CheckInvalidMarks(q, where, ~kKindsOfFields);
        invalid |= q.invalid & ~kKindsOfFields;
        CheckRecordExchange(q, where, given, invalid);
        if (ofTheContest && known_ == Known::kRules) CheckRecordByRules(q, where, given, invalid, facts);
      } else {
        CheckTypedValues(q, where, facts);
        CheckInvalidMarks(q, where, ~uint32_t{0});
        CheckRecordExchange(q, where, 0, q.invalid);
        if (known_ == Known::kRules) CheckRecordByRules(q, where, 0, q.invalid, facts);
      }
      if (!periodFound_ && facts.time != 0 && ofTheContest && known_ == Known::kRules) FindPeriod(log, facts.time);
      CheckFacts(q, where, facts, ofTheContest);
    }
    if (cabrillo_) {
      // The header last, when every tag line is known (a SOAPBOX after the
      // QSO lines belongs to it as to the conversion's), its problems put
      // before those of the QSOs.
      if (lines) lines_.ReadToEnd();
      std::string header;
      out_ = &header;
      if (lines || !log.header.cabrilloTags.Empty()) CheckHeader(log);
      if (lines && lines_.EndOfLogLine() == 0) Problem(Severity::kError, "end-of-log", Where{}, "the log has no END-OF-LOG line");
      out_ = &out;
      out.insert(logStart, header);
    }
    lines_.Close();
    log.Close();
  }
  if (counts_.errors != 0) counts_.logsWithErrors = 1;
  AppendMore(out);
  out.append(CheckCountsLine(shownName_, counts_));
  out.push_back('\n');
  out_ = nullptr;
  return counts_;
}

std::string CheckCountsLine(std::string_view name, const CheckCounts& c) {
  return std::string(name) + ": " + Plural(c.qsos, "QSO", "QSOs") + ", " + Plural(c.errors, "error", "errors") + ", " +
         Plural(c.warnings, "warning", "warnings") + ", " + Plural(c.notes, "note", "notes");
}

std::string CheckTotalsLine(const CheckCounts& c) {
  return "total: " + Plural(c.logs, "log", "logs") + ", " + Plural(c.qsos, "QSO", "QSOs") + ", " +
         Plural(c.errors, "error", "errors") + ", " + Plural(c.warnings, "warning", "warnings") + ", " +
         Plural(c.notes, "note", "notes") + "; " + Plural(c.logsWithErrors, "log", "logs") + " with errors";
}

}  // namespace tarvune
