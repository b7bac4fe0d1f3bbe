#include "formats/cabrillo/cab_file.h"

#include <array>
#include <cstring>
#include <string_view>

#include "formats/cabrillo/cab_template.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"

namespace tarvune {

namespace {

// Contest name, indexed by ContestId; a name ending in '-' is completed with
// the mode (or the month placeholder for the VHF party). Empty: no Cabrillo
// name, the contest cannot be written.
constexpr std::array<std::string_view, 30> kContestNames{
    "",           "ARRL-SS-",   "ARRL-DX-", "CQ-WW-",    "CQ-WPX-",      "IARU-HF",
    "ARRL-10",    "ARRL-160",   "CQ-160-",  "",          "CA-QSO-PARTY", "ARRL-DX-",
    "",           "ARRL-VHF-",  "",         "",          "NAQP-",        "",
    "",           "",           "",         "NA-SPRINT-", "",            "",
    "",           "",           "",         "",          "",             "STEW-PERRY"};

// Mode number -> the ADIF mode its code gives back (AM is written PH).
constexpr std::string_view kKeptModes[] = {"", "CW", "SSB", "RTTY", "", "FM"};

// Mode code, indexed by ModeNumber; modes beyond the table have no code.
constexpr std::array<std::string_view, 6> kModeCodes{"?MODE?", "CW", "PH", "RY", "PH", "FM"};
constexpr std::string_view kNoModeCode = "?MODE?";

// Category word, indexed by the header's category code.
constexpr std::array<std::string_view, 11> kCategories{
    "SINGLE-OP",   "SINGLE-OP-ASSISTED",     "MULTI-ONE", "MULTI-TWO", "MULTI-MULTI",
    "SINGLE-OP-QRP-PORTABLE", "SINGLE-OP", "SINGLE-OP", "ROVER",     "MULTI-LIMITED",
    "SINGLE-OP"};
constexpr std::string_view kNoCategory = "?CAT?";

// Power word, indexed by the header's power code.
constexpr std::array<std::string_view, 4> kPowers{"?PWR?", "QRP", "LOW", "HIGH"};

std::string_view ContestName(ContestId id) { return id < kContestNames.size() ? kContestNames[id] : ""; }
std::string_view ModeCode(ModeNumber m) { return m < kModeCodes.size() ? kModeCodes[m] : kNoModeCode; }
std::string_view CategoryWord(uint8_t c) { return c < kCategories.size() ? kCategories[c] : kNoCategory; }
std::string_view PowerWord(uint8_t p) { return p < kPowers.size() ? kPowers[p] : kPowers[0]; }

// Length of a text field for a "%.*s" print: never beyond the field, even
// when the field holds no terminator.
template <std::size_t N>
int Len(const char (&field)[N]) {
  return static_cast<int>(FieldLength(field, N));
}
int Len(std::string_view s) { return static_cast<int>(s.size()); }

template <std::size_t N>
std::string_view Text(const char (&field)[N]) {
  return std::string_view(field, FieldLength(field, N));
}

// A QSO line, made in one piece in the writer's buffer: each value padded
// with blanks to its column's width, then the blanks that part it from the
// next. The buffer is blank beyond what the line before reached (reach),
// and blanked up to there first, so that padding is a step of the
// position. The values are bounded by the record's fields; the line is cut
// at the buffer's end all the same.
class Columns {
 public:
  static constexpr std::size_t kSize = CabFile::kColumnsSize;
  Columns(char* text, std::size_t& reach) : text_(text), reach_(reach) {
    std::memset(text_, ' ', reach_);
    reach_ = 0;
  }
  Columns& Put(std::string_view v, std::size_t width, bool right = false, std::size_t gap = 1) {
    const std::size_t pad = v.size() < width ? width - v.size() : 0;
    if (right) Step(pad);
    const std::size_t k = v.size() < kSize - n_ ? v.size() : kSize - n_;
    control_ |= CabCopyBelow<' '>(text_ + n_, v.data(), k);
    n_ += k;
    if (n_ > reach_) reach_ = n_;
    if (!right) Step(pad);
    Step(gap);
    return *this;
  }
  Columns& Right(std::string_view v, std::size_t width) { return Put(v, width, true); }
  // The line with its end. A control character taken from a field (a line
  // break inside a comment, a NUL character code) would split or corrupt
  // it: it goes out as a blank.
  std::string_view Line() {
    if (control_ != 0)
      for (std::size_t i = 0; i < n_; ++i)
        if (static_cast<unsigned char>(text_[i]) < ' ') text_[i] = ' ';
    if (n_ > kSize - 2) n_ = kSize - 2;
    text_[n_++] = '\r';
    text_[n_++] = '\n';
    if (n_ > reach_) reach_ = n_;
    return std::string_view(text_, n_);
  }

 private:
  void Step(std::size_t k) { n_ += k < kSize - n_ ? k : kSize - n_; }
  char* text_;
  std::size_t& reach_;
  std::size_t n_ = 0;
  uint64_t control_ = 0;
};

// "%-13.*s %-3s %-6s %-13.*s %-3s %-6s  ": the QSO columns of the contests
// that exchange a report and one word.
void ReportColumns(Columns& line, std::string_view ownCall, std::string_view rstSent, std::string_view sent,
                   std::string_view call, std::string_view rstRcvd, std::string_view rcvd) {
  line.Put(ownCall, 13).Put(rstSent, 3).Put(sent, 6).Put(call, 13).Put(rstRcvd, 3).Put(rcvd, 6, false, 2);
}

// A column's text: the value, or the mark a Cabrillo reader takes for none.
std::string_view OrNone(std::string_view v, std::string_view none = kCabNoValue) { return v.empty() ? none : v; }

// The text of the record's field for a value its reader found invalid (the
// kind's bit set), where it is one word: the column holds it as read. ""
// otherwise (the column then has the mark for none, and the loss line names
// the field by its check).
std::string_view InvalidText(const QsoRecord& q, uint32_t kind, std::string_view field) {
  if ((q.invalid & kind) == 0) return {};
  const std::string_view v = q.fields.Value(field);
  return !v.empty() && CabFitsColumn(v) ? v : std::string_view();
}

// The same for a field written as it is (no check of ReportFields counts
// it): an invalid text of more than one word, which no part of can stand
// for, is named not written.
std::string_view InvalidWord(FieldReport& report, const QsoRecord& q, uint32_t kind, std::string_view field) {
  const std::string_view v = InvalidText(q, kind, field);
  if (v.empty() && (q.invalid & kind) != 0 && !q.fields.Value(field).empty()) report.NotWritten(field);
  return v;
}

// A number's digits ("%ld", or "%02ld" with a zeroPadWidth of 2): those of
// a report, a zone, most serials, made from the table of two digits.
std::string_view Digits(char (&buffer)[24], long value, int zeroPadWidth = 0) {
  if (value >= 0 && value < 1000 && zeroPadWidth <= 2) {
    const auto v = static_cast<std::size_t>(value);
    if (v >= 100) {
      buffer[0] = static_cast<char>('0' + v / 100);
      std::memcpy(buffer + 1, &kTwoDigits[2 * (v % 100)], 2);
      return std::string_view(buffer, 3);
    }
    if (v >= 10 || zeroPadWidth == 2) {
      std::memcpy(buffer, &kTwoDigits[2 * v], 2);
      return std::string_view(buffer, 2);
    }
    buffer[0] = static_cast<char>('0' + v);
    return std::string_view(buffer, 1);
  }
  return std::string_view(buffer, static_cast<std::size_t>(FormatNumber(buffer, sizeof buffer, value, zeroPadWidth)));
}

// A number column: the digits of a value above 0; else the text of an
// invalid one, else the mark for none.
std::string_view NumberText(char (&buffer)[24], long value, const QsoRecord& q, uint32_t kind, std::string_view field,
                            std::string_view none = kCabNoValue) {
  if (value > 0) return Digits(buffer, value);
  return OrNone(InvalidText(q, kind, field), none);
}

// A report column: the record's text where the number cannot say it (a dB
// report "+05"), else the number (an RST, a dB report "-11"); else the text
// of an invalid one, else the mark for none.
std::string_view ReportText(char (&buffer)[24], int16_t value, std::string_view text, const QsoRecord& q,
                            std::string_view field) {
  if (!text.empty() && text[0] == '+' && CabFitsColumn(text)) return text;
  if (value != 0) return Digits(buffer, value);
  return OrNone(InvalidText(q, kValueReport, field));
}

}  // namespace

int CabFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  qsoCount = 0;
  return 1;
}

void CabFile::WriteLine() {
  // A control character taken from a field (a line break inside a comment, a
  // NUL character code) would split or corrupt the line: it goes out as a blank.
  BlankControlCharacters(line_.str());
  line_.Append("\r\n");
  Write(line_.data(), static_cast<int>(line_.size()));
}

bool CabFile::TakesContest(ContestId id) const { return !ContestName(id).empty(); }

bool CabFile::WriteTagLines(std::string_view tag) {
  bool any = false;
  for (const FieldList::Field t : header.cabrilloTags) {
    if (!FieldList::SameName(t.name, tag)) continue;
    any = true;
    line_.Clear();
    line_.Append(tag).Append(':');
    if (!t.value.empty()) line_.Append(' ').Append(t.value);
    WriteLine();
  }
  return any;
}


int CabFile::WriteHeader(LogHeader h) {
  const std::string_view contestName = ContestName(h.contest);
  if (contestName.empty()) return 0;
  header = h;
  spots_.order.Forget();
  // The station's grid: the log's GRID-LOCATOR as given (the header's own
  // holds seven characters), else the header's.
  ownGrid_ = header.cabrilloTags.Value("GRID-LOCATOR");
  if (ownGrid_.empty() || !CabFitsColumn(ownGrid_)) ownGrid_ = Text(header.grid);
  // A QSO line keeps the frequency in kHz, the mode's code, the date and the
  // time to the minute, the call, the sent report where the contest has one
  // and the received exchange; the header the station's call and the
  // contest. The sent serial is the record's, else the line's number.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "BAND", "FREQ", "MODE", "STATION_CALLSIGN", "CONTEST_ID"});
  fieldPlaces.Add("TIME_ON", FieldCheck::kMinutes);
  switch (header.contest) {
    case kSS: case kCQP: case kSPRINT: case kNAQP: break;
    default: fieldPlaces.Add("RST_SENT"); break;
  }
  // The received columns: the fields the Cabrillo reader gives them back
  // as (the contest's layout), so that a field whose value a column holds
  // under another name (an ARRL DX power, a NAQP state, which are read
  // back as the received word) is named as not kept.
  const CabTemplate& layout = CabTemplateFor(header.contest, header.mode, 2);
  exchangeWord_ = false;
  for (std::size_t i = 0; i < layout.columnCount; ++i) {
    const CabColumn& c = layout.columns[i];
    fieldPlaces.Add(CabFieldName(c.rcvdField));
    for (const CabField f : c.rcvdAlso)
      if (f != CabField::kNone) fieldPlaces.Add(CabFieldName(f));
    // A number's column reads another word as the received word (an IARU
    // society where the zone stands).
    if (CabNumericField(c.rcvdField)) fieldPlaces.Add(CabFieldName(CabField::kSrxString));
    exchangeWord_ = exchangeWord_ || (c.rcvd == CabRcvd::kExchange && c.rcvdField == CabField::kSrxString);
  }
  // The sent exchange's own zone, section and grid come from the header;
  // the sent serial, and the zone and grid where the line has them, from
  // each record.
  fieldPlaces.AddOwnExchange(true, header.contest == kSS);
  switch (header.contest) {
    case kSS: case kWPX: case kCQP: case kSPRINT: case kARRL10: fieldPlaces.Add("STX"); break;
    case kCQWW: fieldPlaces.Add("MY_CQ_ZONE", FieldCheck::kAsIs); break;
    case kIARU: fieldPlaces.Add("MY_ITU_ZONE", FieldCheck::kAsIs); break;
    case kVHFQSO: fieldPlaces.Add("RST_RCVD"); [[fallthrough]];
    case kSTEWP: fieldPlaces.Add("MY_GRIDSQUARE", FieldCheck::kAsIs); break;
    case kARDXDX: fieldPlaces.Add("TX_PWR"); break;
    default: break;
  }
  writtenModes = kKeptModes;
  frequencyDecimals = 3;

  auto keyword = [&](const char* word, std::string_view value) {
    line_.Clear();
    line_.Appendf("%s %.*s", word, Len(value), value.data());
    WriteLine();
  };

  keyword("START-OF-LOG:", "2.0");
  if (header.contest == kARDXDX) keyword("ARRL-SECTION:", "DX");
  else keyword("ARRL-SECTION:", Text(header.ownSection));

  line_.Clear();
  line_.Appendf("CONTEST: %.*s", Len(contestName), contestName.data());
  if (contestName.back() == '-') {
    const std::string_view tail = header.contest == kVHFQSO ? std::string_view("?MON?") : ModeCode(header.mode);
    line_.Append(tail);
  }
  WriteLine();

  keyword("CALLSIGN:", Text(header.call));

  const std::string_view category = CategoryWord(header.category);
  const std::string_view band = header.contest == kARRL10 ? "10M" : header.contest == kARRL160 ? "160M" : "ALL";
  const std::string_view power = PowerWord(header.power);
  line_.Clear();
  line_.Appendf("CATEGORY: %.*s %.*s %.*s", Len(category), category.data(), Len(band), band.data(), Len(power),
                power.data());
  WriteLine();

  // The log's own lines of each tag where it gave them, whole; else what
  // the header holds.
  if (!WriteTagLines("CLAIMED-SCORE")) keyword("CLAIMED-SCORE:", "");
  if (!WriteTagLines("OPERATORS")) keyword("OPERATORS:", Text(header.operators));
  if (!WriteTagLines("CLUB")) keyword("CLUB:", Text(header.club));
  if (!WriteTagLines("NAME")) keyword("NAME:", Text(header.name));
  // The street, then "City, ST 12345": a 2.0 log's own ADDRESS lines, or
  // the street and the city, state and postal code a 3.0 log gives apart.
  std::size_t streets = 0;
  for (const FieldList::Field t : header.cabrilloTags) streets += FieldList::SameName(t.name, "ADDRESS") ? 1 : 0;
  if (streets == 0) keyword("ADDRESS:", Text(header.address));
  else WriteTagLines("ADDRESS");
  if (streets < 2) {
    line_.Clear();
    line_.Appendf("ADDRESS: %.*s, %.*s %.*s", Len(header.city), header.city, Len(header.state), header.state,
                  Len(header.zip), header.zip);
    WriteLine();
  }
  if (!WriteTagLines("SOAPBOX")) {
    line_.Clear();
    line_.Append("SOAPBOX:");
    WriteLine();
  }
  return 1;
}

std::string_view CabFile::SpotValue(const QsoRecord& q, Spot s) {
  if (q.fields.Empty()) return {};
  if (!spots_.order.Same(q.fields)) {
    static constexpr std::string_view kNames[kSpotCount] = {"RST_SENT", "RST_RCVD", "MY_CQ_ZONE", "MY_ITU_ZONE",
                                                            "MY_GRIDSQUARE", "SRX_STRING"};
    for (std::size_t i = 0; i < kSpotCount; ++i) {
      const std::size_t at = q.fields.Find(kNames[i]);
      spots_.at[i] = at == FieldList::npos ? -1 : static_cast<int32_t>(at);
    }
    spots_.order.Remember(q.fields);
  }
  const int32_t at = spots_.at[s];
  return at >= 0 ? q.fields.ValueAt(static_cast<std::size_t>(at)) : std::string_view();
}

int CabFile::WriteQso(const QsoRecord& q) {
  // A QSO line needs its date, time, call and band: a record whose own are
  // invalid has none to write (the run names it instead).
  if (q.RecordValueInvalid()) return 0;
  // The bands beyond the classic numbering and the modes without a code
  // here (the classic ones past FM, any mode only named, as FT8, and one
  // the log gave but is none) are refused: writing another band or mode in
  // their place would change the contact.
  if (q.band > kBandCount || q.mode >= kModeCodes.size()) return 0;
  if (q.mode == kNoMode && (FieldLength(q.modeName, sizeof q.modeName) != 0 || (q.invalid & kValueMode) != 0)) return 0;

  // The kHz of the frequency on the bands below 50 MHz; the band's column
  // where the record has no frequency, or one its reader found invalid
  // (whose text is no number to write: the loss line names it).
  const bool frequencyInvalid = (q.invalid & kValueFrequency) != 0;
  char frequency[16];
  // A frequency at a band's edge is the band's column ("14000"), which
  // reads back as the band alone: named changed.
  bool frequencyAtEdge = false;
  if (q.band < 10 && q.frequency != 0 && !frequencyInvalid) {
    FormatNumber(frequency, sizeof frequency, static_cast<long>(q.frequency / 10));  // "%u"
    frequencyAtEdge = q.frequency == kBandInfo[q.band].lowest;
  } else {
    const std::string_view b = Cab2BandText(q.band);
    CopyText(frequency, b.data(), b.size());  // "%.*s"
  }
  // So is a QSO without a frequency column (no band, or satellite, packet
  // and novice, which 2.0 has no code for): a blank column would shift the
  // line's words.
  if (frequency[0] == '\0') return 0;
  const std::string_view mode = ModeCode(q.mode);
  if (q.timeOn / 86400 != dateDay_) {
    const UtcTime t = BreakUtc(q.timeOn);
    // "%4d-%02d-%02d ": a year of 1970 to 2106 has its four digits.
    char year[24];
    const int yearLength = FormatNumber(year, sizeof year, t.year);
    std::memset(dateText_, ' ', 4);
    std::memcpy(dateText_ + (yearLength < 4 ? 4 - yearLength : 0), year, yearLength < 4 ? static_cast<std::size_t>(yearLength) : 4);
    dateText_[4] = '-';
    std::memcpy(dateText_ + 5, &kTwoDigits[2 * static_cast<std::size_t>(t.month)], 2);
    dateText_[7] = '-';
    std::memcpy(dateText_ + 8, &kTwoDigits[2 * static_cast<std::size_t>(t.day)], 2);
    dateText_[10] = ' ';
    dateDay_ = q.timeOn / 86400;
  }
  const uint32_t secondOfDay = q.timeOn % 86400;

  // "QSO: %5s %2.*s %4d-%02d-%02d %02d%02d ", then the contest's columns.
  Columns columns(columns_, columnsReach_);
  char time[4];
  std::memcpy(time, &kTwoDigits[2 * static_cast<std::size_t>(secondOfDay / 3600)], 2);
  std::memcpy(time + 2, &kTwoDigits[2 * static_cast<std::size_t>(secondOfDay / 60 % 60)], 2);
  columns.Put("QSO:", 4).Right(frequency, 5).Right(mode, 2).Put(std::string_view(dateText_, sizeof dateText_), 0, false, 0);
  columns.Put(std::string_view(time, sizeof time), 4);

  const std::string_view ownCall = OrNone(Text(header.call));
  const std::string_view call = Text(q.call);
  if (call.empty()) return 0;  // a line without the worked station's call is none
  // A name of more words than the column's one: its first word (the name
  // a station sends), the change named (as a Cabrillo 3.0 line of the
  // record's fields).
  auto oneName = [&](std::string_view v) -> std::string_view {
    if (CabFitsColumn(v)) return OrNone(v);
    fieldReport.Changed("NAME");
    return OrNone(CabFirstWord(v));
  };
  // Any other value of more words has no part that means what it does:
  // the mark for none, the field named not written (counted here where
  // the line has its place, by ReportFields where it has none).
  auto oneWord = [&](std::string_view v, std::string_view field) -> std::string_view {
    if (CabFitsColumn(v)) return OrNone(v);
    if (!field.empty() && fieldPlaces.Has(field)) fieldReport.NotWritten(field);
    return kCabNoValue;
  };
  // The received word: the record's own (SRX_STRING) where the layout's
  // column is that word, else its exchange (which a field of its own gave,
  // named not written by ReportFields where it has no place here).
  auto exchange = [&]() {
    const std::string_view word = exchangeWord_ ? SpotValue(q, kSpotSrxString) : std::string_view();
    if (!word.empty()) return oneWord(word, "SRX_STRING");
    const std::string_view e = Text(q.exchange);
    if (CabFitsColumn(e)) return OrNone(e);
    std::string_view field;
    for (const FieldList::Field f : q.fields)
      if (f.value == e) field = f.name;
    return oneWord(e, field);
  };
  char sentNumber[24], rcvdNumber[24], sentReport[24], rcvdReport[24];
  const std::string_view rstSent = ReportText(sentReport, q.rstSent, SpotValue(q, kSpotRstSent), q, "RST_SENT");
  const std::string_view rstRcvd = ReportText(rcvdReport, q.rstRcvd, SpotValue(q, kSpotRstRcvd), q, "RST_RCVD");
  // The sent serial: the record's, else (Sweepstakes and the sprints) the
  // line's number.
  const unsigned lineNumber = qsoCount + 1;
  auto sentSerial = [&](bool orLineNumber) {
    if (q.serialSent <= 0 && orLineNumber && (q.invalid & kValueSerial) == 0) return Digits(sentNumber, lineNumber);
    return NumberText(sentNumber, q.serialSent, q, kValueSerial, "STX");
  };
  // The sent zone: the record's (its text as given, where it is one word),
  // else the header's, else the mark for none.
  auto sentZone = [&](Spot spot, std::string_view none) {
    const std::string_view own = SpotValue(q, spot);
    if (!own.empty() && CabFitsColumn(own)) return own;
    if (!own.empty()) fieldReport.NotWritten(spot == kSpotMyCqZone ? "MY_CQ_ZONE" : "MY_ITU_ZONE");
    return header.zone != 0 ? Digits(sentNumber, header.zone, 2) : none;
  };
  auto sentGrid = [&]() {
    const std::string_view own = SpotValue(q, kSpotMyGrid);
    if (!own.empty() && CabFitsColumn(own)) return own;
    if (!own.empty()) fieldReport.NotWritten("MY_GRIDSQUARE");
    return OrNone(ownGrid_);
  };
  switch (header.contest) {
    case kSS: {
      char ownCheck[8];
      if (header.ownCheck != 0) FormatTo(ownCheck, sizeof ownCheck, "%02d", header.ownCheck);
      else FormatTo(ownCheck, sizeof ownCheck, "??");
      const int ownPrecedence = header.ownPrecedence != 0 ? header.ownPrecedence : '?';
      const std::string_view section = Text(header.ownSection);
      // The check: two digits; none where the record has no CHECK.
      std::string_view check = "??";
      if ((q.invalid & kValueCheck) != 0) check = OrNone(InvalidText(q, kValueCheck, "CHECK"), "??");
      else if (q.HasCheck()) check = Digits(rcvdNumber, q.check);
      std::string_view precedence = "?";
      char letter = static_cast<char>(q.precedence);
      if (q.precedence > ' ' && q.precedence < 0x7F) precedence = std::string_view(&letter, 1);
      else precedence = OrNone(InvalidWord(fieldReport, q, kValuePrecedence, "PRECEDENCE"), "?");
      std::string_view rcvdSection = Text(q.section);
      if (rcvdSection.empty()) rcvdSection = InvalidWord(fieldReport, q, kValueSection, "ARRL_SECT");
      char serial[24];
      const char own = static_cast<char>(ownPrecedence);
      columns.Put(ownCall, 10).Right(sentSerial(true), 4).Put(std::string_view(&own, 1), 1).Right(ownCheck, 2);
      columns.Right(OrNone(section), 3).Put(call, 10).Right(NumberText(serial, q.serialRcvd, q, kValueSerial, "SRX"), 4);
      columns.Put(precedence, 1).Right(check, 2).Put(OrNone(rcvdSection), 3, false, 0);
      break;
    }
    case kARRLDX:
    case kARRL160:
    case kCQ160:
      ReportColumns(columns, ownCall, rstSent, "???", call, rstRcvd, exchange());
      break;
    case kARRL10:
      ReportColumns(columns, ownCall, rstSent, q.serialSent > 0 ? sentSerial(false) : "???", call, rstRcvd,
                          exchange());
      break;
    case kSTEWP:
      ReportColumns(columns, ownCall, rstSent, sentGrid(), call, rstRcvd, exchange());
      break;
    case kCQWW: {
      // A zone its reader found invalid is its text, whatever zone the
      // record was given since (the country's, where the log had none).
      std::string_view zone = InvalidText(q, kValueCqZone, "CQZ");
      if (q.cqZone != 0 && (q.invalid & kValueCqZone) == 0) zone = Digits(rcvdNumber, q.cqZone, 2);  // "%02d"
      ReportColumns(columns, ownCall, rstSent, sentZone(kSpotMyCqZone, "???"), call, rstRcvd, OrNone(zone));
      break;
    }
    case kWPX: {
      std::string_view serial = NumberText(rcvdNumber, q.serialRcvd, q, kValueSerial, "SRX");
      char padded[24];
      if (q.serialRcvd > 0) serial = std::string_view(padded, static_cast<std::size_t>(FormatTo(padded, sizeof padded, "%5d", q.serialRcvd)));
      ReportColumns(columns, ownCall, rstSent, sentSerial(false), call, rstRcvd, serial);
      break;
    }
    case kIARU: {
      // The zone, else a society's name: from its own field where the
      // record has fields (SRX_STRING, or an ITUZ that is no zone), never
      // from a field of another meaning; a record of the older logs keeps
      // the society in its exchange.
      std::string_view rcvd;
      if (q.ituZone != 0 && (q.invalid & kValueItuZone) == 0) {
        rcvd = Digits(rcvdNumber, q.ituZone, 2);  // "%02d"
      } else if (!q.fields.Empty()) {
        // (An invalid ITUZ that is no word ReportFields names by its check.)
        rcvd = q.fields.Value("ITUZ");
        rcvd = !rcvd.empty() ? oneWord(rcvd, {}) : oneWord(q.fields.Value("SRX_STRING"), "SRX_STRING");
      } else {
        rcvd = exchange();
      }
      ReportColumns(columns, ownCall, rstSent, sentZone(kSpotMyItuZone, "??"), call, rstRcvd, OrNone(rcvd));
      break;
    }
    case kCQP:
    case kSPRINT: {
      char serial[24];
      columns.Put(ownCall, 10).Put(sentSerial(true), 4).Put("????", 10).Put("????", 3).Put(call, 10);
      columns.Put(NumberText(serial, q.serialRcvd, q, kValueSerial, "SRX"), 4).Put(oneName(Text(q.name)), 10);
      columns.Put(exchange(), 3, false, 2);
      break;
    }
    case kARDXDX: {
      char power[24];
      ReportColumns(columns, ownCall, rstSent, q.txPower > 0 ? Digits(power, q.txPower) : "????", call, rstRcvd,
                          exchange());
      break;
    }
    case kVHFQSO:
      // The reports stand where the log has them (the line is read as its
      // two halves then).
      columns.Put(ownCall, 13).Put(rstSent != kCabNoValue ? rstSent : "", 3).Put(sentGrid(), 6).Put(call, 13);
      columns.Put(rstRcvd != kCabNoValue ? rstRcvd : "", 3).Put(exchange(), 6, false, 2);
      break;
    case kNAQP:
      columns.Put(ownCall, 10).Put("", 4).Put("????", 10).Put("????", 3).Put(call, 10).Put("", 4);
      columns.Put(oneName(Text(q.name)), 10).Put(exchange(), 3, false, 2);
      break;
    default:
      return 0;
  }
  const std::string_view text = columns.Line();
  Write(text.data(), static_cast<int>(text.size()));
  ++qsoCount;
  if (frequencyInvalid || (frequencyAtEdge && !q.fields.Empty())) fieldReport.Changed("FREQ");
  ReportFields(q);
  return 1;
}

int CabFile::Close() {
  // The closing line belongs to a log whose header was written; a refused
  // log gets nothing.
  if (!ContestName(header.contest).empty()) {
    line_.Clear();
    line_.Append("END-OF-LOG:");
    WriteLine();
  }
  return File::Close();
}

int CabFile::ReadQso(QsoRecord&) { return 0; }

}  // namespace tarvune
