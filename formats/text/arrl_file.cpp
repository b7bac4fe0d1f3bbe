#include "formats/text/arrl_file.h"

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "logfile/calendar.h"

namespace tarvune {

namespace {

// Band word, indexed by BandNumber; used for reading and writing.
constexpr std::array<std::string_view, 31> kBandWords{
    "",    "160", "80",  "40",  "30",  "20",  "17",  "15", "12", "10", "50",
    "76",  "144", "222", "432", "903", "1.2", "2.3", "3.4", "5.7", "10G", "24G",
    "",    "",    "",    "",    "",    "SAT", "PKT", "NOV", "LHT"};

// Mode word, indexed by ModeNumber; RTTY, AM and the modes beyond FM have none.
constexpr std::array<std::string_view, 6> kModeWords{"", "CW", "SSB", "", "", "FM"};

std::string_view BandWord(BandNumber b) { return b < kBandWords.size() ? kBandWords[b] : ""; }
std::string_view ModeWord(ModeNumber m) { return m < kModeWords.size() ? kModeWords[m] : ""; }

bool HasLayout(ContestId id) {
  switch (id) {
    case kSS: case kARRLDX: case kIARU: case kARRL10: case kARRL160: case kFD:
    case kARDXDX: case kVHFQSO: case kNAQP: case kSPRINT:
      return true;
    default:
      return false;
  }
}

template <std::size_t N>
int Len(const char (&field)[N]) {
  return static_cast<int>(FieldLength(field, N));
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The blank-separated words of one line, split in place.
class Words {
 public:
  struct Word {
    char* text;  // NUL-terminated within the line
    int column;  // 0-based position in the line
  };

  explicit Words(char* line) {
    char* p = line;
    while (*p != '\0' && count_ < kMax) {
      while (*p == ' ') ++p;
      if (*p == '\0') break;
      words_[count_++] = {p, static_cast<int>(p - line)};
      while (*p != '\0' && *p != ' ') ++p;
      if (*p == ' ') *p++ = '\0';
    }
  }

  bool Empty() const { return count_ == 0; }
  // The next word, or nullptr when the line has ended.
  const Word* Peek() const { return next_ < count_ ? &words_[next_] : nullptr; }
  const char* Take() { return next_ < count_ ? words_[next_++].text : nullptr; }
  void Skip(int n) { next_ = next_ + n < count_ ? next_ + n : count_; }
  int Remaining() const { return count_ - next_; }

 private:
  static constexpr int kMax = ArrlFile::kLineSize / 2;
  std::array<Word, kMax> words_;  // the first count_ are set
  int count_ = 0;
  int next_ = 0;
};

// The precedence a one-letter word stands for (0 for none of Q, A, B, U,
// M, S), and the characters of a section (letters and digits): looked up
// for every Sweepstakes line.
constexpr std::array<uint8_t, 256> kPrecedenceOf = [] {
  std::array<uint8_t, 256> t{};
  for (const char c : std::string_view("QABUMS")) {
    t[static_cast<unsigned char>(c)] = static_cast<uint8_t>(c);
    t[static_cast<unsigned char>(c - 'A' + 'a')] = static_cast<uint8_t>(c);
  }
  return t;
}();
constexpr std::array<uint8_t, 256> kAreaCharacter = [] {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    t[static_cast<std::size_t>(c)] = IsLetter(ch) || IsDigit(ch);
  }
  return t;
}();

// A word that gives a value, nullptr for none: the word "-" (which the
// writer puts where the record has none) and the end of the line.
const char* Value(const char* word) { return word != nullptr && !(word[0] == '-' && word[1] == '\0') ? word : nullptr; }

// The value of a word of 1 to 9 digits and nothing else, else -1: the
// usual serial, taken straight.
int32_t PlainNumber(const char* word) {
  int32_t value = 0;
  int n = 0;
  for (; IsDigit(word[n]); ++n) {
    if (n == 9) return -1;
    value = value * 10 + (word[n] - '0');
  }
  return n > 0 && word[n] == '\0' ? value : -1;
}

// A number of one or more digits at the start of text, up to the separator
// or the end; false for anything else.
bool Digits(std::string_view text, long& value) {
  if (text.empty() || text.size() > 4) return false;
  long n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  value = n;
  return true;
}

// The date word "dd/mm/yy" and the time word "hhmm" as a record time. The
// year is two digits (00-69 mean 2000-2069, 70-99 1970-1999), or the years
// since 1900 as this program wrote them from 2000 on ("124"), or four
// digits (as it writes the years from 2070 on). The time is exactly four digits, or those and the Z of UTC
// ("1234Z"): "13000" is no time, never 13:00. False for words that are no
// date and time, or a time the record cannot hold.
bool ReadTime(const char* dateWord, const char* timeWord, uint32_t& time) {
  if (dateWord == nullptr || timeWord == nullptr) return false;
  const std::string_view date = dateWord;
  const std::size_t a = date.find('/');
  const std::size_t b = a == std::string_view::npos ? a : date.find('/', a + 1);
  if (b == std::string_view::npos) return false;
  long day = 0, month = 0, year = 0;
  if (!Digits(date.substr(0, a), day) || !Digits(date.substr(a + 1, b - a - 1), month) ||
      !Digits(date.substr(b + 1), year))
    return false;
  year = year < 100 ? FullYear(year) : year < 1000 ? 1900 + year : year;
  std::string_view hhmm = timeWord;
  if (hhmm.size() == 5 && (hhmm[4] == 'Z' || hhmm[4] == 'z')) hhmm.remove_suffix(1);
  // The common case, four digits of a time and a day of the years a
  // record holds, costs the calendar's check; any other goes through the
  // strict readings.
  long hour = 0, minute = 0;
  if (hhmm.size() == 4 && Digits(hhmm.substr(0, 2), hour) && Digits(hhmm.substr(2, 2), minute) && year >= 1970 &&
      year <= 2105 && IsCalendarTime(year, month, day, hour, minute, 0)) {
    time = static_cast<uint32_t>(MakeUtc(year, month, day, hour, minute, 0));
    return true;
  }
  const Reading<CivilDate> civil = CheckDate(year, month, day);
  const Reading<DayTime> dayTime = ReadHhmm(hhmm);
  if (!civil.Valid() || !dayTime.Valid()) return false;
  const Reading<uint32_t> recordTime = RecordTimeOf(civil.value, dayTime.value);
  if (!recordTime.Valid()) return false;
  time = recordTime.value;
  return true;
}

}  // namespace

int ArrlFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  // The file names no station (but a Sweepstakes line its own call, which
  // its record takes): the header's call stays empty.
  // A byte order mark and blank lines before the first line are passed over.
  reading_ = !IsOutput(mode);
  lineNumber_ = reading_ ? SkipLeadingBlankLines() : 0;
  qsoCount = 0;
  ahead_.reset();
  return 1;
}

bool ArrlFile::TakesContest(ContestId id) const { return HasLayout(id); }

int ArrlFile::ParseOptions(const char* options) {
  LogFile::ParseOptions(options);
  // Each Sweepstakes line names the station: the first line's call is the
  // log's, read ahead once (ReadQso gives that line's record first).
  if (reading_ && header.contest == kSS && qsoCount == 0 && !ahead_) {
    ahead_ = std::make_unique<QsoRecord>();
    aheadRead_ = ReadLine(*ahead_);
    if (aheadRead_) CopyText(header.call, ahead_->stationCall);
  }
  return header.contest != kNoContest;
}

int ArrlFile::WriteHeader(LogHeader h) {
  if (!HasLayout(h.contest)) return 0;
  header = h;
  // A line keeps the call, date and time to the minute, band, mode, the sent
  // report of the contests that have one and the received exchange; the
  // file names neither the contest nor (but in Sweepstakes, with the sent
  // serial) the station.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "BAND", "MODE"});
  fieldPlaces.Add("TIME_ON", FieldCheck::kMinutes);
  switch (header.contest) {
    case kARRLDX: case kIARU: case kARRL10: case kARRL160: case kARDXDX:
      fieldPlaces.Add("RST_SENT");
      break;
    case kSS:
      // Each line's own call is the record's station, else the log's.
      fieldPlaces.Add("STATION_CALLSIGN", FieldCheck::kAsIs);
      fieldPlaces.Add("STX");
      break;
    default:
      break;
  }
  fieldPlaces.Add(ExchangeFieldNames(header.contest));
  writtenModes = kModeWords;
  return 1;
}

namespace {

// A value the record has none of stands in its column as this word, so
// that the words after it stay where the reader looks for them.
constexpr std::string_view kNone = "-";

// Whether a text stands in a line as one word that reads back as itself:
// no blank or control character in it, and not the word for none.
bool IsOneWord(std::string_view text) {
  if (text.empty() || text == kNone) return false;
  for (const char c : text)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  return true;
}

// The kinds of value an exchange text may be, by the field each comes
// from: one the reader found invalid leaves the exchange none.
struct ExchangeKind {
  uint32_t kind;
  std::string_view name;
};
constexpr ExchangeKind kExchangeKinds[] = {
    {kValuePower, "RX_PWR"}, {kValueState, "STATE"}, {kValueSection, "ARRL_SECT"}, {kValueGrid, "GRIDSQUARE"}};

template <std::size_t N>
std::string_view TextOf(const char (&field)[N]) {
  return {field, FieldLength(field, N)};
}

}  // namespace

void ArrlFile::NameInvalid(const QsoRecord& q, std::string_view field) {
  // A record with fields has a field whose check compares its text with
  // the typed value named by ReportFields (but where the text reads as the
  // value's none, "0"), and one without a place counted there too; a field
  // it lacks is no loss.
  if (!q.fields.Empty()) {
    const int place = fieldPlaces.Find(field);
    if (place < 0 || !q.fields.Has(field)) return;
    const FieldCheck check = fieldPlaces.CheckAt(place);
    if (check != FieldCheck::kAsIs && !FieldReadsAsNone(check, q.fields.Value(field))) return;
  }
  fieldReport.NotWritten(field);
}

std::string_view ArrlFile::ExchangeField(const QsoRecord& q, std::string_view text) const {
  // The contest's text field that holds the exchange, else its first one.
  std::string_view first;
  for (const std::string_view name : ExchangeFieldNames(header.contest)) {
    if (name == "RST_RCVD" || name == "SRX" || name == "ITUZ" || name == "NAME") continue;
    if (!q.fields.Empty() && SameBytes(q.fields.Value(name), text)) return name;
    if (first.empty()) first = name;
  }
  return first;
}

void ArrlFile::AppendWord(const QsoRecord& q, std::string_view text, int width, std::string_view field,
                          uint32_t invalidKinds) {
  if (text.empty()) {
    // None, perhaps because the log gave it invalid: named then.
    if ((q.invalid & invalidKinds) != 0) {
      if (!field.empty()) {
        NameInvalid(q, field);
      } else {
        for (const ExchangeKind& k : kExchangeKinds)
          if ((q.invalid & k.kind) != 0) NameInvalid(q, k.name);
      }
    }
    text = kNone;
  } else if (!IsOneWord(text)) {
    fieldReport.NotWritten(field.empty() ? ExchangeField(q, text) : field);
    text = kNone;
  }
  line_.AppendAtLeast(text, static_cast<std::size_t>(width)).Append(' ');
}

void ArrlFile::AppendNumber(const QsoRecord& q, long value, int width, std::string_view field, uint32_t invalidKind) {
  line_.AppendNumberPadded(value, static_cast<std::size_t>(width), true).Append(' ');
  if (value == 0 && (q.invalid & invalidKind) != 0) NameInvalid(q, field);
}

void ArrlFile::AppendExchange(const QsoRecord& q, std::string_view text, int width) {
  constexpr uint32_t kinds = kValuePower | kValueState | kValueSection | kValueGrid;
  AppendWord(q, text, width, {}, kinds);
}

int ArrlFile::WriteQso(const QsoRecord& q) {
  if (!HasLayout(header.contest)) return 0;
  // A band without a word, or a mode the numbering lacks, would not read
  // back as it was: the record is refused.
  // The band word opens every line: a QSO without a band has none.
  if (BandWord(q.band).empty()) return 0;
  if (q.ModeOnlyNamed()) return 0;
  // So is a call that is no one word (a blank or a control character in
  // it would split the line's words).
  if (!IsOneWord(TextOf(q.call))) return 0;
  ++qsoCount;

  const UtcTime t = BreakUtc(q.timeOn);
  const std::string_view band = BandWord(q.band);
  const std::string_view mode = ModeWord(q.mode);
  line_.Clear();
  // The year in two digits, which stand for 1970 to 2069; a later one in four.
  line_.Appendf("%-3.*s %-3.*s %02d/%02d/%02d %02d%02d ", static_cast<int>(band.size()), band.data(),
                static_cast<int>(mode.size()), mode.data(), t.day, t.month, t.year < 2070 ? t.year % 100 : t.year,
                t.hour, t.minute);

  // An empty own section would leave no word where the reader expects one:
  // it is written as a placeholder, as the other sent-exchange gaps are.
  const std::string_view ownSection = IsOneWord(TextOf(header.ownSection)) ? TextOf(header.ownSection) : "???";

  if (header.contest == kSS) {
    // The sent serial: the record's, else the QSO's number; none where the
    // log gave an invalid one (no number stands in for it).
    const char ownPrecedence = header.ownPrecedence != 0 ? static_cast<char>(header.ownPrecedence) : '?';
    if (q.serialSent == 0 && (q.invalid & kValueSerial) != 0 && q.fields.Has("STX")) line_.AppendAtLeast(kNone, 4);
    else line_.AppendNumberPadded(q.serialSent != 0 ? q.serialSent : static_cast<long>(qsoCount), 4, true);
    line_.Append(' ').Append(ownPrecedence).Append(' ');
  } else {
    line_.AppendNumberPadded(static_cast<long>(qsoCount), 5, true).Append(' ');
  }

  const char mark = q.multCount != 0 ? '*' : ' ';
  const std::string_view exchange = TextOf(q.exchange);
  const auto call = [&](std::size_t width) { line_.AppendAtLeast(TextOf(q.call), width).Append(' '); };
  switch (header.contest) {
    case kSS: {
      const std::string_view station = q.stationCall[0] != '\0' ? TextOf(q.stationCall) : TextOf(header.call);
      line_.AppendAtLeast(IsOneWord(station) ? station : kNone, 10);
      line_.Append(' ').AppendNumber(header.ownCheck, 2).Append(' ').AppendAtLeast(ownSection, 3, true).Append(' ');
      AppendNumber(q, q.serialRcvd, 4, "SRX", kValueSerial);
      const char precedence = q.precedence > ' ' ? static_cast<char>(q.precedence) : '\0';
      AppendWord(q, {&precedence, precedence != '\0' ? 1u : 0u}, 1, "PRECEDENCE", kValuePrecedence);
      call(10);
      char check[4];
      const std::size_t checkLength =
          q.HasCheck() ? static_cast<std::size_t>(FormatNumber(check, sizeof check, q.check, 2)) : 0;
      AppendWord(q, {check, checkLength}, 2, "CHECK", kValueCheck);
      AppendWord(q, TextOf(q.section), 5, "ARRL_SECT", kValueSection);
      line_.Append(mark).Append(' ').AppendNumber(q.points);
      break;
    }
    case kARRLDX:
    case kARDXDX:
      call(14);
      AppendNumber(q, q.rstSent, header.contest == kARRLDX ? 9 : 8, "RST_SENT", 0);
      AppendNumber(q, q.rstRcvd, 3, "RST_RCVD", kValueReport);
      AppendExchange(q, exchange, 5);
      line_.Append(mark).Append(' ').AppendNumber(q.points).Append("  0");
      break;
    case kIARU: {
      call(13);
      AppendNumber(q, q.rstSent, 3, "RST_SENT", 0);
      line_.AppendNumberPadded(header.zone, 5).Append(' ');
      AppendNumber(q, q.rstRcvd, 3, "RST_RCVD", kValueReport);
      // The zone, else the society the record names: a record with fields
      // gives it as its SRX_STRING (its exchange may be a comment, and is
      // empty without either). The line holds one of them; a society beside
      // a zone is lost.
      const std::string_view society = exchange.empty() || q.fields.Empty() ? exchange : q.fields.Value("SRX_STRING");
      if (q.ituZone != 0) {
        AppendNumber(q, q.ituZone, 5, "ITUZ", 0);
        if (!society.empty() && DigitsValueOf(society, 2) != q.ituZone) fieldReport.NotWritten("SRX_STRING");
      } else {
        AppendWord(q, society, 5, "SRX_STRING", 0);
        if (society.empty() && (q.invalid & kValueItuZone) != 0) NameInvalid(q, "ITUZ");
      }
      line_.Append(mark).Append(' ').AppendNumber(q.points).Append("  0");
      break;
    }
    case kARRL10:
    case kARRL160:
      // A blank sent exchange between the reports.
      line_.Append(' ');
      call(header.contest == kARRL10 ? 13 : 12);
      AppendNumber(q, q.rstSent, 3, "RST_SENT", 0);
      line_.Append("      ");
      AppendNumber(q, q.rstRcvd, 3, "RST_RCVD", kValueReport);
      AppendExchange(q, exchange, 5);
      line_.Append(mark).Append(' ').AppendNumber(q.points).Append("  0");
      break;
    case kFD: {
      const int transmitters = header.ownPrecedence != 0 ? header.ownPrecedence : 1;
      // The own class is kept either as its letter or as a number counted
      // from class A, depending on the log it came from.
      const char ownClass = static_cast<char>(header.ownCheck < 26 ? 'A' + header.ownCheck : header.ownCheck);
      call(14);
      line_.AppendNumberPadded(transmitters, 2).Append(ownClass).Append(' ').AppendAtLeast(ownSection, 4).Append(' ');
      // The received transmitters and class as one word ("3B"); none of
      // either is left out of it, none of both is the word for none.
      char cls[8];
      std::size_t n = 0;
      if (q.precedence != 0 && q.precedence != ' ')
        n = static_cast<std::size_t>(FormatNumber(cls, sizeof cls - 1, q.precedence));
      if (q.HasCheck() && q.check != ' ' && q.check != 0) cls[n++] = static_cast<char>(q.check);
      line_.AppendAtLeast(n != 0 ? std::string_view(cls, n) : kNone, 3, true).Append(' ');
      AppendWord(q, TextOf(q.section), 4, "ARRL_SECT", kValueSection);
      line_.AppendNumber(q.points);
      break;
    }
    case kVHFQSO: {
      // The grids stand in their columns, blank for none (grids begin with
      // a letter, the mark and the points do not).
      call(14);
      const std::string_view grid = IsOneWord(exchange) ? exchange : std::string_view();
      if (grid.size() != exchange.size()) fieldReport.NotWritten(ExchangeField(q, exchange));
      const std::string_view ownGrid = IsOneWord(TextOf(header.grid)) ? TextOf(header.grid) : std::string_view();
      line_.AppendAtLeast(ownGrid, 4, true).Append(' ').AppendAtLeast(grid, 4, true);
      line_.Append("  ").Append(mark).Append(' ').AppendNumber(q.points).Append("  0");
      break;
    }
    case kNAQP:
      call(14);
      AppendWord(q, TextOf(q.name), 11, "NAME", kValueName);
      AppendExchange(q, exchange, 12);
      line_.Append(mark).Append("        ").AppendNumber(q.points);
      break;
    case kSPRINT:
      call(13);
      line_.AppendNumberPadded(q.serialRcvd, 4).Append("  ");
      if (q.serialRcvd == 0 && (q.invalid & kValueSerial) != 0) NameInvalid(q, "SRX");
      AppendWord(q, TextOf(q.name), 11, "NAME", kValueName);
      AppendExchange(q, exchange, 6);
      line_.Append(mark).Append("        ").AppendNumber(q.points);
      break;
    default:
      return 0;
  }
  line_.Append("\r\n");
  Write(line_.data(), static_cast<int>(line_.size()));
  ReportFields(q);
  return 1;
}

int ArrlFile::ReadQso(QsoRecord& q) {
  if (!ahead_) return ReadLine(q);
  std::swap(q, *ahead_);
  ahead_.reset();
  return aheadRead_;
}

int ArrlFile::ReadLine(QsoRecord& q) {
  q.Clear();
  char line[kLineSize];
  std::size_t length = 0;
  for (;;) {
    if (!GetLine(line, kLineSize)) return 0;
    ++lineNumber_;
    length = std::strlen(line);
    if (length == static_cast<std::size_t>(kLineSize - 1)) {
      // Pass over the rest of an over-long line rather than reading it as a
      // contact of its own. The stream's state is left for the next GetLine
      // to find the end, so this line still counts.
      std::streambuf* in = rdbuf();
      for (int c = in->sbumpc(); c != std::char_traits<char>::eof() && c != '\n'; c = in->sbumpc()) {
      }
    }
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    // A line without any word (a blank line, the empty line at the end of
    // some files) is no contact.
    if (std::strspn(line, " \t") < length) break;
  }
  // Tabs separate words like blanks; most lines have none.
  for (char* tab = static_cast<char*>(std::memchr(line, '\t', length)); tab != nullptr;
       tab = static_cast<char*>(std::memchr(tab + 1, '\t', length - static_cast<std::size_t>(tab + 1 - line))))
    *tab = ' ';

  Words words(line);

  // Band and mode.
  if (const char* w = words.Take()) {
    for (std::size_t b = 1; b < kBandWords.size(); ++b)
      if (!kBandWords[b].empty() && kBandWords[b] == w) {
        q.band = static_cast<BandNumber>(b);
        break;
      }
  }
  // RTTY and AM are written without a mode word: a date in the mode's place
  // is the date.
  if (const Words::Word* w = words.Peek(); w != nullptr && std::strchr(w->text, '/') == nullptr) {
    const std::string_view mode = words.Take();
    if (mode == "CW") q.mode = kCW;
    else if (mode == "SSB" || mode == "PH") q.mode = kSSB;
    else if (mode == "FM") q.mode = kFM;
  }

  // Date and time: a line without them is no QSO, and a date the record
  // cannot hold stops the run.
  const char* date = words.Take();
  const char* time = words.Take();
  if (!ReadTime(date, time, q.timeOn)) {
    const std::string shown = std::string(date != nullptr ? date : "") + (time != nullptr ? " " : "") +
                              (time != nullptr ? time : "");
    problem.AtLine(lineNumber_, Quoted(shown) + " is no date and time (dd/mm/yy hhmm) after the band and mode");
    return 0;
  }

  // The QSO number (in Sweepstakes the sent serial number, then the own
  // precedence and the own call, the record's station).
  const char* number = words.Take();
  int callColumn = -1;
  if (header.contest == kSS) {
    if (const char* w = Value(number)) {
      if (const int32_t serial = PlainNumber(w); serial >= 0) q.serialSent = serial;
      else q.SetSerialSent(w);
    }
    words.Skip(1);
    if (const char* w = Value(words.Take())) std::memcpy(q.stationCall, w, strnlen(w, sizeof q.stationCall - 1));
  } else if (const Words::Word* w = words.Peek()) {
    callColumn = w->column;
    q.SetCallText(words.Take());
  }

  switch (header.contest) {
    case kSS:
      words.Skip(2);  // own check and own section
      // The usual precedence letter, check of two digits and section of 1
      // to 4 letters and digits are taken straight; any other word by its
      // reading.
      if (const char* w = Value(words.Take())) {
        if (const int32_t serial = PlainNumber(w); serial >= 0) q.serialRcvd = serial;
        else q.SetSerialRcvd(w);
      }
      if (const char* w = Value(words.Take())) {
        if (const uint8_t letter = kPrecedenceOf[static_cast<unsigned char>(w[0])]; letter != 0 && w[1] == '\0')
          q.precedence = letter;
        else if (const Reading<char> precedence = ReadPrecedence(w); precedence.Valid())
          q.precedence = static_cast<uint8_t>(precedence.value);
        else q.MarkInvalid(kValuePrecedence);
      }
      if (const char* w = Value(words.Take())) q.SetCallText(w);
      if (const char* w = Value(words.Take())) {
        if (IsDigit(w[0]) && w[1] == '\0') q.check = static_cast<uint8_t>(w[0] - '0');
        else if (IsDigit(w[0]) && IsDigit(w[1]) && w[2] == '\0') q.check = static_cast<uint8_t>((w[0] - '0') * 10 + w[1] - '0');
        else q.MarkInvalid(kValueCheck);  // no two digits of a year
      }
      if (const char* w = Value(words.Take())) {
        const std::size_t n = strnlen(w, 5);
        unsigned letters = 1;
        for (std::size_t i = 0; i < n; ++i) letters &= kAreaCharacter[static_cast<unsigned char>(w[i])];
        if (n <= 4 && letters != 0) std::memcpy(q.section, w, n);
        else q.MarkInvalid(kValueSection);  // no section: longer, or not letters and digits
      }
      break;
    case kARRLDX:
    case kARRL160:
      if (const char* w = Value(words.Take())) q.SetRstSent(w);
      if (const char* w = Value(words.Take())) q.SetRstRcvd(w);
      if (const char* w = Value(words.Take())) q.SetExchange(w);
      break;
    case kARRL10:
    case kARDXDX: {
      const Words::Word* sent = words.Peek();
      if (sent == nullptr) break;
      if (const char* w = Value(words.Take())) q.SetRstSent(w);
      // A written line leaves the sent exchange blank, so the received report
      // follows the sent one in its own column; any other word between them
      // is the sent exchange.
      const int sentColumn = callColumn + (header.contest == kARRL10 ? 14 : 15);
      const Words::Word* after = words.Peek();
      const bool blankSentExchange =
          callColumn >= 0 && sent->column == sentColumn && after != nullptr && after->column == callColumn + 24;
      if (!blankSentExchange) words.Skip(1);
      if (const char* w = Value(words.Take())) q.SetRstRcvd(w);
      if (const char* w = Value(words.Take())) q.SetExchange(w);
      break;
    }
    case kIARU:
      if (const char* w = Value(words.Take())) q.SetRstSent(w);
      words.Skip(1);  // own zone
      if (const char* w = Value(words.Take())) q.SetRstRcvd(w);
      if (const char* w = Value(words.Take())) {
        if (IsDigit(w[0])) q.SetItuZone(w);
        else q.SetExchange(w);
      }
      break;
    case kFD:
      words.Skip(2);  // own transmitters with class, own section
      if (const char* w = Value(words.Take())) {
        const std::size_t n = std::strlen(w);
        if (IsDigit(w[n - 1])) {
          q.SetPrecedence(w);  // a count without a class letter
        } else {
          q.check = static_cast<uint8_t>(w[n - 1]);
          q.precedence = static_cast<uint8_t>(LeadingNumber(std::string_view(w, n - 1)));
        }
      }
      if (const char* w = Value(words.Take())) q.SetSection(w);
      break;
    case kVHFQSO: {
      // The own grid, then the received one; either may be blank. Grids
      // begin with a letter, the mark and the points do not.
      const Words::Word* grids[2] = {};
      int n = 0;
      while (n < 2 && words.Peek() != nullptr && IsLetter(words.Peek()->text[0])) {
        grids[n++] = words.Peek();
        words.Skip(1);
      }
      // A single grid is the received one when it stands in the received
      // grid's column or beyond.
      const Words::Word* received = n == 2 ? grids[1] : n == 1 && grids[0]->column >= callColumn + 20 ? grids[0] : nullptr;
      if (received != nullptr) q.SetExchange(received->text);
      break;
    }
    case kNAQP:
      if (const char* w = Value(words.Take())) q.SetName(w);
      if (const char* w = Value(words.Take())) q.SetExchange(w);
      break;
    case kSPRINT:
      if (const char* w = Value(words.Take())) q.SetSerialRcvd(w);
      if (const char* w = Value(words.Take())) q.SetName(w);
      if (const char* w = Value(words.Take())) q.SetExchange(w);
      break;
    default:
      break;
  }

  // A line without a call sign is no QSO either.
  if (!q.HasCallSign()) {
    problem.AtLine(lineNumber_, "no call sign where the line's contest has it");
    return 0;
  }

  // The multiplier mark, when present, then the points: the points are a
  // number, or the last word of the line.
  if (const char* w = words.Take()) {
    const bool points = words.Remaining() == 0 || std::strspn(w, "0123456789") == std::strlen(w);
    if (!points) {
      q.multCount = 1;
      w = words.Take();
    }
    if (w != nullptr) q.SetPoints(w);
  }
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
