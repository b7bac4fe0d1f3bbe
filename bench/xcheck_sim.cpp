// A contest with a known truth, for the cross-check (dtarvune --xcheck):
// stations with and without logs, QSOs of CQ WPX CW (RST and serial) on six
// bands over its 48 hours, and the faults logs have: QSOs one side did not
// log (NIL), calls busted in several ways (a character changed, dropped,
// added, two swapped, a Morse confusion), serials miscopied, dupes, uniques
// (stations one log alone worked), real stations without a log that one to
// three logs worked whose calls are one edit from a busy station's (the
// checker must not take them for busts of it) and a few clocks off by
// minutes. A station without a log runs on a frequency of its own in each
// session. Each log is a Cabrillo 3.0 file; truth.csv says what each line is.
//
//   tarvune_xcheck_sim make --dir=DIR [--logs=N] [--qsos=M] [--seed=S]
//   tarvune_xcheck_sim score --truth=DIR/truth.csv --qsos=OUT/qsos.csv
//   tarvune_xcheck_sim bench [--logs=10000] [--qsos=500] [--jobs=1,8] [--reps=3] [--work=DIR] [--keep]
//
// score prints the precision and recall of each status, the busts of
// stations with and without a log apart, the share of busts found whose
// right call is named, the share of good lines that lost their credit, and
// how many lines of the real stations next to busy calls were taken for
// busts.
// bench makes the contest, times `cat` of its logs against dtarvune
// --xcheck -j N of them (best of --reps runs), gives their peak memory,
// and scores the result.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

extern char** environ;

#include "spawn_run.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string mode;
  std::string dir, truth, qsos, work;
  int logs = 1000;
  int perLog = 300;
  unsigned seed = 1;
  std::vector<int> jobs{8};
  int reps = 3;
  bool keep = false;
};

// The rates of the faults, per line (of the receiving side).
constexpr double kNoLogShare = 0.12;   // lines with a station that sent no log
constexpr double kUniqueShare = 0.006; // lines with a station no other log has
constexpr double kNilRate = 0.015;     // of QSOs between two logs: one side lacks it
constexpr double kBustRate = 0.02;
constexpr double kExchangeRate = 0.015;
constexpr double kDupeRate = 0.005;
constexpr double kJitterRate = 0.2;    // a side's time one minute off
constexpr double kClockShare = 0.02;   // logs whose clock is off by 3 to 15 minutes
constexpr int kNoLogStations = 30;     // per 100 logs: stations without a log that many work
constexpr int kSessions = 4;           // a station without a log is on the air this many times, two hours each
constexpr double kRunShare = 0.6;      // of its QSOs in a session: on its own run frequency
constexpr int kNearBusyStations = 8;   // per 100 logs: real stations without a log, one edit from a busy call, 1 to 3 QSOs
constexpr double kNearBusyOnBand = 0.6; // of those: on the air on the busy station's band during its session

std::vector<std::string> ReadCalls() {
  std::ifstream in(std::string(BENCH_DATA_DIR) + "/calls.txt");
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() >= 3 && line.size() <= 10 && line.find('/') == std::string::npos) calls.push_back(line);
  }
  if (calls.empty()) throw std::runtime_error("no calls in bench/data/calls.txt");
  return calls;
}

// One QSO as it happened.
struct Event {
  int a, b;       // stations (index into the calls)
  int band;       // 0..5
  uint32_t time;  // seconds from the start
  int freqA, freqB;
};

// One line of a log before it is written.
struct Line {
  uint32_t time;
  int band, freq;
  std::string call;
  int serialSent = 0, serialRcvd = 0;
  std::string status;   // the truth
  std::string correct;  // a bust's right call
  bool correctHasLog = false;
  long event = -1;      // the event, for the serials
  bool sentSide = false;
  bool nearBusy = false;  // a QSO with a real station one edit from a busy one
};

constexpr int kBandKhz[] = {1800, 3500, 7000, 14000, 21000, 28000};
constexpr const char* kBandName[] = {"160m", "80m", "40m", "20m", "15m", "10m"};
// 2024-05-25 00:00 UTC: CQ WPX CW's Saturday.
constexpr int64_t kStart = 1716595200;

const char kMorseNear[][3] = {"EI", "IS", "SH", "H5", "TM", "MO", "AW", "WJ", "ND", "DB", "B6", "UV", "V4", "AN", "UD", "KR", "FL"};

std::string Bust(const std::string& call, std::mt19937_64& rng, const std::unordered_set<std::string>& taken) {
  static const std::string kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int tries = 0; tries < 50; ++tries) {
    std::string b = call;
    const std::size_t n = b.size();
    const int kind = static_cast<int>(rng() % 5);
    const std::size_t i = rng() % n;
    switch (kind) {
      case 0: b[i] = kChars[rng() % kChars.size()]; break;                          // changed
      case 1: if (n > 3) b.erase(i, 1); break;                                       // dropped
      case 2: b.insert(b.begin() + static_cast<long>(i), kChars[rng() % 26]); break;  // added
      case 3: if (i + 1 < n) std::swap(b[i], b[i + 1]); break;                       // swapped
      case 4: {                                                                      // Morse
        for (const char* p : kMorseNear)
          if (b[i] == p[0]) { b[i] = p[1]; break; } else if (b[i] == p[1]) { b[i] = p[0]; break; }
        break;
      }
    }
    if (b != call && !taken.count(b)) return b;
  }
  return call + "X";
}

void Make(const Options& o) {
  std::mt19937_64 rng(o.seed);
  std::vector<std::string> calls = ReadCalls();
  std::shuffle(calls.begin(), calls.end(), rng);
  const int logs = o.logs;
  const int noLogs = std::max(5, logs * kNoLogStations / 100);
  const int uniques = std::max(3, static_cast<int>(logs * o.perLog * kUniqueShare));
  const int nearBusy = std::max(3, logs * kNearBusyStations / 100);
  if (static_cast<std::size_t>(logs + noLogs + uniques) > calls.size()) throw std::runtime_error("too few calls");
  calls.resize(static_cast<std::size_t>(logs + noLogs + uniques));
  std::unordered_set<std::string> taken(calls.begin(), calls.end());
  auto uniform = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  // The real stations next to busy ones: each one edit from a station
  // without a log (which many work), its call taken like a bust's.
  const int nearBusyFirst = logs + noLogs + uniques;
  std::vector<int> nearBusyOf;  // the busy station each is next to
  for (int n = 0; n < nearBusy; ++n) {
    const int busy = logs + static_cast<int>(rng() % noLogs);
    const std::string call = Bust(calls[static_cast<std::size_t>(busy)], rng, taken);
    if (taken.count(call)) continue;
    taken.insert(call);
    calls.push_back(call);
    nearBusyOf.push_back(busy);
  }

  // The QSOs: between two logs by pairing stubs at random; with stations
  // without a log; with the unique stations, one log each.
  std::vector<Event> events;
  std::vector<int> stubs;
  const int withLogs = static_cast<int>(o.perLog * (1 - kNoLogShare - kUniqueShare));
  for (int s = 0; s < logs; ++s)
    for (int k = 0; k < withLogs; ++k) stubs.push_back(s);
  std::shuffle(stubs.begin(), stubs.end(), rng);
  auto newEvent = [&](int a, int b) {
    Event e;
    e.a = a;
    e.b = b;
    e.band = static_cast<int>(rng() % 6);
    e.time = 1200 + static_cast<uint32_t>(rng() % (48 * 3600 - 2400));  // a clock off stays in the period
    e.freqA = kBandKhz[e.band] + static_cast<int>(rng() % 60);
    e.freqB = uniform(0.8) ? e.freqA : e.freqA + static_cast<int>(rng() % 2);  // within the band still
    events.push_back(e);
  };
  std::set<std::tuple<int, int, int>> pairs;
  for (std::size_t i = 0; i + 1 < stubs.size(); i += 2) {
    int a = stubs[i], b = stubs[i + 1];
    if (a == b) continue;
    if (a > b) std::swap(a, b);
    newEvent(a, b);
    if (!pairs.insert({a, b, events.back().band}).second) events.pop_back();
  }
  // A station without a log works others in a few sessions, each on one
  // band, most QSOs on a run frequency of its own.
  struct Session {
    uint32_t start;
    int band, run;
  };
  std::vector<Session> sessions;
  for (int u = 0; u < noLogs * kSessions; ++u) {
    const int band = static_cast<int>(rng() % 6);
    sessions.push_back(Session{1200 + static_cast<uint32_t>(rng() % (46 * 3600 - 2400)), band, kBandKhz[band] + static_cast<int>(rng() % 60)});
  }
  for (int s = 0; s < logs; ++s)
    for (int k = 0; k < static_cast<int>(o.perLog * kNoLogShare); ++k)
      for (int tries = 0; tries < 10; ++tries) {
        const int u = static_cast<int>(rng() % noLogs);
        const Session& session = sessions[static_cast<std::size_t>(u * kSessions + static_cast<int>(rng() % kSessions))];
        if (!pairs.insert({s, logs + u, session.band}).second) continue;
        newEvent(s, logs + u);
        events.back().band = session.band;
        events.back().time = session.start + static_cast<uint32_t>(rng() % 7200);
        events.back().freqA = uniform(kRunShare) ? session.run : kBandKhz[session.band] + static_cast<int>(rng() % 60);
        events.back().freqB = events.back().freqA;
        break;
      }
  for (int u = 0; u < uniques; ++u) newEvent(static_cast<int>(rng() % logs), logs + noLogs + u);
  // A real station next to a busy one works 1 to 3 logs within half an
  // hour on a frequency of its own, most often on the busy station's band
  // while that one is on the air there.
  std::vector<int> nearBusyQsos(nearBusyOf.size(), 0);
  for (std::size_t n = 0; n < nearBusyOf.size(); ++n) {
    const Session& busy = sessions[static_cast<std::size_t>((nearBusyOf[n] - logs) * kSessions + static_cast<int>(rng() % kSessions))];
    const bool onBand = uniform(kNearBusyOnBand);
    const int band = onBand ? busy.band : static_cast<int>(rng() % 6);
    const uint32_t start = onBand ? busy.start + static_cast<uint32_t>(rng() % 5400) : 1200 + static_cast<uint32_t>(rng() % (46 * 3600 - 2400));
    int own = kBandKhz[band] + static_cast<int>(rng() % 60);
    if (band == busy.band && std::abs(own - busy.run) <= 3) own = busy.run + 10 <= kBandKhz[band] + 60 ? busy.run + 10 : busy.run - 10;
    const int qsos = 1 + static_cast<int>(rng() % 3);
    std::set<int> worked;
    while (static_cast<int>(worked.size()) < qsos) worked.insert(static_cast<int>(rng() % logs));
    for (int s : worked) {
      newEvent(s, nearBusyFirst + static_cast<int>(n));
      events.back().band = band;
      events.back().time = start + static_cast<uint32_t>(rng() % 1800);
      events.back().freqA = events.back().freqB = own;
    }
    nearBusyQsos[n] = qsos;
  }

  // Each station's serials in the order of its QSOs.
  const int stations = static_cast<int>(calls.size());
  std::vector<std::vector<std::pair<uint32_t, long>>> byStation(static_cast<std::size_t>(stations));
  for (long e = 0; e < static_cast<long>(events.size()); ++e) {
    byStation[static_cast<std::size_t>(events[e].a)].push_back({events[e].time, e});
    byStation[static_cast<std::size_t>(events[e].b)].push_back({events[e].time, e});
  }
  std::vector<int> serialA(events.size()), serialB(events.size());
  for (int s = 0; s < stations; ++s) {
    auto& list = byStation[static_cast<std::size_t>(s)];
    std::sort(list.begin(), list.end());
    for (std::size_t k = 0; k < list.size(); ++k) {
      const Event& e = events[static_cast<std::size_t>(list[k].second)];
      (e.a == s ? serialA : serialB)[static_cast<std::size_t>(list[k].second)] = static_cast<int>(k + 1);
    }
  }
  std::vector<int> clock(static_cast<std::size_t>(logs), 0);
  for (int s = 0; s < logs; ++s)
    if (uniform(kClockShare)) clock[static_cast<std::size_t>(s)] = (static_cast<int>(rng() % 13) + 3) * 60 * (rng() % 2 ? 1 : -1);

  // The lines of each log, the faults put in.
  std::vector<std::vector<Line>> lines(static_cast<std::size_t>(logs));
  auto lineOf = [&](long e, bool sideA) {
    const Event& ev = events[static_cast<std::size_t>(e)];
    const int self = sideA ? ev.a : ev.b, other = sideA ? ev.b : ev.a;
    Line l;
    int64_t t = ev.time + clock[static_cast<std::size_t>(self)];
    if (uniform(kJitterRate)) t += rng() % 2 ? 60 : -60;
    l.time = static_cast<uint32_t>(std::clamp<int64_t>(t, 0, 48 * 3600 - 1));
    l.band = ev.band;
    l.freq = sideA ? ev.freqA : ev.freqB;
    l.call = calls[static_cast<std::size_t>(other)];
    l.serialSent = sideA ? serialA[static_cast<std::size_t>(e)] : serialB[static_cast<std::size_t>(e)];
    l.serialRcvd = sideA ? serialB[static_cast<std::size_t>(e)] : serialA[static_cast<std::size_t>(e)];
    l.event = e;
    l.sentSide = sideA;
    l.status = other < logs ? "ok" : other < logs + noLogs ? "no-log" : "unique";
    if (other >= nearBusyFirst) {
      l.nearBusy = true;
      l.status = nearBusyQsos[static_cast<std::size_t>(other - nearBusyFirst)] >= 2 ? "no-log" : "unique";
    }
    return l;
  };
  for (long e = 0; e < static_cast<long>(events.size()); ++e) {
    const Event& ev = events[static_cast<std::size_t>(e)];
    const bool bothLogs = ev.b < logs;
    Line la = lineOf(e, true);
    if (!bothLogs) {
      if (la.status == "no-log" && !la.nearBusy && uniform(kBustRate)) {
        la.correct = la.call;
        la.call = Bust(la.call, rng, taken);
        la.status = "bust";
      }
      lines[static_cast<std::size_t>(ev.a)].push_back(la);
      continue;
    }
    Line lb = lineOf(e, false);
    const double r = std::uniform_real_distribution<double>(0, 1)(rng);
    if (r < kNilRate) {
      la.status = "nil";  // b did not log it
      lines[static_cast<std::size_t>(ev.a)].push_back(la);
      continue;
    }
    Line& wrong = rng() % 2 ? la : lb;
    Line& right = &wrong == &la ? lb : la;
    if (r < kNilRate + kBustRate) {
      wrong.correct = wrong.call;
      wrong.correctHasLog = true;
      wrong.call = Bust(wrong.call, rng, taken);
      wrong.status = "bust";
      right.status = "other-bust";
    } else if (r < kNilRate + kBustRate + kExchangeRate) {
      int s = wrong.serialRcvd;
      const int kind = static_cast<int>(rng() % 3);
      if (kind == 0) s += rng() % 2 ? 1 : -1;
      else if (kind == 1) s += 10 * (static_cast<int>(rng() % 3) + 1);
      else s = s * 10 + static_cast<int>(rng() % 10);
      wrong.serialRcvd = std::max(1, s == wrong.serialRcvd ? s + 2 : s);
      wrong.status = "bad-exchange";
    }
    lines[static_cast<std::size_t>(ev.a)].push_back(la);
    lines[static_cast<std::size_t>(ev.b)].push_back(lb);
  }
  // Dupes: a QSO logged again later on the same band, which the other side
  // did not log.
  for (int s = 0; s < logs; ++s) {
    auto& list = lines[static_cast<std::size_t>(s)];
    const std::size_t n = list.size();
    for (std::size_t k = 0; k < n; ++k) {
      if (!uniform(kDupeRate) || list[k].status != "ok") continue;
      Line d = list[k];
      d.time = std::min<uint32_t>(d.time + 600 + static_cast<uint32_t>(rng() % 3600), 48 * 3600 - 1);
      d.status = "dupe";
      d.event = -1;
      list.push_back(d);
    }
  }

  fs::create_directories(fs::path(o.dir) / "logs");
  std::ofstream truth(fs::path(o.dir) / "truth.csv");
  truth << "log,line,status,correct_call,correct_has_log,near_busy\n";
  for (int s = 0; s < logs; ++s) {
    auto& list = lines[static_cast<std::size_t>(s)];
    std::stable_sort(list.begin(), list.end(), [](const Line& x, const Line& y) { return x.time < y.time; });
    const std::string& call = calls[static_cast<std::size_t>(s)];
    const std::string name = call + ".log";
    std::string text = "START-OF-LOG: 3.0\nCONTEST: CQ-WPX-CW\nCALLSIGN: " + call +
                       "\nCATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-BAND: ALL\nCATEGORY-MODE: CW\nCATEGORY-POWER: HIGH\n"
                       "CATEGORY-TRANSMITTER: ONE\nCREATED-BY: tarvune_xcheck_sim\nNAME: Sim\n";
    int lineNumber = 10;
    char row[160];
    for (const Line& l : list) {
      const int64_t t = kStart + l.time;
      const time_t tt = static_cast<time_t>(t);
      struct tm tmv;
      gmtime_r(&tt, &tmv);
      std::snprintf(row, sizeof row, "QSO: %5d CW %04d-%02d-%02d %02d%02d %-13s 599 %-6d %-13s 599 %-6d\n", l.freq,
                    tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, call.c_str(), l.serialSent,
                    l.call.c_str(), l.serialRcvd);
      text += row;
      ++lineNumber;
      truth << name << ',' << lineNumber << ',' << l.status << ',' << l.correct << ',' << (l.correctHasLog ? 1 : 0) << ',' << (l.nearBusy ? 1 : 0) << '\n';
    }
    text += "END-OF-LOG:\n";
    std::ofstream(fs::path(o.dir) / "logs" / name, std::ios::binary) << text;
  }
  std::printf("made %d logs (%d stations without a log, %d unique stations, %zu real stations next to busy calls) in %s\n", logs, noLogs,
              uniques, nearBusyOf.size(), o.dir.c_str());
}

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') cell += '"', ++i;
      else if (c == '"') quoted = false;
      else cell += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.push_back(cell);
      cell.clear();
    } else {
      cell += c;
    }
  }
  out.push_back(cell);
  return out;
}

struct Found {
  std::string status, correct;
  bool credited = false;
  bool scored = false;  // the scorer gave it points (a call in no country of the country file gets none, checked or not)
};

int Score(const Options& o) {
  std::ifstream q(o.qsos);
  std::string line;
  if (!std::getline(q, line)) throw std::runtime_error("cannot read " + o.qsos);
  const std::vector<std::string> head = SplitCsv(line);
  auto column = [&](const std::string& name) {
    for (std::size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return i;
    throw std::runtime_error("qsos.csv has no column " + name);
  };
  const std::size_t cLog = column("log"), cLine = column("line"), cStatus = column("status"), cCorrect = column("correct_call"),
                    cCredited = column("credited"), cPoints = column("points");
  std::unordered_map<std::string, Found> found;
  while (std::getline(q, line)) {
    const std::vector<std::string> f = SplitCsv(line);
    if (f.size() < head.size()) continue;
    found[fs::path(f[cLog]).filename().string() + ":" + f[cLine]] = Found{f[cStatus], f[cCorrect], f[cCredited] == "1", f[cPoints] != "0"};
  }
  std::ifstream t(o.truth);
  std::getline(t, line);
  std::map<std::string, long> truthCount, foundCount, both;
  long bustLog = 0, bustLogFound = 0, bustNoLog = 0, bustNoLogFound = 0, bustsFound = 0, bustsNamed = 0;
  long good = 0, goodLost = 0, missing = 0, nearBusy = 0, nearBusyBust = 0, nearBusyLost = 0;
  while (std::getline(t, line)) {
    const std::vector<std::string> f = SplitCsv(line);
    if (f.size() < 5) continue;
    const auto it = found.find(f[0] + ":" + f[1]);
    if (it == found.end()) {
      ++missing;
      continue;
    }
    const std::string& truth = f[2];
    const Found& got = it->second;
    ++truthCount[truth];
    ++foundCount[got.status];
    if (got.status == truth) ++both[truth];
    if (truth == "bust") {
      const bool withLog = f[4] == "1";
      (withLog ? bustLog : bustNoLog)++;
      if (got.status == "bust") {
        (withLog ? bustLogFound : bustNoLogFound)++;
        ++bustsFound;
        bustsNamed += got.correct == f[3];
      }
    }
    if (truth == "ok" || truth == "other-bust" || truth == "no-log" || truth == "unique") {
      // Lost by the check: a status that takes the QSO, or no credit for a
      // QSO the scorer counted.
      const bool kept = got.status == "ok" || got.status == "other-bust" || got.status == "no-log" || got.status == "unique";
      ++good;
      goodLost += !kept || (!got.credited && got.scored);
      if (f.size() >= 6 && f[5] == "1") {
        ++nearBusy;
        nearBusyBust += got.status == "bust";
        nearBusyLost += !kept || (!got.credited && got.scored);
      }
    }
  }
  std::printf("| status | lines (truth) | found | right | precision | recall |\n|---|---:|---:|---:|---:|---:|\n");
  for (const char* s : {"ok", "nil", "bust", "bad-exchange", "unique", "no-log", "other-bust", "dupe"}) {
    const long tc = truthCount[s], fc = foundCount[s], b = both[s];
    std::printf("| %s | %ld | %ld | %ld | %.2f %% | %.2f %% |\n", s, tc, fc, b, fc ? 100.0 * b / fc : 100.0, tc ? 100.0 * b / tc : 100.0);
  }
  std::printf("busts of stations with a log: recall %.2f %% (%ld of %ld)\n", bustLog ? 100.0 * bustLogFound / bustLog : 100.0, bustLogFound, bustLog);
  std::printf("busts of stations without a log: recall %.2f %% (%ld of %ld)\n", bustNoLog ? 100.0 * bustNoLogFound / bustNoLog : 100.0,
              bustNoLogFound, bustNoLog);
  std::printf("busts found with the right call named: %.2f %% (%ld of %ld)\n", bustsFound ? 100.0 * bustsNamed / bustsFound : 100.0,
              bustsNamed, bustsFound);
  std::printf("good lines losing credit: %.3f %% (%ld of %ld)\n", good ? 100.0 * goodLost / good : 0.0, goodLost, good);
  std::printf("real stations one edit from a busy call: %.2f %% of their lines taken for busts (%ld of %ld), %.2f %% losing credit\n",
              nearBusy ? 100.0 * nearBusyBust / nearBusy : 0.0, nearBusyBust, nearBusy, nearBusy ? 100.0 * nearBusyLost / nearBusy : 0.0);
  if (missing != 0) std::printf("lines of the truth not in qsos.csv: %ld\n", missing);
  return 0;
}

using bench::RunResult;
using bench::Spawn;

int Bench(Options o) {
  const fs::path work = fs::absolute(o.work.empty() ? fs::temp_directory_path() / ("tarvune_xcheck_bench_" + std::to_string(getpid())) : fs::path(o.work));
  o.dir = work.string();
  // Made by a process of its own, so that the runs timed below start from
  // a small parent (a child's peak memory counts its parent's before exec).
  const RunResult made = Spawn(fs::current_path().string(), {fs::read_symlink("/proc/self/exe").string(), "make", "--dir=" + o.dir,
                                                             "--logs=" + std::to_string(o.logs), "--qsos=" + std::to_string(o.perLog),
                                                             "--seed=" + std::to_string(o.seed)});
  if (made.status != 0) throw std::runtime_error("the contest could not be made");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(work / "logs")) names.push_back("logs/" + e.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> cat{"cat"};
  cat.insert(cat.end(), names.begin(), names.end());
  Spawn(work.string(), cat);
  RunResult catBest;
  for (int r = 0; r < o.reps; ++r) {
    const RunResult now = Spawn(work.string(), cat);
    if (r == 0 || now.seconds < catBest.seconds) catBest = now;
  }
  std::printf("\n%d logs of about %d QSOs\n| run | wall s | x cat | peak RSS MB |\n|---|---:|---:|---:|\n", o.logs, o.perLog);
  std::printf("| cat | %.3f | 1.00 | %.1f |\n", catBest.seconds, catBest.maxRssKb / 1024.0);
  for (int jobs : o.jobs) {
    RunResult best;
    for (int r = 0; r < o.reps; ++r) {
      fs::remove_all(work / "out");
      const RunResult now = Spawn(work.string(), {DTARVUNE_PATH, "--xcheck", "logs", "--out=out", "-j", std::to_string(jobs)});
      if (r == 0 || now.seconds < best.seconds) best = now;
    }
    std::printf("| --xcheck -j %d | %.3f | %.2f | %.1f |%s\n", jobs, best.seconds, best.seconds / catBest.seconds, best.maxRssKb / 1024.0,
                best.status == 0 ? "" : " (exit status not 0)");
  }
  std::printf("\n");
  Options s = o;
  s.truth = (work / "truth.csv").string();
  s.qsos = (work / "out" / "qsos.csv").string();
  Score(s);
  if (!o.keep) fs::remove_all(work);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarvune_xcheck_sim make|score|bench [options]\n");
    return 1;
  }
  o.mode = argv[1];
  if (o.mode == "bench") o.logs = 10000, o.perLog = 500;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      const std::size_t n = std::strlen(name);
      return a.compare(0, n, name) == 0 ? a.c_str() + n : nullptr;
    };
    if (const char* v = value("--dir=")) o.dir = v;
    else if (const char* v2 = value("--truth=")) o.truth = v2;
    else if (const char* v3 = value("--qsos=")) {
      if (std::isdigit(static_cast<unsigned char>(*v3))) o.perLog = std::atoi(v3);
      else o.qsos = v3;
    } else if (const char* v4 = value("--logs=")) o.logs = std::atoi(v4);
    else if (const char* v5 = value("--seed=")) o.seed = static_cast<unsigned>(std::atoi(v5));
    else if (const char* v6 = value("--jobs=")) {
      o.jobs.clear();
      for (std::stringstream list(v6); list.good();) {
        std::string n;
        std::getline(list, n, ',');
        if (!n.empty()) o.jobs.push_back(std::atoi(n.c_str()));
      }
    }
    else if (const char* v7 = value("--reps=")) o.reps = std::atoi(v7);
    else if (const char* v8 = value("--work=")) o.work = v8;
    else if (a == "--keep") o.keep = true;
    else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 1;
    }
  }
  try {
    if (o.mode == "make") {
      if (o.dir.empty()) throw std::runtime_error("make needs --dir=DIR");
      Make(o);
      return 0;
    }
    if (o.mode == "score") return Score(o);
    if (o.mode == "bench") return Bench(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarvune_xcheck_sim: %s\n", e.what());
    return 2;
  }
  std::fprintf(stderr, "unknown mode %s\n", o.mode.c_str());
  return 1;
}
