#include "formats/adif_file.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "logfile/calendar.h"

namespace tarvune {

namespace {

// Field names the converter knows, in table order; a field's index is its
// position here (0 is the end-of-record tag).
constexpr std::array<std::string_view, 38> kFieldNames{
    "eor",        "call",     "qso_date", "time_on",  "time_off",   "freq",     "band",      "mode",
    "tx_pwr",     "rst_sent", "rst_rcvd", "qsl_sent", "qsl_rcvd",   "name",     "qth",       "state",
    "comment",    "contest_id", "stx",    "srx",      "prec",       "check",    "arrl_sect", "rx_pwr",
    "cqz",        "ituz",     "gridsquare", "iota",   "tx_count",   "category", "age",       "ten_ten",
    "arci_num",   "prefecture", "rcv",    "address",  "club",       "power_cat"};

enum Field : int {
  kEor, kCall, kQsoDate, kTimeOn, kTimeOff, kFreq, kBand, kMode, kTxPwr, kRstSent, kRstRcvd,
  kQslSent, kQslRcvd, kName, kQth, kState, kComment, kContestIdField, kStx, kSrx, kPrec, kCheck,
  kArrlSect, kRxPwr, kCqz, kItuz, kGridsquare, kIota, kTxCount, kCategoryField, kAge, kTenTen,
  kArciNum, kPrefecture, kRcv, kAddress, kClub, kPowerCat,
};

// BandNumber -> ADIF band name; 0 has none.
constexpr std::array<std::string_view, kBandCount + 1> kBandNames{
    "",     "160M", "80M",  "40M",  "30M",    "20M", "17M",   "15M", "12M", "10M", "6M",
    "??M",  "2M",   "1.25M", "70cm", "35cm",  "23cm", "13cm", "9cm", "6cm", "3cm", "2cm",
    "1.25cm", "6mm", "2.5mm", "2mm", "1mm",   "SAT", "PACK", "NOV", "LIGHT"};

// ModeNumber -> ADIF mode name; 0 has none.
constexpr std::array<std::string_view, kModeCount + 1> kModeNames{
    "", "CW", "SSB", "RTTY", "AM", "FM", "TOR", "PKT", "PACTOR", "GTOR"};

// ContestId -> ADIF contest name; 2 and 11 share one; 0 has none.
constexpr std::array<std::string_view, kContestCount + 1> kContestNames{
    "",     "SS",    "ARRLDX", "CQWW", "WPX",    "IARU", "ARRL10", "ARRL160", "CQ160", "FD",   "CQP",   "ARRLDX",
    "WAE",  "VHFQSO", "DXPED", "AA",   "NAQP",   "GRIDLOC", "YODX", "KCJ",   "1010",    "SPRINT", "SAC", "TOEC",
    "JADX", "ARCI",  "IOTA",   "SprINT", "GENQSO", "STEWP", "HELV", "WAG",  "ARI",     "RAC"};

// LogHeader.category -> entry category name ("" where ADIF has none).
constexpr std::array<std::string_view, 11> kCategoryNames{
    "Single Op", "Single Op Unlimited", "Multi Single", "Multi Two", "Multi Multi", "", "", "", "Rover",
    "Limited Multi", "Single Op Single Band"};

// LogHeader.power -> power category name.
constexpr std::array<std::string_view, 4> kPowerNames{"", "QRP", "Low", "High"};

template <std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, unsigned code) {
  return code < N ? names[code] : std::string_view();
}

std::string_view FieldText(const char* field, std::size_t width) {
  return std::string_view(field, FieldLength(field, width));
}
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// "<name:length>text".
void TextField(TextLine& line, std::string_view name, std::string_view text) {
  line.Append('<').Append(name).Append(':').AppendNumber(static_cast<long>(text.size())).Append('>').Append(text);
}

// A number field; its length is that of the number's decimal text, so the
// tag always announces exactly what follows.
void NumberField(TextLine& line, std::string_view name, long value) {
  char digits[24];
  const int n = FormatNumber(digits, sizeof digits, value);  // "%ld"
  TextField(line, name, std::string_view(digits, static_cast<std::size_t>(n)));
}

// A zone: two digits with a leading zero.
void ZoneField(TextLine& line, std::string_view name, unsigned zone) {
  char digits[24];
  const int n = FormatNumber(digits, sizeof digits, static_cast<long>(zone), 2);  // "%02u"
  TextField(line, name, std::string_view(digits, static_cast<std::size_t>(n)));
}

// A field of one character, whatever the character is.
void CharField(TextLine& line, std::string_view name, char c) {
  line.Append('<').Append(name).Append(":1>").Append(c);
}

bool IsDesignator(const CountryEntry* country, std::initializer_list<std::string_view> designators) {
  if (country == nullptr) return false;
  for (std::string_view d : designators)
    if (country->designator == d) return true;
  return false;
}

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
  uint64_t low, high;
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
    t[i] = {WordOf(kFieldNames[i], 0), WordOf(kFieldNames[i], 8), kFieldNames[i].size()};
  return t;
}();
constexpr std::size_t kLongestFieldName = 10;
static_assert([] {
  for (std::string_view n : kFieldNames)
    if (n.size() > kLongestFieldName) return false;
  return true;
}());

// name: the folded name, zero-padded to 16 bytes; size its length.
int FieldIndexFolded(const unsigned char (&name)[16], std::size_t size) {
  if (size == 0 || size > kLongestFieldName) return -1;
  uint64_t low = 0, high = 0;
  std::memcpy(&low, name, 8);
  std::memcpy(&high, name + 8, 8);
  const uint32_t hash = static_cast<uint32_t>(size * 31 + name[0] * 7u + name[size - 1] * 3u + name[size / 2]);
  for (std::size_t h = hash % kFieldSlotCount; kFieldSlots[h] != -1; h = (h + 1) % kFieldSlotCount) {
    const NameWords& w = kNameWords[static_cast<std::size_t>(kFieldSlots[h])];
    if (w.low == low && w.high == high && w.size == size) return kFieldSlots[h];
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

// The number in count characters of value from position pos (1-based
// positions in the field's description: characters 5-6 are pos 4, count 2).
int PartNumber(std::string_view value, std::size_t pos, std::size_t count) {
  if (pos >= value.size()) return 0;
  return static_cast<int>(LeadingNumber(value.substr(pos, count)));
}

bool AllDigits(const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}
int TwoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

// Megahertz text -> units of 100 Hz: the whole megahertz and the first three
// decimals (missing ones counted as 0, further ones dropped).
uint32_t FrequencyOf(std::string_view value) {
  long whole = LeadingNumber(value);
  if (whole < 0) whole = 0;
  long thousandths = 0;
  std::size_t dot = value.find('.');
  bool digits = dot != std::string_view::npos;
  for (std::size_t k = 0; k < 3; ++k) {
    thousandths *= 10;
    std::size_t at = dot + 1 + k;
    if (digits && at < value.size() && value[at] >= '0' && value[at] <= '9') thousandths += value[at] - '0';
    else digits = false;
  }
  const unsigned long long units = static_cast<unsigned long long>(whole) * 10000ULL + static_cast<unsigned long long>(thousandths) * 10ULL;
  return units > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(units);
}

BandNumber BandOf(std::string_view value) {
  for (std::size_t b = 1; b < kBandNames.size(); ++b)
    if (EqualsNoCase(value, kBandNames[b])) return static_cast<BandNumber>(b);
  // The ADIF name of the 902 MHz band, beside the converter's own.
  if (EqualsNoCase(value, "33cm")) return 15;
  return 0;
}

ModeNumber ModeOf(std::string_view value) {
  for (std::size_t m = 1; m < kModeNames.size(); ++m)
    if (EqualsNoCase(value, kModeNames[m])) return static_cast<ModeNumber>(m);
  if (EqualsNoCase(value, "FSK")) return kRTTY;
  return 0;
}

// The first contest whose name begins with the value; an empty value names none.
ContestId ContestOf(std::string_view value) {
  if (!value.empty())
    for (int id = 1; id <= kContestCount; ++id)
      if (kContestNames[static_cast<std::size_t>(id)][0] == value[0] &&
          kContestNames[static_cast<std::size_t>(id)].starts_with(value))
        return static_cast<ContestId>(id);
  return 0;
}

uint32_t ClampTime(int64_t seconds) {
  if (seconds < 0) return 0;
  if (seconds > static_cast<int64_t>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<uint32_t>(seconds);
}

}  // namespace

AdifFile::AdifFile() {
  qsoCount = 0;
  lineBuffer[0] = '\0';
  value_[0] = '\0';
  static_assert(sizeof nextField_ >= kFieldNames.size());
  for (int8_t& f : nextField_) f = -1;
}

int AdifFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  if (!IsOutput(mode)) {
    // The header is not interpreted: the log's contest comes from "-c".
    // Records may follow the end-of-header tag on its own line.
    for (;;) {
      if (!NextLine()) return 0;
      const char* tag = nullptr;
      for (const char* p = line_; (p = static_cast<const char*>(std::memchr(p, '<', line_ + lineLength - p)));
           ++p) {
        if (line_ + lineLength - p >= 5 && EqualsNoCase(std::string_view(p, 5), "<eoh>")) {
          tag = p;
          break;
        }
      }
      if (tag != nullptr) {
        cursor = static_cast<std::size_t>(tag - line_) + 5;
        break;
      }
    }
  }
  areaFile = LoadAreaTable("stsec.dat");
  return 1;
}

// ---------------------------------------------------------------- reading

bool AdifFile::NextLine() {
  std::size_t n = 0;
  if (const char* text = PeekLine(static_cast<std::size_t>(kLineSize - 1), &n)) {
    // A line that lies whole in the stream's buffer is read where it is;
    // as for a copied line, its text ends at a NUL it may hold.
    line_ = text;
    const void* nul = std::memchr(text, '\0', n);
    lineLength = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : n;
  } else {
    line_ = lineBuffer;
    if (!GetLine(lineBuffer, kLineSize, &lineLength)) {
      lineLength = 0;
      cursor = 0;
      needLine = 1;
      return false;
    }
  }
  cursor = 0;
  needLine = 0;
  // A line of kLineSize-1 characters was cut by GetLine: its line feed (if
  // any) has not been read yet.
  lineEndsWithFeed = lineLength < static_cast<std::size_t>(kLineSize - 1);
  return true;
}

// Whether a well-formed tag ("<name:" or "<name>") starts at pos.
bool AdifFile::TagStartsAt(std::size_t pos) const {
  if (pos >= lineLength || line_[pos] != '<') return false;
  std::size_t i = pos + 1;
  while (i < lineLength && line_[i] != ':' && line_[i] != '>' && line_[i] != '<') ++i;
  return i > pos + 1 && i < lineLength && line_[i] != '<';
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
void AdifFile::ReadValueWithLength(long length) {
  long remaining = length;
  long bareFeeds = 0;
  auto keep = [&](const char* text, std::size_t n) {
    const std::size_t room = static_cast<std::size_t>(kValueSize - 1) - valueLength_;
    const std::size_t take = n < room ? n : room;
    std::memcpy(value_ + valueLength_, text, take);
    valueLength_ += take;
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
        if (i < n) return;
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
        return;
      }
    }
    if (!NextLine()) return;  // the input ended inside the value
  }
}

// Without a length the value runs to the next '<' or the end of the line
// (the carriage return that ends a line is not part of it).
void AdifFile::ReadValueToNextTag() {
  std::size_t end = cursor;
  while (end < lineLength && line_[end] != '<') ++end;
  std::size_t stop = end;
  if (stop == lineLength && stop > cursor && line_[stop - 1] == '\r') --stop;
  std::size_t n = stop - cursor;
  if (n > static_cast<std::size_t>(kValueSize - 1)) n = kValueSize - 1;
  std::memcpy(value_, line_ + cursor, n);
  valueLength_ = n;
  cursor = end;
}

AdifFile::FieldResult AdifFile::ReadField(int& index, int& length) {
  index = -1;
  length = 0;
  valueLength_ = 0;
  value_[0] = '\0';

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
  if (name.size() > 19) name = name.substr(0, 19);
  index = FieldIndex(name);

  if (index == kEor) {
    // Reading goes on after the tag: another record may follow on this line.
    while (p < end && *p != '>') ++p;
    if (p < end) ++p;
    cursor = static_cast<std::size_t>(p - line);
    return FieldResult::kEndOfRecord;
  }

  bool hasLength = false;
  long tagLength = 0;
  if (p < end && *p == ':') {
    const char* lengthStart = ++p;
    while (p < end && *p != '>') ++p;
    std::size_t n = static_cast<std::size_t>(p - lengthStart);
    if (n > 9) n = 9;
    tagLength = LeadingNumber(std::string_view(lengthStart, n));
    if (tagLength < 0) tagLength = 0;
    hasLength = true;
  }
  if (p >= end) {
    // A tag cut off by the end of its line carries nothing.
    cursor = static_cast<std::size_t>(p - line);
    index = -1;
    return FieldResult::kField;
  }
  ++p;  // the '>'
  cursor = static_cast<std::size_t>(p - line);
  if (hasLength) {
    if (tagLength > 0 && tagLength <= end - p && tagLength < kValueSize) {
      // The usual case: the whole value lies on this line.
      std::memcpy(value_, p, static_cast<std::size_t>(tagLength));
      valueLength_ = static_cast<std::size_t>(tagLength);
      cursor += valueLength_;
    } else {
      ReadValueWithLength(tagLength);
    }
    length = tagLength > INT_MAX ? INT_MAX : static_cast<int>(tagLength);
  } else {
    ReadValueToNextTag();
    length = static_cast<int>(valueLength_);
  }
  value_[valueLength_] = '\0';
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
    if (needLine && !NextLine()) return AtEnd() ? FieldResult::kEndOfInput : FieldResult::kReadError;
    const char* const line = line_;
    const char* const end = line + lineLength;
    const char* p = line + cursor;
    for (;;) {
      if (p >= end || (*p == '\r' && p + 1 == end)) {
        // Nothing more on this line (a carriage return holds no tag).
        needLine = 1;
        break;
      }
      if (*p != '<') {
        cursor = static_cast<std::size_t>(p - line);
        return FieldResult::kField;
      }
      const char* n = p + 1;
      int index = -1;
      // Records repeat one order of fields: the name that followed the last
      // field the previous time is tried first. It is the name when the
      // line holds exactly its (lower case) letters followed by ':' or '>',
      // as none of its letters ends a name.
      const int guess = nextField_[static_cast<std::size_t>(previousField_)];
      if (guess >= 0 && kNameProbes[static_cast<std::size_t>(guess)].size < static_cast<std::size_t>(end - n) &&
          NameIsAt(n, kNameProbes[static_cast<std::size_t>(guess)])) {
        const char stop = n[kNameProbes[static_cast<std::size_t>(guess)].size];
        if (stop == ':' || stop == '>') {
          index = guess;
          n += kNameProbes[static_cast<std::size_t>(guess)].size;
        }
      }
      if (index < 0) {
        // The name, folded, up to ':' or '>' (the line ends at a NUL or a
        // line feed, both of which stop the scan too).
        unsigned char name[16] = {};
        std::size_t size = 0;
        while (!kNameStops[static_cast<unsigned char>(*n)]) {
          if (size < sizeof name) name[size] = static_cast<unsigned char>(Folded(*n));
          ++size;
          ++n;
        }
        if (n >= end || *n == '<' || size == 0) {
          cursor = static_cast<std::size_t>(p - line);
          return FieldResult::kField;
        }
        index = FieldIndexFolded(name, size);
        if (index >= 0) nextField_[static_cast<std::size_t>(previousField_)] = static_cast<int8_t>(index);
      }
      if (index >= 0) previousField_ = static_cast<int8_t>(index);
      if (index == kEor) {
        if (*n != '>') {
          cursor = static_cast<std::size_t>(p - line);
          return FieldResult::kField;
        }
        cursor = static_cast<std::size_t>(n + 1 - line);
        return FieldResult::kEndOfRecord;
      }
      if (*n != ':') {
        cursor = static_cast<std::size_t>(p - line);
        return FieldResult::kField;
      }
      // One to four digits, then the '>' (or a type and the '>').
      const char* d = n + 1;
      long length = 0;
      if (end - d > 1 && d[0] >= '1' && d[0] <= '9' && d[1] == '>') length = *d++ - '0';  // most lengths
      else
        while (d < end && *d >= '0' && *d <= '9' && d - n <= 4) length = length * 10 + (*d++ - '0');
      if (d == n + 1 || d >= end || (*d != '>' && *d != ':') || length == 0) {
        cursor = static_cast<std::size_t>(p - line);
        return FieldResult::kField;
      }
      while (d < end && *d != '>') ++d;
      if (d >= end || length > end - (d + 1)) {
        cursor = static_cast<std::size_t>(p - line);
        return FieldResult::kField;
      }
      const char* value = d + 1;
      const std::size_t count = static_cast<std::size_t>(length);
      p = value + count;
      // The fields of nearly every record are taken from the line as they
      // stand; the others (and unusual values of these) through ApplyField.
      switch (index) {
        case kCall:
          // The line holds no NUL, so the value's first characters are what
          // the copy would hold.
          q.SetCall(value, static_cast<int>(length));
          continue;
        case kQsoDate:
          if (count == 8 && AllDigits(value, 8)) {
            start_.year = TwoDigits(value) * 100 + TwoDigits(value + 2);
            start_.month = TwoDigits(value + 4);
            start_.day = TwoDigits(value + 6);
            haveDate_ = true;
            continue;
          }
          break;
        case kTimeOn:
          if (count == 6 && AllDigits(value, 6)) {
            start_.hour = TwoDigits(value);
            start_.minute = TwoDigits(value + 2);
            start_.second = TwoDigits(value + 4);
            continue;
          }
          break;
        case kRstSent:
        case kRstRcvd:
        case kCqz:
          if (count <= 4 && AllDigits(value, count)) {
            int number = 0;
            for (std::size_t i = 0; i < count; ++i) number = number * 10 + (value[i] - '0');
            if (index == kRstSent) q.rstSent = static_cast<int16_t>(number);
            else if (index == kRstRcvd) q.rstRcvd = static_cast<int16_t>(number);
            else q.cqZone = static_cast<uint8_t>(number);
            continue;
          }
          break;
        case kBand: q.band = bandCache_.Find(value, count, end, BandOf); continue;
        case kMode: q.mode = modeCache_.Find(value, count, end, ModeOf); continue;
        case kContestIdField: q.contest = contestCache_.Find(value, count, end, ContestOf); continue;
        default: break;
      }
      if (index >= 0) {
        // Most values are short: copied as one block when the line holds it.
        if (count <= 16 && end - value >= 16) std::memcpy(value_, value, 16);
        else std::memcpy(value_, value, count);
        value_[count] = '\0';
        valueLength_ = count;
        ApplyField(q, index, static_cast<int>(length));
      }
    }
  }
}

void AdifFile::ApplyField(QsoRecord& q, int index, int length) {
  const char* v = value_;
  const std::string_view value(value_, valueLength_);
  switch (index) {
    case kCall: q.SetCall(v, length); break;
    case kQsoDate:
      if (value.size() == 8 && AllDigits(v, 8)) {
        // The usual "YYYYMMDD", converted in place.
        start_.year = TwoDigits(v) * 100 + TwoDigits(v + 2);
        start_.month = TwoDigits(v + 4);
        start_.day = TwoDigits(v + 6);
      } else {
        start_.year = PartNumber(value, 0, 4);
        start_.month = PartNumber(value, 4, 2);
        start_.day = PartNumber(value, 6, 2);
      }
      haveDate_ = true;
      break;
    case kTimeOn:
    case kTimeOff: {
      WorkTime& t = index == kTimeOn ? start_ : end_;
      if (value.size() == 6 && length == 6 && AllDigits(v, 6)) {
        // The usual "HHMMSS".
        t.hour = TwoDigits(v);
        t.minute = TwoDigits(v + 2);
        t.second = TwoDigits(v + 4);
      } else {
        t.hour = PartNumber(value, 0, 2);
        t.minute = PartNumber(value, 2, 2);
        t.second = length == 6 ? PartNumber(value, 4, 2) : 0;
      }
      if (index == kTimeOff) haveTimeOff_ = true;
      break;
    }
    case kFreq: q.frequency = FrequencyOf(value); break;
    case kBand: q.band = BandOf(value); break;
    case kMode: q.mode = ModeOf(value); break;
    case kTxPwr: q.SetTxPower(v); break;
    case kRstSent: q.SetRstSent(v); break;
    case kRstRcvd: q.SetRstRcvd(v); break;
    case kQslSent: q.SetQslSent(v[0]); break;
    case kQslRcvd: q.SetQslRcvd(v[0]); break;
    case kName: q.SetName(v); break;
    case kQth: q.SetQth(v, 30); break;
    case kState: q.SetState(v, 3); break;
    case kComment:
    case kRxPwr:
    case kGridsquare:
    case kIota:
    case kPrefecture: q.SetExchange(v); break;
    case kContestIdField: q.contest = ContestOf(value); break;
    case kStx: q.SetSerialSent(v); break;
    case kSrx: q.SetSerialRcvd(v); break;
    case kPrec: q.precedence = static_cast<uint8_t>(v[0]); break;
    case kCheck: q.SetCheck(v); break;
    case kArrlSect: q.SetSection(v); break;
    case kCqz: q.SetCqZone(v); break;
    case kItuz: q.SetItuZone(v); break;
    case kTxCount: q.SetPrecedence(v); break;
    case kCategoryField: q.check = static_cast<uint8_t>(v[0]); break;
    case kAge: q.SetAge(v); break;
    case kTenTen: q.SetTenTenNumber(v); break;
    case kArciNum: q.SetArciNumber(v); break;
    case kRcv:
      // Field Day: transmitters and class, as "3A".
      if (header.contest == kFD && valueLength_ > 0) {
        const char last = value_[valueLength_ - 1];
        if ((last >= 'A' && last <= 'Z') || (last >= 'a' && last <= 'z')) q.check = static_cast<uint8_t>(last);
        value_[valueLength_ - 1] = '\0';
        q.SetPrecedence(v);
      }
      break;
    default: break;  // address, club, power_cat and unknown names
  }
}

int AdifFile::ReadQso(QsoRecord& q) {
  q.Clear();
  start_ = {};
  end_ = {};
  haveDate_ = false;
  haveTimeOff_ = false;
  bool ended = false;
  for (;;) {
    const FieldResult plain = ReadPlainFields(q);
    if (plain == FieldResult::kEndOfRecord) {
      ended = true;
      break;
    }
    if (plain == FieldResult::kEndOfInput) break;
    if (plain == FieldResult::kReadError) return 0;
    int index = -1;
    int length = 0;
    const FieldResult r = ReadField(index, length);
    if (r == FieldResult::kField) {
      ApplyField(q, index, length);
      continue;
    }
    if (r == FieldResult::kEndOfRecord) {
      ended = true;
      break;
    }
    if (r == FieldResult::kEndOfInput) break;
    return 0;
  }
  // A record without a date is placed on the first day of the time scale.
  if (!haveDate_) {
    start_.year = 1970;
    start_.month = 1;
    start_.day = 1;
  }
  // Records of one day follow one another: the day's start is computed once.
  if (start_.year != dayYear_ || start_.month != dayMonth_ || start_.day != dayDay_ || !dayKnown_) {
    dayStart_ = MakeUtc(start_.year, start_.month, start_.day, 0, 0, 0);
    dayYear_ = start_.year;
    dayMonth_ = start_.month;
    dayDay_ = start_.day;
    dayKnown_ = true;
  }
  const int64_t on = dayStart_ + int64_t{start_.hour} * 3600 + int64_t{start_.minute} * 60 + start_.second;
  q.timeOn = ClampTime(on);
  if (haveTimeOff_) {
    int64_t off = dayStart_ + int64_t{end_.hour} * 3600 + int64_t{end_.minute} * 60 + end_.second;
    if (off < on) off += 86400;  // the QSO ended the next day
    q.timeOff = ClampTime(off);
  }
  if (ended) ++qsoCount;
  return 1;
}

// ---------------------------------------------------------------- writing

int AdifFile::WriteHeader(LogHeader h) {
  header = h;
  out_.Clear();
  auto line = [&](std::string_view name, std::string_view text) {
    TextField(out_, name, text);
    out_.Append("\r\n");
  };
  if (header.call[0] != '\0') line("call", FieldText(header.call));
  if (!NameOf(kContestNames, header.contest).empty()) line("contest_id", NameOf(kContestNames, header.contest));
  if (header.year[0] != '\0') line("year", FieldText(header.year));
  if (header.category != 0 && !NameOf(kCategoryNames, header.category).empty())
    line("category", NameOf(kCategoryNames, header.category));
  if (!NameOf(kPowerNames, header.power).empty()) line("power_cat", NameOf(kPowerNames, header.power));
  if (!NameOf(kModeNames, header.mode).empty()) line("mode", NameOf(kModeNames, header.mode));
  if (header.name[0] != '\0') line("name", FieldText(header.name));
  if (header.address[0] != '\0') {
    // Street, then "city, state zip" on a second line, as one value.
    const std::string_view street = FieldText(header.address), city = FieldText(header.city),
                           state = FieldText(header.state), zip = FieldText(header.zip);
    out_.Append("<address:").AppendNumber(static_cast<long>(street.size() + 2 + city.size() + 2 + state.size() + 1 + zip.size()));
    out_.Append('>').Append(street).Append("\r\n").Append(city).Append(", ").Append(state).Append(' ').Append(zip);
    out_.Append("\r\n");
  }
  if (header.club[0] != '\0') line("club", FieldText(header.club));
  if (header.zone != 0) {
    NumberField(out_, "zone", header.zone);
    out_.Append("\r\n");
  }
  if (header.grid[0] != '\0') line("gridsquare", FieldText(header.grid));
  if (header.contest == kSS) {
    if (header.ownPrecedence != 0) {
      CharField(out_, "prec", static_cast<char>(header.ownPrecedence));
      out_.Append("\r\n");
    }
    if (header.ownCheck != 0) {
      NumberField(out_, "check", header.ownCheck);
      out_.Append("\r\n");
    }
    line("arrl_sect", FieldText(header.ownSection));
  } else if (header.contest == kFD) {
    if (header.ownPrecedence != 0) {
      NumberField(out_, "tx_count", header.ownPrecedence);
      out_.Append("\r\n");
    }
    if (header.ownCheck != 0) {
      CharField(out_, "category", static_cast<char>(header.ownCheck));
      out_.Append("\r\n");
    }
    line("arrl_sect", FieldText(header.ownSection));
  }
  out_.Append("<eoh>\r\n");
  Write(out_.data(), static_cast<int>(out_.size()));
  return 1;
}

void AdifFile::WriteContestFields(const QsoRecord& q, const CountryEntry* country) {
  const std::string_view exchange = FieldText(q.exchange);
  const std::string_view qth = FieldText(q.qth);
  const std::string_view name = FieldText(q.name);
  switch (header.contest) {
    case kSS:
      NumberField(out_, "stx", static_cast<long>(qsoCount) + 1);
      NumberField(out_, "srx", q.serialRcvd);
      CharField(out_, "prec", static_cast<char>(q.precedence));
      ZoneField(out_, "check", q.check);
      TextField(out_, "arrl_sect", FieldText(q.section));
      break;
    case kARRLDX:
    case kWAE:
    case kSAC: TextField(out_, "rx_pwr", exchange); break;
    case kCQWW: ZoneField(out_, "cqz", q.cqZone); break;
    case kWPX: NumberField(out_, "srx", q.serialRcvd); break;
    case kIARU:
      if (q.ituZone != 0) ZoneField(out_, "ituz", q.ituZone);
      else TextField(out_, "comment", exchange);
      break;
    case kARRL10: TextField(out_, q.ExchangeStartsWithDigit() ? "srx" : "state", exchange); break;
    case kARRL160:
      if (IsDesignator(country, {"W", "KH6", "KL7", "VE"})) TextField(out_, "arrl_sect", exchange);
      else TextField(out_, "qth", !qth.empty() ? qth : exchange);
      break;
    case kCQ160: TextField(out_, IsDesignator(country, {"W", "KH6", "KL7"}) ? "state" : "qth", exchange); break;
    case kFD:
      NumberField(out_, "tx_count", q.precedence);
      CharField(out_, "category", static_cast<char>(q.check));
      TextField(out_, "arrl_sect", FieldText(q.section));
      break;
    case kCQP:
      NumberField(out_, "srx", q.serialRcvd);
      TextField(out_, "qth", exchange);
      break;
    case kARDXDX: TextField(out_, IsDesignator(country, {"W"}) ? "state" : "qth", exchange); break;
    case kVHFQSO:
    case kTOEC:
    case kSTEWP: TextField(out_, "gridsquare", exchange); break;
    case kDXPED:
      if (!name.empty()) TextField(out_, "name", name);
      if (!exchange.empty()) TextField(out_, "qth", exchange);
      break;
    case kAA: NumberField(out_, "age", q.age); break;
    case kNAQP:
      TextField(out_, "name", name);
      TextField(out_, IsDesignator(country, {"W", "KL7", "KH6"}) ? "state" : "qth", exchange);
      break;
    case kGRIDLOC:
      TextField(out_, "name", name);
      if (!exchange.empty()) TextField(out_, "gridsquare", exchange);
      break;
    case kYODX:
      ZoneField(out_, "cqz", q.cqZone);
      if (!exchange.empty()) TextField(out_, "qth", exchange);
      break;
    case kKCJ: TextField(out_, "qth", exchange); break;
    case kSPRINT:
    case kINTSPR:
      NumberField(out_, "srx", q.serialRcvd);
      TextField(out_, "name", name);
      TextField(out_, "qth", exchange);
      break;
    case kJADX: TextField(out_, "prefecture", exchange); break;
    case kARCI:
      NumberField(out_, "arci_num", q.arciNumber);
      if (!exchange.empty()) TextField(out_, "qth", exchange);
      break;
    case kIOTA:
      NumberField(out_, "srx", q.serialRcvd);
      if (!exchange.empty()) TextField(out_, "iota", exchange);
      break;
    case kHELV:
      NumberField(out_, "srx", q.serialRcvd);
      if (!qth.empty()) TextField(out_, "qth", qth);
      break;
    case kWAG:
    case kARI:
    case kRAC:
      if (q.serialRcvd != 0) NumberField(out_, "srx", q.serialRcvd);
      TextField(out_, "qth", qth);
      break;
    default: break;  // 1010 and contests without a name
  }
}

// The general log's fields, each placed so that no line grows beyond 80
// characters (a field longer than that stands on a line of its own).
void AdifFile::WriteGeneralFields(const QsoRecord& q) {
  std::size_t lineStart = out_.size();
  auto place = [&]() {
    if (out_.size() - lineStart + field_.size() > 80) {
      out_.Append("\r\n");
      lineStart = out_.size();
    }
    out_.Append(field_.str());
    field_.Clear();
  };
  field_.Clear();
  if (q.contest >= 1 && q.contest <= kContestCount) {
    TextField(field_, "contest_id", kContestNames[q.contest]);
    place();
  }
  if (q.txPower != 0) {
    NumberField(field_, "tx_pwr", q.txPower);
    place();
  }
  if (q.name[0] != '\0') {
    TextField(field_, "name", FieldText(q.name));
    place();
  }
  if (q.qth[0] != '\0') {
    TextField(field_, "qth", FieldText(q.qth));
    place();
  }
  if (q.state[0] != '\0') {
    TextField(field_, "state", FieldText(q.state));
    place();
  }
  if (q.cqZone != 0) {
    ZoneField(field_, "cqz", q.cqZone);
    place();
  }
  if (q.ituZone != 0) {
    ZoneField(field_, "ituz", q.ituZone);
    place();
  }
  if (q.qslSent != 0) {
    CharField(field_, "qsl_sent", q.qslSent);
    place();
  }
  if (q.qslRcvd != 0) {
    CharField(field_, "qsl_rcvd", q.qslRcvd);
    place();
  }
  if (q.exchange[0] != '\0') {
    TextField(field_, "comment", FieldText(q.exchange));
    place();
  }
}

int AdifFile::WriteQso(const QsoRecord& q) {
  const ContestId contest = header.contest;
  const std::string_view call = FieldText(q.call);
  out_.Clear();

  // Line 1: call, date and time.
  TextField(out_, "call", call);
  out_.Append("<qso_date:8:d>");
  AppendUtc(out_.str(), q.timeOn, "%Y%m%d");
  out_.Append("<time_on:6>");
  AppendUtc(out_.str(), q.timeOn, "%H%M%S");
  if (contest == kQSO && q.timeOff != 0) {
    out_.Append("<time_off:6>");
    AppendUtc(out_.str(), q.timeOff, "%H%M%S");
  }
  out_.Append("\r\n");

  // Line 2: band, frequency, mode and signal reports.
  if (!NameOf(kBandNames, q.band).empty()) TextField(out_, "band", NameOf(kBandNames, q.band));
  if (q.frequency != 0) {
    // "%u.%03u" of the megahertz and the thousandths.
    char mhz[32];
    int n = FormatNumber(mhz, sizeof mhz, static_cast<long>(q.frequency / 10000));
    mhz[n++] = '.';
    n += FormatNumber(mhz + n, sizeof mhz - static_cast<std::size_t>(n), static_cast<long>(q.frequency % 10000 / 10), 3);
    TextField(out_, "freq", std::string_view(mhz, static_cast<std::size_t>(n)));
  }
  if (!NameOf(kModeNames, q.mode).empty()) TextField(out_, "mode", NameOf(kModeNames, q.mode));
  if (contest != kSS && contest != kFD && contest != kGRIDLOC) {
    if (q.rstSent != 0) NumberField(out_, "rst_sent", q.rstSent);
    if (q.rstRcvd != 0) NumberField(out_, "rst_rcvd", q.rstRcvd);
  }
  out_.Append("\r\n");

  // Line 3: the contest's exchange.
  const std::size_t line3 = out_.size();
  const bool needsCountry = contest == kSS || contest == kARRL160 || contest == kCQ160 || contest == kFD ||
                            contest == kARDXDX || contest == kNAQP;
  if (needsCountry && !countryLoaded_) {
    // The country list is read when a record first needs it: reading an
    // ADIF log, and writing the contests that never look a call up, do
    // without it.
    countryFile = LoadCountryTable();
    countryLoaded_ = true;
  }
  const CountryEntry* country = needsCountry ? countryFile->Find(call) : nullptr;
  if (contest == kQSO) {
    WriteGeneralFields(q);
  } else {
    if (contest >= 1 && contest <= kContestCount) TextField(out_, "contest_id", kContestNames[contest]);
    WriteContestFields(q, country);
  }
  // The state of a station in the USA, on a line of its own.
  if ((contest == kSS || contest == kARRL160 || contest == kFD) && IsDesignator(country, {"W", "KL7", "KH6"}) &&
      areaFile) {
    const std::string_view key = contest == kARRL160 ? FieldText(q.exchange) : FieldText(q.section);
    if (const char* area = areaFile->Find(key)) {
      out_.Append("\r\n");
      TextField(out_, "state", area);
    }
  }
  if (out_.size() > line3) out_.Append("\r\n");
  out_.Append("<eor>\r\n");
  Write(out_.data(), static_cast<int>(out_.size()));
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
