// What a logger's summary window shows of a log: QSOs by band and mode
// (the bands in frequency order), dupes, unique calls, DXCC entities by
// name and zones per band, continents, the first and last QSO, the
// operating time, the best rates and the QSOs of each clock hour by band
// (of each day or month for a log longer than a week). X-QSO lines are
// counted apart, never as QSOs. The text and the HTML report are made from
// one LogSummary, so they show the same numbers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules_set.h"
#include "contest/contest_score.h"
#include "contest/log_check.h"
#include "contest/log_reference.h"
#include "logfile/bands.h"

namespace tarvune {

// The mode columns: Cabrillo's mode codes, and the QSOs without a mode.
inline constexpr std::array<std::string_view, 6> kSummaryModes = kScoreModes;
inline constexpr std::array<std::string_view, 6> kContinents{"AF", "AS", "EU", "NA", "OC", "SA"};

enum class SummaryPeriod : uint8_t { kHour, kDay, kMonth };
inline constexpr int64_t kLongestHourAxis = 7 * 24;  // hours: a longer log is shown by day
inline constexpr int64_t kLongestDayAxis = 92;       // days (three months): a longer log by month

struct LogSummary {
  std::string name;     // as given
  std::string problem;  // why the log could not be read ("" when it was)
  std::string call;     // the log's own call, contest name
  std::string contest;
  uint64_t qsos = 0;
  uint64_t xQsoLines = 0;  // Cabrillo's X-QSO lines (the record's `unscored`): read, no QSOs
  uint64_t dupes = 0;
  uint64_t uniqueCalls = 0;

  struct BandRow {
    BandNumber band = 0;  // 0: no band known
    std::array<uint64_t, kSummaryModes.size()> byMode{};
    uint64_t total = 0;
    uint32_t entities = 0;
    uint32_t zones = 0;
  };
  std::vector<BandRow> bands;  // the bands worked, in frequency order (no band last)
  BandRow totals;              // entities and zones over all bands
  bool dxccNumbers = false;    // entities counted by cty.csv's numbers (else by the country file)
  struct Entity {
    std::string_view name;  // cty.csv's name (the country file's without it), in the run's reference tables
    int number = 0;         // its DXCC number; 0 when counted by the country file
  };
  std::vector<Entity> entities;  // the entities worked, by name
  std::array<uint64_t, kContinents.size() + 1> continents{};  // the last: unknown

  uint32_t firstQso = 0, lastQso = 0;  // 0 when no QSO has a time
  uint64_t operatingSeconds = 0;       // gaps of 60 minutes or more taken out
  struct Rate {
    uint64_t count = 0;
    uint32_t start = 0;
  } best60, best10;

  // The QSOs of each clock hour from the first QSO's to the last's; of each
  // day for a log longer than a week, of each month for one longer than
  // kLongestDayAxis days.
  SummaryPeriod period = SummaryPeriod::kHour;
  struct Period {
    int64_t start = 0;             // its first second
    std::vector<uint32_t> byBand;  // as `bands`
    uint32_t total = 0;
  };
  std::vector<Period> periods;

  // The score, for a log whose contest has a rules file.
  bool scored = false;
  ContestScore score;
};

// One worker's summarizer (its record and tables are reused).
class LogSummarizer {
 public:
  // rules: the contests' rules files, for the score of a log whose contest
  // has one (nullptr: no score).
  // open: how the run opens a log of any format (LogOpener).
  LogSummarizer(std::shared_ptr<const LogReference> reference, LogOpener open,
                std::shared_ptr<const ContestRulesSet> rules = nullptr);
  ~LogSummarizer();
  void Summarize(const std::string& name, const std::string& options, LogSummary& summary);

 private:
  std::shared_ptr<const LogReference> ref_;
  LogOpener open_;
  std::shared_ptr<const ContestRulesSet> rules_;
  std::unique_ptr<ContestScorer> scorer_;
  std::unique_ptr<QsoRecord> record_;
  DupeTable dupes_;
  DupeTable calls_;
  std::vector<uint32_t> times_;
  // The DXCC number of each country of the country list (by its index), 0
  // for one cty.csv does not number; empty without cty.csv.
  std::vector<int> dxccOfCountry_;
  // The name of each entity the summary counts: by DXCC number with
  // cty.csv, else by the country's index in the country list.
  std::vector<std::string_view> entityNames_;
  std::vector<uint16_t> entitiesByName_;  // the entities that have a name, in the order of the names
};

// The summary as text, every line ended by "\n"; a scored log's has a
// line "  score: S (Q QSOs, P points, M multipliers: ...)".
std::string SummaryText(const LogSummary& s);
// "11 QSOs from 2024-11-23 0000".
std::string SummaryRateText(const LogSummary::Rate& rate);
// "2 X-QSO lines not counted".
std::string XQsoText(uint64_t lines);
// "total: 3 logs, 1500 QSOs, 12 dupes".
std::string SummaryTotalsLine(uint64_t logs, uint64_t qsos, uint64_t dupes);

// The time as the summary shows it: "2024-11-23 0012".
std::string SummaryTime(int64_t t);
// "40:12".
std::string SummaryDuration(uint64_t seconds);
std::string_view SummaryBandName(BandNumber band);
// "hour", "day", "month".
std::string_view SummaryPeriodName(SummaryPeriod period);
// A period's start as its table row names it: "2024-11-23 00", "2024-11-23",
// "2024-11".
void AppendPeriodStart(std::string& out, SummaryPeriod period, int64_t start);
// An entity as the summary lists it: "United States (291)"; the name alone
// when counted by the country file.
void AppendEntity(std::string& out, const LogSummary::Entity& entity);

}  // namespace tarvune
