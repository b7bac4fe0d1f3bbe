/*
 * Turns the wording of a contest period into a PeriodRule and then, for a given year, into a start
 * second by counting days since 1970. ReadPeriodRule splits the text at its two commas and has
 * ReadAnchor, ReadStart and ReadLength fill one rule in that order; ReadStart needs the anchor and
 * weekday that ReadAnchor has set. Each reader takes words off its own view with TakeWord, and
 * text left over is an error. PeriodStart finds the anchor's day, then adds the day offset and the
 * start time.
 */
#include "contest/period_rule.h"

#include <array>

#include "logfile/calendar.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

constexpr std::array<std::string_view, 12> kMonths{"january", "february", "march",     "april",   "may",      "june",
                                                   "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kWeekdays{"sunday",   "monday", "tuesday", "wednesday",
                                                    "thursday", "friday", "saturday"};
// The index is the value of PeriodRule::ordinal, so "last" has to stay at 0 and the others at
// their own number.
constexpr std::array<std::string_view, 6> kOrdinals{"last", "first", "second", "third", "fourth", "fifth"};

// The index of word in names (case ignored), or -1.
template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& names, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (EqualsNoCase(names[i], word)) return static_cast<int>(i);
  return -1;
}

// The next word of text (up to a blank), taken off it.
std::string_view TakeWord(std::string_view& text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const std::size_t blank = text.find(' ');
  const std::string_view word = text.substr(0, blank);
  // Without a blank the whole rest is the word and text becomes empty. A call on empty text gives
  // an empty word, which matches no name and is no number, so a missing word fails in the caller's
  // own check.
  text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
  return word;
}

// A number of 1 to `digits` digits, or -1.
int SmallNumber(std::string_view word, std::size_t digits) {
  if (word.empty() || word.size() > digits) return -1;
  int n = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

bool ReadAnchor(std::string_view text, PeriodRule& rule, std::string& why) {
  const std::string_view first = TakeWord(text);
  if (EqualsNoCase(first, "every")) {
    rule.anchor = PeriodAnchor::kWeekly;
    rule.weekday = static_cast<int8_t>(IndexOf(kWeekdays, TakeWord(text)));
    if (rule.weekday < 0 || !text.empty()) {
      why = "\"every\" is followed by one weekday (\"every Wednesday\")";
      return false;
    }
    return true;
  }
  if (const int month = IndexOf(kMonths, first); month >= 0) {
    rule.anchor = PeriodAnchor::kDate;
    rule.month = static_cast<int8_t>(month + 1);
    const int day = SmallNumber(TakeWord(text), 2);
    // The 29th of February is no date every year.
    static constexpr std::array<int, 12> kLongest{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day < 1 || day > kLongest[static_cast<std::size_t>(month)] || !text.empty()) {
      why = "a date is a month and a day of it that every year has (\"July 1\")";
      return false;
    }
    rule.day = static_cast<int8_t>(day);
    return true;
  }
  const int ordinal = IndexOf(kOrdinals, first);
  if (ordinal < 0) {
    why = "the period begins with an ordinal (first ... fifth, last), \"every\", a month or \"announced\"";
    return false;
  }
  rule.ordinal = static_cast<int8_t>(ordinal);
  std::string_view what = TakeWord(text);
  if (EqualsNoCase(what, "full")) {
    rule.anchor = PeriodAnchor::kFullWeekend;
    what = TakeWord(text);
    if (!EqualsNoCase(what, "weekend")) {
      why = "\"full\" is followed by \"weekend\"";
      return false;
    }
  } else if (EqualsNoCase(what, "weekend")) {
    rule.anchor = PeriodAnchor::kWeekend;
  } else if (const int weekday = IndexOf(kWeekdays, what); weekday >= 0) {
    rule.anchor = PeriodAnchor::kWeekday;
    rule.weekday = static_cast<int8_t>(weekday);
  } else {
    why = "the ordinal is followed by \"full weekend\", \"weekend\" or a weekday";
    return false;
  }
  // A weekend is anchored on its Saturday (6): ReadStart measures the start's offset from this day
  // and PeriodStart searches the month for it.
  if (rule.anchor != PeriodAnchor::kWeekday) rule.weekday = 6;
  const int month = EqualsNoCase(TakeWord(text), "of") ? IndexOf(kMonths, TakeWord(text)) : -1;
  if (month < 0 || !text.empty()) {
    why = "the anchor ends with \"of\" and a month (\"of November\")";
    return false;
  }
  rule.month = static_cast<int8_t>(month + 1);
  // A fifth weekend or weekday is not in every month: the year's rule
  // would then name none.
  if (ordinal == 5) {
    why = "a fifth weekend or weekday is not in every month: write \"last\"";
    return false;
  }
  return true;
}

// "HH:MM UTC [Weekday]".
bool ReadStart(std::string_view text, PeriodRule& rule, std::string& why) {
  const std::string_view time = TakeWord(text);
  const int hour = time.size() == 5 && time[2] == ':' ? SmallNumber(time.substr(0, 2), 2) : -1;
  const int minute = hour >= 0 ? SmallNumber(time.substr(3), 2) : -1;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || !EqualsNoCase(TakeWord(text), "UTC")) {
    why = "the start is a time HH:MM followed by \"UTC\" (\"00:00 UTC Saturday\")";
    return false;
  }
  rule.startMinute = static_cast<int16_t>(hour * 60 + minute);
  if (text.empty()) return true;
  const int weekday = IndexOf(kWeekdays, TakeWord(text));
  if (weekday < 0 || !text.empty()) {
    why = "the start's time is followed by nothing or by one weekday";
    return false;
  }
  // A date's weekday differs from year to year, and rule.weekday still holds its default 6 here,
  // so no offset could be worked out from it.
  if (rule.anchor == PeriodAnchor::kDate) {
    why = "a period on a date starts on that date: leave the weekday out";
    return false;
  }
  // The difference runs from -6 to 6 and is brought to the nearest such day. From a weekend's
  // Saturday (6), Friday gives 5 - 6 = -1, and Sunday gives 0 - 6 = -6, which becomes 1, the day
  // after.
  int offset = weekday - rule.weekday;
  if (offset > 3) offset -= 7;
  if (offset < -3) offset += 7;
  rule.dayOffset = static_cast<int8_t>(offset);
  return true;
}

// "N hours", "1 hour", "N minutes".
bool ReadLength(std::string_view text, PeriodRule& rule, std::string& why) {
  const int n = SmallNumber(TakeWord(text), 4);
  const std::string_view unit = TakeWord(text);
  const bool hours = EqualsNoCase(unit, "hours") || (n == 1 && EqualsNoCase(unit, "hour"));
  if (n < 1 || !text.empty() || (!hours && !EqualsNoCase(unit, "minutes"))) {
    why = "the length is a number of hours or minutes (\"48 hours\", \"1 hour\", \"90 minutes\")";
    return false;
  }
  rule.minutes = hours ? n * 60 : n;
  // The limit is 20160 minutes: "336 hours" passes and "337 hours" does not. With at most four
  // digits read, n * 60 stays far inside int32_t.
  if (rule.minutes > 14 * 24 * 60) {
    why = "a period is at most two weeks long";
    return false;
  }
  return true;
}

// Subtracts the first days of two neighbouring months, so the leap day comes out of DaysFromCivil;
// December's neighbour is January of the next year.
int64_t DaysInMonth(int year, int month) {
  return DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) - DaysFromCivil(year, month, 1);
}

// The day (days since 1970) of the first `weekday` on or after day.
int64_t OnOrAfter(int64_t day, int weekday) {
  // 1970-01-01 was a Thursday (4).
  const int64_t today = ((day + 4) % 7 + 7) % 7;
  // Adds 0 to 6 days; the + 7 before the last remainder turns a negative difference into days
  // ahead. From Friday 2024-11-01 (5) to Saturday (6) is 1 day; from a Saturday to Wednesday, 3 -
  // 6 = -3 becomes 4.
  return day + ((weekday - today) % 7 + 7) % 7;
}

}  // namespace

std::optional<PeriodRule> ReadPeriodRule(std::string_view text, std::string& why) {
  PeriodRule rule;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (EqualsNoCase(text, "announced")) return rule;
  const std::size_t comma1 = text.find(',');
  const std::size_t comma2 = comma1 == std::string_view::npos ? comma1 : text.find(',', comma1 + 1);
  if (comma2 == std::string_view::npos || text.find(',', comma2 + 1) != std::string_view::npos) {
    why = "a period is three parts parted by commas: when, the start, the length "
          "(\"last full weekend of November, 00:00 UTC Saturday, 48 hours\"), or \"announced\"";
    return std::nullopt;
  }
  if (!ReadAnchor(text.substr(0, comma1), rule, why) ||
      !ReadStart(text.substr(comma1 + 1, comma2 - comma1 - 1), rule, why) ||
      !ReadLength(text.substr(comma2 + 1), rule, why))
    return std::nullopt;
  return rule;
}

std::optional<int64_t> PeriodStart(const PeriodRule& rule, int year) {
  int64_t day = 0;
  // A weekly rule has month 0 and is searched from January 1; last matters only to the anchors
  // that can carry "last".
  const int64_t first = rule.month > 0 ? DaysFromCivil(year, rule.month, 1) : DaysFromCivil(year, 1, 1);
  const int64_t last = rule.month > 0 ? first + DaysInMonth(year, rule.month) - 1 : first;
  switch (rule.anchor) {
    case PeriodAnchor::kAnnounced: return std::nullopt;
    case PeriodAnchor::kDate: day = first + rule.day - 1; break;
    case PeriodAnchor::kWeekly: day = OnOrAfter(first, rule.weekday); break;
    case PeriodAnchor::kFullWeekend:
    case PeriodAnchor::kWeekend:
    case PeriodAnchor::kWeekday: {
      if (rule.ordinal > 0) {
        day = OnOrAfter(first, rule.weekday) + 7 * (rule.ordinal - 1);
        break;
      }
      // The last one: the last such day of the month, a day earlier for a
      // full weekend, whose Sunday must be in the month too.
      const int64_t latest = rule.anchor == PeriodAnchor::kFullWeekend ? last - 1 : last;
      // The seven days ending at latest hold each weekday once. November 2024 ends on Saturday the
      // 30th: the last weekend is searched for from the 24th and gives the 30th, the last full
      // weekend from the 23rd to the 29th and gives the 23rd.
      day = OnOrAfter(latest - 6, rule.weekday);
      break;
    }
  }
  // The offset may lead out of the month: a Friday start for a weekend whose Saturday is the 1st
  // falls on the last day of the month before.
  return (day + rule.dayOffset) * 86400 + int64_t{rule.startMinute} * 60;
}

}  // namespace tarvune
