#include "formats/tr_file.h"

#include <array>
#include <cstring>

#include "logfile/calendar.h"
#include "logfile/text.h"
#include "refdata/reference_tables.h"

namespace tarvune {

namespace {

// Band number -> the three-character band label; numbers without a label
// are empty.
constexpr std::array<std::string_view, kBandCount + 1> kBandLabels{
    "",    "160", " 80", " 40", " 30", " 20", " 17", " 15", " 12", " 10", "  6",
    "  4", "  2", "222", "432", "902", "1GH", "2GH", "3GH", "5GH", "10G",
    "24G", "",    "",    "",    "",    "",    "SAT", "PKT", "NOV", "LGT"};

// Mode number -> the three-character mode label (RTTY and AM print blank).
constexpr std::array<std::string_view, 6> kModeLabels{"", "CW ", "SSB", "   ", "   ", "FM "};

// 2070-01-01 00:00 UTC: the two-digit years of a listing read as 1970 to 2069.
constexpr uint32_t kFirstUnlistedYear = 3155760000u;

constexpr std::array<std::string_view, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct ColumnTexts {
  std::string_view heading;
  std::string_view underline;
};

// ContestId -> the exchange part of the column heading and its underline.
constexpr std::array<ColumnTexts, kContestCount + 1> kColumns{{
    {"", ""},
    {"   Rcvd  P Ck  Qth          Mults   Pts", "   ----  - -- -----         -----   ---"},  // 1
    {"   Sent Rcvd Power          Mults   Pts", "   ---- ---- -----          -----   ---"},  // 2
    {"   Sent Rcvd Zone           Mults   Pts", "   ---- ---- ----           -----   ---"},  // 3
    {"   Sent Rcvd Rcvd           Mults   Pts", "   ---- ---- ----           -----   ---"},  // 4
    {"   Sent Rcvd Zone  Qth      Mults   Pts", "   ---- ---- ---- -----     -----   ---"},  // 5
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 6
    {"   Sent Rcvd  Qth           Mults   Pts", "   ---- ---- -----          -----   ---"},  // 7
    {"   Sent Rcvd  Qth           Mults   Pts", "   ---- ---- -----          -----   ---"},  // 8
    {"   Class   Qth              Mults   Pts", "   -----  -----             -----   ---"},  // 9
    {"   Rcvd   Qth               Mults   Pts", "   ----  -----              -----   ---"},  // 10
    {"   Sent Rcvd  Qth           Mults   Pts", "   ---- ---- -----          -----   ---"},  // 11
    {"   Sent Rcvd Rcvd           Mults   Pts", "   ---- ---- ----           -----   ---"},  // 12
    {"   Sent Rcvd  Qth           Mults   Pts", "   ---- ---- -----          -----   ---"},  // 13
    {"   Sent Rcvd Name        Qth       Pts", "   ---- ---- ----        ---       ---"},    // 14
    {"   Sent Rcvd Age            Mults   Pts", "   ---- ---- ---            -----   ---"},  // 15
    {"   Name         Qth         Mults   Pts", "   ----        -----        -----   ---"},  // 16
    {"   Name         Qth         Mults   Pts", "   ----        -----        -----   ---"},  // 17
    {"   Sent Rcvd Zone  Qth      Mults   Pts", "   ---- ---- ---- -----     -----   ---"},  // 18
    {"   Sent Rcvd  Qth           Mults   Pts", "   ---- ---- -----          -----   ---"},  // 19
    {"   Name         1010#  Qth  Mults   Pts", "   ----         ----- ----- -----   ---"},  // 20
    {"   Rcvd  Name         Qth   Mults   Pts", "   ----  ----        -----  -----   ---"},  // 21
    {"   Sent Rcvd Rcvd           Mults   Pts", "   ---- ---- ----           -----   ---"},  // 22
    {"   Sent Rcvd  Qth           Mults   Pts", "   ---- ---- -----          -----   ---"},  // 23
    {"   Sent Rcvd Zone           Mults   Pts", "   ---- ---- ----           -----   ---"},  // 24
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 25
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 26
    {"   Rcvd  Name         Qth   Mults   Pts", "   ----  ----        -----  -----   ---"},  // 27
    {"", ""},                                                                                // 28
    {"   Sent Rcvd  Qth                  Pts", "   ---- ---- -----                ---"},    // 29
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 30
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 31
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 32
    {"   Sent Rcvd Rcvd   Qth     Mults   Pts", "   ---- ---- ----  -----    -----   ---"},  // 33
}};

constexpr std::string_view kHeadingStart = " Band    Date    Time  QSO#  Call worked";
constexpr std::string_view kUnderlineStart = "\r\n ----    ----    ----  ----  -----------";

// Columns of a QSO line.
constexpr std::size_t kCallColumn = 29;
constexpr std::size_t kExchangeColumn = 43;
constexpr std::size_t kMultColumn = 68;
constexpr std::size_t kPointsColumn = 76;
constexpr std::size_t kGeneralExchangeEnd = 67;
// A line this long (or longer) is the column heading of a contest the
// title does not name.
constexpr int kHeadingMinLength = 50;

// The contest's name in a title and its exchange columns; empty for ids
// without them.
std::string_view ContestName(ContestId id) { return id >= 1 && id <= kContestCount ? kContests[id].trTitle : ""; }
const ColumnTexts& ColumnsOf(ContestId id) { return kColumns[id <= kContestCount ? id : 0]; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a contest's lines carry the sent report before the exchange.
bool HasSentReport(ContestId id) {
  switch (id) {
    case kSS: case kFD: case kCQP: case kNAQP: case kGRIDLOC: case k1010: case kSPRINT: case kINTSPR:
      return false;
    default:
      return true;
  }
}

// Mode number -> the ADIF mode a listing keeps (RTTY and AM print blank).
constexpr std::string_view kModeWords[] = {"", "CW", "SSB", "", "", "FM"};

// One character of a line; NUL past its end.
char At(std::string_view line, std::size_t column) { return column < line.size() ? line[column] : '\0'; }

bool IsQsoLine(std::string_view line) { return At(line, 9) == '-' && At(line, 19) == ':'; }

// The fixed-width text at column..column+width, cut at the end of the line.
std::string_view Slice(std::string_view line, std::size_t column, std::size_t width) {
  if (column >= line.size()) return {};
  return line.substr(column, width);
}

// Words of a line separated by spaces, from a start column on. A word is
// taken only when it begins before limit, so that an empty exchange field
// never picks up the multipliers or the points that follow the exchange.
class Words {
 public:
  Words(std::string_view line, std::size_t column, std::size_t limit = kMultColumn)
      : line_(line), pos_(column), limit_(limit) {}
  std::string_view Next() {
    while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    if (pos_ >= line_.size() || pos_ >= limit_) return {};
    std::size_t end = line_.find(' ', pos_);
    if (end == std::string_view::npos) end = line_.size();
    std::string_view word = line_.substr(pos_, end - pos_);
    pos_ = end;
    return word;
  }

 private:
  std::string_view line_;
  std::size_t pos_;
  std::size_t limit_;
};

// The first word from a column on.
std::string_view WordAt(std::string_view line, std::size_t column) { return Words(line, column).Next(); }

// Field setters for one word; a missing word leaves the field as cleared.
template <class Int>
void SetI16(Int& field, std::string_view word) {
  if (!word.empty()) field = static_cast<Int>(LeadingNumber(word));
}
void SetU8(uint8_t& field, std::string_view word) {
  if (!word.empty()) field = static_cast<uint8_t>(LeadingNumber(word));
}
template <std::size_t N>
void SetText(char (&field)[N], std::string_view word) {
  if (!word.empty()) CopyText(field, N, word.data(), word.size());
}
void SetQth(QsoRecord& q, std::string_view word) {
  if (!word.empty()) q.SetQth(word.data(), static_cast<int>(word.size()));
}

// A record's text field as counted text for "%.*s" (fields may be full).
struct Text {
  int length;
  const char* text;
};
template <std::size_t N>
Text FieldText(const char (&field)[N]) {
  return {static_cast<int>(FieldLength(field, N)), field};
}

// Precedence and check characters; a NUL prints as a blank.
int Char(uint8_t c) { return c == 0 ? ' ' : c; }

}  // namespace

int TrFile::ReadLine() {
  // The rest of a line longer than any listing line is dropped, so that
  // its pieces are not taken for lines of their own.
  while (droppingRest_) {
    if (!GetLine(line_, kLineSize)) break;
    droppingRest_ = std::strlen(line_) == kLineSize - 1;
  }
  droppingRest_ = false;
  if (!GetLine(line_, kLineSize)) {
    lineLength_ = 0;
    line_[0] = '\0';
    return -1;
  }
  ++lineNumber_;
  const std::size_t raw = std::strlen(line_);
  droppingRest_ = raw == kLineSize - 1;
  const void* cr = std::memchr(line_, '\r', raw);
  lineLength_ = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - line_) : raw;
  line_[lineLength_] = '\0';
  return static_cast<int>(raw);
}

bool TrFile::ReadTitle() {
  const std::string_view line = Line();
  CopyText(header.year, line.data(), 4);
  const std::size_t lastSpace = line.size() > 5 ? line.rfind(' ') : std::string_view::npos;
  if (lastSpace == std::string_view::npos || lastSpace < 5) return false;
  const std::string_view name = line.substr(5, lastSpace - 5);
  const std::string_view call = Words(line, lastSpace + 1, line.size()).Next();
  CopyText(header.call, call.data(), call.size());

  for (ContestId id = 1; id <= kContestCount; ++id) {
    if (!name.starts_with(ContestName(id))) continue;
    if (id == kARDXDX) {
      // Both sides of the ARRL DX contest share the title: a station whose
      // country is known and is not the USA works the DX side. A call the
      // country file does not know (or a missing file) keeps the USA side.
      const std::shared_ptr<const CtyFile> cty = LoadCountryTable();
      const CountryEntry* country = cty->Find(header.call);
      if (country != nullptr && country->designator != "W") header.contest = kARDXDX;
      continue;
    }
    header.contest = id;
  }
  // A general QSO log as this program writes it: reports before the exchange.
  if (header.contest == kQSO) reportColumns_ = true;
  return true;
}

int TrFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  sentColumn = 0;
  pendingQso_ = false;
  reportColumns_ = false;
  droppingRest_ = false;
  lineNumber_ = 0;
  if (!IsOutput(mode)) {
    // A byte order mark and blank lines before the title are no part of it.
    lineNumber_ = SkipLeadingBlankLines();
    ReadLine();
    if (lineLength_ == 0 || !IsDigit(line_[0])) {
      CopyText(header.call, "NOCALL");
      // No title: a QSO line in its place is the first QSO.
      pendingQso_ = IsQsoLine(Line());
    } else {
      if (ReadTitle() && header.contest == kNoContest) {
        // A contest the title does not name: the heading tells whether
        // the lines carry a sent report.
        header.contest = kQSO;
        int length;
        do {
          length = ReadLine();
          if (length < 0) {
            problem.AtLine(lineNumber_ + 1, "the listing ends before its column heading (\" Band    Date    Time  QSO#  Call worked...\")");
            File::Close();
            return 0;
          }
        } while (length < kHeadingMinLength);
        if (IsQsoLine(Line())) {
          // No heading before the first QSO: keep that QSO for ReadQso.
          pendingQso_ = true;
        } else {
          const std::string_view word = Words(Line(), kExchangeColumn, std::string_view::npos).Next();
          sentColumn = EqualsNoCase(word, "Sent") ? 1 : 0;
          reportColumns_ = sentColumn != 0;
        }
      }
    }
  }
  qsoCount = 0;
  return 1;
}

int TrFile::ReadQso(QsoRecord& q) {
  q.Clear();
  if (pendingQso_) {
    pendingQso_ = false;
  } else {
    for (;;) {
      if (AtEnd()) return 0;
      if (ReadLine() < 0) return 0;
      if (IsQsoLine(Line())) break;
    }
  }
  const std::string_view line = Line();

  int month = -1;
  const std::string_view monthText = Slice(line, 10, 3);
  for (std::size_t i = 0; i < kMonths.size(); ++i)
    if (EqualsNoCase(monthText, kMonths[i])) month = static_cast<int>(i);
  // A line without a month cannot be dated: refuse it rather than guess.
  if (month < 0) {
    problem.AtLine(lineNumber_, Quoted(monthText) + " in columns 11-13 is no month (Jan to Dec)");
    return 0;
  }

  // A line without a call sign, or whose day, year and time are not
  // numbers of a real date, is no QSO.
  const std::string_view call = Slice(line, kCallColumn, 13);
  q.SetCall(call.data(), static_cast<int>(call.size()));
  if (!q.HasCallSign()) {
    problem.AtLine(lineNumber_, "no call sign in columns 30-42");
    return 0;
  }

  const std::string_view day = Slice(line, 7, 2);
  const std::string_view year = Slice(line, 14, 2);
  const std::string_view hour = Slice(line, 17, 2);
  const std::string_view minute = Slice(line, 20, 2);
  const auto badDate = [&] {
    problem.AtLine(lineNumber_, Quoted(Slice(line, 7, 15)) + " in columns 8-22 is no date and time (dd-Mon-yy hh:mm)");
    return 0;
  };
  for (std::string_view number : {day, year, hour, minute})
    if (number.size() != 2 || !IsDigit(number[1]) || !(IsDigit(number[0]) || number[0] == ' ')) return badDate();
  const int64_t fullYear = FullYear(LeadingNumber(year));
  if (!IsCalendarTime(fullYear, month + 1, LeadingNumber(day), LeadingNumber(hour), LeadingNumber(minute), 0))
    return badDate();
  q.SetTimeOn(static_cast<int>(fullYear - 1900), month, static_cast<int>(LeadingNumber(day)),
              static_cast<int>(LeadingNumber(hour)), static_cast<int>(LeadingNumber(minute)));

  const std::string_view modeText = Slice(line, 3, 3);
  for (std::size_t i = 1; i < kModeLabels.size(); ++i)
    if (modeText == kModeLabels[i]) q.mode = static_cast<ModeNumber>(i);
  const std::string_view bandText = Slice(line, 0, 3);
  for (std::size_t i = 1; i < kBandLabels.size(); ++i)
    if (!kBandLabels[i].empty() && bandText == kBandLabels[i]) q.band = static_cast<BandNumber>(i);

  q.points = static_cast<uint8_t>(LeadingNumber(Slice(line, kPointsColumn, std::string_view::npos)));

  // The DX-expedition layout has no multiplier column: its QTH runs
  // through the columns the others use for multipliers.
  const char multStart = At(line, kMultColumn);
  if (header.contest != kDXPED && multStart != '*' && multStart != ' ') {
    Words mults(line.substr(0, kPointsColumn < line.size() ? kPointsColumn : line.size()), kMultColumn,
                kPointsColumn);
    for (int i = 0; i < 2; ++i) {
      const std::string_view word = mults.Next();
      if (word.empty()) break;
      char text[sizeof q.mults];
      CopyText(text, word.data(), word.size());
      q.AddMult(text);
    }
  }

  ReadExchange(q);
  ++qsoCount;
  return 1;
}

void TrFile::ReadExchange(QsoRecord& q) const {
  const std::string_view line = Line();
  switch (header.contest) {
    case kSS: {
      Words w(line, kExchangeColumn);
      SetI16(q.serialRcvd, w.Next());
      const std::string_view precedence = w.Next();
      if (!precedence.empty()) q.precedence = static_cast<uint8_t>(precedence[0]);
      SetU8(q.check, w.Next());
      SetText(q.section, w.Next());
      break;
    }
    case kCQWW: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetU8(q.cqZone, w.Next());
      break;
    }
    case kWPX: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetI16(q.serialRcvd, w.Next());
      break;
    }
    case kIARU: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      const std::string_view zone = w.Next();
      if (!zone.empty() && IsDigit(zone[0])) SetU8(q.ituZone, zone);
      else SetText(q.exchange, zone);
      break;
    }
    case kFD: {
      // Transmitter count in columns 43-45, the class letter in column 46.
      const char cls = At(line, 46);
      if (cls != '\0') q.check = static_cast<uint8_t>(cls);
      if (line.size() > kExchangeColumn) q.precedence = static_cast<uint8_t>(LeadingNumber(Slice(line, 43, 3)));
      SetText(q.section, WordAt(line, 47));
      break;
    }
    case kCQP: {
      Words w(line, kExchangeColumn);
      SetI16(q.serialRcvd, w.Next());
      SetText(q.exchange, w.Next());
      break;
    }
    case kDXPED: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      if (At(line, 53) != ' ') SetText(q.name, WordAt(line, 53));
      if (At(line, 65) != ' ') SetText(q.exchange, WordAt(line, 65));
      break;
    }
    case kAA: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetU8(q.age, w.Next());
      break;
    }
    case kNAQP: {
      Words w(line, kExchangeColumn);
      SetText(q.name, w.Next());
      SetText(q.exchange, w.Next());
      break;
    }
    case kGRIDLOC: {
      Words w(line, kExchangeColumn);
      SetText(q.name, w.Next());
      if (At(line, 55) != ' ') SetText(q.exchange, w.Next());
      break;
    }
    case kYODX: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetU8(q.cqZone, w.Next());
      if (At(line, 58) != ' ') SetText(q.exchange, WordAt(line, 58));
      break;
    }
    case k1010: {
      Words w(line, kExchangeColumn);
      SetText(q.name, w.Next());
      // The member number is right-aligned to column 60.
      if (IsDigit(At(line, 59)) || IsDigit(At(line, 60))) SetI16(q.tenTenNumber, WordAt(line, 56));
      SetText(q.exchange, WordAt(line, 62));
      break;
    }
    case kSPRINT:
    case kINTSPR: {
      Words w(line, kExchangeColumn);
      SetI16(q.serialRcvd, w.Next());
      SetText(q.name, w.Next());
      SetText(q.exchange, w.Next());
      break;
    }
    case kARCI: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetI16(q.arciNumber, w.Next());
      const std::string_view qth = w.Next();
      if (!qth.empty() && !IsDigit(qth[0])) SetText(q.exchange, qth);
      break;
    }
    case kIOTA: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetI16(q.serialRcvd, w.Next());
      if (At(line, 59) != ' ') SetText(q.exchange, WordAt(line, 59));
      break;
    }
    case kQSO: {
      const std::string_view area = line.substr(0, line.size() < kGeneralExchangeEnd ? line.size() : kGeneralExchangeEnd);
      Words w(area, reportColumns_ ? 44 : kExchangeColumn, kGeneralExchangeEnd);
      if (reportColumns_) {
        SetI16(q.rstSent, w.Next());
        SetI16(q.rstRcvd, w.Next());
      }
      std::size_t n = 0;
      for (std::string_view word = w.Next(); !word.empty(); word = w.Next()) {
        if (n > 0 && n + 1 < sizeof q.exchange) q.exchange[n++] = ' ';
        n += CopyText(q.exchange + n, sizeof q.exchange - n, word.data(), word.size());
      }
      break;
    }
    case kSTEWP: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      const std::string_view next = w.Next();
      if (!next.empty() && IsDigit(next[0])) {
        SetI16(q.rstRcvd, next);
        SetText(q.exchange, w.Next());
      } else {
        SetText(q.exchange, next);
      }
      break;
    }
    case kHELV: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetI16(q.serialRcvd, w.Next());
      if (At(line, 59) != ' ') SetQth(q, w.Next());
      break;
    }
    case kWAG: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      if (At(line, 56) != ' ') SetI16(q.serialRcvd, w.Next());
      SetQth(q, w.Next());
      break;
    }
    case kARI:
    case kRAC: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      const std::string_view next = w.Next();
      if (!next.empty() && IsDigit(next[0])) {
        SetI16(q.serialRcvd, next);
        SetQth(q, w.Next());
      } else {
        SetQth(q, next);
      }
      break;
    }
    default: {
      Words w(line, 44);
      SetI16(q.rstSent, w.Next());
      SetI16(q.rstRcvd, w.Next());
      SetText(q.exchange, w.Next());
      break;
    }
  }
}

int TrFile::WriteHeader(LogHeader h) {
  if (!TakesContest(h.contest)) return 0;
  header = h;
  if (header.contest == kNoContest) header.contest = kQSO;
  // A line keeps the call, date and time to the minute, band, mode, the
  // sent report where the contest has one and the received exchange; the
  // title the station's call and the contest.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "BAND", "MODE", "STATION_CALLSIGN", "CONTEST_ID"});
  fieldPlaces.Add("TIME_ON", FieldCheck::kMinutes);
  if (HasSentReport(header.contest)) fieldPlaces.Add("RST_SENT");
  fieldPlaces.Add(ExchangeFieldNames(header.contest));
  writtenModes = kModeWords;
  return 1;
}

void TrFile::AppendPageHeader(const QsoRecord& q) {
  if (qsoCount != 1) out_.Append('\f');
  if (IsDigit(header.year[0])) {
    const std::size_t n = FieldLength(header.year, sizeof header.year);
    out_.Append(std::string_view(header.year, n < 4 ? n : 4));
  } else {
    AppendUtc(out_.str(), q.timeOn, "%Y");
  }
  out_.Append(' ').Append(ContestName(header.contest)).Append(' ');
  out_.Append(std::string_view(header.call, FieldLength(header.call, sizeof header.call)));
  out_.Append("\r\n\r\n\r\n");
  out_.Append(kHeadingStart).Append(ColumnsOf(header.contest).heading);
  out_.Append(kUnderlineStart).Append(ColumnsOf(header.contest).underline).Append("\r\n");
}

int TrFile::WriteQso(const QsoRecord& q) {
  // A band without a label, a mode the numbering lacks, or a year the
  // two-digit year column does not give back (1970 to 2069) cannot be
  // listed: the record is refused rather than read back changed.
  if (q.band != 0 && (q.band >= kBandLabels.size() || kBandLabels[q.band].empty())) return 0;
  if (q.ModeOnlyNamed()) return 0;
  if (q.timeOn >= kFirstUnlistedYear) return 0;
  ++qsoCount;
  out_.Clear();
  if ((qsoCount - 1) % kQsosPerPage == 0) AppendPageHeader(q);
  else if ((qsoCount - 1) % kQsosPerBlock == 0) out_.Append("\r\n");

  // A band or mode without a label prints blank in its three columns, so
  // that every later column stays where the reader looks for it.
  const std::string_view band = q.band < kBandLabels.size() ? kBandLabels[q.band] : "";
  out_.Append(band.empty() ? "   " : band);
  const std::string_view mode = q.mode < kModeLabels.size() ? kModeLabels[q.mode] : "";
  out_.Append(mode.empty() ? "   " : mode);
  out_.Append(' ');
  // "%d-%b-%y %H:%M "
  if (q.timeOn / 86400 != dateDay_) {
    std::string day;
    AppendUtc(day, q.timeOn, "%d-%b-%y ");
    if (day.size() == sizeof dateText_) std::memcpy(dateText_, day.data(), sizeof dateText_);
    dateDay_ = day.size() == sizeof dateText_ ? q.timeOn / 86400 : UINT32_MAX;
  }
  if (dateDay_ != UINT32_MAX) {
    const uint32_t second = q.timeOn % 86400;
    char time[6];
    std::memcpy(time, &kTwoDigits[2 * static_cast<std::size_t>(second / 3600)], 2);
    time[2] = ':';
    std::memcpy(time + 3, &kTwoDigits[2 * static_cast<std::size_t>(second / 60 % 60)], 2);
    time[5] = ' ';
    out_.Append(std::string_view(dateText_, sizeof dateText_)).Append(std::string_view(time, sizeof time));
  } else {
    AppendUtc(out_.str(), q.timeOn, "%d-%b-%y %H:%M ");
  }
  // The number ends in column 27 (28 from 100000 on), so the call always
  // starts in column 29.
  const unsigned long n = qsoCount;
  // The columns every line has are appended directly (the same text as
  // "%4lu  ", "%-14.*s" and " %-3d "): they are written for every QSO.
  if (n < 10000) out_.AppendNumberPadded(static_cast<long>(n), 4).Append("  ");
  else if (n < 100000) out_.AppendNumberPadded(static_cast<long>(n), 5).Append(' ');
  else out_.AppendNumberPadded(static_cast<long>(n), 6);
  const Text call = FieldText(q.call);
  out_.AppendAtLeast(std::string_view(call.text, static_cast<std::size_t>(call.length)), 14);
  if (HasSentReport(header.contest)) out_.Append(' ').AppendNumberPadded(q.rstSent, 3, true).Append(' ');
  AppendExchange(q);
  out_.Append("\r\n");
  ReportFields(q);
  Write(out_.data(), static_cast<int>(out_.size()));
  return 1;
}

void TrFile::AppendExchange(const QsoRecord& q) {
  const Text exchange = FieldText(q.exchange);
  const Text name = FieldText(q.name);
  const Text qth = FieldText(q.qth);
  const Text section = FieldText(q.section);
  const Text mults = FieldText(q.mults);
  const int r = q.rstRcvd;
  bool tail = true;          // multipliers and points follow
  bool narrowPoints = false; // points in two columns right after the multipliers
  switch (header.contest) {
    case kSS:
      out_.Appendf("%4d  %c %2d %-5.*s         ", q.serialRcvd, Char(q.precedence), q.check, section.length,
                   section.text);
      break;
    case kCQWW:
      // " %-3d  %02d            ", the columns of most lines, appended directly.
      out_.Append(' ').AppendNumberPadded(r, 3, true).Append("  ").AppendNumber(q.cqZone, 2).Append("            ");
      break;
    case kWPX:
      out_.Appendf(" %-3d %4d           ", r, q.serialRcvd);
      break;
    case kIARU:
      if (q.ituZone != 0) out_.Appendf(" %-3d  %02d            ", r, q.ituZone);
      else out_.Appendf(" %-3d     %5.*s      ", r, exchange.length, exchange.text);
      break;
    case kARRL10:
      if (q.ExchangeStartsWithDigit()) out_.Appendf(" %-3d %4.*s           ", r, exchange.length, exchange.text);
      else out_.Appendf(" %-3d       %-5.*s    ", r, exchange.length, exchange.text);
      break;
    case kARRL160: case kCQ160: case kARDXDX: case kKCJ:
      out_.Appendf(" %-3d %-5.*s          ", r, exchange.length, exchange.text);
      break;
    case kFD:
      out_.Appendf("%3d%c     %-3.*s             ", q.precedence, Char(q.check), section.length, section.text);
      break;
    case kCQP:
      out_.Appendf(" %3d  %-4.*s               ", q.serialRcvd, exchange.length, exchange.text);
      break;
    case kDXPED:
      out_.Appendf(" %-3d %-11.*s %-11.*s %d", r, name.length, name.text, exchange.length, exchange.text,
                   q.points);
      tail = false;
      break;
    case kAA:
      out_.Appendf(" %-3d  %02d            ", r, q.age);
      break;
    case kNAQP: case kGRIDLOC:
      out_.Appendf("%-8.*s    %-4.*s         ", name.length, name.text, exchange.length, exchange.text);
      break;
    case kYODX:
      out_.Appendf(" %-3d  %02d  %-9.*s ", r, q.cqZone, exchange.length, exchange.text);
      break;
    case k1010:
      if (q.tenTenNumber == 0)
        out_.Appendf("%-8.*s           %-5.*s", name.length, name.text, exchange.length, exchange.text);
      else
        out_.Appendf("%-8.*s     %5d %-5.*s", name.length, name.text, q.tenTenNumber, exchange.length,
                     exchange.text);
      tail = false;
      break;
    case kSPRINT:
      out_.Appendf("%4d  %-10.*s  %-5.*s  ", q.serialRcvd, name.length, name.text, exchange.length, exchange.text);
      break;
    case kJADX:
      out_.Appendf(" %-3d  %-3.*s           ", r, exchange.length, exchange.text);
      break;
    case kARCI:
      // Both widths keep the QTH in column 59 and the multipliers in 68.
      if (static_cast<uint16_t>(q.arciNumber) >= 10000)
        out_.Appendf(" %-3d %5d %-6.*s   ", r, q.arciNumber, exchange.length, exchange.text);
      else
        out_.Appendf(" %-3d %4d  %-6.*s   ", r, q.arciNumber, exchange.length, exchange.text);
      break;
    case kIOTA:
      out_.Appendf(" %-3d %4d  %-8.*s ", r, q.serialRcvd, exchange.length, exchange.text);
      narrowPoints = true;
      break;
    case kINTSPR:
      out_.Appendf("%4d  %-11.*s %-6.*s ", q.serialRcvd, name.length, name.text, exchange.length, exchange.text);
      narrowPoints = true;
      break;
    case kSTEWP:
      if (r != 0) out_.Appendf(" %-3d %4.*s           ", r, exchange.length, exchange.text);
      else out_.Appendf("     %4.*s           ", exchange.length, exchange.text);
      break;
    case kHELV:
      out_.Appendf(" %-3d %4d %3.*s       ", r, q.serialRcvd, qth.length, qth.text);
      break;
    case kWAG: case kARI: case kRAC:
      if (q.serialRcvd == 0) out_.Appendf(" %-3d       %-5.*s    ", r, qth.length, qth.text);
      else out_.Appendf(" %-3d %4d  %-5.*s    ", r, q.serialRcvd, qth.length, qth.text);
      narrowPoints = header.contest != kWAG;
      break;
    default:
      out_.Appendf(" %-3d %4.*s           ", r, exchange.length, exchange.text);
      break;
  }
  if (tail) {
    // "%-8.*s%2d" or "%-8.*s %d"
    out_.AppendAtLeast(std::string_view(mults.text, static_cast<std::size_t>(mults.length)), 8);
    if (narrowPoints) out_.AppendNumberPadded(q.points, 2);
    else out_.Append(' ').AppendNumber(q.points);
  }
}

}  // namespace tarvune
