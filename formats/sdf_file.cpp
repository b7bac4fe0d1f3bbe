#include "formats/sdf_file.h"

#include <array>
#include <cstring>
#include <string_view>

#include "logfile/calendar.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Band number -> SD band code. Bands 0 (unknown) and 11 have no code; 0 is
// written as blanks, 11 and every band above 12 are refused.
constexpr std::array<std::string_view, 13> kBandCodes{"  ", "16", "80", "40", "30", "20", "17",
                                                     "15", "12", "10", " 6", "", " 2"};

// Mode number -> the SD mode digit; the unknown mode gets a blank, the
// modes without a digit are refused.
constexpr std::array<char, 9> kModeDigits{' ', '1', '3', '2', '3', '3', '2', '2', ' '};

// Mode number -> the ADIF mode whose digit the record keeps: AM and FM share
// the phone digit, TOR and packet the digital one.
constexpr std::string_view kKeptModes[] = {"", "CW", "SSB", "RTTY"};

// Columns of the record.
constexpr int kCallAt = 0, kCallWidth = 15;
constexpr int kZoneAt = 15;
constexpr int kBandAt = 17;
constexpr int kModeAt = 19;
constexpr int kTimeAt = 21;
constexpr int kRstRcvdAt = 31, kRstSentAt = 34;
constexpr int kExchangeAt = 38;
constexpr int kCwFlagAt = 68;
constexpr int kAreaAt = 82;
constexpr int kIotaAt = 84;
constexpr int kGridAt = 91;
constexpr int kTenTenAt = 121;

// Contests whose exchange has no signal report.
bool WithoutReport(ContestId c) {
  return c == kSS || c == kFD || c == kCQP || c == kNAQP || c == kGRIDLOC || c == k1010 || c == kSPRINT ||
         c == kINTSPR;
}

// One record under construction: 127 columns that start as blanks.
class Record {
 public:
  Record() {
    std::memset(bytes_, ' ', SdfFile::kRecordWidth);
    bytes_[SdfFile::kRecordWidth] = '\r';
    bytes_[SdfFile::kRecordWidth + 1] = '\n';
  }
  // The text from column at, as long as it is, cut at the record's end.
  void Put(int at, std::string_view text) { Fill(at, text, SdfFile::kRecordWidth - at); }
  // The text in exactly width columns: cut, or padded with blanks.
  void PutFixed(int at, std::string_view text, int width) {
    std::memset(bytes_ + at, ' ', static_cast<std::size_t>(width));
    Fill(at, text, width);
  }
  void Set(int at, char c) { bytes_[at] = c; }
  // A text record holds printable characters only: control characters that
  // a field brought along (a NUL, a tab, a line end) become blanks.
  void Clean() {
    for (int i = 0; i < SdfFile::kRecordWidth; ++i)
      if (static_cast<unsigned char>(bytes_[i]) < 0x20) bytes_[i] = ' ';
  }
  const char* data() const { return bytes_; }
  static constexpr int size() { return SdfFile::kRecordWidth + 2; }

 private:
  void Fill(int at, std::string_view text, int room) {
    std::size_t n = text.size() < static_cast<std::size_t>(room) ? text.size() : static_cast<std::size_t>(room);
    std::memcpy(bytes_ + at, text.data(), n);
  }
  char bytes_[SdfFile::kRecordWidth + 2];
};

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, FieldLength(field, N));
}

// A character field of the record, a NUL taken as a blank so that the text
// after it is kept.
char CharOf(uint8_t c) { return c == 0 ? ' ' : static_cast<char>(c); }

}  // namespace

int SdfFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  areaFile = LoadAreaTable("stsec.dat");
  qsoCount = 0;
  return 1;
}

int SdfFile::WriteHeader(LogHeader h) {
  header = h;
  // A record keeps the call, date and time to the minute, band, mode, the
  // received report and exchange; the sent report is always the usual one
  // for the mode, and the file names neither the station nor the contest.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "BAND", "MODE"});
  fieldPlaces.Add("TIME_ON", FieldCheck::kMinutes);
  if (!WithoutReport(header.contest)) fieldPlaces.Add("RST_RCVD");
  fieldPlaces.Add(ExchangeFieldNames(header.contest));
  writtenModes = kKeptModes;
  return 1;
}

int SdfFile::WriteQso(const QsoRecord& q) {
  if (q.band >= kBandCodes.size() || kBandCodes[q.band].empty()) return 0;
  // A mode without a digit (PACTOR, GTOR, or one the numbering lacks) is
  // refused; an unknown mode (0) is written blank.
  if (q.ModeOnlyNamed() || (q.mode != 0 && (q.mode >= kModeDigits.size() || kModeDigits[q.mode] == ' '))) return 0;

  Record rec;
  const bool cw = q.mode == kCW;
  rec.PutFixed(kCallAt, FieldText(q.call), kCallWidth);
  const UtcTime t = BreakUtc(q.timeOn);
  char number[16];
  FormatTo(number, sizeof number, "%02d%02d%02d%02d%02d", t.year % 100, t.month, t.day, t.hour, t.minute);
  rec.PutFixed(kTimeAt, number, 10);
  rec.Set(kModeAt, q.mode < kModeDigits.size() ? kModeDigits[q.mode] : ' ');
  rec.PutFixed(kBandAt, kBandCodes[q.band], 2);

  rec.Set(20, 'N');
  rec.Set(37, 'N');
  rec.Set(kCwFlagAt, cw ? 'Y' : 'N');
  rec.Set(69, 'Y');
  for (int c = 72; c <= 75; ++c) rec.Set(c, 'N');
  rec.Set(89, 'B');
  rec.Set(90, '1');

  const std::string_view defaultReport = cw ? "599" : "59 ";
  rec.PutFixed(kRstSentAt, defaultReport, 3);
  const ContestId contest = header.contest;
  if (!WithoutReport(contest) && q.rstRcvd != 0) {
    FormatTo(number, sizeof number, "%d", q.rstRcvd);
    rec.PutFixed(kRstRcvdAt, number, cw ? 3 : 2);  // phone reports have two digits
  } else {
    rec.PutFixed(kRstRcvdAt, defaultReport, 3);
  }

  // The exchange text: the "-n" comment and a blank, then the contest's part.
  char exchange[kExchangeWidth + 1];
  const std::string_view comment = FieldText(this->comment);
  const int c = static_cast<int>(comment.size());
  const char* cm = comment.data();
  const std::string_view exch = FieldText(q.exchange);
  const std::string_view name = FieldText(q.name);
  const std::string_view qth = FieldText(q.qth);
  const std::string_view section = FieldText(q.section);
  const int e = static_cast<int>(exch.size()), n = static_cast<int>(name.size()), h = static_cast<int>(qth.size());
  const int s = static_cast<int>(section.size());
  // The word whose area goes into columns 82-83, for the contests that have one.
  std::string_view areaKey;
  switch (contest) {
    case kSS:
      FormatTo(exchange, sizeof exchange, "%.*s %d%c %d %.*s", c, cm, q.serialRcvd, CharOf(q.precedence), q.check, s,
               section.data());
      areaKey = section;
      break;
    case kCQWW:
    case kYODX:
      FormatTo(number, sizeof number, "%02d", q.cqZone);
      rec.PutFixed(kZoneAt, number, 2);
      FormatTo(exchange, sizeof exchange, "%.*s %.*s", c, cm, contest == kYODX ? e : 0, exch.data());
      break;
    case kWPX:
      FormatTo(exchange, sizeof exchange, "%.*s %d", c, cm, q.serialRcvd);
      break;
    case kFD:
      FormatTo(exchange, sizeof exchange, "%.*s %d%c %.*s", c, cm, q.precedence, CharOf(q.check), s, section.data());
      areaKey = exch;
      break;
    case kCQP:
      FormatTo(exchange, sizeof exchange, "%.*s %d %.*s", c, cm, q.serialRcvd, e, exch.data());
      break;
    case kARDXDX:
      FormatTo(exchange, sizeof exchange, "%.*s %.*s", c, cm, e, exch.data());
      areaKey = exch;
      break;
    case kVHFQSO:
    case kSTEWP:
    case kGRIDLOC:
    case kTOEC:
      rec.PutFixed(kGridAt, exch, 4);
      FormatTo(exchange, sizeof exchange, "%.*s %.*s", c, cm, (contest == kGRIDLOC || contest == kTOEC) ? n : 0,
               name.data());
      break;
    case kNAQP:
      if (e == 2) rec.PutFixed(kAreaAt, exch, 2);
      FormatTo(exchange, sizeof exchange, "%.*s %.*s", c, cm, e == 2 ? 0 : e, exch.data());
      areaKey = exch;
      break;
    case k1010:
      FormatTo(exchange, sizeof exchange, "%.*s %.*s %.*s", c, cm, n, name.data(), e, exch.data());
      if (q.tenTenNumber != 0) {
        FormatTo(number, sizeof number, "%d", q.tenTenNumber);
        rec.Put(kTenTenAt, number);
      }
      break;
    case kSPRINT:
    case kINTSPR:
      FormatTo(exchange, sizeof exchange, "%.*s %d %.*s %.*s", c, cm, q.serialRcvd, n, name.data(), e, exch.data());
      if (contest == kSPRINT) areaKey = exch;
      break;
    case kARCI:
      FormatTo(exchange, sizeof exchange, "%.*s %d %.*s", c, cm, q.arciNumber, e, exch.data());
      areaKey = exch;
      break;
    case kIOTA:
      FormatTo(exchange, sizeof exchange, "%.*s %d %.*s", c, cm, q.serialRcvd, e, exch.data());
      rec.Put(kIotaAt, exch);  // a reference of six or more characters runs over columns 89 and 90
      break;
    case kHELV:
      FormatTo(exchange, sizeof exchange, "%.*s %d %.*s", c, cm, q.serialRcvd, h, qth.data());
      break;
    case kWAG:
    case kARI:
    case kRAC:
      if (q.serialRcvd != 0) FormatTo(exchange, sizeof exchange, "%.*s %d %.*s", c, cm, q.serialRcvd, h, qth.data());
      else FormatTo(exchange, sizeof exchange, "%.*s %.*s", c, cm, h, qth.data());
      break;
    default:
      FormatTo(exchange, sizeof exchange, "%.*s %.*s", c, cm, e, exch.data());
      break;
  }
  if (!areaKey.empty() && areaFile) {
    if (const char* area = areaFile->Find(areaKey)) rec.PutFixed(kAreaAt, std::string_view(area).substr(0, 2), 2);
  }
  rec.Put(kExchangeAt, exchange);
  rec.Clean();

  ++qsoCount;
  Write(rec.data(), Record::size());
  ReportFields(q);
  return 1;
}

}  // namespace tarvune
