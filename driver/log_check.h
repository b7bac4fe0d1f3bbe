// The check a sponsor's robot makes of a log before it scores it: the
// Cabrillo header's tags and words, each QSO's date, frequency, band, mode,
// call, country and exchange, the contest's period and its dupes.
//
// Each problem is one line, "NAME:LINE: SEVERITY CODE: what" for a text log
// ("NAME: record N: ..." for ADIF and the other logs, whose records have no
// line; "NAME: ..." for the file as a whole). Errors are what a robot
// rejects, warnings what it scores away, notes what it only remarks on.
// After its problems each log has one line of counts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/log_input.h"

namespace tarvune {

enum class Severity : uint8_t { kError, kWarning, kNote };

struct CheckCounts {
  uint64_t logs = 0;
  uint64_t qsos = 0;
  uint64_t errors = 0;
  uint64_t warnings = 0;
  uint64_t notes = 0;
  uint64_t logsWithErrors = 0;
  void Add(const CheckCounts& o);
};

// Whether the text is a call sign: a prefix of one to three letters and
// digits, a digit, a suffix of one to four letters ("K1ABC", "4X1AB",
// "3DA0RU", "E73A"), alone or with portable parts around it ("DL/K1ABC",
// "K1ABC/P", "K1ABC/4", "VP2E/K1ABC/M").
bool IsCallSign(std::string_view call);
// Whether the text is a signal report: an RST (readability 1-5, strength
// 1-9, tone 1-9: "59", "599", "579") or a dB report with its sign ("-12",
// "+05", at most 50 either way).
bool IsSignalReport(std::string_view report);

// Remembers the first QSO of each key (call, band, mode) of one log.
// Cleared for each log; keeps its room, so a worker's memory is that of
// the largest log it checked.
class DupeTable {
 public:
  struct Key {
    char bytes[16];
  };
  static Key MakeKey(std::string_view call, uint8_t band, uint8_t modeClass);
  void Clear();
  // The `where` of the first QSO of the key, or 0 after adding this one.
  uint64_t FirstOrAdd(const Key& key, uint64_t where);

 private:
  struct Slot {
    Key key;
    uint64_t where;
    uint32_t generation;
  };
  void Grow();
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  uint32_t generation_ = 0;
};

// One worker's checker: its record, dupe table and line reader are reused
// from log to log.
class LogChecker {
 public:
  explicit LogChecker(std::shared_ptr<const LogReference> reference);
  ~LogChecker();

  // Checks the log `name` (the option words as a conversion takes them: a
  // -c code) and appends its problem lines and its count line to out, each
  // ended by "\n". The counts: logs 1, logsWithErrors 1 when it has an error.
  CheckCounts Check(const std::string& name, const std::string& options, std::string& out);

 private:
  struct Where {
    uint64_t line = 0;
    uint64_t record = 0;
  };
  void Problem(Severity severity, std::string_view code, Where where, std::string_view what);
  void CheckHeader(const LogFile& log);
  void CheckQso(const QsoRecord& q, Where where, std::string_view cabLine);
  void CheckCabExchange(const LogFile& log, const QsoRecord& q, Where where, std::string_view cabLine);
  void CheckRecordExchange(const LogFile& log, const QsoRecord& q, Where where);
  void DiagnoseRefusedLine(std::string_view cabLine, Where where, const LogFile& log);
  // "NAME:LINE:", "NAME: record N:" or "NAME:" appended to s.
  void AppendWhere(std::string& s, Where where) const;

  std::shared_ptr<const LogReference> ref_;
  std::unique_ptr<QsoRecord> record_;
  DupeTable dupes_;
  CabLines lines_;
  // For the log being checked.
  std::string* out_ = nullptr;
  std::string what_;  // the text of a problem made in pieces, kept for the next
  std::string_view shownName_;
  CheckCounts counts_;
  const LogFile* log_ = nullptr;
  bool cabrillo_ = false;
  int cabVersion_ = 3;  // the Cabrillo log's START-OF-LOG version
  uint32_t previousTime_ = 0;
  bool periodKnown_ = false;
  int64_t periodStart_ = 0, periodEnd_ = 0;
  std::string_view periodName_;
  std::string scratch_;
};

// "NAME: 500 QSOs, 0 errors, 2 warnings, 1 note".
std::string CheckCountsLine(std::string_view name, const CheckCounts& counts);
// "total: 3 logs, 1500 QSOs, 2 errors, 2 warnings, 1 note; 1 log with errors".
std::string CheckTotalsLine(const CheckCounts& counts);

}  // namespace tarvune
