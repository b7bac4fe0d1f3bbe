/*
 * Reads a log record by record, counts it by band, mode, call, country, zone, continent and hour,
 * and turns the counts into the text of a summary. Summarize makes one pass over the records to
 * fill its working tables; rows, totals, rates and hours are worked out from these after the log
 * is closed. Where contest rules are found, a scorer runs alongside in a fixed order: Begin at the
 * first record, Add for each record, Finish after the last. SummaryText works from the finished
 * LogSummary alone.
 */
#include "driver/log_summary.h"

#include <algorithm>
#include <bitset>
#include <filesystem>
#include <system_error>
#include <map>

#include "formats/cab_template.h"
#include "logfile/calendar.h"
#include "logfile/format_types.h"
#include "logfile/read_problem.h"
#include "logfile/text.h"
#include "refdata/contest_rules.h"

namespace tarvune {

namespace {

// The ranks of a right-aligned column.
void Cell(std::string& out, std::string_view text, std::size_t width) {
  // A text as wide as the column or wider gets no blanks and is kept whole, so it pushes the rest
  // of its row to the right.
  for (std::size_t i = text.size(); i < width; ++i) out.push_back(' ');
  out.append(text);
}

constexpr int64_t kLongestHourAxis = 21 * 24;  // hours; a longer log lists only the hours it has QSOs in

}  // namespace

std::string SummaryTime(int64_t t) { return FormatUtc(t, "%Y-%m-%d %H%M"); }

// Odd seconds are dropped and hours run on past a day: 5430 seconds give 90 minutes, "1:30", and
// 90000 seconds give "25:00".
std::string SummaryDuration(uint64_t seconds) {
  const uint64_t minutes = seconds / 60;
  char text[32];
  FormatTo(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(minutes / 60),
           static_cast<unsigned long long>(minutes % 60));
  return text;
}

std::string_view SummaryBandName(BandNumber band) {
  // Band 0 holds the QSOs without a known band; the second test keeps the index below inside
  // kBandInfo.
  if (band == 0 || band >= kBandInfo.size()) return "none";
  if (band == 27) return "SAT";
  if (band == 28) return "PACK";
  if (band == 29) return "NOV";
  return kBandInfo[band].adifName;
}

// The reference must not be null, while the rules may be: without them there is no scorer and no
// log gets a score. dxccOfCountry_ follows the order of the countries list, so a country's index
// finds its DXCC number, and it stays empty when either table is absent.
LogSummarizer::LogSummarizer(std::shared_ptr<const LogReference> reference, std::shared_ptr<const ContestRulesSet> rules)
    : ref_(std::move(reference)), rules_(std::move(rules)), record_(std::make_unique<QsoRecord>()) {
  if (rules_) scorer_ = std::make_unique<ContestScorer>(ref_->countries, ref_->areas);
  record_->Clear();
  if (ref_->countries && !ref_->dxcc.Empty())
    for (const CountryEntry& country : ref_->countries->countries) dxccOfCountry_.push_back(ref_->dxcc.NumberOf(country));
}

LogSummarizer::~LogSummarizer() = default;

// One object serves many logs in turn, so the result and the tables kept between calls are emptied
// first. Those tables and the record are shared by all calls, so two calls on one object must not
// overlap.
void LogSummarizer::Summarize(const std::string& name, const std::string& options, LogSummary& s) {
  s = LogSummary{};
  s.name = name;
  dupes_.Clear();
  calls_.Clear();
  times_.clear();
  OpenedLog opened = OpenLogQuietly(name, options);
  if (!opened.log) {
    s.problem = opened.problem;
    return;
  }
  LogFile& log = *opened.log;
  s.call.assign(log.header.call, FieldLength(log.header.call, sizeof log.header.call));
  s.contest.assign(log.header.contestName, FieldLength(log.header.contestName, sizeof log.header.contestName));
  if (s.contest.empty() && log.header.contest != kNoContest) s.contest = kContests[log.header.contest].code;
  const CtyFile* cty = ref_->countries && !ref_->countries->prefixes.empty() ? ref_->countries.get() : nullptr;
  // Decides what the entity sets hold for this log: DXCC numbers if true, plain indexes into the
  // countries list if false.
  s.dxccNumbers = cty != nullptr && !dxccOfCountry_.empty();
  const DupeRule rule = DupeRuleFor(log.header.contest);

  // Slot 0 is for QSOs without a band. The entity and zone sets have one slot more, for the whole
  // log, and 41 bits let zone 40 be its own index.
  std::array<std::array<uint64_t, kSummaryModes.size()>, kBandCountAll + 1> counts{};
  std::vector<std::bitset<1024>> entities(kBandCountAll + 2);  // the last: every band
  std::vector<std::bitset<41>> zones(kBandCountAll + 2);
  std::map<int64_t, std::array<uint32_t, kBandCountAll + 1>> hours;

  // A Cabrillo reader goes on after a QSO line it refuses (the check names
  // each); the other readers stop at a record they refuse.
  const bool lineByLine = opened.type == kTypeCabrillo || opened.type == kTypeCabrillo3;
  uint64_t refused = 0;
  QsoRecord& q = *record_;
  q.Clear();
  // Each refused line is a line of the file: never more of them than bytes.
  std::error_code sizeError;
  const uintmax_t fileSize = std::filesystem::file_size(name, sizeError);
  for (;;) {
    const int got = log.ReadQso(q);
    if (!got) {
      // A failed read can be the end of the log, a refused line or a real failure, so the end is
      // tested first. The count of refused lines is bounded, which ends the loop even if a reader
      // kept refusing without moving on.
      if (log.AtEnd()) break;
      if (lineByLine && !log.bad() && !sizeError && refused < fileSize) {
        ++refused;
        // Cleared so that a later stop does not report this line's problem as its own.
        log.problem.Clear();
        continue;
      }
      s.problem = log.problem.IsSet() ? log.problem.Line(name) : "a record could not be read";
      break;
    }
    ++s.qsos;
    // The rules are looked up with the first record in hand, and Begin runs before that same
    // record is added. If no contest is found, scored stays false and the scorer is left alone for
    // the rest of the log.
    if (s.qsos == 1 && scorer_) {
      std::string contest;
      const NamedRules named = FindLogContest(*rules_, log.header, &q, options, contest);
      if (named.contest != nullptr) {
        scorer_->Begin(*named.contest, named.name, log.header, q, s.score);
        s.score.contest = contest;
        s.scored = true;
      }
    }
    if (s.scored) scorer_->Add(q, 0, s.qsos);
    // A record without a band gets one from its frequency. A number above the last band becomes 0,
    // since band indexes the arrays below.
    BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
    if (band > kBandCountAll) band = 0;
    const std::size_t mode = ScoreModeColumn(q);
    ++counts[band][mode];
    std::string_view call = q.fields.Value("CALL");
    // The CALL field wins over the fixed one. The view points into the record, so it must not be
    // used after the next ReadQso.
    if (call.empty()) call = std::string_view(q.call, FieldLength(q.call, sizeof q.call));
    call = TrimBlanks(call);
    if (!call.empty()) {
      // The QSO's number was raised above and is at least 1, which leaves 0 free to mean a call
      // not met before.
      if (calls_.FirstOrAdd(DupeTable::MakeKey(call, 0, 0), s.qsos) == 0) ++s.uniqueCalls;
      const bool byBand = rule == DupeRule::kBand || rule == DupeRule::kBandAndMode;
      const bool byMode = rule == DupeRule::kMode || rule == DupeRule::kBandAndMode;
      // The key holds only what the contest's rule compares; the other parts are 0. A call worked
      // on one band in CW and then in SSB is a dupe under kBand, but under kBandAndMode it is not
      // if the two modes differ in class. An unscored record is neither counted nor remembered, so
      // it cannot make a later QSO a dupe.
      if (q.unscored == 0 &&
          dupes_.FirstOrAdd(DupeTable::MakeKey(call, byBand ? band : 0, byMode ? ModeClassOfColumn(mode) : 0), s.qsos) != 0)
        ++s.dupes;
    }
    if (cty != nullptr && !call.empty()) {
      const PrefixNode* node = cty->FindNode(call);
      if (node != nullptr) {
        const CountryEntry& entry = cty->EntryOf(*node);
        int entity = node->country;
        if (s.dxccNumbers) entity = dxccOfCountry_[static_cast<std::size_t>(node->country)];
        // Index 0 is a real country in the plain list, but as a DXCC number 0 means none and is
        // left out. The range test must come before set, which throws on a position outside the
        // bitset.
        if (entity >= 0 && entity < 1024 && !(s.dxccNumbers && entity == 0)) {
          entities[band].set(static_cast<std::size_t>(entity));
          entities[kBandCountAll + 1].set(static_cast<std::size_t>(entity));
        }
        // A valid zone in the record wins over the country's: cqZone 0 with an entry zone of 14
        // counts as 14. If neither is from 1 to 40, no zone is counted.
        const int zone = q.cqZone >= 1 && q.cqZone <= 40 ? q.cqZone : entry.zone;
        if (zone >= 1 && zone <= 40) {
          zones[band].set(static_cast<std::size_t>(zone));
          zones[kBandCountAll + 1].set(static_cast<std::size_t>(zone));
        }
        // A continent not in the list leaves c at the list's size, which is the slot for unknown
        // ones.
        std::size_t c = 0;
        while (c < kContinents.size() && std::string_view(entry.continent) != kContinents[c]) ++c;
        ++s.continents[c];
      } else {
        ++s.continents[kContinents.size()];
      }
    } else {
      ++s.continents[kContinents.size()];
    }
    // A QSO without a time stays in the counts above but takes no part in rates, operating time or
    // hours.
    if (q.timeOn != 0) {
      times_.push_back(q.timeOn);
      ++hours[q.timeOn / 3600][band];
    }
  }
  if (s.scored) scorer_->Finish(log.header);
  log.Close();
  if (refused != 0)
    s.problem = std::to_string(refused) + (refused == 1 ? " QSO line" : " QSO lines") + " could not be read (--check names them)";

  for (BandNumber b = 1; b <= kBandCountAll + 1; ++b) {
    const BandNumber band = b == kBandCountAll + 1 ? 0 : b;  // no band last
    uint64_t total = 0;
    for (uint64_t n : counts[band]) total += n;
    // Bands without QSOs get no row. The order of the rows made here is also the order of the hour
    // table's columns.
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
  // Taken from the whole-log sets, not added up from the rows: a country worked on three bands is
  // one entity here, not three.
  s.totals.entities = static_cast<uint32_t>(entities[kBandCountAll + 1].count());
  s.totals.zones = static_cast<uint32_t>(zones[kBandCountAll + 1].count());
  if (s.dxccNumbers)
    for (int n = 1; n < 1024; ++n)
      if (entities[kBandCountAll + 1].test(static_cast<std::size_t>(n))) s.entityNumbers.push_back(n);

  // The gaps and the windows below need ascending times, and the log may give them in another
  // order.
  std::sort(times_.begin(), times_.end());
  if (!times_.empty()) {
    s.firstQso = times_.front();
    s.lastQso = times_.back();
    // Only gaps under an hour count as operating. Times 0:10, 0:20 and 2:00 give gaps of 10 and
    // 100 minutes, so 10 minutes are added.
    for (std::size_t i = 1; i < times_.size(); ++i)
      if (const uint32_t gap = times_[i] - times_[i - 1]; gap < 3600) s.operatingSeconds += gap;
    // Finds the fullest window that starts at a QSO. The end j never moves back, so the times are
    // walked once. The window leaves out its far end: with 3600 seconds and times 100, 200 and
    // 3700, the start at 100 counts two QSOs. The start at 200 also counts two, and the earlier
    // start is kept, as only a larger count replaces it. The 64-bit sum cannot wrap.
    auto best = [&](uint32_t window) {
      LogSummary::Rate r;
      std::size_t j = 0;
      for (std::size_t i = 0; i < times_.size(); ++i) {
        if (i > 0 && times_[i] == times_[i - 1]) continue;  // the same start as the one before
        if (j < i) j = i;
        while (j < times_.size() && times_[j] < uint64_t{times_[i]} + window) ++j;
        if (j - i > r.count) r = LogSummary::Rate{j - i, times_[i]};
      }
      return r;
    };
    s.best60 = best(3600);
    s.best10 = best(600);
  }
  // Needs s.bands complete, because byBand has one number for each of its rows in the same order.
  // A null perBand makes an hour of zeros.
  auto addHour = [&](int64_t hour, const std::array<uint32_t, kBandCountAll + 1>* perBand) {
    LogSummary::Hour h;
    h.start = hour * 3600;
    h.byBand.assign(s.bands.size(), 0);
    if (perBand != nullptr)
      for (std::size_t i = 0; i < s.bands.size(); ++i) {
        h.byBand[i] = (*perBand)[s.bands[i].band];
        h.total += h.byBand[i];
      }
    s.hours.push_back(std::move(h));
  };
  if (!hours.empty()) {
    const int64_t firstHour = hours.begin()->first, lastHour = hours.rbegin()->first;
    // On a short axis quiet hours are filled in: QSOs in hours 10 and 12 give rows for 10, 11 and
    // 12. Without the limit, one QSO dated a year off would add thousands of empty rows.
    if (lastHour - firstHour < kLongestHourAxis) {
      for (int64_t hour = firstHour; hour <= lastHour; ++hour) {
        const auto it = hours.find(hour);
        addHour(hour, it == hours.end() ? nullptr : &it->second);
      }
    } else {
      for (const auto& [hour, perBand] : hours) addHour(hour, &perBand);
    }
  }
}

std::string SummaryText(const LogSummary& s) {
  std::string out;
  out.reserve(2048);  // the summary of a short log, made without growing
  const std::string_view name = MessageName(s.name);
  // With nothing counted, the problem is the whole text. If some QSOs were read, the summary is
  // given and the problem follows as its last line.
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
  // The label is filled to 6 characters, which with the 2 blanks before it matches the 8 of the
  // heading, so the columns line up.
  auto row = [&](std::string_view label, const LogSummary::BandRow& r) {
    out.append("  ");
    out.append(label);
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
  out.append("  dupes: ").append(std::to_string(s.dupes)).append("\n");
  out.append("  unique calls: ").append(std::to_string(s.uniqueCalls)).append("\n");
  out.append(s.dxccNumbers ? "  DXCC entities: " : "  countries: ").append(std::to_string(s.totals.entities)).append("\n");
  if (s.dxccNumbers && !s.entityNumbers.empty()) {
    out.append("  DXCC numbers:");
    for (int n : s.entityNumbers) out.append(" ").append(std::to_string(n));
    out.append("\n");
  }
  out.append("  CQ zones: ").append(std::to_string(s.totals.zones)).append("\n");
  out.append("  continents:");
  for (std::size_t c = 0; c < kContinents.size(); ++c)
    out.append(" ").append(kContinents[c]).append(" ").append(std::to_string(s.continents[c]));
  if (s.continents[kContinents.size()] != 0) out.append(" unknown ").append(std::to_string(s.continents[kContinents.size()]));
  out.append("\n");
  // Times of 0 were never collected, so 0 here means that no QSO had a time and there is nothing
  // to say about rates.
  if (s.firstQso != 0) {
    out.append("  first QSO: ").append(SummaryTime(s.firstQso)).append("\n");
    out.append("  last QSO: ").append(SummaryTime(s.lastQso)).append("\n");
    out.append("  operating time: ").append(SummaryDuration(s.operatingSeconds)).append("\n");
    out.append("  best 60 minutes: ").append(std::to_string(s.best60.count)).append(" QSOs from ").append(SummaryTime(s.best60.start)).append("\n");
    out.append("  best 10 minutes: ").append(std::to_string(s.best10.count)).append(" QSOs from ").append(SummaryTime(s.best10.start)).append("\n");
  }
  if (s.scored) out.append("  score: ").append(ScoreFactText(s.score)).append("\n");
  if (!s.hours.empty()) {
    out.append("  QSOs per hour (UTC):\n  hour         ");
    for (const LogSummary::BandRow& r : s.bands) Cell(out, SummaryBandName(r.band), 7);
    Cell(out, "total", 7);
    out.append("\n");
    for (const LogSummary::Hour& h : s.hours) {
      out.append("  ");
      AppendUtc(out, h.start, "%Y-%m-%d %H");
      out.append(" ");
      for (uint32_t n : h.byBand) Cell(out, std::to_string(n), 7);
      Cell(out, std::to_string(h.total), 7);
      out.append("\n");
    }
  }
  if (!s.problem.empty()) out.append(name).append(": ").append(s.problem).append("\n");
  return out;
}

// Each count picks its own word, and only 1 takes the singular: 2, 1 and 0 give "total: 2 logs, 1
// QSO, 0 dupes".
std::string SummaryTotalsLine(uint64_t logs, uint64_t qsos, uint64_t dupes) {
  return "total: " + std::to_string(logs) + (logs == 1 ? " log, " : " logs, ") + std::to_string(qsos) +
         (qsos == 1 ? " QSO, " : " QSOs, ") + std::to_string(dupes) + (dupes == 1 ? " dupe" : " dupes");
}

}  // namespace tarvune
