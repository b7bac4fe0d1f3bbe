#include "formats/tr/tr_file.h"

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

// Mode number -> the three-character mode label. RTTY is the logger's
// digital mode, "DIG"; AM and the modes beyond FM have no label, and a
// blank label is a QSO without a mode.
constexpr std::array<std::string_view, 6> kModeLabels{"", "CW ", "SSB", "DIG", "", "FM "};
// Another label a listing may give RTTY.
constexpr std::string_view kRttyLabel = "RTY";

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
// The call's columns 29-41 as the reader takes them, with a blank after them.
constexpr std::size_t kCallWidth = 13;
constexpr std::size_t kExchangeColumn = 43;
constexpr std::size_t kMultColumn = 68;
constexpr std::size_t kPointsColumn = 76;
// Room for the columns of a line from the exchange on.
constexpr std::size_t kLineRoom = 96;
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

// Mode number -> the ADIF mode a listing keeps (AM has no label).
constexpr std::string_view kModeWords[] = {"", "CW", "SSB", "RTTY", "", "FM"};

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
    const bool title = lineLength_ != 0 && IsDigit(line_[0]);
    if (!title) {
      CopyText(header.call, "NOCALL");
      // No title: a QSO line in its place is the first QSO.
      pendingQso_ = IsQsoLine(Line());
    }
    if (!title || !ReadTitle()) {
      // Without a title that names a contest, the listing is a general
      // one: the reports, then the words of the exchange, kept as the
      // general log's exchange.
      header.contest = kQSO;
      reportColumns_ = true;
    } else if (header.contest == kNoContest) {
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
  const std::string_view call = Slice(line, kCallColumn, kCallWidth);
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

  // A blank band or mode is none; a label the listing does not have is an
  // invalid one, never another band or mode.
  const std::string_view modeText = Slice(line, 3, 3);
  std::size_t m = 1;
  while (m < kModeLabels.size() && (kModeLabels[m].empty() || modeText != kModeLabels[m])) ++m;
  if (m < kModeLabels.size()) q.mode = static_cast<ModeNumber>(m);
  else if (modeText == kRttyLabel) q.mode = kRTTY;
  else if (modeText != "   ") q.MarkInvalid(kValueMode);
  const std::string_view bandText = Slice(line, 0, 3);
  std::size_t b = 1;
  while (b < kBandLabels.size() && (kBandLabels[b].empty() || bandText != kBandLabels[b])) ++b;
  if (b < kBandLabels.size()) q.band = static_cast<BandNumber>(b);
  else if (bandText != "   ")
    q.MarkInvalid(kValueBand, "band " + Quoted(bandText) + " in columns 1-3 is no band of a TR listing");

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
      // The precedence is a letter and the check digits: a line without one
      // goes on with the next (a section begins with a letter).
      std::string_view word = w.Next();
      if (word.size() == 1 && !IsDigit(word[0])) {
        q.precedence = static_cast<uint8_t>(word[0]);
        word = w.Next();
      }
      if (!word.empty() && IsDigit(word[0])) {
        if (const uint32_t check = DigitsValueOf(word, 2); check != kNotDigits) q.check = static_cast<uint8_t>(check);
        else q.MarkInvalid(kValueCheck);  // no two digits of a year
        word = w.Next();
      }
      SetText(q.section, word);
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
      // Transmitter count in columns 43-45, the class letter in column 46
      // (a blank for none).
      const char cls = At(line, 46);
      if (cls != '\0' && cls != ' ') q.check = static_cast<uint8_t>(cls);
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
      // A blank in the name's column is a QSO without a name.
      Words w(line, kExchangeColumn);
      if (At(line, kExchangeColumn) != ' ') SetText(q.name, w.Next());
      SetText(q.exchange, w.Next());
      break;
    }
    case kGRIDLOC: {
      Words w(line, kExchangeColumn);
      if (At(line, kExchangeColumn) != ' ') SetText(q.name, w.Next());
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
      if (At(line, kExchangeColumn) != ' ') SetText(q.name, w.Next());
      // The member number is right-aligned to column 60.
      if (IsDigit(At(line, 59)) || IsDigit(At(line, 60))) SetI16(q.tenTenNumber, WordAt(line, 56));
      SetText(q.exchange, WordAt(line, 62));
      break;
    }
    case kSPRINT:
    case kINTSPR: {
      // The name stands in column 49: a blank there is a QSO without one.
      Words w(line, kExchangeColumn);
      SetI16(q.serialRcvd, w.Next());
      if (At(line, 49) != ' ') SetText(q.name, w.Next());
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
      // The QTH right-aligned in columns 58-60.
      if (At(line, 58) != ' ' || At(line, 59) != ' ' || At(line, 60) != ' ') SetQth(q, w.Next());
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


namespace {

// The writer's half: each contest's exchange as cells in fixed columns.
//
// A cell's value is printed at its width from its column (left-aligned, or
// right-aligned and, for a zone or an age, zero-padded to two digits). A
// longer value runs on to the right, the words after it standing later, as
// long as a blank is left before the next value the reader finds by its
// column (kFixed) and before the multipliers in column 68: every column the
// reader looks at stays where it looks for it. A value that does not fit, a
// text the reader would not give back (a blank or a control character in
// it, a digit first where a digit means a number) and a value the log gave
// but that is invalid are not written: the cell holds the listing's none (0
// for a number, blanks for a text) and the field is named in the loss line.
enum class Value : uint8_t {
  kRstRcvd, kSerial, kCqZone, kItuZone, kAge, kTenTen, kArci, kCheck, kTransmitters,  // numbers
  kPrecedence, kClass,                                                                // letters
  kSection, kName, kQth, kExchange,                                                    // texts
  kSociety,  // the IARU society a headquarters station sends
};
enum class Align : uint8_t { kLeft, kRight, kZeroPadded };
enum CellFlag : uint8_t {
  kBlankWhenNone = 1,    // a number of 0 prints blank, which the reader takes for none
  kNoLeadingDigit = 2,   // the reader does not take a word that begins with a digit
  kDigitAfterBlank = 4,  // ... when the cell before is blank (it takes the word for that cell's number)
  kTouchesNext = 8,      // the next cell follows without a blank (Field Day's "12F")
  kWords = 16,           // words with a blank between them (the general listing's exchange)
  kFixed = 32,           // the reader finds the value by its column: it stands there or is not written
};
struct Cell {
  Value value;
  uint8_t column;
  uint8_t width;
  Align align;
  uint8_t flags = 0;
  // The last column the value may fill (Make sets it): one before the next
  // cell the reader finds by its column, or the exchange's end, with a blank
  // between them.
  uint8_t last = 0;
};
enum class Tail : uint8_t {
  kMults,        // the multipliers in column 68, a blank, the points
  kNarrowMults,  // the multipliers in column 68, the points in two columns from 76
  kPoints,       // a blank in column 76 and the points (no multiplier column)
  kNone,
};
struct Layout {
  std::array<Cell, 4> cells;
  uint8_t count;
  Tail tail;
  uint8_t lastColumn;  // the last column the exchange fills
};

constexpr Layout Make(std::initializer_list<Cell> cells, Tail tail = Tail::kMults, uint8_t lastColumn = 66) {
  Layout l{{}, 0, tail, lastColumn};
  for (const Cell& c : cells) l.cells[l.count++] = c;
  for (uint8_t i = 0; i < l.count; ++i) {
    Cell& cell = l.cells[i];
    cell.last = lastColumn;
    for (uint8_t j = i + 1; j < l.count; ++j) {
      if ((l.cells[j].flags & kFixed) == 0) continue;
      cell.last = static_cast<uint8_t>(l.cells[j].column - ((cell.flags & kTouchesNext) != 0 && j == i + 1 ? 1 : 2));
      break;
    }
  }
  return l;
}

using enum Value;
using Align::kLeft, Align::kRight, Align::kZeroPadded;
// The received report after the sent one (" %-3d %-3d").
constexpr Cell kRst{kRstRcvd, 49, 3, kLeft};

constexpr Layout kSsLayout = Make({{kSerial, 43, 4, kRight}, {kPrecedence, 49, 1, kLeft},
                                   {kCheck, 51, 2, kRight}, {kSection, 54, 5, kLeft}});
constexpr Layout kCqZoneLayout = Make({kRst, {kCqZone, 54, 2, kZeroPadded}});
constexpr Layout kSerialLayout = Make({kRst, {kSerial, 53, 4, kRight}});
constexpr Layout kItuZoneLayout = Make({kRst, {kItuZone, 54, 2, kZeroPadded}});
constexpr Layout kSocietyLayout = Make({kRst, {kSociety, 57, 5, kRight}});
constexpr Layout kNumberLayout = Make({kRst, {kExchange, 53, 4, kRight}});
constexpr Layout kTenMeterTextLayout = Make({kRst, {kExchange, 59, 5, kLeft}});
constexpr Layout kAreaLayout = Make({kRst, {kExchange, 53, 5, kLeft}});
constexpr Layout kFdLayout =
    Make({{kTransmitters, 43, 3, kRight, kFixed | kTouchesNext}, {kClass, 46, 1, kLeft, kFixed}, {kSection, 52, 3, kLeft}});
constexpr Layout kCqpLayout = Make({{kSerial, 44, 3, kRight}, {kExchange, 49, 4, kLeft}});
constexpr Layout kDxpedLayout =
    Make({kRst, {kName, 53, 11, kLeft, kFixed}, {kExchange, 65, 11, kLeft, kFixed}}, Tail::kPoints, 75);
constexpr Layout kAgeLayout = Make({kRst, {kAge, 54, 2, kZeroPadded}});
constexpr Layout kNameLayout = Make({{kName, 43, 8, kLeft, kFixed}, {kExchange, 55, 4, kLeft, kFixed}});
constexpr Layout kYodxLayout = Make({kRst, {kCqZone, 54, 2, kZeroPadded}, {kExchange, 58, 9, kLeft, kFixed}});
constexpr Layout kTenTenLayout =
    Make({{kName, 43, 8, kLeft, kFixed}, {kTenTen, 56, 5, kRight, kFixed | kBlankWhenNone},
          {kExchange, 62, 5, kLeft, kFixed}},
         Tail::kNone);
constexpr Layout kSprintLayout =
    Make({{kSerial, 43, 4, kRight}, {kName, 49, 10, kLeft, kFixed}, {kExchange, 61, 5, kLeft}});
constexpr Layout kJadxLayout = Make({kRst, {kExchange, 54, 3, kLeft}});
constexpr Layout kArciLayout = Make({kRst, {kArci, 53, 4, kRight}, {kExchange, 59, 6, kLeft, kNoLeadingDigit}});
constexpr Layout kIotaLayout =
    Make({kRst, {kSerial, 53, 4, kRight}, {kExchange, 59, 8, kLeft, kFixed}}, Tail::kNarrowMults);
constexpr Layout kIntSprintLayout =
    Make({{kSerial, 43, 4, kRight}, {kName, 49, 11, kLeft, kFixed}, {kExchange, 61, 6, kLeft}}, Tail::kNarrowMults);
constexpr Layout kStewPerryLayout =
    Make({{kRstRcvd, 49, 3, kLeft, kBlankWhenNone}, {kExchange, 53, 4, kRight, kDigitAfterBlank}});
constexpr Layout kHelvetiaLayout = Make({kRst, {kSerial, 53, 4, kRight}, {kQth, 58, 3, kRight, kFixed}});
constexpr Layout kWagLayout =
    Make({kRst, {kSerial, 53, 4, kRight, kFixed | kBlankWhenNone}, {kQth, 59, 5, kLeft}});
constexpr Layout kAreaSerialLayout =
    Make({kRst, {kSerial, 53, 4, kRight, kBlankWhenNone}, {kQth, 59, 5, kLeft, kDigitAfterBlank}}, Tail::kNarrowMults);
constexpr Layout kGeneralLayout = Make({kRst, {kExchange, 53, 4, kRight, kWords}});

// The layout of a contest's exchange. IARU lays a zone out otherwise than
// a society, the ARRL 10 m contest a serial otherwise than a state.
const Layout& LayoutOf(ContestId contest, const QsoRecord& q) {
  switch (contest) {
    case kSS: return kSsLayout;
    case kCQWW: return kCqZoneLayout;
    case kWPX: return kSerialLayout;
    case kIARU: return q.ituZone != 0 ? kItuZoneLayout : kSocietyLayout;
    case kARRL10: return q.ExchangeStartsWithDigit() ? kNumberLayout : kTenMeterTextLayout;
    case kARRL160: case kCQ160: case kARDXDX: case kKCJ: return kAreaLayout;
    case kFD: return kFdLayout;
    case kCQP: return kCqpLayout;
    case kDXPED: return kDxpedLayout;
    case kAA: return kAgeLayout;
    case kNAQP: case kGRIDLOC: return kNameLayout;
    case kYODX: return kYodxLayout;
    case k1010: return kTenTenLayout;
    case kSPRINT: return kSprintLayout;
    case kJADX: return kJadxLayout;
    case kARCI: return kArciLayout;
    case kIOTA: return kIotaLayout;
    case kINTSPR: return kIntSprintLayout;
    case kSTEWP: return kStewPerryLayout;
    case kHELV: return kHelvetiaLayout;
    case kWAG: return kWagLayout;
    case kARI: case kRAC: return kAreaSerialLayout;
    case kQSO: return kGeneralLayout;
    default: return kNumberLayout;
  }
}

// The ADIF name of what a cell holds, for the loss line ("" for the
// exchange, whose name is the contest's), and the kinds of invalid value
// (QsoValues::invalid) it may be.
struct ValueInfo {
  std::string_view name;
  uint32_t kinds;
};
constexpr ValueInfo InfoOf(Value v) {
  switch (v) {
    case kRstRcvd: return {"RST_RCVD", kValueReport};
    case kSerial: return {"SRX", kValueSerial};
    case kCqZone: return {"CQZ", kValueCqZone};
    case kItuZone: return {"ITUZ", kValueItuZone};
    case kAge: return {"AGE", kValueAge};
    case kTenTen: return {"TEN_TEN", kValueNumber};
    case kArci: return {"ARCI_NUM", kValueNumber};
    case kCheck: return {"CHECK", kValueCheck};
    case kTransmitters: case kClass: return {"CLASS", kValuePrecedence | kValueCheck};
    case kPrecedence: return {"PRECEDENCE", kValuePrecedence};
    case kSection: return {"ARRL_SECT", kValueSection};
    case kName: return {"NAME", kValueName};
    case kQth: return {"QTH", 0};
    case kExchange: return {"", kValueState | kValueSection | kValueGrid | kValuePower};
    case kSociety: return {"SRX_STRING", 0};
  }
  return {"", 0};
}

template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  return {field, FieldLength(field, N)};
}

// The society of an IARU QSO: a record with fields gives it as its
// SRX_STRING (its exchange may be a comment, and is empty without either),
// one without as its exchange.
std::string_view SocietyOf(const QsoRecord& q) {
  return q.exchange[0] == '\0' || q.fields.Empty() ? TextOf(q.exchange) : q.fields.Value("SRX_STRING");
}

// A cell's value as the listing prints it.
struct Printed {
  std::string_view text;
  bool none = false;  // the record holds none: a number of 0, no text
  char buffer[24];
};

void PrintNumber(Printed& p, long value, bool twoDigits) {
  p.none = value == 0;
  // The numbers of most cells (reports, zones, serials) have up to four
  // digits: printed from the table of two-digit texts.
  if (value >= 0 && value < 10000) {
    const std::size_t high = static_cast<std::size_t>(value / 100), low = static_cast<std::size_t>(value % 100);
    char* d = p.buffer;
    if (high >= 10) *d++ = kTwoDigits[2 * high];
    if (high > 0) *d++ = kTwoDigits[2 * high + 1];
    if (high > 0 || low >= 10 || twoDigits) *d++ = kTwoDigits[2 * low];
    *d++ = kTwoDigits[2 * low + 1];
    p.text = std::string_view(p.buffer, static_cast<std::size_t>(d - p.buffer));
    return;
  }
  const int n = FormatNumber(p.buffer, sizeof p.buffer, value, twoDigits ? 2 : 0);
  p.text = std::string_view(p.buffer, static_cast<std::size_t>(n));
}

void PrintValue(Printed& p, Value v, const QsoRecord& q) {
  switch (v) {
    case kRstRcvd: return PrintNumber(p, q.rstRcvd, false);
    case kSerial: return PrintNumber(p, q.serialRcvd, false);
    case kCqZone: return PrintNumber(p, q.cqZone, true);
    case kItuZone: return PrintNumber(p, q.ituZone, true);
    case kAge: return PrintNumber(p, q.age, true);
    case kTenTen: return PrintNumber(p, q.tenTenNumber, false);
    case kArci: return PrintNumber(p, q.arciNumber, false);
    // A Sweepstakes check is a number, 0 among them; none is blank, which
    // the reader takes for none (the word after it begins with a letter).
    case kCheck:
      if (!q.HasCheck()) {
        p.text = {};
        p.none = true;
        return;
      }
      PrintNumber(p, q.check, false);
      p.none = false;
      return;
    // Field Day's transmitters: the record's none is a blank, printed as its
    // number (32), which reads back as that none.
    case kTransmitters:
      PrintNumber(p, q.precedence, false);
      p.none = q.precedence == 0 || q.precedence == ' ';
      return;
    case kPrecedence: case kClass: {
      const uint8_t c = v == kPrecedence ? q.precedence : q.check;
      p.none = c == 0 || c == ' ' || c == kNoCheck;
      p.buffer[0] = static_cast<char>(c);
      p.text = std::string_view(p.buffer, p.none ? 0 : 1);
      return;
    }
    case kSection: p.text = TextOf(q.section); break;
    case kName: p.text = TextOf(q.name); break;
    case kQth: p.text = TextOf(q.qth); break;
    case kExchange: p.text = TextOf(q.exchange); break;
    case kSociety: p.text = SocietyOf(q); break;
  }
  p.none = p.text.empty();
}

// Whether the reader gives a cell's text back as it is: one word of
// printable characters (with kWords, words with one blank between them);
// a Sweepstakes precedence is a letter.
bool ReadsBack(const Cell& cell, std::string_view text, bool blankBefore) {
  if (cell.value < kPrecedence || text.empty()) return true;
  const bool words = (cell.flags & kWords) != 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c > ' ' && c != 0x7F) continue;
    if (c == ' ' && words && i > 0 && i + 1 < text.size() && text[i + 1] != ' ') continue;
    return false;
  }
  if (cell.value == kPrecedence) return !IsDigit(text[0]);
  if (IsDigit(text[0]) && ((cell.flags & kNoLeadingDigit) != 0 || ((cell.flags & kDigitAfterBlank) != 0 && blankBefore)))
    return false;
  return true;
}

}  // namespace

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
  // A band without a label, a mode without one (AM, the digital modes but
  // RTTY, a mode the numbering lacks), a call longer than the call column
  // gives back, or a year the two-digit year column does not give back
  // (1970 to 2069) cannot be listed: the record is refused rather than read
  // back changed.
  if (q.band != 0 && (q.band >= kBandLabels.size() || kBandLabels[q.band].empty())) return 0;
  if (q.ModeOnlyNamed() || (q.mode != 0 && (q.mode >= kModeLabels.size() || kModeLabels[q.mode].empty()))) return 0;
  if (q.call[kCallWidth] != '\0') return 0;
  if (q.timeOn >= kFirstUnlistedYear) return 0;
  ++qsoCount;
  out_.Clear();
  if ((qsoCount - 1) % kQsosPerPage == 0) AppendPageHeader(q);
  else if ((qsoCount - 1) % kQsosPerBlock == 0) out_.Append("\r\n");
  lineStart_ = out_.size();

  // No band or mode prints blank in its three columns, so that every later
  // column stays where the reader looks for it.
  out_.Append(q.band != 0 ? kBandLabels[q.band] : "   ");
  out_.Append(q.mode != 0 ? kModeLabels[q.mode] : "   ");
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
  out_.AppendAtLeast(TextOf(q.call), 14);
  if (HasSentReport(header.contest)) {
    // Columns 44-46, or to 47 with a blank before the received report.
    out_.Append(' ');
    if (q.rstSent >= -999 && q.rstSent <= 9999) {
      out_.AppendNumberPadded(q.rstSent, 3, true).Append(' ');
    } else {
      out_.Append("0   ");
      fieldReport.NotWritten("RST_SENT");
    }
    if (q.rstSent == 0 && (q.invalid & kValueReport) != 0) NameInvalid(q, "RST_SENT");
  }
  AppendExchange(q);
  out_.Append("\r\n");
  ReportFields(q);
  Write(out_.data(), static_cast<int>(out_.size()));
  return 1;
}

void TrFile::NameInvalid(const QsoRecord& q, std::string_view name) {
  // A record that carries its fields has an invalid number named by that
  // field's own check (its text is not the number written, unless it reads
  // as the number's none, "0"); the other fields, and every value of a
  // record without fields, are named here.
  const FieldCheck check = FieldPlaces::DefaultCheck(name);
  if (q.fields.Empty() || check == FieldCheck::kAsIs || FieldReadsAsNone(check, q.fields.Value(name)))
    fieldReport.NotWritten(name);
}

std::string_view TrFile::ExchangeName(const QsoRecord& q) const {
  // Of the contest's fields the exchange text stands for, the first the
  // record has, else the first of them.
  std::string_view first;
  for (const std::string_view name : ExchangeFieldNames(header.contest)) {
    if (name == "RST_RCVD" || name == "SRX" || name == "CQZ" || name == "ITUZ" || name == "AGE" ||
        name == "TEN_TEN" || name == "ARCI_NUM" || name == "NAME" || name == "QTH" || name == "CLASS" ||
        name == "ARRL_SECT" || name == "PRECEDENCE" || name == "CHECK")
      continue;
    if (q.fields.Has(name)) return name;
    if (first.empty()) first = name;
  }
  return first.empty() ? "SRX_STRING" : first;
}

void TrFile::AppendExchange(const QsoRecord& q) {
  const Layout& layout = LayoutOf(header.contest, q);
  // An IARU line holds the zone or the society, not both (the zone the
  // society's field gives again is no loss).
  if (&layout == &kItuZoneLayout) {
    const std::string_view society = SocietyOf(q);
    if (!society.empty() && DigitsValueOf(society, 2) != q.ituZone) fieldReport.NotWritten("SRX_STRING");
  }
  // The rest of the line is laid out in blanks, each value copied to its
  // columns, and appended at once. Every value is bounded by the columns
  // of its cell and the multipliers and points by their fields' sizes.
  const std::size_t first = out_.size() - lineStart_;
  char area[kLineRoom];
  std::memset(area, ' ', sizeof area);
  std::size_t end = first;  // the line's length
  const auto put = [&](std::size_t column, std::string_view text) {
    if (column < first || column + text.size() > first + sizeof area) return;
    char* to = area + (column - first);
    for (const char c : text) *to++ = c;
    if (column + text.size() > end) end = column + text.size();
  };
  const auto padTo = [&](std::size_t column) {
    if (column > end) end = column < first + sizeof area ? column : first + sizeof area;
  };
  Printed p;
  bool blankBefore = false;
  // The first column the next value may take: the line holds a blank
  // before it.
  std::size_t free = first;
  for (uint8_t i = 0; i < layout.count; ++i) {
    const Cell& cell = layout.cells[i];
    PrintValue(p, cell.value, q);
    // A value the reader finds by its column stands at it; a word may
    // stand later, after a longer one before it.
    const auto startOf = [&](std::size_t size) {
      const std::size_t at = cell.align != kLeft && size < cell.width ? cell.column + cell.width - size : cell.column;
      return (cell.flags & kFixed) != 0 || at >= free ? at : free;
    };
    if (startOf(p.text.size()) + p.text.size() > cell.last + 1u || !ReadsBack(cell, p.text, blankBefore)) {
      const ValueInfo info = InfoOf(cell.value);
      fieldReport.NotWritten(info.name.empty() ? ExchangeName(q) : info.name);
      if (cell.value < kPrecedence) PrintNumber(p, 0, cell.align == kZeroPadded);
      else p.text = {}, p.none = true;
    } else if (p.none && (q.invalid & InfoOf(cell.value).kinds) != 0) {
      const ValueInfo info = InfoOf(cell.value);
      NameInvalid(q, info.name.empty() ? ExchangeName(q) : info.name);
    }
    if (p.none && (cell.flags & kBlankWhenNone) != 0) p.text = {};
    if (!p.text.empty()) {
      const std::size_t start = startOf(p.text.size());
      put(start, p.text);
      free = start + p.text.size() + ((cell.flags & kTouchesNext) != 0 ? 0 : 1);
    }
    padTo(cell.column + cell.width);
    blankBefore = p.text.empty();
  }
  switch (layout.tail) {
    case Tail::kMults:
    case Tail::kNarrowMults: {
      // "%-8s %d", or "%-8s%2d" for the narrow points.
      const std::string_view mults = TextOf(q.mults);
      put(kMultColumn, mults);
      padTo(kMultColumn + 8);
      PrintNumber(p, q.points, false);
      if (layout.tail == Tail::kNarrowMults && p.text.size() < 2) ++end;
      else if (layout.tail == Tail::kMults) ++end;
      put(end, p.text);
      break;
    }
    case Tail::kPoints:
      padTo(kPointsColumn + 1);
      PrintNumber(p, q.points, false);
      put(end, p.text);
      break;
    case Tail::kNone:
      break;
  }
  out_.Append(std::string_view(area, end - first));
}

}  // namespace tarvune
