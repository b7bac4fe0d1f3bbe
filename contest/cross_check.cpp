#include "contest/cross_check.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace tarvune {

namespace {

constexpr std::array<std::string_view, kXStatusCount> kStatusWords{
    "ok", "dupe", "nil", "bust", "bad-exchange", "unique", "no-log", "other-bust", "out-of-period", "x-qso", "unreadable"};

uint64_t TextHash(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Calls fn(i) for every i below count on up to `jobs` threads, each taking
// the next i as it is free.
template <class Fn>
void ParallelFor(std::size_t count, unsigned jobs, Fn&& fn) {
  if (jobs <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) fn(i);
    return;
  }
  if (jobs > count) jobs = static_cast<unsigned>(count);
  std::atomic<std::size_t> next{0};
  auto run = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) fn(i);
  };
  std::vector<std::thread> threads;
  threads.reserve(jobs - 1);
  for (unsigned t = 1; t < jobs; ++t) threads.emplace_back(run);
  run();
  for (std::thread& t : threads) t.join();
}

// Pairs of characters a mode often confuses, each pair once.
constexpr std::string_view kCwPairs[] = {
    "EI", "IS", "SH", "H5", "TM", "MO", "O0", "AW", "WJ", "J1", "ND", "DB", "B6", "UV", "V4", "AN",
    "UD", "WG", "KR", "BV", "FL", "QY", "54", "45", "12", "23", "34", "67", "78", "89", "90",
};
constexpr std::string_view kPhoneGroups[] = {"BCDEGPTVZ3", "MN", "FS", "AJK8", "IY", "QU", "59"};

struct Confusions {
  std::array<std::array<bool, 128>, 128> cw{}, phone{};
  Confusions() {
    for (std::string_view p : kCwPairs) {
      const auto a = static_cast<unsigned char>(p[0]), b = static_cast<unsigned char>(p[1]);
      cw[a][b] = cw[b][a] = true;
    }
    for (std::string_view g : kPhoneGroups)
      for (char a : g)
        for (char b : g)
          if (a != b) phone[static_cast<unsigned char>(a)][static_cast<unsigned char>(b)] = true;
  }
};
const Confusions kConfusions;

bool Confused(char a, char b, uint8_t mode) {
  const auto x = static_cast<unsigned char>(a), y = static_cast<unsigned char>(b);
  if (x >= 128 || y >= 128) return false;
  if (mode == 1) return kConfusions.cw[x][y];
  if (mode == 2) return kConfusions.phone[x][y];
  return false;
}

// The deletions of up to two characters of a call (the call itself too),
// as hashes: two calls within two edits share one.
template <class Fn>
void ForEachDeletion(std::string_view call, int depth, Fn&& fn) {
  char buffer[32];
  const std::size_t n = std::min<std::size_t>(call.size(), sizeof buffer);
  fn(TextHash(call.substr(0, n)));
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j)
      if (j != i) buffer[k++] = call[j];
    fn(TextHash(std::string_view(buffer, k)));
    if (depth < 2) continue;
    for (std::size_t i2 = i + 1; i2 < n; ++i2) {
      std::size_t k2 = 0;
      char second[32];
      for (std::size_t j = 0; j < n; ++j)
        if (j != i && j != i2) second[k2++] = call[j];
      fn(TextHash(std::string_view(second, k2)));
    }
  }
}

// The order of a log's lines in byCall.
bool ByCallBefore(const XLine& a, uint32_t ia, const XLine& b, uint32_t ib) {
  if (a.call != b.call) return a.call < b.call;
  if (a.band != b.band) return a.band < b.band;
  if (a.mode != b.mode) return a.mode < b.mode;
  if (a.time != b.time) return a.time < b.time;
  return ia < ib;
}

// Whether a line takes part in the matching.
bool Matchable(const XLine& l) {
  return l.count == QsoCount::kCounts || l.count == QsoCount::kDupe || (l.count == QsoCount::kNothing && l.band != 0);
}

int64_t Corrected(const XLine& l, const XLog& log) { return int64_t{l.time} - log.clockOffset; }

// A call without a log held by at most kFewHolders logs may be a bust of a
// call without a log that kManyTimes as many hold (one log's call: of any
// busier one), when its lines look like QSOs with that station
// (Checker::LooksLikeBustOf).
constexpr uint32_t kFewHolders = 3;
constexpr uint32_t kManyTimes = 4;
// Two frequencies (kHz) this close are one station's.
constexpr uint32_t kSameFrequency = 2;
// The candidate was on the air at a line's time when another log has it on
// the band this close to it (or the contest's window, when wider): a
// station that made a QSO every few minutes is there between them.
constexpr int64_t kOnAirSeconds = 10 * 60;

uint32_t FrequencyGap(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

// A received exchange as a serial number (all digits), or -1.
int64_t SerialOf(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  int64_t v = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return -1;
    v = v * 10 + (ch - '0');
  }
  return v;
}

// A candidate for the right call of a busted line.
struct Candidate {
  uint32_t call = 0;
  uint32_t log = kNoIndex, line = kNoIndex;  // the evidence line in its log (none for a station without a log)
  int64_t rank = 0;
};

class Checker {
 public:
  Checker(XContest& c, unsigned jobs) : c_(c), jobs_(jobs) {}
  void Run();

 private:
  void Index();
  void EstimateClocks();
  void MatchPair(uint32_t a, uint32_t b);
  void Match();
  // A bust's claim of the other log's line as the QSO it was: the best
  // claim of a line takes it; the others fall back to what their line
  // would be without it.
  struct Claim {
    uint64_t target, from;
    int64_t rank;
    XStatus fallback;
  };
  void Classify(uint32_t a, std::vector<Claim>& claims);
  XStatus Fallback(const XLine& l) const;
  void Judge();
  void Score(XLog& log);
  bool Heard(uint32_t call, uint8_t band, uint8_t mode, int64_t time, int64_t within) const;
  bool LooksLikeBustOf(uint32_t call, uint32_t candidate) const;
  void Candidates(const XLog& log, const XLine& l, bool withLogOnly, std::vector<Candidate>& out) const;

  XContest& c_;
  unsigned jobs_;
  std::vector<XLog*> logs_;
  std::vector<uint32_t> logOf_;     // by call: the log of that own call, kNoIndex for none
  std::vector<uint32_t> holders_;   // by call: how many logs hold it
  // By call, the lines that name it (log << 32 | line), sorted by band, mode, time.
  std::vector<uint32_t> heardStart_;
  std::vector<uint64_t> heard_;
  // The deletions of the candidate calls: (hash, call), sorted.
  std::vector<std::pair<uint64_t, uint32_t>> deletions_;
  // The candidate calls near each call that an unmatched line names, with
  // their distance by mode (CallDistance): near_[nearBegin_[call]] on.
  struct Near {
    uint32_t call;
    uint8_t distance[4];
  };
  void FindNear();
  std::vector<uint32_t> nearBegin_, nearEnd_;
  std::vector<Near> near_;
};

void Checker::Index() {
  for (XLog& log : c_.logs) logs_.push_back(&log);
  const uint32_t limit = c_.strings.Limit();
  logOf_.assign(limit, kNoIndex);
  for (uint32_t i = 0; i < logs_.size(); ++i) {
    XLog& log = *logs_[i];
    if (!log.problem.empty() || log.call == XStrings::kNone) continue;
    if (logOf_[log.call] != kNoIndex) log.sameCallAsEarlier = true;
    else logOf_[log.call] = i;
  }
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    XLog& log = *logs_[i];
    log.byCall.resize(log.lines.size());
    for (uint32_t k = 0; k < log.byCall.size(); ++k) log.byCall[k] = k;
    std::sort(log.byCall.begin(), log.byCall.end(),
              [&](uint32_t x, uint32_t y) { return ByCallBefore(log.lines[x], x, log.lines[y], y); });
    log.byCallKeys.resize(log.byCall.size());
    for (std::size_t k = 0; k < log.byCall.size(); ++k) {
      const XLine& l = log.lines[log.byCall[k]];
      log.byCallKeys[k] = XLineKey(l.call, l.band, l.mode);
    }
  });
  // How many logs hold each call, and where: counted first, then placed.
  std::vector<std::atomic<uint32_t>> holders(limit), lines(limit);
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    const XLog& log = *logs_[i];
    uint32_t previous = kNoIndex;
    for (uint32_t k : log.byCall) {
      const XLine& l = log.lines[k];
      if (!Matchable(l)) continue;
      lines[l.call].fetch_add(1, std::memory_order_relaxed);
      if (l.call != previous) holders[l.call].fetch_add(1, std::memory_order_relaxed);
      previous = l.call;
    }
  });
  holders_.resize(limit);
  heardStart_.assign(limit + 1, 0);
  for (uint32_t k = 0; k < limit; ++k) {
    holders_[k] = holders[k].load(std::memory_order_relaxed);
    heardStart_[k + 1] = heardStart_[k] + lines[k].load(std::memory_order_relaxed);
    lines[k].store(heardStart_[k], std::memory_order_relaxed);
  }
  heard_.resize(heardStart_[limit]);
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    const XLog& log = *logs_[i];
    for (uint32_t k = 0; k < log.lines.size(); ++k)
      if (Matchable(log.lines[k]))
        heard_[lines[log.lines[k].call].fetch_add(1, std::memory_order_relaxed)] = uint64_t{i} << 32 | k;
  });
  ParallelFor(limit, jobs_, [&](std::size_t k) {
    auto key = [&](uint64_t h) {
      const XLine& l = logs_[h >> 32]->lines[h & 0xFFFFFFFFu];
      return std::tuple(l.band, l.mode, l.time, h);
    };
    std::sort(heard_.begin() + heardStart_[k], heard_.begin() + heardStart_[k + 1],
              [&](uint64_t x, uint64_t y) { return key(x) < key(y); });
  });
  // The calls a bust may be of: those with a log, and those that several logs hold.
  for (uint32_t k = 1; k < limit; ++k) {
    if (logOf_[k] == kNoIndex && holders_[k] < 2) continue;
    ForEachDeletion(c_.strings.Text(k), 2, [&](uint64_t h) { deletions_.emplace_back(h, k); });
  }
  std::sort(deletions_.begin(), deletions_.end());
  deletions_.erase(std::unique(deletions_.begin(), deletions_.end()), deletions_.end());
}

// The clock offset of each log: the median of its time differences with
// the logs it has QSOs with, in two rounds (the second with the partners'
// offsets of the first taken out). An offset counts when most differences
// agree with it and it is at least two minutes.
void Checker::EstimateClocks() {
  constexpr int64_t kSearch = 30 * 60;
  std::vector<int32_t> offsets(logs_.size(), 0);
  for (int round = 0; round < 2; ++round) {
    std::vector<int32_t> next(logs_.size(), 0);
    std::vector<uint32_t> samples(logs_.size(), 0);
    ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
      const XLog& log = *logs_[i];
      if (log.sameCallAsEarlier || !log.problem.empty()) return;
      std::vector<int64_t> d;
      for (const XLine& l : log.lines) {
        if (l.count != QsoCount::kCounts) continue;
        const uint32_t b = logOf_[l.call];
        if (b == kNoIndex || b == i) continue;
        const XRange r = LinesNaming(*logs_[b], log.call, l.band, l.mode);
        int64_t best = kSearch + 1;
        int found = 0;
        for (const uint32_t* p = r.begin; p != r.end; ++p) {
          const int64_t diff = int64_t{l.time} - (int64_t{logs_[b]->lines[*p].time} - offsets[b]);
          if (std::llabs(diff) > kSearch) continue;
          ++found;
          if (std::llabs(diff) < std::llabs(best)) best = diff;
        }
        if (found == 1) d.push_back(best);
      }
      samples[i] = static_cast<uint32_t>(d.size());
      if (d.size() < 8) return;
      std::nth_element(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2), d.end());
      const int64_t median = d[d.size() / 2];
      std::size_t agree = 0;
      for (int64_t x : d) agree += std::llabs(x - median) <= 90;
      if (agree * 10 < d.size() * 6 || std::llabs(median) < 120) return;
      next[i] = static_cast<int32_t>((median >= 0 ? median + 30 : median - 30) / 60 * 60);
    });
    offsets.swap(next);
    for (std::size_t i = 0; i < logs_.size(); ++i) logs_[i]->clockSamples = samples[i];
  }
  for (std::size_t i = 0; i < logs_.size(); ++i) logs_[i]->clockOffset = offsets[i];
}

// The lines of two logs with each other matched one to one: on each band
// and mode the pairs within the window, nearest first, the lines that count
// before dupes.
void Checker::MatchPair(uint32_t a, uint32_t b) {
  XLog& la = *logs_[a];
  XLog& lb = *logs_[b];
  const XRange ra = LinesNaming(la, lb.call), rb = LinesNaming(lb, la.call);
  const int64_t window = std::max(XWindowSeconds(la), XWindowSeconds(lb));
  struct Pair {
    int phase;
    int64_t diff;
    uint32_t x, y;
  };
  std::vector<Pair> pairs;
  const uint32_t* pb = rb.begin;
  for (const uint32_t* pa = ra.begin; pa != ra.end; ++pa) {
    const XLine& x = la.lines[*pa];
    if (!Matchable(x)) continue;
    while (pb != rb.end && (lb.lines[*pb].band < x.band || (lb.lines[*pb].band == x.band && lb.lines[*pb].mode < x.mode))) ++pb;
    for (const uint32_t* q = pb; q != rb.end && lb.lines[*q].band == x.band && lb.lines[*q].mode == x.mode; ++q) {
      const XLine& y = lb.lines[*q];
      if (!Matchable(y)) continue;
      const int64_t diff = std::llabs(Corrected(x, la) - Corrected(y, lb));
      if (diff > window) continue;
      const int phase = (x.count == QsoCount::kDupe) + (y.count == QsoCount::kDupe);
      pairs.push_back(Pair{phase, diff, *pa, *q});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& p, const Pair& q) {
    return std::tie(p.phase, p.diff, p.x, p.y) < std::tie(q.phase, q.diff, q.x, q.y);
  });
  for (const Pair& p : pairs) {
    XLine& x = la.lines[p.x];
    XLine& y = lb.lines[p.y];
    if (x.matched || y.matched) continue;
    x.matched = y.matched = true;
    x.otherLog = b;
    x.otherLine = p.y;
    y.otherLog = a;
    y.otherLine = p.x;
  }
}

void Checker::Match() {
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    const XLog& log = *logs_[i];
    if (log.sameCallAsEarlier || !log.problem.empty()) return;
    uint32_t previous = XStrings::kNone;
    for (uint32_t k : log.byCall) {
      const uint32_t call = log.lines[k].call;
      if (call == previous) continue;
      previous = call;
      const uint32_t b = logOf_[call];
      if (b != kNoIndex && b > i) MatchPair(static_cast<uint32_t>(i), b);
    }
  });
}

bool Checker::Heard(uint32_t call, uint8_t band, uint8_t mode, int64_t time, int64_t within) const {
  for (uint32_t k = heardStart_[call]; k < heardStart_[call + 1]; ++k) {
    const uint64_t h = heard_[k];
    const XLog& log = *logs_[h >> 32];
    const XLine& l = log.lines[h & 0xFFFFFFFFu];
    if (l.band != band || l.mode != mode) continue;
    if (std::llabs(Corrected(l, log) - time) <= within) return true;
  }
  return false;
}

// Whether the lines that name call, a station without a log that few logs
// hold, look like QSOs with candidate, a busier station without a log, and
// not like a real station of their own. Each line must have the candidate
// on its band and mode within its window in another log, and fit it: the
// exchange received is what the others received from the candidate then
// (a serial near theirs at that time, or the candidate's constant
// exchange), or, without an exchange to compare, the frequency is near
// one the others logged the candidate on. Lines of two or more logs on
// one frequency that is none of the candidate's are a station's own run.
bool Checker::LooksLikeBustOf(uint32_t call, uint32_t candidate) const {
  const uint64_t* cBegin = heard_.data() + heardStart_[candidate];
  const uint64_t* cEnd = heard_.data() + heardStart_[candidate + 1];
  // The candidate's exchange when the others mostly received one text
  // (a zone, a state): the majority vote, then its count.
  uint32_t constant = XStrings::kNone;
  {
    uint32_t votes = 0, withExchange = 0, same = 0;
    for (const uint64_t* p = cBegin; p != cEnd; ++p) {
      const uint32_t r = logs_[*p >> 32]->lines[*p & 0xFFFFFFFFu].rcvd;
      if (r == XStrings::kNone) continue;
      ++withExchange;
      if (votes == 0) constant = r;
      votes += r == constant ? 1 : -1;
    }
    for (const uint64_t* p = cBegin; p != cEnd; ++p) same += logs_[*p >> 32]->lines[*p & 0xFFFFFFFFu].rcvd == constant;
    if (withExchange == 0 || same * 5 < withExchange * 4) constant = XStrings::kNone;
  }
  uint32_t runFrequency = 0, linesOnRun = 0;
  bool ownRun = true, candidateFrequencyKnown = false;
  for (uint32_t k = heardStart_[call]; k < heardStart_[call + 1]; ++k) {
    const uint32_t xl = static_cast<uint32_t>(heard_[k] >> 32);
    const XLog& xlog = *logs_[xl];
    const XLine& x = xlog.lines[heard_[k] & 0xFFFFFFFFu];
    if (x.count == QsoCount::kDupe) continue;
    const int64_t t = Corrected(x, xlog);
    const int64_t window = std::max<int64_t>(XWindowSeconds(xlog), kOnAirSeconds);
    const int64_t serial = SerialOf(c_.strings.Text(x.rcvd));
    bool onAir = false, frequencyKnown = false, frequencyNear = false;
    // The candidate's serials received nearest before and after the line.
    int64_t before = -1, beforeGap = 0, after = -1, afterGap = 0;
    for (const uint64_t* p = cBegin; p != cEnd; ++p) {
      if ((*p >> 32) == xl) continue;  // the other logs' evidence only
      const XLog& ylog = *logs_[*p >> 32];
      const XLine& y = ylog.lines[*p & 0xFFFFFFFFu];
      const int64_t diff = std::llabs(Corrected(y, ylog) - t);
      if (y.band == x.band && y.mode == x.mode && diff <= window) {
        onAir = true;
        if (x.freq != 0 && y.freq != 0) {
          frequencyKnown = candidateFrequencyKnown = true;
          frequencyNear = frequencyNear || FrequencyGap(x.freq, y.freq) <= kSameFrequency;
        }
      }
      // A serial counts on through the bands.
      if (constant == XStrings::kNone && serial >= 0 && diff <= window) {
        const int64_t theirs = SerialOf(c_.strings.Text(y.rcvd));
        const bool earlier = Corrected(y, ylog) <= t;
        if (theirs < 0) continue;
        if (earlier && (before < 0 || diff < beforeGap)) before = theirs, beforeGap = diff;
        if (!earlier && (after < 0 || diff < afterGap)) after = theirs, afterGap = diff;
      }
    }
    // The serial fits between the candidate's before and after it, or
    // within a busy station's three a minute of the nearest one, give or
    // take a minute's rounding of the times.
    constexpr int64_t kSlack = 3, kPerMinute = 3;
    bool exchangeFits = false;
    if (before >= 0 && after >= 0)
      exchangeFits = serial >= std::min(before, after) - kSlack && serial <= std::max(before, after) + kSlack;
    else if (before >= 0)
      exchangeFits = serial >= before - kSlack && serial <= before + kSlack + kPerMinute * beforeGap / 60;
    else if (after >= 0)
      exchangeFits = serial <= after + kSlack && serial >= after - kSlack - kPerMinute * afterGap / 60;
    if (!onAir) return false;
    if (x.rcvd != XStrings::kNone && constant != XStrings::kNone) {
      if (x.rcvd != constant) return false;
    } else if (serial >= 0) {
      if (!exchangeFits) return false;
    } else if (frequencyKnown && !frequencyNear) {
      return false;
    }
    if (x.freq == 0 || frequencyNear) ownRun = false;
    else if (linesOnRun == 0) runFrequency = x.freq, linesOnRun = 1;
    else if (FrequencyGap(x.freq, runFrequency) <= kSameFrequency) ++linesOnRun;
    else ownRun = false;
  }
  return !(ownRun && linesOnRun >= 2 && candidateFrequencyKnown);
}

// The candidates for the right call of an unmatched line, best first: the
// stations near its call whose log has a line with this log's call on the
// band then that no QSO matched, and (withLogOnly false) stations without a
// log that other logs hold on the band within a quarter hour, one edit away.
void Checker::Candidates(const XLog& log, const XLine& l, bool withLogOnly, std::vector<Candidate>& out) const {
  out.clear();
  const int64_t time = Corrected(l, log);
  for (uint32_t n = nearBegin_[l.call]; n < nearEnd_[l.call]; ++n) {
    const uint32_t call = near_[n].call;
    const int distance = near_[n].distance[l.mode & 3];
    // A call that has a log of its own is taken for a bust of another only
    // one edit away.
    if (distance > (logOf_[l.call] != kNoIndex ? 2 : 4) || call == log.call) continue;
    const uint32_t b = logOf_[call];
    Candidate best;
    best.call = call;
    if (b != kNoIndex) {
      const XLog& other = *logs_[b];
      if (other.sameCallAsEarlier) continue;
      const XRange r = LinesNaming(other, log.call, l.band, l.mode);
      const int64_t window = std::max(XWindowSeconds(log), XWindowSeconds(other));
      bool found = false;
      for (const uint32_t* p = r.begin; p != r.end; ++p) {
        const XLine& y = other.lines[*p];
        if (y.matched || !Matchable(y) || y.count == QsoCount::kDupe) continue;
        const int64_t diff = std::llabs(Corrected(y, other) - time);
        if (diff > window) continue;
        int64_t rank = 1000000 - 2000 * distance - diff / 6;
        if (y.sent == l.rcvd && l.rcvd != XStrings::kNone) rank += 5000;
        if (y.freq != 0 && l.freq != 0 && (y.freq > l.freq ? y.freq - l.freq : l.freq - y.freq) <= 2) rank += 1000;
        if (!found || rank > best.rank) {
          best.rank = rank;
          best.log = b;
          best.line = *p;
        }
        found = true;
      }
      if (!found) continue;
    } else {
      if (withLogOnly || distance > 2 || holders_[call] < 2 || !Heard(call, l.band, l.mode, time, 15 * 60)) continue;
      best.rank = 100000 - 2000 * distance + std::min<int64_t>(holders_[call], 50) * 100;
    }
    out.push_back(best);
  }
  std::sort(out.begin(), out.end(), [&](const Candidate& x, const Candidate& y) {
    if (x.rank != y.rank) return x.rank > y.rank;
    return c_.strings.Text(x.call) < c_.strings.Text(y.call);
  });
}

// The status of each line of log a that no QSO matched, or whose exchange
// differs; claims gets the evidence lines of its busts (log << 32 | line,
// and the bust's own) to be marked other-bust once every log is judged.
XStatus Checker::Fallback(const XLine& l) const {
  if (logOf_[l.call] != kNoIndex) return XStatus::kNil;
  return holders_[l.call] >= 2 ? XStatus::kNoLog : XStatus::kUnique;
}

void Checker::Classify(uint32_t a, std::vector<Claim>& claims) {
  XLog& log = *logs_[a];
  std::vector<Candidate> candidates;
  for (uint32_t k = 0; k < log.lines.size(); ++k) {
    XLine& l = log.lines[k];
    if (l.status == XStatus::kUnreadable) continue;
    if (l.count == QsoCount::kXQso) {
      l.status = XStatus::kXQso;
      continue;
    }
    if (l.count == QsoCount::kOutOfPeriod) {
      l.status = XStatus::kOutOfPeriod;
      continue;
    }
    if (l.count == QsoCount::kDupe) {
      l.status = XStatus::kDupe;
      continue;
    }
    if (l.matched) {
      const XLine& y = logs_[l.otherLog]->lines[l.otherLine];
      l.status = y.sent != XStrings::kNone && y.sent != l.rcvd ? XStatus::kBadExchange : XStatus::kOk;
      continue;
    }
    if (log.sameCallAsEarlier || l.call == XStrings::kNone) {
      l.status = XStatus::kNil;
      continue;
    }
    const uint32_t b = logOf_[l.call];
    const bool noLog = b == kNoIndex;
    // A call without a log that a few logs hold may be one bust made alike
    // by each: a call one edit away that many more logs hold, on the band
    // then, is the station they worked.
    const uint32_t holders = holders_[l.call];
    Candidates(log, l, !noLog || holders > kFewHolders, candidates);
    // The first candidate without a log that is busier and whose station
    // the lines look like comes first; one that is not is no candidate.
    if (noLog && !candidates.empty() && candidates[0].log == kNoIndex) {
      const auto fits = std::find_if(candidates.begin(), candidates.end(), [&](const Candidate& c) {
        return (holders < 2 || holders_[c.call] >= kManyTimes * holders) && LooksLikeBustOf(l.call, c.call);
      });
      candidates.erase(candidates.begin(), fits);
    }
    if (!candidates.empty()) {
      l.status = XStatus::kBust;
      l.correct = candidates[0].call;
      if (candidates.size() > 1) l.alternative = candidates[1].call;
      if (candidates[0].log != kNoIndex) {
        l.otherLog = candidates[0].log;
        l.otherLine = candidates[0].line;
        claims.push_back(Claim{uint64_t{candidates[0].log} << 32 | candidates[0].line, uint64_t{a} << 32 | k, candidates[0].rank,
                               Fallback(l)});
      }
      continue;
    }
    l.status = Fallback(l);
    if (l.status == XStatus::kNil) l.otherLog = b;  // the log that lacks it
  }
}

void Checker::FindNear() {
  const uint32_t limit = c_.strings.Limit();
  std::vector<std::atomic<bool>> needed(limit);
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    for (const XLine& l : logs_[i]->lines)
      if (!l.matched && Matchable(l) && l.count != QsoCount::kDupe) needed[l.call].store(true, std::memory_order_relaxed);
  });
  std::vector<uint32_t> calls;
  for (uint32_t k = 1; k < limit; ++k)
    if (needed[k].load(std::memory_order_relaxed)) calls.push_back(k);
  std::vector<std::vector<Near>> found(calls.size());
  ParallelFor(calls.size(), jobs_, [&](std::size_t i) {
    const uint32_t call = calls[i];
    const std::string_view text = c_.strings.Text(call);
    std::vector<uint32_t> near;
    ForEachDeletion(text, 2, [&](uint64_t h) {
      auto it = std::lower_bound(deletions_.begin(), deletions_.end(), std::pair<uint64_t, uint32_t>(h, 0));
      for (; it != deletions_.end() && it->first == h; ++it)
        if (it->second != call) near.push_back(it->second);
    });
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (uint32_t other : near) {
      Near n{other, {}};
      const std::string_view otherText = c_.strings.Text(other);
      bool any = false;
      for (uint8_t mode = 0; mode < 4; ++mode) {
        n.distance[mode] = static_cast<uint8_t>(CallDistance(text, otherText, mode, 4));
        any = any || n.distance[mode] <= 4;
      }
      if (any) found[i].push_back(n);
    }
  });
  nearBegin_.assign(limit, 0);
  nearEnd_.assign(limit, 0);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    nearBegin_[calls[i]] = static_cast<uint32_t>(near_.size());
    near_.insert(near_.end(), found[i].begin(), found[i].end());
    nearEnd_[calls[i]] = static_cast<uint32_t>(near_.size());
  }
}

void Checker::Judge() {
  FindNear();
  std::vector<std::vector<Claim>> claims(logs_.size());
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    if (logs_[i]->problem.empty()) Classify(static_cast<uint32_t>(i), claims[i]);
  });
  // A line that another log's bust names is other-bust: of two claims of
  // it the better takes it (the first in the logs' order when alike).
  std::vector<Claim> all;
  for (const auto& list : claims) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end(), [](const Claim& x, const Claim& y) {
    if (x.target != y.target) return x.target < y.target;
    if (x.rank != y.rank) return x.rank > y.rank;
    return x.from < y.from;
  });
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Claim& c = all[i];
    XLog& fromLog = *logs_[c.from >> 32];
    XLine& from = fromLog.lines[c.from & 0xFFFFFFFFu];
    if (i > 0 && all[i - 1].target == c.target) {
      from.status = c.fallback;
      from.correct = from.alternative = 0;
      from.otherLog = c.fallback == XStatus::kNil ? logOf_[from.call] : kNoIndex;
      from.otherLine = kNoIndex;
      continue;
    }
    XLine& y = logs_[c.target >> 32]->lines[c.target & 0xFFFFFFFFu];
    y.status = XStatus::kOtherBust;
    y.otherLog = static_cast<uint32_t>(c.from >> 32);
    y.otherLine = static_cast<uint32_t>(c.from & 0xFFFFFFFFu);
  }
  ParallelFor(logs_.size(), jobs_, [&](std::size_t i) {
    if (logs_[i]->problem.empty()) Score(*logs_[i]);
  });
}

// The points a dupe would have had: those of the QSO it repeats (the first
// counting line with its call on its band and mode, else on its band).
float DupePoints(const XLog& log, const XLine& dupe) {
  for (uint8_t mode : {dupe.mode, uint8_t{0}}) {
    const XRange r = LinesNaming(log, dupe.call, mode != 0 ? dupe.band : 0, mode);
    for (const uint32_t* p = r.begin; p != r.end; ++p) {
      const XLine& l = log.lines[*p];
      if (l.count == QsoCount::kCounts && l.band == dupe.band) return l.points;
    }
  }
  return dupe.points;
}

// Credit, penalties and the checked score of one log.
void Checker::Score(XLog& log) {
  const CheckRules empty;
  const CheckRules& rules = log.rules != nullptr ? log.rules->check : empty;
  const int minLogs = rules.noLogMinLogs > 0 ? rules.noLogMinLogs : 2;
  // A second log of one call is matched with no other: its lines lose
  // their QSOs but take no penalty.
  const bool penalised = !log.sameCallAsEarlier;
  auto times = [penalised](int n) { return n > 0 && penalised ? static_cast<float>(n) : 0.0f; };
  std::unordered_set<uint64_t> mults;
  std::unordered_map<uint32_t, int> capped;  // the count of each scope with a maximum
  uint64_t lostQsos = 0;
  double lostPoints = 0;
  for (XLine& l : log.lines) {
    bool credit = false;
    switch (l.status) {
      case XStatus::kOk: case XStatus::kOtherBust: credit = true; break;
      case XStatus::kUnique: credit = rules.unique != CheckCredit::kRemove; break;
      case XStatus::kNoLog: credit = rules.noLog != CheckCredit::kRemove && holders_[l.call] >= static_cast<uint32_t>(minLogs); break;
      case XStatus::kNil: l.penalty = times(rules.notInLog) * l.points; break;
      case XStatus::kBust: l.penalty = times(rules.bustedCall) * l.points; break;
      case XStatus::kBadExchange: l.penalty = times(rules.bustedExchange) * l.points; break;
      case XStatus::kDupe: l.penalty = rules.dupe > 0 ? times(rules.dupe) * DupePoints(log, l) : 0.0f; break;
      default: break;
    }
    l.credited = credit && l.count == QsoCount::kCounts;
    ++log.counts[static_cast<std::size_t>(l.status)];
    log.penaltyPoints += l.penalty;
    if (l.count != QsoCount::kCounts) continue;
    if (!credit) {
      ++lostQsos;
      lostPoints += l.points;
      continue;
    }
    // The multipliers of the lines kept, each scope's maximum applied again
    // as the scorer applies it (the first values in the log's order count).
    for (uint32_t m = l.multBegin; m < l.multBegin + l.multCount; ++m) {
      const QsoMultKey& k = log.mults[m];
      if (mults.contains(k.key)) continue;
      if (k.cap != 0 && log.rules != nullptr && (k.cap >> 16) <= log.rules->mults.size()) {
        int& count = capped[k.cap];
        if (count >= log.rules->mults[(k.cap >> 16) - 1].maximum) continue;
        ++count;
      }
      mults.insert(k.key);
      log.checkedMults += k.weight;
    }
  }
  const ContestScore& s = log.claimed;
  log.checkedQsos = s.qsos >= lostQsos ? s.qsos - lostQsos : 0;
  log.checkedPoints = s.points - lostPoints - log.penaltyPoints;
  if (log.checkedPoints < 0) log.checkedPoints = 0;
  log.checkedScore = log.rules != nullptr
                         ? FormulaScore(*log.rules, log.checkedPoints, log.checkedQsos, log.checkedMults, s.power, s.bonus)
                         : 0;
}

void Checker::Run() {
  Index();
  EstimateClocks();
  Match();
  Judge();
}

}  // namespace

std::string_view XStatusWord(XStatus status) { return kStatusWords[static_cast<std::size_t>(status)]; }

struct XStrings::Shard {
  std::mutex lock;
  std::unordered_map<std::string_view, uint32_t> ids;
  std::vector<std::string_view> texts;
  std::vector<std::unique_ptr<char[]>> chunks;
  std::size_t used = 0, room = 0;
};

XStrings::XStrings() : shards_(std::make_unique<Shard[]>(std::size_t{1} << kShardBits)) {
  shards_[0].texts.emplace_back();  // number 0 is ""
  shards_[0].ids.emplace(std::string_view(), 0);
}
XStrings::~XStrings() = default;

uint32_t XStrings::Intern(std::string_view text) {
  if (text.empty()) return kNone;
  const uint64_t h = TextHash(text);
  const unsigned s = static_cast<unsigned>(h >> 56) & ((1u << kShardBits) - 1);
  Shard& shard = shards_[s];
  std::lock_guard<std::mutex> guard(shard.lock);
  if (auto it = shard.ids.find(text); it != shard.ids.end()) return it->second;
  if (shard.used + text.size() > shard.room) {
    shard.room = std::max<std::size_t>(text.size(), 1 << 16);
    shard.chunks.push_back(std::make_unique<char[]>(shard.room));
    shard.used = 0;
  }
  char* place = shard.chunks.back().get() + shard.used;
  std::copy(text.begin(), text.end(), place);
  shard.used += text.size();
  const std::string_view kept(place, text.size());
  const uint32_t id = static_cast<uint32_t>(shard.texts.size()) << kShardBits | s;
  shard.texts.push_back(kept);
  shard.ids.emplace(kept, id);
  return id;
}

std::string_view XStrings::Text(uint32_t id) const {
  const Shard& shard = shards_[id & ((1u << kShardBits) - 1)];
  const std::size_t index = id >> kShardBits;
  return index < shard.texts.size() ? shard.texts[index] : std::string_view();
}

uint32_t XStrings::Limit() const {
  std::size_t most = 0;
  for (unsigned s = 0; s < (1u << kShardBits); ++s) most = std::max(most, shards_[s].texts.size());
  return static_cast<uint32_t>(most << kShardBits);
}

uint32_t XWindowSeconds(const XLog& log) {
  const int minutes = log.rules != nullptr && log.rules->check.windowMinutes > 0 ? log.rules->check.windowMinutes : 5;
  return static_cast<uint32_t>(minutes) * 60;
}

XRange LinesNaming(const XLog& log, uint32_t call, uint8_t band, uint8_t mode) {
  const uint64_t* keys = log.byCallKeys.data();
  const uint64_t* end = keys + log.byCallKeys.size();
  const uint64_t low = band == 0 ? XLineKey(call, 0, 0) : XLineKey(call, band, mode);
  const uint64_t high = band == 0 ? XLineKey(call + 1, 0, 0) : low + 1;
  const uint64_t* first = std::lower_bound(keys, end, low);
  const uint64_t* last = std::lower_bound(first, end, high);
  XRange r;
  r.begin = log.byCall.data() + (first - keys);
  r.end = log.byCall.data() + (last - keys);
  return r;
}

uint32_t XStringsCache::Intern(XStrings& strings, std::string_view text) {
  if (text.empty()) return XStrings::kNone;
  if (text.size() > sizeof(Entry::text)) return strings.Intern(text);
  Entry& e = entries_[TextHash(text) & (entries_.size() - 1)];
  if (e.size == text.size() && std::equal(text.begin(), text.end(), e.text)) return e.id;
  e.id = strings.Intern(text);
  e.size = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), e.text);
  return e.id;
}

int CallDistance(std::string_view a, std::string_view b, uint8_t mode, int limit) {
  constexpr std::size_t kMax = 32;
  const std::size_t n = std::min(a.size(), kMax - 1), m = std::min(b.size(), kMax - 1);
  if ((n > m ? n - m : m - n) * 2 > static_cast<std::size_t>(limit)) return limit + 1;
  int d[kMax][kMax];
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(2 * i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(2 * j);
  for (std::size_t i = 1; i <= n; ++i) {
    int rowBest = limit + 1;
    for (std::size_t j = 1; j <= m; ++j) {
      const int change = a[i - 1] == b[j - 1] ? 0 : Confused(a[i - 1], b[j - 1], mode) ? 1 : 2;
      int v = std::min({d[i - 1][j] + 2, d[i][j - 1] + 2, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1] && a[i - 1] != b[j - 1]) v = std::min(v, d[i - 2][j - 2] + 2);
      d[i][j] = v;
      rowBest = std::min(rowBest, v);
    }
    if (rowBest > limit) return limit + 1;
  }
  return std::min(d[n][m], limit + 1);
}

void CrossCheck(XContest& contest, unsigned jobs) {
  Checker checker(contest, jobs == 0 ? 1 : jobs);
  checker.Run();
}

}  // namespace tarvune
