// A contest's period as its sponsor words it ("last full weekend of
// November, 00:00 UTC Saturday, 48 hours"), read into a structure that gives
// the start and the end in any year.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvune {

// What the day of the period is counted from.
enum class PeriodAnchor : uint8_t {
  kFullWeekend,  // the n-th (or last) weekend whose Saturday and Sunday are both in the month
  kWeekend,      // the n-th (or last) weekend whose Saturday is in the month
  kWeekday,      // the n-th (or last) such weekday of the month ("third Saturday of June")
  kDate,         // a date of the month ("July 1")
  kWeekly,       // every such weekday of the year ("every Wednesday")
  kAnnounced,    // the sponsor sets the date each year: no rule to compute
};

struct PeriodRule {
  PeriodAnchor anchor = PeriodAnchor::kAnnounced;
  int8_t ordinal = 0;    // 1 to 5, 0 for "last" (kFullWeekend, kWeekend, kWeekday)
  int8_t weekday = 6;    // the anchor's weekday, 0 Sunday to 6 Saturday (kWeekday, kWeekly)
  int8_t month = 0;      // 1 to 12 (all but kWeekly and kAnnounced)
  int8_t day = 0;        // day of the month (kDate)
  int8_t dayOffset = 0;  // the start's day from the anchor's day, -3 to +3 ("Friday" of a weekend: -1)
  int16_t startMinute = 0;  // minutes after 00:00 UTC of that day
  int32_t minutes = 0;      // the period's length
};

// Reads a period rule. The words, case ignored:
//   ANCHOR ", " HH:MM " UTC" [" " WEEKDAY] ", " N (" hours" | " hour" | " minutes")
//   ANCHOR: ORDINAL " full weekend of " MONTH | ORDINAL " weekend of " MONTH
//         | ORDINAL " " WEEKDAY " of " MONTH | MONTH " " DAY | "every " WEEKDAY
//   ORDINAL: first second third fourth fifth last
// or "announced" alone. The weekday after the time names the start's day
// within three days of the anchor's day (a weekend's is its Saturday); left
// out, the start is on the anchor's day. Returns the rule, or nothing with
// why set to what is wrong.
std::optional<PeriodRule> ReadPeriodRule(std::string_view text, std::string& why);

// The first second of the period in the year (seconds since 1970, UTC); for
// a weekly rule the first session of the year; nothing for kAnnounced.
std::optional<int64_t> PeriodStart(const PeriodRule& rule, int year);

}  // namespace tarvune
