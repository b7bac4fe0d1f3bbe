// The contests' weekends and dupe rules as data: when each contest runs in a
// given year, and what makes a second contact with a station a dupe.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "logfile/contests.h"

namespace tarvune {

// What a station counts once per.
enum class DupeRule : uint8_t {
  kBandAndMode,  // once per band and mode (CW, phone, digital)
  kBand,         // once per band, whatever the mode
  kMode,         // once per mode, whatever the band
  kContest,      // once in the whole contest
};

// One row: the weekend (the n-th full weekend of the month, 0 for the last;
// a full weekend has its Saturday and its Sunday in the month) and the
// period, in hours from that Saturday 0000 UTC (negative: the Friday).
struct ContestPeriodRule {
  ContestId contest;
  ModeNumber mode;  // the contest's mode for this row; kNoMode: every mode
  uint8_t month;    // 1 to 12
  uint8_t weekend;  // 1 to 4, 0 = the last full weekend
  int8_t startHour;
  uint8_t hours;
  std::string_view name;  // as a message names it ("CQ WW CW")
};

// The rows of a contest (none for a contest without a known period).
std::span<const ContestPeriodRule> ContestPeriodRules(ContestId contest);

// The dupe rule of a contest: the table's, band and mode for the others.
DupeRule DupeRuleFor(ContestId contest);
std::string_view DupeRuleText(DupeRule rule);

// The Saturday (its 0000 UTC, seconds since 1970) of the rule's weekend in
// the year.
int64_t WeekendSaturday(int year, int month, int weekend);

struct ContestPeriod {
  int64_t start = 0;  // first second inside
  int64_t end = 0;    // first second after
  const ContestPeriodRule* rule = nullptr;
};

// The period of a log of the contest in the year. The row is the one of
// the log's mode when the contest has rows per mode; for a log whose mode
// says none of them, the row whose period holds `firstQso`, else the one of
// its month, else the first. rule is nullptr for a contest without a row.
ContestPeriod ContestPeriodFor(ContestId contest, ModeNumber logMode, int year, int64_t firstQso);

}  // namespace tarvune

namespace tarvune {

// Whether a CONTEST value is one the sponsors' robots are known to take
// (the names the Cabrillo tables list), letter case ignored.
bool IsKnownCabrilloContest(std::string_view name);

}  // namespace tarvune
