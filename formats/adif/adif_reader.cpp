#include "formats/adif/adif_file.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "formats/adif/adif_fields.h"
#include "formats/adif/adif_values.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contest_names.h"
#include "logfile/read_problem.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

using Field = AdifField;
constexpr const auto& kFieldNames = kAdifFieldNames;

// The field names hashed (letter case ignored) into a small open table, so
// that a tag's name is found with one or two comparisons: every field of
// every record is looked up.
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return t;
}();
constexpr unsigned Folded(char c) { return kFolded[static_cast<unsigned char>(c)]; }
constexpr uint32_t NameHash(std::string_view name) {
  if (name.empty()) return 0;
  return static_cast<uint32_t>(name.size() * 31 + Folded(name[0]) * 7 + Folded(name[name.size() - 1]) * 3 +
                               Folded(name[name.size() / 2]));
}
constexpr std::size_t kFieldSlotCount = 128;
constexpr std::array<int8_t, kFieldSlotCount> kFieldSlots = [] {
  std::array<int8_t, kFieldSlotCount> slots{};
  for (int8_t& s : slots) s = -1;
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    std::size_t h = NameHash(kFieldNames[i]) % kFieldSlotCount;
    while (slots[h] != -1) h = (h + 1) % kFieldSlotCount;
    slots[h] = static_cast<int8_t>(i);
  }
  return slots;
}();

// The characters that end a tag's name, and the NUL after the line.
constexpr std::array<bool, 256> kNameStops = [] {
  std::array<bool, 256> stops{};
  stops[static_cast<unsigned char>(':')] = stops[static_cast<unsigned char>('>')] = true;
  stops[static_cast<unsigned char>('<')] = stops[0] = true;
  // A line read in place ends at its line feed rather than a NUL.
  stops[static_cast<unsigned char>('\n')] = true;
  return stops;
}();

// The names in the table are in lower case, so only the name read from the
// file needs folding.
bool SameName(std::string_view name, std::string_view lowerName) {
  if (name.size() != lowerName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (Folded(name[i]) != static_cast<unsigned char>(lowerName[i])) return false;
  return true;
}

int FieldIndex(std::string_view name) {
  for (std::size_t h = NameHash(name) % kFieldSlotCount; kFieldSlots[h] != -1; h = (h + 1) % kFieldSlotCount)
    if (SameName(name, kFieldNames[static_cast<std::size_t>(kFieldSlots[h])])) return kFieldSlots[h];
  return -1;
}

// The field names as two little-endian words of their (lower case) letters,
// zero-padded: a name read from the file is folded into the same form and
// found with the hash above and two word comparisons.
struct NameWords {
  uint64_t low, high, top;
  std::size_t size;
};
constexpr uint64_t WordOf(std::string_view name, std::size_t from) {
  std::array<unsigned char, 8> bytes{};
  for (std::size_t i = 0; i < 8 && from + i < name.size(); ++i) bytes[i] = static_cast<unsigned char>(name[from + i]);
  return std::bit_cast<uint64_t>(bytes);
}
constexpr std::array<NameWords, kFieldNames.size()> kNameWords = [] {
  std::array<NameWords, kFieldNames.size()> t{};
  for (std::size_t i = 0; i < kFieldNames.size(); ++i)
    t[i] = {WordOf(kFieldNames[i], 0), WordOf(kFieldNames[i], 8), WordOf(kFieldNames[i], 16), kFieldNames[i].size()};
  return t;
}();
constexpr std::size_t kLongestFieldName = kLongestAdifFieldName;
static_assert([] {
  for (std::string_view n : kFieldNames)
    if (n.size() > kLongestFieldName) return false;
  return true;
}());

// name: the folded name, zero-padded to 24 bytes; size its length.
int FieldIndexFolded(const unsigned char (&name)[24], std::size_t size) {
  if (size == 0 || size > kLongestFieldName) return -1;
  uint64_t low = 0, high = 0, top = 0;
  std::memcpy(&low, name, 8);
  std::memcpy(&high, name + 8, 8);
  std::memcpy(&top, name + 16, 8);
  const uint32_t hash = static_cast<uint32_t>(size * 31 + name[0] * 7u + name[size - 1] * 3u + name[size / 2]);
  for (std::size_t h = hash % kFieldSlotCount; kFieldSlots[h] != -1; h = (h + 1) % kFieldSlotCount) {
    const NameWords& w = kNameWords[static_cast<std::size_t>(kFieldSlots[h])];
    if (w.low == low && w.high == high && w.top == top && w.size == size) return kFieldSlots[h];
  }
  return -1;
}

// A field name compared where it stands on the line: its first and its
// last characters as two (overlapping) words of 8, 4 or 2 bytes.
struct NameProbe {
  uint64_t first, last;
  std::size_t size, width;
};
template <std::size_t W>
constexpr uint64_t ProbeWord(std::string_view name, std::size_t from) {
  std::array<unsigned char, W> bytes{};
  for (std::size_t i = 0; i < W; ++i) bytes[i] = static_cast<unsigned char>(name[from + i]);
  if constexpr (W == 8) return std::bit_cast<uint64_t>(bytes);
  else if constexpr (W == 4) return std::bit_cast<uint32_t>(bytes);
  else return std::bit_cast<uint16_t>(bytes);
}
constexpr std::array<NameProbe, kFieldNames.size()> kNameProbes = [] {
  std::array<NameProbe, kFieldNames.size()> t{};
  for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
    const std::string_view n = kFieldNames[i];
    if (n.size() >= 8) t[i] = {ProbeWord<8>(n, 0), ProbeWord<8>(n, n.size() - 8), n.size(), 8};
    else if (n.size() >= 4) t[i] = {ProbeWord<4>(n, 0), ProbeWord<4>(n, n.size() - 4), n.size(), 4};
    else t[i] = {ProbeWord<2>(n, 0), ProbeWord<2>(n, n.size() - 2), n.size(), 2};
  }
  return t;
}();
static_assert([] {
  for (std::string_view n : kFieldNames)
    if (n.size() < 2) return false;
  return true;
}());
// Whether the probe's name stands at text (size characters readable).
bool NameIsAt(const char* text, const NameProbe& probe) {
  if (probe.width == 8) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, text, 8);
    std::memcpy(&b, text + probe.size - 8, 8);
    return a == probe.first && b == probe.last;
  }
  if (probe.width == 4) {
    uint32_t a = 0, b = 0;
    std::memcpy(&a, text, 4);
    std::memcpy(&b, text + probe.size - 4, 4);
    return a == probe.first && b == probe.last;
  }
  uint16_t a = 0, b = 0;
  std::memcpy(&a, text, 2);
  std::memcpy(&b, text + probe.size - 2, 2);
  return a == probe.first && b == probe.last;
}

bool AllDigits(const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}
// Whether the 8 characters at text are digits, tested as one word: a
// digit's high half is 3, and adding 6 to its low half carries nothing.
bool EightDigits(const char* text) {
  uint64_t w;
  std::memcpy(&w, text, 8);
  constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ULL, kThrees = 0x3030303030303030ULL, kSixes = 0x0606060606060606ULL;
  return (w & kHigh) == kThrees && ((w + kSixes) & kHigh) == kThrees;
}

int TwoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// The characters of a call sign: letters 1, digits 2, '/' 4, others 0.
constexpr std::array<uint8_t, 256> kCallClass = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 'A'; c <= 'Z'; ++c) t[c] = t[c - 'A' + 'a'] = 1;
  for (unsigned c = '0'; c <= '9'; ++c) t[c] = 2;
  t['/'] = 4;
  return t;
}();
// Whether a call of up to 16 characters is one that ReadCall takes as it
// stands (letters, digits and '/', a letter and a digit, 3 characters or
// more): nearly every call, tested without building a reading.
bool PlainCall(const char* text, std::size_t n) {
  if (n < 3) return false;
  unsigned seen = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned c = kCallClass[static_cast<unsigned char>(text[i])];
    if (c == 0) return false;
    seen |= c;
  }
  return (seen & 3u) == 3u;
}

// A Sweepstakes precedence in capitals, as nearly every log writes it.
bool IsPrecedence(char c) { return c == 'Q' || c == 'A' || c == 'B' || c == 'U' || c == 'M' || c == 'S'; }
// Letters and digits only: a section or a state as ReadAreaWord takes it.
bool PlainAreaWord(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if ((kCallClass[static_cast<unsigned char>(text[i])] & 3u) == 0) return false;
  return true;
}

// A CONTEST_ID as AdifContestOf reads it: the contest and the mode its
// name says, packed as contest | mode << 8. (Spelt out here rather than
// through AdifContestOf: the record's reading loop, which inlines it, is
// laid out by the compiler several per cent faster so.)
uint16_t ContestCodeOf(std::string_view value) {
  const NamedContest named = ContestForName(value);
  if (named.contest != kNoContest) return static_cast<uint16_t>(named.contest | named.mode << 8);
  return OldAdifContestOf(value);
}

uint16_t BandCodeOf(std::string_view value) { return AdifBandOf(value); }
uint16_t ModeCodeOf(std::string_view value) { return AdifModeOf(value).Packed(); }

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, FieldLength(field, N));
}

// UTF-8: a length may count bytes (as ADIF says) or characters (as some
// loggers write it). See AdifFile::Utf8Extension.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool HasHighByte(const char* text, std::size_t n) {
  std::size_t i = 0;
  uint64_t any = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, text + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080ULL) != 0;
}
// The same for a line's text, a word at a time (the last word overlapping
// the one before it).
bool LineHasHighByte(const char* text, std::size_t n) {
  if (n < 8) return HasHighByte(text, n);
  uint64_t any = 0, w;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::memcpy(&w, text + i, 8);
    any |= w;
  }
  std::memcpy(&w, text + n - 8, 8);
  any |= w;
  return (any & 0x8080808080808080ULL) != 0;
}
// Whether n characters hold a NUL or a byte above 127 (either), a word at a
// time: a byte is one of them exactly when it, or it less one, has its top
// bit set (the borrow of a zero byte marks only the bytes above it).
bool MayHoldNulOrHighByte(const char* text, std::size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kTops = 0x8080808080808080ULL;
  uint64_t seen = 0, w;
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      std::memcpy(&w, text + i, 8);
      seen |= (w - kOnes) | w;
    }
    std::memcpy(&w, text + n - 8, 8);  // the last word overlaps the one before it
    seen |= (w - kOnes) | w;
  } else if (n >= 4) {
    // Two words of four, overlapping, make one of eight.
    uint32_t a, b;
    std::memcpy(&a, text, 4);
    std::memcpy(&b, text + n - 4, 4);
    w = uint64_t{a} | uint64_t{b} << 32;
    seen = (w - kOnes) | w;
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      const uint64_t c = static_cast<unsigned char>(text[i]);
      seen |= (c - 1) | c;
    }
  }
  return (seen & kTops) != 0;
}
std::size_t CharacterCount(const char* text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += IsContinuation(text[i]) ? 0 : 1;
  return count;
}
// Whether a tag ("<name:" or "<name>") starts at pos.
bool WellFormedTagAt(const char* line, std::size_t length, std::size_t pos) {
  if (pos >= length || line[pos] != '<') return false;
  std::size_t i = pos + 1;
  while (i < length && line[i] != ':' && line[i] != '>' && line[i] != '<' && line[i] != ' ') ++i;
  return i > pos + 1 && i < length && (line[i] == ':' || line[i] == '>');
}
// Whether what follows pos on the line (blanks passed over) is a tag or the
// line's end: where a value ends in a well-formed file.
bool TagOrEndFollows(const char* line, std::size_t length, std::size_t pos) {
  while (pos < length && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
  return pos >= length || WellFormedTagAt(line, length, pos);
}

}  // namespace

AdifFile::AdifFile() {
  qsoCount = 0;
  lineBuffer[0] = '\0';
  value_.reserve(256);
  static_assert(sizeof nextField_ >= kFieldNames.size());
  for (int8_t& f : nextField_) f = -1;
}

int AdifFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  areaFile = LoadAreaTable("stsec.dat");
  if (IsOutput(mode)) return 1;
  // A file whose first character is '<' has no header (though some
  // programs write header fields and <eoh> even so); any other first
  // character starts the header's free text, which <eoh> ends.
  // A UTF-8 byte order mark, which some programs write, is passed over.
  std::streamoff start = 0;
  int first = peek();
  if (first == 0xEF) {
    unsigned char mark[3] = {};
    if (Read(mark, 3) && mark[1] == 0xBB && mark[2] == 0xBF) {
      start = 3;
      nextLineStart_ = 3;
      first = peek();
    } else {
      clear();
      endOfInput = 0;
      seekg(0);
    }
  }
  const LogHeader before = header;
  keepSeen_ = first == '<';
  bool replay = false;
  if (!ReadHeaderFields()) {
    if (first != '<' || bad()) return 0;
    // No header: the fields read belong to the first record, read again
    // from its start, or (standard input, which cannot go back) made from
    // the fields the search kept.
    header = before;
    clear();
    endOfInput = 0;
    seekg(start);
    if (good()) {
      lineStart_ = nextLineStart_ = static_cast<uint64_t>(start);
      needLine = 1;
      lineLength = 0;
      cursor = 0;
    } else {
      clear();
      if (headerEnd_ == FieldResult::kReadError) return 0;
      replay = true;
    }
  }
  keepSeen_ = false;
  // The first record is read now: the contest it names, its station call
  // and its own station's fields stand in for what the header lacks.
  pending_ = std::make_unique<QsoRecord>();
  pendingParse_ = std::make_unique<RecordParse>();
  pendingResult_ = replay ? RecordFromSeenFields(*pending_) : ReadRecord(*pending_);
  seenFields_.clear();
  seenFields_.shrink_to_fit();
  *pendingParse_ = rec_;
  if (pendingResult_ != FieldResult::kReadError && rec_.fields != 0) {
    if (header.contest == kNoContest && pending_->contest != kNoContest) {
      header.contest = pending_->contest;
      if (header.mode == kNoMode) header.mode = rec_.contestMode;
      // The own zone of IARU, which the record gave before its contest
      // was known.
      TakeOwnStationField(header, kMyItuZone, pending_->fields.Value("MY_ITU_ZONE"));
    }
    if (header.call[0] == '\0') {
      if (pending_->stationCall[0] != '\0') CopyText(header.call, FieldText(pending_->stationCall));
      else if (!rec_.stationGiven) CopyText(header.call, FieldText(rec_.operatorCall));
    }
  }
  return 1;
}

bool AdifFile::ReadHeaderFields() {
  for (;;) {
    int index = -1;
    int length = 0;
    const FieldResult result = ReadField(index, length);
    switch (result) {
      case FieldResult::kField:
        if (keepSeen_ && fieldIsReal_)
          seenFields_.push_back({index, fieldName_, fieldType_, std::string(value_.data(), valueLength_)});
        KeepHeaderField();
        break;
      case FieldResult::kEndOfHeader: return true;
      case FieldResult::kEndOfRecord:
      case FieldResult::kEndOfInput: headerEnd_ = result; return false;
      default: headerEnd_ = FieldResult::kReadError; return false;
    }
  }
}

AdifFile::FieldResult AdifFile::RecordFromSeenFields(QsoRecord& q) {
  q.Clear();
  rec_.Reset();
  BeginNames();
  recordLineStart_ = 0;
  recordCursor_ = 0;
  ++recordsBegun_;
  for (const SeenField& f : seenFields_) {
    fieldName_ = f.name;
    fieldType_ = f.type;
    value_ = f.value;
    valueLength_ = f.value.size();
    fieldIsReal_ = true;
    MarkAnyName(rec_.fields, f.index, fieldName_);
    ++rec_.fields;
    q.fields.Add(fieldName_, std::string_view(value_.data(), valueLength_), fieldType_);
    if (f.index >= 0) ApplyField(q, f.index);
  }
  SetRecordOrder(q);
  // The record ended where the header search stopped: at its <eor>, or
  // at the input's end.
  return headerEnd_;
}

void AdifFile::KeepHeaderField() {
  if (fieldIsReal_) KeepAdifHeaderField(header, fieldName_, fieldType_, std::string_view(value_.data(), valueLength_));
}

// ---------------------------------------------------------------- reading

bool AdifFile::NextLine() {
  if (!NextLineAsItLies()) return false;
  if (lineNulUnseen_) {
    const void* nul = std::memchr(line_, '\0', lineLength);
    if (nul != nullptr) lineLength = static_cast<std::size_t>(static_cast<const char*>(nul) - line_);
    lineNulUnseen_ = false;
  }
  return true;
}

inline bool AdifFile::NextLineAsItLies() {
  std::size_t n = 0;
  lineStart_ = nextLineStart_;
  if (const char* text = PeekLine(static_cast<std::size_t>(kLineSize - 1), &n)) {
    // A line that lies whole in the stream's buffer is read where it is;
    // as for a copied line, its text ends at a NUL it may hold (which the
    // caller looks for).
    line_ = text;
    lineLength = n;
    lineNulUnseen_ = true;
    nextLineStart_ += n + 1;
  } else {
    lineNulUnseen_ = false;
    line_ = lineBuffer;
    if (!GetLine(lineBuffer, kLineSize, &lineLength)) {
      lineLength = 0;
      cursor = 0;
      needLine = 1;
      return false;
    }
    // (A line with a NUL in it counts to the NUL here: offsets past it in a
    // message may be early.)
    nextLineStart_ += lineLength + (lineLength < static_cast<std::size_t>(kLineSize - 1) ? 1 : 0);
  }
  cursor = 0;
  needLine = 0;
  // A line of kLineSize-1 characters was cut by GetLine: its line feed (if
  // any) has not been read yet.
  lineEndsWithFeed = lineLength < static_cast<std::size_t>(kLineSize - 1);
  return true;
}

uint64_t AdifFile::RecordOffset() const {
  uint64_t offset = recordLineStart_ + recordCursor_;
  // The record began after the one before it; its first '<' is found when
  // it lies on the line still at hand.
  if (recordLineStart_ == lineStart_ && !needLine) {
    std::size_t at = recordCursor_;
    while (at < lineLength && line_[at] != '<') ++at;
    if (at < lineLength) offset = lineStart_ + at;
  }
  return offset;
}

void AdifFile::RefuseRecord(std::string reason) { problem.AtRecord(recordsBegun_, RecordOffset(), std::move(reason)); }

void AdifFile::PlaceLastRecord(ReadProblem& place, std::string reason) const {
  place.AtRecord(recordsBegun_, RecordOffset(), std::move(reason));
}

// Whether a well-formed tag ("<name:" or "<name>") starts at pos.
bool AdifFile::TagStartsAt(std::size_t pos) const {
  if (pos >= lineLength || line_[pos] != '<') return false;
  std::size_t i = pos + 1;
  while (i < lineLength && line_[i] != ':' && line_[i] != '>' && line_[i] != '<') ++i;
  return i > pos + 1 && i < lineLength && line_[i] != '<';
}

// A length counts bytes in ADIF, but some loggers count the characters of a
// UTF-8 value, which gives a shorter length when it holds a character of
// several bytes. The bytes reading is taken when it ends at a character's
// end and a tag (or the line's end) follows it; otherwise the characters
// reading (as many characters as the length says, on the same line) when a
// tag or the line's end follows that; otherwise the bytes reading with its
// last character made whole. A value is never cut inside a character.
std::size_t AdifFile::Utf8Extension(std::size_t at, std::string_view value, long length) const {
  if (at > lineLength) return 0;
  const bool inside = at < lineLength && IsContinuation(line_[at]);
  if (!inside && TagOrEndFollows(line_, lineLength, at)) return 0;
  std::size_t p = at;
  while (p < lineLength && IsContinuation(line_[p])) ++p;
  const std::size_t whole = p;  // the bytes reading, its last character whole
  long missing = length - static_cast<long>(CharacterCount(value.data(), value.size()));
  bool reached = true;
  for (; missing > 0; --missing) {
    if (p >= lineLength) {
      reached = false;
      break;
    }
    ++p;
    while (p < lineLength && IsContinuation(line_[p])) ++p;
  }
  if (reached && TagOrEndFollows(line_, lineLength, p)) return p - at;
  return whole - at;
}

// Takes exactly length characters, across line ends: a line feed that ends
// a line is one of the value's characters and stays in the value.
//
// A file whose CR LF line breaks were turned into bare line feeds after it
// was written still announces the old lengths: each such break is one
// character short, so the value would reach into the field after it. When
// the value has crossed bare line feeds and a tag starts within the last of
// its characters (no more of them than the bare line feeds it crossed), the
// value stops before that tag instead of swallowing it.
bool AdifFile::ReadValueWithLength(long length) {
  long remaining = length;
  long bareFeeds = 0;
  auto keep = [&](const char* text, std::size_t n) {
    value_.append(text, n);
    valueLength_ += n;
  };
  while (remaining > 0) {
    if (cursor < lineLength) {
      std::size_t n = lineLength - cursor;
      if (static_cast<long>(n) > remaining) n = static_cast<std::size_t>(remaining);
      if (bareFeeds > 0) {
        // Stop before a tag the value would swallow.
        std::size_t i = 0;
        while (i < n && !(line_[cursor + i] == '<' && remaining - static_cast<long>(i) <= bareFeeds &&
                          TagStartsAt(cursor + i)))
          ++i;
        keep(line_ + cursor, i);
        cursor += i;
        remaining -= static_cast<long>(i);
        if (i < n) return false;
        continue;
      }
      keep(line_ + cursor, n);
      cursor += n;
      remaining -= static_cast<long>(n);
      continue;
    }
    if (lineEndsWithFeed) {
      keep("\n", 1);
      --remaining;
      if (lineLength == 0 || line_[lineLength - 1] != '\r') ++bareFeeds;
      if (remaining == 0) {
        needLine = 1;
        return true;
      }
    }
    if (!NextLine()) return false;  // the input ended inside the value
  }
  return true;
}

// Without a length the value runs to the next '<' or the end of the line
// (the carriage return that ends a line is not part of it).
void AdifFile::ReadValueToNextTag() {
  std::size_t end = cursor;
  while (end < lineLength && line_[end] != '<') ++end;
  std::size_t stop = end;
  if (stop == lineLength && stop > cursor && line_[stop - 1] == '\r') --stop;
  const std::size_t n = stop - cursor;
  value_.assign(line_ + cursor, n);
  valueLength_ = n;
  cursor = end;
}

AdifFile::FieldResult AdifFile::ReadField(int& index, int& length) {
  index = -1;
  length = 0;
  valueLength_ = 0;
  value_.clear();
  fieldIsReal_ = false;

  // The line is scanned through local pointers (the value buffer shares the
  // object with the cursor, so every character stored would otherwise
  // make the compiler fetch the cursor again).
  const char* line = line_;
  const char* end = line;
  const char* p = line;
  const char* nameStart = line;
  // Find the '<' of the next tag; a '<' inside a name starts the tag anew.
  for (;;) {
    if (needLine && !NextLine()) return AtEnd() ? FieldResult::kEndOfInput : FieldResult::kReadError;
    line = line_;
    end = line + lineLength;
    p = line + cursor;
    // Fields mostly follow one another, so the next '<' is tried first.
    const char* lt = p >= end    ? nullptr
                     : *p == '<' ? p
                                 : static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (lt == nullptr) {
      needLine = 1;
      continue;
    }
    nameStart = lt + 1;
    p = nameStart;
    // The name ends at ':', '>' or '<', or at the NUL that ends the line
    // (a line holds no NUL before its end: its length is its strlen).
    while (!kNameStops[static_cast<unsigned char>(*p)]) ++p;
    cursor = static_cast<std::size_t>(p - line);
    if (p < end && *p == '<') continue;
    break;
  }
  std::string_view name(nameStart, static_cast<std::size_t>(p - nameStart));
  index = name.size() > 19 ? -1 : FieldIndex(name);
  fieldName_.assign(name);
  fieldType_.clear();

  if (index == kEor || index == kEoh) {
    // Reading goes on after the tag: another record may follow on this line.
    while (p < end && *p != '>') ++p;
    if (p < end) ++p;
    cursor = static_cast<std::size_t>(p - line);
    return index == kEor ? FieldResult::kEndOfRecord : FieldResult::kEndOfHeader;
  }

  bool hasLength = false;
  long tagLength = 0;
  if (p < end && *p == ':') {
    const char* lengthStart = ++p;
    while (p < end && *p != '>') ++p;
    std::size_t n = static_cast<std::size_t>(p - lengthStart);
    // "length:type": the type as written.
    const void* colon = std::memchr(lengthStart, ':', n);
    if (colon != nullptr) {
      const char* type = static_cast<const char*>(colon) + 1;
      fieldType_.assign(type, static_cast<std::size_t>(p - type));
    }
    if (n > 9) n = 9;
    tagLength = LeadingNumber(std::string_view(lengthStart, n));
    if (tagLength < 0) tagLength = 0;
    hasLength = true;
  }
  if (p >= end) {
    // A line longer than a piece (a long value) may be cut inside a tag:
    // the tag's start goes before the next piece, and the tag is read whole.
    const char* const tag = nameStart - 1;
    const std::size_t tagSize = static_cast<std::size_t>(end - tag);
    if (!lineEndsWithFeed && tagSize < static_cast<std::size_t>(kCarrySize)) {
      char carry[kCarrySize];
      std::memcpy(carry, tag, tagSize);
      if (NextLine()) {
        std::memmove(lineBuffer + tagSize, line_, lineLength);
        std::memcpy(lineBuffer, carry, tagSize);
        lineLength += tagSize;
        lineBuffer[lineLength] = '\0';
        line_ = lineBuffer;
        cursor = 0;
        return ReadField(index, length);
      }
      return AtEnd() ? FieldResult::kEndOfInput : FieldResult::kReadError;
    }
    // A tag cut off by the end of its line carries nothing.
    cursor = static_cast<std::size_t>(p - line);
    index = -1;
    return FieldResult::kField;
  }
  ++p;  // the '>'
  cursor = static_cast<std::size_t>(p - line);
  fieldIsReal_ = !name.empty() || hasLength;
  if (hasLength) {
    if (tagLength > 0 && tagLength <= end - p) {
      // The usual case: the whole value lies on this line.
      value_.assign(p, static_cast<std::size_t>(tagLength));
      valueLength_ = static_cast<std::size_t>(tagLength);
      cursor += valueLength_;
      if (HasHighByte(value_.data(), valueLength_) || (cursor < lineLength && IsContinuation(line_[cursor]))) {
        const std::size_t more = Utf8Extension(cursor, value_, tagLength);
        value_.append(line_ + cursor, more);
        valueLength_ += more;
        cursor += more;
      }
    } else if (ReadValueWithLength(tagLength) && cursor <= lineLength &&
               (HasHighByte(value_.data(), valueLength_) || (cursor < lineLength && IsContinuation(line_[cursor])))) {
      const std::size_t more = Utf8Extension(cursor, value_, tagLength);
      value_.append(line_ + cursor, more);
      valueLength_ += more;
      cursor += more;
    }
    length = tagLength > INT_MAX ? INT_MAX : static_cast<int>(tagLength);
  } else {
    ReadValueToNextTag();
    length = static_cast<int>(valueLength_);
  }
  return FieldResult::kField;
}

// The usual fields, "<name:length>value" (or "<name:length:type>value")
// with the whole value on the current line, are read here straight from the
// line, and so are the line ends between them and the end-of-record tag.
// Reading stops at the first thing that needs the full rules (a value that
// runs past its line, a tag without a length, a name with a '<' in it, the
// end of the input...), with the cursor on the '<' of that tag or where the
// line's search for the next tag would begin, for ReadField to go on from.
// kField when ReadField is to go on, otherwise as ReadField.
AdifFile::FieldResult AdifFile::ReadPlainFields(QsoRecord& q) {
  for (;;) {
    if (needLine && !NextLineAsItLies()) return AtEnd() ? FieldResult::kEndOfInput : FieldResult::kReadError;
    // A line of ASCII text (nearly every line of every log) needs no look
    // at the UTF-8 lengths of its values. A line read in place ends at a
    // NUL it holds, found here before anything reads the line.
    bool lineHasHighByte;
    if (lineNulUnseen_) {
      // Nearly every line holds neither, which one pass shows.
      lineHasHighByte = false;
      if (MayHoldNulOrHighByte(line_, lineLength)) {
        if (const void* nul = std::memchr(line_, '\0', lineLength))
          lineLength = static_cast<std::size_t>(static_cast<const char*>(nul) - line_);
        lineHasHighByte = LineHasHighByte(line_, lineLength);
      }
      lineNulUnseen_ = false;
    } else {
      lineHasHighByte = cursor < lineLength && LineHasHighByte(line_ + cursor, lineLength - cursor);
    }
    const char* const line = line_;
    const char* const end = line + lineLength;
    const char* p = line + cursor;
    // The line's text from the first field on is appended to the record's
    // fields once; its fields then point into it.
    const char* textFrom = nullptr;
    std::size_t textAt = 0;
    for (;;) {
      if (p >= end || *p != '<') {
        if (p >= end || (*p == '\r' && p + 1 == end)) {
          // Nothing more on this line (a carriage return holds no tag).
          needLine = 1;
          break;
        }
        cursor = static_cast<std::size_t>(p - line);
        Deviate();
        return FieldResult::kField;
      }
      const char* const tagStart = p;
      // Records repeat one order of fields: the field that followed the
      // last one the previous time is tried first, by its whole tag.
      const int guess = nextField_[static_cast<std::size_t>(previousField_)];
      int index = -1;
      const char* value;
      long length = 0;
      std::size_t nameSize, typeSize;
      FieldList::TagShape shape;
      bool inText = true;
      if (guess == kEor && end - p >= 5 && std::memcmp(p, "<eor>", 5) == 0) {
        // The usual end of a record, on a line of its own.
        previousField_ = kEor;
        cursor = static_cast<std::size_t>(p + 5 - line);
        return FieldResult::kEndOfRecord;
      }
      if (guess >= 0 && tagMemo_[guess].Matches(p, end)) {
        const TagMemo& m = tagMemo_[guess];
        index = guess;
        previousField_ = static_cast<int8_t>(index);
        value = p + m.size;
        if (index == kEor) {
          cursor = static_cast<std::size_t>(value - line);
          return FieldResult::kEndOfRecord;
        }
        length = m.length;
        nameSize = m.nameSize;
        typeSize = m.typeSize;
        shape = m.shape;
      } else {
        const char* n = p + 1;
        bool byProbe = false;
        // The name is the guess when the line holds exactly its (lower
        // case) letters followed by ':' or '>', as none of its letters ends
        // a name.
        if (guess >= 0 && kNameProbes[static_cast<std::size_t>(guess)].size < static_cast<std::size_t>(end - n) &&
            NameIsAt(n, kNameProbes[static_cast<std::size_t>(guess)])) {
          const char stop = n[kNameProbes[static_cast<std::size_t>(guess)].size];
          if (stop == ':' || stop == '>') {
            index = guess;
            byProbe = true;
            n += kNameProbes[static_cast<std::size_t>(guess)].size;
          }
        }
        if (index < 0) {
          // The name, folded, up to ':' or '>' (the line ends at a NUL or a
          // line feed, both of which stop the scan too).
          unsigned char name[24] = {};
          std::size_t size = 0;
          while (!kNameStops[static_cast<unsigned char>(*n)]) {
            if (size < sizeof name) name[size] = static_cast<unsigned char>(Folded(*n));
            ++size;
            ++n;
          }
          if (n >= end || *n == '<' || size == 0) {
            cursor = static_cast<std::size_t>(p - line);
            Deviate();
            return FieldResult::kField;
          }
          index = FieldIndexFolded(name, size);
          if (index >= 0) nextField_[static_cast<std::size_t>(previousField_)] = static_cast<int8_t>(index);
          Deviate();
        }
        // The name's spelling first: the tag memo kept below holds it.
        // (A name found by its probe is the table's spelling.)
        if (index >= 0 && index != kEor && !(byProbe && tableSpelling_[index])) {
          const uint64_t before = spelling_[index];
          if (SpellingMark(index, p + 1, static_cast<std::size_t>(n - (p + 1))) != before) Deviate();
        }
        if (index >= 0) previousField_ = static_cast<int8_t>(index);
        if (index == kEor) {
          if (*n != '>') {
            cursor = static_cast<std::size_t>(p - line);
            Deviate();
            return FieldResult::kField;
          }
          // Kept where more of the line follows it (records on one line).
          if (end - tagStart >= 8) tagMemo_[kEor].Keep(tagStart, static_cast<std::size_t>(n + 1 - tagStart), 0, 3, 0, false);
          cursor = static_cast<std::size_t>(n + 1 - line);
          return FieldResult::kEndOfRecord;
        }
        if (*n != ':') {
          cursor = static_cast<std::size_t>(p - line);
          Deviate();
          return FieldResult::kField;
        }
        // One to four digits, then the '>' (or a type and the '>').
        const char* const nameEnd = n;
        const char* d = n + 1;
        bool typed = false;
        const char* typeStart;
        if (end - d > 1 && d[1] == '>' && static_cast<unsigned char>(d[0] - '1') < 9) {
          // Most fields: one digit and no type.
          length = d[0] - '0';
          typeStart = ++d;
        } else {
          while (d < end && *d >= '0' && *d <= '9' && d - n <= 4) length = length * 10 + (*d++ - '0');
          if (d == n + 1 || d >= end || (*d != '>' && *d != ':') || length == 0) {
            cursor = static_cast<std::size_t>(p - line);
            Deviate();
            return FieldResult::kField;
          }
          typed = *d == ':';
          typeStart = typed ? d + 1 : d;
          while (d < end && *d != '>') ++d;
          if (d >= end) {
            cursor = static_cast<std::size_t>(p - line);
            Deviate();
            return FieldResult::kField;
          }
        }
        value = d + 1;
        nameSize = static_cast<std::size_t>(nameEnd - (tagStart + 1));
        typeSize = static_cast<std::size_t>(d - typeStart);
        // The tag is as a writer writes it when its length has no leading
        // zero and a type follows a second ':'.
        const bool tagWritten = nameEnd[1] != '0' && (!typed || typeSize != 0);
        shape = FieldList::ShapeOf(nameSize, typeSize, tagWritten);
        inText = typeSize <= UINT8_MAX;  // (a name is never longer than its line)
        if (index >= 0)
          tagMemo_[index].Keep(tagStart, static_cast<std::size_t>(value - tagStart), length, nameSize, typeSize,
                               tagWritten);
      }
      if (length > end - value) {
        cursor = static_cast<std::size_t>(p - line);
        Deviate();
        return FieldResult::kField;
      }
      std::size_t count = static_cast<std::size_t>(length);
      if (lineHasHighByte && (HasHighByte(value, count) || (value + count < end && IsContinuation(value[count]))))
        count += Utf8Extension(static_cast<std::size_t>(value + count - line),
                               std::string_view(value, count), length);
      p = value + count;
      if (marking_) {
        if (index >= 0) MarkName(rec_.fields, spelling_[index]);
        else MarkAnyName(rec_.fields, -1, std::string_view(tagStart + 1, nameSize));
      }
      ++rec_.fields;
      if (inText) {
        if (textFrom == nullptr) {
          textFrom = tagStart;
          textAt = q.fields.AppendText(std::string_view(tagStart, static_cast<std::size_t>(end - tagStart)));
        }
        // A value made longer for its UTF-8 characters is no longer as written.
        if (count != static_cast<std::size_t>(length)) shape = FieldList::ShapeOf(nameSize, typeSize, false);
        q.fields.AddTagInText(textAt + static_cast<std::size_t>(tagStart - textFrom), shape,
                              textAt + static_cast<std::size_t>(value - textFrom), count);
      } else {
        q.fields.Add(std::string_view(tagStart + 1, nameSize), std::string_view(value, count),
                     std::string_view(value - 1 - typeSize, typeSize));
      }
      // The fields of nearly every record are taken from the line as they
      // stand; the others (and unusual values of these) through ApplyField.
      // A field a record gives once goes there when it comes again.
      switch (index) {
        case kCall:
          // A plain call (the line holds no NUL, and the value is ASCII):
          // copied whole into the record, cleared when the record began.
          if (count > 16 || (rec_.seen & kOnceCall) || !PlainCall(value, count)) break;
          rec_.seen |= kOnceCall;
          CopyShort(q.call, value, count);
          continue;
        case kStationCallsign:
          if (count > 16 || (rec_.seen & kOnceStation) || !PlainCall(value, count)) break;
          rec_.seen |= kOnceStation;
          rec_.stationGiven = true;
          CopyShort(q.stationCall, value, count);
          continue;
        case kQsoDate:
          // Eight digits: the date's numbers, whose day FinishRecord checks.
          if (count == 8 && EightDigits(value) && !(rec_.seen & kOnceDate)) {
            rec_.seen |= kOnceDate;
            rec_.start.year = TwoDigits(value) * 100 + TwoDigits(value + 2);
            rec_.start.month = TwoDigits(value + 4);
            rec_.start.day = TwoDigits(value + 6);
            rec_.haveDate = true;
            continue;
          }
          break;
        case kTimeOn:
          // Six digits of a time of day.
          if (count == 6 && AllDigits(value, 6) && !(rec_.seen & kOnceTime)) {
            const int hour = TwoDigits(value), minute = TwoDigits(value + 2), second = TwoDigits(value + 4);
            if (hour > 23 || minute > 59 || second > 59) break;
            rec_.seen |= kOnceTime;
            rec_.start.hour = hour;
            rec_.start.minute = minute;
            rec_.start.second = second;
            rec_.haveTimeOn = true;
            continue;
          }
          break;
        case kRstSent:
        case kRstRcvd:
          // An RST of two or three digits, each of its range.
          if ((count == 2 || count == 3) && AllDigits(value, count) && value[0] >= '1' && value[0] <= '5' &&
              value[1] != '0' && value[count - 1] != '0') {
            int number = TwoDigits(value);
            if (count == 3) number = number * 10 + (value[2] - '0');
            (index == kRstSent ? q.rstSent : q.rstRcvd) = static_cast<int16_t>(number);
            continue;
          }
          break;
        case kCqz:
          if (count >= 1 && count <= 2 && AllDigits(value, count)) {
            const int zone = count == 1 ? value[0] - '0' : TwoDigits(value);
            if (zone < 1 || zone > 40) break;
            q.cqZone = static_cast<uint8_t>(zone);
            continue;
          }
          break;
        case kStx:
        case kSrx:
          // A serial of up to nine digits.
          if (count >= 1 && count <= 9 && AllDigits(value, count)) {
            int32_t serial = 0;
            for (std::size_t i = 0; i < count; ++i) serial = serial * 10 + (value[i] - '0');
            if (index == kStx) {
              q.serialSent = serial;
            } else {
              q.serialRcvd = serial;
              rec_.Keep(kSlotSrx, std::string_view(value, count));
            }
            continue;
          }
          break;
        case kPrec:
        case kPrecedence:
          if (count == 1 && IsPrecedence(value[0])) {
            q.precedence = static_cast<uint8_t>(value[0]);
            continue;
          }
          break;
        case kCheck:
          if (count == 2 && AllDigits(value, 2)) {
            q.check = static_cast<uint8_t>(TwoDigits(value));
            continue;
          }
          break;
        case kArrlSect:
        case kState:
          // A section or state of letters and digits.
          if (count >= 1 && count <= 4 && PlainAreaWord(value, count)) {
            if (index == kArrlSect) {
              CopyShort(q.section, value, count);
              q.section[count] = '\0';
              rec_.Keep(kSlotArrlSect, std::string_view(value, count));
            } else {
              q.SetState(value, static_cast<int>(count < 3 ? count : 3));
              rec_.Keep(kSlotState, std::string_view(value, count));
            }
            continue;
          }
          break;
        case kBand:
          if (rec_.seen & kOnceBand) break;
          if (const uint16_t band = bandCache_.Find(value, count, end, BandCodeOf)) {
            rec_.seen |= kOnceBand;
            rec_.bandGiven = true;
            q.band = static_cast<BandNumber>(band);
            continue;
          }
          break;
        case kFreq:
          if (rec_.seen & kOnceFreq) break;
          if (const Reading<Frequency> f = ReadFrequencyMhz(std::string_view(value, count)); f.Valid()) {
            rec_.seen |= kOnceFreq;
            rec_.freqGiven = true;
            q.frequency = f.value.units;
            continue;
          }
          break;
        case kMode:
          if (const uint16_t mode = modeCache_.Find(value, count, end, ModeCodeOf)) {
            rec_.modeCode = mode;
            rec_.haveMode = true;
            continue;
          }
          break;
        case kContestIdField:
          if (const uint16_t contest = contestCache_.Find(value, count, end, ContestCodeOf)) {
            q.contest = static_cast<ContestId>(contest & 0xff);
            rec_.contestMode = static_cast<ModeNumber>(contest >> 8);
            continue;
          }
          break;
        default: break;
      }
      if (index >= 0) {
        value_.assign(value, count);
        valueLength_ = count;
        ApplyField(q, index);
      }
    }
  }
}

void AdifFile::ApplyField(QsoRecord& q, int index) {
  FieldSwitch(q, index, value_.c_str(), std::string_view(value_.data(), valueLength_));
}

// The typed value each field gives, read by the one reading of its kind: a
// value that is invalid marks its kind (QsoRecord::MarkInvalid; with the
// reason for the call, the date, the time and the band) and leaves the
// typed member as none. A valid value wider than its member is cut there
// (a writer compares the member with the field and names the change). The
// field itself is in the record's fields as read.
void AdifFile::FieldSwitch(QsoRecord& q, int index, const char* v, std::string_view value) {
  if (const uint8_t once = AdifOnceBit(index); once != 0) {
    if (rec_.seen & once) {
      RepeatedField(q, index, value);
      return;
    }
    rec_.seen |= once;
  }
  switch (index) {
    case kCall:
      if (const Reading<std::string_view> call = ReadCall(value); call.Valid()) CopyText(q.call, call.value);
      else if (call.Invalid()) q.MarkInvalid(kValueCall, InvalidValueText("CALL", value, "call", call.why));
      break;
    case kQsoDate:
      if (const Reading<CivilDate> date = ReadAdifDate(value); date.Valid()) {
        rec_.start.year = date.value.year;
        rec_.start.month = date.value.month;
        rec_.start.day = date.value.day;
        rec_.haveDate = true;
      } else if (date.Invalid()) {
        q.MarkInvalid(kValueDate, InvalidValueText("QSO_DATE", value, "date", date.why));
      }
      break;
    case kTimeOn:
    case kTimeOff:
      if (const Reading<DayTime> time = ReadAdifTime(value); time.Valid()) {
        WorkTime& t = index == kTimeOn ? rec_.start : rec_.end;
        t.hour = time.value.hour;
        t.minute = time.value.minute;
        t.second = time.value.second;
        (index == kTimeOn ? rec_.haveTimeOn : rec_.haveTimeOff) = true;
      } else if (time.Invalid()) {
        if (index == kTimeOn) q.MarkInvalid(kValueTime, InvalidValueText("TIME_ON", value, "time", time.why));
        else q.MarkInvalid(kValueTimeOff);
      }
      break;
    case kFreq:
      if (const Reading<Frequency> f = ReadFrequencyMhz(value); !f.Absent()) {
        rec_.freqGiven = true;
        if (f.Valid()) {
          q.frequency = f.value.units;
        } else {
          q.MarkInvalid(kValueFrequency);
          rec_.freqWhy = InvalidValueText("FREQ", value, "frequency", f.why);
        }
      }
      break;
    case kBand:
      if (const Reading<BandNumber> band = ReadAdifBandName(value); !band.Absent()) {
        rec_.bandGiven = true;
        if (band.Valid()) q.band = band.value;
        else q.MarkInvalid(kValueBand, InvalidValueText("BAND", value, "ADIF band", {}));
      }
      break;
    case kAppBand:
      // The bands this program wrote apart (SAT, PACK, NOV), where no BAND is.
      if (!rec_.bandGiven && q.band == 0) q.band = AdifBandOf(value);
      break;
    case kMode:
      rec_.modeCode = AdifModeOf(value).Packed();
      rec_.haveMode = true;
      if (rec_.modeCode == 0) {
        // A mode the enumeration lacks is kept as text.
        q.SetModeName(v, static_cast<int>(valueLength_));
      }
      break;
    case kSubmode:
      q.SetSubmode(v, static_cast<int>(valueLength_));
      break;
    case kStationCallsign:
      // A station call that is none leaves the record without one (the
      // field keeps its text), and the operator does not stand in for it.
      if (const Reading<std::string_view> call = ReadCall(value); !call.Absent()) {
        rec_.stationGiven = true;
        if (call.Valid()) CopyText(q.stationCall, call.value);
      }
      break;
    case kOperator:
      if (ReadCall(value).Valid()) CopyText(rec_.operatorCall, value);
      break;
    case kQslSent: q.SetQslSent(v[0]); break;
    case kQslRcvd: q.SetQslRcvd(v[0]); break;
    case kQth:
      q.SetQth(v, 30);
      rec_.Keep(kSlotQth, value);
      break;
    case kState:
    case kVeProv:
      if (const Reading<std::string_view> state = ReadAreaWord(value); Took(q, state, kValueState) || state.Absent()) {
        if (index == kState || q.state[0] == '\0') q.SetState(v, 3);
        rec_.Keep(index == kState ? kSlotState : kSlotVeProv, value);
      }
      break;
    case kRxPwr:
      // A power that is no ADIF Number may be the exchange of a contest
      // whose exchange is the power ("KW"): the record's end, which knows
      // the contest, says whether it is no power at all.
      rec_.Keep(kSlotRxPwr, value);
      if (!ReadAdifPower(value).Valid()) {
        rec_.rxPwrNoNumber = !value.empty();
        break;
      }
      q.SetExchange(v);
      break;
    case kGridsquare:
      // A grid that is none is no exchange either.
      rec_.Keep(kSlotGrid, value);
      if (ReadGrid(value).Invalid()) {
        q.MarkInvalid(kValueGrid);
        break;
      }
      q.SetExchange(v);
      break;
    case kComment:
    case kIota:
    case kPrefecture:
      q.SetExchange(v);
      rec_.Keep(index == kComment ? kSlotComment : index == kIota ? kSlotIota : kSlotPrefecture, value);
      break;
    case kSrxString: rec_.Keep(kSlotSrxString, value); break;
    case kStxString: break;  // what was sent is the log's own
    case kContestIdField: {
      const uint16_t code = ContestCodeOf(value);
      q.contest = static_cast<ContestId>(code & 0xff);
      rec_.contestMode = static_cast<ModeNumber>(code >> 8);
      break;
    }
    case kStx:
    case kSrx:
      if (const Reading<int32_t> serial = ReadSerial(value); Took(q, serial, kValueSerial)) {
        (index == kStx ? q.serialSent : q.serialRcvd) = serial.value;
        if (index == kSrx) rec_.Keep(kSlotSrx, value);
      }
      break;
    case kArrlSect:
      if (const Reading<std::string_view> section = ReadAreaWord(value); Took(q, section, kValueSection)) {
        CopyText(q.section, section.value);
        rec_.Keep(kSlotArrlSect, value);
      }
      break;
    case kCategoryField: q.check = static_cast<uint8_t>(v[0]); break;
    case kRcv: rec_.Keep(kSlotRcv, value); break;  // Field Day's exchange in an old log
    // The own station, as the header gives it when the log has no header.
    case kMyGridsquare:
    case kMyState:
    case kMyArrlSect:
    case kMyCqZone:
    case kMyItuZone: TakeOwnStationField(header, index, value); break;
    default: TakeAdifRecordValue(q, index, value); break;  // the other values; address, club, power_cat and header fields give none
  }
}

void AdifFile::RepeatedField(QsoRecord& q, int index, std::string_view value) {
  // The first of the fields (this one is in the record's fields already).
  const std::string_view first = q.fields.Value(kFieldNames[static_cast<std::size_t>(index)]);
  if (SameAdifValue(index, first, value)) return;
  const std::string why = GivenTwiceText(index, first, value);
  switch (index) {
    case kQsoDate:
      rec_.haveDate = false;
      q.MarkInvalid(kValueDate, why);
      break;
    case kTimeOn:
      rec_.haveTimeOn = false;
      q.MarkInvalid(kValueTime, why);
      break;
    case kBand:
      q.band = 0;
      rec_.bandGiven = true;
      q.MarkInvalid(kValueBand, why);
      break;
    case kFreq:
      q.frequency = 0;
      rec_.freqGiven = true;
      q.MarkInvalid(kValueFrequency);
      if (rec_.freqWhy.empty()) rec_.freqWhy = why;
      break;
    case kCall:
      std::memset(q.call, 0, sizeof q.call);
      q.MarkInvalid(kValueCall, why);
      break;
    case kStationCallsign:
      std::memset(q.stationCall, 0, sizeof q.stationCall);
      rec_.stationGiven = true;
      break;
    default: break;
  }
}

AdifFile::FieldResult AdifFile::ReadRecord(QsoRecord& q) {
  q.Clear();
  rec_.Reset();
  BeginNames();
  // The record begins at the first character after the blanks and line
  // ends that follow the record before it: where a message points.
  for (;;) {
    // (A line read in place is searched for a NUL by ReadPlainFields; the
    // line ends at a NUL met here, after blanks alone.)
    if (needLine && !NextLineAsItLies()) break;
    while (cursor < lineLength && (line_[cursor] == ' ' || line_[cursor] == '\t' || line_[cursor] == '\r')) ++cursor;
    if (cursor < lineLength && !(lineNulUnseen_ && line_[cursor] == '\0')) break;
    needLine = 1;
  }
  recordLineStart_ = lineStart_;
  recordCursor_ = cursor;
  ++recordsBegun_;
  FieldResult result;
  for (;;) {
    result = ReadPlainFields(q);
    if (result == FieldResult::kEndOfRecord || result == FieldResult::kEndOfInput || result == FieldResult::kReadError)
      break;
    int index = -1;
    int length = 0;
    result = ReadField(index, length);
    if (result == FieldResult::kField) {
      // A stray '<' is no field.
      if (!fieldIsReal_) continue;
      if (fieldName_.empty()) {
        // "<:1>x": a value without a name, which no writer could give a
        // place; the record is refused, not read as something else.
        recordFault_ = "a field has no name (<:" + std::to_string(length) + ">)";
        result = FieldResult::kReadError;
        break;
      }
      MarkAnyName(rec_.fields, index, fieldName_);
      ++rec_.fields;
      q.fields.Add(fieldName_, std::string_view(value_.data(), valueLength_), fieldType_);
      if (index >= 0) ApplyField(q, index);
      continue;
    }
    if (result == FieldResult::kEndOfHeader) continue;  // a stray <eoh> carries nothing
    break;
  }
  SetRecordOrder(q);
  return result;
}

void AdifFile::GrowNameMarks(std::size_t pos) {
  std::size_t room = nameMarkRoom_ < 32 ? 32 : nameMarkRoom_ * 2;
  while (room <= pos) room *= 2;
  std::unique_ptr<uint64_t[]> more(new uint64_t[room]());
  if (nameMarkRoom_ != 0) std::memcpy(more.get(), nameMarks_.get(), nameMarkRoom_ * sizeof(uint64_t));
  nameMarks_ = std::move(more);
  nameMarkRoom_ = room;
}

uint64_t AdifFile::SpellingMark(int index, const char* name, std::size_t size) {
  const std::size_t i = static_cast<std::size_t>(index);
  if (spelling_[i] == 0 || spellingSize_[i] != size || std::memcmp(spellingText_[i], name, size) != 0) {
    // Another spelling: the tag memo, which holds the old one, is dropped.
    std::memcpy(spellingText_[i], name, size);
    spellingSize_[i] = static_cast<uint8_t>(size);
    tableSpelling_[i] = std::string_view(name, size) == kFieldNames[i];
    tagMemo_[i] = TagMemo();
    if (!knownSpellings_) knownSpellings_ = std::make_unique<KnownSpellings[]>(64);
    KnownSpellings& known = knownSpellings_[i];
    for (int k = 0; k < known.count; ++k) {
      if (known.size[k] == size && std::memcmp(known.text[k], name, size) == 0) {
        spelling_[i] = known.number[k];
        return spelling_[i];
      }
    }
    const int k = known.count < KnownSpellings::kCount ? known.count++ : known.next++ % KnownSpellings::kCount;
    std::memcpy(known.text[k], name, size);
    known.size[k] = static_cast<uint8_t>(size);
    known.number[k] = spelling_[i] = ++spellings_;
  }
  return spelling_[i];
}

void AdifFile::MarkAnyName(std::size_t pos, int index, std::string_view name) {
  Deviate();
  if (index >= 0 && name.size() <= sizeof spellingText_[0]) {
    MarkName(pos, SpellingMark(index, name.data(), name.size()));
    return;
  }
  MarkName(pos, kOtherNameMark);
  if (otherNames_.size() <= pos) otherNames_.resize(pos + 1);
  std::string& before = otherNames_[pos];
  if (before != name) {
    sameNames_ = false;
    before.assign(name);
  }
}

void AdifFile::BeginNames() {
  sameNames_ = true;
  startedAtEor_ = previousField_ == kEor;
  marking_ = !lastPredicted_ || !startedAtEor_;
  changed_ = false;
}

void AdifFile::SetRecordOrder(QsoRecord& q) {
  const bool same = sameNames_ && rec_.fields == previousFieldCount_ && previousOrder_ != 0;
  if (!same) previousOrder_ = FieldList::NewOrder();
  previousFieldCount_ = rec_.fields;
  q.fields.SetOrder(previousOrder_);
  lastPredicted_ = startedAtEor_ && !changed_;
}

void AdifFile::FinishRecord(QsoRecord& q) {
  RecordParse& r = rec_;
  // What no QSO is without; a value that was given and is invalid has
  // been named already.
  if (q.call[0] == '\0' && !(q.invalid & kValueCall)) q.MarkInvalid(kValueCall, "a record with no CALL");
  if (!r.haveDate && !(q.invalid & kValueDate)) q.MarkInvalid(kValueDate, "a record with no QSO_DATE");
  if (!r.haveTimeOn && !(q.invalid & kValueTime)) q.MarkInvalid(kValueTime, "a record with no TIME_ON");
  if (r.haveDate) {
    // Records of one day follow one another: the day is checked, and its
    // start computed, once.
    if (r.start.year != dayYear_ || r.start.month != dayMonth_ || r.start.day != dayDay_ || !dayKnown_) {
      dayValid_ = CheckDate(r.start.year, r.start.month, r.start.day).Valid();
      if (dayValid_) dayStart_ = MakeUtc(r.start.year, r.start.month, r.start.day, 0, 0, 0);
      dayYear_ = r.start.year;
      dayMonth_ = r.start.month;
      dayDay_ = r.start.day;
      dayKnown_ = true;
    }
    if (!dayValid_) {
      // Eight digits that name no day (20231399, 20230229).
      q.MarkInvalid(kValueDate, InvalidValueText("QSO_DATE", q.fields.Value("QSO_DATE"), "date",
                                                 CheckDate(r.start.year, r.start.month, r.start.day).why));
      r.haveDate = false;
    }
  }
  if (r.haveDate && r.haveTimeOn) {
    const int64_t on = dayStart_ + int64_t{r.start.hour} * 3600 + int64_t{r.start.minute} * 60 + r.start.second;
    // The record's time counts seconds from 1970 in 32 bits.
    if (on < 0 || on > static_cast<int64_t>(UINT32_MAX)) {
      q.MarkInvalid(kValueDate, "QSO_DATE " + Quoted(q.fields.Value("QSO_DATE")) + " with TIME_ON " +
                                    Quoted(q.fields.Value("TIME_ON")) + " is no date from 1970 to 2106 (" +
                                    RecordTimeOfSeconds(on).why + ")");
    } else {
      q.timeOn = static_cast<uint32_t>(on);
      if (r.haveTimeOff) {
        int64_t off = dayStart_ + int64_t{r.end.hour} * 3600 + int64_t{r.end.minute} * 60 + r.end.second;
        if (off < on) off += 86400;  // the QSO ended the next day
        if (off <= static_cast<int64_t>(UINT32_MAX)) q.timeOff = static_cast<uint32_t>(off);
        else q.MarkInvalid(kValueTimeOff);
      }
    }
  } else if (r.haveDate && (dayStart_ < 0 || dayStart_ > int64_t{UINT32_MAX})) {
    // A day no record time can hold, whatever TIME_ON says.
    q.MarkInvalid(kValueDate, "QSO_DATE " + Quoted(q.fields.Value("QSO_DATE")) + " is no date from 1970 to 2106 (" +
                                  RecordTimeOfSeconds(dayStart_).why + ")");
  }

  // The mode as ADIF names it, and its classic number where it has one.
  // Records of a run name the same mode: what a MODE alone gives is kept.
  const bool modeAlone = q.modeName[0] == '\0' && q.submode[0] == '\0';
  if (modeAlone && r.modeCode != 0 && r.modeCode == modeMemo_.code) {
    std::memcpy(q.modeName, modeMemo_.modeName, sizeof q.modeName);
    std::memcpy(q.submode, modeMemo_.submode, sizeof q.submode);
    q.mode = modeMemo_.classic;
  } else {
    AdifModeCode code = AdifModeCode::Unpack(r.modeCode);
    if (code.modeRow == 0 && q.modeName[0] == '\0' && q.submode[0] != '\0')
      code = AdifModeOf(FieldText(q.submode));  // a submode without its mode
    SetAdifModeNames(q, code);
    q.mode = ClassicModeOf(FieldText(q.modeName), FieldText(q.submode));
    if (modeAlone && r.modeCode != 0) {
      modeMemo_.code = r.modeCode;
      std::memcpy(modeMemo_.modeName, q.modeName, sizeof q.modeName);
      std::memcpy(modeMemo_.submode, q.submode, sizeof q.submode);
      modeMemo_.classic = q.mode;
    }
  }

  if (q.frequency != 0 || r.freqGiven) SettleBand(q);
  // The operator where the record names no station (a valid call alone).
  if (!r.stationGiven && r.operatorCall[0] != '\0') CopyText(q.stationCall, FieldText(r.operatorCall));

  // RX_PWR that is no ADIF Number: a power's word where the contest's
  // exchange is the power, else no power.
  if (r.rxPwrNoNumber && ReadReceivedPower(std::string_view(r.slot[kSlotRxPwr], r.slotSize[kSlotRxPwr]),
                                           header.contest).Invalid())
    q.MarkInvalid(kValuePower);
  if (header.contest == kFD && r.slotSize[kSlotRcv] != 0)
    TakeFieldDayClass(q, std::string_view(r.slot[kSlotRcv], r.slotSize[kSlotRcv]), true);
  // The contest's exchange from the standard fields where the record has them.
  static_assert([] {
    for (const AdifExchangeSources& s : kAdifExchangeSources)
      for (uint8_t i = 0; i < s.count; ++i)
        if (SlotOfSource(s.fields[i]) < 0) return false;
    return true;
  }(), "a field of the exchange's sources without a slot");
  if (!HasAdifExchangeSources(header.contest)) return;
  const std::string_view exchange = AdifExchangeOf(header.contest, [&r](AdifField field) {
    const int slot = SlotOfSource(field);
    return slot < 0 ? std::string_view() : std::string_view(r.slot[slot], r.slotSize[slot]);
  });
  if (!exchange.empty()) q.SetExchange(exchange.data(), static_cast<int>(exchange.size()));
}

void AdifFile::SettleBand(QsoRecord& q) {
  const RecordParse& r = rec_;
  if (q.invalid & kValueBand) return;  // named already
  if (q.frequency == 0) {
    // An invalid FREQ leaves a record without BAND without a band.
    if (!r.bandGiven && q.band == 0 && (q.invalid & kValueFrequency)) q.MarkInvalid(kValueBand, r.freqWhy);
    return;
  }
  SettleAdifBand(q, r.bandGiven);
}

namespace {

// Whether a record holds any field that only a QSO has: text after the last
// record without one is no record.
bool HoldsQsoField(const FieldList& fields) {
  static constexpr std::string_view kQsoFields[] = {"CALL", "QSO_DATE", "TIME_ON", "BAND", "FREQ", "MODE"};
  for (const FieldList::Field f : fields)
    for (std::string_view name : kQsoFields)
      if (FieldList::SameName(f.name, name)) return true;
  return false;
}

}  // namespace

int AdifFile::ReadQso(QsoRecord& q) {
  for (;;) {
    FieldResult result;
    if (pending_) {
      q = *pending_;
      rec_ = *pendingParse_;
      result = pendingResult_;
      pending_.reset();
      pendingParse_.reset();
    } else if (inputDone_) {
      endOfInput = 1;
      return 0;
    } else {
      result = ReadRecord(q);
    }
    if (result == FieldResult::kReadError) {
      RefuseRecord(bad()                    ? "the system could not read the file"
                   : !recordFault_.empty() ? recordFault_
                                           : "the record cannot be read");
      return 0;
    }
    const bool ended = result == FieldResult::kEndOfRecord;
    if (rec_.fields == 0) {
      // An empty record (or nothing after the last one) is no QSO.
      if (ended) continue;
      endOfInput = 1;
      return 0;
    }
    if (!ended && !HoldsQsoField(q.fields)) {
      // Text after the last record that holds no field of a QSO, such as
      // LoTW's closing <APP_LoTW_EOF>: the end of the log.
      endOfInput = 1;
      return 0;
    }
    if (!ended || AtEnd()) {
      // The input ended inside the record (or right after it): it is
      // delivered all the same, and the end is reported at the next read.
      inputDone_ = true;
      if (!bad()) clear();
      endOfInput = 0;
    }
    // A record whose values are invalid is delivered marked: the run names
    // it where it cannot be written, and goes on.
    FinishRecord(q);
    ++qsoCount;
    return 1;
  }
}

}  // namespace tarvune
