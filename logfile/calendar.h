// Calendar time as UTC: broken-down dates to seconds since 1970-01-01 and back.
// No time zone or daylight-saving rule ever applies.
#pragma once

#include <cstdint>
#include <string>

namespace tarvune {

struct UtcTime {
  int year;    // e.g. 2024
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;    // 0 to 23
  int minute;  // 0 to 59
  int second;  // 0 to 59
  int weekday; // 0 Sunday to 6 Saturday
  int yearDay; // 0 to 365
};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t year, int month, int day);

// Seconds since 1970-01-01 00:00:00 UTC. Months and days outside their
// ranges carry over as with mktime (month 13 is January of the next year).
int64_t MakeUtc(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// The year a two-digit year stands for: 00 to 69 are 2000 to 2069, 70 to 99
// are 1970 to 1999. A year written with more digits is taken as it stands.
constexpr int64_t FullYear(int64_t year) { return year < 0 ? year : year < 70 ? 2000 + year : year < 100 ? 1900 + year : year; }

// True when the fields name a real date and time of day: month 1 to 12, a
// day the month has, hour 0 to 23, minute and second 0 to 59.
bool IsCalendarTime(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

// The time as a QSO record holds it (seconds since 1970, 32 bits: up to
// 2106-02-07 06:28:15), or false when it lies outside that range.
bool ToRecordTime(int64_t seconds, uint32_t& time);

// Breaks a time value down as UTC.
UtcTime BreakUtc(int64_t seconds);

// Formats a time as UTC with the conversions %Y %y %m %d %b %H %M %S %j %%;
// any other character is copied.
std::string FormatUtc(int64_t seconds, const char* format);
// Appends into out, for writers that build lines.
void AppendUtc(std::string& out, int64_t seconds, const char* format);

// English month abbreviation "Jan".."Dec" for month 1 to 12, "???" otherwise.
const char* MonthAbbreviation(int month);

}  // namespace tarvune
