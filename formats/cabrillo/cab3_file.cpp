#include "formats/cabrillo/cab3_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "formats/cabrillo/cab_template.h"
#include "logfile/temporary_file.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contest_names.h"

namespace tarvune {

namespace {

template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  std::string_view s(field, FieldLength(field, N));
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A small number as text, zero-padded to width.
std::string_view Number(char (&buffer)[24], long value, int width = 0) {
  // Reports, zones, serials and years are small: their digits are made here.
  if (value >= 0 && value < 100 && width <= 2) {
    if (value < 10 && width < 2) {
      buffer[0] = static_cast<char>('0' + value);
      return std::string_view(buffer, 1);
    }
    std::memcpy(buffer, &kTwoDigits[2 * static_cast<std::size_t>(value)], 2);
    return std::string_view(buffer, 2);
  }
  if (value >= 0 && value < 100000 && width <= 5) {
    char digits[5];
    int n = 0;
    for (long v = value; n == 0 || v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    int k = 0;
    for (int pad = width - n; pad > 0; --pad) buffer[k++] = '0';
    while (n > 0) buffer[k++] = digits[--n];
    return std::string_view(buffer, static_cast<std::size_t>(k));
  }
  return std::string_view(buffer, static_cast<std::size_t>(FormatNumber(buffer, sizeof buffer, value, width)));
}

bool HasLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "2A": a Field Day class, or "" when the count or the letter is missing.
std::string_view FdClass(char (&buffer)[24], uint8_t count, uint8_t letter) {
  if (count == 0 || count == ' ' || !HasLetter(letter)) return {};
  const int n = FormatNumber(buffer, sizeof buffer - 1, count);
  buffer[n] = static_cast<char>(letter);
  return std::string_view(buffer, static_cast<std::size_t>(n) + 1);
}

// grid: the station's (the header's holds seven characters of it).
std::string_view SentValue(CabSent source, const LogHeader& h, std::string_view grid, const QsoRecord& q,
                           unsigned serial, std::string_view modeCode, char (&buffer)[24]) {
  auto state = [&h] { return Text(h.state); };
  auto section = [&h] { return Text(h.ownSection); };
  switch (source) {
    case CabSent::kReport: return Number(buffer, q.rstSent != 0 ? q.rstSent : CabDefaultReport(modeCode));
    case CabSent::kZone: return h.zone != 0 ? Number(buffer, h.zone, 2) : std::string_view();
    case CabSent::kSerial: return Number(buffer, q.serialSent > 0 ? q.serialSent : static_cast<long>(serial));
    case CabSent::kSection: return section();
    case CabSent::kSectionOrState: return !section().empty() ? section() : state();
    case CabSent::kState: return !state().empty() ? state() : section();
    case CabSent::kStateOrSerial:
      return !state().empty() ? state() : Number(buffer, q.serialSent > 0 ? q.serialSent : static_cast<long>(serial));
    case CabSent::kStateOrZone:
      return !state().empty() ? state() : h.zone != 0 ? Number(buffer, h.zone, 2) : std::string_view();
    case CabSent::kPrecedence:
      if (!HasLetter(h.ownPrecedence)) return {};
      buffer[0] = static_cast<char>(h.ownPrecedence);
      return std::string_view(buffer, 1);
    case CabSent::kCheck: return h.ownCheck != 0 ? Number(buffer, h.ownCheck, 2) : std::string_view();
    case CabSent::kName: {
      const std::string_view name = Text(h.name);
      return name.substr(0, name.find(' '));
    }
    case CabSent::kGrid: return grid;
    case CabSent::kFdClass: return FdClass(buffer, h.ownPrecedence, h.ownCheck);
    case CabSent::kPower: return q.txPower > 0 ? Number(buffer, q.txPower) : std::string_view();
    case CabSent::kSerialOrText:
      if (!Text(q.sentExchange).empty()) return Text(q.sentExchange);
      return Number(buffer, q.serialSent > 0 ? q.serialSent : static_cast<long>(serial));
    case CabSent::kNone: return {};
  }
  return {};
}

// Whether SentValue gives the header's value alone for the source, the
// same for every contact of the log.
bool SentFromHeader(CabSent source, const LogHeader& h) {
  switch (source) {
    case CabSent::kZone:
    case CabSent::kSection:
    case CabSent::kSectionOrState:
    case CabSent::kState:
    case CabSent::kStateOrZone:
    case CabSent::kPrecedence:
    case CabSent::kCheck:
    case CabSent::kName:
    case CabSent::kGrid:
    case CabSent::kFdClass:
    case CabSent::kNone: return true;
    case CabSent::kStateOrSerial: return !Text(h.state).empty();
    case CabSent::kReport:
    case CabSent::kSerial:
    case CabSent::kPower:
    case CabSent::kSerialOrText: return false;
  }
  return false;
}

// A column's sent value where the record's fields give none: its source's,
// else its second source's (a rules column of a state or a serial).
[[gnu::always_inline]] inline std::string_view SentColumnValue(const CabColumn& c, const LogHeader& h, std::string_view grid, const QsoRecord& q,
                                 unsigned serial, std::string_view modeCode, char (&buffer)[24]) {
  const std::string_view value = SentValue(c.sent, h, grid, q, serial, modeCode, buffer);
  if (!value.empty() || c.sentThen == CabSent::kNone) return value;
  return SentValue(c.sentThen, h, grid, q, serial, modeCode, buffer);
}

// Whether SentColumnValue gives the header's value alone, the same for
// every contact.
bool SentColumnFromHeader(const CabColumn& c, const LogHeader& h, std::string_view grid, const QsoRecord& q) {
  if (!SentFromHeader(c.sent, h)) return false;
  if (c.sentThen == CabSent::kNone) return true;
  char buffer[24];
  return !SentValue(c.sent, h, grid, q, 0, {}, buffer).empty() || SentFromHeader(c.sentThen, h);
}

// The field of a column's side a record has, first to last: the column's
// field and its others, each else its twin the reader puts such a value in
// (a word where a number stands, a number where words do) while that is
// not taken yet. take(f) gives the value, or position, of a field the
// record has; none (false) when it has none of them. named is the
// candidate that gave it (the twin's column field), for the report.
template <class Has, class Used>
CabField ColumnFieldOf(const CabColumn& c, bool sentSide, Has has, Used used, CabField& named) {
  const auto twin = [sentSide](CabField f) {
    if (CabNumericField(f)) return sentSide ? CabField::kStxString : CabField::kSrxString;
    if (f == CabField::kStxString) return CabField::kStx;
    if (f == CabField::kSrxString) return CabField::kSrx;
    return CabField::kNone;
  };
  const std::array<CabField, 3>& also = sentSide ? c.sentAlso : c.rcvdAlso;
  named = sentSide ? c.sentField : c.rcvdField;
  for (std::size_t k = 0;; named = also[k++]) {
    if (has(named)) return named;
    const CabField other = twin(named);
    if (other != CabField::kNone && has(other) && !used(other)) return other;
    if (k == also.size() || also[k] == CabField::kNone) break;
  }
  named = sentSide ? c.sentField : c.rcvdField;
  return CabField::kNone;
}

// fields: the record has fields, and this column none of them.
std::string_view ReceivedValue(CabRcvd target, const QsoRecord& q, std::string_view modeCode, char (&buffer)[24],
                               bool fields = false) {
  switch (target) {
    case CabRcvd::kReport: return Number(buffer, q.rstRcvd != 0 ? q.rstRcvd : CabDefaultReport(modeCode));
    // A zone found invalid is none, whatever zone the record was given
    // since (the country's, where the log had none).
    case CabRcvd::kCqZone:
      return q.cqZone != 0 && (q.invalid & kValueCqZone) == 0 ? Number(buffer, q.cqZone, 2) : std::string_view();
    case CabRcvd::kItuZone:
      // A society's name is a record's exchange in the older logs; one with
      // fields has it in its own (SRX_STRING), and its exchange may hold
      // another field's text (an ADIF COMMENT).
      if (q.ituZone != 0 && (q.invalid & kValueItuZone) == 0) return Number(buffer, q.ituZone, 2);
      return fields || (q.invalid & kValueItuZone) != 0 ? std::string_view() : Text(q.exchange);
    case CabRcvd::kSerial: return q.serialRcvd > 0 ? Number(buffer, q.serialRcvd) : std::string_view();
    case CabRcvd::kSection: return Text(q.section);
    case CabRcvd::kState: return Text(q.state);
    case CabRcvd::kPrecedence:
      if (!HasLetter(q.precedence)) return {};
      buffer[0] = static_cast<char>(q.precedence);
      return std::string_view(buffer, 1);
    case CabRcvd::kCheck: return q.HasCheck() ? Number(buffer, q.check, 2) : std::string_view();
    case CabRcvd::kName: return Text(q.name);
    case CabRcvd::kFdClass: return FdClass(buffer, q.precedence, q.check);
    case CabRcvd::kExchange: return Text(q.exchange);
  }
  return {};
}

// Nonzero when the value holds a byte at or below a blank (what CabFitsColumn
// refuses): a value of up to 16 bytes in two loads that may overlap, so
// that a line's values are checked without a loop each.
uint64_t LowBytes(std::string_view value) {
  constexpr uint64_t kLow = 0x2121212121212121ull, kHigh = 0x8080808080808080ull;
  const char* p = value.data();
  const std::size_t n = value.size();
  if (n >= 8) {
    if (n > 16) return CabFitsColumn(value) ? 0 : 1;
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    return (((a - kLow) & ~a) | ((b - kLow) & ~b)) & kHigh;
  }
  if (n >= 4) {
    uint32_t a32, b32;
    std::memcpy(&a32, p, 4);
    std::memcpy(&b32, p + n - 4, 4);
    // One word of the first four bytes and the last four.
    const uint64_t a = a32 | (uint64_t{b32} << 32);
    return ((a - kLow) & ~a) & kHigh;
  }
  if (n == 0) return 0;
  const auto low = [](char c) { return static_cast<uint64_t>(static_cast<unsigned char>(c) <= ' '); };
  return low(p[0]) | low(p[n / 2]) | low(p[n - 1]);
}

// Copies n bytes as CopyShort does (memcpy beyond 16) and says, as
// LowBytes does, whether they hold a byte at or below a blank, from the
// same loads.
inline uint64_t CopyChecked(char* to, const char* from, std::size_t n) { return CabCopyBelow<0x21>(to, from, n); }

// Whether n bytes, at most 16, are the same in a and b.
bool SameShortBytes(const char* a, const char* b, std::size_t n) {
  if (n >= 8) {
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 8), std::memcpy(&b1, b, 8);
    std::memcpy(&a2, a + n - 8, 8), std::memcpy(&b2, b + n - 8, 8);
    return a1 == b1 && a2 == b2;
  }
  if (n >= 4) {
    uint32_t a1, a2, b1, b2;
    std::memcpy(&a1, a, 4), std::memcpy(&b1, b, 4);
    std::memcpy(&a2, a + n - 4, 4), std::memcpy(&b2, b + n - 4, 4);
    return a1 == b1 && a2 == b2;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// The number of words of a value whose words are parted by single blanks,
// or 0 when it holds anything else below a blank, or two blanks together.
std::size_t SingleBlankWords(std::string_view value) {
  std::size_t words = value.empty() ? 0 : 1;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    if (c < ' ' || (c == ' ' && (i + 1 == value.size() || value[i + 1] == ' '))) return 0;
    if (c == ' ') ++words;
  }
  return words;
}

// Cabrillo's name for a category band (CATEGORY-BAND), "" for none.
std::string_view CategoryBandWord(BandNumber band) {
  switch (band) {
    case 1: return "160M";
    case 2: return "80M";
    case 3: return "40M";
    case 5: return "20M";
    case 7: return "15M";
    case 9: return "10M";
    case 10: return "6M";
    case 11: return "4M";
    case 12: return "2M";
    default: break;
  }
  // From 222 MHz up the band code is the category's name.
  if (band >= 13 && band <= 26) return kBandInfo[band].cabrilloCode;
  if (band == kBandLight) return "LIGHT";
  return {};
}

struct CategoryWords {
  std::string_view op, assisted, station, transmitter;
};

// The CATEGORY- tags of a header category code.
CategoryWords CategoryFor(uint8_t category) {
  switch (category) {
    case kSingleOp:
    case kCategory6:
    case kCategory7:
    case kSingleBand: return {"SINGLE-OP", "NON-ASSISTED", "", ""};
    case kSingleOpAssisted: return {"SINGLE-OP", "ASSISTED", "", ""};
    case kMultiSingle: return {"MULTI-OP", "", "", "ONE"};
    case kMultiTwo: return {"MULTI-OP", "", "", "TWO"};
    case kMultiMulti: return {"MULTI-OP", "", "", "UNLIMITED"};
    case kSingleOpQrpPortable: return {"SINGLE-OP", "NON-ASSISTED", "PORTABLE", ""};
    case kRover: return {"SINGLE-OP", "", "ROVER", ""};
    case kMultiLimited: return {"MULTI-OP", "", "", "LIMITED"};
    default: return {"?CAT?", "", "", ""};
  }
}

// Categories with more than one transmitter on the air: their lines say
// which one made the contact.
bool HasTransmitterColumn(uint8_t category) { return category == kMultiTwo || category == kMultiMulti; }

std::string_view CategoryModeWord(ModeNumber mode) {
  switch (mode) {
    case kCW: return "CW";
    case kSSB:
    case kAM: return "SSB";
    case kFM: return "FM";
    case kRTTY: return "RTTY";
    case kNoMode: return "";
    default: return "DIGI";
  }
}

// An ADIF FREQ (MHz) as the kHz column: the point moved three places, every
// digit kept ("14.02550" gives "14025.50", "0.136" "136"); "" for a value
// that is no frequency.
std::string_view KhzText(std::string_view mhz, char (&buffer)[48]) {
  const std::size_t dot = mhz.find('.');
  const std::string_view whole = mhz.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : mhz.substr(dot + 1);
  if (whole.size() + fraction.size() + 4 > sizeof buffer || (whole.empty() && fraction.empty())) return {};
  for (char c : whole)
    if (c < '0' || c > '9') return {};
  for (char c : fraction)
    if (c < '0' || c > '9') return {};
  std::size_t n = 0;
  for (char c : whole)
    if (n != 0 || c != '0') buffer[n++] = c;
  for (std::size_t i = 0; i < 3; ++i) {
    const char c = i < fraction.size() ? fraction[i] : '0';
    if (n != 0 || c != '0' || i == 2) buffer[n++] = c;
  }
  if (fraction.size() > 3) {
    buffer[n++] = '.';
    std::memcpy(buffer + n, fraction.data() + 3, fraction.size() - 3);
    n += fraction.size() - 3;
  }
  return std::string_view(buffer, n);
}

// Whether a kHz column reads back as a band's code, which stands for the
// band alone ("1800", "14000", "136"): a frequency at a band's edge.
bool IsBandCodeText(std::string_view khz) {
  if (khz.empty() || khz.size() > 6 || khz.find('.') != std::string_view::npos) return false;
  uint32_t value = 0;
  for (char c : khz) value = value * 10 + static_cast<uint32_t>(c - '0');
  const BandNumber band = BandForFrequency(value * 10);
  return band != 0 && kBandInfo[band].cabrilloCode == khz;
}

// The frequency column of the record's typed values: the kHz below 30 MHz,
// else the band's code (its edge, which reads as "no frequency"), also for
// a frequency its reader found invalid (no number to write: a record with
// fields names FREQ changed).
std::string_view RecordFrequencyText(const QsoRecord& q, BandNumber band, bool shortWave, char (&buffer)[24]) {
  const bool known = q.frequency != 0 && (q.invalid & kValueFrequency) == 0;
  if (shortWave && known && q.frequency <= 300000 && (band == 0 || BandForFrequency(q.frequency) == band))
    return Number(buffer, static_cast<long>(q.frequency / 10));
  return kBandInfo[band].cabrilloCode;
}

// The mode column of a MODE that is none of the words most logs write: the
// code of the mode ADIF names, changed set (FT8 as DG); "" for a word that
// is no mode ADIF names.
[[gnu::noinline]] std::string_view OtherModeCode(std::string_view mode, bool& changed) {
  const std::string_view code = CabModeForWord(mode).code;
  changed = !code.empty();
  return code;
}

// The mode column of an ADIF MODE; changed is set for a mode Cabrillo
// writes as one of its five codes only by naming less (FT8 as DG); "" for a
// word that is no mode ADIF names.
[[gnu::always_inline]] inline std::string_view ModeCodeFor(std::string_view mode, bool& changed) {
  changed = false;
  // The codes as most logs write them, before letter case is looked at.
  if (mode.size() == 2 && mode[0] == 'C' && mode[1] == 'W') return "CW";
  if (mode.size() == 3 && mode[0] == 'S' && mode[1] == 'S' && mode[2] == 'B') return "PH";
  if (EqualsNoCase(mode, "CW")) return "CW";
  if (EqualsNoCase(mode, "SSB")) return "PH";
  if (EqualsNoCase(mode, "FM")) return "FM";
  if (EqualsNoCase(mode, "RTTY")) return "RY";
  if (EqualsNoCase(mode, "DATA")) return "DG";
  return OtherModeCode(mode, changed);
}

// Whether the record's fields are a Cabrillo QSO line's as the Cabrillo
// reader made them: their names are that reader's table's
// (kCabFieldNameBlock), which no other reader's records point into.
bool IsCabrilloLine(const QsoRecord& q) {
  if (q.fields.Empty()) return false;
  const char* name = q.fields.At(0).name.data();
  const std::less<const char*> before;
  return !before(name, kCabFieldNameBlock.text) && before(name, kCabFieldNameBlock.text + kCabFieldNameBlock.size);
}

}  // namespace

Cab3File::~Cab3File() = default;

bool Cab3File::ColumnsOf(const QsoRecord& q, ColumnsAsRead& columns) {
  if (!IsCabrilloLine(q)) return false;
  // The date: a valid one, which the reader gave as YYYYMMDD, dashed
  // again; one that is none is the line's text as it was.
  std::string_view date = q.fields.Value("QSO_DATE");
  if ((q.invalid & kValueDate) == 0 && date.size() == 8) {
    std::memcpy(columns.dashed, date.data(), 4);
    columns.dashed[4] = '-';
    std::memcpy(columns.dashed + 5, date.data() + 4, 2);
    columns.dashed[7] = '-';
    std::memcpy(columns.dashed + 8, date.data() + 6, 2);
    date = std::string_view(columns.dashed, 10);
  }
  const std::string_view time = q.fields.Value("TIME_ON");
  // The frequency: the column that is no frequency, as written (one
  // between the bands is a frequency, written as such).
  std::string_view frequency;
  if ((q.invalid & kValueFrequency) != 0 || ((q.invalid & kValueBand) != 0 && q.frequency == 0)) {
    frequency = q.fields.Value(CabFieldName(CabField::kFreqColumn));
    if (frequency.empty() || !CabFitsColumn(frequency)) return false;
  }
  if (date.empty() || time.empty() || !CabFitsColumn(date) || !CabFitsColumn(time)) return false;
  columns.date = date;
  columns.time = time;
  columns.frequency = frequency;
  return true;
}

bool Cab3File::CarriesRecordText(const QsoRecord& q) const {
  if ((q.invalid & kValueMode) != 0) return false;
  ColumnsAsRead columns;
  if (!ColumnsOf(q, columns)) return false;
  const std::string_view call = q.fields.Value("CALL");
  return !call.empty() && CabFitsColumn(call);
}

template <class Build>
bool Cab3File::PutQsoLine(Build build) {
  if (spoolingOther_) {
    const std::string plain(qsoLine_, qsoLineLength_);
    for (OtherKindLines& other : otherKinds_) {
      if (other.layout == nullptr) continue;
      if (build(other)) {
        other.lines.Append(qsoLine_, qsoLineLength_);
        continue;
      }
      if (RulesName(other.kind).empty()) return false;  // the tables' layout of the kind: the contact is none
      // A layout of the rules that cannot hold a contact the first one
      // holds is not the log's for its kind of mode: the tables' name and
      // lines are, as for a mode the rules say nothing of.
      other.layout = nullptr;
      other.lines.Clear();
      rules_->names[other.kind].clear();
    }
    std::memcpy(qsoLine_, plain.data(), plain.size());
    qsoLineLength_ = plain.size();
    if (qsoLineLength_ > qsoLineReach_) qsoLineReach_ = qsoLineLength_;
  }
  if (direct_) Write(qsoLine_, static_cast<int>(qsoLineLength_));
  else spool_.Append(qsoLine_, qsoLineLength_);
  return true;
}

void Cab3File::DateText::SetDay(uint32_t timeOn) {
  const uint32_t today = timeOn / 86400;
  const UtcTime t = BreakUtc(timeOn);
  char year[24];
  std::memcpy(text, Number(year, t.year, 4).data(), 4);
  text[4] = '-';
  std::memcpy(text + 5, &kTwoDigits[2 * static_cast<std::size_t>(t.month)], 2);
  text[7] = '-';
  std::memcpy(text + 8, &kTwoDigits[2 * static_cast<std::size_t>(t.day)], 2);
  text[10] = ' ';
  month = t.month;
  day = today;
}

void CabLineSpool::Append(const char* text, std::size_t n) {
  if (failed_) return;
  if (file_ == nullptr) {
    if (memory_.size() + n <= kInMemory) {
      if (memory_.empty()) memory_.reserve(4096);  // some 50 lines before the first growth
      memory_.append(text, n);
      return;
    }
    // The lines so far move to the file, which takes every line from now on.
    file_ = OpenUnnamedFile("tarvune-spool");
    if (file_ == nullptr || std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size()) {
      failed_ = true;
      return;
    }
    std::string().swap(memory_);
  }
  if (std::fwrite(text, 1, n, file_) != n) failed_ = true;
}

template <class Write>
void CabLineSpool::CopyOut(Write write) {
  if (failed_) return;
  if (file_ == nullptr) {
    if (!memory_.empty()) write(memory_.data(), memory_.size());
    return;
  }
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) {
    failed_ = true;
    return;
  }
  char block[1 << 14];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file_)) != 0) write(block, got);
  if (std::ferror(file_)) failed_ = true;
}

void CabLineSpool::Clear() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  std::string().swap(memory_);
  failed_ = false;
}

int Cab3File::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  qsoCount = 0;
  return 1;
}

CabRulesContest::Kind CabRulesContest::KindOf(ModeNumber mode) {
  switch (mode) {
    case kCW: return kCw;
    case kSSB:
    case kAM:
    case kFM: return kPhone;
    case kRTTY: return kRtty;
    case kNoMode: return kKinds;
    default: return kDigital;
  }
}

std::string_view Cab3File::RulesName(CabRulesContest::Kind kind) const {
  if (!rules_) return {};
  if (rulesOnly_) {
    if (kind == CabRulesContest::kKinds) kind = rules_->namedKind;
    return rules_->names[kind == CabRulesContest::kKinds ? CabRulesContest::kCw : kind];
  }
  // A mode of the table's contest it has no name for.
  static constexpr ModeNumber kModeOfKind[CabRulesContest::kKinds] = {kCW, kSSB, kRTTY, kPKT};
  if (kind == CabRulesContest::kKinds || !ContestName(header.contest, kModeOfKind[kind], 1, NameStyle::kCabrillo).empty())
    return {};
  return rules_->names[kind];
}

const CabTemplate& Cab3File::LayoutOfKind(CabRulesContest::Kind kind) const {
  if (rulesOnly_) {
    if (kind == CabRulesContest::kKinds) kind = rules_->namedKind;
    return rules_->layouts[kind == CabRulesContest::kKinds ? CabRulesContest::kCw : kind];
  }
  if (!RulesName(kind).empty()) return rules_->layouts[kind];
  return CabTemplateFor(header.contest, kind == CabRulesContest::kRtty ? ModeNumber{kRTTY} : ModeNumber{kCW});
}

int Cab3File::WriteHeader(LogHeader h) {
  header = h;
  fromTags_ = !h.cabrilloTags.Empty();
  fieldLayout_ = nullptr;
  plan_.valid = false;
  layoutMode_ = h.mode == kNoMode ? ModeNumber{kCW} : h.mode;
  layoutKind_ = CabRulesContest::KindOf(h.mode);
  rulesOnly_ = false;
  if (fromTags_) {
    rules_.reset();  // a Cabrillo log's columns are its own
    typedLayout_ = &LayoutOfKind(layoutKind_);
    // The lines in the layout the reader took for the contest's name.
    if (const NamedContest named = ContestForName(h.cabrilloTags.Value("CONTEST")); named.mode != kNoMode)
      layoutMode_ = named.mode;
    // Everything the header says is in its tags: written now.
    direct_ = true;
    WriteTagLines();
    headerWritten_ = true;
    return 1;
  }
  const bool named = !ContestName(h.contest, kCW, 1, NameStyle::kCabrillo).empty() ||
                     !ContestName(h.contest, kSSB, 1, NameStyle::kCabrillo).empty() || !OwnContestName().empty();
  // A contest the tables do not know is written by its rules.
  rulesOnly_ = !named && rules_ && rules_->ownContest;
  if (!named && !rulesOnly_) return 0;
  if (rulesOnly_ && layoutKind_ == CabRulesContest::kKinds) layoutKind_ = rules_->namedKind;
  typedLayout_ = &LayoutOfKind(layoutKind_);
  // A header the contacts cannot change is written now, and the contacts
  // after it; otherwise they wait in a temporary file.
  // The header's grid holds seven characters: one that fills it may be
  // the start of an eight-character locator, which the log's own field
  // has whole (the ADIF header's, else the first record's).
  ownGrid_.assign(Text(h.grid));
  gridPending_ = ownGrid_.size() == sizeof h.grid - 1;
  if (gridPending_) TakeGrid(h.adifFields.Value("MY_GRIDSQUARE"));
  // The header says the mode (CATEGORY-MODE too); the lines' layout may be
  // known without it (a contest of the rules named for one kind of mode).
  const bool modeKnown = layoutKind_ != CabRulesContest::kKinds;
  direct_ = h.mode != kNoMode && h.category != kSingleBand && h.contest != kVHFQSO && !Text(h.call).empty() &&
            !gridPending_;
  if (direct_) {
    WriteHeaderLines();
    headerWritten_ = true;
    return 1;
  }
  spool_.Clear();
  // While the mode is open, the lines of each other layout its kinds of
  // mode have are kept too.
  spoolingOther_ = false;
  for (OtherKindLines& other : otherKinds_) {
    other.lines.Clear();
    other.report = fieldReport;  // what was counted before the first record
    const CabTemplate& layout = LayoutOfKind(other.kind);
    other.layout = !modeKnown && !(layout == LayoutOfKind(CabRulesContest::kKinds)) ? &layout : nullptr;
    spoolingOther_ = spoolingOther_ || other.layout != nullptr;
  }
  headerWritten_ = true;
  return 1;
}

bool Cab3File::TakesContest(ContestId contest) const {
  if (!header.cabrilloTags.Empty()) return true;
  if (contest == kNoContest) return false;
  return !ContestName(contest, kCW, 1, NameStyle::kCabrillo).empty() ||
         !ContestName(contest, kSSB, 1, NameStyle::kCabrillo).empty() || (contest == kQSO && !OwnContestName().empty());
}

void Cab3File::WriteTagLines() {
  HeaderLine("START-OF-LOG", "3.0");
  HeaderLine("CREATED-BY", kCabCreatedBy);
  const FieldList& tags = header.cabrilloTags;
  const bool hasLocation = tags.Has("LOCATION");
  for (const FieldList::Field t : tags) {
    if (EqualsNoCase(t.name, "START-OF-LOG") || EqualsNoCase(t.name, "CREATED-BY") ||
        EqualsNoCase(t.name, "END-OF-LOG") || EqualsNoCase(t.name, "QSO") || EqualsNoCase(t.name, "X-QSO"))
      continue;
    // A 2.0 log's ARRL-SECTION is the 3.0 LOCATION.
    const std::string_view name = EqualsNoCase(t.name, "ARRL-SECTION") && !hasLocation ? "LOCATION" : t.name;
    if (t.value.empty()) {
      line_.Clear();
      line_.Append(name).Append(":");
      BlankControlCharacters(line_.str());
      line_.Append("\r\n");
      Write(line_.data(), static_cast<int>(line_.size()));
    } else {
      HeaderLine(name, t.value);
    }
  }
}

void Cab3File::ReportUnwritten(const QsoRecord& q, const CabFieldSlots& slots) {
  const std::size_t count = q.fields.Size();
  for (std::size_t i = 0; i < count; ++i) {
    const FieldList::Field f = q.fields.At(i);
    const CabField id = fieldIds_[i];
    // The station's own state, name and grid are the header's where the
    // line has no column for them.
    if (id == CabField::kHeaderField || id == CabField::kMyState || id == CabField::kMyName || id == CabField::kMyGrid)
      continue;
    if (id == CabField::kNone) {
      fieldReport.NotWritten(f.name);
      continue;
    }
    // The first field of a name has its slot; a second one is not written.
    const uint64_t bit = uint64_t{1} << static_cast<unsigned>(id);
    const bool first = slots.value[static_cast<std::size_t>(id)].data() == f.value.data();
    if (!first || (slots.used & bit) == 0) fieldReport.NotWritten(f.name);
  }
}

void Cab3File::MakeFills(const FieldList& fields) {
  const std::size_t count = fields.Size();
  fieldIds_.resize(count);
  fills_.clear();
  fillsPresent_ = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const CabField id = CabFieldFor(fields.At(i).name);
    fieldIds_[i] = id;
    if (id == CabField::kNone || id == CabField::kHeaderField) continue;
    // The first field of each name fills its slot.
    const uint64_t bit = uint64_t{1} << static_cast<unsigned>(id);
    if ((fillsPresent_ & bit) != 0) continue;
    fillsPresent_ |= bit;
    fills_.push_back(SlotFill{static_cast<uint32_t>(i), id});
  }
  fieldOrder_.Remember(fields);
  plan_.valid = false;
}

void Cab3File::MakePlan(const CabTemplate& layout, const QsoRecord& q) {
  LinePlan& p = plan_;
  p.unwritten.clear();
  p.twins.clear();
  int32_t at[kCabFieldCount];
  for (int32_t& a : at) a = -1;
  for (const SlotFill fill : fills_) at[static_cast<std::size_t>(fill.field)] = static_cast<int32_t>(fill.index);
  // The slots' takes, in the order WriteFromFields and BuildLine make them.
  uint64_t used = 0;
  const auto bit = [](CabField f) { return uint64_t{1} << static_cast<unsigned>(f); };
  const auto has = [&](CabField f) { return (fillsPresent_ & bit(f)) != 0; };
  const auto take = [&](CabField f) -> int32_t {
    if (!has(f)) return -1;
    used |= bit(f);
    return at[static_cast<std::size_t>(f)];
  };
  // The mode column holds one of five codes, none of which gives a
  // submode back: SUBMODE is not taken, and counted as not written.
  take(CabField::kQsoDate);
  take(CabField::kContestId);
  take(CabField::kBand);
  p.timeOn = take(CabField::kTimeOn);
  p.mode = take(CabField::kMode);
  p.freq = take(CabField::kFreq);
  p.stationCall = take(CabField::kStationCall);
  p.call = take(CabField::kCall);
  const auto fromField = [&](const CabColumn& c, bool sentSide) -> int32_t {
    CabField named;
    const CabField f = ColumnFieldOf(c, sentSide, has, [&](CabField g) { return (used & bit(g)) != 0; }, named);
    return f != CabField::kNone ? take(f) : -1;
  };
  std::size_t fixed = 7 + 5 + 1 + 1 + 16 + 2 * std::size_t{layout.callWidth} + 1 + 1 + 2;
  for (int i = 0; i < 4; ++i) p.sent[i] = p.rcvd[i] = -1;
  for (int i = 0; i < layout.columnCount; ++i) {
    const CabColumn& c = layout.columns[static_cast<std::size_t>(i)];
    p.sent[i] = fromField(c, true);
    p.rcvd[i] = fromField(c, false);
    p.sentFixed[i] = p.sent[i] < 0 && !fromTags_ && SentColumnFromHeader(c, header, ownGrid_, q);
    if (p.sentFixed[i]) p.sentFixedValue[i] = SentColumnValue(c, header, ownGrid_, q, 0, {}, p.sentFixedText[i]);
    fixed += 2 * (1 + std::size_t{c.width});
  }
  p.unscored = take(CabField::kUnscored);
  p.transmitter = take(CabField::kTransmitter);
  p.fixedWidth = fixed;
  // The fields ReportUnwritten counts for a record of this order.
  for (std::size_t i = 0; i < fieldIds_.size(); ++i) {
    const CabField id = fieldIds_[i];
    if (id == CabField::kHeaderField || id == CabField::kMyState || id == CabField::kMyName || id == CabField::kMyGrid)
      continue;
    const auto index = static_cast<uint32_t>(i);
    if (id == CabField::kNone) {
      p.unwritten.push_back(Unwritten{index, kNoTally});
      continue;
    }
    const int32_t first = at[static_cast<std::size_t>(id)];
    if (first != static_cast<int32_t>(i)) {
      p.twins.emplace_back(index, static_cast<uint32_t>(first));
      p.unwritten.push_back(Unwritten{index, kNoTally});
    } else if ((used & bit(id)) == 0) {
      p.unwritten.push_back(Unwritten{index, kNoTally});
    }
  }
  p.valid = true;
}

int Cab3File::WriteByPlan(const QsoRecord& q) {
  LinePlan& p = plan_;
  const FieldList& fields = q.fields;
  const auto value = [&fields](int32_t i) {
    return i >= 0 ? fields.At(static_cast<std::size_t>(i)).value : std::string_view();
  };
  for (const auto& [later, first] : p.twins)
    if (fields.At(later).value.data() == fields.At(first).value.data()) return -1;
  const bool report = !fromTags_;
  bool timeChanged = false;
  if (p.timeOn >= 0) {
    const std::string_view t = value(p.timeOn);
    timeChanged = report && t.size() >= 6 && (t[4] != '0' || t[5] != '0');  // the line holds minutes
  }

  bool modeChanged = false;
  const std::string_view modeText = value(p.mode);
  const std::string_view modeCode = !modeText.empty() ? ModeCodeFor(modeText, modeChanged) : CabModeCode(q);
  if (modeCode.size() != 2) return -1;  // no mode (the codes are two letters)

  BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
  if (band > kBandCountAll) return -1;
  const BandInfo& info = kBandInfo[band];
  const bool shortWave = band == 0 || (info.highest != 0 && info.highest <= 300000);
  char number[24];
  std::string_view frequencyText;
  bool frequencyChanged = false;
  // A FREQ its reader found invalid ("0", one given twice) is not written:
  // the band's code stands for it, named changed.
  if (p.freq >= 0 && (q.invalid & kValueFrequency) != 0) {
    frequencyChanged = true;
  } else if (p.freq >= 0) {
    const std::string_view mhz = value(p.freq);
    if (mhz.size() != lastMhzSize_ || !SameShortBytes(mhz.data(), lastMhz_, mhz.size())) {
      const std::string_view khz = KhzText(mhz, lastKhz_);
      lastKhzSize_ = khz.size();
      lastKhzEdge_ = IsBandCodeText(khz);
      lastMhzSize_ = mhz.size() <= sizeof lastMhz_ ? mhz.size() : SIZE_MAX;
      if (lastMhzSize_ != SIZE_MAX) std::memcpy(lastMhz_, mhz.data(), mhz.size());
    }
    // A Cabrillo log's kHz stay as written, from 30 MHz up too. A band's
    // edge reads back as the band alone: the frequency is named changed.
    if ((shortWave || fromTags_) && lastKhzSize_ != 0) {
      frequencyText = std::string_view(lastKhz_, lastKhzSize_);
      frequencyChanged = lastKhzEdge_;
    } else {
      frequencyChanged = true;
    }
  }
  if (frequencyText.empty()) frequencyText = RecordFrequencyText(q, band, shortWave, number);
  if (frequencyText.empty()) return -1;

  std::string_view ownCall = value(p.stationCall);
  const std::string_view stationCall = !ownCall.empty() ? ownCall : Text(q.stationCall);
  if (ownCall.empty()) ownCall = Text(header.call);
  if (ownCall.empty()) ownCall = stationCall;
  std::string_view call = value(p.call);
  if (call.empty()) call = Text(q.call);
  if (call.empty()) return -1;
  if (ownCall.empty()) ownCall = "?CALL?";

  date_.Set(q.timeOn);
  const CabTemplate& layout = *fieldLayout_;
  const unsigned serial = qsoCount + 1;
  char sentText[4][24];
  char rcvdText[4][24];
  std::string_view sentValues[4];
  std::string_view rcvdValues[4];
  // The generic layout of a Cabrillo log keeps a column it had empty so.
  const bool keepEmpty = layout.generic && fromTags_;
  const int columns = layout.columnCount;
  std::size_t size = frequencyText.size() + modeCode.size() + ownCall.size() + call.size();
  for (int i = 0; i < columns; ++i) {
    const CabColumn& c = layout.columns[static_cast<std::size_t>(i)];
    std::string_view sent = p.sent[i] >= 0    ? value(p.sent[i])
                            : fromTags_        ? std::string_view()
                            : p.sentFixed[i]   ? p.sentFixedValue[i]
                                               : SentColumnValue(c, header, ownGrid_, q, serial, modeCode, sentText[i]);
    std::string_view rcvd = p.rcvd[i] >= 0 ? value(p.rcvd[i])
                            : fromTags_     ? std::string_view()
                            : c.rcvdFieldsOnly ? std::string_view()
                                            : ReceivedValue(c.rcvd, q, modeCode, rcvdText[i], true);
    if (!keepEmpty) {
      if (sent.empty()) sent = kCabNoValue;
      if (rcvd.empty()) rcvd = kCabNoValue;
    }
    size += sent.size() + rcvd.size();
    sentValues[i] = sent;
    rcvdValues[i] = rcvd;
  }
  const bool unscored = p.unscored >= 0 ? EqualsNoCase(value(p.unscored), "Y") : q.unscored != 0;
  // The transmitter column: as the record's field gives it; a log not read
  // from Cabrillo has it where its category has more than one transmitter.
  std::string_view transmitter = value(p.transmitter);
  char digit[24];
  if (transmitter.empty() || LowBytes(transmitter) != 0)
    transmitter = HasTransmitterColumn(header.category) && !fromTags_ ? Number(digit, q.ctDigit) : std::string_view();
  size += transmitter.size();
  // A line longer than the buffer: the slots' way cuts it.
  if (size + p.fixedWidth > sizeof qsoLine_) return -1;

  // Over a blank buffer, padding is a step of the position (see BuildLine).
  // The calls and the columns are checked as they are copied: a value with
  // a blank inside (or none where the line needs one) is left to the
  // slots' way, which says what becomes of it.
  char* const line = qsoLine_;
  if (qsoLineReach_ <= 128) {
    // The usual line's stretch, in stores of 16 blanks.
    static constexpr char kBlanks[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (std::size_t i = 0; i < 128; i += 16) std::memcpy(line + i, kBlanks, 16);
  } else {
    std::memset(line, ' ', qsoLineReach_);
  }
  std::size_t n = 0;
  std::size_t end = 0;  // the end of the last value, where the line ends
  uint64_t low = 0;
  const auto put = [&](std::string_view v) __attribute__((always_inline)) {
    low |= CopyChecked(line + n, v.data(), v.size());
    n += v.size();
    if (!v.empty()) end = n;
  };
  const std::size_t callWidth = layout.callWidth;
  const auto column = [&](std::string_view v, std::size_t width, bool right) __attribute__((always_inline)) {
    const std::size_t fill = v.size() < width ? width - v.size() : 0;
    if (right) n += fill;
    put(v);
    if (!right) n += fill;
  };
  if (unscored) std::memcpy(line, "X-QSO: ", 7), n = 7;
  else std::memcpy(line, "QSO: ", 5), n = 5;
  // The frequency and the mode are made here, without a blank.
  if (frequencyText.size() < 5) n += 5 - frequencyText.size();
  if (frequencyText.size() <= 16) CopyShort(line + n, frequencyText.data(), frequencyText.size());
  else std::memcpy(line + n, frequencyText.data(), frequencyText.size());
  n += frequencyText.size() + 1;
  std::memcpy(line + n, modeCode.data(), 2);  // the codes are two letters
  n += 3;
  const uint32_t minutes = q.timeOn % 86400 / 60;
  std::memcpy(line + n, date_.text, sizeof date_.text);
  n += sizeof date_.text;
  std::memcpy(line + n, &kTwoDigits[2 * (minutes / 60)], 2);
  std::memcpy(line + n + 2, &kTwoDigits[2 * (minutes % 60)], 2);
  n += 5;
  const auto side = [&](std::string_view who, const std::string_view* values) __attribute__((always_inline)) {
    column(who, callWidth, false);
    for (int i = 0; i < columns; ++i) {
      const CabColumn& c = layout.columns[static_cast<std::size_t>(i)];
      ++n;
      column(values[i], c.width, c.rightAlign);
    }
  };
  side(ownCall, sentValues);
  ++n;
  side(call, rcvdValues);
  if (!transmitter.empty()) {
    ++n;
    put(transmitter);
  }
  if (low != 0) {
    if (n > qsoLineReach_) qsoLineReach_ = n;
    return -1;
  }
  n = end;
  line[n++] = '\r';
  line[n++] = '\n';
  qsoLineReach_ = n;
  qsoLineLength_ = n;
  if (direct_) Write(line, static_cast<int>(n));
  else spool_.Append(line, n);

  if (report) {
    if (timeChanged) {
      if (timeTally_ == kNoTally) timeTally_ = fieldReport.ChangedTally("TIME_ON");
      fieldReport.ChangedAt(timeTally_);
    }
    if (modeChanged) {
      if (modeTally_ == kNoTally) modeTally_ = fieldReport.ChangedTally("MODE");
      fieldReport.ChangedAt(modeTally_);
    }
    if (frequencyChanged) {
      if (freqTally_ == kNoTally) freqTally_ = fieldReport.ChangedTally("FREQ");
      fieldReport.ChangedAt(freqTally_);
    }
    for (Unwritten& u : p.unwritten) {
      if (u.tally == kNoTally) u.tally = fieldReport.NotWrittenTally(fields.Name(u.index));
      fieldReport.NotWrittenAt(u.tally);
    }
  }
  CountWritten(modeCode, band, stationCall);
  return 1;
}

int Cab3File::WriteFromFields(const QsoRecord& q, const ColumnsAsRead* asRead) {
  if (!fieldOrder_.Same(q.fields)) MakeFills(q.fields);
  if (fieldLayout_ == nullptr) {
    fieldLayout_ = fromTags_ ? &CabTemplateFor(header.contest, layoutMode_) : &LayoutOfKind(layoutKind_);
    plan_.valid = false;
  }
  // The lines of another kind's layout, kept beside while the mode is
  // open, are made the slots' way.
  if (!spoolingOther_ && asRead == nullptr) {
    if (!plan_.valid) MakePlan(*fieldLayout_, q);
    if (WriteByPlan(q) >= 0) return 1;
  }
  return WriteBySlots(q, asRead);
}

int Cab3File::WriteBySlots(const QsoRecord& q, const ColumnsAsRead* asRead) {
  CabFieldSlots& slots = slots_;
  slots.present = fillsPresent_;
  slots.used = 0;
  for (const SlotFill fill : fills_) slots.value[static_cast<std::size_t>(fill.field)] = q.fields.At(fill.index).value;
  // Fields of a Cabrillo log are all its own; those of another log are
  // counted where the line has no place for them.
  const bool report = !fromTags_;
  // These the line takes whole, or as the typed values say them.
  slots.Take(CabField::kQsoDate);
  slots.Take(CabField::kContestId);
  slots.Take(CabField::kBand);
  const std::string_view time = slots.Take(CabField::kTimeOn);
  const bool timeChanged = report && time.size() >= 6 && time.substr(4, 2) != "00";  // the line holds minutes
  if (timeChanged) fieldReport.Changed("TIME_ON");

  bool modeChanged = false;
  const std::string_view modeText = slots.Take(CabField::kMode);
  const std::string_view modeCode = !modeText.empty() ? ModeCodeFor(modeText, modeChanged) : CabModeCode(q);
  if (modeCode.empty()) return 0;

  BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
  if (band > kBandCountAll) return 0;
  const BandInfo& info = kBandInfo[band];
  const bool shortWave = band == 0 || (info.highest != 0 && info.highest <= 300000);
  char frequency[48];
  char number[24];
  std::string_view frequencyText;
  bool frequencyChanged = false;
  if (asRead != nullptr && !asRead->frequency.empty()) {
    // A line's column that is no frequency, as written.
    slots.Take(CabField::kFreqColumn);
    frequencyText = asRead->frequency;
  } else if (slots.Has(CabField::kFreq)) {
    const std::string_view given = slots.Take(CabField::kFreq);
    const std::string_view khz = (q.invalid & kValueFrequency) == 0 ? KhzText(given, frequency) : std::string_view();
    // A Cabrillo log's kHz stay as written, from 30 MHz up too; a band's
    // edge, which reads back as the band alone, is named changed.
    if ((shortWave || fromTags_) && !khz.empty()) {
      frequencyText = khz;
      frequencyChanged = IsBandCodeText(khz);
    } else {
      frequencyChanged = true;  // the band's code, or the typed frequency
    }
  }
  if (frequencyText.empty()) frequencyText = RecordFrequencyText(q, band, shortWave, number);
  if (frequencyText.empty()) return 0;

  std::string_view ownCall = slots.Take(CabField::kStationCall);
  const std::string_view stationCall = !ownCall.empty() ? ownCall : Text(q.stationCall);
  if (ownCall.empty()) ownCall = Text(header.call);
  if (ownCall.empty()) ownCall = stationCall;
  std::string_view call = slots.Take(CabField::kCall);
  if (call.empty()) call = Text(q.call);
  if (call.empty() || !CabFitsColumn(call) || !CabFitsColumn(ownCall)) return 0;
  if (ownCall.empty()) ownCall = "?CALL?";

  if (asRead == nullptr) date_.Set(q.timeOn);
  const uint64_t taken = slots.used;  // by every layout
  if (!BuildLine(*fieldLayout_, q, date_, modeCode, frequencyText, ownCall, call, &slots, report, asRead)) return 0;
  const uint64_t used = slots.used;
  const auto reportRest = [&] {
    if (modeChanged) fieldReport.Changed("MODE");
    if (frequencyChanged) fieldReport.Changed("FREQ");
    ReportUnwritten(q, slots);
  };
  // The lines of another layout count what they write in a report of their
  // own, which is the log's if its name takes that layout.
  if (!PutQsoLine([&](OtherKindLines& other) {
        slots.used = taken;
        if (!report) return BuildLine(*other.layout, q, date_, modeCode, frequencyText, ownCall, call, &slots, false, asRead);
        std::swap(fieldReport, other.report);
        if (timeChanged) fieldReport.Changed("TIME_ON");
        const bool built =
            BuildLine(*other.layout, q, date_, modeCode, frequencyText, ownCall, call, &slots, true, asRead);
        if (built) reportRest();
        std::swap(fieldReport, other.report);
        return built;
      }))
    return 0;
  slots.used = used;
  if (report) reportRest();
  CountWritten(modeCode, band, stationCall);
  return 1;
}

void Cab3File::CountWritten(std::string_view modeCode, BandNumber band, std::string_view stationCall) {
  ++qsoCount;
  if (qsoCount == 1) {
    firstMonth_ = date_.month;
    CopyText(firstStationCall_, stationCall.data(), stationCall.size());
  }
  // The codes are CW, PH, FM, RY and DG: their first letters tell them apart.
  const int modeClass = modeCode[0] == 'C'   ? kClassCw
                        : modeCode[0] == 'P' ? kClassPhone
                        : modeCode[0] == 'F' ? kClassFm
                        : modeCode[0] == 'R' ? kClassRtty
                                             : kClassDigital;
  ++modeCounts_[modeClass];
  ++bandCounts_[band];
}

void Cab3File::TakeGrid(std::string_view grid) {
  if (grid.size() <= ownGrid_.size() || grid.substr(0, ownGrid_.size()) != ownGrid_ || !CabFitsColumn(grid)) return;
  ownGrid_.assign(grid);
  gridPending_ = false;
}

int Cab3File::WriteQso(const QsoRecord& q) {
  // A QSO line needs its date, time, call and band: a record whose own are
  // invalid has their texts as read to write, or none (the run names it
  // instead); a record whose mode is none has no code for its column.
  if (!headerWritten_ || (q.invalid & kValueMode) != 0) return 0;
  if (gridPending_) [[unlikely]] {
    TakeGrid(q.fields.Value("MY_GRIDSQUARE"));
    gridPending_ = false;  // the first record's or none
  }
  if (q.RecordValueInvalid()) [[unlikely]] {
    ColumnsAsRead asRead;
    if (!ColumnsOf(q, asRead)) return 0;
    return WriteFromFields(q, &asRead);
  }
  if (!q.fields.Empty()) return WriteFromFields(q);
  const std::string_view modeCode = CabModeCode(q);
  if (modeCode.empty()) return 0;

  // The frequency column: kHz below 30 MHz, else the band's code.
  BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
  if (band > kBandCountAll) return 0;
  const BandInfo& info = kBandInfo[band];
  char frequency[24];
  std::string_view frequencyText;
  const bool shortWave = band == 0 || (info.highest != 0 && info.highest <= 300000);
  frequencyText = RecordFrequencyText(q, band, shortWave, frequency);
  if (frequencyText.empty()) return 0;

  const std::string_view stationCall = Text(q.stationCall);
  std::string_view ownCall = Text(header.call);
  if (ownCall.empty()) ownCall = stationCall;
  const std::string_view call = Text(q.call);
  if (call.empty() || !CabFitsColumn(call) || !CabFitsColumn(ownCall)) return 0;
  if (ownCall.empty()) ownCall = "?CALL?";

  date_.Set(q.timeOn);
  // The QSO lines of the contest name's mode; while the QSOs are still to
  // decide it, the lines of each layout the contest has are kept.
  if (!BuildLine(*typedLayout_, q, date_, modeCode, frequencyText, ownCall, call)) return 0;
  if (!PutQsoLine([&](const OtherKindLines& other) {
        return BuildLine(*other.layout, q, date_, modeCode, frequencyText, ownCall, call);
      }))
    return 0;

  CountWritten(modeCode, band, stationCall);
  return 1;
}

std::string_view Cab3File::OwnContestName() const {
  // A general log that names its contest the way a Cabrillo name is
  // spelled (a log read from Cabrillo of a contest the tables do not know).
  if (header.contest != kQSO) return {};
  const std::string_view name = Text(header.contestName);
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return {};
  return name;
}

bool Cab3File::BuildLine(const CabTemplate& layout, const QsoRecord& q, const DateText& date, std::string_view modeCode,
                         std::string_view frequencyText, std::string_view ownCall, std::string_view call,
                         CabFieldSlots* slots, bool report, const ColumnsAsRead* asRead) {
  const unsigned serial = qsoCount + 1;
  char sent[4][24];
  char rcvd[4][24];
  std::string_view sentValues[4];
  std::string_view rcvdValues[4];
  // A column's field (ColumnFieldOf), found set when the record has one.
  auto fromField = [&](const CabColumn& c, bool sentSide, bool& found, CabField& named) -> std::string_view {
    const CabField f = ColumnFieldOf(
        c, sentSide, [&](CabField g) { return slots->Has(g); }, [&](CabField g) { return slots->Used(g); }, named);
    found = f != CabField::kNone;
    return found ? slots->Take(f) : std::string_view();
  };
  // A value of several words cannot stand in one column: a name is its
  // first word (the name a station sends), changed; any other value has
  // no part that means what it does, and is the mark for none, not written.
  auto fitted = [&](std::string_view v, CabField f) {
    if (CabFitsColumn(v) || (layout.generic && SingleBlankWords(v) > 0)) return v;
    if (f == CabField::kName || f == CabField::kMyName) {
      if (report) fieldReport.Changed(CabFieldName(f));
      return CabFirstWord(v);
    }
    if (report) fieldReport.NotWritten(CabFieldName(f));
    return std::string_view();
  };
  for (int i = 0; i < layout.columnCount; ++i) {
    const CabColumn& c = layout.columns[static_cast<std::size_t>(i)];
    if (slots != nullptr) {
      // The field's own text; a record of a Cabrillo log without one had
      // the placeholder there (or, in the generic layout, nothing).
      bool sentFound = false, rcvdFound = false;
      CabField named;
      const std::string_view sentField = fromField(c, true, sentFound, named);
      sentValues[i] = fitted(sentField, named);
      if (!sentFound && !fromTags_) sentValues[i] = SentColumnValue(c, header, ownGrid_, q, serial, modeCode, sent[i]);
      const std::string_view rcvdField = fromField(c, false, rcvdFound, named);
      rcvdValues[i] = fitted(rcvdField, named);
      if (!rcvdFound && !fromTags_ && !c.rcvdFieldsOnly) rcvdValues[i] = ReceivedValue(c.rcvd, q, modeCode, rcvd[i], true);
      if (layout.generic && fromTags_) continue;
      // Fields are fitted to their column already.
      const bool checked = (sentFound || fromTags_) && (rcvdFound || fromTags_) && !layout.generic;
      if (checked) {
        if (sentValues[i].empty()) sentValues[i] = kCabNoValue;
        if (rcvdValues[i].empty()) rcvdValues[i] = kCabNoValue;
        continue;
      }
    } else {
      sentValues[i] = SentColumnValue(c, header, ownGrid_, q, serial, modeCode, sent[i]);
      rcvdValues[i] = ReceivedValue(c.rcvd, q, modeCode, rcvd[i]);
    }
    const bool fit = CabFitsColumn(sentValues[i]) && CabFitsColumn(rcvdValues[i]);
    // The generic layout's exchange words, as many on each side, are read
    // back as two halves of the line.
    const bool halves = layout.generic && i + 1 == layout.columnCount && SingleBlankWords(sentValues[i]) > 1 &&
                        SingleBlankWords(sentValues[i]) == SingleBlankWords(rcvdValues[i]);
    if (!fit && !halves) return false;
    if (sentValues[i].empty()) sentValues[i] = kCabNoValue;
    if (rcvdValues[i].empty()) rcvdValues[i] = kCabNoValue;
  }

  // Built in a fixed buffer over blanks, so that padding is a step of the
  // position: the buffer is blank beyond what a line before reached, and is
  // blanked up to there. Every value is bounded by its record field, and the
  // line is cut at the buffer's end all the same.
  std::memset(qsoLine_, ' ', qsoLineReach_);
  qsoLineReach_ = 0;  // all blank now: this line's reach is what it writes
  std::size_t n = 0;
  std::size_t written = 0;  // the end of the last value put: only padding, blank, lies beyond
  auto put = [&](std::string_view v) {
    const std::size_t k = v.size() < sizeof qsoLine_ - n ? v.size() : sizeof qsoLine_ - n;
    if (k <= 16) CopyShort(qsoLine_ + n, v.data(), k);
    else std::memcpy(qsoLine_ + n, v.data(), k);
    n += k;
    written = n;
  };
  auto pad = [&](std::size_t k) { n += k < sizeof qsoLine_ - n ? k : sizeof qsoLine_ - n; };
  auto column = [&](std::string_view v, std::size_t width, bool right) {
    const std::size_t fill = v.size() < width ? width - v.size() : 0;
    if (right) pad(fill);
    put(v);
    if (!right) pad(fill);
  };
  const bool unscored = slots != nullptr && slots->Has(CabField::kUnscored)
                            ? EqualsNoCase(slots->Take(CabField::kUnscored), "Y")
                            : q.unscored != 0;
  put(unscored ? "X-QSO: " : "QSO: ");
  column(frequencyText, 5, true);
  pad(1);
  put(modeCode);
  pad(1);
  if (asRead != nullptr) {
    // The date and time columns as read.
    put(asRead->date);
    pad(1);
    put(asRead->time);
    pad(1);
  } else {
    // "YYYY-MM-DD HHMM ": the date's text is made once a day.
    const uint32_t minutes = q.timeOn % 86400 / 60;
    char time[5];
    std::memcpy(time, &kTwoDigits[2 * (minutes / 60)], 2);
    std::memcpy(time + 2, &kTwoDigits[2 * (minutes % 60)], 2);
    time[4] = ' ';
    put(std::string_view(date.text, sizeof date.text));
    put(std::string_view(time, sizeof time));
  }
  auto side = [&](std::string_view who, const std::string_view* values) {
    column(who, layout.callWidth, false);
    for (int i = 0; i < layout.columnCount; ++i) {
      const CabColumn& c = layout.columns[static_cast<std::size_t>(i)];
      pad(1);
      column(values[i], c.width, c.rightAlign);
    }
  };
  side(ownCall, sentValues);
  pad(1);
  side(call, rcvdValues);
  // The transmitter column: as the record's field gives it; a log not read
  // from Cabrillo has it where its category has more than one transmitter.
  const std::string_view transmitter = slots != nullptr ? slots->Take(CabField::kTransmitter) : std::string_view();
  if (!transmitter.empty() && CabFitsColumn(transmitter)) {
    pad(1);
    put(transmitter);
  } else if (HasTransmitterColumn(header.category) && !fromTags_) {
    char digit[24];
    pad(1);
    put(Number(digit, q.ctDigit));
  }
  if (n > qsoLineReach_) qsoLineReach_ = n;
  n = written;  // the padding after the last value is trimmed as blanks would be
  while (n > 0 && qsoLine_[n - 1] == ' ') --n;
  if (n > sizeof qsoLine_ - 2) n = sizeof qsoLine_ - 2;
  qsoLine_[n++] = '\r';
  qsoLine_[n++] = '\n';
  if (n > qsoLineReach_) qsoLineReach_ = n;
  qsoLineLength_ = n;
  return true;
}

void Cab3File::HeaderLine(std::string_view tag, std::string_view value) {
  line_.Clear();
  line_.Append(tag).Append(": ").Append(value);
  // A control character taken from a field would split or corrupt the line.
  BlankControlCharacters(line_.str());
  line_.Append("\r\n");
  Write(line_.data(), static_cast<int>(line_.size()));
}

CabRulesContest::Kind Cab3File::WriteHeaderLines() {
  // The mode: the header's, else the one most contacts were made in (a log
  // all on CW is a CW log).
  ModeNumber mode = header.mode;
  std::string_view categoryMode = CategoryModeWord(mode);
  // A log that names its contest with the mode (a Cabrillo or ADIF log of
  // mixed modes) keeps the name's mode; so does one of a contest known
  // from its rules, by the name it was found by.
  const NamedContest named = ContestForName(Text(header.contestName));
  const ContestId side = header.contest == kARDXDX ? ContestId{kARRLDX} : header.contest;  // one name for both sides
  if (mode == kNoMode && named.contest == side && named.mode != kNoMode) mode = named.mode;
  CabRulesContest::Kind kind = CabRulesContest::KindOf(mode);
  if (kind == CabRulesContest::kKinds && rulesOnly_) kind = rules_->namedKind;
  if (header.mode == kNoMode) {
    const unsigned long cw = modeCounts_[kClassCw];
    const unsigned long phone = modeCounts_[kClassPhone] + modeCounts_[kClassFm];
    const unsigned long rtty = modeCounts_[kClassRtty];
    if (kind == CabRulesContest::kKinds && (cw != 0 || phone != 0 || rtty != 0)) {
      mode = cw >= phone && cw >= rtty ? kCW : phone >= rtty ? kSSB : kRTTY;
      kind = CabRulesContest::KindOf(mode);
    } else if (kind == CabRulesContest::kKinds && modeCounts_[kClassDigital] != 0) {
      kind = CabRulesContest::kDigital;  // a log all on FT8 and the like
    }
    int classes = 0;
    int only = 0;
    for (int c = 0; c < kClassCount; ++c)
      if (modeCounts_[c] != 0) ++classes, only = c;
    static constexpr std::string_view kClassWords[kClassCount] = {"CW", "SSB", "FM", "RTTY", "DIGI"};
    categoryMode = classes == 1 ? kClassWords[only] : "MIXED";
  }
  std::string contest = ContestName(header.contest, mode, firstMonth_, NameStyle::kCabrillo);
  if (contest.empty()) contest = OwnContestName();
  if (contest.empty()) contest = RulesName(kind);
  if (contest.empty()) {
    // No contact tells the mode (or the month) the name needs: the person
    // sending the log completes it.
    contest = ContestName(header.contest, kCW, 1, NameStyle::kCabrillo);
    const std::size_t dash = contest.rfind('-');
    contest = contest.substr(0, dash + 1) + (header.contest == kVHFQSO ? "?MON?" : "?MODE?");
  }

  // The band: the only one of a single-band entry, and the one band of the
  // contests held on one.
  BandNumber onlyBand = 0;
  int bands = 0;
  for (BandNumber b = 0; b < 64; ++b)
    if (bandCounts_[b] != 0) ++bands, onlyBand = b;
  std::string_view categoryBand = "ALL";
  if (header.contest == kARRL10) categoryBand = "10M";
  else if (header.contest == kARRL160) categoryBand = "160M";
  else if (rulesOnly_ && !CategoryBandWord(rules_->onlyBand).empty()) categoryBand = CategoryBandWord(rules_->onlyBand);
  else if (header.category == kSingleBand && bands == 1 && !CategoryBandWord(onlyBand).empty())
    categoryBand = CategoryBandWord(onlyBand);

  const CategoryWords category = CategoryFor(header.category);
  static constexpr std::string_view kPowerWords[4] = {"?PWR?", "QRP", "LOW", "HIGH"};
  std::string_view power = header.power < 4 ? kPowerWords[header.power] : kPowerWords[0];
  if (header.category == kSingleOpQrpPortable) power = "QRP";

  std::string_view call = Text(header.call);
  if (call.empty()) call = Text(firstStationCall_);
  if (call.empty()) call = "?CALL?";
  std::string_view location = Text(header.ownSection);
  if (header.contest == kARDXDX) location = "DX";
  if (location.empty()) location = "?LOC?";

  HeaderLine("START-OF-LOG", "3.0");
  HeaderLine("CREATED-BY", kCabCreatedBy);
  HeaderLine("CONTEST", contest);
  HeaderLine("CALLSIGN", call);
  HeaderLine("LOCATION", location);
  HeaderLine("CATEGORY-OPERATOR", category.op);
  if (!category.assisted.empty()) HeaderLine("CATEGORY-ASSISTED", category.assisted);
  HeaderLine("CATEGORY-BAND", categoryBand);
  HeaderLine("CATEGORY-MODE", categoryMode);
  HeaderLine("CATEGORY-POWER", power);
  if (!category.station.empty()) HeaderLine("CATEGORY-STATION", category.station);
  if (!category.transmitter.empty()) HeaderLine("CATEGORY-TRANSMITTER", category.transmitter);
  auto optional = [&](std::string_view tag, std::string_view value) {
    if (!value.empty()) HeaderLine(tag, value);
  };
  optional("GRID-LOCATOR", ownGrid_);
  optional("CLUB", Text(header.club));
  optional("OPERATORS", Text(header.operators));
  optional("NAME", Text(header.name));
  optional("ADDRESS", Text(header.address));
  optional("ADDRESS-CITY", Text(header.city));
  optional("ADDRESS-STATE-PROVINCE", Text(header.state));
  optional("ADDRESS-POSTALCODE", Text(header.zip));
  return kind;
}

int Cab3File::Close() {
  if (headerWritten_ && direct_) {
    headerWritten_ = false;
    line_.Clear();
    line_.Append("END-OF-LOG:\r\n");
    Write(line_.data(), static_cast<int>(line_.size()));
  } else if (headerWritten_) {
    headerWritten_ = false;
    const CabRulesContest::Kind kind = WriteHeaderLines();
    // The QSO lines follow from the spool of the name's layout.
    CabLineSpool* spool = &spool_;
    for (OtherKindLines& other : otherKinds_)
      if (other.kind == kind && other.layout != nullptr) {
        spool = &other.lines;
        fieldReport = std::move(other.report);
      }
    CabLineSpool& lines = *spool;
    lines.CopyOut([this](const char* data, std::size_t n) { Write(data, static_cast<int>(n)); });
    line_.Clear();
    line_.Append("END-OF-LOG:\r\n");
    if (lines.failed()) setstate(std::ios::badbit);  // reported as a failed write
    Write(line_.data(), static_cast<int>(line_.size()));
  }
  spool_.Clear();
  for (OtherKindLines& other : otherKinds_) {
    other.lines.Clear();
    other.layout = nullptr;
    other.report = FieldReport();
  }
  spoolingOther_ = false;
  return File::Close();
}

int Cab3File::ReadQso(QsoRecord&) { return 0; }

}  // namespace tarvune
