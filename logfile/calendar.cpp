/*
 * Turns civil dates into seconds and back by counting days in 400-year eras whose years start in
 * March, which puts the leap day last. MakeUtc reaches the day count through DaysFromCivil, and
 * BreakUtc inverts that arithmetic, keeping the last date per thread so that no lock is needed.
 * FormatUtc calls AppendUtc, which breaks the time down once and then walks the format.
 */
#include "logfile/calendar.h"

#include <cstdint>
#include <cstring>

namespace tarvune {

namespace {
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Rounds down where C++ division truncates toward zero: FloorDiv(-1, 86400) is -1, so a time
// before 1970 falls in the day that holds it.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  // March is 0 and February 11; January and February count with the year before.
  const int64_t mp = (m + 9) % 12;
  // The fraction yields the days before each month: 0 for March, 31 for April (155 / 5), 61 for
  // May.
  const int64_t doy = (153 * mp + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days; 719468 is the count from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

int64_t MakeUtc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  // Normalise the month first so that day overflow is plain day arithmetic.
  int64_t m0 = month - 1;
  // The year must take the carry before m0 is reduced. Month 0 gives m0 -1, hence December of the
  // year before.
  year += FloorDiv(m0, 12);
  m0 -= FloorDiv(m0, 12) * 12;
  int64_t days = DaysFromCivil(year, static_cast<int>(m0 + 1), 1) + (day - 1);
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

bool IsCalendarTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59)
    return false;
  static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // The month was checked above, so the index is in range. 1900 gives February 28 days, 2000 gives
  // it 29.
  return day <= (month == 2 && !leap ? 28 : kDays[month - 1]);
}

bool ToRecordTime(int64_t seconds, uint32_t& time) {
  // On false the caller's time is left unchanged.
  if (seconds < 0 || seconds > int64_t{UINT32_MAX}) return false;
  time = static_cast<uint32_t>(seconds);
  return true;
}

UtcTime BreakUtc(int64_t seconds) {
  const int64_t days = FloorDiv(seconds, 86400);
  // The QSOs of a log come in time order, so most follow one on the same
  // day: the calendar date of the last day asked for is kept.
  thread_local int64_t lastDays = INT64_MIN;
  // No day count can equal INT64_MIN after the division by 86400, so the first call in a thread
  // computes its date.
  thread_local UtcTime lastDate{};
  UtcTime t;
  if (days == lastDays) {
    t = lastDate;
  } else {
    t = UtcTime{};
    // Adding 11 keeps the sum positive for days before 1970: day -1 gives 10 % 7 = 3, Wednesday.
    t.weekday = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
    int64_t z = days + 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term keeps the era's final day,
    // 146096, in year 399 instead of 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    if (t.month <= 2) ++y;
    t.year = static_cast<int>(y);
    t.yearDay = static_cast<int>(days - DaysFromCivil(y, 1, 1));
    lastDays = days;
    lastDate = t;
  }
  // Lies in 0 to 86399 because days was rounded down: second -1 gives 86399, or 23:59:59.
  const int64_t rest = seconds - days * 86400;
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest % 3600 / 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

const char* MonthAbbreviation(int month) {
  return (month >= 1 && month <= 12) ? kMonths[month - 1] : "???";
}

void AppendUtc(std::string& out, int64_t seconds, const char* format) {
  const UtcTime t = BreakUtc(seconds);
  // Built in a local buffer and appended in pieces of up to its size: one
  // append per date instead of one per character.
  char buffer[128];
  std::size_t n = 0;
  // Flushes the buffer when the next piece would not fit; each piece must ask for its room before
  // it writes.
  auto room = [&](std::size_t need) {
    if (n + need > sizeof buffer) {
      out.append(buffer, n);
      n = 0;
    }
  };
  auto put2 = [&](int v) {
    if (v < 0) v = 0;
    room(2);
    buffer[n++] = static_cast<char>('0' + (v / 10) % 10);
    buffer[n++] = static_cast<char>('0' + v % 10);
  };
  for (const char* p = format; *p; ++p) {
    // A lone % at the end is copied, and ++p below never steps past the terminator.
    if (*p != '%' || p[1] == '\0') {
      room(1);
      buffer[n++] = *p;
      continue;
    }
    switch (*++p) {
      case 'Y': {
        if (t.year >= 1000 && t.year <= 9999) {
          room(4);
          buffer[n++] = static_cast<char>('0' + t.year / 1000);
          buffer[n++] = static_cast<char>('0' + t.year / 100 % 10);
          buffer[n++] = static_cast<char>('0' + t.year / 10 % 10);
          buffer[n++] = static_cast<char>('0' + t.year % 10);
          break;
        }
        const std::string year = std::to_string(t.year);
        room(year.size());
        if (year.size() > sizeof buffer) {
          out.append(year);
        } else {
          std::memcpy(buffer + n, year.data(), year.size());
          n += year.size();
        }
        break;
      }
      // The second % 100 keeps a negative year's digits in range: -1 gives 99.
      case 'y': put2(((t.year % 100) + 100) % 100); break;
      case 'm': put2(t.month); break;
      case 'd': put2(t.day); break;
      case 'b': {
        const char* month = MonthAbbreviation(t.month);
        room(3);
        std::memcpy(buffer + n, month, 3);
        n += 3;
        break;
      }
      case 'H': put2(t.hour); break;
      case 'M': put2(t.minute); break;
      case 'S': put2(t.second); break;
      case 'j': {
        // January 1 is day 001; yearDay 365 gives "3" and then "66".
        const int j = t.yearDay + 1;
        room(1);
        buffer[n++] = static_cast<char>('0' + j / 100);
        put2(j % 100);
        break;
      }
      case '%':
        room(1);
        buffer[n++] = '%';
        break;
      // An unknown conversion is copied together with its %.
      default:
        room(2);
        buffer[n++] = '%';
        buffer[n++] = *p;
    }
  }
  out.append(buffer, n);
}

std::string FormatUtc(int64_t seconds, const char* format) {
  std::string s;
  AppendUtc(s, seconds, format);
  return s;
}

}  // namespace tarvune
