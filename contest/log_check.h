// The check a sponsor's robot makes of a log before it scores it: the
// Cabrillo header's tags and words, each QSO's date, frequency, band, mode,
// call, country and exchange, the contest's period and its dupes.
//
// What is asked of a log comes from its contest's rules file (contests/,
// contest/contest_rules.h): the header tags its sponsor requires, the
// exchange each kind of station sends as typed fields (a Cabrillo line's
// words in the columns of the file's [cabrillo] table, or an ADIF record's
// fields), the period and the dupe rule. A log of a contest no file knows is
// checked for its header and for the shape and values of its QSO lines
// only: no exchange, period, dupes or country. A log of no contest at all
// (a logbook) gets its records' values checked, nothing more.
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
// the order of the lines. A kind of warning or note (its code) that comes
// more than kShownOfAKind times in a log is shown that many times and the
// rest counted in one line after the problems ("NAME: ... and 14,543 more
// time-order warnings"); errors are all shown. Then each log has one line
// of counts. A log from standard input gives the same lines as from a file.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "contest/cab_lines.h"
#include "contest/log_reference.h"
#include "logfile/value_reading.h"
#include "refdata/contest_rules.h"

namespace tarvune {

enum class Severity : uint8_t { kError, kWarning, kNote };

// The warnings or notes of one code shown in a log before the rest are
// only counted.
inline constexpr uint64_t kShownOfAKind = 5;

struct CheckCounts {
  uint64_t logs = 0;
  uint64_t qsos = 0;
  uint64_t errors = 0;
  uint64_t warnings = 0;
  uint64_t notes = 0;
  uint64_t logsWithErrors = 0;
  void Add(const CheckCounts& o);
};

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
  // open: how the run opens a log of any format (LogOpener).
  LogChecker(std::shared_ptr<const LogReference> reference, LogOpener open);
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
    // The worked station's country, once looked up (nullptr: the country
    // file has none).
    bool countryLooked = false;
    const CountryEntry* country = nullptr;
    // What a rover or mobile station sends from each new place, for the
    // dupe rules that let it be worked again from there ("new-grid").
    std::string_view place;
  };
  // How much the check knows of the log's contest.
  enum class Known : uint8_t {
    kGeneral,  // no contest: a logbook
    kUnknown,  // a contest no rules file knows
    kRules,    // a contest of a rules file
  };
  // One word of a half of a Cabrillo QSO line after its call, or one value
  // of a record's exchange: the field the rules put there.
  struct Slot {
    ExchangeField field;
    bool optional = false;
    // A column of a field this sender does not send (a DX station's state
    // column): "DX" there, a value of the column's field, or nothing.
    bool notSent = false;
  };
  // What one exchange block of the rules makes of a half.
  struct Pattern {
    std::vector<Slot> slots;
    std::size_t least = 0;  // the slots but the optional ones
  };
  // The exchange blocks a station may send, as bits in the file's order,
  // and the first one that surely holds (-1: none surely does).
  struct Senders {
    uint32_t possible = 0;
    int expected = -1;
  };
  struct LineWords;  // a QSO line's words
  void Problem(Severity severity, std::string_view code, Where where, std::string_view what);
  void CheckHeader(const LogFile& log);
  // The problems of a call: an error when ReadCall finds it invalid (a
  // warning for a worked call of letters alone, its digit misread: "DFOHQ"), a
  // warning when it has no part shaped as a call sign, each of the code
  // given; label comes before the quoted call ("the sent call ", "CALL ").
  // True when it is valid.
  bool CheckCall(std::string_view code, std::string_view label, std::string_view call, Where where, bool worked);
  // A Cabrillo QSO line judged from its own words: q is the reader's
  // record of it, nullptr when the reader refused the line (its reason is
  // given when the words show no problem).
  void CheckCabLine(const LogFile& log, const QsoRecord* q, Where where, std::string_view line, QsoFacts& facts);
  void CheckCabExchange(const LogFile& log, const LineWords& w, const QsoRecord* q, Where where, QsoFacts& facts);
  // The contest of the log, from its CONTEST tag (Cabrillo), the -c code
  // of the options, or the reader's; an ADIF record's own CONTEST_ID is
  // taken by RecordOfTheContest.
  void FindContest(const LogFile& log, const std::string& options);
  // Whether an ADIF record is one of the log's contest: every record with
  // a -c code, else those whose CONTEST_ID is that of the log's first
  // record; a log whose first record names none is a logbook (the records
  // of another contest in a log are checked as a logbook's).
  bool RecordOfTheContest(const QsoRecord& q);
  // The contest's name of the log (for its period) once its first QSO's
  // time is known, and that period.
  void FindPeriod(const LogFile& log, uint32_t firstTime);
  // The patterns of every exchange block for the sent and the received
  // half, made once for each rules file.
  void MakePatterns();
  // The blocks a station of the call and country may send.
  Senders SendersOf(std::string_view call, const CountryEntry* country) const;
  // The country of a call (the longest part shaped as a call when the
  // whole call has none), looked up once for a QSO.
  const CountryEntry* CountryOf(std::string_view call, QsoFacts& facts);
  // Whether the words fit the pattern (optional slots left out or not).
  bool Fits(const Pattern& p, const std::string_view* words, std::size_t n) const;
  bool SlotValid(const Slot& slot, std::string_view word) const;
  // The problems of one half's exchange words (after its call), sent by a
  // station of `senders`; side is "sent" or "received". The word of the
  // pattern's place kind (grid, county), for the dupe rules, in place.
  void CheckHalf(bool sentSide, const std::string_view* words, std::size_t n, const Senders& senders,
                 std::string_view call, Where where, std::string_view* place);
  // The contest's exchange of an ADIF record or a record without fields:
  // the fields the block of the worked station needs, given and of their
  // lists (given and invalid as for CheckRecordExchange).
  void CheckRecordByRules(const QsoRecord& q, Where where, uint32_t given, uint32_t invalid, QsoFacts& facts);
  // The contest's name as the problems give it.
  std::string_view ContestShown() const;
  // The rules of a CONTEST name (FindCabrilloContest), the last one's kept:
  // the logs of a folder are mostly of one contest.
  NamedRules ContestNamed(std::string_view name);
  // A record's values from the text of its fields (ADIF): the kinds of
  // value (ValueKind bits) the fields give, and those of them invalid.
  void CheckFields(const QsoRecord& q, Where where, QsoFacts& facts, uint32_t& given, uint32_t& invalid);
  // A record's typed values, for the logs whose records have no fields.
  void CheckTypedValues(const QsoRecord& q, Where where, QsoFacts& facts);
  // The mode and the reports of a record that is no Cabrillo line; given
  // and invalid as CheckFields makes them (0 and q.invalid for a record
  // without fields).
  void CheckRecordExchange(const QsoRecord& q, Where where, uint32_t given, uint32_t invalid);
  // The kinds a reader marked invalid (q.invalid) among kinds.
  void CheckInvalidMarks(const QsoRecord& q, Where where, uint32_t kinds);
  // The time order, the period, dupes, the country and MASTER.SCP, each
  // as far as the check knows the contest (a record of no contest: none).
  void CheckFacts(const QsoRecord& q, Where where, QsoFacts& facts, bool ofTheContest);
  // Whether the next problem of the severity and code would be shown (an
  // error always is); for problems whose text takes work to make.
  bool WillShow(Severity severity, std::string_view code) const;
  // The "... and N more" lines of the kinds shown only in part.
  void AppendMore(std::string& out) const;
  // "NAME:LINE:", "NAME: record N:" or "NAME:" appended to s.
  void AppendWhere(std::string& s, Where where) const;

  std::shared_ptr<const LogReference> ref_;
  LogOpener open_;
  std::unique_ptr<QsoRecord> record_;
  DupeTable dupes_;
  CabLines lines_;
  // For the log being checked.
  std::string* out_ = nullptr;
  std::string what_;  // the text of a problem made in pieces, kept for the next
  std::string_view shownName_;
  CheckCounts counts_;
  int type_ = 0;  // the log's input type
  bool cabrillo_ = false;
  int cabVersion_ = 3;  // the Cabrillo log's START-OF-LOG version
  uint32_t previousTime_ = 0;  // the time of the QSO before; 0: none yet
  // The problems of each warning and note code in the log, in the order
  // their codes first came.
  struct KindCount {
    Severity severity;
    std::string_view code;
    uint64_t count;
  };
  std::vector<KindCount> kinds_;
  // The log's contest.
  Known known_ = Known::kGeneral;
  const ContestRules* rules_ = nullptr;
  const ContestName* name_ = nullptr;  // nullptr until known (the period's)
  ContestId optionContest_ = kNoContest;  // the -c code's
  NamedRules optionNamed_;                 // the rules file's whose name -c gives instead of a code
  std::string adifContest_;               // the CONTEST_ID of the log's contest (ADIF)
  bool adifContestSet_ = false;
  bool periodFound_ = false;
  // The sessions of the contest's period, first second and the first after
  // (the first four: no contest has more).
  std::array<std::pair<int64_t, int64_t>, 4> periods_{};
  std::size_t periodCount_ = 0;
  std::string periodName_;
  DupeRule dupeRule_ = DupeRule::kBandAndMode;
  std::string namedText_;  // ContestNamed's last name and what it found
  NamedRules named_;
  bool namedKnown_ = false;
  // The patterns of the blocks of patternsOf_ (kept for the next log of it).
  const ContestRules* patternsOf_ = nullptr;
  std::vector<Pattern> sentPatterns_, receivedPatterns_;
  // Each half's words (with the call) when every block gives the same
  // number and none is optional; 0 otherwise.
  std::size_t sentFixed_ = 0, receivedFixed_ = 0;
  // Bit k set where a received half of k words after its call is one a block sends.
  uint32_t receivedFits_ = 0;
  bool sendersVary_ = false;  // the blocks' stations differ (a worked call's country matters)
  bool sentKnown_ = false;    // sentSenders_ found (from the log's call)
  std::string ownCall_;
  Senders sentSenders_;
  Senders allSenders_;        // every block
  Senders constSenders_;      // a station's blocks where they do not vary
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
  // The received half's fast path: its words' fields, where every station
  // sends one block of plain fields (a report, a zone, a serial);
  // fastReceived_ is their number, SIZE_MAX where there is no such path.
  // The words of the line before that had no problem, by their place.
  std::size_t fastReceived_ = SIZE_MAX;
  std::array<FieldType, 8> fastTypes_{};
  std::array<ColumnMemo, 8> receivedMemo_;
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
