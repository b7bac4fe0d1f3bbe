/*
 * Writes contest QSOs as a fixed-width dBase III table whose columns depend on the contest, and
 * reports the values those columns could not hold. WriteHeader turns the contest and the options
 * into a column list; AddField writes each descriptor and registers which record fields the column
 * keeps. WriteQso walks the same list to fill one record buffer, with at_ as the shared write
 * position. A value that does not fit goes through Lose or NameChanged to the field report, which
 * depends on the places registered earlier. The calls must run Open, WriteHeader, WriteQso for
 * each QSO, then Close, because only Close puts the final lengths and record count into the table
 * header.
 */
#include "formats/table/db_file.h"

#include <chrono>
#include <cstring>
#include <span>
#include <string_view>

#include "logfile/binary.h"
#include "logfile/calendar.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

using Content = DbFile::Content;
using Field = DbFile::Field;

constexpr uint8_t kVersion = 3;
constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;

// Band text (the table's band field holds five characters), length in
// metres (0 for the bands without one) and frequency in MHz, indexed by
// BandNumber.
struct Band {
  std::string_view text;
  double metres;
  double mhz;
};
// The position in this array is the band number, so entries cannot be reordered or dropped. Its
// size is also the limit WriteQso checks: a band number of 31 or more is refused.
constexpr std::array<Band, 31> kBands{{
    {"", 0, 0},           {"160M", 160, 1.8},         {"80M", 80, 3.5},           {"40M", 40, 7.0},
    {"30M", 30, 10.0},    {"20M", 20, 14.0},          {"17M", 17, 18.0},          {"15M", 15, 21.0},
    {"12M", 12, 24.0},    {"10M", 10, 28.0},          {"6M", 6, 50.0},            {"??M", 4, 76.0},
    {"2M", 2, 144.0},     {"1.5CM", 1.5, 222.0},      {"70CM", 0.7, 430.0},       {"902", 0.33, 902.0},
    {"1GHZ", 0.23, 1296}, {"2GHZ", 0.13, 2304},       {"3GHZ", 0.09, 3300},       {"5GHZ", 0.05, 5600},
    {"10GHZ", 0.03, 10000}, {"24GHZ", 0.02, 24000},   {"47GHZ", 0.0125, 47000},   {"76GHZ", 0.004, 76000},
    {"119GH", 0.002, 119000}, {"142GH", 0.002, 142000}, {"241GH", 0.001, 241000}, {"SAT", 0, 0},
    {"PACK", 0, 0},       {"NOV", 0, 0},              {"LIGHT", 0, 0},
}};

// A number past the table falls back to entry 0, with empty text and no length, so the result can
// be used without a check.
const Band& BandOf(BandNumber b) { return kBands[b < kBands.size() ? b : 0]; }

// Mode text, indexed by ModeNumber, in the five characters of the mode
// field (packet is "PACKE"); PACTOR and GTOR have none (refused).
constexpr std::array<std::string_view, 8> kModes{"", "CW", "SSB", "RTTY", "AM", "FM", "AMTOR", "PACKE"};

// A number past the table gives empty text, the same as a missing mode. WriteQso uses that to
// refuse any nonzero mode without a text.
std::string_view ModeText(ModeNumber m) { return m < kModes.size() ? kModes[m] : ""; }

constexpr Field kRstSent{"rst_sent", 'C', 3, 0, Content::kRstSent};
constexpr Field kRstRcvd{"rst_rcvd", 'C', 3, 0, Content::kRstRcvd};

// The contest's own fields.
constexpr Field kSsFields[] = {{"SERIAL", 'N', 4, 0, Content::kSerial},
                               {"PREC", 'C', 1, 0, Content::kPrecedence},
                               {"CHECK", 'N', 2, 0, Content::kCheck},
                               {"SECTION", 'C', 4, 0, Content::kSection}};
constexpr Field kArrlDxFields[] = {kRstSent, kRstRcvd, {"rx_pwr", 'C', 8, 0, Content::kExchange}};
constexpr Field kCqwwFields[] = {kRstSent, kRstRcvd, {"cqz", 'N', 2, 0, Content::kCqZone}};
// The column is titled cqz as for CQWW, but it is filled from the digits of the exchange text, not
// from the record's cqZone.
constexpr Field kDxpedFields[] = {kRstSent, kRstRcvd, {"cqz", 'N', 2, 0, Content::kExchangeNumber}};
constexpr Field kWpxFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 5, 0, Content::kSerial}};
constexpr Field kIaruFields[] = {kRstSent, kRstRcvd, {"ituz", 'N', 2, 0, Content::kItuZone},
                                 {"HQ_STATION", 'C', 6, 0, Content::kHqStation}};
constexpr Field kQthFields[] = {kRstSent, kRstRcvd, {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kFdFields[] = {{"TX_COUNT", 'N', 2, 0, Content::kTransmitters},
                               {"CATEGORY", 'C', 1, 0, Content::kFdClass},
                               {"SECTION", 'C', 4, 0, Content::kSection}};
constexpr Field kCqpFields[] = {{"SERIAL", 'N', 4, 0, Content::kSerial}, {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kVhfFields[] = {{"gridsquare", 'C', 8, 0, Content::kGrid}};
constexpr Field kAaFields[] = {kRstSent, kRstRcvd, {"AGE", 'N', 3, 0, Content::kAge}};
constexpr Field kNaqpFields[] = {{"name", 'C', 10, 0, Content::kName}, {"STATE", 'C', 5, 0, Content::kExchange}};
constexpr Field kGridLocFields[] = {{"name", 'C', 10, 0, Content::kName},
                                    {"gridsquare", 'C', 5, 0, Content::kGrid}};
// The reports are declared 'N' here and 'C' elsewhere, yet their bytes come out the same, since
// WriteContent goes by the content value and not by the type. The zone is the variant without a
// leading zero.
constexpr Field kYodxFields[] = {{"rst_sent", 'N', 3, 0, Content::kRstSent},
                                 {"rst_rcvd", 'N', 3, 0, Content::kRstRcvd},
                                 {"cqz", 'N', 2, 0, Content::kCqZoneBlank},
                                 {"COUNTY", 'C', 2, 0, Content::kExchange}};
constexpr Field kTenTenFields[] = {{"name", 'C', 10, 0, Content::kName},
                                   {"10-X", 'N', 5, 0, Content::kTenTen},
                                   {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kSprintFields[] = {{"SERIAL", 'N', 4, 0, Content::kSerial},
                                   {"name", 'C', 10, 0, Content::kName},
                                   {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kSacFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 4, 0, Content::kSerialOrExchange}};
constexpr Field kGridFields[] = {kRstSent, kRstRcvd, {"gridsquare", 'C', 5, 0, Content::kGrid}};
constexpr Field kJadxFields[] = {kRstSent, kRstRcvd, {"PREF", 'N', 2, 0, Content::kExchangeNumber}};
constexpr Field kArciFields[] = {kRstSent, kRstRcvd, {"PWR_MEM", 'N', 5, 0, Content::kArci},
                                 {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kIotaFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 4, 0, Content::kSerial},
                                 {"IOTA", 'C', 6, 0, Content::kExchange}};
constexpr Field kSerialQthFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 4, 0, Content::kSerial},
                                      {"QTH", 'C', 5, 0, Content::kQth}};
// Contest 0, the QSO log and every contest without fields of its own.
constexpr Field kGenericFields[] = {kRstSent, kRstRcvd, {"INFO", 'C', 8, 0, Content::kExchange}};

// The spans refer to constant arrays of static lifetime, so the result stays valid. A contest that
// gets a list of its own needs a case here, or it falls through to the generic fields.
std::span<const Field> ContestFields(ContestId id) {
  switch (id) {
    case kSS: return kSsFields;
    case kARRLDX: return kArrlDxFields;
    case kCQWW: return kCqwwFields;
    case kDXPED: return kDxpedFields;
    case kWPX: return kWpxFields;
    case kIARU: return kIaruFields;
    case kARRL160: case kCQ160: case kKCJ: return kQthFields;
    case kFD: return kFdFields;
    case kCQP: return kCqpFields;
    case kVHFQSO: return kVhfFields;
    case kAA: return kAaFields;
    case kNAQP: return kNaqpFields;
    case kGRIDLOC: return kGridLocFields;
    case kYODX: return kYodxFields;
    case k1010: return kTenTenFields;
    case kSPRINT: case kINTSPR: return kSprintFields;
    case kSAC: return kSacFields;
    case kTOEC: case kSTEWP: return kGridFields;
    case kJADX: return kJadxFields;
    case kARCI: return kArciFields;
    case kIOTA: return kIotaFields;
    case kHELV: case kWAG: case kARI: case kRAC: return kSerialQthFields;
    default: return kGenericFields;  // QSO, ARRL10, ARDXDX, WAE, 0
  }
}

template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  // The view points into the record's own array and copies nothing, so it must not outlive the
  // record.
  return {field, FieldLength(field, N)};
}

bool AllDigits(std::string_view text) {
  // Empty text is not a number. IaruExchangeOf relies on this: an empty exchange ends up as an
  // empty society, not as a lost zone.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The caller must have checked that the text is all digits and short enough for a long; neither is
// tested here.
long DigitsValue(std::string_view digits) {
  long value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// Whether the loss report's check of a place counts a field of this text,
// the typed value being this: the checks that compare a field with the
// typed value count one that differs (as changed). Zones, ages and checks
// are counts, compared as numbers ("05" is 5); other numbers, calls and
// names as text; a mode's none differs from any mode.
bool CheckCounts(FieldCheck check, std::string_view text, std::string_view typed) {
  using enum FieldCheck;
  // True means that the report's own comparison already sees a difference, so naming the field
  // again would count it twice. The limit of nine digits keeps the field's value within a 32-bit
  // long; a longer text counts as different.
  switch (check) {
    case kCqZone: case kItuZone: case kAge: case kCheck:
      return !(AllDigits(text) && text.size() <= 9 && AllDigits(typed) && DigitsValue(text) == DigitsValue(typed));
    case kCall: case kName: case kRstSent: case kRstRcvd: case kSerialSent: case kSerialRcvd: case kTenTen:
    case kArci: case kMode:
      return !SameBytes(text, typed);
    default: return false;
  }
}

}  // namespace

bool SpaceIsNone(const QsoRecord& q, uint8_t value, std::string_view name) {
  // Example: a count of 32 stays 32 when the record has a CLASS field, and is none when the record
  // has other fields but no CLASS.
  return value == ' ' && !q.fields.Empty() && q.fields.Find(name) == FieldList::npos;
}

void NameUnwritten(FieldReport& report, const FieldPlaces& places, const QsoRecord& q, std::string_view name,
                   std::string_view typed) {
  if (!q.fields.Empty()) {
    const int place = places.Find(name);
    const std::size_t at = q.fields.Find(name);
    if (place < 0 || at == FieldList::npos) return;
    // Example: a CQZ field "99" that the reader turned into 0 differs from the typed "0" and is
    // already counted as changed, so nothing is added. A serial field "12345" too wide for its
    // column equals the typed value, so no comparison would show the loss and it is named below.
    if (CheckCounts(places.CheckAt(place), q.fields.ValueAt(at), typed)) return;
  }
  report.NotWritten(name);
}

void NameChanged(FieldReport& report, const FieldPlaces& places, const QsoRecord& q, std::string_view name) {
  if (!q.fields.Empty() && (!places.Has(name) || q.fields.Find(name) == FieldList::npos)) return;
  report.Changed(name);
}

void NameInvalidValues(FieldReport& report, const FieldPlaces& places, const QsoRecord& q) {
  struct Kind {
    uint32_t bit;
    std::string_view name;
    std::string_view none;  // the typed value's text when it is none
  };
  // The none text must match what the record holds for a missing value, because NameUnwritten
  // compares it with the field's text. One bit serves both TEN_TEN and ARCI_NUM; the test for a
  // place picks the one this table has a column for.
  static constexpr Kind kKinds[] = {
      {kValueCqZone, "CQZ", "0"},        {kValueItuZone, "ITUZ", "0"},      {kValueSerial, "SRX", "0"},
      {kValueFrequency, "FREQ", ""},     {kValueMode, "MODE", ""},          {kValueSection, "ARRL_SECT", ""},
      {kValueState, "STATE", ""},        {kValuePrecedence, "PRECEDENCE", ""}, {kValueGrid, "GRIDSQUARE", ""},
      {kValueName, "NAME", ""},          {kValuePower, "RX_PWR", ""},       {kValueAge, "AGE", "0"},
      {kValueCheck, "CHECK", "255"},  // kNoCheck
      {kValueNumber, "TEN_TEN", "0"},    {kValueNumber, "ARCI_NUM", "0"},
      {kValueTimeOff, "TIME_OFF", ""},
  };
  for (const Kind& k : kKinds)
    if ((q.invalid & k.bit) && places.Has(k.name)) NameUnwritten(report, places, q, k.name, k.none);
  // One bit covers both reports, so the value 0 tells which of them was the invalid one.
  if (q.invalid & kValueReport) {
    if (q.rstRcvd == 0 && places.Has("RST_RCVD")) NameUnwritten(report, places, q, "RST_RCVD", "0");
    if (q.rstSent == 0 && places.Has("RST_SENT")) NameUnwritten(report, places, q, "RST_SENT", "0");
  }
}

bool ExchangeTextField(std::string_view name) {
  static constexpr std::string_view kHeldApart[] = {"RST_RCVD", "SRX",     "CQZ",      "ITUZ",
                                                    "AGE",      "TEN_TEN", "ARCI_NUM", "NAME"};
  for (std::string_view apart : kHeldApart)
    if (FieldList::SameName(apart, name)) return false;
  return true;
}

bool StateIsExchange(ContestId contest) {
  for (std::string_view name : ExchangeFieldNames(contest))
    if (name == "STATE") return true;
  return false;
}

// The state is used only when the exchange is empty, so a received exchange always wins. The view
// points into q.
std::string_view ReceivedExchange(const QsoRecord& q, bool stateIsExchange) {
  const std::string_view exchange = Text(q.exchange);
  return exchange.empty() && stateIsExchange ? Text(q.state) : exchange;
}

std::string_view ExchangeFieldName(const QsoRecord& q, ContestId contest, std::string_view exchange) {
  std::string_view first;
  // The contest's own names are tried first, so if STATE and a comment both hold "OH", STATE is
  // returned where the contest uses it. The first text name is remembered on the way as the
  // fallback for an exchange that matches no field.
  for (std::string_view name : ExchangeFieldNames(contest)) {
    if (!ExchangeTextField(name)) continue;
    if (first.empty()) first = name;
    if (!exchange.empty() && !q.fields.Empty() && SameBytes(q.fields.Value(name), exchange)) return name;
  }
  if (!exchange.empty())
    for (const FieldList::Field f : q.fields)
      if (SameBytes(f.value, exchange)) return f.name;
  return first.empty() ? std::string_view("SRX_STRING") : first;
}

IaruExchange IaruExchangeOf(const QsoRecord& q) {
  IaruExchange x;
  // A zone the reader found invalid counts as missing, which lets the digits of the exchange
  // supply it.
  if (!(q.invalid & kValueItuZone)) x.zone = q.ituZone;
  const std::string_view received = q.fields.Empty() ? Text(q.exchange) : q.fields.Value("SRX_STRING");
  // Anything but pure digits is taken as the society. Empty text lands here too and gives neither
  // a society nor a loss.
  if (!AllDigits(received)) {
    x.society = received;
    return x;
  }
  // Digits: the zone itself where the record has none apart (or the same
  // one again, as the older logs give it: known at once); a zone that is
  // none of ITU's, or a second one, is lost.
  if (x.zone != 0 && received.size() <= 2 && DigitsValue(received) == x.zone) {
    x.zoneText = received;
    return x;
  }
  // Example: without a zone of its own, a record with "28" gets zone 28. With zone 8 already set,
  // "28" goes to lost and the zone stays 8, so the column keeps the record's value and the other
  // one is reported.
  const Reading<uint8_t> zone = ReadItuZone(received);
  if (zone.Valid() && (x.zone == 0 || x.zone == zone.value)) {
    x.zone = zone.value;
    x.zoneText = received;
  } else {
    x.lost = received;
  }
  return x;
}

int DbFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  // The count restarts for each file, and with it the QSO_NUM column, which is derived from it.
  qsoCount = 0;
  return 1;
}

namespace {

// Mode number -> the ADIF mode the table's mode text stands for.
constexpr std::string_view kAdifModes[] = {"", "CW", "SSB", "RTTY", "AM", "FM", "TOR", "PKT"};

// The texts of the contest's exchange, which an exchange column keeps.
void AddExchangePlaces(FieldPlaces& places, ContestId contest) {
  // The names held apart, such as SRX or CQZ, are skipped: they have a place only if a column of
  // their own adds it.
  for (std::string_view name : ExchangeFieldNames(contest))
    if (ExchangeTextField(name)) places.Add(name);
}

// The record fields a column of the table keeps.
void AddPlaces(FieldPlaces& places, DbFile::Content content, ContestId contest) {
  using C = DbFile::Content;
  // What is added here decides how a loss is reported: NameUnwritten and NameChanged skip a field
  // of the record that has no place. A new content value therefore needs a case here as well as in
  // WriteContent.
  switch (content) {
    case C::kCall: places.Add("CALL"); break;
    // The running number is made from qsoCount and not taken from the record, so no record field
    // has its place here.
    case C::kQsoNumber: break;
    case C::kDate: places.Add("QSO_DATE"); break;
    case C::kTimeOn: places.Add("TIME_ON"); break;
    case C::kTimeOff: places.Add("TIME_OFF"); break;
    case C::kBandText: case C::kBandMetres: places.Add("BAND"); break;
    case C::kFrequency: places.Add("FREQ"); break;
    case C::kMode: places.Add("MODE"); break;
    case C::kRstSent: places.Add("RST_SENT"); break;
    case C::kRstRcvd: places.Add("RST_RCVD"); break;
    // These columns take the exchange text whichever field it came from, so all text names of the
    // contest's exchange get a place.
    case C::kExchange: case C::kHqStation: case C::kExchangeNumber: case C::kGrid:
      AddExchangePlaces(places, contest);
      break;
    case C::kName: places.Add("NAME"); break;
    case C::kSection: places.Add("ARRL_SECT"); break;
    case C::kQth: places.Add("QTH"); break;
    case C::kSerial: places.Add("SRX"); break;
    case C::kSerialOrExchange:
      places.Add("SRX");
      AddExchangePlaces(places, contest);
      break;
    case C::kPrecedence: places.Add("PRECEDENCE"); break;
    // One CLASS field feeds two columns, the count of transmitters and the class letter.
    case C::kFdClass: case C::kTransmitters: places.Add("CLASS"); break;
    case C::kCheck: places.Add("CHECK"); break;
    case C::kCqZone: case C::kCqZoneBlank: places.Add("CQZ"); break;
    case C::kItuZone: places.Add("ITUZ"); break;
    case C::kTenTen: places.Add("TEN_TEN"); break;
    case C::kArci: places.Add("ARCI_NUM"); break;
    case C::kAge: places.Add("AGE"); break;
  }
}

}  // namespace

// Appends one column: its places, its descriptor in the file and its entry in the list WriteQso
// follows. It needs header.contest and the started table header, so WriteHeader sets both first.
void DbFile::AddField(const Field& field) {
  AddPlaces(fieldPlaces, field.content, header.contest);
  uint8_t d[kDescriptorSize] = {};
  PutText(d, 11, field.name);
  d[11] = static_cast<uint8_t>(field.type);
  d[16] = field.length;
  d[17] = field.decimals;
  // Offset 8 holds the length of the whole header and offset 10 the length of a record. Only the
  // copy in memory grows here; the file gets the sums when Close writes the header again.
  PutU16(tableHeader.data() + 8, GetU16(tableHeader.data() + 8) + kDescriptorSize);
  PutU16(tableHeader.data() + 10, GetU16(tableHeader.data() + 10) + field.length);
  // The longest list WriteHeader can build has 11 columns, so the 16 entries suffice. A column
  // past the limit would still get its descriptor and its width, but its data would stay blank.
  if (fieldCount_ < kMaxFields) fields_[fieldCount_++] = field;
  Write(d, kDescriptorSize);
}

// Writes the table header, the descriptors and the end byte in file order. The options
// (extraFields, approachTime, numericBand) are read here, so they must be set before this call; a
// later change does not alter the columns.
int DbFile::WriteHeader(LogHeader h) {
  header = h;

  tableHeader.fill(0);
  tableHeader[0] = kVersion;
  // Date of the last update: today, as UTC.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date{today};
  // The year is stored as an offset from 1900, so 2024 becomes 124.
  tableHeader[1] = static_cast<uint8_t>(static_cast<int>(date.year()) - 1900);
  tableHeader[2] = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
  tableHeader[3] = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
  PutU32(tableHeader.data() + 4, 0);
  // The extra byte is the 0x0D after the descriptors. Eight columns give 33 + 8 * 32 = 289, the
  // offset of the first record.
  PutU16(tableHeader.data() + 8, kTableHeaderSize + 1);
  // A record starts with its one-byte deletion mark. The generic columns without options add 16 +
  // 8 + 8 + 5 + 5 + 3 + 3 + 8 = 56, for a record of 57 bytes.
  PutU16(tableHeader.data() + 10, 1);
  Write(tableHeader.data(), kTableHeaderSize);

  fieldCount_ = 0;
  stateIsExchange_ = StateIsExchange(header.contest);
  // This must come before the first AddField, which adds places; otherwise those of an earlier
  // header would remain.
  fieldPlaces.Clear();
  writtenModes = kAdifModes;
  frequencyDecimals = 3;
  AddField({"call", 'C', kCallWidth, 0, Content::kCall});
  if (extraFields & kExtraQsoNumber) AddField({"QSO_NUM", 'N', 6, 0, Content::kQsoNumber});
  AddField({"qso_date", 'D', 8, 0, Content::kDate});
  AddField({approachTime ? "TIME_ONTM9" : "time_on", 'C', 8, 0, Content::kTimeOn});
  if (header.contest == kQSO) AddField({approachTime ? "TIME_OFFTM9" : "time_off", 'C', 8, 0, Content::kTimeOff});
  if (numericBand) AddField({"band", 'N', 6, 3, Content::kBandMetres});
  else AddField({"band", 'C', 5, 0, Content::kBandText});
  if (extraFields & kExtraFrequency) AddField({"freq", 'N', 9, 3, Content::kFrequency});
  AddField({"mode", 'C', 5, 0, Content::kMode});
  for (const Field& field : ContestFields(header.contest)) AddField(field);

  const uint8_t end = kHeaderEnd;
  Write(&end, 1);
  // The length is final only after the last AddField. WriteQso sizes its buffer from it.
  recordLength_ = GetU16(tableHeader.data() + 10);
  record_.reserve(recordLength_);
  return 1;
}

bool DbFile::WriteField(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  const bool fits = text.size() <= w;
  // The test for empty text keeps a null view pointer away from memcpy, which does not permit one
  // even for zero bytes.
  if (fits && !text.empty()) std::memcpy(record_.data() + at_, text.data(), text.size());
  // The position moves on by the full width whether or not the text fitted, so the next column
  // starts where its descriptor says.
  at_ += w;
  return fits;
}

bool DbFile::WriteNumber(long value, int width, bool zeroPad) {
  // "%0*ld" or "%*ld", without the formatter: a number goes into every record.
  char digits[24];
  // Without zero padding the minimum width is 0 and the blanks already in the record do the
  // padding: 47 in four places is copied at offset 2. With padding, 5 in two places becomes "05".
  const int d = FormatNumber(digits, sizeof digits, value, zeroPad ? width : 0);
  const bool fits = d <= width;
  if (fits) std::memcpy(record_.data() + at_ + (width - d), digits, static_cast<std::size_t>(d));
  at_ += static_cast<std::size_t>(width);
  return fits;
}

void DbFile::WriteValue(const QsoRecord& q, long value, int width, std::string_view name, bool zeroPad) {
  if (WriteNumber(value, width, zeroPad)) return;
  char typed[24];
  // The number is formatted again without padding, as the typed value the field's text is compared
  // with.
  Lose(q, name, {typed, static_cast<std::size_t>(FormatNumber(typed, sizeof typed, value))});
}

void DbFile::WriteCount(const QsoRecord& q, long value, int width, std::string_view name, bool zeroPad) {
  if (value == 0) WriteBlank(width);
  else WriteValue(q, value, width, name, zeroPad);
}

// An empty exchange leaves the column blank and is not reported, since nothing was received.
void DbFile::WriteExchangeNumber(const QsoRecord& q, int width, std::string_view name) {
  const std::string_view exchange = ReceivedExchange(q, stateIsExchange_);
  if (exchange.empty()) {
    WriteBlank(width);
  } else if (AllDigits(exchange) && exchange.size() <= static_cast<std::size_t>(width)) {
    // The digits are copied as text and never converted, so leading zeros survive. In two places
    // "5" is stored with a blank before it and "05" as it is, while "100" leaves the column blank
    // and is named.
    std::memcpy(record_.data() + at_ + (static_cast<std::size_t>(width) - exchange.size()), exchange.data(),
                exchange.size());
    at_ += static_cast<std::size_t>(width);
  } else {
    WriteBlank(width);
    Lose(q, name.empty() ? ExchangeFieldName(q, header.contest, exchange) : name, exchange);
  }
}

// Each case must move at_ forward by exactly the field's width, once; otherwise all later columns
// of the record shift. WriteField, WriteNumber and WriteBlank each do that, so a branch calls just
// one of them.
void DbFile::WriteContent(const Field& field, const QsoRecord& q) {
  const int width = field.length;
  char text[32];
  switch (field.content) {
    case Content::kCall: WriteField(Text(q.call), width); break;  // wider calls are refused
    // qsoCount goes up only after the record is written, hence the + 1. A refused record uses up
    // no number.
    case Content::kQsoNumber: WriteNumber(static_cast<long>(qsoCount) + 1, width); break;
    case Content::kDate: {
      const UtcTime t = BreakUtc(q.timeOn);
      // "%04d%02d%02d"
      int n = FormatNumber(text, sizeof text, t.year, 4);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), t.month, 2);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), t.day, 2);
      WriteField({text, static_cast<std::size_t>(n)}, width);
      break;
    }
    case Content::kTimeOn:
    case Content::kTimeOff: {
      // Both times share the format: 09:05:30 becomes "09053000", eight characters ending in two
      // fixed zeros.
      const uint32_t time = field.content == Content::kTimeOn ? q.timeOn : q.timeOff;
      // A log without an end time has none (and the value 0 is none, not midnight).
      if (field.content == Content::kTimeOff && time == 0) {
        WriteBlank(width);
        break;
      }
      const UtcTime t = BreakUtc(time);
      // "%02d%02d%02d00"
      int n = FormatNumber(text, sizeof text, t.hour, 2);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), t.minute, 2);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), t.second, 2);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), 0, 2);
      WriteField({text, static_cast<std::size_t>(n)}, width);
      break;
    }
    case Content::kBandText: WriteField(BandOf(q.band).text, width); break;
    case Content::kBandMetres: {
      const double metres = BandOf(q.band).metres;
      if (metres == 0) {
        // No length: an unknown band, or one that is no length (SAT, PACK, NOV, LIGHT).
        WriteBlank(width);
        // Band 0 is a record without a band and loses nothing. SAT and the like are real values
        // that a length cannot express, so they are named.
        if (q.band != 0) Lose(q, "BAND", "");
        break;
      }
      // Three decimals where they fit, two for 100 m and more (160.00):
      // the lengths have no more.
      int n = FormatTo(text, sizeof text, "%6.3f", metres);
      if (n > width) n = FormatTo(text, sizeof text, "%6.2f", metres);
      WriteField({text, static_cast<std::size_t>(n)}, width);
      break;
    }
    case Content::kFrequency: {
      // No frequency is none: the band's edge is no frequency of the QSO.
      if (q.frequency == 0) {
        WriteBlank(width);
        break;
      }
      // The frequency counts units of 100 Hz: 140253 is 14 MHz and 25 kHz, written as 14.025. The
      // remaining 300 Hz are cut off, not rounded.
      const unsigned mhz = q.frequency / 10000, khz = q.frequency % 10000 / 10;
      // kHz, three decimals; from 100 GHz on the field holds two.
      const bool wide = mhz >= 100000;
      // Both formats give nine characters, the column's width. With two decimals 119000.025 MHz
      // becomes "119000.02", and the 5 kHz cut off are what the check below reports.
      const int n = wide ? FormatTo(text, sizeof text, "%6u.%02u", mhz, khz / 10)
                         : FormatTo(text, sizeof text, "%5u.%03u", mhz, khz);
      WriteField({text, static_cast<std::size_t>(n)}, width);
      // Digits the field has no decimals for: below 1 kHz the loss report
      // sees them in a FREQ field's text; a record without fields, and the
      // kHz of 100 GHz and up, are named here.
      const bool finer = q.frequency % 10 != 0;
      if ((q.fields.Empty() && finer) || (wide && khz % 10 != 0 && !finer))
        NameChanged(fieldReport, fieldPlaces, q, "FREQ");
      break;
    }
    case Content::kMode: WriteField(ModeText(q.mode), width); break;
    // A report the log has none of is blank: no usual report stands in.
    case Content::kRstSent: WriteCount(q, q.rstSent, width, "RST_SENT"); break;
    case Content::kRstRcvd: WriteCount(q, q.rstRcvd, width, "RST_RCVD"); break;
    case Content::kExchange: {
      const std::string_view exchange = ReceivedExchange(q, stateIsExchange_);
      if (!WriteField(exchange, width)) Lose(q, ExchangeFieldName(q, header.contest, exchange), exchange);
      break;
    }
    case Content::kName:
      if (!WriteField(Text(q.name), width)) Lose(q, "NAME", Text(q.name));
      break;
    case Content::kSection: WriteField(Text(q.section), width); break;  // four characters at most
    case Content::kQth:
      if (!WriteField(Text(q.qth), width)) Lose(q, "QTH", Text(q.qth));
      break;
    case Content::kSerial: WriteCount(q, q.serialRcvd, width, "SRX"); break;
    case Content::kSerialOrExchange:
      // A serial of 0 is none, so the exchange gets its chance; a loss is still named as SRX, the
      // value this column stands for.
      if (q.serialRcvd != 0) WriteCount(q, q.serialRcvd, width, "SRX");
      else WriteExchangeNumber(q, width, "SRX");
      break;
    // The byte is stored as a character. If it is zero, WriteQso turns it into a blank with the
    // other control characters.
    case Content::kPrecedence: WriteField({reinterpret_cast<const char*>(&q.precedence), 1}, width); break;
    case Content::kFdClass:
      // For this contest's columns the check byte is written as the class letter, and the
      // precedence byte below as the count of transmitters.
      if (q.HasCheck()) WriteField({reinterpret_cast<const char*>(&q.check), 1}, width);
      else WriteBlank(width);
      break;
    case Content::kCheck:  // 0 is a check (of 2000)
      if (q.HasCheck()) WriteValue(q, q.check, width, "CHECK");
      else WriteBlank(width);
      break;
    case Content::kTransmitters:
      // Without the test, a record that has no CLASS would show 32 transmitters, the code of the
      // space it holds.
      WriteCount(q, SpaceIsNone(q, q.precedence, "CLASS") ? 0 : q.precedence, width, "CLASS");
      break;
    // Zone 5 is written as "05" here, and with a leading blank in the next case.
    case Content::kCqZone: WriteCount(q, q.cqZone, width, "CQZ", true); break;
    case Content::kCqZoneBlank: WriteCount(q, q.cqZone, width, "CQZ"); break;
    case Content::kItuZone:
      // iaru_ is filled by WriteQso before the columns are written, and only for IARU, the one
      // contest whose list has this column and the society's.
      WriteCount(q, iaru_.zone, width, "ITUZ", true);
      if (!iaru_.lost.empty()) Lose(q, "SRX_STRING", iaru_.lost);
      break;
    case Content::kHqStation:
      if (!WriteField(iaru_.society, width)) Lose(q, "SRX_STRING", iaru_.society);
      break;
    case Content::kTenTen: WriteCount(q, q.tenTenNumber, width, "TEN_TEN"); break;
    case Content::kArci: WriteCount(q, q.arciNumber, width, "ARCI_NUM"); break;
    case Content::kExchangeNumber: WriteExchangeNumber(q, width); break;
    case Content::kAge:
      // An age of 0 is none; the digits of the exchange stand in, and a loss is named as AGE.
      if (q.age != 0) WriteCount(q, q.age, width, "AGE");
      else WriteExchangeNumber(q, width, "AGE");
      break;
    case Content::kGrid: {
      // A grid wider than the field is written as the square of four
      // characters it lies in, and named; any other text too wide is none.
      const std::string_view grid = Text(q.exchange);
      // Example: "JN58TD" fits the eight places of the VHF column. In a column of five it is cut
      // to "JN58" and named as changed, while a text of seven characters there leaves the column
      // blank and is named as not written.
      if (grid.size() <= static_cast<std::size_t>(width)) {
        WriteField(grid, width);
      } else if (grid.size() % 2 == 0 && width >= 4) {
        WriteField(grid.substr(0, 4), width);
        NameChanged(fieldReport, fieldPlaces, q, ExchangeFieldName(q, header.contest, grid));
      } else {
        WriteBlank(width);
        Lose(q, ExchangeFieldName(q, header.contest, grid), grid);
      }
      break;
    }
  }
}

// Writes one record and returns 1, or returns 0 for a refused one. All refusals come before
// anything is written or counted, so a refused QSO leaves the file, the count and the field report
// as they were.
int DbFile::WriteQso(const QsoRecord& q) {
  if (tableHeader[0] != kVersion) return 0;  // no table header written
  // A band beyond the table's, or a mode without a text (PACTOR, GTOR, or
  // one the numbering lacks), would be stored blank, and a call wider than
  // its field cut to another: the record is refused.
  if (q.band >= kBands.size() || q.ModeOnlyNamed() || (q.mode != 0 && ModeText(q.mode).empty()) ||
      q.CallLength() > static_cast<std::size_t>(kCallWidth))
    return 0;
  // This must precede the loop below, because both IARU columns read the result.
  if (header.contest == kIARU) iaru_ = IaruExchangeOf(q);
  // Every field is blank until written; the first byte says "not deleted".
  record_.assign(recordLength_, ' ');
  at_ = 1;
  for (int i = 0; i < fieldCount_; ++i) WriteContent(fields_[i], q);
  // A control character (a NUL character code, a line break) is stored as a blank.
  BlankControlCharacters(record_);
  Write(record_.data(), static_cast<int>(record_.size()));
  // The count at offset 4 is raised only in memory; it reaches the file when Close writes the
  // header again.
  PutU32(tableHeader.data() + 4, GetU32(tableHeader.data() + 4) + 1);
  ++qsoCount;
  if (q.invalid != 0) NameInvalidValues(fieldReport, fieldPlaces, q);
  ReportFields(q);
  return 1;
}

// The end mark has to go out while the position is still behind the last record. Written after the
// header, it would overwrite the first descriptor at offset 32. Without a table header the file is
// only closed.
int DbFile::Close() {
  if (tableHeader[0] == kVersion) {
    const uint8_t end = kFileEnd;
    Write(&end, 1);
    // The record count is known only now.
    SeekTo(0);
    Write(tableHeader.data(), kTableHeaderSize);
  }
  return File::Close();
}

// The table is output only: nothing is read and the result is always 0.
int DbFile::ReadQso(QsoRecord&) { return 0; }

}  // namespace tarvune
