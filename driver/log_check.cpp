#include "driver/log_check.h"

#include <array>
#include <cstring>

#include "formats/adif_fields.h"
#include "formats/cab_template.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/content_detect.h"
#include "logfile/format_types.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"
#include "refdata/contest_rules.h"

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
bool AllAlnum(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c) && !IsLetter(c)) return false;
  return true;
}

// A part between the slashes of a call ReadCall takes (letters and digits)
// that is shaped as a call sign: a letter among its first two characters,
// then a digit, then a letter.
bool IsCallPart(std::string_view s) {
  if (s.size() < 3) return false;
  std::size_t i = IsLetter(s[0]) ? 0 : IsLetter(s[1]) ? 1 : s.size();
  while (i < s.size() && !IsDigit(s[i])) ++i;
  while (i < s.size() && !IsLetter(s[i])) ++i;
  return i < s.size();
}

// The longest part of a call shaped as a call sign ("K1ABC" of
// "DL/K1ABC/P"); empty when none is.
std::string_view LongestCallPart(std::string_view call) {
  if (call.find('/') == std::string_view::npos) return IsCallPart(call) ? call : std::string_view();
  std::string_view best;
  std::size_t start = 0;
  while (start <= call.size()) {
    std::size_t slash = call.find('/', start);
    if (slash == std::string_view::npos) slash = call.size();
    const std::string_view part = call.substr(start, slash - start);
    if (IsCallPart(part) && part.size() > best.size()) best = part;
    start = slash + 1;
  }
  return best;
}

// The call without its portable parts, for the lookups.
std::string_view BaseCall(std::string_view call) {
  const std::string_view part = LongestCallPart(call);
  return part.empty() ? call : part;
}

// The word an IARU HQ station or official sends for the zone: its
// society's or office's letters ("DARC", "ARRL", "R1", "AC"), 2 to 8
// letters and digits with a letter first.
bool IsSociety(std::string_view s) { return s.size() >= 2 && s.size() <= 8 && IsLetter(s[0]) && AllAlnum(s); }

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
  const std::string_view code = CabModeCode(q);
  if (code == "CW") return 1;
  if (code == "PH" || code == "FM") return 2;
  if (code == "RY" || code == "DG") return 3;
  return 0;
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
  bool Placeholder(std::string_view word) const { return question && IsCabPlaceholder(word); }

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
  const char* start_[kMax];
  uint32_t size_[kMax];
};

bool HasCallShape(std::string_view call) { return !LongestCallPart(call).empty(); }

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

LogChecker::LogChecker(std::shared_ptr<const LogReference> reference)
    : ref_(std::move(reference)), record_(std::make_unique<QsoRecord>()) {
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

void LogChecker::Problem(Severity severity, std::string_view code, Where where, std::string_view what) {
  AppendWhere(*out_, where);
  switch (severity) {
    case Severity::kError:
      out_->append(" error ");
      ++counts_.errors;
      break;
    case Severity::kWarning:
      out_->append(" warning ");
      ++counts_.warnings;
      break;
    case Severity::kNote:
      out_->append(" note ");
      ++counts_.notes;
      break;
  }
  out_->append(code);
  out_->append(": ");
  out_->append(what);
  out_->push_back('\n');
}

bool LogChecker::CheckCall(std::string_view code, std::string_view label, std::string_view call, Where where) {
  const Reading<std::string_view> reading = ReadCall(call);
  if (!reading.Valid()) {
    Problem(Severity::kError, code, where,
            std::string(label) + Quoted(call) + " is no call sign" + Why("call sign", reading.why));
    return false;
  }
  if (!HasCallShape(call))
    Problem(Severity::kWarning, code, where,
            std::string(label) + Quoted(call) + " has no part shaped as a call sign (prefix, digit, suffix)");
  return true;
}


void LogChecker::CheckHeader(const LogFile& log) {
  // The tags as the file writes them (a 2.0 CATEGORY line as it stands),
  // from this checker's own reading of the file, those after the QSO lines
  // too (the conversion takes them into the header); as the reader kept
  // them where that reading could not open the file.
  const FieldList& tags = lines_.Tags().Empty() ? log.header.cabrilloTags : lines_.Tags();
  auto lineOf = [&](std::string_view tag) { return Where{lines_.LineOfTag(tag), 0}; };
  const int version = cabVersion_;
  auto value = [&](std::string_view tag) { return TrimBlanks(tags.Value(tag)); };

  std::vector<std::string_view> required = {"CALLSIGN", "CONTEST"};
  if (version >= 3) {
    for (std::string_view t : {"CATEGORY-OPERATOR", "CATEGORY-BAND", "CATEGORY-MODE", "CATEGORY-POWER"})
      required.push_back(t);
    if (EqualsNoCase(value("CATEGORY-OPERATOR"), "MULTI-OP")) required.push_back("CATEGORY-TRANSMITTER");
  } else if (!tags.Has("CATEGORY") && !tags.Has("CATEGORY-OPERATOR")) {
    required.push_back("CATEGORY");
  }
  const std::string_view contest = value("CONTEST");
  if (contest.starts_with("ARRL-") || contest.starts_with("CQ-") || EqualsNoCase(contest, "IARU-HF")) {
    if (version >= 3) required.push_back("LOCATION");
    else if (!tags.Has("LOCATION") && !tags.Has("ARRL-SECTION")) required.push_back("LOCATION");
  }
  for (std::string_view t : required) {
    if (!tags.Has(t)) {
      Problem(Severity::kError, "tag-missing", Where{}, std::string(t) + ": the header has no " + std::string(t) + " line");
    } else if (value(t).empty()) {
      Problem(Severity::kError, "tag-value", lineOf(t), std::string(t) + ": the value is empty");
    }
  }
  const std::string_view start = value("START-OF-LOG");
  if (tags.Has("START-OF-LOG") && start != "3.0" && start != "2.0" && start != "3" && start != "2")
    Problem(Severity::kError, "tag-value", lineOf("START-OF-LOG"),
            "START-OF-LOG: " + Quoted(start) + " is no Cabrillo version (3.0, 2.0)");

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
      if (!OneOf(v, c.words))
        Problem(Severity::kError, "tag-value", where,
                name + ": " + Quoted(v) + " is none of the words Cabrillo 3.0 lists (" + WordList(c.words) + ")");
    }
    if (categoryTag) continue;
    if (EqualsNoCase(f.name, "CATEGORY")) {
      std::size_t p = 0;
      while (p < v.size()) {
        std::size_t q = v.find(' ', p);
        if (q == std::string_view::npos) q = v.size();
        const std::string_view word = v.substr(p, q - p);
        if (!word.empty() && !OneOf(word, kCategory2Words))
          Problem(Severity::kError, "tag-value", where, "CATEGORY: " + Quoted(word) + " is no Cabrillo 2.0 category word");
        p = q + 1;
      }
    } else if (EqualsNoCase(f.name, "CALLSIGN")) {
      CheckCall("tag-value", "CALLSIGN: ", v, where);
    } else if (EqualsNoCase(f.name, "CONTEST")) {
      bool wellFormed = v.size() <= 32;
      for (char c : v) wellFormed = wellFormed && (IsDigit(c) || IsLetter(c) || c == '-');
      if (!wellFormed)
        Problem(Severity::kError, "contest", where, "CONTEST: " + Quoted(v) + " holds more than letters, digits and '-' (at most 32)");
      else if (!IsKnownCabrilloContest(v))
        Problem(Severity::kError, "contest", where, "CONTEST: " + Quoted(v) + " is no contest name the robots know");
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

void LogChecker::CheckCabExchange(const LogFile& log, const LineWords& w, const QsoRecord* q, Where where,
                                  QsoFacts& facts) {
  // freq mode date time call [sent...] call [received...] [transmitter]
  const CabTemplate& layout = CabTemplateFor(log.header.contest, log.header.mode, cabVersion_);
  const std::size_t columns = w.count >= 6 && !w.tooMany ? w.count - 4 : 0;
  const std::size_t perSide = layout.generic ? columns / 2 - 1 : layout.columnCount;
  // A shape the reader reads its own way has no columns to check.
  const bool shaped = columns != 0 && perSide != 0 && (2 * (perSide + 1) == columns || 2 * (perSide + 1) + 1 == columns);
  // The worked call: its column where the line has the contest's shape,
  // else the one the reader took.
  std::string_view call;
  if (shaped) {
    call = w[5 + perSide];
  } else if (q != nullptr) {
    call = q->fields.Value("CALL");
    if (call.empty()) call = Text(q->call, sizeof q->call);
    if (call.empty()) Problem(Severity::kError, "call", where, "the QSO has no call");
  }
  if (!call.empty() && !w.Placeholder(call) && CheckCall("call", "", call, where)) facts.call = call;
  if (!shaped) return;
  auto area = [&](std::string_view s) {
    if (!ReadAreaWord(s).Valid()) return false;
    return EqualsNoCase(s, "DX") || !ref_->areas || ref_->areas->areas.empty() || ref_->areas->Find(s) != nullptr;
  };
  auto bad = [&](std::string_view side, std::string_view word, std::string_view want) {
    Problem(Severity::kError, "exchange", where, std::string(side) + " " + Quoted(word) + " is no " + std::string(want));
  };
  auto fdClass = [](std::string_view s) {
    return s.size() >= 2 && AllDigits(s.substr(0, s.size() - 1)) &&
           std::string_view("ABCDEFabcdef").find(s.back()) != std::string_view::npos;
  };
  const bool iaru = log.header.contest == kIARU;
  const std::size_t checked = layout.generic ? 1 : perSide;
  // The sent side (the log's own call and exchange), the same on most lines.
  const std::string_view lastSent = w[4 + perSide];
  const std::string_view sentSide(w[4].data(), static_cast<std::size_t>(lastSent.data() + lastSent.size() - w[4].data()));
  if (!sentMemo_.Same(sentSide)) {
    const uint64_t before = counts_.errors + counts_.warnings;
    if (!w.Placeholder(w[4])) CheckCall("call", "the sent call ", w[4], where);
    for (std::size_t c = 0; c < checked; ++c) {
      const CabColumn& col = layout.generic ? layout.columns[0] : layout.columns[c];
      const std::string_view sent = w[5 + c];
      if (w.Placeholder(sent)) continue;
      switch (col.sent) {
        case CabSent::kReport: if (!ReadReport(sent).Valid()) bad("sent", sent, "report (an RST or a dB report)"); break;
        case CabSent::kZone:
          if (iaru ? !ReadItuZone(sent).Valid() && !IsSociety(sent) : !ReadCqZone(sent).Valid())
            bad("sent", sent, iaru ? "ITU zone (1-90) or society" : "CQ zone (1-40)");
          break;
        case CabSent::kSerial: if (!ReadSerial(sent).Valid()) bad("sent", sent, "serial number"); break;
        case CabSent::kSection:
        case CabSent::kSectionOrState:
        case CabSent::kState: if (!area(sent)) bad("sent", sent, "section or state of stsec.dat"); break;
        case CabSent::kStateOrSerial: if (!ReadSerial(sent).Valid() && !area(sent)) bad("sent", sent, "state or serial number"); break;
        case CabSent::kStateOrZone: if (!ReadCqZone(sent).Valid() && !area(sent)) bad("sent", sent, "state or CQ zone"); break;
        case CabSent::kPrecedence: if (!ReadPrecedence(sent).Valid()) bad("sent", sent, "precedence (Q, A, B, U, M, S)"); break;
        case CabSent::kCheck: if (!IsCheck(sent)) bad("sent", sent, "check (two digits)"); break;
        case CabSent::kName: if (!ReadName(sent).Valid()) bad("sent", sent, "name"); break;
        case CabSent::kGrid: if (!ReadGrid(sent).Valid()) bad("sent", sent, "grid square"); break;
        case CabSent::kFdClass: if (!fdClass(sent)) bad("sent", sent, "Field Day class (transmitters and a letter A-F)"); break;
        case CabSent::kPower:
          if (!AllDigits(sent) && !EqualsNoCase(sent, "KW") && !EqualsNoCase(sent, "K")) bad("sent", sent, "power");
          break;
        case CabSent::kSerialOrText:
        case CabSent::kNone: break;
      }
    }
    // A side with a placeholder or a problem is looked at again each time.
    if (counts_.errors + counts_.warnings == before && sentSide.find('?') == std::string_view::npos) sentMemo_.Keep(sentSide);
  }
  for (std::size_t c = 0; c < checked; ++c) {
    const CabColumn& col = layout.generic ? layout.columns[0] : layout.columns[c];
    const std::string_view rcvd = w[6 + perSide + c];
    ColumnMemo& memo = receivedMemo_[c];
    if (memo.Same(rcvd) || w.Placeholder(rcvd)) continue;
    const uint64_t before = counts_.errors;
    switch (col.rcvd) {
      case CabRcvd::kReport: if (!ReadReport(rcvd).Valid()) bad("received", rcvd, "report (an RST or a dB report)"); break;
      case CabRcvd::kCqZone: if (!ReadCqZone(rcvd).Valid()) bad("received", rcvd, "CQ zone (1-40)"); break;
      case CabRcvd::kItuZone:
        if (!ReadItuZone(rcvd).Valid() && !IsSociety(rcvd)) bad("received", rcvd, "ITU zone (1-90) or society");
        break;
      case CabRcvd::kSerial: if (!ReadSerial(rcvd).Valid()) bad("received", rcvd, "serial number"); break;
      case CabRcvd::kSection:
      case CabRcvd::kState: if (!area(rcvd)) bad("received", rcvd, "section or state of stsec.dat"); break;
      case CabRcvd::kPrecedence: if (!ReadPrecedence(rcvd).Valid()) bad("received", rcvd, "precedence (Q, A, B, U, M, S)"); break;
      case CabRcvd::kCheck: if (!IsCheck(rcvd)) bad("received", rcvd, "check (two digits)"); break;
      case CabRcvd::kName: if (!ReadName(rcvd).Valid()) bad("received", rcvd, "name"); break;
      case CabRcvd::kFdClass: if (!fdClass(rcvd)) bad("received", rcvd, "Field Day class (transmitters and a letter A-F)"); break;
      case CabRcvd::kExchange: break;
    }
    if (counts_.errors == before) memo.Keep(rcvd);
  }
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
struct ExchangeField {
  JudgedField field;
  uint32_t kind;
  std::string_view what;
  Verdict (*read)(std::string_view);
};
constexpr ExchangeField kExchangeFields[] = {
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
    if (CheckCall("call", std::string(kJudgedNames[f]) + " ", value[f], where)) return true;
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
  for (const ExchangeField& e : kExchangeFields) judge(e.field, e.kind, "exchange", e.what, e.read(value[e.field]));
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
    else if (CheckCall("call", "", call, where)) facts.call = call;
  }
}

void LogChecker::CheckRecordExchange(const LogFile& log, const QsoRecord& q, Where where, uint32_t given,
                                     uint32_t invalid) {
  const std::string_view modeName = Text(q.modeName, sizeof q.modeName);
  if (invalid & kValueMode) {
    // named as invalid already
  } else if (q.mode == kNoMode && modeName.empty()) {
    Problem(Severity::kError, "mode", where, "the QSO gives no mode");
  } else if (q.mode == kNoMode && AdifModeOf(modeName).modeRow == 0 && !EqualsNoCase(modeName, "DATA")) {
    Problem(Severity::kError, "mode", where, Quoted(modeName) + " is no mode ADIF lists");
  }
  auto bad = [&](std::string what) { Problem(Severity::kError, "exchange", where, what); };
  auto area = [&](std::string_view s) {
    return EqualsNoCase(s, "DX") || !ref_->areas || ref_->areas->areas.empty() || ref_->areas->Find(s) != nullptr;
  };
  // The typed reports of a record without fields: an RST of two or three
  // digits, or a dB report (a positive one reads as an RST: a record
  // cannot tell "+05" from "5").
  auto report = [](int v) {
    if (v >= -50 && v <= 50) return true;
    char text[8];
    const int n = FormatTo(text, sizeof text, "%d", v);
    return n > 0 && ReadReport(std::string_view(text, static_cast<std::size_t>(n))).Valid();
  };
  if (!(given & kValueReport) && !(invalid & kValueReport)) {
    if (q.rstRcvd != 0 && !report(q.rstRcvd)) bad("the received report " + std::to_string(q.rstRcvd) + " is no RST or dB report");
    if (q.rstSent != 0 && !report(q.rstSent)) bad("the sent report " + std::to_string(q.rstSent) + " is no RST or dB report");
  }
  // What the contest's exchange needs, where the log gives no value of its
  // kind (a value given but invalid is named already).
  switch (log.header.contest) {
    case kCQWW:
      if (invalid & kValueCqZone) break;
      if (q.cqZone == 0 && !(given & kValueCqZone)) bad("no received CQ zone");
      else if (q.cqZone > 40) bad("the received CQ zone " + std::to_string(q.cqZone) + " is not 1-40");
      break;
    case kWPX:
      if (q.serialRcvd <= 0 && !(given & kValueSerial) && !(invalid & kValueSerial)) bad("no received serial number");
      break;
    case kIARU:
      if (invalid & kValueItuZone) break;
      if ((q.ituZone < 1 || q.ituZone > 90) && q.exchange[0] == '\0' && !(given & kValueItuZone))
        bad("no received ITU zone or society");
      break;
    case kSS:
    case kFD: {
      const std::string_view section = Text(q.section, sizeof q.section);
      if (!(invalid & kValueSection)) {
        if (section.empty()) bad("no received section");
        else if (!area(section)) bad("the received section " + Quoted(section) + " is no section of stsec.dat");
      }
      if (log.header.contest == kSS && !(invalid & kValuePrecedence) &&
          std::string_view("QABUMS").find(UpperAscii(static_cast<char>(q.precedence))) == std::string_view::npos)
        bad("the received precedence " + Quoted(std::string_view(reinterpret_cast<const char*>(&q.precedence), 1)) +
            " is none of Q, A, B, U, M, S");
      break;
    }
    default: break;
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

void LogChecker::CheckFacts(const LogFile& log, const QsoRecord& q, Where where, const QsoFacts& facts) {
  // The time order: each QSO against the one before it that has a time,
  // so that one wrong date is named once, not at every QSO after it.
  if (facts.time != 0) {
    if (facts.time < previousTime_) {
      // Made in one kept string: a log out of order says this of many QSOs.
      what_.clear();
      AppendUtc(what_, facts.time, "%Y-%m-%d %H%M");
      what_ += " is earlier than the QSO before (";
      AppendUtc(what_, previousTime_, "%Y-%m-%d %H%M");
      what_ += ')';
      Problem(Severity::kWarning, "time-order", where, what_);
    }
    previousTime_ = facts.time;
  }
  // The call in upper case, for the country file, MASTER.SCP and dupes.
  const std::size_t n = facts.call.size() < sizeof upperCall_ ? facts.call.size() : sizeof upperCall_ - 1;
  for (std::size_t i = 0; i < n; ++i) upperCall_[i] = UpperAscii(facts.call[i]);
  const std::string_view call(upperCall_, n);
  if (!call.empty()) {
    ref_->masterScp.Prefetch(call);  // looked up last
    if (ref_->countries && !ref_->countries->prefixes.empty() && ref_->countries->Find(call) == nullptr &&
        ref_->countries->Find(BaseCall(call)) == nullptr)
      Problem(Severity::kWarning, "country", where, Quoted(facts.call) + ": the country file has no country for it");
  }
  if (q.unscored != 0) return;  // an X-QSO: kept, not scored
  // The contest's period.
  if (periodKnown_ && facts.time != 0 && (int64_t{facts.time} < periodStart_ || int64_t{facts.time} >= periodEnd_)) {
    what_.clear();
    AppendUtc(what_, facts.time, "%Y-%m-%d %H%M");
    what_ += " is outside the ";
    what_ += periodName_;
    what_ += " period (";
    AppendUtc(what_, periodStart_, "%Y-%m-%d %H%M");
    what_ += " to ";
    AppendUtc(what_, periodEnd_, "%Y-%m-%d %H%M");
    what_ += ')';
    Problem(Severity::kWarning, "period", where, what_);
  }
  if (call.empty()) return;
  // Dupes by the contest's rule (a QSO without a valid band is none on a
  // band).
  const DupeRule rule = DupeRuleFor(log.header.contest);
  const uint8_t modeClass = ModeClass(q);
  const bool byBand = rule == DupeRule::kBand || rule == DupeRule::kBandAndMode;
  const bool byMode = rule == DupeRule::kMode || rule == DupeRule::kBandAndMode;
  if (!byBand || facts.band != 0) {
    const uint64_t at = where.line != 0 ? where.line : where.record;
    const uint64_t first = dupes_.FirstOrAdd(DupeTable::MakeKey(call, byBand ? facts.band : 0, byMode ? modeClass : 0), at);
    if (first != 0) {
      std::string what = std::string(facts.call);
      if (byBand) what += " on " + std::string(BandName(facts.band));
      if (byMode) what += std::string(byBand ? " " : " on ") + std::string(ModeClassName(modeClass));
      what += " again (" + std::string(DupeRuleText(rule)) + "): first at " + (where.line != 0 ? "line " : "record ") +
              std::to_string(first);
      Problem(Severity::kWarning, "dupe", where, what);
    }
  }
  // Calls the contests have not heard.
  if (!ref_->masterScp.Empty() && !ref_->masterScp.Has(call) && !ref_->masterScp.Has(BaseCall(call)))
    Problem(Severity::kNote, "scp", where, Quoted(facts.call) + " is not in MASTER.SCP");
}

CheckCounts LogChecker::Check(const std::string& name, const std::string& options, std::string& out) {
  out_ = &out;
  const std::size_t logStart = out.size();
  shownName_ = MessageName(name);
  counts_ = CheckCounts{};
  counts_.logs = 1;
  previousTime_ = 0;
  periodKnown_ = false;
  modeMemo_.size = dateMemo_.size = sentMemo_.size = 0;
  for (ColumnMemo& memo : receivedMemo_) memo.size = 0;
  frequencyKeys_.fill(0);
  dupes_.Clear();
  // A log from standard input is read from the copy the run keeps of it,
  // as a file is: the same findings either way.
  OpenedLog opened = OpenLogQuietly(name, options);
  if (!opened.log) {
    Problem(Severity::kError, "open", Where{}, opened.problem);
  } else {
    LogFile& log = *opened.log;
    cabrillo_ = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
    const bool lines = cabrillo_ && lines_.Open(name);
    cabVersion_ = lines ? lines_.Version() : LeadingNumber(log.header.cabrilloTags.Value("START-OF-LOG")) == 2 ? 2 : 3;
    QsoRecord& q = *record_;
    q.Clear();
    uint64_t record = 0;
    uint64_t lineBefore = 0;  // the line of the record before, for a text log
    bool first = true;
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
      if (cabrillo_ && lineFound) {
        CheckCabLine(log, &q, where, cabLine, facts);
      } else if (!q.fields.Empty()) {
        uint32_t given = 0, invalid = 0;
        CheckFields(q, where, facts, given, invalid);
        CheckInvalidMarks(q, where, ~kKindsOfFields);
        CheckRecordExchange(log, q, where, given, invalid | (q.invalid & ~kKindsOfFields));
      } else {
        CheckTypedValues(q, where, facts);
        CheckInvalidMarks(q, where, ~uint32_t{0});
        CheckRecordExchange(log, q, where, 0, q.invalid);
      }
      if (first && facts.time != 0) {
        first = false;
        int year = 0;
        const std::string_view y = Text(log.header.year, sizeof log.header.year);
        if (y.size() == 4 && AllDigits(y)) year = static_cast<int>(LeadingNumber(y));
        if (year == 0) year = BreakUtc(facts.time).year;
        const ContestPeriod period = ContestPeriodFor(log.header.contest, log.header.mode, year, facts.time);
        if (period.rule != nullptr) {
          periodKnown_ = true;
          periodStart_ = period.start;
          periodEnd_ = period.end;
          periodName_ = period.rule->name;
        }
      }
      CheckFacts(log, q, where, facts);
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
