#include "formats/arrl_file.h"

#include <array>
#include <cstring>
#include <string_view>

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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

// A number of one or more digits at the start of text, up to the separator
// or the end; false for anything else.
bool Digits(std::string_view text, long& value) {
  if (text.empty() || text.size() > 4) return false;
  for (char c : text)
    if (!IsDigit(c)) return false;
  value = LeadingNumber(text);
  return true;
}

// The date word "dd/mm/yy" and the time word "hhmm" as a record time. The
// year is two digits (00-69 mean 2000-2069, 70-99 1970-1999), or the years
// since 1900 as this program writes them from 2000 on ("124"), or four
// digits. The time is exactly four digits, or those and the Z of UTC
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
  CopyText(header.call, "NOCALL");
  // A byte order mark and blank lines before the first line are passed over.
  lineNumber_ = IsOutput(mode) ? 0 : SkipLeadingBlankLines();
  qsoCount = 0;
  return 1;
}

bool ArrlFile::TakesContest(ContestId id) const { return HasLayout(id); }

int ArrlFile::ParseOptions(const char* options) {
  LogFile::ParseOptions(options);
  return header.contest != kNoContest;
}

int ArrlFile::WriteHeader(LogHeader h) {
  if (!HasLayout(h.contest)) return 0;
  header = h;
  // A line keeps the call, date and time to the minute, band, mode, the sent
  // report of the contests that have one and the received exchange; the
  // file names neither the contest nor (but in Sweepstakes) the station.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "BAND", "MODE"});
  fieldPlaces.Add("TIME_ON", FieldCheck::kMinutes);
  switch (header.contest) {
    case kARRLDX: case kIARU: case kARRL10: case kARRL160: case kARDXDX:
      fieldPlaces.Add("RST_SENT");
      break;
    case kSS:
      fieldPlaces.Add("STATION_CALLSIGN");
      break;
    default:
      break;
  }
  fieldPlaces.Add(ExchangeFieldNames(header.contest));
  writtenModes = kModeWords;
  return 1;
}

int ArrlFile::WriteQso(const QsoRecord& q) {
  if (!HasLayout(header.contest)) return 0;
  // A band without a word, or a mode the numbering lacks, would not read
  // back as it was: the record is refused.
  // The band word opens every line: a QSO without a band has none.
  if (BandWord(q.band).empty()) return 0;
  if (q.ModeOnlyNamed()) return 0;
  ++qsoCount;

  const UtcTime t = BreakUtc(q.timeOn);
  const std::string_view band = BandWord(q.band);
  const std::string_view mode = ModeWord(q.mode);
  line_.Clear();
  line_.Appendf("%-3.*s %-3.*s %02d/%02d/%2d %02d%02d ", static_cast<int>(band.size()), band.data(),
                static_cast<int>(mode.size()), mode.data(), t.day, t.month, t.year - 1900, t.hour, t.minute);

  // An empty own section would leave no word where the reader expects one:
  // it is written as a placeholder, as the other sent-exchange gaps are.
  const bool noSection = Len(header.ownSection) == 0;
  const int sectionLen = noSection ? 3 : Len(header.ownSection);
  const char* section = noSection ? "???" : header.ownSection;

  if (header.contest == kSS) {
    const int ownPrecedence = header.ownPrecedence != 0 ? header.ownPrecedence : '?';
    line_.Appendf("%-4u %c ", static_cast<unsigned>(qsoCount), ownPrecedence);
  } else {
    line_.Appendf("%-5u ", static_cast<unsigned>(qsoCount));
  }

  const int mark = q.multCount != 0 ? '*' : ' ';
  const int callLen = Len(q.call);
  switch (header.contest) {
    case kSS:
      line_.Appendf("%-10.*s %02d %3.*s ", Len(header.call), header.call, header.ownCheck, sectionLen, section);
      line_.Appendf("%-4d %c %-10.*s %02d %-5.*s %c %1d", q.serialRcvd, q.precedence, callLen, q.call,
                    q.HasCheck() ? q.check : ' ',
                    Len(q.section), q.section, mark, q.points);
      break;
    case kARRLDX:
      line_.Appendf("%-14.*s %-9d %-3d %-5.*s %c %1d  0", callLen, q.call, q.rstSent, q.rstRcvd, Len(q.exchange),
                    q.exchange, mark, q.points);
      break;
    case kIARU:
      if (q.ituZone != 0)
        line_.Appendf("%-13.*s %-3d %5d %-3d %-2d    %c %1d  0", callLen, q.call, q.rstSent, header.zone,
                      q.rstRcvd, q.ituZone, mark, q.points);
      else
        line_.Appendf("%-13.*s %-3d %5d %-3d %-5.*s %c %1d  0", callLen, q.call, q.rstSent, header.zone, q.rstRcvd,
                      Len(q.exchange), q.exchange, mark, q.points);
      break;
    case kARRL10:
      line_.Appendf(" %-13.*s %-3d %-5s %-3d %-5.*s %c %1d  0", callLen, q.call, q.rstSent, "  ", q.rstRcvd,
                    Len(q.exchange), q.exchange, mark, q.points);
      break;
    case kARRL160:
      line_.Appendf(" %-12.*s %-3d %-5s %-3d %-5.*s %c %1d  0", callLen, q.call, q.rstSent, "  ", q.rstRcvd,
                    Len(q.exchange), q.exchange, mark, q.points);
      break;
    case kFD: {
      const int transmitters = header.ownPrecedence != 0 ? header.ownPrecedence : 1;
      // The own class is kept either as its letter or as a number counted
      // from class A, depending on the log it came from.
      const int ownClass = header.ownCheck < 26 ? 'A' + header.ownCheck : header.ownCheck;
      line_.Appendf("%-14.*s %2d%c %-4.*s %2d%c %-4.*s %1d", callLen, q.call, transmitters, ownClass, sectionLen,
                    section, q.precedence, q.HasCheck() ? q.check : ' ', Len(q.section), q.section, q.points);
      break;
    }
    case kARDXDX:
      line_.Appendf("%-14.*s %-3d      %-3d %-5.*s %c %1d  0", callLen, q.call, q.rstSent, q.rstRcvd,
                    Len(q.exchange), q.exchange, mark, q.points);
      break;
    case kVHFQSO:
      line_.Appendf("%-14.*s %4.*s %4.*s  %c %1d  0", callLen, q.call, Len(header.grid), header.grid,
                    Len(q.exchange), q.exchange, mark, q.points);
      break;
    case kNAQP:
      line_.Appendf("%-14.*s %-11.*s %-12.*s %c        %1d", callLen, q.call, Len(q.name), q.name, Len(q.exchange),
                    q.exchange, mark, q.points);
      break;
    case kSPRINT:
      line_.Appendf("%-13.*s %4d  %-11.*s %-6.*s %c        %1d", callLen, q.call, q.serialRcvd, Len(q.name), q.name,
                    Len(q.exchange), q.exchange, mark, q.points);
      break;
    default:
      return 0;
  }
  // A control character taken from a field (a line break inside a comment, a
  // NUL character code) would split or corrupt the line: it goes out as a blank.
  for (char& c : line_.str())
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  line_.Append("\r\n");
  Write(line_.data(), static_cast<int>(line_.size()));
  ReportFields(q);
  return 1;
}

int ArrlFile::ReadQso(QsoRecord& q) {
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
  for (std::size_t i = 0; i < length; ++i)
    if (line[i] == '\t') line[i] = ' ';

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
  // precedence and the own call).
  words.Skip(1);
  int callColumn = -1;
  if (header.contest == kSS) {
    words.Skip(2);
  } else if (const Words::Word* w = words.Peek()) {
    callColumn = w->column;
    q.SetCallText(words.Take());
  }

  switch (header.contest) {
    case kSS:
      words.Skip(2);  // own check and own section
      if (const char* w = words.Take()) q.SetSerialRcvd(w);
      if (const char* w = words.Take()) q.precedence = static_cast<uint8_t>(w[0]);
      if (const char* w = words.Take()) q.SetCallText(w);
      if (const char* w = words.Take()) q.SetCheck(w);
      if (const char* w = words.Take()) q.SetSection(w);
      break;
    case kARRLDX:
    case kARRL160:
      if (const char* w = words.Take()) q.SetRstSent(w);
      if (const char* w = words.Take()) q.SetRstRcvd(w);
      if (const char* w = words.Take()) q.SetExchange(w);
      break;
    case kARRL10:
    case kARDXDX: {
      const Words::Word* sent = words.Peek();
      if (sent == nullptr) break;
      q.SetRstSent(words.Take());
      // A written line leaves the sent exchange blank, so the received report
      // follows the sent one in its own column; any other word between them
      // is the sent exchange.
      const int sentColumn = callColumn + (header.contest == kARRL10 ? 14 : 15);
      const Words::Word* after = words.Peek();
      const bool blankSentExchange =
          callColumn >= 0 && sent->column == sentColumn && after != nullptr && after->column == callColumn + 24;
      if (!blankSentExchange) words.Skip(1);
      if (const char* w = words.Take()) q.SetRstRcvd(w);
      if (const char* w = words.Take()) q.SetExchange(w);
      break;
    }
    case kIARU:
      if (const char* w = words.Take()) q.SetRstSent(w);
      words.Skip(1);  // own zone
      if (const char* w = words.Take()) q.SetRstRcvd(w);
      if (const char* w = words.Take()) {
        if (IsDigit(w[0])) q.SetItuZone(w);
        else q.SetExchange(w);
      }
      break;
    case kFD:
      words.Skip(2);  // own transmitters with class, own section
      if (const char* w = words.Take()) {
        const std::size_t n = std::strlen(w);
        if (IsDigit(w[n - 1])) {
          q.SetPrecedence(w);  // a count without a class letter
        } else {
          q.check = static_cast<uint8_t>(w[n - 1]);
          q.precedence = static_cast<uint8_t>(LeadingNumber(std::string_view(w, n - 1)));
        }
      }
      if (const char* w = words.Take()) q.SetSection(w);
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
      if (const char* w = words.Take()) q.SetName(w);
      if (const char* w = words.Take()) q.SetExchange(w);
      break;
    case kSPRINT:
      if (const char* w = words.Take()) q.SetSerialRcvd(w);
      if (const char* w = words.Take()) q.SetName(w);
      if (const char* w = words.Take()) q.SetExchange(w);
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
