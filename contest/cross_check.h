// The cross-check of a whole contest: every QSO line of every log looked up
// in the log of the station worked. Each log's clock offset is estimated
// from its QSOs with the others before any line is judged; the lines of two
// logs are then matched one to one (same band and mode class, times within
// the contest's window once the offsets are taken out); a line left over
// is a busted call when a station near its call was on that band then and
// its log lacks the QSO, else not-in-log, unique or a station that sent no
// log; a matched line whose received exchange differs from what the other
// station sent is a busted exchange. Penalties and credit follow the
// contest's [check] rules, and each log's checked score is its claimed one
// less what it lost (contest/contest_score.h gives the points and
// multiplier keys of each QSO).
//
// Memory: a QSO is one XLine (calls and exchanges as numbers of one table),
// the multiplier keys of a log in one vector; nothing per QSO is allocated.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_rules.h"
#include "contest/contest_score.h"

namespace tarvune {

// kUnreadable: a QSO line its reader refused (no call, band or time to
// match); lost, no penalty, and listed only where there is one.
enum class XStatus : uint8_t { kOk, kDupe, kNil, kBust, kBadExchange, kUnique, kNoLog, kOtherBust, kOutOfPeriod, kXQso, kUnreadable };
inline constexpr std::size_t kXStatusCount = 11;
// "ok", "dupe", "nil", "bust", "bad-exchange", "unique", "no-log",
// "other-bust", "out-of-period", "x-qso", "unreadable".
std::string_view XStatusWord(XStatus status);

// Calls and exchange texts as numbers: the same text is always the same
// number. Intern may be called from many threads at once; Text once the
// interning is over (or for a number already given back).
class XStrings {
 public:
  XStrings();
  ~XStrings();
  XStrings(const XStrings&) = delete;
  XStrings& operator=(const XStrings&) = delete;

  uint32_t Intern(std::string_view text);
  std::string_view Text(uint32_t id) const;
  // Every number given is below this.
  uint32_t Limit() const;
  static constexpr uint32_t kNone = 0;  // the number of ""

 private:
  struct Shard;
  static constexpr unsigned kShardBits = 8;
  std::unique_ptr<Shard[]> shards_;
};

inline constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// One QSO line of a log.
struct XLine {
  uint32_t time = 0;   // seconds since 1970-01-01 UTC, as the log gives it
  uint32_t call = 0;   // the call logged (upper case)
  uint32_t sent = 0;   // the exchange sent, its report left out (XStrings)
  uint32_t rcvd = 0;   // the exchange received
  uint32_t freq = 0;   // kHz, 0 when not known
  uint32_t line = 0;   // the line of the file (the record's number for a format without lines)
  float points = 0;    // the QSO's points when it counts
  uint32_t multBegin = 0;  // its multiplier keys in XLog::mults
  uint16_t multCount = 0;
  uint8_t band = 0;    // BandNumber
  uint8_t mode = 0;    // 1 CW, 2 phone, 3 digital, 0 none
  QsoCount count = QsoCount::kNothing;  // what the scorer made of it
  // What the check finds (kUnreadable as read: a line its reader refused,
  // kept only for its row).
  XStatus status = XStatus::kOk;
  bool matched = false;   // a line of the other log is this QSO
  bool credited = false;
  uint32_t otherLog = kNoIndex;   // the log of the matched (or evidence) line
  uint32_t otherLine = kNoIndex;  // its index in that log's lines
  uint32_t correct = 0;           // a bust's right call; 0 for none
  uint32_t alternative = 0;       // the next candidate of a bust; 0 for none
  float penalty = 0;              // points taken beyond the line's own
};

// One log as read, and what the check finds for it.
struct XLog {
  std::string name;     // the file name as given
  std::string problem;  // why it was not read ("" when it was)
  // A file of a folder whose content is no log (a README beside the logs):
  // named on the console, no report, no row, the exit status as it is.
  bool passedOver = false;
  uint32_t call = 0;    // the own call (XStrings)
  std::string callText;
  std::string category;
  const ContestRules* rules = nullptr;
  ContestScore claimed;  // the scorer's score of every line as logged
  std::vector<XLine> lines;
  std::vector<QsoMultKey> mults;
  // The lines by call, band, mode and time (indexes of lines), and the key
  // of each (XLineKey) beside it, searched without touching the lines.
  std::vector<uint32_t> byCall;
  std::vector<uint64_t> byCallKeys;
  // The check's findings.
  bool sameCallAsEarlier = false;  // an earlier log has the same call: this one is not matched
  int32_t clockOffset = 0;         // seconds the log's clock was ahead (taken out)
  uint32_t clockSamples = 0;       // the QSOs the offset was estimated from
  uint64_t counts[kXStatusCount] = {};
  uint64_t checkedQsos = 0, checkedMults = 0;
  double checkedPoints = 0, checkedScore = 0, penaltyPoints = 0;
};

struct XContest {
  XStrings strings;
  std::deque<XLog> logs;  // in the order given
};

// The key of the lines of a call on a band and mode, in byCall's order.
inline uint64_t XLineKey(uint32_t call, uint8_t band, uint8_t mode) {
  return uint64_t{call} << 16 | uint64_t{band} << 8 | mode;
}

// One reading thread's memory of the texts it interned last, so that the
// texts every log repeats (serial numbers, zones) take no lock.
class XStringsCache {
 public:
  uint32_t Intern(XStrings& strings, std::string_view text);

 private:
  struct Entry {
    uint32_t id = 0;
    uint8_t size = 0;
    char text[15];
  };
  std::vector<Entry> entries_ = std::vector<Entry>(4096);
};

// The window in seconds the check uses for a log (its rules' or 5 minutes).
uint32_t XWindowSeconds(const XLog& log);

// Cross-checks every log on `jobs` threads; the findings are the same for
// every number of threads.
void CrossCheck(XContest& contest, unsigned jobs);

// The lines of log `log` that name call, band and mode (all bands when band
// is 0): a range of log.byCall.
struct XRange {
  const uint32_t* begin = nullptr;
  const uint32_t* end = nullptr;
};
XRange LinesNaming(const XLog& log, uint32_t call, uint8_t band = 0, uint8_t mode = 0);

// The weighted edit distance of two calls in halves: 2 for a character
// changed, dropped, added or two swapped, 1 for a change the mode often
// confuses (CW: letters of like Morse, e.g. S and H, 5 and 4; phone: letters
// that sound alike, e.g. B and D, M and N). Counting stops above limit.
int CallDistance(std::string_view a, std::string_view b, uint8_t mode, int limit);

}  // namespace tarvune
