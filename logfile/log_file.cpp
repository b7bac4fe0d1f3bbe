#include "logfile/log_file.h"

#include <cstring>
#include <string_view>

#include "logfile/text.h"

namespace tarvune {

void LogHeader::Clear() {
  std::memset(static_cast<LogHeaderValues*>(this), 0, sizeof(LogHeaderValues));
  cabrilloTags.Clear();
  adifFields.Clear();
}

LogFile::LogFile() {
  header.Clear();
  std::memset(comment, 0, sizeof comment);
}

int LogFile::ParseOptions(const char* options) {
  std::string_view text = options ? std::string_view(options) : std::string_view();
  auto has = [&](std::string_view word) { return text.find(word) != std::string_view::npos; };
  if (has("-tApproach")) approachTime = 1;
  if (has("-bNumeric")) numericBand = 1;
  if (has("-freq")) extraFields |= kExtraFrequency;
  if (has("-qsonum")) extraFields |= kExtraQsoNumber;

  std::size_t c = text.find("-c");
  if (c != std::string_view::npos) {
    ContestId id = ContestForCode(text.substr(c + 2));
    if (id != 0) header.contest = id;
  }
  // The "-n" comment is taken when a contest is known, as it always was
  // (an output's own header has none before WriteHeader unless "-c" names one).
  if (header.contest == 0) return 1;

  std::size_t n = text.find("-n");
  if (n == std::string_view::npos) return 1;
  std::memset(comment, 0, sizeof comment);
  std::size_t open = text.find('"', n + 2);
  if (open == std::string_view::npos) return 1;
  std::size_t close = text.find('"', open + 1);
  std::string_view body = text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1);
  std::size_t keep = body.size() < sizeof comment - 1 ? body.size() : sizeof comment - 1;
  std::memcpy(comment, body.data(), keep);
  comment[keep] = '\0';
  return 1;
}

namespace {

// The ADIF names of the classic modes (GTOR is a submode of TOR).
constexpr std::string_view kClassicModes[] = {"", "CW", "SSB", "RTTY", "AM", "FM", "TOR", "PKT", "PAC", "TOR"};

// Whether text has a NUL byte: those of up to 16 bytes in two
// overlapping words.
[[gnu::always_inline]] inline bool HasNul(std::string_view text) {
  const std::size_t n = text.size();
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  if (n > 16) return std::memchr(text.data(), 0, n) != nullptr;
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, text.data(), 8), std::memcpy(&b, text.data() + n - 8, 8);
    return (((a - kOnes) & ~a) | ((b - kOnes) & ~b)) & kHighs;
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, text.data(), 4), std::memcpy(&b, text.data() + n - 4, 4);
    constexpr uint32_t kOnes4 = 0x01010101u, kHighs4 = 0x80808080u;
    return (((a - kOnes4) & ~a) | ((b - kOnes4) & ~b)) & kHighs4;
  }
  for (char c : text)
    if (c == '\0') return true;
  return false;
}

template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  return {field, FieldLength(field, N)};
}

// Whether a text field of N bytes (ended by a NUL when shorter) holds
// text, as bytes or without regard to case: known from the text's own
// length, without measuring the field.
template <std::size_t N>
[[gnu::always_inline]] inline bool FieldHolds(const char (&field)[N], std::string_view text, bool noCase) {
  const std::size_t n = text.size();
  if (n > N || (n < N && field[n] != '\0')) return false;
  const std::string_view held(field, n);
  return (noCase ? EqualsNoCase(text, held) : SameBytes(text, held)) && !HasNul(text);
}

// True when text is the number in plain decimal ("-7", "599"), no sign
// before a positive one, no leading zero: read rather than printed, as the
// check runs for every report of every record.
[[gnu::always_inline]] inline bool IsDecimalOf(std::string_view text, long number) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) i = 1;
  const std::size_t digits = text.size() - i;
  if (digits == 0 || digits > 18 || (text[i] == '0' && (digits > 1 || negative))) return false;
  long value = 0;
  for (; i < text.size(); ++i) {
    const unsigned d = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
    if (d > 9) return false;
    value = value * 10 + static_cast<long>(d);
  }
  return (negative ? -value : value) == number;
}

// True when text is digits only (leading zeros allowed) whose value is
// number: a zone or a check is a count, "05" is 5.
[[gnu::always_inline]] inline bool IsDigitsOf(std::string_view text, long number) {
  if (text.empty() || text.size() > 9) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value == number;
}

// True when a MHz frequency text has no digit other than 0 past the
// decimals kept.
bool FitsDecimals(std::string_view text, int decimals) {
  const std::size_t dot = text.find('.');
  if (dot == std::string_view::npos) return true;
  for (std::size_t i = dot + 1 + static_cast<std::size_t>(decimals); i < text.size(); ++i)
    if (text[i] != '0') return false;
  return true;
}

}  // namespace


namespace {
// The kind of value (ValueKind) a field check compares the text with.
constexpr uint32_t InvalidKindOf(FieldCheck check) {
  switch (check) {
    case FieldCheck::kCall: return kValueCall;
    case FieldCheck::kName: return kValueName;
    case FieldCheck::kRstSent:
    case FieldCheck::kRstRcvd: return kValueReport;
    case FieldCheck::kSerialSent:
    case FieldCheck::kSerialRcvd: return kValueSerial;
    case FieldCheck::kCqZone: return kValueCqZone;
    case FieldCheck::kItuZone: return kValueItuZone;
    case FieldCheck::kAge: return kValueAge;
    case FieldCheck::kTenTen:
    case FieldCheck::kArci: return kValueNumber;
    case FieldCheck::kCheck: return kValueCheck;
    case FieldCheck::kMode: return kValueMode;
    case FieldCheck::kFrequency: return kValueFrequency;
    default: return 0;
  }
}
}  // namespace

[[gnu::always_inline]] inline void LogFile::CheckField(const QsoRecord& q, CheckedSlot& slot) {
  const std::string_view v = q.fields.ValueAt(slot.index);
  bool kept = true;
  bool changed = false;
  switch (slot.check) {
    case FieldCheck::kAsIs: break;
    case FieldCheck::kCall: changed = !FieldHolds(q.call, v, false); break;
    case FieldCheck::kName: changed = !FieldHolds(q.name, v, false); break;
    case FieldCheck::kRstSent: changed = !IsDecimalOf(v, q.rstSent); break;
    case FieldCheck::kRstRcvd: changed = !IsDecimalOf(v, q.rstRcvd); break;
    case FieldCheck::kSerialSent: changed = !IsDecimalOf(v, q.serialSent); break;
    case FieldCheck::kSerialRcvd: changed = !IsDecimalOf(v, q.serialRcvd); break;
    case FieldCheck::kCqZone: changed = !IsDigitsOf(v, q.cqZone); break;
    case FieldCheck::kItuZone: changed = !IsDigitsOf(v, q.ituZone); break;
    case FieldCheck::kAge: changed = !IsDigitsOf(v, q.age); break;
    case FieldCheck::kTenTen: changed = !IsDecimalOf(v, q.tenTenNumber); break;
    case FieldCheck::kArci: changed = !IsDecimalOf(v, q.arciNumber); break;
    case FieldCheck::kCheck: changed = !IsDigitsOf(v, q.check); break;
    case FieldCheck::kMinutes: changed = v.size() > 4 && !(v.size() == 6 && v[4] == '0' && v[5] == '0'); break;
    case FieldCheck::kMode: {
      const std::span<const std::string_view> modes = writtenModes.empty() ? std::span(kClassicModes) : writtenModes;
      changed = !EqualsNoCase(v, q.mode < modes.size() ? modes[q.mode] : "");
      break;
    }
    case FieldCheck::kFrequency: changed = !FitsDecimals(v, frequencyDecimals); break;
    case FieldCheck::kStationCall: kept = EqualsNoCase(v, headerCall_); break;
    case FieldCheck::kContest:
      // A Cabrillo log's records name the log's contest as its CONTEST
      // tag does, without a typed contest of their own.
      kept = header.contest != kNoContest &&
             (q.contest == header.contest || (q.contest == kNoContest && EqualsNoCase(v, headerContestTag_)));
      break;
    case FieldCheck::kOwnZone: kept = header.zone != 0 && IsDigitsOf(v, header.zone); break;
    case FieldCheck::kOwnSection: kept = EqualsNoCase(v, headerSection_); break;
    case FieldCheck::kOwnGrid: kept = EqualsNoCase(v, headerGrid_); break;
    case FieldCheck::kOwnPrecedence:
      kept = v.size() == 1 && header.ownPrecedence != 0 &&
             EqualsNoCase(v, std::string_view(reinterpret_cast<const char*>(&header.ownPrecedence), 1));
      break;
    case FieldCheck::kOwnCheck: kept = header.ownCheck != 0 && IsDigitsOf(v, header.ownCheck); break;
  }
  if (kept && !changed) return;
  // A value its reader found invalid is written as none: not written, not
  // changed to fit.
  if (changed && (q.invalid & InvalidKindOf(slot.check)) != 0) kept = false;
  if (kept) {
    if (slot.changed == kNoTally) slot.changed = fieldReport.ChangedTally(q.fields.Name(slot.index));
    fieldReport.ChangedAt(slot.changed);
  } else {
    if (slot.notWritten == kNoTally) slot.notWritten = fieldReport.NotWrittenTally(q.fields.Name(slot.index));
    fieldReport.NotWrittenAt(slot.notWritten);
  }
}

void LogFile::ReportRecord(const QsoRecord& q) {
  const FieldList& fields = q.fields;
  const std::size_t n = fields.Size();
  if (reportPlaces_ == fieldPlaces.Generation() && reportOrder_.Same(fields)) {
    // The names of the record before: its fields without a place count
    // where they stand, and only the placed ones whose text the output
    // checks are looked at.
    for (const std::size_t tally : unplaced_) fieldReport.NotWrittenAt(tally);
    for (CheckedSlot& slot : checked_) CheckField(q, slot);
    return;
  }
  reportPlaces_ = fieldPlaces.Generation();
  // The header's own texts the checks compare with, measured once: an
  // output's header is the one its WriteHeader made (which gives its
  // places anew) while it writes records.
  headerCall_ = TextOf(header.call);
  headerSection_ = TextOf(header.ownSection);
  headerGrid_ = TextOf(header.grid);
  headerContestTag_ = header.cabrilloTags.Value("CONTEST");
  // A new order of names: what each position is for, found once. A name
  // the record has twice is one QSO's loss, counted at its first field.
  // This record is counted slot by slot in the order of its fields, which
  // makes each tally where the line lists it (in the order first met).
  unplaced_.clear();
  checked_.clear();
  // The names met so far, one bit for each (by length and first and last
  // letter, case ignored): only a name whose bit is set already can be a
  // repeat, and only that one is compared with the names before it.
  uint64_t met = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view name = fields.Name(i);
    const uint64_t bit = uint64_t{1} << FieldList::NameBit(name);
    bool repeated = false;
    if (met & bit) {
      for (std::size_t j = 0; j < i && !repeated; ++j) repeated = FieldList::SameName(fields.Name(j), name);
    }
    met |= bit;
    if (repeated) continue;
    const int place = fieldPlaces.Find(name);
    if (place < 0) {
      const std::size_t tally = fieldReport.NotWrittenTally(name);
      fieldReport.NotWrittenAt(tally);
      unplaced_.push_back(tally);
      continue;
    }
    const FieldCheck check = fieldPlaces.CheckAt(place);
    if (check == FieldCheck::kAsIs) continue;
    checked_.push_back(CheckedSlot{static_cast<uint32_t>(i), check, kNoTally, kNoTally});
    CheckField(q, checked_.back());
  }
  reportOrder_.Remember(fields);
}

bool LogFile::CarriesRecordText(const QsoRecord& q) const {
  if (!KeepsFieldText() || q.fields.Empty()) return false;
  return (q.invalid & kValueBand) == 0 || q.fields.Has("BAND") || q.fields.Has("FREQ");
}

void LogFile::PlaceLastRecord(ReadProblem& problem, std::string reason) const {
  if (const uint64_t line = LineOfLastRecord(); line != 0) problem.AtLine(line, std::move(reason));
  else problem.AtRecord(qsoCount, ReadProblem::kNoOffset, std::move(reason));
}

bool FieldReadsAsNone(FieldCheck check, std::string_view text) {
  switch (check) {
    case FieldCheck::kCqZone: case FieldCheck::kItuZone: case FieldCheck::kAge: return IsDigitsOf(text, 0);
    case FieldCheck::kCheck: return IsDigitsOf(text, kNoCheck);
    case FieldCheck::kRstSent: case FieldCheck::kRstRcvd: case FieldCheck::kSerialSent: case FieldCheck::kSerialRcvd:
    case FieldCheck::kTenTen: case FieldCheck::kArci:
      return IsDecimalOf(text, 0);
    default: return false;
  }
}

}  // namespace tarvune
