/*
 * Checks a log and writes a line for each problem found, then a line of counts. LogChecker::Check
 * opens the log through its normal reader and, for a Cabrillo file, reads the lines a second time
 * in step, so that problems can carry line numbers and the words as written. The header is checked
 * first; CheckQso then takes the records in order and passes the exchange to CheckCabExchange or
 * CheckRecordExchange. Problem is their common way out: it writes to out_ and counts in counts_.
 * What belongs to a single log, such as the dupe table and the latest time, is reset when Check
 * starts.
 */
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
  // An empty text fails this test and the two below, so callers can hand over a column without
  // testing it for emptiness first.
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}
bool AllLetters(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsLetter(c)) return false;
  return true;
}
bool AllAlnum(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c) && !IsLetter(c)) return false;
  return true;
}

// The call without its portable parts: the part that is a call of its own.
bool IsBaseCall(std::string_view s) {
  // A base call has to end in a letter and hold a digit further left. "K1ABC" parts into the
  // suffix ABC, the digit 1 and the prefix K.
  if (s.size() < 3 || s.size() > 12 || !AllAlnum(s) || !IsLetter(s.back())) return false;
  // The suffix: the letters after the last digit.
  std::size_t end = s.size();
  while (end > 0 && IsLetter(s[end - 1])) --end;
  const std::size_t suffix = s.size() - end;
  // end is 0 when the text is letters throughout: there is no digit to part a prefix from a
  // suffix, so a plain word is no call.
  if (end == 0 || suffix > 4) return false;
  std::size_t digits = end;
  while (digits > 0 && IsDigit(s[digits - 1])) --digits;
  // The prefix before the call area's digits: one to three characters,
  // with a letter among them or a digit and a letter ("4X", "3DA", "K").
  const std::size_t prefix = digits;
  if (prefix == 0 || prefix > 3) return false;
  bool letter = false;
  for (std::size_t i = 0; i < prefix; ++i) letter = letter || IsLetter(s[i]);
  return letter;
}

// Returns the longest part between slashes that is a call of its own, the first of equals:
// "DL/K1ABC/P" gives "K1ABC". Where no part qualifies the whole call comes back. The result is a
// view into the argument and must not outlive it.
std::string_view BaseCall(std::string_view call) {
  std::string_view best;
  std::size_t start = 0;
  // With <= the part after the last slash is looked at too; start passes size() only once that
  // part is done.
  while (start <= call.size()) {
    std::size_t slash = call.find('/', start);
    if (slash == std::string_view::npos) slash = call.size();
    const std::string_view part = call.substr(start, slash - start);
    if (IsBaseCall(part) && part.size() > best.size()) best = part;
    start = slash + 1;
  }
  return best.empty() ? call : best;
}

bool IsZone(std::string_view s, int highest) {
  // The limit of two digits comes before the conversion, so a long number is never converted. "05"
  // counts as 5, and "00" fails the lower bound.
  if (!AllDigits(s) || s.size() > 2) return false;
  const long z = LeadingNumber(s);
  return z >= 1 && z <= highest;
}

bool IsGrid(std::string_view s) {
  if (s.size() != 4 && s.size() != 6) return false;
  // The first pair of letters runs from A to R and the third pair from A to X, in either case,
  // with two digits between them. The third pair may be missing altogether, but not be half there.
  auto field = [](char c) { c = UpperAscii(c); return c >= 'A' && c <= 'R'; };
  auto sub = [](char c) { c = UpperAscii(c); return c >= 'A' && c <= 'X'; };
  return field(s[0]) && field(s[1]) && IsDigit(s[2]) && IsDigit(s[3]) && (s.size() == 4 || (sub(s[4]) && sub(s[5])));
}

std::string_view Text(const char* field, std::size_t width) { return std::string_view(field, FieldLength(field, width)); }

// The words of a QSO line, as the reader parts them: by blanks and tabs.
struct LineWords {
  static constexpr std::size_t kMax = 24;
  // Views into the line given to the constructor, so the line has to stay in place while the words
  // are used.
  std::array<std::string_view, kMax> word;
  std::size_t count = 0;
  bool tooMany = false;
  explicit LineWords(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
      if (i == line.size()) break;
      std::size_t j = i;
      while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
      // A 25th word sets tooMany and ends the split. CheckCabExchange then leaves the columns
      // alone, as it cannot tell how many the line really has.
      if (count == kMax) {
        tooMany = true;
        break;
      }
      word[count++] = line.substr(i, j - i);
      i = j;
    }
  }
};

// A Cabrillo mode column.
bool IsCabMode(std::string_view m) {
  return EqualsNoCase(m, "CW") || EqualsNoCase(m, "PH") || EqualsNoCase(m, "FM") || EqualsNoCase(m, "RY") ||
         EqualsNoCase(m, "DG");
}

// The mode class of the dupe rules: 1 CW, 2 phone, 3 digital, 0 unknown.
uint8_t ModeClass(const QsoRecord& q) {
  // Built on the Cabrillo mode code, so FM falls in with phone, and RY with DG: under a rule that
  // counts modes these pairs are one mode.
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
  // The bound comes first because the number is used as an index below. Bands 27 to 29 get names
  // of their own before the table is asked.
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
  // 140250 shows as "14025 kHz" and 70255 as "7025.5 kHz"; the decimal appears only where there is
  // one.
  if (frequency % 10 != 0) FormatTo(text, sizeof text, "%u.%u kHz", frequency / 10, frequency % 10);
  else FormatTo(text, sizeof text, "%u kHz", frequency / 10);
  return text;
}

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

// CheckHeader compares a tag's value with the words beside it and quotes the same words in its
// message, so a row added here is checked with no further code.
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

}  // namespace

// Accepts up to three parts between slashes, at least one of them a base call. In "DL/K1ABC/P" the
// middle part is the call, and the others pass as short additions of at most five characters.
bool IsCallSign(std::string_view call) {
  if (call.empty() || call.size() > 20 || call.front() == '/' || call.back() == '/') return false;
  int parts = 0;
  bool base = false;
  std::size_t start = 0;
  while (start <= call.size()) {
    std::size_t slash = call.find('/', start);
    if (slash == std::string_view::npos) slash = call.size();
    const std::string_view part = call.substr(start, slash - start);
    // Two slashes in a row leave an empty part, which AllAlnum refuses.
    if (!AllAlnum(part)) return false;
    if (IsBaseCall(part)) base = true;
    else if (part.size() > 5) return false;
    ++parts;
    start = slash + 1;
  }
  return base && parts <= 3;
}

bool IsSignalReport(std::string_view r) {
  // A signed text is a dB report of one or two digits up to 50: "-12" and "+5" pass, "-51" does
  // not.
  if (r.size() >= 2 && (r[0] == '-' || r[0] == '+')) {
    const std::string_view digits = r.substr(1);
    return AllDigits(digits) && digits.size() <= 2 && LeadingNumber(digits) <= 50;
  }
  if (!AllDigits(r) || (r.size() != 2 && r.size() != 3)) return false;
  // Readability runs from 1 to 5, strength and tone from 1 to 9: "59" and "599" pass, while "60"
  // and "590" fail.
  return r[0] >= '1' && r[0] <= '5' && r[1] >= '1' && r[1] <= '9' && (r.size() == 2 || r[2] >= '1');
}

void CheckCounts::Add(const CheckCounts& o) {
  logs += o.logs;
  qsos += o.qsos;
  errors += o.errors;
  warnings += o.warnings;
  notes += o.notes;
  // Check sets this to 0 or 1 for one log, so the sum is the number of logs with errors, not the
  // number of errors.
  logsWithErrors += o.logsWithErrors;
}

DupeTable::Key DupeTable::MakeKey(std::string_view call, uint8_t band, uint8_t modeClass) {
  // The key starts as zeros, so the bytes after a short call are equal for equal calls and the
  // whole key can be compared with memcmp. Capitals make "k1abc" and "K1ABC" one call. At most 13
  // characters of the call are kept, which leaves the last two bytes to band and mode.
  Key key{};
  const std::size_t n = call.size() < 13 ? call.size() : 13;
  for (std::size_t i = 0; i < n; ++i) key.bytes[i] = UpperAscii(call[i]);
  key.bytes[14] = static_cast<char>(band);
  key.bytes[15] = static_cast<char>(modeClass);
  return key;
}

namespace {

uint64_t HashKey(const DupeTable::Key& key) {
  uint64_t a, b;
  // memcpy reads the 16 bytes as two numbers without demanding that the key be aligned for them.
  std::memcpy(&a, key.bytes, 8);
  std::memcpy(&b, key.bytes + 8, 8);
  uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  // The table uses the low bits of the hash as the slot index, so the high bits are folded down
  // into them here.
  return h ^ (h >> 32);
}

}  // namespace

// Empties the table without touching its slots: a slot counts as filled only while its generation
// equals the table's, so raising the number frees them all. When the counter wraps round to 0,
// slots from long ago could match again, so they are wiped and counting restarts at 1.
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
  // The size starts at 1024 and doubles, so it remains a power of two, and size - 1 works as the
  // mask for the slot index.
  slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    // Slots left from earlier logs are dropped here. The others must be placed anew, since their
    // index depends on the mask.
    if (s.generation != generation_) continue;
    std::size_t i = HashKey(s.key) & mask;
    while (slots_[i].generation == generation_) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

// Returns where the key was first seen, or 0 after adding it as new; the caller's where must
// therefore not be 0. A repeated key leaves the slot unchanged, so a third QSO is also referred to
// the first and not to the second.
uint64_t DupeTable::FirstOrAdd(const Key& key, uint64_t where) {
  // Generation 0 is the mark of an unused slot; with it as the current number, empty slots would
  // look filled.
  if (generation_ == 0) generation_ = 1;
  // Keeps the table at most half full, which guarantees the search below a free slot to stop at.
  // With 1024 slots the 513th key makes it grow; with none, the first does.
  if ((used_ + 1) * 2 > slots_.size()) Grow();
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = HashKey(key) & mask;
  while (slots_[i].generation == generation_) {
    if (std::memcmp(slots_[i].key.bytes, key.bytes, sizeof key.bytes) == 0) return slots_[i].where;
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

// Gives "name:12:" for a line, "name: record 12:" for a record and "name:" for the log as a whole.
// The line wins when both are set.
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

// Writes the place, the severity, the code and the text as one line, and raises the matching
// counter. out_ points to the caller's string only while Check runs, so a call outside it has
// nowhere to write.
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

void LogChecker::CheckHeader(const LogFile& log) {
  // The tags as the file writes them (a 2.0 CATEGORY line as it stands),
  // from this checker's own reading of the header lines; from standard
  // input, which is read once, as the reader kept them.
  const FieldList& tags = lines_.Tags().Empty() ? log.header.cabrilloTags : lines_.Tags();
  auto lineOf = [&](std::string_view tag) { return Where{lines_.LineOfTag(tag), 0}; };
  const int version = cabVersion_;
  auto value = [&](std::string_view tag) { return TrimBlanks(tags.Value(tag)); };

  // The list grows with the version and the values found: version 3 wants four category tags, and
  // a transmitter category as well for MULTI-OP, while an older log is content with CATEGORY or
  // CATEGORY-OPERATOR.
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
    // For a version 2 log an ARRL-SECTION line does in place of LOCATION.
    if (version >= 3) required.push_back("LOCATION");
    else if (!tags.Has("LOCATION") && !tags.Has("ARRL-SECTION")) required.push_back("LOCATION");
  }
  for (std::string_view t : required) {
    // A missing tag has no line to point to, so its message names the log alone; an empty one is
    // reported at its line.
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

  // The first pass looked for what must be there; this one judges the values that are there,
  // required or not.
  for (std::size_t i = 0; i < tags.Size(); ++i) {
    const FieldList::Field f = tags.At(i);
    const std::string_view v = TrimBlanks(f.value);
    const std::string name(f.name);
    const Where where{f.name.empty() ? 0 : lines_.LineOfTag(f.name), 0};
    if (IsCabPlaceholder(v)) {
      Problem(Severity::kError, "placeholder", where, name + ": " + Quoted(v) + " was left to be filled in");
      // Going on to the next tag here keeps one unfilled value from being reported a second time
      // as a wrong word.
      continue;
    }
    // Empty values are no error in themselves: the loop over the required tags has already
    // reported those that matter.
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
        // Several blanks in a row yield empty words, which are passed over.
        if (!word.empty() && !OneOf(word, kCategory2Words))
          Problem(Severity::kError, "tag-value", where, "CATEGORY: " + Quoted(word) + " is no Cabrillo 2.0 category word");
        p = q + 1;
      }
    } else if (EqualsNoCase(f.name, "CALLSIGN")) {
      if (!IsCallSign(v)) Problem(Severity::kError, "tag-value", where, "CALLSIGN: " + Quoted(v) + " is no call sign");
    } else if (EqualsNoCase(f.name, "CONTEST")) {
      // The form is tested before the name, so a value gets one message: either it holds a
      // character that cannot stand in a name or is too long, or it is well formed but unknown.
      bool wellFormed = v.size() <= 32;
      for (char c : v) wellFormed = wellFormed && (IsDigit(c) || IsLetter(c) || c == '-');
      if (!wellFormed)
        Problem(Severity::kError, "contest", where, "CONTEST: " + Quoted(v) + " holds more than letters, digits and '-' (at most 32)");
      else if (!IsKnownCabrilloContest(v))
        Problem(Severity::kError, "contest", where, "CONTEST: " + Quoted(v) + " is no contest name the robots know");
    } else if (EqualsNoCase(f.name, "CLAIMED-SCORE")) {
      if (!AllDigits(v)) Problem(Severity::kError, "tag-value", where, "CLAIMED-SCORE: " + Quoted(v) + " is no whole number");
    } else if (EqualsNoCase(f.name, "GRID-LOCATOR")) {
      if (!IsGrid(v)) Problem(Severity::kError, "tag-value", where, "GRID-LOCATOR: " + Quoted(v) + " is no grid square");
    }
  }
}

// Finds a reason for a line the reader would not take. The columns are tried from the left and the
// chain stops at the first fault, so a refused line gives a single problem. If frequency, mode,
// date and time all pass, the reader's own reason is used, and failing that a general one.
void LogChecker::DiagnoseRefusedLine(std::string_view cabLine, Where where, const LogFile& log) {
  const LineWords w(cabLine);
  if (w.count < 4) {
    Problem(Severity::kError, "qso-line", where, "the QSO line has " + Plural(w.count, "column", "columns") + " (a frequency, mode, date, time, calls and exchanges)");
    return;
  }
  // Passes a known band code or any positive whole number; whether a frequency lies in a band is
  // left to CheckQso, which sees the lines that were read.
  if (BandForCabrilloColumn(w.word[0]) == 0 && !(LeadingNumber(w.word[0]) > 0 && AllDigits(w.word[0])))
    Problem(Severity::kError, "freq", where, Quoted(w.word[0]) + " is no frequency in kHz or band code");
  else if (!IsCabMode(w.word[1]))
    Problem(Severity::kError, "mode", where, Quoted(w.word[1]) + " is no Cabrillo mode (CW, PH, FM, RY, DG)");
  else if (const std::string_view d = w.word[2], t = w.word[3];
           d.size() != 10 || d[4] != '-' || d[7] != '-' || !AllDigits(d.substr(0, 4)) || !AllDigits(d.substr(5, 2)) ||
           !AllDigits(d.substr(8, 2)) || t.size() != 4 || !AllDigits(t) ||
           !IsCalendarTime(LeadingNumber(d.substr(0, 4)), LeadingNumber(d.substr(5, 2)), LeadingNumber(d.substr(8, 2)),
                           LeadingNumber(t.substr(0, 2)), LeadingNumber(t.substr(2, 2)), 0))
    Problem(Severity::kError, "date", where, Quoted(std::string(d) + " " + std::string(t)) + " is no date and time (yyyy-mm-dd hhmm)");
  else if (log.problem.IsSet())
    Problem(Severity::kError, "qso-line", where, log.problem.Reason());
  else
    Problem(Severity::kError, "qso-line", where, "the line does not hold the columns of the contest's QSO lines");
}

// Checks the exchange from the words of the line, not from the record, so that a message can quote
// what the log says. The layout for the contest, mode and version tells which kind of value each
// column should hold.
void LogChecker::CheckCabExchange(const LogFile& log, const QsoRecord& q, Where where, std::string_view cabLine) {
  const LineWords w(cabLine);
  // Most lines hold no '?' and skip the test word by word.
  if (cabLine.find('?') != std::string_view::npos)
    for (std::size_t i = 0; i < w.count; ++i)
      if (IsCabPlaceholder(w.word[i]))
        Problem(Severity::kError, "placeholder", where, Quoted(w.word[i]) + " was left to be filled in");
  const CabTemplate& layout = CabTemplateFor(log.header.contest, log.header.mode, cabVersion_);
  // Six words are the four leading columns and two calls. Fewer would make the sums below run
  // under zero, since they are unsigned.
  if (w.count < 6 || w.tooMany) return;
  // freq mode date time call [sent...] call [received...] [transmitter]
  const std::size_t columns = w.count - 4;
  // A line of 11 words leaves 7 columns after the time. In the generic layout that is 7 / 2 - 1 =
  // 2 exchange columns a side: two calls with two columns each make 6, and the seventh is the
  // transmitter.
  std::size_t perSide = layout.generic ? columns / 2 - 1 : layout.columnCount;
  if (2 * (perSide + 1) != columns && 2 * (perSide + 1) + 1 != columns) return;  // a shape the reader read its own way
  if (perSide == 0) return;
  // With two columns a side the sent call is word 4, its exchange words 5 and 6, the received call
  // word 7 and its exchange words 8 and 9.
  const std::string_view rcvdCall = w.word[5 + perSide];
  (void)q;
  // Only the sent call is judged here; CheckQso judges the other station's call from the record.
  if (!IsCallSign(w.word[4]))
    Problem(Severity::kError, "call", where, "the sent call " + Quoted(w.word[4]) + " is no call sign");
  // Without a loaded area list any text passes, since nothing could be said against it. "DX"
  // passes in either case.
  auto area = [&](std::string_view s) {
    return EqualsNoCase(s, "DX") || !ref_->areas || ref_->areas->areas.empty() || ref_->areas->Find(s) != nullptr;
  };
  auto bad = [&](std::string_view side, std::string_view word, std::string_view want) {
    Problem(Severity::kError, "exchange", where,
            std::string(side) + " " + Quoted(word) + " is no " + std::string(want));
  };
  // The generic layout says nothing certain about the columns after the first, so those are left
  // unchecked.
  const std::size_t checked = layout.generic ? 1 : perSide;
  for (std::size_t c = 0; c < checked; ++c) {
    const CabColumn& col = layout.generic ? layout.columns[0] : layout.columns[c];
    const std::string_view sent = w.word[5 + c];
    const std::string_view rcvd = w.word[6 + perSide + c];
    // Placeholders were reported above; judging them again as values would give two errors for one
    // word.
    if (IsCabPlaceholder(sent) || IsCabPlaceholder(rcvd)) continue;
    switch (col.sent) {
      case CabSent::kReport: if (!IsSignalReport(sent)) bad("sent", sent, "report (an RST or a dB report)"); break;
      case CabSent::kZone:
        // IARU takes a society's letters in place of a zone and allows zones up to 90; other
        // contests want a CQ zone up to 40.
        if (!IsZone(sent, log.header.contest == kIARU ? 90 : 40) && !(log.header.contest == kIARU && AllLetters(sent)))
          bad("sent", sent, log.header.contest == kIARU ? "ITU zone (1-90) or society" : "CQ zone (1-40)");
        break;
      case CabSent::kSerial: if (!AllDigits(sent)) bad("sent", sent, "serial number"); break;
      case CabSent::kSection:
      case CabSent::kSectionOrState:
      case CabSent::kState: if (!area(sent)) bad("sent", sent, "section or state of stsec.dat"); break;
      case CabSent::kStateOrSerial: if (!AllDigits(sent) && !area(sent)) bad("sent", sent, "state or serial number"); break;
      case CabSent::kStateOrZone: if (!IsZone(sent, 40) && !area(sent)) bad("sent", sent, "state or CQ zone"); break;
      case CabSent::kPrecedence:
        if (sent.size() != 1 || std::string_view("QABUMSqabums").find(sent[0]) == std::string_view::npos)
          bad("sent", sent, "precedence (Q, A, B, U, M, S)");
        break;
      case CabSent::kCheck: if (sent.size() != 2 || !AllDigits(sent)) bad("sent", sent, "check (two digits)"); break;
      case CabSent::kName: if (!AllLetters(sent)) bad("sent", sent, "name"); break;
      case CabSent::kGrid: if (!IsGrid(sent)) bad("sent", sent, "grid square"); break;
      case CabSent::kFdClass:
        if (sent.size() < 2 || !AllDigits(sent.substr(0, sent.size() - 1)) ||
            std::string_view("ABCDEFabcdef").find(sent.back()) == std::string_view::npos)
          bad("sent", sent, "Field Day class (transmitters and a letter A-F)");
        break;
      case CabSent::kPower:
        if (!AllDigits(sent) && !EqualsNoCase(sent, "KW") && !EqualsNoCase(sent, "K")) bad("sent", sent, "power");
        break;
      case CabSent::kSerialOrText:
      case CabSent::kNone: break;
    }
    switch (col.rcvd) {
      case CabRcvd::kReport: if (!IsSignalReport(rcvd)) bad("received", rcvd, "report (an RST or a dB report)"); break;
      case CabRcvd::kCqZone: if (!IsZone(rcvd, 40)) bad("received", rcvd, "CQ zone (1-40)"); break;
      case CabRcvd::kItuZone: if (!IsZone(rcvd, 90) && !AllLetters(rcvd)) bad("received", rcvd, "ITU zone (1-90) or society"); break;
      case CabRcvd::kSerial: if (!AllDigits(rcvd)) bad("received", rcvd, "serial number"); break;
      case CabRcvd::kSection:
      case CabRcvd::kState: if (!area(rcvd)) bad("received", rcvd, "section or state of stsec.dat"); break;
      case CabRcvd::kPrecedence:
        if (rcvd.size() != 1 || std::string_view("QABUMSqabums").find(rcvd[0]) == std::string_view::npos)
          bad("received", rcvd, "precedence (Q, A, B, U, M, S)");
        break;
      case CabRcvd::kCheck: if (rcvd.size() != 2 || !AllDigits(rcvd)) bad("received", rcvd, "check (two digits)"); break;
      case CabRcvd::kName: if (!AllLetters(rcvd)) bad("received", rcvd, "name"); break;
      case CabRcvd::kFdClass:
        if (rcvd.size() < 2 || !AllDigits(rcvd.substr(0, rcvd.size() - 1)) ||
            std::string_view("ABCDEFabcdef").find(rcvd.back()) == std::string_view::npos)
          bad("received", rcvd, "Field Day class (transmitters and a letter A-F)");
        break;
      case CabRcvd::kExchange: break;
    }
  }
  (void)rcvdCall;
}

// The counterpart of CheckCabExchange for records without a Cabrillo line: it judges the values
// the reader stored, and beyond the reports it looks only at the contests named in the switch.
void LogChecker::CheckRecordExchange(const LogFile& log, const QsoRecord& q, Where where) {
  auto bad = [&](std::string what) { Problem(Severity::kError, "exchange", where, what); };
  auto area = [&](std::string_view s) {
    return EqualsNoCase(s, "DX") || !ref_->areas || ref_->areas->areas.empty() || ref_->areas->Find(s) != nullptr;
  };
  // A report as a number: an RST of two or three digits, or a dB report
  // (a positive one reads as an RST: a record cannot tell "+05" from "5").
  auto report = [](int v) {
    // Numbers from -50 to 50 pass as dB reports. Others are written out and judged as an RST, so
    // 59 and 599 pass while 60 and 100 do not.
    if (v >= -50 && v <= 50) return true;
    char text[8];
    const int n = FormatTo(text, sizeof text, "%d", v);
    return n > 0 && IsSignalReport(std::string_view(text, static_cast<std::size_t>(n)));
  };
  // The report as the log wrote it, where it has the field ("-12", "+05",
  // "59+20" of a strong phone signal).
  auto reportText = [](std::string_view t) {
    t = TrimBlanks(t);
    // The search starts at 1 so that a leading sign is not taken for the one in the middle:
    // "59+20" parts into "59" and "20", while "+05" is judged whole.
    const std::size_t plus = t.find('+', 1);
    if (plus != std::string_view::npos && IsSignalReport(t.substr(0, plus)) && AllDigits(t.substr(plus + 1))) return true;
    return IsSignalReport(t);
  };
  // The text of the field is preferred to the number, which has lost its sign and form. With
  // neither text nor number there is no complaint, as 0 stands for no report.
  const std::string_view rcvdText = q.fields.Value("RST_RCVD"), sentText = q.fields.Value("RST_SENT");
  if (!rcvdText.empty() ? !reportText(rcvdText) : q.rstRcvd != 0 && !report(q.rstRcvd))
    bad("the received report " + (rcvdText.empty() ? std::to_string(q.rstRcvd) : Quoted(rcvdText)) + " is no RST or dB report");
  if (!sentText.empty() ? !reportText(sentText) : q.rstSent != 0 && !report(q.rstSent))
    bad("the sent report " + (sentText.empty() ? std::to_string(q.rstSent) : Quoted(sentText)) + " is no RST or dB report");
  switch (log.header.contest) {
    case kCQWW:
      if (q.cqZone < 1 || q.cqZone > 40) {
        // An invalid zone is none in the record: its text is the log's.
        const std::string_view text = q.fields.Value("CQZ");
        bad("the received CQ zone " + (text.empty() ? std::to_string(q.cqZone) : std::string(text)) + " is not 1-40");
      }
      break;
    case kWPX:
      if (q.serialRcvd <= 0) bad("no received serial number");
      break;
    case kIARU:
      // A society is stored as text in exchange, so a missing zone is an error only when that is
      // empty too.
      if ((q.ituZone < 1 || q.ituZone > 90) && q.exchange[0] == '\0') bad("no received ITU zone or society");
      break;
    case kSS:
    case kFD: {
      const std::string_view section = Text(q.section, sizeof q.section);
      if (section.empty()) bad("no received section");
      else if (!area(section)) bad("the received section " + Quoted(section) + " is no section of stsec.dat");
      // Field Day shares the section test above but not this one: its records keep something else
      // in the precedence member.
      if (log.header.contest == kSS && std::string_view("QABUMS").find(UpperAscii(static_cast<char>(q.precedence))) == std::string_view::npos)
        bad("the received precedence " + Quoted(std::string_view(reinterpret_cast<const char*>(&q.precedence), 1)) + " is none of Q, A, B, U, M, S");
      break;
    }
    default: break;
  }
}

// Runs the checks of one delivered record. Those on time, band, mode, call and exchange apply to
// each QSO that gets here; those on period, dupes and known calls come after the test for unscored
// QSOs and are skipped for them.
void LogChecker::CheckQso(const QsoRecord& q, Where where, std::string_view cabLine) {
  const LogFile& log = *log_;
  // Date and time.
  if (q.timeOn == 0) {
    Problem(Severity::kError, "date", where, "the QSO has no date and time");
  } else {
    // previousTime_ is the latest time so far, as it moves forward only. After 1300, QSOs at 1200
    // and 1210 are both reported, and a QSO at the same minute as the latest is not.
    if (q.timeOn < previousTime_) {
      // Made in one kept string: a log out of order says this of many QSOs.
      what_.clear();
      AppendUtc(what_, q.timeOn, "%Y-%m-%d %H%M");
      what_ += " is earlier than the QSO before (";
      AppendUtc(what_, previousTime_, "%Y-%m-%d %H%M");
      what_ += ')';
      Problem(Severity::kWarning, "time-order", where, what_);
    } else {
      previousTime_ = q.timeOn;
    }
  }
  // Frequency and band.
  const BandNumber fromFrequency = q.frequency != 0 ? BandForFrequency(q.frequency) : 0;
  // One message at most comes from this chain. The band named in the record is compared only when
  // the frequency lies in a band itself; a QSO with just one of the two is accepted.
  if (q.frequency != 0 && fromFrequency == 0)
    Problem(Severity::kError, "freq", where, FrequencyText(q.frequency) + " is outside every amateur band");
  else if (q.frequency != 0 && q.band != 0 && q.band != fromFrequency)
    Problem(Severity::kError, "band", where,
            FrequencyText(q.frequency) + " lies in " + std::string(BandName(fromFrequency)) + ", the QSO names " +
                std::string(BandName(q.band)));
  else if (q.frequency == 0 && q.band == 0)
    Problem(Severity::kError, "band", where, "the QSO gives neither a band nor a frequency");
  // Mode.
  const std::string_view modeName = Text(q.modeName, sizeof q.modeName);
  // A mode number settles the matter. Without one the name must be a mode ADIF lists, or the word
  // DATA.
  if (q.mode == kNoMode && modeName.empty())
    Problem(Severity::kError, "mode", where, "the QSO gives no mode");
  else if (q.mode == kNoMode && AdifModeOf(modeName).modeRow == 0 && !EqualsNoCase(modeName, "DATA"))
    Problem(Severity::kError, "mode", where, Quoted(modeName) + " is no mode ADIF lists");
  // Call and country.
  std::string_view call = q.fields.Value("CALL");
  // The CALL field holds the text as the log gave it and goes first; records without fields fall
  // back on the typed member.
  if (call.empty()) call = Text(q.call, sizeof q.call);
  call = TrimBlanks(call);
  ref_->masterScp.Prefetch(call);  // looked up last
  const bool callSign = IsCallSign(call);
  // The country is looked up only for a well-formed call, first as written, so that a portable
  // prefix can decide, then for its base call. A warning needs both to fail.
  if (call.empty()) Problem(Severity::kError, "call", where, "the QSO has no call");
  else if (!callSign) Problem(Severity::kError, "call", where, Quoted(call) + " is no call sign");
  else if (ref_->countries && !ref_->countries->prefixes.empty() && ref_->countries->Find(call) == nullptr &&
           ref_->countries->Find(BaseCall(call)) == nullptr)
    Problem(Severity::kWarning, "country", where, Quoted(call) + ": the country file has no country for it");
  // Exchange.
  if (cabrillo_ && !cabLine.empty()) CheckCabExchange(log, q, where, cabLine);
  else CheckRecordExchange(log, q, where);
  // Leaving here also keeps the QSO out of the dupe table, so a later scored QSO with the same
  // station is not called a dupe of it.
  if (q.unscored != 0) return;  // an X-QSO: kept, not scored
  // The contest's period.
  if (periodKnown_ && q.timeOn != 0 && (int64_t{q.timeOn} < periodStart_ || int64_t{q.timeOn} >= periodEnd_)) {
    // The period includes its start and excludes its end: a QSO at exactly periodEnd_ is reported.
    what_.clear();
    AppendUtc(what_, q.timeOn, "%Y-%m-%d %H%M");
    what_ += " is outside the ";
    what_ += periodName_;
    what_ += " period (";
    AppendUtc(what_, periodStart_, "%Y-%m-%d %H%M");
    what_ += " to ";
    AppendUtc(what_, periodEnd_, "%Y-%m-%d %H%M");
    what_ += ')';
    Problem(Severity::kWarning, "period", where, what_);
  }
  // Dupes by the contest's rule.
  if (callSign) {
    const DupeRule rule = DupeRuleFor(log.header.contest);
    // A record without a band uses the one its frequency lies in, so both ways of logging meet in
    // the same key.
    const BandNumber band = q.band != 0 ? q.band : fromFrequency;
    const uint8_t modeClass = ModeClass(q);
    const bool byBand = rule == DupeRule::kBand || rule == DupeRule::kBandAndMode;
    const bool byMode = rule == DupeRule::kMode || rule == DupeRule::kBandAndMode;
    const uint64_t at = where.line != 0 ? where.line : where.record;
    // What the rule does not count goes into the key as 0. Under a rule by band alone, a CW and a
    // phone QSO on one band share a key, and the second is a dupe.
    const uint64_t first = dupes_.FirstOrAdd(DupeTable::MakeKey(call, byBand ? band : 0, byMode ? modeClass : 0), at);
    if (first != 0) {
      std::string what = std::string(call);
      if (byBand) what += " on " + std::string(BandName(band));
      if (byMode) what += std::string(byBand ? " " : " on ") + std::string(ModeClassName(modeClass));
      what += " again (" + std::string(DupeRuleText(rule)) + "): first at " + (where.line != 0 ? "line " : "record ") +
              std::to_string(first);
      Problem(Severity::kWarning, "dupe", where, what);
    }
  }
  // Calls the contests have not heard.
  if (callSign && !ref_->masterScp.Empty() && !ref_->masterScp.Has(call) && !ref_->masterScp.Has(BaseCall(call)))
    Problem(Severity::kNote, "scp", where, Quoted(call) + " is not in MASTER.SCP");
}

// Checks one log from opening to closing and returns its counts. A log that cannot be opened still
// gives one error and a counts line, so it shows in the totals. The members set here serve this
// log alone, so one checker can take many logs, one after another.
CheckCounts LogChecker::Check(const std::string& name, const std::string& options, std::string& out) {
  out_ = &out;
  shownName_ = MessageName(name);
  counts_ = CheckCounts{};
  counts_.logs = 1;
  previousTime_ = 0;
  periodKnown_ = false;
  dupes_.Clear();
  OpenedLog opened = OpenLogQuietly(name, options);
  if (!opened.log) {
    Problem(Severity::kError, "open", Where{}, opened.problem);
  } else {
    LogFile& log = *opened.log;
    log_ = &log;
    cabrillo_ = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
    // The second reading is tried for Cabrillo only. Where it cannot be had, places are given by
    // record or by the reader's own line number, and the version comes from the tags.
    const bool lines = cabrillo_ && lines_.Open(name);
    // The header's tags: as the reader kept them, or from this checker's
    // own reading of the file (standard input is read once, by the reader).
    cabVersion_ = lines ? lines_.Version() : LeadingNumber(log.header.cabrilloTags.Value("START-OF-LOG")) == 2 ? 2 : 3;
    if (cabrillo_ && (lines || !log.header.cabrilloTags.Empty())) CheckHeader(log);
    QsoRecord& q = *record_;
    q.Clear();
    uint64_t record = 0;
    bool first = true;
    for (;;) {
      const int got = log.ReadQso(q);
      // ReadQso also fails on a single bad record, so the loop ends only if the log is at its end
      // as well.
      if (!got && log.AtEnd()) break;
      // Counts refused records too, so the number given is the place in the log; counts_.qsos
      // below counts those delivered.
      ++record;
      Where where{0, record};
      std::string_view cabLine;
      bool lineFound = false;
      if (lines) {
        uint64_t lineNumber = 0;
        // Called exactly once for each ReadQso, whatever came of it. Skipping or repeating it
        // would shift the line numbers of the QSOs that follow.
        lineFound = lines_.NextQso(lineNumber, cabLine);
        if (lineFound) where = Where{lineNumber, 0};
      } else if (const uint64_t line = log.LineOfLastRecord(); line != 0) {
        where = Where{line, 0};
      }
      if (!got) {
        // The Cabrillo reader refuses a QSO line having read it whole, and
        // goes on with the next: so does the check, one QSO line of this
        // reading for each, as long as the system can read the file.
        if (cabrillo_ && lineFound && !log.bad()) {
          DiagnoseRefusedLine(cabLine, where, log);
          // Cleared so that the next refused line is not explained by this one's reason.
          log.problem.Clear();
          continue;
        }
        // Outside that Cabrillo case a refused record ends the check of the log, as there is no
        // known place to go on from.
        Problem(Severity::kError, "read", where, log.problem.IsSet() ? log.problem.Reason() : "the reader refused this record");
        break;
      }
      ++counts_.qsos;
      // A record the reader delivers with its date, time or call found
      // invalid: the reason is its finding, from a file as from standard
      // input, and nothing is checked against the values it lacks.
      if (q.RecordValueInvalid()) {
        const bool call = (q.invalid & (kValueDate | kValueTime | kValueBand)) == 0;
        Problem(Severity::kError, call ? "call" : "date", where, q.invalidWhy);
        continue;
      }
      // The period is worked out once, from the first QSO with a usable time. Until then, and for
      // a contest without a period rule, periodKnown_ stays false and CheckQso leaves the period
      // alone.
      if (first && q.timeOn != 0) {
        first = false;
        int year = 0;
        const std::string_view y = Text(log.header.year, sizeof log.header.year);
        if (y.size() == 4 && AllDigits(y)) year = static_cast<int>(LeadingNumber(y));
        // The header's year counts only if it is four digits; otherwise the year of this QSO is
        // used.
        if (year == 0) year = BreakUtc(q.timeOn).year;
        const ContestPeriod period = ContestPeriodFor(log.header.contest, log.header.mode, year, q.timeOn);
        if (period.rule != nullptr) {
          periodKnown_ = true;
          periodStart_ = period.start;
          periodEnd_ = period.end;
          periodName_ = period.rule->name;
        }
      }
      CheckQso(q, where, cabLine);
    }
    if (cabrillo_ && lines) {
      // The loop may have stopped before the last line, so the remaining lines are read before
      // END-OF-LOG is called missing.
      lines_.ReadToEnd();
      if (lines_.EndOfLogLine() == 0) Problem(Severity::kError, "end-of-log", Where{}, "the log has no END-OF-LOG line");
    }
    lines_.Close();
    log.Close();
    // The log belongs to opened and goes with it at the end of this block, so the pointer must not
    // stay behind.
    log_ = nullptr;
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

// Expects counts summed with CheckCounts::Add; unlike the line for one log it also tells how many
// logs there were and how many had errors.
std::string CheckTotalsLine(const CheckCounts& c) {
  return "total: " + Plural(c.logs, "log", "logs") + ", " + Plural(c.qsos, "QSO", "QSOs") + ", " +
         Plural(c.errors, "error", "errors") + ", " + Plural(c.warnings, "warning", "warnings") + ", " +
         Plural(c.notes, "note", "notes") + "; " + Plural(c.logsWithErrors, "log", "logs") + " with errors";
}

}  // namespace tarvune
