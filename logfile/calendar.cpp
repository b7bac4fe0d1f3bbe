#include "logfile/calendar.h"

namespace tarvune {

namespace {
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void Append2(std::string& out, int v) {
  if (v < 0) v = 0;
  out.push_back(static_cast<char>('0' + (v / 10) % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}
}  // namespace

int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t mp = (m + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int64_t MakeUtc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  // Normalise the month first so that day overflow is plain day arithmetic.
  int64_t m0 = month - 1;
  year += FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  int64_t days = DaysFromCivil(year, static_cast<int>(m0 + 1), 1) + (day - 1);
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

UtcTime BreakUtc(int64_t seconds) {
  UtcTime t{};
  int64_t days = FloorDiv(seconds, 86400);
  int64_t rest = seconds - days * 86400;
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  t.weekday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  int64_t z = days + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  if (t.month <= 2) ++y;
  t.year = static_cast<int>(y);
  t.yearDay = static_cast<int>(days - DaysFromCivil(y, 1, 1));
  return t;
}

const char* MonthAbbreviation(int month) {
  return (month >= 1 && month <= 12) ? kMonths[month - 1] : "???";
}

void AppendUtc(std::string& out, int64_t seconds, const char* format) {
  UtcTime t = BreakUtc(seconds);
  for (const char* p = format; *p; ++p) {
    if (*p != '%' || p[1] == '\0') {
      out.push_back(*p);
      continue;
    }
    switch (*++p) {
      case 'Y': out.append(std::to_string(t.year)); break;
      case 'y': Append2(out, ((t.year % 100) + 100) % 100); break;
      case 'm': Append2(out, t.month); break;
      case 'd': Append2(out, t.day); break;
      case 'b': out.append(MonthAbbreviation(t.month)); break;
      case 'H': Append2(out, t.hour); break;
      case 'M': Append2(out, t.minute); break;
      case 'S': Append2(out, t.second); break;
      case 'j': {
        int j = t.yearDay + 1;
        out.push_back(static_cast<char>('0' + j / 100));
        Append2(out, j % 100);
        break;
      }
      case '%': out.push_back('%'); break;
      default:
        out.push_back('%');
        out.push_back(*p);
    }
  }
}

std::string FormatUtc(int64_t seconds, const char* format) {
  std::string s;
  AppendUtc(s, seconds, format);
  return s;
}

}  // namespace tarvune
