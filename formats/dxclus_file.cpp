#include "formats/dxclus_file.h"

#include <string_view>

#include "formats/dx_common.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// Columns of a record.
constexpr int kFrequencyAt = 0, kFrequencyWidth = 10;
constexpr int kCallAt = 10, kCallWidth = 13;
constexpr int kDayAt = 23, kMonthAt = 26, kYearAt = 30, kHourAt = 35, kMinuteAt = 37;
constexpr int kDashAt = 25, kZuluAt = 39;
constexpr int kLastColumnRead = kZuluAt;

}  // namespace

int DxClusFile::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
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
  } while (got < kRecordSize && IsPadding(std::string_view(r, static_cast<std::size_t>(got))));

  // A last record may be shorter (its line end missing) as long as it
  // holds every column that is read.
  if (got <= kLastColumnRead) return 0;
  if (r[kFrequencyAt] < '0' || r[kFrequencyAt] > '9' || r[kDashAt] != '-' || r[kZuluAt] != 'Z') return 0;
  const std::string_view rec(r, static_cast<std::size_t>(got));
  auto number = [&](int at, int width) { return LeadingNumber(rec.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(width))); };

  dx::SetBandAndMode(q, number(kFrequencyAt, kFrequencyWidth));
  // The call is left-aligned and padded with spaces; the padding is no part of it.
  q.SetCall(r + kCallAt, kCallWidth);
  if (!q.HasCallSign()) return 0;  // a spot without a call is no QSO
  const int month0 = dx::MonthIndex(rec.substr(kMonthAt, 3));
  if (month0 < 0) return 0;
  if (!dx::SetTime(q, FullYear(number(kYearAt, 4)), month0, number(kDayAt, 2), number(kHourAt, 2), number(kMinuteAt, 2))) return 0;
  q.rstRcvd = dx::ReceivedReport(q.mode);
  if (!dx::SetDefaultExchange(q, header.contest, *countryFile)) return 0;
  ++qsoCount;
  return 1;
}

}  // namespace tarvune
