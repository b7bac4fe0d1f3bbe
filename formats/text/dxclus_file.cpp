#include "formats/text/dxclus_file.h"

#include <string_view>

#include "formats/text/dx_common.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Columns of a record.
constexpr int kFrequencyAt = 0, kFrequencyWidth = 10;
constexpr int kCallAt = 10, kCallWidth = 13;
constexpr int kDayAt = 23, kMonthAt = 26, kYearAt = 30, kHourAt = 35, kMinuteAt = 37;
constexpr int kDashAt = 25, kZuluAt = 39;
constexpr int kLastColumnRead = kZuluAt;

// The number of two digits at p (with blankFirst, a blank and a digit as
// well), or -1.
int TwoDigits(const char* p, bool blankFirst = false) {
  const unsigned a = blankFirst && p[0] == ' ' ? 0 : static_cast<unsigned char>(p[0]) - static_cast<unsigned>('0');
  const unsigned b = static_cast<unsigned char>(p[1]) - static_cast<unsigned>('0');
  return a <= 9 && b <= 9 ? static_cast<int>(a * 10 + b) : -1;
}

// A column's text without the blanks that pad it on either side.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

int DxClusFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  // A byte order mark and blank lines before the first record are passed
  // over: the records then lie at multiples of their size from there.
  lineNumber_ = IsOutput(mode) ? 0 : SkipLeadingBlankLines();
  header.contest = kCQWW;
  countryFile = LoadCountryTable();
  qsoCount = 0;
  return 1;
}

int DxClusFile::ReadQso(QsoRecord& q) {
  q.Clear();
  char r[kRecordSize];
  int got;
  do {  // a last, shorter record of blanks and line ends is no record
    got = ReadUpTo(r, kRecordSize);
    if (got == 0) return 0;
    ++lineNumber_;
  } while (got < kRecordSize && IsPadding(std::string_view(r, static_cast<std::size_t>(got))));

  // A last record may be shorter (its line end missing) as long as it
  // holds every column that is read.
  const std::string_view rec(r, static_cast<std::size_t>(got));
  const auto refuse = [&](std::string reason) {
    problem.AtLine(lineNumber_, std::move(reason));
    return 0;
  };
  if (got <= kLastColumnRead)
    return refuse("a spot holds at least 40 characters; this last one " + std::to_string(got));
  if (r[kFrequencyAt] < '0' || r[kFrequencyAt] > '9' || r[kDashAt] != '-' || r[kZuluAt] != 'Z')
    return refuse("no spot: " + Quoted(rec.substr(0, 40)) +
                  " lacks a frequency in column 1, the date's '-' in column 26 or 'Z' in column 40");
  // A column's text without the blanks that pad it.
  auto column = [&](int at, int width) {
    return TrimSpaces(rec.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width)));
  };

  dx::SetBandAndMode(q, column(kFrequencyAt, kFrequencyWidth), frequencyRow_);
  // The call is left-aligned and padded with spaces; the padding is no part of it.
  q.SetCall(r + kCallAt, kCallWidth);
  if (!q.HasCallSign()) return refuse("no call sign in columns 11-23");  // a spot without a call is no QSO
  const int month0 = dx::MonthIndex(rec.substr(kMonthAt, 3));
  if (month0 < 0) return refuse(Quoted(rec.substr(kMonthAt, 3)) + " in columns 27-29 is no month (Jan to Dec)");
  // The common case, a day, hour and minute of two digits (the day may be
  // one after a blank) and a year of four that name a time the record
  // holds, read from their columns; any other through the strict readings,
  // which say what is wrong.
  const int day = TwoDigits(r + kDayAt, true), hour = TwoDigits(r + kHourAt), minute = TwoDigits(r + kMinuteAt);
  const int century = TwoDigits(r + kYearAt), year = TwoDigits(r + kYearAt + 2);
  const int fullYear = century * 100 + year;
  if (day >= 1 && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && year >= 0 && fullYear >= 1970 &&
      fullYear <= 2099 && (day <= 28 || IsCalendarTime(fullYear, month0 + 1, day, hour, minute, 0))) {
    q.timeOn = static_cast<uint32_t>(MakeUtc(fullYear, month0 + 1, day, hour, minute, 0));
  } else {
    dx::SetTime(q, {.year = column(kYearAt, 4), .day = column(kDayAt, 2), .hour = rec.substr(kHourAt, 2),
                    .minute = rec.substr(kMinuteAt, 2), .second = {}, .month0 = month0,
                    .dateText = column(kDayAt, kYearAt + 4 - kDayAt),
                    .timeText = rec.substr(kHourAt, kZuluAt + 1 - kHourAt)});
  }
  q.rstRcvd = dx::ReceivedReport(q.mode);
  if (!dx::SetDefaultExchange(q, header.contest, *countryFile)) return refuse(dx::NoExchangeReason(header.contest));
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
