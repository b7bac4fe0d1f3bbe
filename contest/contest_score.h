// A log scored as its contest's rules file says (contest/contest_rules.h):
// the QSOs that count, their points by the relation of the two stations and
// the band and mode, the multipliers of each kind in their scope, and the
// score by the file's formula; and each QSO that counts nothing, with why.
//
// The scorer knows only the kinds of rules: station words, relations,
// exchange field types, multiplier kinds and scopes. Countries, continents
// and zones come from the country file, states, provinces and sections from
// the program's lists and the state and section file, WPX prefixes from
// contest/wpx_prefix.h. One scorer serves one worker: its tables are reused
// from log to log, and a QSO costs no allocation once they have grown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules.h"
#include "contest/contest_rules_set.h"
#include "logfile/log_header.h"
#include "logfile/qso_record.h"
#include "refdata/area_file.h"
#include "refdata/cty_file.h"

namespace tarvune {

// The mode columns of the score table: Cabrillo's mode codes, and none.
inline constexpr std::array<std::string_view, 6> kScoreModes{"CW", "PH", "FM", "RY", "DG", "none"};

// The mode column of a QSO (an index of kScoreModes), by its Cabrillo mode.
uint8_t ScoreModeColumn(const QsoRecord& q);
// The mode class of a mode column that a dupe rule or a multiplier's scope
// counts apart: 1 CW, 2 phone, 3 digital, 0 none.
uint8_t ModeClassOfColumn(std::size_t column);

// One band and mode of the table.
struct ScoreRow {
  BandNumber band = 0;  // 0: no band
  uint8_t mode = 0;     // index of kScoreModes
  uint64_t qsos = 0;    // the QSOs that count
  double points = 0;
  std::vector<uint32_t> mults;  // new multipliers of each column here
};

struct ContestScore {
  std::string problem;  // why the log was not scored ("" when it was)
  bool noRules = false; // the log's contest has no rules file (or it names none)
  std::string contest;  // the contest's name as the log (or -c) gives it
  std::string file;     // the rules file
  uint64_t records = 0; // every QSO of the log
  uint64_t qsos = 0;    // the QSOs that count
  double points = 0;    // QSO points, QTC points with them
  uint64_t qtcs = 0;
  uint64_t mults = 0;   // every column, band weights taken
  double power = 1;     // the power factor, where the formula has one
  double bonus = 0;
  double score = 0;
  bool claimed = false;
  std::string claimedText;  // CLAIMED-SCORE as the log gives it
  std::vector<std::string> columns;  // the multipliers' column names
  std::vector<ScoreRow> rows;        // band order, then mode order
  ScoreRow totals;
  // The QSOs that count nothing, in the log's order: a line each,
  // "  line 12: DL1ABC: dupe of line 8" ("QSO 12" in a log without lines).
  std::string zeroLines;
  uint64_t zeros = 0;
  std::vector<std::string> notes;    // what the score leaves out ("bonus ... not counted")
};

// "123456", "1234.5": a score or a sum of points as the text shows it.
std::string ScoreAmount(double value);

// The contest of a log: the rules of its CONTEST name (Cabrillo; blanks
// read as '-': "WAE CW" is WAE-CW), of its records' CONTEST_ID (ADIF), or
// of the options' -c code when the log names none the files know; the
// name chosen for a -c code is the one of the QSO's mode. contest is the
// name looked for ("" for none).
NamedRules FindLogContest(const ContestRulesSet& set, const LogHeader& header, const QsoRecord* first,
                          std::string_view options, std::string& contest);

// What one QSO given to ContestScorer::Add gave the score: whether it
// counts (or why not, for the kinds a cross-check names), its points, and
// the multiplier values it holds in their scopes, new or not, each as a key
// and the weight of its band.
enum class QsoCount : uint8_t { kCounts, kXQso, kDupe, kOutOfPeriod, kNothing };
struct QsoMultKey {
  uint64_t key = 0;
  uint32_t weight = 1;
  // For a multiplier with a maximum: its scope, whose count the maximum
  // bounds, as (rule index + 1) << 16 | band << 8 | mode; 0 for none.
  uint32_t cap = 0;
};
struct QsoCredit {
  QsoCount count = QsoCount::kNothing;
  double points = 0;
  std::vector<QsoMultKey> mults;  // keeps its room from QSO to QSO
};

// The score by the formula of the rules from its terms (the score of
// ContestScorer::Finish).
double FormulaScore(const ContestRules& rules, double points, uint64_t qsos, uint64_t mults, double power, double bonus);

class ContestScorer {
 public:
  ContestScorer(std::shared_ptr<const CtyFile> countries, std::shared_ptr<const AreaFile> areas);
  ~ContestScorer();
  ContestScorer(const ContestScorer&) = delete;
  ContestScorer& operator=(const ContestScorer&) = delete;

  // Starts a log of the contest (name: the one of its names the log has,
  // nullptr for none): the own station from the header and, for what the
  // header lacks, the first QSO.
  void Begin(const ContestRules& rules, const ContestName* name, const LogHeader& header, const QsoRecord& first,
             ContestScore& out);
  // One QSO of the log, in order.
  void Add(const QsoRecord& q, uint64_t line, uint64_t record);
  // A QSO line the reader could not read.
  void Refused(uint64_t line, uint64_t record, std::string_view why);
  // The QTCs, the claim, the power factor and the score.
  void Finish(const LogHeader& header);

  // What the QSO last given to Add gave.
  const QsoCredit& LastQso() const;
  // The exchange of q as the rules read it, sent by the log's own station
  // or received from the station worked: each field's value but the
  // report's, parted by one blank, appended to out. False when a field
  // cannot be read (out then holds what could). Between Begin and Finish.
  bool ExchangeText(const QsoRecord& q, bool sent, std::string& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The score as --score prints it: "NAME: score S (Q QSOs, P points, M
// multipliers)", "; the log claims C", the table, then the QSOs that count
// nothing; every line ended by "\n".
std::string ScoreText(std::string_view name, const ContestScore& s);
// "score 1815 (18 QSOs, 165 points, 11 multipliers)".
std::string ScoreSummaryText(const ContestScore& s);
// "2700 (90 QSOs, 270 points, 10 multipliers: 4 cq-zone, 6 wae)", and
// "; the log claims C" where it claims one: the score as the summary and
// the report show it.
std::string ScoreFactText(const ContestScore& s);

}  // namespace tarvune
