/*
 * Reads one log in a single pass into a LogSummary, then writes that struct as text. The pass
 * counts by band, mode, entity, zone and hour; afterwards the counts become band rows, rates and a
 * time axis, which need the whole log. Entity names and their order are made once in the
 * constructor, while the tables of calls, dupes and times are emptied for each log, so one
 * LogSummarizer serves one log at a time. The text functions only format what Summarize has
 * filled.
 */
#include "contest/log_summary.h"

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <system_error>
#include <map>

#include "formats/cabrillo/cab_template.h"
#include "logfile/calendar.h"
#include "logfile/format_types.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"
#include "refdata/contest_rules.h"

namespace tarvune {

namespace {

// The ranks of a right-aligned column.
void Cell(std::string& out, std::string_view text, std::size_t width) {
  // Text as wide as the column or wider is written whole, with no blank before it.
  for (std::size_t i = text.size(); i < width; ++i) out.push_back(' ');
  out.append(text);
}

// The bands in frequency order: 2190 m, 630 m and 560 m first, 60 m
// between 80 and 40 m, 8 m and 5 m among the VHF bands; SAT, PACK and NOV,
// which have no frequency, after the highest.
constexpr std::array<BandNumber, kBandCountAll> kBandsByFrequency = [] {
  std::array<BandNumber, kBandCountAll> order{};
  for (BandNumber b = 1; b <= kBandCountAll; ++b) order[b - 1] = b;
  // A band with no lowest frequency gets the highest possible value, which puts it last; among
  // such equals the band number decides, so the order is fixed.
  auto lowest = [](BandNumber b) { return kBandInfo[b].lowest != 0 ? kBandInfo[b].lowest : UINT32_MAX; };
  std::sort(order.begin(), order.end(), [&](BandNumber x, BandNumber y) {
    return lowest(x) != lowest(y) ? lowest(x) < lowest(y) : x < y;
  });
  return order;
}();

// The summary's lists are wrapped to lines of this width; a line goes on
// indented under its key.
constexpr std::size_t kListWidth = 100;

// "  key: item, item, ..." wrapped to kListWidth.
template <typename Items, typename AppendItem>
void AppendList(std::string& out, std::string_view key, const Items& items, AppendItem appendItem) {
  out.append("  ").append(key).append(":");
  // The 3 is the two blanks and the colon, so lineStart is the place where this line began in out,
  // whatever stood there before.
  std::size_t lineStart = out.size() - key.size() - 3;
  std::string item;
  bool first = true;
  for (const auto& i : items) {
    item.clear();
    appendItem(item, i);
    if (!first) out.push_back(',');
    // The 1 is the blank before the item. The comma is already written, so a broken line ends in
    // one; an item too long for any line is not cut.
    if (!first && out.size() - lineStart + 1 + item.size() > kListWidth) {
      out.append("\n");
      lineStart = out.size();
      out.append("   ");
    }
    out.push_back(' ');
    out.append(item);
    first = false;
  }
  out.append("\n");
}

// A month as a number: 12 * year + month - 1.
int64_t MonthNumber(int64_t t) {
  const UtcTime u = BreakUtc(t);
  return int64_t{u.year} * 12 + (u.month - 1);
}

// The inverse of MonthNumber: 24290 gives year 2024 and remainder 2, so 1 March 2024 at 00:00.
int64_t MonthStart(int64_t monthNumber) { return MakeUtc(monthNumber / 12, monthNumber % 12 + 1, 1, 0, 0, 0); }

}  // namespace

std::string SummaryTime(int64_t t) { return FormatUtc(t, "%Y-%m-%d %H%M"); }

// Seconds left over are dropped and hours do not wrap at a day: 5399 s is 89 minutes, "1:29".
std::string SummaryDuration(uint64_t seconds) {
  const uint64_t minutes = seconds / 60;
  char text[32];
  FormatTo(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(minutes / 60),
           static_cast<unsigned long long>(minutes % 60));
  return text;
}

std::string_view SummaryPeriodName(SummaryPeriod period) {
  switch (period) {
    case SummaryPeriod::kHour: return "hour";
    case SummaryPeriod::kDay: return "day";
    case SummaryPeriod::kMonth: return "month";
  }
  return "hour";
}

void AppendPeriodStart(std::string& out, SummaryPeriod period, int64_t start) {
  // These texts are 13, 10 and 7 characters wide for a four-digit year. SummaryText pads its
  // heading to the same widths, so a changed format needs a changed rowHead there.
  AppendUtc(out, start, period == SummaryPeriod::kHour ? "%Y-%m-%d %H" : period == SummaryPeriod::kDay ? "%Y-%m-%d" : "%Y-%m");
}

void AppendEntity(std::string& out, const LogSummary::Entity& entity) {
  out.append(entity.name);
  // Number 0 marks an entity counted by its place in the country list, without a DXCC number; the
  // name then stands alone.
  if (entity.number == 0) return;
  char number[16];
  FormatTo(number, sizeof number, " (%d)", entity.number);
  out.append(number);
}

std::string_view SummaryBandName(BandNumber band) {
  // Band 0 holds the QSOs whose band is not known. The range is checked here, before the table is
  // indexed.
  if (band == 0 || band >= kBandInfo.size()) return "none";
  if (band == 27) return "SAT";
  if (band == 28) return "PACK";
  if (band == 29) return "NOV";
  return kBandInfo[band].adifName;
}

LogSummarizer::LogSummarizer(std::shared_ptr<const LogReference> reference, LogOpener open,
                             std::shared_ptr<const ContestRulesSet> rules)
    : ref_(std::move(reference)), open_(open), rules_(std::move(rules)), record_(std::make_unique<QsoRecord>()) {
  // Without rules there is no scorer, and Summarize leaves s.scored false.
  if (rules_) scorer_ = std::make_unique<ContestScorer>(ref_->countries, ref_->areas);
  record_->Clear();
  // Filled in step with the country list, so a country's position there finds its DXCC number
  // here. Left empty, it tells the rest of the class to count countries by position instead.
  if (ref_->countries && !ref_->dxcc.Empty())
    for (const CountryEntry& country : ref_->countries->countries) dxccOfCountry_.push_back(ref_->dxcc.NumberOf(country));
  // The names of the entities (those of 1024 and more are not counted).
  entityNames_.assign(1024, std::string_view());
  if (ref_->countries) {
    const std::vector<CountryEntry>& countries = ref_->countries->countries;
    for (std::size_t c = 0; c < countries.size(); ++c) {
      const std::size_t entity = dxccOfCountry_.empty() ? c : static_cast<std::size_t>(dxccOfCountry_[c]);
      // This also drops a negative number, which the cast to size_t has made huge.
      if (entity >= entityNames_.size()) continue;
      // cty.csv's name of the number, else the first country of the list that has it.
      std::string_view name = dxccOfCountry_.empty() ? std::string_view() : ref_->dxcc.NameOf(static_cast<int>(entity));
      if (name.empty()) name = countries[c].name;
      // Several countries of the list may share one DXCC number; the first one's name stays.
      if (entityNames_[entity].empty()) entityNames_[entity] = name;
    }
  }
  // The entities by name as a reader looks one up: letter case ignored
  // ("Ukraine" before "US Virgin Islands"), put in order once for every log.
  for (std::size_t n = dxccOfCountry_.empty() ? 0 : 1; n < entityNames_.size(); ++n)
    if (!entityNames_[n].empty()) entitiesByName_.push_back(static_cast<uint16_t>(n));
  // Names equal but for letter case are ordered by their exact characters, and identical names by
  // number, so two different entities never compare equal.
  std::sort(entitiesByName_.begin(), entitiesByName_.end(), [&](uint16_t x, uint16_t y) {
    const std::string_view a = entityNames_[x], b = entityNames_[y];
    const auto less = [](char p, char q) { return LowerAscii(p) < LowerAscii(q); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less)) return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less)) return false;
    return a != b ? a < b : x < y;
  });
}

LogSummarizer::~LogSummarizer() = default;

void LogSummarizer::Summarize(const std::string& name, const std::string& options, LogSummary& s) {
  // The caller's struct and the reused tables may still hold the log before. When the log cannot
  // be opened, only its name and the problem are set.
  s = LogSummary{};
  s.name = name;
  dupes_.Clear();
  calls_.Clear();
  times_.clear();
  OpenedLog opened = open_(name, options);
  if (!opened.log) {
    s.problem = opened.problem;
    return;
  }
  LogFile& log = *opened.log;
  s.call.assign(log.header.call, FieldLength(log.header.call, sizeof log.header.call));
  s.contest.assign(log.header.contestName, FieldLength(log.header.contestName, sizeof log.header.contestName));
  if (s.contest.empty() && log.header.contest != kNoContest) s.contest = kContests[log.header.contest].code;
  // With no prefixes to look up, cty is nullptr: no entity or zone is counted and each counted QSO
  // goes to the unknown continent.
  const CtyFile* cty = ref_->countries && !ref_->countries->prefixes.empty() ? ref_->countries.get() : nullptr;
  s.dxccNumbers = cty != nullptr && !dxccOfCountry_.empty();
  const DupeRule rule = DupeRuleFor(log.header.contest);

  // Index 0 is for QSOs without a known band. The sets below have one slot more, for all bands
  // together, because an entity worked on two bands must count once in the total.
  std::array<std::array<uint64_t, kSummaryModes.size()>, kBandCountAll + 1> counts{};
  std::vector<std::bitset<1024>> entities(kBandCountAll + 2);  // the last: every band
  // Zones 1 to 40 are used as bit numbers directly, so bit 0 stays unused.
  std::vector<std::bitset<41>> zones(kBandCountAll + 2);
  std::map<int64_t, std::array<uint32_t, kBandCountAll + 1>> hours;

  // A Cabrillo reader goes on after a QSO line it refuses (the check names
  // each); the other readers stop at a record they refuse.
  const bool lineByLine = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
  uint64_t refused = 0;
  uint64_t records = 0;  // the QSOs and the X-QSO lines
  QsoRecord& q = *record_;
  q.Clear();
  // Each refused line is a line of the file: never more of them than bytes.
  std::error_code sizeError;
  // The size bounds the refusals, so a reader that kept refusing without moving on could not hold
  // the loop forever. If the size cannot be had, the first refusal ends the reading.
  const uintmax_t fileSize = std::filesystem::file_size(name, sizeError);
  for (;;) {
    const int got = log.ReadQso(q);
    if (!got) {
      if (log.AtEnd()) break;
      if (lineByLine && !log.bad() && !sizeError && refused < fileSize) {
        ++refused;
        log.problem.Clear();
        continue;
      }
      // The QSOs read before this point stay counted; the summary is still made from them and the
      // problem is told after it.
      s.problem = log.problem.IsSet() ? log.problem.Line(name) : "a record could not be read";
      break;
    }
    ++records;
    // The first record, even an X-QSO line, is what FindLogContest may use to find the contest. If
    // no rules are found, the log is summarized without a score.
    if (records == 1 && scorer_) {
      std::string contest;
      const NamedRules named = FindLogContest(*rules_, log.header, &q, options, contest);
      if (named.contest != nullptr) {
        scorer_->Begin(*named.contest, named.name, log.header, q, s.score);
        s.score.contest = contest;
        s.scored = true;
      }
    }
    // This comes before the X-QSO test below, so the scorer is given those lines too. The line
    // number is given as 0, since none is tracked here.
    if (s.scored) scorer_->Add(q, 0, records);
    // An X-QSO line is kept by the log, not counted: no QSO of a band, an
    // hour, a country or a dupe.
    if (q.unscored != 0) {
      ++s.xQsoLines;
      continue;
    }
    ++s.qsos;
    BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
    // A number beyond the table is counted as no band, which keeps every index below within its
    // array.
    if (band > kBandCountAll) band = 0;
    const std::size_t mode = ScoreModeColumn(q);
    ++counts[band][mode];
    std::string_view call = q.fields.Value("CALL");
    if (call.empty()) call = std::string_view(q.call, FieldLength(q.call, sizeof q.call));
    call = TrimBlanks(call);
    if (!call.empty()) {
      // FirstOrAdd gives 0 for a new key, else the number stored with it. s.qsos is raised before
      // this, so a stored number is at least 1 and cannot be taken for "new".
      if (calls_.FirstOrAdd(DupeTable::MakeKey(call, 0, 0), s.qsos) == 0) ++s.uniqueCalls;
      const bool byBand = rule == DupeRule::kBand || rule == DupeRule::kBandAndMode;
      const bool byMode = rule == DupeRule::kMode || rule == DupeRule::kBandAndMode;
      // A part the rule does not use goes into the key as 0. Under kBand a second QSO with a call
      // on one band is a dupe whatever its mode; under a rule of neither band nor mode, any second
      // QSO with the call is.
      if (dupes_.FirstOrAdd(DupeTable::MakeKey(call, byBand ? band : 0, byMode ? ModeClassOfColumn(mode) : 0), s.qsos) != 0)
        ++s.dupes;
    }
    if (cty != nullptr && !call.empty()) {
      const PrefixNode* node = cty->FindNode(call);
      if (node != nullptr) {
        const CountryEntry& entry = cty->EntryOf(*node);
        int entity = node->country;
        if (s.dxccNumbers) entity = dxccOfCountry_[static_cast<std::size_t>(node->country)];
        // As a DXCC number 0 is no entity, but as a position it is the first country of the list,
        // so it is left out only when DXCC numbers are used.
        if (entity >= 0 && entity < 1024 && !(s.dxccNumbers && entity == 0)) {
          entities[band].set(static_cast<std::size_t>(entity));
          entities[kBandCountAll + 1].set(static_cast<std::size_t>(entity));
        }
        // A logged zone from 1 to 40 goes before the country's own. Zones are counted only for
        // calls the country file places.
        const int zone = q.cqZone >= 1 && q.cqZone <= 40 ? q.cqZone : entry.zone;
        if (zone >= 1 && zone <= 40) {
          zones[band].set(static_cast<std::size_t>(zone));
          zones[kBandCountAll + 1].set(static_cast<std::size_t>(zone));
        }
        // A continent not in the list leaves c at kContinents.size(), the unknown slot. Each
        // counted QSO adds to exactly one slot, so the slots sum to s.qsos.
        std::size_t c = 0;
        while (c < kContinents.size() && std::string_view(entry.continent) != kContinents[c]) ++c;
        ++s.continents[c];
      } else {
        ++s.continents[kContinents.size()];
      }
    } else {
      ++s.continents[kContinents.size()];
    }
    // A QSO without a time still counts in the band table, but not in the rates, the operating
    // time or the periods, whose totals can therefore be lower.
    if (q.timeOn != 0) {
      times_.push_back(q.timeOn);
      ++hours[q.timeOn / 3600][band];
    }
  }
  if (s.scored) scorer_->Finish(log.header);
  log.Close();
  if (refused != 0)
    s.problem = std::to_string(refused) + (refused == 1 ? " QSO line" : " QSO lines") + " could not be read (--check names them)";

  // One step more than there are bands, for band 0. Bands without a QSO get no row, and the order
  // of the rows is also the order of each period's byBand.
  for (std::size_t b = 0; b <= kBandsByFrequency.size(); ++b) {
    const BandNumber band = b == kBandsByFrequency.size() ? 0 : kBandsByFrequency[b];  // no band last
    uint64_t total = 0;
    for (uint64_t n : counts[band]) total += n;
    if (total == 0) continue;
    LogSummary::BandRow row;
    row.band = band;
    row.byMode = counts[band];
    row.total = total;
    row.entities = static_cast<uint32_t>(entities[band].count());
    row.zones = static_cast<uint32_t>(zones[band].count());
    s.bands.push_back(row);
    for (std::size_t m = 0; m < row.byMode.size(); ++m) s.totals.byMode[m] += row.byMode[m];
    s.totals.total += total;
  }
  // Taken from the all-bands sets, not summed from the rows: an entity worked on 40 m and 20 m is
  // in both rows but once here.
  s.totals.entities = static_cast<uint32_t>(entities[kBandCountAll + 1].count());
  s.totals.zones = static_cast<uint32_t>(zones[kBandCountAll + 1].count());
  for (const uint16_t n : entitiesByName_)
    if (entities[kBandCountAll + 1].test(n)) s.entities.push_back(LogSummary::Entity{entityNames_[n], s.dxccNumbers ? n : 0});

  // A log need not be in time order, and the gaps below are unsigned: a step back in time would
  // wrap to a huge number.
  std::sort(times_.begin(), times_.end());
  if (!times_.empty()) {
    s.firstQso = times_.front();
    s.lastQso = times_.back();
    // A gap of an hour or more is a break and adds nothing: QSOs at 0, 600 and 5000 s give gaps of
    // 600 and 4400, so 600 s of operating time.
    for (std::size_t i = 1; i < times_.size(); ++i)
      if (const uint32_t gap = times_[i] - times_[i - 1]; gap < 3600) s.operatingSeconds += gap;
    // The most QSOs in a window that starts at a QSO and leaves out its far end. With times 0,
    // 300, 600 and 700 and a window of 600, the start at 300 reaches up to 899 and wins with 3.
    // The index j only moves forward, so each search is one walk through the times; the sum is
    // made in 64 bits so that it cannot wrap.
    auto best = [&](uint32_t window) {
      LogSummary::Rate r;
      std::size_t j = 0;
      for (std::size_t i = 0; i < times_.size(); ++i) {
        if (i > 0 && times_[i] == times_[i - 1]) continue;  // the same start as the one before
        if (j < i) j = i;
        while (j < times_.size() && times_[j] < uint64_t{times_[i]} + window) ++j;
        // Only a larger count replaces the best, so among equal windows the earliest is kept.
        if (j - i > r.count) r = LogSummary::Rate{j - i, times_[i]};
      }
      return r;
    };
    s.best60 = best(3600);
    s.best10 = best(600);
  }
  if (!hours.empty()) {
    // Every hour, day or month from the first QSO's to the last's, the
    // hours' counts added into the period each falls in.
    const int64_t firstHour = hours.begin()->first, lastHour = hours.rbegin()->first;
    int64_t first = firstHour, last = lastHour;
    // The axis goes from hours to days, and from days to months, when the span reaches the limit
    // for the finer unit, which bounds the hour and day tables however far apart the QSOs lie.
    if (lastHour - firstHour >= kLongestHourAxis) {
      s.period = SummaryPeriod::kDay;
      first = firstHour / 24, last = lastHour / 24;
      if (last - first >= kLongestDayAxis) {
        s.period = SummaryPeriod::kMonth;
        first = MonthNumber(firstHour * 3600), last = MonthNumber(lastHour * 3600);
      }
    }
    // Periods without a QSO are made too, with zero counts, so the table shows the pauses.
    s.periods.resize(static_cast<std::size_t>(last - first + 1));
    for (std::size_t i = 0; i < s.periods.size(); ++i) {
      LogSummary::Period& p = s.periods[i];
      const int64_t n = first + static_cast<int64_t>(i);
      p.start = s.period == SummaryPeriod::kHour ? n * 3600 : s.period == SummaryPeriod::kDay ? n * 86400 : MonthStart(n);
      p.byBand.assign(s.bands.size(), 0);
    }
    for (const auto& [hour, perBand] : hours) {
      // The same conversion as for first and last, so n - first is always a valid index.
      const int64_t n = s.period == SummaryPeriod::kHour ? hour : s.period == SummaryPeriod::kDay ? hour / 24 : MonthNumber(hour * 3600);
      LogSummary::Period& p = s.periods[static_cast<std::size_t>(n - first)];
      for (std::size_t i = 0; i < s.bands.size(); ++i) {
        // A band in hours was also counted in the band table and so has a row; adding over s.bands
        // loses no QSO.
        p.byBand[i] += perBand[s.bands[i].band];
        p.total += perBand[s.bands[i].band];
      }
    }
  }
}

std::string SummaryText(const LogSummary& s) {
  std::string out;
  out.reserve(2048);  // the summary of a short log, made without growing
  const std::string_view name = MessageName(s.name);
  // With nothing counted the problem is the whole text. Otherwise it comes as the last line, after
  // the tables of what was read.
  if (!s.problem.empty() && s.qsos == 0) {
    out.append(name).append(": ").append(s.problem).append("\n");
    return out;
  }
  out.append(name).append(": summary");
  if (!s.call.empty()) out.append(" of ").append(s.call);
  if (!s.contest.empty()) out.append(", ").append(s.contest);
  out.append("\n");
  // The band and mode table: the mode columns any QSO has.
  std::vector<std::size_t> modes;
  for (std::size_t m = 0; m < kSummaryModes.size(); ++m)
    if (s.totals.byMode[m] != 0) modes.push_back(m);
  out.append("  band  ");
  for (std::size_t m : modes) Cell(out, kSummaryModes[m], 7);
  Cell(out, "QSOs", 7);
  Cell(out, s.dxccNumbers ? "DXCC" : "ctry", 7);
  Cell(out, "zones", 7);
  out.append("\n");
  auto row = [&](std::string_view label, const LogSummary::BandRow& r) {
    out.append("  ");
    out.append(label);
    // The label's 6 and the two blanks before it match the 8 characters of the heading "  band  ".
    for (std::size_t i = label.size(); i < 6; ++i) out.push_back(' ');
    for (std::size_t m : modes) Cell(out, std::to_string(r.byMode[m]), 7);
    Cell(out, std::to_string(r.total), 7);
    Cell(out, std::to_string(r.entities), 7);
    Cell(out, std::to_string(r.zones), 7);
    out.append("\n");
  };
  for (const LogSummary::BandRow& r : s.bands) row(SummaryBandName(r.band), r);
  row("total", s.totals);
  out.append("  QSOs: ").append(std::to_string(s.qsos)).append("\n");
  if (s.xQsoLines != 0) out.append("  ").append(XQsoText(s.xQsoLines)).append("\n");
  out.append("  dupes: ").append(std::to_string(s.dupes)).append("\n");
  out.append("  unique calls: ").append(std::to_string(s.uniqueCalls)).append("\n");
  out.append(s.dxccNumbers ? "  DXCC entities: " : "  countries: ").append(std::to_string(s.totals.entities)).append("\n");
  if (!s.entities.empty()) AppendList(out, "entities", s.entities, AppendEntity);
  out.append("  CQ zones: ").append(std::to_string(s.totals.zones)).append("\n");
  out.append("  continents:");
  for (std::size_t c = 0; c < kContinents.size(); ++c)
    out.append(" ").append(kContinents[c]).append(" ").append(std::to_string(s.continents[c]));
  // The listed continents are shown even at 0, the unknown slot only when it holds something.
  if (s.continents[kContinents.size()] != 0) out.append(" unknown ").append(std::to_string(s.continents[kContinents.size()]));
  out.append("\n");
  // firstQso stays 0 when no QSO has a time, and then the times and rates have nothing to say.
  if (s.firstQso != 0) {
    out.append("  first QSO: ").append(SummaryTime(s.firstQso)).append("\n");
    out.append("  last QSO: ").append(SummaryTime(s.lastQso)).append("\n");
    out.append("  operating time: ").append(SummaryDuration(s.operatingSeconds)).append("\n");
    out.append("  best 60 minutes: ").append(SummaryRateText(s.best60)).append("\n");
    out.append("  best 10 minutes: ").append(SummaryRateText(s.best10)).append("\n");
  }
  if (s.scored) out.append("  score: ").append(ScoreFactText(s.score)).append("\n");
  if (!s.periods.empty()) {
    const std::string_view period = SummaryPeriodName(s.period);
    out.append("  QSOs per ").append(period).append(" (UTC):\n  ").append(period);
    const std::size_t rowHead = s.period == SummaryPeriod::kHour ? 13 : s.period == SummaryPeriod::kDay ? 10 : 7;
    for (std::size_t i = period.size(); i < rowHead; ++i) out.push_back(' ');
    for (const LogSummary::BandRow& r : s.bands) Cell(out, SummaryBandName(r.band), 7);
    Cell(out, "total", 7);
    out.append("\n");
    for (const LogSummary::Period& p : s.periods) {
      out.append("  ");
      AppendPeriodStart(out, s.period, p.start);
      // byBand follows s.bands, as the heading does, so each number stands under its band.
      for (uint32_t n : p.byBand) Cell(out, std::to_string(n), 7);
      Cell(out, std::to_string(p.total), 7);
      out.append("\n");
    }
  }
  if (!s.problem.empty()) out.append(name).append(": ").append(s.problem).append("\n");
  return out;
}

// The time is that of the window's first QSO, as in "12 QSOs from 2024-03-02 1405".
std::string SummaryRateText(const LogSummary::Rate& rate) {
  return std::to_string(rate.count) + (rate.count == 1 ? " QSO from " : " QSOs from ") + SummaryTime(rate.start);
}

std::string XQsoText(uint64_t lines) {
  return std::to_string(lines) + (lines == 1 ? " X-QSO line" : " X-QSO lines") + " not counted";
}

std::string SummaryTotalsLine(uint64_t logs, uint64_t qsos, uint64_t dupes) {
  // Each noun follows its own count: 1, 250 and 1 give "total: 1 log, 250 QSOs, 1 dupe".
  return "total: " + std::to_string(logs) + (logs == 1 ? " log, " : " logs, ") + std::to_string(qsos) +
         (qsos == 1 ? " QSO, " : " QSOs, ") + std::to_string(dupes) + (dupes == 1 ? " dupe" : " dupes");
}

}  // namespace tarvune
