#include "formats/adif/adif_file.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "formats/adif/adif_fields.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/version.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {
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
  if (field[0] == '\0') return std::string_view();  // most fields of most records
  return std::string_view(field, FieldLength(field, width));
}
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

}  // namespace

// One record of the older formats, made from its typed values, built in a
// fixed buffer that holds the largest (every value of QsoRecord written
// whole takes well under half of it). Every append is bounded all the same: one that
// does not fit marks the text cut, and a cut record is refused, never
// written in part.
class AdifRecordText {
 public:
  static constexpr std::size_t kSize = 4096;
  static_assert(kSize >= 2 * sizeof(QsoRecord));

  void Clear() {
    size_ = 0;
    cut_ = false;
  }
  [[gnu::always_inline]] AdifRecordText& Append(std::string_view s) {
    std::size_t n = s.size();
    if (n > kSize - size_) {
      n = kSize - size_;
      cut_ = true;
    }
    if (n <= 16) CopyShort(text_ + size_, s.data(), n);
    else std::memcpy(text_ + size_, s.data(), n);
    size_ += n;
    return *this;
  }
  // "<name:length>text" from the tag's start in its table entry (whose whole
  // array can be read): with room for the longest short field, written
  // without a check for each piece.
  template <std::size_t N>
  [[gnu::always_inline]] AdifRecordText& AppendField(const char (&start)[N], std::size_t startSize, std::string_view text) {
    const std::size_t n = text.size();
    if (n > 16 || kSize - size_ < N + 3 + 16) return AppendStart(start, startSize).AppendNumber(static_cast<long>(n)).Append('>').Append(text);
    char* to = text_ + size_;
    std::memcpy(to, start, N);
    to += startSize;
    if (n >= 10) *to++ = '1';  // the length is at most 16
    *to++ = static_cast<char>('0' + n % 10);
    *to++ = '>';
    CopyShort(to, text.data(), n);
    size_ = static_cast<std::size_t>(to + n - text_);
    return *this;
  }
  // A tag's start from its table entry, whose whole array can be read.
  template <std::size_t N>
  AdifRecordText& AppendStart(const char (&start)[N], std::size_t n) {
    if (kSize - size_ < N) return Append(std::string_view(start, n));
    std::memcpy(text_ + size_, start, N);
    size_ += n;
    return *this;
  }
  AdifRecordText& Append(char c) {
    if (size_ == kSize) cut_ = true;
    else text_[size_++] = c;
    return *this;
  }
  // The value in decimal ("%ld"), or zero-padded to a zeroPadWidth above 0.
  AdifRecordText& AppendNumber(long value, int zeroPadWidth = 0) {
    if (value >= 0 && value < 100 && zeroPadWidth <= 2 && kSize - size_ >= 2) {
      // Lengths, zones and most other values.
      if (value >= 10 || zeroPadWidth == 2) text_[size_++] = static_cast<char>('0' + value / 10);
      text_[size_++] = static_cast<char>('0' + value % 10);
      return *this;
    }
    char digits[64];
    const int n = FormatNumber(digits, sizeof digits, value, zeroPadWidth);
    return Append(std::string_view(digits, static_cast<std::size_t>(n)));
  }
  // A time of day given in seconds (under 86,400), as "%H%M%S".
  AdifRecordText& AppendTime(uint32_t seconds) {
    if (kSize - size_ < 6) {
      cut_ = true;
      return *this;
    }
    const uint32_t parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    for (uint32_t part : parts) {
      std::memcpy(text_ + size_, &kTwoDigits[2 * part], 2);
      size_ += 2;
    }
    return *this;
  }
  const char* data() const { return text_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return std::string_view(text_, size_); }
  bool cut() const { return cut_; }

 private:
  char text_[kSize];
  std::size_t size_ = 0;
  bool cut_ = false;
};

namespace {

// "<name:length>text".
template <class Line>
void TextField(Line& line, std::string_view name, std::string_view text) {
  line.Append('<').Append(name).Append(':').AppendNumber(static_cast<long>(text.size())).Append('>').Append(text);
}

// value as "%ld", or "%0*ld" with a zeroPadWidth above 0, in digits.
[[gnu::always_inline]] inline std::string_view NumberText(char (&digits)[24], long value, int zeroPadWidth = 0) {
  if (value < 0 || value >= 100000 || zeroPadWidth > 5) {
    const int n = FormatNumber(digits, sizeof digits, value, zeroPadWidth);
    return std::string_view(digits, static_cast<std::size_t>(n));
  }
  // Reports, serials, zones, powers: five digits at most, written backwards.
  char* const end = digits + sizeof digits;
  char* d = end;
  do {
    *--d = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (end - d < zeroPadWidth) *--d = '0';
  return std::string_view(d, static_cast<std::size_t>(end - d));
}

// "<name:" of every field name, for the fields of a record.
struct TagStart {
  char text[24];
  uint8_t size;
};
constexpr std::array<TagStart, kAdifFieldNames.size()> kTagStarts = [] {
  std::array<TagStart, kAdifFieldNames.size()> starts{};
  for (std::size_t i = 0; i < kAdifFieldNames.size(); ++i) {
    const std::string_view name = kAdifFieldNames[i];
    if (name.size() + 2 > sizeof starts[i].text) throw "a field name too long for its tag";
    TagStart& t = starts[i];
    t.text[0] = '<';
    for (std::size_t k = 0; k < name.size(); ++k) t.text[1 + k] = name[k];
    t.text[1 + name.size()] = ':';
    t.size = static_cast<uint8_t>(name.size() + 2);
  }
  return starts;
}();

// "<name:length>text" of a record's field.
[[gnu::always_inline]] inline void RecordField(AdifRecordText& line, AdifField f, std::string_view text) {
  line.AppendField(kTagStarts[f].text, kTagStarts[f].size, text);
}

// A field of one character, whatever the character is.
template <class Line>
void CharField(Line& line, std::string_view name, char c) {
  line.Append('<').Append(name).Append(":1>").Append(c);
}

bool IsDesignator(const CountryEntry* country, std::initializer_list<std::string_view> designators) {
  if (country == nullptr) return false;
  for (std::string_view d : designators)
    if (country->designator == d) return true;
  return false;
}

// Where the fields of a record of the older formats go. AdifTextSink
// writes their ADIF text (the ADI writer); AdifFieldSink adds them to a
// list as the ADIF reader gives them back from that text, name and type as
// written (the writers of logs of fields). Each takes a field of the table
// by its index, another by its name, a field of one character, the date
// and times, and the text's line ends.
struct AdifTextSink {
  AdifRecordText& out;
  [[gnu::always_inline]] void Field(AdifField f, std::string_view text) { RecordField(out, f, text); }
  void Named(std::string_view name, std::string_view text) { TextField(out, name, text); }
  void Char(AdifField f, char c) { CharField(out, kAdifFieldNames[f], c); }
  [[gnu::always_inline]] void Date(std::string_view yyyymmdd) { out.Append("<qso_date:8:d>").Append(yyyymmdd); }
  [[gnu::always_inline]] void Time(bool off, uint32_t seconds) {
    out.Append(off ? std::string_view("<time_off:6>") : std::string_view("<time_on:6>")).AppendTime(seconds);
  }
  [[gnu::always_inline]] void LineEnd() { out.Append("\r\n"); }
  std::size_t Mark() const { return out.size(); }
  // A line end where the text grew since mark.
  void LineEndAfter(std::size_t mark) {
    if (out.size() > mark) out.Append("\r\n");
  }
};
// AdifTextSink for the general fields: each placed so that no line grows
// beyond 80 characters (a field longer than that stands on a line of its
// own).
struct AdifPlacedSink {
  explicit AdifPlacedSink(AdifRecordText& text) : out(text) {}
  AdifRecordText& out;
  AdifRecordText field;  // one field before it is placed on a line
  std::size_t lineStart = std::string_view::npos;  // found when a first field is placed
  void Place() {
    if (lineStart == std::string_view::npos) {
      const std::size_t feed = out.view().rfind('\n');
      lineStart = feed == std::string_view::npos ? 0 : feed + 1;
    }
    if (out.size() - lineStart + field.size() > 80) {
      out.Append("\r\n");
      lineStart = out.size();
    }
    out.Append(field.view());
    field.Clear();
  }
  void Field(AdifField f, std::string_view text) {
    RecordField(field, f, text);
    Place();
  }
  void Named(std::string_view name, std::string_view text) {
    TextField(field, name, text);
    Place();
  }
  void Char(AdifField f, char c) {
    CharField(field, kAdifFieldNames[f], c);
    Place();
  }
};
struct AdifFieldSink {
  FieldList& fields;
  void Field(AdifField f, std::string_view text) { fields.Add(kAdifFieldNames[f], text); }
  void Named(std::string_view name, std::string_view text) { fields.Add(name, text); }
  void Char(AdifField f, char c) { fields.Add(kAdifFieldNames[f], std::string_view(&c, 1)); }
  void Date(std::string_view yyyymmdd) { fields.Add("qso_date", yyyymmdd, "d"); }
  void Time(bool off, uint32_t seconds) {
    char text[6];
    const uint32_t parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    for (int i = 0; i < 3; ++i) std::memcpy(text + 2 * i, &kTwoDigits[2 * parts[i]], 2);
    fields.Add(off ? "time_off" : "time_on", std::string_view(text, sizeof text));
  }
  void LineEnd() {}
  std::size_t Mark() const { return 0; }
  void LineEndAfter(std::size_t) {}
};

// The fields of a record of the older formats, made from its typed values:
// each written once, none that the record lacks (0, or a space for the
// one-character ones, means missing; the Sweepstakes check, where 0 is
// "00", is missing only as a space).
template <class Sink>
struct RecordFields {
  Sink& sink;
  const QsoRecord& q;
  uint64_t written = 0;

  bool Skip(AdifField f) {
    const uint64_t bit = uint64_t{1} << f;
    if (written & bit) return true;
    written |= bit;
    return false;
  }
  // (Inlined as the writer's code was before it took a sink: the ADI
  // writer writes these for every record.)
  [[gnu::always_inline]] void Text(AdifField f, std::string_view text) {
    if (!text.empty() && !Skip(f)) sink.Field(f, text);
  }
  [[gnu::always_inline]] void Number(AdifField f, long value) {
    char digits[24];
    if (value != 0 && !Skip(f)) sink.Field(f, NumberText(digits, value));
  }
  [[gnu::always_inline]] void Zone(AdifField f, unsigned zone) {
    char digits[24];
    if (zone != 0 && !Skip(f)) sink.Field(f, NumberText(digits, static_cast<long>(zone), 2));
  }
  void Char(AdifField f, uint8_t c) {
    if (c != 0 && c != ' ' && !Skip(f)) sink.Char(f, static_cast<char>(c));
  }
  // The received exchange in the field of its meaning (a power, a grid, a
  // state or section, a serial) where its text is one that field's reading
  // takes, else as SRX_STRING, the exchange as received: never a value a
  // reader would refuse.
  void Exchange(AdifField f, std::string_view text) {
    if (text.empty()) return;
    bool fits = false;
    switch (f) {
      case kRxPwr: fits = ReadAdifPower(text).Valid(); break;
      case kGridsquare: fits = ReadGrid(text).Valid(); break;
      case kSrx: fits = ReadSerial(text).Valid(); break;
      default: fits = ReadAreaWord(text).Valid(); break;  // STATE, ARRL_SECT
    }
    Text(fits ? f : kSrxString, text);
  }
};

}  // namespace

// ---------------------------------------------------------------- writing

namespace {

// The header fields this program writes itself.
bool IsOwnHeaderField(std::string_view name) {
  return FieldList::SameName(name, "ADIF_VER") || FieldList::SameName(name, "CREATED_TIMESTAMP") ||
         FieldList::SameName(name, "PROGRAMID") || FieldList::SameName(name, "PROGRAMVERSION");
}
bool StartsWithName(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && FieldList::SameName(name.substr(0, prefix.size()), prefix);
}
// The fields ADIF allows in a header besides this program's own four.
bool IsHeaderField(std::string_view name) {
  return StartsWithName(name, "USERDEF") || StartsWithName(name, "APP_");
}

// "<name:length:type>value" ("<name:length>value" without a type), copied
// in place: every field of every record comes here.
template <class Buffer>
void AppendTag(Buffer& out, std::string_view name, std::string_view type, std::string_view value) {
  char digits[24];
  char* const digitsEnd = digits + sizeof digits;
  char* d = digitsEnd;
  std::size_t n = value.size();
  do {
    *--d = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  const std::size_t digitCount = static_cast<std::size_t>(digitsEnd - d);
  const std::size_t size = 3 + name.size() + digitCount + (type.empty() ? 0 : 1 + type.size()) + value.size();
  // Names, lengths and most values are short: copied in words.
  auto copy = [](char* to, std::string_view text) {
    if (text.size() <= 16) CopyShort(to, text.data(), text.size());
    else std::memcpy(to, text.data(), text.size());
  };
  char* to = out.Room(size);
  *to++ = '<';
  copy(to, name);
  to += name.size();
  *to++ = ':';
  CopyShort(to, d, digitCount);
  to += digitCount;
  if (!type.empty()) {
    *to++ = ':';
    copy(to, type);
    to += type.size();
  }
  *to++ = '>';
  copy(to, value);
  out.size += size;
}
// The same into a header's text.
struct TextBuffer {
  std::string& text;
  std::size_t size;
  char* Room(std::size_t n) {
    text.append(n, '\0');
    return text.data() + size;
  }
};
void AppendTag(std::string& out, std::string_view name, std::string_view type, std::string_view value) {
  TextBuffer b{out, out.size()};
  AppendTag(b, name, type, value);
}

// The fields of a record the writer looks at, by name. A name of four
// letters is compared as one word with the case bit of each letter set
// (which only the letter's two cases give).
enum class Named { kOther, kMode, kBand, kFreq, kSubmode, kContestId };
constexpr uint32_t Word4(const char (&w)[5]) {
  return static_cast<uint32_t>(static_cast<unsigned char>(w[0])) | static_cast<uint32_t>(static_cast<unsigned char>(w[1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(w[2])) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(w[3])) << 24;
}
// The four characters of name from at, as Word4 makes them.
uint32_t Word4At(std::string_view name, std::size_t at) {
  uint32_t w = 0;
  std::memcpy(&w, name.data() + at, 4);
  if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap32(w);
  return w;
}
[[gnu::always_inline]] inline Named NamedField(std::string_view name) {
  switch (name.size()) {
    case 4: {
      const uint32_t w = Word4At(name, 0) | 0x20202020u;
      if (w == Word4("mode")) return Named::kMode;
      if (w == Word4("band")) return Named::kBand;
      if (w == Word4("freq")) return Named::kFreq;
      return Named::kOther;
    }
    case 7:
      return (Word4At(name, 0) | 0x20202020u) == Word4("subm") && (Word4At(name, 3) | 0x20202020u) == Word4("mode")
                 ? Named::kSubmode
                 : Named::kOther;
    case 10:
      // "CONT", "EST_" and "T_ID": the '_' compared as it is.
      return (Word4At(name, 0) | 0x20202020u) == Word4("cont") && (Word4At(name, 4) | 0x00202020u) == Word4("est_") &&
                     (Word4At(name, 6) | 0x20200020u) == Word4("t_id")
                 ? Named::kContestId
                 : Named::kOther;
    default: return Named::kOther;
  }
}

// Cabrillo header tags that ADIF has a field of every record for.
struct TagField {
  std::string_view tag, field;
};
constexpr TagField kTagFields[] = {
    {"CALLSIGN", "STATION_CALLSIGN"},       {"OPERATORS", "OPERATOR"},           {"NAME", "MY_NAME"},
    {"ADDRESS", "MY_STREET"},               {"ADDRESS-CITY", "MY_CITY"},         {"ADDRESS-STATE-PROVINCE", "MY_STATE"},
    {"ADDRESS-POSTALCODE", "MY_POSTAL_CODE"}, {"ADDRESS-COUNTRY", "MY_COUNTRY"}, {"GRID-LOCATOR", "MY_GRIDSQUARE"},
};

}  // namespace

int AdifFile::ParseOptions(const char* options) {
  const std::string_view text = options ? std::string_view(options) : std::string_view();
  if (const std::size_t c = text.find("-c"); c != std::string_view::npos) optionContest_ = ContestForCode(text.substr(c + 2));
  return LogFile::ParseOptions(options);
}

int AdifFile::WriteHeader(LogHeader h) {
  header = std::move(h);
  headerNamesStation_ = ReadCall(FieldText(header.call)).Valid();
  out_.Clear();
  // The free text before the header's fields, then what ADIF 3 asks of a
  // header. SOURCE_DATE_EPOCH, when set, stands for the time of writing so
  // that a file can be made again byte for byte.
  const std::string_view program(kProgramName), version(kProgramVersion);
  out_.Append("ADIF log written by ").Append(program).Append(' ').Append(version).Append("\r\n");
  auto line = [&](std::string_view name, std::string_view text) {
    TextField(out_, name, text);
    out_.Append("\r\n");
  };
  line("adif_ver", "3.1.6");
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] >= '0' && epoch[0] <= '9')
    now = LeadingNumber(epoch);
  out_.Append("<created_timestamp:15>");
  AppendUtc(out_.str(), now, "%Y%m%d %H%M%S");
  out_.Append("\r\n");
  line("programid", program);
  line("programversion", version);
  if (header.adifFields.Empty() && header.cabrilloTags.Empty()) {
    headerPending_ = true;
  } else {
    // The log's own header fields as read. A field that ADIF does not allow
    // in a header (the station's call and contest that this program wrote
    // there before ADIF 3) keeps its value as APP_TARVUNE_<NAME>.
    std::string text;
    for (const FieldList::Field f : header.adifFields) {
      if (IsOwnHeaderField(f.name)) continue;
      // A name ADIF cannot carry would make its tag read back as another.
      if (!IsAdifFieldName(f.name)) {
        fieldReport.NotWritten(f.name);
        continue;
      }
      text.clear();
      if (IsHeaderField(f.name)) {
        AppendTag(text, f.name, f.type, f.value);
      } else {
        std::string name = "APP_TARVUNE_";
        for (char c : f.name) name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        AppendTag(text, name, f.type, f.value);
      }
      out_.Append(text).Append("\r\n");
    }
    // Every Cabrillo header tag, in order, as APP_TARVUNE_CAB_<TAG>: the
    // reader gives them back as the log's tags.
    for (const FieldList::Field f : header.cabrilloTags) {
      text.assign("APP_TARVUNE_CAB_").append(f.name);
      const std::size_t nameSize = text.size();
      std::string tag;
      AppendTag(tag, std::string_view(text.data(), nameSize), {}, f.value);
      out_.Append(tag).Append("\r\n");
    }
  }
  // The tags every record carries in ADIF's own fields, when it lacks them.
  tagFields_.Clear();
  for (const TagField& t : kTagFields) {
    const std::size_t first = header.cabrilloTags.Find(t.tag);
    if (first == FieldList::npos) continue;
    const std::string_view value = header.cabrilloTags.At(first).value;
    // One address line only, one operator only: ADIF's fields hold one.
    if (value.empty() || header.cabrilloTags.Find(t.tag, first + 1) != FieldList::npos) continue;
    if (t.tag == "OPERATORS" && value.find_first_of(" ,") != std::string_view::npos) continue;
    tagFields_.Add(t.field, value);
  }
  if (!headerPending_) FlushHeader(false);
  return 1;
}

void AdifFile::FlushHeader(bool values) {
  if (values) WriteHeaderValues();
  out_.Append("<eoh>\r\n");
  Write(out_.data(), static_cast<int>(out_.size()));
  headerPending_ = false;
}

int AdifFile::Close() {
  if (headerPending_) FlushHeader(true);
  return LogFile::Close();
}

namespace {

// Where the header's values go: its ADIF text, a field a line, or a list.
template <class Line>
struct AdifHeaderTextSink {
  Line& out;
  void Named(std::string_view name, std::string_view text) {
    TextField(out, name, text);
    out.Append("\r\n");
  }
};
struct AdifHeaderListSink {
  FieldList& fields;
  void Named(std::string_view name, std::string_view text) { fields.Add(name, text); }
};

}  // namespace

void AdifFile::WriteHeaderValues() {
  AdifHeaderTextSink<TextLine> sink{out_};
  HeaderValues(sink);
}

void AdifFile::HeaderFieldsOf(FieldList& fields) const {
  fields.Clear();
  std::string timestamp;
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && epoch[0] >= '0' && epoch[0] <= '9')
    now = LeadingNumber(epoch);
  AppendUtc(timestamp, now, "%Y%m%d %H%M%S");
  fields.Add("adif_ver", "3.1.6");
  fields.Add("created_timestamp", timestamp);
  fields.Add("programid", kProgramName);
  fields.Add("programversion", kProgramVersion);
  AdifHeaderListSink sink{fields};
  HeaderValues(sink);
}

template <class Sink>
void AdifFile::HeaderValues(Sink& sink) const {
  char digits[24];
  if (header.call[0] != '\0') sink.Named("APP_TARVUNE_CALL", FieldText(header.call));
  char contestName[40];
  const std::string_view contest = AdifContestName(header.contest, header.mode, 0, contestName);
  if (!contest.empty()) sink.Named("APP_TARVUNE_CONTEST_ID", contest);
  if (header.year[0] != '\0') sink.Named("APP_TARVUNE_YEAR", FieldText(header.year));
  if (header.category != 0 && !NameOf(kCategoryNames, header.category).empty())
    sink.Named("APP_TARVUNE_CATEGORY", NameOf(kCategoryNames, header.category));
  if (!NameOf(kPowerNames, header.power).empty()) sink.Named("APP_TARVUNE_POWER_CAT", NameOf(kPowerNames, header.power));
  if (!AdifModeForClassic(header.mode).mode.empty()) sink.Named("APP_TARVUNE_MODE", AdifModeForClassic(header.mode).mode);
  if (header.name[0] != '\0') sink.Named("APP_TARVUNE_NAME", FieldText(header.name));
  if (header.address[0] != '\0') {
    // Street, then "city, state zip" on a second line, as one value.
    std::string address(FieldText(header.address));
    address.append("\r\n").append(FieldText(header.city)).append(", ").append(FieldText(header.state));
    address.append(1, ' ').append(FieldText(header.zip));
    sink.Named("APP_TARVUNE_ADDRESS", address);
  }
  if (header.club[0] != '\0') sink.Named("APP_TARVUNE_CLUB", FieldText(header.club));
  if (header.zone != 0) sink.Named("APP_TARVUNE_ZONE", NumberText(digits, header.zone));
  if (header.grid[0] != '\0') sink.Named("APP_TARVUNE_GRIDSQUARE", FieldText(header.grid));
  const char ownPrecedence = static_cast<char>(header.ownPrecedence), ownCheck = static_cast<char>(header.ownCheck);
  if (header.contest == kSS) {
    if (header.ownPrecedence != 0) sink.Named("APP_TARVUNE_PREC", std::string_view(&ownPrecedence, 1));
    if (header.ownCheck != 0) sink.Named("APP_TARVUNE_CHECK", NumberText(digits, header.ownCheck));
    if (header.ownSection[0] != '\0') sink.Named("APP_TARVUNE_ARRL_SECT", FieldText(header.ownSection));
  } else if (header.contest == kFD) {
    if (header.ownPrecedence != 0) sink.Named("APP_TARVUNE_TX_COUNT", NumberText(digits, header.ownPrecedence));
    if (header.ownCheck != 0) sink.Named("APP_TARVUNE_CATEGORY", std::string_view(&ownCheck, 1));
    if (header.ownSection[0] != '\0') sink.Named("APP_TARVUNE_ARRL_SECT", FieldText(header.ownSection));
  }
}

namespace {

// Where the fields of a record that carries its own go. AdifRunSink
// writes their ADIF text: fields that stand in the record's text as they
// are written, one after another (a line of the log read), are copied as
// one run. AdifListSink adds them to a list as the ADIF reader gives them
// back from that text.
template <class Buffer, bool kMayHaveNamesNotWritten = false>
struct AdifRunSink {
  Buffer& out;
  // For each field, whether its name is one ADIF cannot carry (looked at
  // only for a record with such names).
  const uint8_t* notWritten = nullptr;
  const char* run = nullptr;
  std::size_t runSize = 0;
  void Flush() {
    if (runSize == 0) return;
    std::memcpy(out.Room(runSize), run, runSize);
    out.size += runSize;
    runSize = 0;
  }
  [[gnu::always_inline]] void Keep(const FieldList& fields, std::size_t i) {
    if (const std::string_view tag = fields.Tag(i); !tag.empty()) {
      if (run + runSize != tag.data()) {
        Flush();
        run = tag.data();
      }
      runSize += tag.size();
      return;
    }
    Flush();
    const FieldList::Field f = fields.At(i);
    AppendTag(out, f.name, f.type, f.value);
  }
  void Add(std::string_view name, std::string_view type, std::string_view value) {
    Flush();
    AppendTag(out, name, type, value);
  }
  // Add for a field after the run was flushed (the fields the record ends with).
  void Put(std::string_view name, std::string_view type, std::string_view value) { AppendTag(out, name, type, value); }
  bool Skips(std::size_t i) const { return kMayHaveNamesNotWritten && notWritten[i] != 0; }
};
struct AdifListSink {
  FieldList& fields;
  void Flush() {}
  void Keep(const FieldList& from, std::size_t i) {
    const FieldList::Field f = from.At(i);
    fields.Add(f.name, f.value, f.type);
  }
  void Add(std::string_view name, std::string_view type, std::string_view value) { fields.Add(name, value, type); }
  void Put(std::string_view name, std::string_view type, std::string_view value) { fields.Add(name, value, type); }
  // A log of fields holds every name: its writer says what it cannot.
  static constexpr bool Skips(std::size_t) { return false; }
};

}  // namespace

void AdifFile::CheckFieldNames(const FieldList& fields) {
  const std::size_t count = fields.Size();
  notWrittenNames_.assign(count, 0);
  anyNotWrittenName_ = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (IsAdifFieldName(fields.Name(i))) continue;
    notWrittenNames_[i] = 1;
    anyNotWrittenName_ = true;
  }
  checkedNames_.Remember(fields);
}

int AdifFile::WriteFieldRecord(const QsoRecord& q) {
  RecordBuffer& out = record_;
  out.size = 0;
  // The record's names are looked at once for each order of names.
  if (!checkedNames_.Same(q.fields)) CheckFieldNames(q.fields);
  if (anyNotWrittenName_) [[unlikely]] {
    NotWrittenRecordText(q);
  } else {
    AdifRunSink<RecordBuffer> sink{out};
    FieldRecordText(q, sink);
  }
  std::memcpy(out.Room(7), "<eor>\r\n", 7);
  out.size += 7;
  Write(out.data.get(), static_cast<int>(out.size));
  ++qsoCount;
  return 1;
}

[[gnu::noinline, gnu::cold]] void AdifFile::NotWrittenRecordText(const QsoRecord& q) {
  AdifRunSink<RecordBuffer, true> sink{record_, notWrittenNames_.data()};
  FieldRecordText(q, sink);
}

void AdifFile::FieldRecordFields(const QsoRecord& q, FieldList& fields) {
  AdifListSink sink{fields};
  FieldRecordText(q, sink);
}

template <class Sink>
void AdifFile::FieldRecordText(const QsoRecord& q, Sink& sink) {
  bool haveBand = false, haveFreq = false, haveSubmode = false, haveContest = false;
  std::string_view submode;  // the SUBMODE an old MODE value stands for
  const std::size_t count = q.fields.Size();
  for (std::size_t i = 0; i < count; ++i) {
    if (sink.Skips(i)) {
      fieldReport.NotWritten(q.fields.Name(i));
      continue;
    }
    switch (NamedField(q.fields.Name(i))) {
      case Named::kMode: {
        const FieldList::Field f = q.fields.At(i);
        // ADIF 3's import-only values: USB is SSB with SUBMODE USB, a mode
        // that is now a submode (PSK31, JT65A, FT4...) its mode with that
        // SUBMODE.
        if (!lastModeKnown_ || f.value != lastModeText_) {
          lastModeText_.assign(f.value);
          lastModeCode_ = AdifModeOf(f.value).Packed();
          lastModeKnown_ = true;
        }
        const AdifModeCode code = AdifModeCode::Unpack(lastModeCode_);
        if (code.submodeRow != 0) {
          sink.Add(f.name, f.type, AdifModeName(code));
          submode = AdifSubmodeName(code);
          continue;
        }
        break;
      }
      case Named::kBand: haveBand = true; break;
      case Named::kFreq: haveFreq = true; break;
      case Named::kSubmode: haveSubmode = true; break;
      case Named::kContestId: haveContest = true; break;
      case Named::kOther: break;
    }
    sink.Keep(q.fields, i);
  }
  sink.Flush();
  if (!submode.empty() && !haveSubmode) sink.Put("SUBMODE", {}, submode);
  // The band of a valid frequency (an invalid one has none).
  if (haveFreq && !haveBand && !(q.invalid & (kValueFrequency | kValueBand))) {
    const BandNumber band = BandForFrequency(q.frequency);
    if (band != 0 && band <= kBandCountAll && !kBandInfo[band].adifName.empty())
      sink.Put("BAND", {}, kBandInfo[band].adifName);
  }
  // The general-log codes (QSO, and DXPED of the CT logs) name no contest.
  if (!haveContest && optionContest_ != kNoContest && optionContest_ != kQSO && optionContest_ != kDXPED) {
    // The contest the run was given, for a record that names none.
    char buffer[40];
    const ModeNumber mode = header.mode != kNoMode ? header.mode : q.mode;
    // The month of a VHF contest's name, where the record's time is one.
    const int month = (q.invalid & (kValueDate | kValueTime)) ? 0 : BreakUtc(q.timeOn).month;
    const std::string_view name = AdifContestName(optionContest_, mode, month, buffer);
    if (!name.empty()) sink.Put("CONTEST_ID", {}, name);
  }
  for (const FieldList::Field t : tagFields_)
    if (!q.fields.Has(t.name)) sink.Put(t.name, {}, t.value);
}

template <class Sink>
void AdifFile::WriteContestFields(Sink& sink, const QsoRecord& q, const CountryEntry* country) {
  RecordFields<Sink> f{sink, q};
  const std::string_view exchange = FieldText(q.exchange);
  const std::string_view qth = FieldText(q.qth);
  const std::string_view name = FieldText(q.name);
  switch (header.contest) {
    case kSS:
      // The sent serial is the QSO's number where the log keeps none (not
      // where it gave one that is invalid).
      if (q.serialSent != 0 || !(q.invalid & kValueSerial))
        f.Number(kStx, q.serialSent != 0 ? q.serialSent : static_cast<long>(qsoCount) + 1);
      f.Number(kSrx, q.serialRcvd);
      f.Char(kPrecedence, q.precedence);
      // The check is two digits, "00" among them.
      if (q.HasCheck() && !f.Skip(kCheck)) {
        char digits[24];
        sink.Named("check", NumberText(digits, static_cast<long>(q.check), 2));  // "%02u"
      }
      f.Text(kArrlSect, FieldText(q.section));
      break;
    case kARRLDX:
    case kWAE:
    case kSAC: f.Exchange(kRxPwr, exchange); break;
    case kCQWW: f.Zone(kCqz, q.cqZone); break;
    case kWPX: f.Number(kSrx, q.serialRcvd); break;
    case kIARU:
      // A society's abbreviation where there is no zone: the exchange as
      // received, never a comment.
      if (q.ituZone != 0) f.Zone(kItuz, q.ituZone);
      else f.Text(kSrxString, exchange);
      break;
    case kARRL10: f.Exchange(q.ExchangeStartsWithDigit() ? kSrx : kState, exchange); break;
    case kARRL160:
      if (IsDesignator(country, {"W", "KH6", "KL7", "VE"})) f.Exchange(kArrlSect, exchange);
      else f.Text(kQth, !qth.empty() ? qth : exchange);
      break;
    case kCQ160:
      if (IsDesignator(country, {"W", "KH6", "KL7"})) f.Exchange(kState, exchange);
      else f.Text(kQth, exchange);
      break;
    case kFD: {
      // Transmitters and class as one value: "3A".
      char text[24];  // 8 at most are used
      std::size_t n = 0;
      if (q.precedence != 0 && q.precedence != ' ') n = static_cast<std::size_t>(FormatNumber(text, 7, q.precedence));
      if (q.check != 0 && q.check != ' ' && q.HasCheck()) text[n++] = static_cast<char>(q.check);
      f.Text(kClass, std::string_view(text, n));
      f.Text(kArrlSect, FieldText(q.section));
      break;
    }
    case kCQP:
      f.Number(kSrx, q.serialRcvd);
      f.Text(kQth, exchange);
      break;
    case kARDXDX:
      if (IsDesignator(country, {"W"})) f.Exchange(kState, exchange);
      else f.Text(kQth, exchange);
      break;
    case kVHFQSO:
    case kTOEC:
    case kSTEWP: f.Exchange(kGridsquare, exchange); break;
    case kDXPED:
      f.Text(kName, name);
      f.Text(kQth, exchange);
      break;
    case kAA: f.Number(kAge, q.age); break;
    case kNAQP:
      f.Text(kName, name);
      if (IsDesignator(country, {"W", "KL7", "KH6"})) f.Exchange(kState, exchange);
      else f.Text(kQth, exchange);
      break;
    case kGRIDLOC:
      f.Text(kName, name);
      f.Exchange(kGridsquare, exchange);
      break;
    case kYODX:
      f.Zone(kCqz, q.cqZone);
      f.Text(kQth, exchange);
      break;
    case kKCJ: f.Text(kQth, exchange); break;
    case kSPRINT:
    case kINTSPR:
      f.Number(kSrx, q.serialRcvd);
      f.Text(kName, name);
      f.Text(kQth, exchange);
      break;
    case kJADX: f.Text(kPrefecture, exchange); break;
    case kARCI:
      f.Number(kArciNum, q.arciNumber);
      f.Text(kQth, exchange);
      break;
    case kIOTA:
      f.Number(kSrx, q.serialRcvd);
      f.Text(kIota, exchange);
      break;
    case kHELV:
      f.Number(kSrx, q.serialRcvd);
      f.Text(kQth, qth);
      break;
    case kWAG:
    case kARI:
    case kRAC:
      f.Number(kSrx, q.serialRcvd);
      f.Text(kQth, qth);
      break;
    case k1010: f.Number(kTenTen, q.tenTenNumber); break;
    default: break;  // contests without a name
  }
  written_ = f.written;
}

// The general fields the record holds and the contest's fields did not
// write.
template <class Sink>
void AdifFile::WriteGeneralFields(Sink& sink, const QsoRecord& q) {
  RecordFields<Sink> f{sink, q, written_};
  if (header.contest == kQSO && q.contest >= 1 && q.contest <= kContestCount) {
    char buffer[40];
    f.Text(kContestIdField, AdifContestName(q.contest, q.mode, 0, buffer));
  }
  f.Number(kTxPwr, q.txPower);
  f.Text(kName, FieldText(q.name));
  f.Text(kQth, FieldText(q.qth));
  f.Text(kState, FieldText(q.state));
  f.Zone(kCqz, q.cqZone);
  f.Zone(kItuz, q.ituZone);
  f.Char(kQslSent, static_cast<uint8_t>(q.qslSent));
  f.Char(kQslRcvd, static_cast<uint8_t>(q.qslRcvd));
  if (header.contest == kQSO) f.Text(kComment, FieldText(q.exchange));
  written_ = f.written;
}

int AdifFile::WriteQso(const QsoRecord& q) {
  if (headerPending_) FlushHeader(q.fields.Empty());
  if (!q.fields.Empty()) return WriteFieldRecord(q);
  // A record of the older formats whose call, date, time or band is invalid
  // has nothing to write them from.
  if (q.RecordValueInvalid()) return 0;
  AdifRecordText out;
  AdifTextSink sink{out};
  AdifPlacedSink placed{out};
  MakeRecordFields(q, sink, placed);
  out.Append("<eor>\r\n");
  if (out.cut()) return 0;
  Write(out.data(), static_cast<int>(out.size()));
  ++qsoCount;
  return 1;
}

void AdifFile::PrepareFields() {
  // What Open gives an output: the area file of the working directory.
  areaFile = LoadAreaTable("stsec.dat");
}

bool AdifFile::RecordFieldsOf(const QsoRecord& q, FieldList& fields) {
  fields.Clear();
  if (!q.fields.Empty()) {
    FieldRecordFields(q, fields);
    ++qsoCount;
    return true;
  }
  if (q.RecordValueInvalid()) return false;
  // (Every value of a record fits the ADI writer's text, which refuses a
  // record cut short: none is.)
  AdifFieldSink sink{fields};
  MakeRecordFields(q, sink, sink);
  ++qsoCount;
  return true;
}

template <class Sink, class Placed>
void AdifFile::MakeRecordFields(const QsoRecord& q, Sink& sink, Placed& placed) {
  const ContestId contest = header.contest;
  const std::string_view call = FieldText(q.call);
  RecordFields<Sink> f{sink, q};

  // Line 1: call, date and time, and the call used on the air.
  sink.Field(kCall, call);
  // "%Y%m%d" and "%H%M%S": the record's times lie in the years 1970 to 2106.
  // The date's text is made once a day (the records of a log come in time order).
  if (const uint32_t day = q.timeOn / 86400; day != dateDay_) {
    const UtcTime on = BreakUtc(q.timeOn);
    const int parts[4] = {on.year / 100, on.year % 100, on.month, on.day};
    for (int i = 0; i < 4; ++i) std::memcpy(dateText_ + 2 * i, &kTwoDigits[2 * parts[i]], 2);
    dateDay_ = day;
  }
  sink.Date(std::string_view(dateText_, sizeof dateText_));
  sink.Time(false, q.timeOn % 86400);
  if (q.timeOff != 0) sink.Time(true, q.timeOff % 86400);
  // The call used on the air: the record's, else the log's where the log
  // names its station (a header call that is a call: the text logs say
  // NOCALL for none).
  if (q.stationCall[0] != '\0') f.Text(kStationCallsign, FieldText(q.stationCall));
  else if (headerNamesStation_) f.Text(kStationCallsign, FieldText(header.call));
  sink.LineEnd();

  // Line 2: band, frequency, mode and signal reports.
  if (q.band <= kBandCountAll && !kBandInfo[q.band].adifName.empty()) f.Text(kBand, kBandInfo[q.band].adifName);
  else if (q.band >= 27 && q.band <= 29) f.Text(kAppBand, q.band == 27 ? "SAT" : q.band == 28 ? "PACK" : "NOV");
  if (q.frequency != 0) {
    // "%u.%03u" of the megahertz and the thousandths, "%u.%04u" where the
    // frequency has a digit of 100 Hz.
    char mhz[32];
    int n = FormatNumber(mhz, sizeof mhz, static_cast<long>(q.frequency / 10000));
    mhz[n++] = '.';
    const uint32_t fraction = q.frequency % 10000;
    if (fraction % 10 == 0)
      n += FormatNumber(mhz + n, sizeof mhz - static_cast<std::size_t>(n), static_cast<long>(fraction / 10), 3);
    else
      n += FormatNumber(mhz + n, sizeof mhz - static_cast<std::size_t>(n), static_cast<long>(fraction), 4);
    f.Text(kFreq, std::string_view(mhz, static_cast<std::size_t>(n)));
  }
  if (q.modeName[0] != '\0') {
    f.Text(kMode, FieldText(q.modeName));
    f.Text(kSubmode, FieldText(q.submode));
  } else {
    const AdifModePair mode = AdifModeForClassic(q.mode);
    f.Text(kMode, mode.mode);
    f.Text(kSubmode, q.submode[0] != '\0' ? FieldText(q.submode) : mode.submode);
  }
  if (contest != kSS && contest != kFD && contest != kGRIDLOC) {
    f.Number(kRstSent, q.rstSent);
    f.Number(kRstRcvd, q.rstRcvd);
  }
  sink.LineEnd();

  // Line 3: the contest's exchange and the general fields.
  const std::size_t line3 = sink.Mark();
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
  written_ = f.written;
  if (contest != kQSO) {
    const ModeNumber mode = header.mode != kNoMode ? header.mode : q.mode;
    if (contest == kVHFQSO) {
      char buffer[40];
      sink.Named("contest_id", AdifContestName(contest, mode, BreakUtc(q.timeOn).month, buffer));
    } else if (contest >= 1 && contest <= kContestCount && mode <= kModeCount) {
      if (!contestNameKnown_[mode]) {
        char buffer[40];
        const std::string_view name = AdifContestName(contest, mode, 0, buffer);
        std::memcpy(contestNames_[mode], name.data(), name.size());
        contestNameSize_[mode] = name.size();
        contestNameKnown_[mode] = true;
      }
      sink.Field(kContestIdField, std::string_view(contestNames_[mode], contestNameSize_[mode]));
    }
    written_ |= uint64_t{1} << kContestIdField;
    WriteContestFields(sink, q, country);
  }
  // Sweepstakes, ARRL 160 and Field Day: the state on a line of its own,
  // the record's, else the one its section names for a station in the USA.
  const bool stateLine = contest == kSS || contest == kARRL160 || contest == kFD;
  if (stateLine) written_ |= uint64_t{1} << kState;
  WriteGeneralFields(placed, q);
  if (stateLine) {
    std::string_view state = FieldText(q.state);
    if (state.empty() && areaFile && IsDesignator(country, {"W", "KL7", "KH6"})) {
      const std::string_view key = contest == kARRL160 ? FieldText(q.exchange) : FieldText(q.section);
      if (const char* area = areaFile->Find(key)) state = area;
    }
    if (!state.empty()) {
      sink.LineEnd();
      sink.Named("state", state);
    }
  }
  sink.LineEndAfter(line3);
}

}  // namespace tarvune
