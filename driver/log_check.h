// The check a sponsor's robot makes of a log before it scores it: the
// Cabrillo header's tags and words, each QSO's date, frequency, band, mode,
// call, country and exchange, the contest's period and its dupes.
//
// A value is judged by the one reading of its kind (logfile/value_reading.h)
// that the readers use, from its text as the log gives it (a Cabrillo
// line's words, an ADIF record's fields) or, for the logs whose records
// have no fields, from the reader's values and its marks of what it found
// invalid: an impossible value is an error where it stands, and is never
// judged again as the value a calendar or a narrow number would make of it.
//
// Each problem is one line, "NAME:LINE: SEVERITY CODE: what" for a text log
// ("NAME: record N: ..." for ADIF and the other logs, whose records have no
// line; "NAME: ..." for the file as a whole). Errors are what a robot
// rejects, warnings what it scores away, notes what it only remarks on.
// A Cabrillo log's header problems come first, its QSO lines' after them in
// the order of the lines; after its problems each log has one line of
// counts. A log from standard input gives the same lines as from a file.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/log_input.h"
#include "logfile/value_reading.h"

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

// Whether a call the log gives (valid by ReadCall) has, between its
// slashes, a part shaped as a call sign: a letter among its first two
// characters, a digit after that and a letter after the digit ("K1ABC",
// "4X1AB", "2E0XYZ", "AO100RADIO", the "K1ABC" of "K1ABC/4"). "JA1" and
// "599A" have none: the check warns of them, as of a call cut short.
bool HasCallShape(std::string_view call);

// Remembers the first QSO of each key (call, band, mode) of one log.
// Cleared for each log; keeps its room, so a worker's memory is that of
// the largest log it checked.
class DupeTable {
 public:
  struct Key {
    // The call in upper case (a call of up to 14 characters; a longer one
    // by its first 6 and 56 bits of a hash of it all, byte 13 then 0xFF),
    // the band at 14, the mode class at 15: 16 bytes keep the table small
    // enough for the processor's cache.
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
  // What the checks after a QSO's own values (the time order, the period,
  // dupes, the country) take from them: each only where the log gives it
  // and it is valid, so that no problem is made of a value already named
  // invalid.
  struct QsoFacts {
    uint32_t time = 0;      // the QSO's time; 0: no valid date and time
    BandNumber band = 0;    // 0: no valid band
    std::string_view call;  // the worked call as logged, valid by ReadCall; empty: none
  };
  struct LineWords;  // a QSO line's words
  void Problem(Severity severity, std::string_view code, Where where, std::string_view what);
  void CheckHeader(const LogFile& log);
  // The problems of a call: an error when ReadCall finds it invalid, a
  // warning when it has no part shaped as a call sign, each of the code
  // given; label comes before the quoted call ("the sent call ", "CALL ").
  // True when it is valid.
  bool CheckCall(std::string_view code, std::string_view label, std::string_view call, Where where);
  // A Cabrillo QSO line judged from its own words: q is the reader's
  // record of it, nullptr when the reader refused the line (its reason is
  // given when the words show no problem).
  void CheckCabLine(const LogFile& log, const QsoRecord* q, Where where, std::string_view line, QsoFacts& facts);
  void CheckCabExchange(const LogFile& log, const LineWords& w, const QsoRecord* q, Where where, QsoFacts& facts);
  // A record's values from the text of its fields (ADIF): the kinds of
  // value (ValueKind bits) the fields give, and those of them invalid.
  void CheckFields(const QsoRecord& q, Where where, QsoFacts& facts, uint32_t& given, uint32_t& invalid);
  // A record's typed values, for the logs whose records have no fields.
  void CheckTypedValues(const QsoRecord& q, Where where, QsoFacts& facts);
  // The mode and the contest's exchange of a record that is no Cabrillo
  // line; given and invalid as CheckFields makes them (0 and q.invalid for
  // a record without fields).
  void CheckRecordExchange(const LogFile& log, const QsoRecord& q, Where where, uint32_t given, uint32_t invalid);
  // The kinds a reader marked invalid (q.invalid) among kinds.
  void CheckInvalidMarks(const QsoRecord& q, Where where, uint32_t kinds);
  // The time order, the period, dupes, the country and MASTER.SCP.
  void CheckFacts(const LogFile& log, const QsoRecord& q, Where where, const QsoFacts& facts);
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
  bool cabrillo_ = false;
  int cabVersion_ = 3;  // the Cabrillo log's START-OF-LOG version
  uint32_t previousTime_ = 0;  // the time of the QSO before; 0: none yet
  bool periodKnown_ = false;
  int64_t periodStart_ = 0, periodEnd_ = 0;
  std::string_view periodName_;
  char upperCall_[32] = {};  // the worked call in upper case, for the lookups
  // A column of the Cabrillo line before that had no problem, kept so that
  // the same text in the next line is not read again: most lines repeat
  // the mode, the date, the whole sent side and the received report.
  struct ColumnMemo {
    char text[64];
    std::size_t size = 0;  // 0: none kept
    bool Same(std::string_view w) const {
      if (size == 0 || w.size() != size) return false;
      std::size_t i = 0;
      for (; i + 8 <= size; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, w.data() + i, 8);
        std::memcpy(&b, text + i, 8);
        if (a != b) return false;
      }
      for (; i < size; ++i)
        if (w[i] != text[i]) return false;
      return true;
    }
    void Keep(std::string_view w) {
      size = w.size() < sizeof text ? w.size() : 0;
      if (size != 0) std::memcpy(text, w.data(), size);
    }
  };
  ColumnMemo modeMemo_, dateMemo_, sentMemo_;
  std::array<ColumnMemo, 4> receivedMemo_;  // by column
  int64_t memoDayStart_ = 0;  // the date's first second
  // The bands of the last frequency columns of up to 7 characters (a
  // log's runs come back to a few frequencies), each by its text packed
  // into a number with its length.
  static constexpr std::size_t kFrequencyMemos = 8;
  std::array<uint64_t, kFrequencyMemos> frequencyKeys_{};
  std::array<BandNumber, kFrequencyMemos> frequencyBands_{};
  std::size_t nextFrequencyMemo_ = 0;
};

// "NAME: 500 QSOs, 0 errors, 2 warnings, 1 note".
std::string CheckCountsLine(std::string_view name, const CheckCounts& counts);
// "total: 3 logs, 1500 QSOs, 2 errors, 2 warnings, 1 note; 1 log with errors".
std::string CheckTotalsLine(const CheckCounts& counts);

}  // namespace tarvune
