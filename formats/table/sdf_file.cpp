#include "formats/table/sdf_file.h"

#include <array>
#include <cstring>
#include <string_view>

#include "formats/table/db_file.h"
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
constexpr int kCallAt = 0;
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
constexpr int kTenTenAt = 121, kTenTenWidth = 6;  // to column 126
constexpr int kIotaWidth = 7;                     // columns 84-90

// Contests whose exchange has no signal report.
bool WithoutReport(ContestId c) {
  return c == kSS || c == kFD || c == kCQP || c == kNAQP || c == kGRIDLOC || c == k1010 || c == kSPRINT ||
         c == kINTSPR;
}

// The names of the contest's exchange the record's columns do not keep: the
// name of a DXpedition or NAQP QSO, the state of a WAG, ARI or RAC QSO
// (whose text is the QTH).
bool NotKept(ContestId c, std::string_view name) {
  if (c == kDXPED || c == kNAQP) return name == "NAME";
  if (c == kWAG || c == kARI || c == kRAC) return name == "STATE" || name == "VE_PROV";
  return false;
}

// One record under construction: 127 columns that start as blanks.
class Record {
 public:
  Record() {
    std::memset(bytes_, ' ', SdfFile::kRecordWidth);
    bytes_[SdfFile::kRecordWidth] = '\r';
    bytes_[SdfFile::kRecordWidth + 1] = '\n';
  }
  // The text in the columns from at, blank-padded to width; text wider
  // than that is not put in (false), for the caller to name.
  bool PutFixed(int at, std::string_view text, int width) {
    if (text.size() > static_cast<std::size_t>(width)) return false;
    std::memset(bytes_ + at, ' ', static_cast<std::size_t>(width));
    std::memcpy(bytes_ + at, text.data(), text.size());
    return true;
  }
  // The text over the columns from at, the ones after it kept, when it
  // has room there (false otherwise).
  bool PutOver(int at, std::string_view text, int room) {
    if (text.size() > static_cast<std::size_t>(room)) return false;
    std::memcpy(bytes_ + at, text.data(), text.size());
    return true;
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
  char bytes_[SdfFile::kRecordWidth + 2];
};

template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, FieldLength(field, N));
}

// A character field of the record, a NUL (and a class's kNoCheck) taken as
// a blank so that the text after it is kept.
char CharOf(uint8_t c) { return c == 0 || c == kNoCheck ? ' ' : static_cast<char>(c); }

// The exchange text of columns 38-67: the "-n" comment (cut to the columns,
// the user's own text), then the contest's words, each after a blank (a
// word glued to the one before, as the precedence to the serial, without).
// A word that does not fit whole is left out with every word after it, and
// named: none is cut.
class ExchangeWords {
 public:
  ExchangeWords(std::string_view comment, FieldReport& report, const FieldPlaces& places, const QsoRecord& q,
                ContestId contest)
      : report_(report), places_(places), q_(q), contest_(contest) {
    size_ = comment.size() < sizeof text_ ? comment.size() : sizeof text_;
    if (size_ != 0) std::memcpy(text_, comment.data(), size_);
  }
  // field names the word where it is left out; "" for a word that is none
  // (a blank for a missing precedence).
  void Add(std::string_view word, std::string_view field, bool glued = false) {
    const std::size_t need = word.size() + (glued ? 0 : 1);
    if (!full_ && need <= sizeof text_ - size_) {
      if (!glued) text_[size_++] = ' ';
      if (!word.empty()) std::memcpy(text_ + size_, word.data(), word.size());
      size_ += word.size();
      return;
    }
    full_ = true;
    if (word.empty() || field.empty()) return;
    // The record's exchange is named by the field it came from, found only
    // now; a field of two words (transmitters and class) is named once.
    if (field == kExchangeWord) field = ExchangeFieldName(q_, contest_, word);
    if (field != lastNamed_) NameUnwritten(report_, places_, q_, field, word);
    lastNamed_ = field;
  }
  void AddExchange(std::string_view word) { Add(word, kExchangeWord); }
  // A number of the record; 0, its none, is written so too.
  void AddNumber(long value, std::string_view field) {
    char digits[24];
    Add({digits, static_cast<std::size_t>(FormatNumber(digits, sizeof digits, value))}, field);
  }
  std::string_view Text() const { return {text_, size_}; }

 private:
  static constexpr std::string_view kExchangeWord = "exchange";
  char text_[SdfFile::kExchangeWidth];
  std::size_t size_ = 0;
  bool full_ = false;
  std::string_view lastNamed_;
  FieldReport& report_;
  const FieldPlaces& places_;
  const QsoRecord& q_;
  ContestId contest_;
};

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
  for (std::string_view name : ExchangeFieldNames(header.contest))
    if (!NotKept(header.contest, name)) fieldPlaces.Add(name);
  if (header.contest == kTOEC) fieldPlaces.Add("NAME");  // written beside the grid
  writtenModes = kKeptModes;
  stateIsExchange_ = StateIsExchange(header.contest);
  return 1;
}

int SdfFile::WriteQso(const QsoRecord& q) {
  if (q.band >= kBandCodes.size() || kBandCodes[q.band].empty()) return 0;
  // A mode without a digit (PACTOR, GTOR, or one the numbering lacks) is
  // refused; an unknown mode (0) is written blank.
  if (q.ModeOnlyNamed() || (q.mode != 0 && (q.mode >= kModeDigits.size() || kModeDigits[q.mode] == ' '))) return 0;
  // A call wider than its columns would be another call, and a year the
  // two digits of the date do not give (they stand for 1970 to 2069)
  // another date: such a QSO is refused.
  const UtcTime t = BreakUtc(q.timeOn);
  if (q.CallLength() > static_cast<std::size_t>(kCallWidth) || t.year < 1970 || t.year >= 2070) return 0;

  Record rec;
  const bool cw = q.mode == kCW;
  rec.PutFixed(kCallAt, FieldText(q.call), kCallWidth);
  // "%02d%02d%02d%02d%02d": year, month, day, hour, minute.
  char number[24];
  int n = FormatNumber(number, sizeof number, t.year % 100, 2);
  for (const int part : {t.month, t.day, t.hour, t.minute})
    n += FormatNumber(number + n, sizeof number - static_cast<std::size_t>(n), part, 2);
  rec.PutFixed(kTimeAt, {number, static_cast<std::size_t>(n)}, 10);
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
  // The received report of a contest that has one is the log's, blank
  // where it has none.
  if (WithoutReport(contest)) {
    rec.PutFixed(kRstRcvdAt, defaultReport, 3);
  } else if (q.rstRcvd != 0) {
    // An RST of two or three digits; a dB report (a sign) or more digits
    // is no RST of these columns: they stay blank, and it is named.
    n = FormatNumber(number, sizeof number, q.rstRcvd);
    if (q.rstRcvd < 0 || !rec.PutFixed(kRstRcvdAt, {number, static_cast<std::size_t>(n)}, 3))
      NameUnwritten(fieldReport, fieldPlaces, q, "RST_RCVD", {number, static_cast<std::size_t>(n)});
  }

  // The exchange text: the "-n" comment, then the contest's part.
  ExchangeWords words(FieldText(this->comment), fieldReport, fieldPlaces, q, contest);
  const std::string_view exch = ReceivedExchange(q, stateIsExchange_);
  const std::string_view name = FieldText(q.name);
  const std::string_view qth = FieldText(q.qth);
  const std::string_view section = FieldText(q.section);
  // A check or a number of transmitters as a word.
  auto asWord = [](uint8_t value, char (&text)[8]) {
    return std::string_view(text, static_cast<std::size_t>(FormatNumber(text, sizeof text, value)));
  };
  char check[8];
  // The word whose area goes into columns 82-83, for the contests that have one.
  std::string_view areaKey;
  switch (contest) {
    case kSS: {
      words.AddNumber(q.serialRcvd, "SRX");
      const char precedence = CharOf(q.precedence);
      words.Add({&precedence, 1}, precedence == ' ' ? "" : "PRECEDENCE", true);
      // No check is "-", so that the section stays the third word.
      words.Add(q.HasCheck() ? asWord(q.check, check) : std::string_view("-"), "CHECK");
      words.Add(section, "ARRL_SECT");
      areaKey = section;
      break;
    }
    case kCQWW:
    case kYODX:
      // The zone in two columns; 00 is none.
      if (q.cqZone > 99) {
        n = FormatNumber(number, sizeof number, q.cqZone);
        NameUnwritten(fieldReport, fieldPlaces, q, "CQZ", {number, static_cast<std::size_t>(n)});
        rec.PutFixed(kZoneAt, "00", 2);
      } else {
        n = FormatNumber(number, sizeof number, q.cqZone, 2);
        rec.PutFixed(kZoneAt, {number, static_cast<std::size_t>(n)}, 2);
      }
      words.AddExchange(contest == kYODX ? exch : std::string_view());
      break;
    case kWPX:
      words.AddNumber(q.serialRcvd, "SRX");
      break;
    case kFD: {
      words.Add(SpaceIsNone(q, q.precedence, "CLASS") ? std::string_view() : asWord(q.precedence, check), "CLASS");
      const char fdClass = CharOf(q.check);
      words.Add({&fdClass, 1}, fdClass == ' ' ? "" : "CLASS", true);
      words.Add(section, "ARRL_SECT");
      areaKey = exch;
      break;
    }
    case kCQP:
      words.AddNumber(q.serialRcvd, "SRX");
      words.AddExchange(exch);
      break;
    case kARDXDX:
      words.AddExchange(exch);
      areaKey = exch;
      break;
    case kVHFQSO:
    case kSTEWP:
    case kGRIDLOC:
    case kTOEC:
      // The grid in columns 91-94: a longer grid as the square of four
      // characters it lies in (named), any other longer text not at all.
      if (!rec.PutFixed(kGridAt, exch, 4)) {
        if (exch.size() % 2 == 0) {
          rec.PutFixed(kGridAt, exch.substr(0, 4), 4);
          NameChanged(fieldReport, fieldPlaces, q, ExchangeFieldName(q, contest, exch));
        } else {
          NameUnwritten(fieldReport, fieldPlaces, q, ExchangeFieldName(q, contest, exch), exch);
        }
      }
      words.Add((contest == kGRIDLOC || contest == kTOEC) ? name : std::string_view(), "NAME");
      break;
    case kNAQP:
      if (exch.size() == 2) rec.PutFixed(kAreaAt, exch, 2);
      words.AddExchange(exch.size() == 2 ? std::string_view() : exch);
      areaKey = exch;
      break;
    case k1010:
      words.Add(name, "NAME");
      words.AddExchange(exch);
      // The member number in columns 121-126.
      if (q.tenTenNumber != 0) {
        n = FormatNumber(number, sizeof number, q.tenTenNumber);
        if (q.tenTenNumber < 0 || !rec.PutFixed(kTenTenAt, {number, static_cast<std::size_t>(n)}, kTenTenWidth))
          NameUnwritten(fieldReport, fieldPlaces, q, "TEN_TEN", {number, static_cast<std::size_t>(n)});
      }
      break;
    case kSPRINT:
    case kINTSPR:
      words.AddNumber(q.serialRcvd, "SRX");
      words.Add(name, "NAME");
      words.AddExchange(exch);
      if (contest == kSPRINT) areaKey = exch;
      break;
    case kARCI:
      words.AddNumber(q.arciNumber, "ARCI_NUM");
      words.AddExchange(exch);
      areaKey = exch;
      break;
    case kIOTA:
      words.AddNumber(q.serialRcvd, "SRX");
      words.AddExchange(exch);
      // The reference from column 84 (one of six characters runs over
      // columns 89 and 90); a longer text stays in the exchange text alone.
      rec.PutOver(kIotaAt, exch, kIotaWidth);
      break;
    case kHELV:
      words.AddNumber(q.serialRcvd, "SRX");
      words.Add(qth, "QTH");
      break;
    case kWAG:
    case kARI:
    case kRAC:
      if (q.serialRcvd != 0) words.AddNumber(q.serialRcvd, "SRX");
      words.Add(qth, "QTH");
      break;
    case kIARU: {
      // The zone, or the society where there is none: both do not fit the
      // one exchange, and the society is named then.
      const IaruExchange x = IaruExchangeOf(q);
      if (x.zone != 0) {
        if (!x.zoneText.empty()) words.Add(x.zoneText, "ITUZ");  // as the log gave it ("03")
        else words.AddNumber(x.zone, "ITUZ");
        if (!x.society.empty()) NameUnwritten(fieldReport, fieldPlaces, q, "SRX_STRING", x.society);
      } else {
        words.Add(x.society, "SRX_STRING");
      }
      if (!x.lost.empty()) NameUnwritten(fieldReport, fieldPlaces, q, "SRX_STRING", x.lost);
      break;
    }
    case kAA:
      // The age, else the exchange as the log gave it.
      if (q.age != 0) words.AddNumber(q.age, "AGE");
      else words.AddExchange(exch);
      break;
    case kWAE:
    case kSAC:
      // The serial, else the exchange as the log gave it.
      if (q.serialRcvd != 0) words.AddNumber(q.serialRcvd, "SRX");
      else words.AddExchange(exch);
      break;
    default:
      words.AddExchange(exch);
      break;
  }
  if (!areaKey.empty() && areaFile) {
    if (const char* area = areaFile->Find(areaKey)) rec.PutFixed(kAreaAt, std::string_view(area).substr(0, 2), 2);
  }
  rec.PutFixed(kExchangeAt, words.Text(), kExchangeWidth);
  rec.Clean();

  ++qsoCount;
  Write(rec.data(), Record::size());
  if (q.invalid != 0) NameInvalidValues(fieldReport, fieldPlaces, q);
  ReportFields(q);
  return 1;
}

}  // namespace tarvune
