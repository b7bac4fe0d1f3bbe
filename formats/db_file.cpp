/*
 * Writes a contest log as a dBASE table: a table header, one descriptor per column, then
 * fixed-width text records. WriteHeader chooses the columns from the contest and the options, and
 * AddField both writes each descriptor and keeps the column, so that WriteQso can lay out records
 * in the same order. The copy of the table header in memory is shared by these steps: AddField
 * grows its two lengths, WriteQso counts records in it, and Close writes it over the provisional
 * one at the start of the file. The calls must therefore run Open, WriteHeader, WriteQso for each
 * contact, Close.
 */
#include "formats/db_file.h"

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

// Doubles as the sign that WriteHeader has run: WriteQso and Close compare the first header byte
// with it.
constexpr uint8_t kVersion = 3;
// Follows the last descriptor. It is the extra 1 in the header length that WriteHeader starts
// from.
constexpr uint8_t kHeaderEnd = 0x0D;
constexpr uint8_t kFileEnd = 0x1A;

// Band text, length in metres and frequency in MHz, indexed by BandNumber.
struct Band {
  std::string_view text;
  double metres;
  double mhz;
};
// The position of an entry is its band number, so entries cannot be reordered or removed. Entry 0
// is the unknown band, and the size of the table is the limit above which WriteQso refuses a band.
constexpr std::array<Band, 31> kBands{{
    {"", 0, 0},           {"160M", 160, 1.8},         {"80M", 80, 3.5},           {"40M", 40, 7.0},
    {"30M", 30, 10.0},    {"20M", 20, 14.0},          {"17M", 17, 18.0},          {"15M", 15, 21.0},
    {"12M", 12, 24.0},    {"10M", 10, 28.0},          {"6M", 6, 50.0},            {"??M", 4, 76.0},
    {"2M", 2, 144.0},     {"1.5CM", 1.5, 222.0},      {"70CM", 0.7, 430.0},       {"902", 0.33, 902.0},
    {"1GHZ", 0.23, 1296}, {"2GHZ", 0.13, 2304},       {"3GHZ", 0.09, 3300},       {"5GHZ", 0.05, 5600},
    {"10GHZ", 0.03, 10000}, {"24GHZ", 0.02, 24000},   {"47GHZ", 0.0125, 47000},   {"76GHZ", 0.004, 76000},
    {"119GHZ", 0.002, 119000}, {"142GHZ", 0.002, 142000}, {"241GHZ", 0.001, 241000}, {"SAT", 0, 0},
    {"PACK", 0, 0},       {"NOV", 0, 0},              {"LIGHT", 0, 0},
}};

// A number past the table falls back to entry 0, which gives a blank text and zero for both
// values.
const Band& BandOf(BandNumber b) { return kBands[b < kBands.size() ? b : 0]; }

// Mode text, indexed by ModeNumber; PACTOR and GTOR have none (refused).
constexpr std::array<std::string_view, 8> kModes{"", "CW", "SSB", "RTTY", "AM", "FM", "AMTOR", "PACKET"};

// The empty result for a number past the table matters: WriteQso takes an empty text with a
// nonzero mode as a reason to refuse the record.
std::string_view ModeText(ModeNumber m) { return m < kModes.size() ? kModes[m] : ""; }

// The reports are text columns but are filled by WriteNumber, so they are right-aligned: 59 is
// stored as a blank and then 59.
constexpr Field kRstSent{"rst_sent", 'C', 3, 0, Content::kRstSent};
constexpr Field kRstRcvd{"rst_rcvd", 'C', 3, 0, Content::kRstRcvd};

// The contest's own fields.
constexpr Field kSsFields[] = {{"SERIAL", 'N', 4, 0, Content::kSerial},
                               {"PREC", 'C', 1, 0, Content::kPrecedence},
                               {"CHECK", 'N', 2, 0, Content::kCheck},
                               {"SECTION", 'C', 4, 0, Content::kSection}};
constexpr Field kArrlDxFields[] = {kRstSent, kRstRcvd, {"rx_pwr", 'C', 8, 0, Content::kExchange}};
constexpr Field kCqwwFields[] = {kRstSent, kRstRcvd, {"cqz", 'N', 2, 0, Content::kCqZone}};
// Named like the CQWW zone column, but filled from the exchange text instead of the record's zone
// number.
constexpr Field kDxpedFields[] = {kRstSent, kRstRcvd, {"cqz", 'N', 2, 0, Content::kExchange}};
constexpr Field kWpxFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 5, 0, Content::kSerial}};
// At most one of the last two columns is filled. A nonzero ITU zone goes to ituz and leaves
// HQ_STATION blank; with zone 0, ituz is blank and the exchange text goes to HQ_STATION.
constexpr Field kIaruFields[] = {kRstSent, kRstRcvd, {"ituz", 'N', 2, 0, Content::kItuZone},
                                 {"HQ_STATION", 'C', 6, 0, Content::kHqStation}};
constexpr Field kQthFields[] = {kRstSent, kRstRcvd, {"QTH", 'C', 8, 0, Content::kExchange}};
// No report columns here. The transmitter count and the class letter come from the record's
// precedence and check members, which Field Day uses for them.
constexpr Field kFdFields[] = {{"TX_COUNT", 'N', 2, 0, Content::kTransmitters},
                               {"CATEGORY", 'C', 1, 0, Content::kFdClass},
                               {"SECTION", 'C', 4, 0, Content::kSection}};
constexpr Field kCqpFields[] = {{"SERIAL", 'N', 4, 0, Content::kSerial}, {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kVhfFields[] = {{"gridsquare", 'C', 8, 0, Content::kExchange}};
constexpr Field kAaFields[] = {kRstSent, kRstRcvd, {"AGE", 'N', 3, 0, Content::kExchange}};
constexpr Field kNaqpFields[] = {{"name", 'C', 10, 0, Content::kName}, {"STATE", 'C', 5, 0, Content::kExchange}};
constexpr Field kGridLocFields[] = {{"name", 'C', 10, 0, Content::kName},
                                    {"gridsquare", 'C', 5, 0, Content::kExchange}};
// This zone is padded with a blank where the CQWW one is padded with a zero: zone 5 gives " 5"
// here and "05" there.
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
constexpr Field kSacFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 4, 0, Content::kExchange}};
constexpr Field kGridFields[] = {kRstSent, kRstRcvd, {"gridsquare", 'C', 5, 0, Content::kExchange}};
constexpr Field kJadxFields[] = {kRstSent, kRstRcvd, {"PREF", 'N', 2, 0, Content::kExchange}};
constexpr Field kArciFields[] = {kRstSent, kRstRcvd, {"PWR_MEM", 'N', 5, 0, Content::kArci},
                                 {"QTH", 'C', 8, 0, Content::kExchange}};
constexpr Field kIotaFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 4, 0, Content::kSerial},
                                 {"IOTA", 'C', 6, 0, Content::kExchange}};
// QTH is taken from the record's own qth member here, while the other QTH columns take the
// exchange text.
constexpr Field kSerialQthFields[] = {kRstSent, kRstRcvd, {"SERIAL", 'N', 4, 0, Content::kSerial},
                                      {"QTH", 'C', 5, 0, Content::kQth}};
// Contest 0, the QSO log and every contest without fields of its own.
constexpr Field kGenericFields[] = {kRstSent, kRstRcvd, {"INFO", 'C', 8, 0, Content::kExchange}};

// The result views one of the constant arrays above, so it stays valid for the whole run. The
// default case means that an unlisted contest still gets report and exchange columns.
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

// The sent report, or the usual one for the mode when the log has none.
int SentReport(const QsoRecord& q) {
  if (q.rstSent != 0) return q.rstSent;
  // An unknown mode counts as phone here and gets 59.
  return (q.mode == kCW || q.mode == kRTTY || q.mode == kPKT) ? 599 : 59;
}

// The array size bounds the search for the end, so a field filled to its last byte is still read
// correctly. The result points into the record and must not outlive it.
template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  return {field, FieldLength(field, N)};
}

}  // namespace

// Nothing is written yet. The count starts at 0 because the QSO_NUM column is derived from it.
int DbFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  qsoCount = 0;
  return 1;
}

namespace {

// Mode number -> the ADIF mode the table's mode text stands for.
constexpr std::string_view kAdifModes[] = {"", "CW", "SSB", "RTTY", "AM", "FM", "TOR", "PKT"};

// The record fields a column of the table keeps.
void AddPlaces(FieldPlaces& places, DbFile::Content content, ContestId contest) {
  using C = DbFile::Content;
  // The running number adds no place because it is made up while writing and is not a field of the
  // record.
  switch (content) {
    case C::kCall: places.Add("CALL"); break;
    case C::kQsoNumber: break;
    case C::kDate: places.Add("QSO_DATE"); break;
    case C::kTimeOn: places.Add("TIME_ON"); break;
    case C::kTimeOff: places.Add("TIME_OFF"); break;
    case C::kBandText: case C::kBandMetres: places.Add("BAND"); break;
    case C::kFrequency: places.Add("FREQ"); break;
    case C::kMode: places.Add("MODE"); break;
    case C::kRstSent: places.Add("RST_SENT"); break;
    case C::kRstRcvd: places.Add("RST_RCVD"); break;
    case C::kExchange: case C::kHqStation: places.Add(ExchangeFieldNames(contest)); break;
    case C::kName: places.Add("NAME"); break;
    case C::kSection: places.Add("ARRL_SECT"); break;
    case C::kQth: places.Add("QTH"); break;
    case C::kSerial: places.Add("SRX"); break;
    case C::kPrecedence: places.Add("PRECEDENCE"); break;
    case C::kFdClass: case C::kTransmitters: places.Add("CLASS"); break;
    case C::kCheck: places.Add("CHECK"); break;
    case C::kCqZone: case C::kCqZoneBlank: places.Add("CQZ"); break;
    case C::kItuZone: places.Add("ITUZ"); break;
    case C::kTenTen: places.Add("TEN_TEN"); break;
    case C::kArci: places.Add("ARCI_NUM"); break;
  }
}

}  // namespace

// Appends one column. The descriptor goes out at the current file position, so calls must follow
// the table header directly, with no other write between them. The contest must already be in
// header, since the names for an exchange column depend on it.
void DbFile::AddField(const Field& field) {
  AddPlaces(fieldPlaces, field.content, header.contest);
  uint8_t d[kDescriptorSize] = {};
  PutText(d, 11, field.name);
  // Descriptor layout: the name takes the first 11 bytes, the type letter is at 11, the length at
  // 16 and the decimals at 17. The rest stays zero.
  d[11] = static_cast<uint8_t>(field.type);
  d[16] = field.length;
  d[17] = field.decimals;
  // The header length grows by one descriptor, and the record length below by the column's width.
  // For CQWW with a text band and no extra columns the record is 1+16+8+8+5+5+3+3+2 = 51 bytes.
  PutU16(tableHeader.data() + 8, GetU16(tableHeader.data() + 8) + kDescriptorSize);
  PutU16(tableHeader.data() + 10, GetU16(tableHeader.data() + 10) + field.length);
  if (fieldCount_ < kMaxFields) fields_[fieldCount_++] = field;
  Write(d, kDescriptorSize);
}

int DbFile::WriteHeader(LogHeader h) {
  header = h;

  tableHeader.fill(0);
  tableHeader[0] = kVersion;
  // Date of the last update: today, as UTC.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::chrono::year_month_day date{today};
  // The year is kept as an offset from 1900, so 2024 is stored as 124.
  tableHeader[1] = static_cast<uint8_t>(static_cast<int>(date.year()) - 1900);
  tableHeader[2] = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
  tableHeader[3] = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
  PutU32(tableHeader.data() + 4, 0);
  PutU16(tableHeader.data() + 8, kTableHeaderSize + 1);
  // The 1 is the deletion mark that starts every record.
  PutU16(tableHeader.data() + 10, 1);
  // Provisional: the record count and both lengths are still to change. It is written now to take
  // up its place before the descriptors.
  Write(tableHeader.data(), kTableHeaderSize);

  // Columns left from an earlier header would otherwise be written into each record as well.
  fieldCount_ = 0;
  fieldPlaces.Clear();
  writtenModes = kAdifModes;
  frequencyDecimals = 3;
  AddField({"call", 'C', 16, 0, Content::kCall});
  if (extraFields & kExtraQsoNumber) AddField({"QSO_NUM", 'N', 6, 0, Content::kQsoNumber});
  AddField({"qso_date", 'D', 8, 0, Content::kDate});
  // The option changes only the column's name; its width and content stay the same.
  AddField({approachTime ? "TIME_ONTM9" : "time_on", 'C', 8, 0, Content::kTimeOn});
  if (header.contest == kQSO) AddField({approachTime ? "TIME_OFFTM9" : "time_off", 'C', 8, 0, Content::kTimeOff});
  if (numericBand) AddField({"band", 'N', 6, 3, Content::kBandMetres});
  else AddField({"band", 'C', 5, 0, Content::kBandText});
  if (extraFields & kExtraFrequency) AddField({"freq", 'N', 9, 3, Content::kFrequency});
  AddField({"mode", 'C', 5, 0, Content::kMode});
  for (const Field& field : ContestFields(header.contest)) AddField(field);

  const uint8_t end = kHeaderEnd;
  Write(&end, 1);
  // All columns are known by now, so the record length is final and building a record need not
  // enlarge the buffer.
  record_.reserve(GetU16(tableHeader.data() + 10));
  return 1;
}

// Adds exactly width characters, left-aligned: "20M" in a width of 5 gets two blanks, and a longer
// text loses its end. Records have no separators, so a wrong count would shift all later columns.
void DbFile::WriteField(std::string_view text, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (text.size() >= w) {
    record_.append(text.substr(0, w));
  } else {
    record_.append(text);
    record_.append(w - text.size(), ' ');
  }
}

// Right-aligns the number: 7 in a width of 4 gets three blanks in front, and with zeroPad 5 in a
// width of 2 gives "05".
void DbFile::WriteNumber(long value, int width, bool zeroPad) {
  // "%0*ld" or "%*ld", without the formatter: a number goes into every record.
  char text[64];
  int n;
  if (zeroPad) {
    n = FormatNumber(text, sizeof text, value, width);
  } else {
    char digits[24];
    const int d = FormatNumber(digits, sizeof digits, value);
    // Up to a width of 32 the blanks and digits together fit well inside text. Wider columns are
    // left to the formatter.
    const int pad = width > d && width <= 32 ? width - d : 0;
    if (width > 32 && width > d) {
      n = FormatTo(text, sizeof text, "%*ld", width, value);
    } else {
      std::memset(text, ' ', static_cast<std::size_t>(pad));
      std::memcpy(text + pad, digits, static_cast<std::size_t>(d));
      n = pad + d;
    }
  }
  // A number too long for its column becomes asterisks, since cutting digits would leave a
  // different but believable number: 12345 in a width of 4 gives "****".
  if (n > width) record_.append(static_cast<std::size_t>(width), '*');
  else WriteField({text, static_cast<std::size_t>(n)}, width);
}

// Adds one column's characters to record_. A new Content value needs a case here, or its column
// would add nothing and the record would be shorter than the header says; it needs one in
// AddPlaces too.
void DbFile::WriteContent(const Field& field, const QsoRecord& q) {
  const int width = field.length;
  char text[32];
  switch (field.content) {
    case Content::kCall: WriteField(Text(q.call), width); break;
    // WriteQso raises the count only after the record is written, so the first record gets number
    // 1.
    case Content::kQsoNumber: WriteNumber(static_cast<long>(qsoCount) + 1, width); break;
    // 9 March 2024 gives "20240309".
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
      const UtcTime t = BreakUtc(field.content == Content::kTimeOn ? q.timeOn : q.timeOff);
      // "%02d%02d%02d00"
      int n = FormatNumber(text, sizeof text, t.hour, 2);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), t.minute, 2);
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), t.second, 2);
      // Two zeros fill the eight-character column: 14:05:09 gives "14050900".
      n += FormatNumber(text + n, sizeof text - static_cast<std::size_t>(n), 0, 2);
      WriteField({text, static_cast<std::size_t>(n)}, width);
      break;
    }
    case Content::kBandText: WriteField(BandOf(q.band).text, width); break;
    case Content::kBandMetres: {
      // Only decimals are lost when the print is cut: 160.000 gives 160.00.
      const int n = FormatTo(text, sizeof text, "%6.3f", BandOf(q.band).metres);
      WriteField({text, static_cast<std::size_t>(n)}, width);
      break;
    }
    case Content::kFrequency: {
      int n;
      // Frequency 0 means none was logged, and the band's table value stands in, 14.000 for 20M.
      // Otherwise the value counts units of 100 Hz: 140255 gives 14 and 255 / 10 = 25, printed as
      // 14.025, with the last digit dropped, not rounded.
      if (q.frequency == 0)
        n = FormatTo(text, sizeof text, "%9.3f", BandOf(q.band).mhz);
      else
        n = FormatTo(text, sizeof text, "%5u.%03u", static_cast<unsigned>(q.frequency / 10000),
                     static_cast<unsigned>(q.frequency % 10000 / 10));
      WriteField({text, static_cast<std::size_t>(n)}, width);
      break;
    }
    case Content::kMode: WriteField(ModeText(q.mode), width); break;
    case Content::kRstSent: WriteNumber(SentReport(q), width); break;
    case Content::kRstRcvd: WriteNumber(q.rstRcvd, width); break;
    case Content::kExchange: WriteField(Text(q.exchange), width); break;
    case Content::kName: WriteField(Text(q.name), width); break;
    case Content::kSection: WriteField(Text(q.section), width); break;
    case Content::kQth: WriteField(Text(q.qth), width); break;
    case Content::kSerial: WriteNumber(q.serialRcvd, width); break;
    // The single byte is viewed as a one-character text. A zero byte passes through here and is
    // turned into a blank by WriteQso.
    case Content::kPrecedence: WriteField({reinterpret_cast<const char*>(&q.precedence), 1}, width); break;
    case Content::kFdClass: WriteField({reinterpret_cast<const char*>(&q.check), 1}, width); break;
    case Content::kCheck: WriteNumber(q.check, width); break;
    case Content::kTransmitters: WriteNumber(q.precedence, width); break;
    case Content::kCqZone: WriteNumber(q.cqZone, width, true); break;
    case Content::kCqZoneBlank: WriteNumber(q.cqZone, width); break;
    case Content::kItuZone:
      // Zone 0 means no zone and leaves the column blank, not "00".
      if (q.ituZone != 0) WriteNumber(q.ituZone, width, true);
      else WriteField("", width);
      break;
    case Content::kHqStation: WriteField(q.ituZone != 0 ? std::string_view() : Text(q.exchange), width); break;
    case Content::kTenTen:
      if (q.tenTenNumber != 0) WriteNumber(q.tenTenNumber, width);
      else WriteField("", width);
      break;
    case Content::kArci: WriteNumber(q.arciNumber, width); break;
  }
}

// Returns 0 for a refused record, before the file, the counts or the buffer are touched, so the
// caller can go on with the next one.
int DbFile::WriteQso(const QsoRecord& q) {
  if (tableHeader[0] != kVersion) return 0;  // no table header written
  // A band beyond the table's, or a mode without a text (PACTOR, GTOR, or
  // one the numbering lacks), would be stored blank: the record is refused.
  if (q.band >= kBands.size() || q.ModeOnlyNamed() || (q.mode != 0 && ModeText(q.mode).empty())) return 0;
  record_.clear();
  // This byte is the 1 that the record length started from.
  record_.push_back(' ');  // not deleted
  for (int i = 0; i < fieldCount_; ++i) WriteContent(fields_[i], q);
  // A control character (a NUL character code, a line break) is stored as a blank.
  BlankControlCharacters(record_);
  Write(record_.data(), static_cast<int>(record_.size()));
  // Counted in memory only; the file shows zero records until Close.
  PutU32(tableHeader.data() + 4, GetU32(tableHeader.data() + 4) + 1);
  ++qsoCount;
  ReportFields(q);
  return 1;
}

// The end mark must go out before the seek, while the file position is still behind the last
// record. Without a table header neither is written, and the file is just closed.
int DbFile::Close() {
  if (tableHeader[0] == kVersion) {
    const uint8_t end = kFileEnd;
    Write(&end, 1);
    // The record count is known only now.
    SeekTo(0);
    // Same size as the provisional header, so the descriptors behind it are left intact.
    Write(tableHeader.data(), kTableHeaderSize);
  }
  return File::Close();
}

// The table is write-only: 0 reports that there is no record, and the caller's record is left as
// it was.
int DbFile::ReadQso(QsoRecord&) { return 0; }

}  // namespace tarvune
