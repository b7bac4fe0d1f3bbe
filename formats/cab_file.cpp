#include "formats/cab_file.h"

#include <array>
#include <cstring>
#include <string_view>

#include "formats/cab_template.h"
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

// "%-13.*s %-3d %-6s %-13.*s %-3d %-6s  ": the QSO columns of the contests
// that exchange a report and one word, appended without a format.
void AppendReportColumns(TextLine& line, std::string_view ownCall, int rstSent, std::string_view sent,
                         std::string_view call, int rstRcvd, std::string_view rcvd) {
  line.AppendAtLeast(ownCall, 13).Append(' ');
  line.AppendNumberPadded(rstSent, 3, true).Append(' ');
  line.AppendAtLeast(sent, 6).Append(' ');
  line.AppendAtLeast(call, 13).Append(' ');
  line.AppendNumberPadded(rstRcvd, 3, true).Append(' ');
  line.AppendAtLeast(rcvd, 6).Append("  ");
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

int CabFile::WriteHeader(LogHeader h) {
  const std::string_view contestName = ContestName(h.contest);
  if (contestName.empty()) return 0;
  header = h;
  // A QSO line keeps the frequency in kHz, the mode's code, the date and the
  // time to the minute, the call, the sent report where the contest has one
  // and the received exchange; the header the station's call and the
  // contest. The sent serial is the line's number.
  fieldPlaces.Clear();
  fieldPlaces.Add({"CALL", "QSO_DATE", "BAND", "FREQ", "MODE", "STATION_CALLSIGN", "CONTEST_ID"});
  fieldPlaces.Add("TIME_ON", FieldCheck::kMinutes);
  switch (header.contest) {
    case kSS: case kCQP: case kSPRINT: case kNAQP: break;
    default: fieldPlaces.Add("RST_SENT"); break;
  }
  fieldPlaces.Add(ExchangeFieldNames(header.contest));
  // The sent exchange's own zone, section and grid come from the header.
  fieldPlaces.AddOwnExchange(true, header.contest == kSS);
  writtenModes = kKeptModes;
  frequencyDecimals = 3;

  auto keyword = [&](const char* word, std::string_view value) {
    line_.Clear();
    line_.Appendf("%s %.*s", word, Len(value), value.data());
    WriteLine();
  };
  auto text = [](const auto& field) { return std::string_view(field, FieldLength(field, sizeof field)); };

  keyword("START-OF-LOG:", "2.0");
  if (header.contest == kARDXDX) keyword("ARRL-SECTION:", "DX");
  else keyword("ARRL-SECTION:", text(header.ownSection));

  line_.Clear();
  line_.Appendf("CONTEST: %.*s", Len(contestName), contestName.data());
  if (contestName.back() == '-') {
    const std::string_view tail = header.contest == kVHFQSO ? std::string_view("?MON?") : ModeCode(header.mode);
    line_.Append(tail);
  }
  WriteLine();

  keyword("CALLSIGN:", text(header.call));

  const std::string_view category = CategoryWord(header.category);
  const std::string_view band = header.contest == kARRL10 ? "10M" : header.contest == kARRL160 ? "160M" : "ALL";
  const std::string_view power = PowerWord(header.power);
  line_.Clear();
  line_.Appendf("CATEGORY: %.*s %.*s %.*s", Len(category), category.data(), Len(band), band.data(), Len(power),
                power.data());
  WriteLine();

  keyword("CLAIMED-SCORE:", "");
  keyword("OPERATORS:", "");
  keyword("CLUB:", text(header.club));
  keyword("NAME:", text(header.name));
  keyword("ADDRESS:", text(header.address));
  line_.Clear();
  line_.Appendf("ADDRESS: %.*s, %.*s %.*s", Len(header.city), header.city, Len(header.state), header.state,
                Len(header.zip), header.zip);
  WriteLine();
  line_.Clear();
  line_.Append("SOAPBOX:");
  WriteLine();
  return 1;
}

int CabFile::WriteQso(const QsoRecord& q) {
  // A QSO line needs its date, time, call and band: a record whose own are
  // invalid has none to write (the run names it instead).
  if (q.RecordValueInvalid()) return 0;
  // The bands beyond the classic numbering and the modes without a code
  // here (the classic ones past FM, and any mode only named, as FT8) are
  // refused: writing another band or mode in their place would change the
  // contact.
  if (q.band > kBandCount || q.mode >= kModeCodes.size()) return 0;
  if (q.mode == kNoMode && FieldLength(q.modeName, sizeof q.modeName) != 0) return 0;

  char frequency[16];
  if (q.band < 10 && q.frequency != 0) {
    FormatNumber(frequency, sizeof frequency, static_cast<long>(q.frequency / 10));  // "%u"
  } else {
    const std::string_view b = Cab2BandText(q.band);
    CopyText(frequency, b.data(), b.size());  // "%.*s"
  }
  // So is a QSO without a frequency column (no band, or satellite, packet
  // and novice, which 2.0 has no code for): a blank column would shift the
  // line's words.
  if (frequency[0] == '\0') return 0;
  ++qsoCount;
  const unsigned serialSent = qsoCount;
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

  line_.Clear();
  // "QSO: %5s %2.*s %4d-%02d-%02d %02d%02d ", built directly in one piece:
  // every QSO line starts with it.
  {
    char text[128];
    std::size_t n = 0;
    auto right = [&](std::string_view s, std::size_t width) {
      for (std::size_t k = s.size(); k < width; ++k) text[n++] = ' ';
      std::memcpy(text + n, s.data(), s.size());
      n += s.size();
    };
    std::memcpy(text, "QSO: ", 5);
    n = 5;
    right(frequency, 5);
    text[n++] = ' ';
    right(mode, 2);
    text[n++] = ' ';
    std::memcpy(text + n, dateText_, sizeof dateText_);
    n += sizeof dateText_;
    std::memcpy(text + n, &kTwoDigits[2 * static_cast<std::size_t>(secondOfDay / 3600)], 2);
    std::memcpy(text + n + 2, &kTwoDigits[2 * static_cast<std::size_t>(secondOfDay / 60 % 60)], 2);
    n += 4;
    text[n++] = ' ';
    line_.Append(std::string_view(text, n));
  }

  const int callLen = Len(header.call);
  const std::string_view ownCall(header.call, static_cast<std::size_t>(callLen));
  const std::string_view call(q.call, static_cast<std::size_t>(Len(q.call)));
  const std::string_view exchange(q.exchange, static_cast<std::size_t>(Len(q.exchange)));
  char number[16];
  switch (header.contest) {
    case kSS: {
      char ownCheck[8];
      if (header.ownCheck != 0) FormatTo(ownCheck, sizeof ownCheck, "%02d", header.ownCheck);
      else FormatTo(ownCheck, sizeof ownCheck, "??");
      const int ownPrecedence = header.ownPrecedence != 0 ? header.ownPrecedence : '?';
      const bool noSection = Len(header.ownSection) == 0;
      line_.Appendf("%-10.*s %4u %c %2s %3.*s %-10.*s %4d %c %2d %-3.*s", callLen, header.call, serialSent,
                    ownPrecedence, ownCheck, noSection ? 3 : Len(header.ownSection),
                    noSection ? "???" : header.ownSection, Len(q.call), q.call, q.serialRcvd,
                    q.precedence, q.check, Len(q.section), q.section);
      break;
    }
    case kARRLDX:
    case kARRL10:
    case kARRL160:
    case kCQ160:
    case kSTEWP:
      AppendReportColumns(line_, ownCall, q.rstSent, "???", call, q.rstRcvd, exchange);
      break;
    case kCQWW:
      if (q.cqZone < 100) {
        std::memcpy(number, &kTwoDigits[2 * static_cast<std::size_t>(q.cqZone)], 2);  // "%02d"
        number[2] = '\0';
      } else {
        FormatNumber(number, sizeof number, q.cqZone, 2);
      }
      AppendReportColumns(line_, ownCall, q.rstSent, "???", call, q.rstRcvd, number);
      break;
    case kWPX:
      FormatTo(number, sizeof number, "%5d", q.serialRcvd);
      AppendReportColumns(line_, ownCall, q.rstSent, "???", call, q.rstRcvd, number);
      break;
    case kIARU: {
      char ownZone[8];
      if (header.zone != 0) FormatTo(ownZone, sizeof ownZone, "%02d", header.zone);
      else FormatTo(ownZone, sizeof ownZone, "??");
      if (q.ituZone != 0) {
        FormatNumber(number, sizeof number, q.ituZone, 2);  // "%02d"
        AppendReportColumns(line_, ownCall, q.rstSent, ownZone, call, q.rstRcvd, number);
      } else {
        AppendReportColumns(line_, ownCall, q.rstSent, ownZone, call, q.rstRcvd, exchange);
      }
      break;
    }
    case kCQP:
    case kSPRINT:
      line_.Appendf("%-10.*s %-4u %-10s %-3s %-10.*s %-4d %-10.*s %-3.*s  ", callLen, header.call, serialSent,
                    "????", "????", Len(q.call), q.call, q.serialRcvd, Len(q.name), q.name, Len(q.exchange),
                    q.exchange);
      break;
    case kARDXDX:
      AppendReportColumns(line_, ownCall, q.rstSent, "????", call, q.rstRcvd, exchange);
      break;
    case kVHFQSO: {
      char sent[8] = "   ";
      char rcvd[8] = "   ";
      if (q.rstSent != 0) FormatTo(sent, sizeof sent, "%-3d", q.rstSent);
      if (q.rstRcvd != 0) FormatTo(rcvd, sizeof rcvd, "%-3d", q.rstRcvd);
      line_.Appendf("%-13.*s %-3s %-6.*s %-13.*s %-3s %-6.*s  ", callLen, header.call, sent, Len(header.grid),
                    header.grid, Len(q.call), q.call, rcvd, Len(q.exchange), q.exchange);
      break;
    }
    case kNAQP:
      line_.Appendf("%-10.*s %-4s %-10s %-3s %-10.*s %-4s %-10.*s %-3.*s  ", callLen, header.call, "", "????",
                    "????", Len(q.call), q.call, "", Len(q.name), q.name, Len(q.exchange), q.exchange);
      break;
    default:
      return 0;
  }
  WriteLine();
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
