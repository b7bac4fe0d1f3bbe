/*
 * Answers when a contest runs, what counts as a dupe in it and whether a contest name is known,
 * all by linear scans of constant tables. For a period, ContestPeriodFor takes the contest's rows
 * from ContestPeriodRules, chooses one by mode, first contact or month, and adds the row's hours
 * to the Saturday that WeekendSaturday computes. The dupe rule and the name check use tables of
 * their own. No call changes state, so calls may come in any order.
 */
#include "refdata/contest_rules.h"

#include <array>

#include "logfile/calendar.h"

namespace tarvune {

namespace {

// The rows of one contest must stand together, because ContestPeriodRules returns one unbroken
// run. Their order counts too: the first row is the last resort of ContestPeriodFor. Hours run
// from Saturday 0000 UTC, so start -2 with length 42 means Friday 2200 to Sunday 1600.
constexpr std::array<ContestPeriodRule, 17> kPeriodRules{{
    {kCQWW, kSSB, 10, 0, 0, 48, "CQ WW SSB"},
    {kCQWW, kCW, 11, 0, 0, 48, "CQ WW CW"},
    {kCQWW, kRTTY, 9, 0, 0, 48, "CQ WW RTTY"},
    {kWPX, kSSB, 3, 0, 0, 48, "CQ WPX SSB"},
    {kWPX, kCW, 5, 0, 0, 48, "CQ WPX CW"},
    {kARRLDX, kCW, 2, 3, 0, 48, "ARRL DX CW"},
    {kARRLDX, kSSB, 3, 1, 0, 48, "ARRL DX SSB"},
    {kARDXDX, kCW, 2, 3, 0, 48, "ARRL DX CW"},
    {kARDXDX, kSSB, 3, 1, 0, 48, "ARRL DX SSB"},
    {kSS, kCW, 11, 1, 21, 30, "ARRL Sweepstakes CW"},
    {kSS, kSSB, 11, 3, 21, 30, "ARRL Sweepstakes SSB"},
    {kFD, kNoMode, 6, 4, 18, 27, "ARRL Field Day"},
    {kIARU, kNoMode, 7, 2, 12, 24, "IARU HF Championship"},
    {kARRL10, kNoMode, 12, 2, 0, 48, "ARRL 10 Meter"},
    {kARRL160, kNoMode, 12, 1, -2, 42, "ARRL 160 Meter"},
    {kCQ160, kCW, 1, 0, -2, 48, "CQ 160 CW"},
    {kCQ160, kSSB, 2, 0, -2, 48, "CQ 160 SSB"},
}};

struct DupeRow {
  ContestId contest;
  DupeRule rule;
};

constexpr std::array<DupeRow, 11> kDupeRules{{
    {kCQWW, DupeRule::kBand},
    {kWPX, DupeRule::kBand},
    {kARRLDX, DupeRule::kBand},
    {kARDXDX, DupeRule::kBand},
    {kSS, DupeRule::kContest},
    {kFD, DupeRule::kBandAndMode},
    {kIARU, DupeRule::kBandAndMode},
    {kARRL10, DupeRule::kMode},
    {kARRL160, DupeRule::kContest},
    {kCQ160, DupeRule::kContest},
    {kSPRINT, DupeRule::kContest},
}};

// Subtracts the day number of this month's first day from that of the next month's, which takes
// care of leap years; December rolls over to January of the next year.
int DaysInMonth(int year, int month) {
  return static_cast<int>(DaysFromCivil(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1) -
                          DaysFromCivil(year, month, 1));
}

}  // namespace

// Stops at the first row of another contest, so a row placed further down would be missed. With no
// row at all, first and last both reach the table's end and the span is empty.
std::span<const ContestPeriodRule> ContestPeriodRules(ContestId contest) {
  std::size_t first = 0;
  while (first < kPeriodRules.size() && kPeriodRules[first].contest != contest) ++first;
  std::size_t last = first;
  while (last < kPeriodRules.size() && kPeriodRules[last].contest == contest) ++last;
  return std::span<const ContestPeriodRule>(kPeriodRules.data() + first, last - first);
}

DupeRule DupeRuleFor(ContestId contest) {
  for (const DupeRow& row : kDupeRules)
    if (row.contest == contest) return row.rule;
  // Reached by contests without a row in kDupeRules.
  return DupeRule::kBandAndMode;
}

std::string_view DupeRuleText(DupeRule rule) {
  switch (rule) {
    case DupeRule::kBand: return "once per band";
    case DupeRule::kMode: return "once per mode";
    case DupeRule::kContest: return "once per contest";
    case DupeRule::kBandAndMode: break;
  }
  return "once per band and mode";
}

int64_t WeekendSaturday(int year, int month, int weekend) {
  const int64_t first = DaysFromCivil(year, month, 1);
  // 1970-01-01 was a Thursday: day 2 (mod 7) is a Saturday.
  const int64_t firstSaturday = first + ((2 - first) % 7 + 7) % 7;
  int64_t saturday = firstSaturday + 7 * (weekend == 0 ? 0 : weekend - 1);
  if (weekend == 0) {
    // The last Saturday whose Sunday is still in the month.
    const int64_t lastSunday = first + DaysInMonth(year, month) - 1;
    // lastSunday holds the month's last day, whatever its weekday, and saturday + 7 + 1 is the
    // Sunday of the following weekend. In November 2024 the Saturdays are 2, 9, 16, 23 and 30; the
    // loop stops at 23, since the Sunday after the 30th is 1 December.
    saturday = firstSaturday;
    while (saturday + 7 + 1 <= lastSunday) saturday += 7;
  }
  return saturday * 86400;
}

// The year alone fixes the dates; firstQso only helps to choose the row.
ContestPeriod ContestPeriodFor(ContestId contest, ModeNumber logMode, int year, int64_t firstQso) {
  ContestPeriod period;
  const std::span<const ContestPeriodRule> rules = ContestPeriodRules(contest);
  if (rules.empty()) return period;
  auto periodOf = [year](const ContestPeriodRule& r) {
    ContestPeriod p;
    p.start = WeekendSaturday(year, r.month, r.weekend) + int64_t{r.startHour} * 3600;
    p.end = p.start + int64_t{r.hours} * 3600;
    // Points into the constant table, so it stays valid after the return; r must remain a
    // reference for that.
    p.rule = &r;
    return p;
  };
  // Phone and FM logs take the phone weekend.
  const ModeNumber mode = logMode == kFM || logMode == kAM ? ModeNumber{kSSB} : logMode;
  // A kNoMode row matches here at once, so the steps below serve only contests with a row per
  // mode.
  for (const ContestPeriodRule& r : rules)
    if (r.mode == kNoMode || r.mode == mode) return periodOf(r);
  for (const ContestPeriodRule& r : rules)
    if (const ContestPeriod p = periodOf(r); firstQso >= p.start && firstQso < p.end) return p;
  // A CQ WW log of unlisted mode starting on 2 November 2024 lies in no period, but its month
  // selects the CW row.
  const int month = BreakUtc(firstQso).month;
  for (const ContestPeriodRule& r : rules)
    if (r.month == month) return periodOf(r);
  return periodOf(rules.front());
}

}  // namespace tarvune

namespace tarvune {

namespace {

// Entries must be in upper case, since only the name being checked is folded. They need no
// sorting.
constexpr std::string_view kCabrilloContests[] = {
    "AP-SPRINT",   "ARRL-10",      "ARRL-10-GHZ",  "ARRL-160",     "ARRL-222",     "ARRL-DIGI",    "ARRL-DX-CW",
    "ARRL-DX-SSB", "ARRL-EME",     "ARRL-FD",      "ARRL-RR-CW",   "ARRL-RR-DIG",  "ARRL-RR-PH",   "ARRL-RTTY",
    "ARRL-SCR",    "ARRL-SS-CW",   "ARRL-SS-SSB",  "ARRL-UHF-AUG", "ARRL-VHF-JAN", "ARRL-VHF-JUN", "ARRL-VHF-SEP",
    "BARTG-RTTY",  "CQ-160-CW",    "CQ-160-SSB",   "CQ-VHF",       "CQ-WPX-CW",    "CQ-WPX-RTTY",  "CQ-WPX-SSB",
    "CQ-WW-CW",    "CQ-WW-RTTY",   "CQ-WW-SSB",    "CQ-M",         "DARC-WAEDC-CW", "DARC-WAEDC-RTTY",
    "DARC-WAEDC-SSB", "DL-DX-RTTY", "EU-HF",       "HELVETIA",     "IARU-HF",      "JIDX-CW",      "JIDX-SSB",
    "KCJ",         "NAQP-CW",      "NAQP-RTTY",    "NAQP-SSB",     "NA-SPRINT-CW", "NA-SPRINT-RTTY",
    "NA-SPRINT-SSB", "NEQP",       "OCEANIA-DX-CW", "OCEANIA-DX-SSB", "RAC-WINTER", "RDXC",        "RSGB-IOTA",
    "SAC-CW",      "SAC-SSB",      "SPDXC",        "SPDXC-RTTY",   "STEW-PERRY",   "TARA-RTTY",    "TEN-TEN",
    "UBA-DX-CW",   "UBA-DX-SSB",   "WAG",          "WFD",          "WW-DIGI",      "YO-DX-HF",     "7QP",
    "ARI-DX",      "AA-CW",        "AA-SSB",       "CA-QSO-PARTY", "CQ-WW-VHF",    "TOEC",
};

}  // namespace

bool IsKnownCabrilloContest(std::string_view name) {
  for (std::string_view known : kCabrilloContests) {
    // Equal lengths keep known[i] in range and rule out partial matches: "CQ-WW" does not pass for
    // "CQ-WW-CW".
    if (known.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i) {
      const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
      same = c == known[i];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace tarvune
