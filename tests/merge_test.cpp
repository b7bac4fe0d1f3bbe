// Logbooks through the built dtarvune: --merge of exports of one log with
// --dedupe (the records of one QSO made one, every field of each, the
// conflicts counted), the dedupe window's edges and mode groups,
// --new-since, --where, --fields and --sort on merges and conversions, and
// the command lines refused before any file is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "logfile/calendar.h"
#include "logfile/text.h"
#include "test_util.h"

using namespace testutil;

namespace {

struct Field {
  std::string name, value;
};
using Fields = std::vector<Field>;

// "<NAME:length>value" of each field.
std::string TagsOf(const Fields& fields) {
  std::string text;
  for (const Field& f : fields) text += "<" + f.name + ":" + std::to_string(f.value.size()) + ">" + f.value;
  return text;
}

// An ADIF export: a header, then one record a line.
std::string AdifExport(const std::vector<Fields>& records) {
  std::string text = "Test export\n<ADIF_VER:5>3.1.4\n<EOH>\n";
  for (const Fields& r : records) text += TagsOf(r) + "<EOR>\n";
  return text;
}

// The records of an ADIF file the program wrote: what follows its header.
std::string RecordsOf(const std::string& adif) {
  const std::size_t eoh = adif.find("<eoh>\r\n");
  return eoh == std::string::npos ? "no header in: " + adif : adif.substr(eoh + 7);
}

// The records as the ADIF writer writes records that carry their fields.
std::string WrittenRecords(const std::vector<Fields>& records) {
  std::string text;
  for (const Fields& r : records) text += TagsOf(r) + "<eor>\r\n";
  return text;
}

const Field* Find(const Fields& fields, const std::string& name) {
  for (const Field& f : fields)
    if (tarvune::EqualsNoCase(f.name, name)) return &f;
  return nullptr;
}

// The fields of a merged record as the test expects them: the first
// record's, then each field of the others it lacks (by name, any case).
Fields MergedFields(const std::vector<const Fields*>& records) {
  Fields merged;
  for (const Fields* r : records)
    for (const Field& f : *r)
      if (Find(merged, f.name) == nullptr) merged.push_back(f);
  return merged;
}

// The values of a field, record by record, in an ADIF file's records (a
// plain reading of "<name:length>value" tags).
std::vector<std::string> ValuesOf(const std::string& records, const std::string& name) {
  std::vector<std::string> values;
  std::size_t at = 0;
  std::string current;
  bool found = false;
  while ((at = records.find('<', at)) != std::string::npos) {
    const std::size_t end = records.find('>', at);
    const std::string tag = records.substr(at + 1, end - at - 1);
    const std::size_t colon = tag.find(':');
    if (colon == std::string::npos) {  // <eor>
      values.push_back(found ? current : "-");
      found = false;
      at = end + 1;
      continue;
    }
    const std::size_t length = std::stoul(tag.substr(colon + 1));
    if (tarvune::EqualsNoCase(tag.substr(0, colon), name)) {
      current = records.substr(end + 1, length);
      found = true;
    }
    at = end + 1 + length;
  }
  return values;
}

const int64_t kStart = tarvune::MakeUtc(2024, 3, 1, 0, 0, 0);

std::string DateOf(int64_t t) {
  const tarvune::UtcTime u = tarvune::BreakUtc(t);
  char text[16];
  tarvune::FormatTo(text, sizeof text, "%04d%02d%02d", u.year, u.month, u.day);
  return text;
}
// "HHMMSS", or "HHMM" with minutes set.
std::string TimeOf(int64_t t, bool minutes = false) {
  const tarvune::UtcTime u = tarvune::BreakUtc(t);
  char text[16];
  if (minutes) tarvune::FormatTo(text, sizeof text, "%02d%02d", u.hour, u.minute);
  else tarvune::FormatTo(text, sizeof text, "%02d%02d%02d", u.hour, u.minute, u.second);
  return text;
}

std::string MergeLine(const std::vector<std::pair<std::string, int>>& read, int written, int merged) {
  std::string line = "Merged " + std::to_string(read.size()) + (read.size() == 1 ? " log: " : " logs: ");
  for (std::size_t i = 0; i < read.size(); ++i)
    line += (i == 0 ? "" : ", ") + std::to_string(read[i].second) + " QSO's read from " + read[i].first;
  return line + "; " + std::to_string(written) + " written, " + std::to_string(merged) + " merged into them";
}

// ------------------------------------------------------------ three exports

// One logbook's QSOs as three exports give them: the logbook itself, the
// logger it was kept in (a part of the QSOs, a few minutes off, some fields
// of its own, some QSOs the logbook lacks) and the LoTW download of the
// logger's QSOs (confirmed, with QSLRDATE and APP_LoTW_ fields).
struct ThreeExports {
  static constexpr int kLogbook = 931;
  std::vector<Fields> logbook, logger, lotw;
  struct Qso {
    int64_t time;          // the first record's, which orders the output
    std::vector<const Fields*> records;  // in the order of the logs
  };
  std::vector<Qso> qsos;  // what the merge is to write

  static std::string CallOf(int i) {
    static const char* kPrefixes[] = {"K", "W", "N", "DL", "G", "JA", "VK", "F"};
    std::string call = std::string(kPrefixes[i % 8]) + std::to_string(i % 10);
    for (int n = i / 10, k = 0; k < 3; ++k, n /= 26) call += static_cast<char>('A' + n % 26);
    return call;
  }

  ThreeExports() {
    static const char* kBands[] = {"20m", "40m", "15m", "80m", "10m"};
    static const char* kFrequencies[] = {"14.025", "7.025", "21.025", "3.525", "28.025"};
    static const char* kModes[] = {"CW", "SSB", "FT8"};
    static const char* kReports[] = {"599", "59", "-10"};
    logbook.reserve(kLogbook);
    std::vector<int64_t> times(kLogbook);
    for (int i = 0; i < kLogbook; ++i) {
      // QSO 101 is a second QSO with the station of QSO 100, ten minutes
      // later on its band and mode: a QSO of its own, within the window.
      const int like = i == 101 ? 100 : i;
      times[i] = kStart + int64_t{i} * 600 + (i % 7) * 13;
      Fields r{{"CALL", CallOf(like)},        {"QSO_DATE", DateOf(times[i])},   {"TIME_ON", TimeOf(times[i])},
               {"BAND", kBands[like % 5]},     {"MODE", kModes[like % 3]},       {"RST_SENT", kReports[like % 3]},
               {"RST_RCVD", kReports[like % 3]}};
      if (i % 4 == 0) r.push_back({"NAME", "Op" + std::to_string(i)});
      if (i % 2 == 1) r.push_back({"QSL_SENT", "Y"});
      // Three QSOs the logbook has as not confirmed that LoTW confirms.
      if (i == 10 || i == 20 || i == 30) r.push_back({"QSL_RCVD", "N"});
      logbook.push_back(r);
    }
    // The logger: every second QSO up to 858, QSO 101 too, and eight of its
    // own; its clock a few minutes off, its times in minutes.
    std::vector<int> shared;
    for (int i = 0; i < 858; i += 2) shared.push_back(i);
    shared.push_back(101);
    std::vector<int64_t> loggerTimes;
    for (const int i : shared) {
      const int like = i == 101 ? 100 : i;
      const int64_t t = times[i] + ((i * 37) % 9 - 4) * 60 + (i % 3) * 7;
      const int64_t logged = t - t % 60;
      loggerTimes.push_back(logged);
      std::string call = CallOf(like);
      if (i % 5 == 0) call = std::string(1, static_cast<char>(call[0] - 'A' + 'a')) + call.substr(1);
      // The band in capitals now and then, its frequency with it.
      std::string band = kBands[like % 5];
      if (i % 3 == 0) band.back() = 'M';
      Fields r{{"call", call}, {"qso_date", DateOf(logged)}, {"time_on", TimeOf(logged, true)},
               {"band", band}, {"mode", kModes[like % 3]}, {"freq", kFrequencies[like % 5]},
               {"APP_LOGGER_RUN", std::to_string(i % 4)}};
      if (i % 4 == 0) r.push_back({"name", i == 100 ? "Bob" : "Op" + std::to_string(i)});
      if (i % 3 == 0) r.push_back({"gridsquare", "FN" + std::to_string(10 + i % 90)});
      logger.push_back(r);
    }
    for (int k = 0; k < 8; ++k) {
      const int64_t t = kStart + int64_t{k} * 50 * 600 + 300;
      loggerTimes.push_back(t);
      logger.push_back({{"call", "OH" + std::to_string(k) + "NEW"}, {"qso_date", DateOf(t)}, {"time_on", TimeOf(t, true)},
                        {"band", "20m"}, {"mode", "CW"}, {"freq", "14.030"}, {"APP_LOGGER_RUN", "1"}});
    }
    // LoTW: each of the logger's QSOs as uploaded, confirmed; the other
    // station's grid differs from the logger's once.
    for (std::size_t j = 0; j < logger.size(); ++j) {
      const Fields& l = logger[j];
      const int64_t t = loggerTimes[j];
      std::string call = l[0].value;
      for (char& c : call) c = tarvune::UpperAscii(c);
      Fields r{{"CALL", call},           {"BAND", l[3].value},           {"MODE", l[4].value},
               {"QSO_DATE", DateOf(t)},  {"TIME_ON", TimeOf(t)},         {"QSL_RCVD", "Y"},
               {"QSLRDATE", "20240410"}, {"APP_LoTW_OWNCALL", "K1XYZ"}, {"APP_LoTW_QSO_TIMESTAMP", std::to_string(t)}};
      if (const Field* grid = Find(l, "gridsquare"))
        r.push_back({"GRIDSQUARE", j == 150 ? "EM00" : grid->value});
      lotw.push_back(r);
    }
    for (int i = 0; i < kLogbook; ++i) qsos.push_back(Qso{times[i], {&logbook[i]}});
    for (std::size_t j = 0; j < shared.size(); ++j) {
      qsos[shared[j]].records.push_back(&logger[j]);
      qsos[shared[j]].records.push_back(&lotw[j]);
    }
    for (std::size_t j = shared.size(); j < logger.size(); ++j)
      qsos.push_back(Qso{loggerTimes[j], {&logger[j], &lotw[j]}});
    std::stable_sort(qsos.begin(), qsos.end(), [](const Qso& a, const Qso& b) { return a.time < b.time; });
  }

  // The merged records the merge is to write, in time order.
  std::vector<Fields> Expected() const {
    std::vector<Fields> out;
    for (const Qso& q : qsos) out.push_back(MergedFields(q.records));
    return out;
  }
};

// The exports need not be in order: the logbook's records are shuffled, the
// logger's come newest first, LoTW's by call.
void WriteExports(const TempDir& dir, const ThreeExports& x) {
  std::vector<Fields> logbook = x.logbook, logger = x.logger, lotw = x.lotw;
  uint64_t seed = 20240301;
  for (std::size_t i = logbook.size(); i > 1; --i) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(logbook[i - 1], logbook[(seed >> 33) % i]);
  }
  std::reverse(logger.begin(), logger.end());
  std::stable_sort(lotw.begin(), lotw.end(), [](const Fields& a, const Fields& b) { return a[0].value < b[0].value; });
  WriteFile(dir / "logbook.adi", AdifExport(logbook));
  WriteFile(dir / "logger.adi", AdifExport(logger));
  WriteFile(dir / "lotw.adi", AdifExport(lotw));
}

}  // namespace

TEST(Merge, ThreeExportsOfOneLogBecomeOneRecordAQsoWithEveryField) {
  TempDir dir;
  const ThreeExports x;
  WriteExports(dir, x);
  const RunResult r = RunTarvune(dir, {"--merge", "logbook.adi", "logger.adi", "lotw.adi", "out.adi", "--dedupe"});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string line = MergeLine({{"logbook.adi", 931}, {"logger.adi", 438}, {"lotw.adi", 438}}, 939, 868);
  EXPECT_EQ(r.output, kBanner + line + "\n\rConflicts kept from the first log: QSL_RCVD 3, NAME 1, GRIDSQUARE 1\n\r");
  const std::string records = RecordsOf(ReadFile(dir / "out.adi"));
  EXPECT_EQ(records, WrittenRecords(x.Expected()));
  // Every QSO LoTW confirmed carries the confirmation and its date, but the
  // three the logbook has as not confirmed, whose value stays.
  const std::vector<std::string> qsl = ValuesOf(records, "QSL_RCVD"), date = ValuesOf(records, "QSLRDATE");
  ASSERT_EQ(qsl.size(), 939u);
  EXPECT_EQ(std::count(qsl.begin(), qsl.end(), "Y"), 438 - 3);
  EXPECT_EQ(std::count(qsl.begin(), qsl.end(), "N"), 3);
  EXPECT_EQ(std::count(date.begin(), date.end(), "20240410"), 438);
  // The same logs in another order: the logger's values first.
  const RunResult again = RunTarvune(dir, {"--merge", "logger.adi", "lotw.adi", "logbook.adi", "again.adi", "--dedupe"});
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("939 written, 868 merged into them\n\rConflicts kept from the first log: QSL_RCVD 3, "
                              "NAME 1, GRIDSQUARE 1\n\r"),
            std::string::npos)
      << again.output;
  const std::vector<std::string> qslAgain = ValuesOf(RecordsOf(ReadFile(dir / "again.adi")), "QSL_RCVD");
  EXPECT_EQ(std::count(qslAgain.begin(), qslAgain.end(), "Y"), 438);
}

// Without --dedupe every record of every log is written, in time order.
TEST(Merge, WithoutDedupeEveryRecordInTimeOrder) {
  TempDir dir;
  const ThreeExports x;
  WriteExports(dir, x);
  const RunResult r = RunTarvune(dir, {"--merge", "logbook.adi", "logger.adi", "lotw.adi", "out.adi"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kBanner + MergeLine({{"logbook.adi", 931}, {"logger.adi", 438}, {"lotw.adi", 438}}, 1807, 0) + "\n\r");
  const std::string records = RecordsOf(ReadFile(dir / "out.adi"));
  const std::vector<std::string> dates = ValuesOf(records, "QSO_DATE"), times = ValuesOf(records, "TIME_ON");
  ASSERT_EQ(dates.size(), 1807u);
  std::vector<std::string> when;
  for (std::size_t i = 0; i < dates.size(); ++i) when.push_back(dates[i] + (times[i].size() == 4 ? times[i] + "00" : times[i]));
  EXPECT_TRUE(std::is_sorted(when.begin(), when.end()));
}

// ------------------------------------------------------------ the window

TEST(Merge, DedupeWindowEdgesAndModeGroups) {
  struct Case {
    const char* what;
    int64_t apart;  // seconds from the first log's record to the second's
    const char* option;
    const char* secondCall;
    const char* secondBand;
    const char* firstMode;
    const char* secondMode;
    bool merged;
  } cases[] = {
      {"29:59 later", 29 * 60 + 59, "--dedupe", "K1AB", "20m", "CW", "CW", true},
      {"30:00 later", 30 * 60, "--dedupe", "K1AB", "20m", "CW", "CW", true},
      {"30:01 later", 30 * 60 + 1, "--dedupe", "K1AB", "20m", "CW", "CW", false},
      {"29:59 earlier", -(29 * 60 + 59), "--dedupe", "K1AB", "20m", "CW", "CW", true},
      {"30:00 earlier", -30 * 60, "--dedupe", "K1AB", "20m", "CW", "CW", true},
      {"30:01 earlier", -(30 * 60 + 1), "--dedupe", "K1AB", "20m", "CW", "CW", false},
      {"29:59 later, 2m", 29 * 60 + 59, "--dedupe=2m", "K1AB", "20m", "CW", "CW", false},
      {"30:00 later, 2m", 30 * 60, "--dedupe=2m", "K1AB", "20m", "CW", "CW", false},
      {"30:01 later, 2m", 30 * 60 + 1, "--dedupe=2m", "K1AB", "20m", "CW", "CW", false},
      {"1:59 later, 2m", 119, "--dedupe=2m", "K1AB", "20m", "CW", "CW", true},
      {"2:00 earlier, 2m", -120, "--dedupe=2m", "K1AB", "20m", "CW", "CW", true},
      {"2:01 later, 2m", 121, "--dedupe=2m", "K1AB", "20m", "CW", "CW", false},
      {"90s", 90, "--dedupe=90s", "K1AB", "20m", "CW", "CW", true},
      {"91s, 90s", 91, "--dedupe=90s", "K1AB", "20m", "CW", "CW", false},
      {"59:59, 1h", 3599, "--dedupe=1h", "K1AB", "20m", "CW", "CW", true},
      {"60:01, 1h", 3601, "--dedupe=1h", "K1AB", "20m", "CW", "CW", false},
      {"the same time, 0s", 0, "--dedupe=0s", "K1AB", "20m", "CW", "CW", true},
      {"a second apart, 0s", 1, "--dedupe=0s", "K1AB", "20m", "CW", "CW", false},
      {"the call in small letters", 60, "--dedupe", "k1ab", "20m", "CW", "CW", true},
      {"another call", 60, "--dedupe", "K1AC", "20m", "CW", "CW", false},
      {"another band", 60, "--dedupe", "K1AB", "40m", "CW", "CW", false},
      {"the band in capitals", 60, "--dedupe", "K1AB", "20M", "CW", "CW", true},
      {"CW and SSB", 60, "--dedupe", "K1AB", "20m", "CW", "SSB", false},
      {"SSB and AM: phone", 60, "--dedupe", "K1AB", "20m", "SSB", "AM", true},
      {"SSB and FM: phone", 60, "--dedupe", "K1AB", "20m", "SSB", "FM", true},
      {"FT8 and RTTY: digital", 60, "--dedupe", "K1AB", "20m", "FT8", "RTTY", true},
      {"FT8 and PSK31: digital", 60, "--dedupe", "K1AB", "20m", "FT8", "PSK31", true},
      {"FT8 and SSB", 60, "--dedupe", "K1AB", "20m", "FT8", "SSB", false},
      {"FT8 and CW", 60, "--dedupe", "K1AB", "20m", "FT8", "CW", false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Across midnight: the window counts time, not the clock.
    const int64_t first = tarvune::MakeUtc(2024, 3, 1, 23, 50, 0);
    const int64_t second = first + c.apart;
    WriteFile(dir / "a.adi", AdifExport({{{"CALL", "K1AB"}, {"QSO_DATE", DateOf(first)}, {"TIME_ON", TimeOf(first)},
                                          {"BAND", "20m"}, {"MODE", c.firstMode}}}));
    WriteFile(dir / "b.adi", AdifExport({{{"CALL", c.secondCall}, {"QSO_DATE", DateOf(second)},
                                          {"TIME_ON", TimeOf(second)}, {"BAND", c.secondBand}, {"MODE", c.secondMode},
                                          {"QSL_RCVD", "Y"}}}));
    const RunResult r = RunTarvune(dir, {"--merge", "a.adi", "b.adi", "out.adi", c.option});
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.output;
    const std::string line = MergeLine({{"a.adi", 1}, {"b.adi", 1}}, c.merged ? 1 : 2, c.merged ? 1 : 0);
    EXPECT_EQ(r.output, kBanner + line + (c.merged && std::string(c.firstMode) != c.secondMode
                                              ? "\n\rConflicts kept from the first log: MODE 1\n\r"
                                              : "\n\r"))
        << c.what;
    const std::vector<std::string> qsl = ValuesOf(RecordsOf(ReadFile(dir / "out.adi")), "QSL_RCVD");
    EXPECT_EQ(std::count(qsl.begin(), qsl.end(), "Y"), 1) << c.what;
  }
}

// A record pairs with the nearest record of each other log, never with two
// of one log: two QSOs with one station ten minutes apart stay two.
TEST(Merge, NearestRecordsPairOneOfEachLog) {
  TempDir dir;
  const int64_t t = tarvune::MakeUtc(2024, 5, 1, 10, 0, 0);
  auto qso = [](int64_t when, std::vector<Field> more) {
    Fields f{{"CALL", "DL1ABC"}, {"QSO_DATE", DateOf(when)}, {"TIME_ON", TimeOf(when)}, {"BAND", "20m"}, {"MODE", "CW"}};
    f.insert(f.end(), more.begin(), more.end());
    return f;
  };
  // The second log's first record is 8 minutes from the first log's first
  // and 2 from its second: it is the second QSO's. Its second record is 23
  // minutes from that QSO, taken, and 33 from the first: a QSO of its own.
  const Fields a1 = qso(t, {{"NAME", "first"}}), a2 = qso(t + 600, {{"NAME", "second"}});
  const Fields b1 = qso(t + 480, {{"RST_RCVD", "579"}}), b2 = qso(t + 2000, {{"RST_RCVD", "599"}});
  WriteFile(dir / "a.adi", AdifExport({a1, a2}));
  WriteFile(dir / "b.adi", AdifExport({b1, b2}));
  const RunResult r = RunTarvune(dir, {"--merge", "a.adi", "b.adi", "out.adi", "--dedupe"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output, kBanner + MergeLine({{"a.adi", 2}, {"b.adi", 2}}, 3, 1) + "\n\r");
  EXPECT_EQ(RecordsOf(ReadFile(dir / "out.adi")), WrittenRecords({a1, MergedFields({&a2, &b1}), b2}));
}

// ------------------------------------------------------------ --new-since

TEST(Merge, NewSinceWritesWhatTheUploadedLogLacks) {
  const int64_t t = tarvune::MakeUtc(2024, 6, 1, 12, 0, 0);
  auto qso = [](const char* call, int64_t when, const char* band, const char* mode) {
    return Fields{{"CALL", call}, {"QSO_DATE", DateOf(when)}, {"TIME_ON", TimeOf(when)}, {"BAND", band}, {"MODE", mode}};
  };
  struct Case {
    const char* what;
    std::vector<Fields> log, uploaded;
    std::vector<std::string> extra;  // options
    std::vector<std::string> written;  // calls, in order
    int held;
  } cases[] = {
      {"held: 10 minutes off", {qso("K1AB", t, "20m", "CW")}, {qso("K1AB", t + 600, "20m", "CW")}, {}, {}, 1},
      {"held: the upload's call in small letters", {qso("K1AB", t, "20m", "CW")}, {qso("k1ab", t - 1800, "20m", "CW")}, {}, {}, 1},
      {"new: 30:01 off", {qso("K1AB", t, "20m", "CW")}, {qso("K1AB", t + 1801, "20m", "CW")}, {}, {"K1AB"}, 0},
      {"new: another band", {qso("K1AB", t, "20m", "CW")}, {qso("K1AB", t, "40m", "CW")}, {}, {"K1AB"}, 0},
      {"new: another mode group", {qso("K1AB", t, "20m", "SSB")}, {qso("K1AB", t, "20m", "FT8")}, {}, {"K1AB"}, 0},
      {"held: one mode group", {qso("K1AB", t, "20m", "USB")}, {qso("K1AB", t, "20m", "SSB")}, {}, {}, 1},
      {"only the new of several",
       {qso("K1AB", t, "20m", "CW"), qso("W2XY", t + 60, "20m", "CW"), qso("G3ZZ", t + 120, "15m", "SSB")},
       {qso("W2XY", t + 100, "20m", "CW")},
       {},
       {"K1AB", "G3ZZ"},
       1},
      // Two records of the log that the one upload matches are both held.
      {"both of one QSO", {qso("K1AB", t, "20m", "CW"), qso("K1AB", t + 900, "20m", "CW")},
       {qso("K1AB", t + 450, "20m", "CW")}, {}, {}, 2},
      {"a 2 minute window", {qso("K1AB", t, "20m", "CW"), qso("W2XY", t, "20m", "CW")},
       {qso("K1AB", t + 120, "20m", "CW"), qso("W2XY", t + 121, "20m", "CW")}, {"--dedupe=2m"}, {"W2XY"}, 1},
      {"with --where", {qso("K1AB", t, "20m", "CW"), qso("W2XY", t, "40m", "CW"), qso("G3ZZ", t, "20m", "CW")},
       {qso("G3ZZ", t, "20m", "CW")}, {"--where", "band=20m"}, {"K1AB"}, 1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "log.adi", AdifExport(c.log));
    WriteFile(dir / "up.adi", AdifExport(c.uploaded));
    std::vector<std::string> args{"--merge", "log.adi", "new.adi", "--new-since=up.adi"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = RunTarvune(dir, args);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.output;
    const int leftOut = c.extra.size() == 2 && c.extra[0] == "--where" ? 1 : 0;
    std::string expected = MergeLine({{"log.adi", static_cast<int>(c.log.size())}}, static_cast<int>(c.written.size()), 0) +
                           "; " + std::to_string(c.held) + " held by up.adi\n\r";
    if (leftOut != 0) expected += "Left out by --where: 1 QSO's\n\r";
    EXPECT_EQ(r.output, kBanner + expected) << c.what;
    EXPECT_EQ(ValuesOf(RecordsOf(ReadFile(dir / "new.adi")), "CALL"), c.written) << c.what;
  }
}

// ------------------------------------------------------------ --where, --fields, --sort

namespace {

// A small logbook of today's modes and fields.
std::vector<Fields> SmallLogbook() {
  const int64_t t = tarvune::MakeUtc(2023, 12, 31, 22, 0, 0);
  std::vector<Fields> records;
  struct Q {
    const char* call;
    int minutes;
    const char* band;
    const char* mode;
    const char* freq;
    const char* contest;
  } qsos[] = {
      {"DL1ABC", 0, "20m", "CW", "14.025", "CQ-WW-CW"},   {"K1AB", 30, "40m", "SSB", "7.150", ""},
      {"dl2xyz", 90, "20m", "SSB", "14.250", ""},         {"JA1ZZZ", 150, "15m", "FT8", "21.074", ""},
      {"DK0AB", 180, "20m", "FT8", "14.074", "CQ-WW-CW"}, {"W1AW", 240, "20m", "RTTY", "14.080", ""},
      {"G3XYZ", 300, "80m", "CW", "3.525", "CQ-WW-CW"},
  };
  for (const Q& q : qsos) {
    const int64_t when = t + q.minutes * 60;
    Fields f{{"CALL", q.call}, {"QSO_DATE", DateOf(when)}, {"TIME_ON", TimeOf(when, true)}, {"BAND", q.band},
             {"MODE", q.mode}, {"FREQ", q.freq}};
    if (q.contest[0] != '\0') f.push_back({"CONTEST_ID", q.contest});
    records.push_back(f);
  }
  return records;
}

}  // namespace

TEST(Where, EachExpressionKeepsItsRecordsOfAConversion) {
  TempDir dir;
  WriteFile(dir / "log.adi", AdifExport(SmallLogbook()));
  struct Case {
    const char* expression;
    std::vector<std::string> kept;
  } cases[] = {
      {"band=20m", {"DL1ABC", "dl2xyz", "DK0AB", "W1AW"}},
      {"mode=CW,SSB", {"DL1ABC", "K1AB", "dl2xyz", "G3XYZ"}},
      {"mode!=CW,SSB", {"JA1ZZZ", "DK0AB", "W1AW"}},
      {"qso_date>=20240101", {"JA1ZZZ", "DK0AB", "W1AW", "G3XYZ"}},
      {"qso_date<20240101", {"DL1ABC", "K1AB", "dl2xyz"}},
      {"call~^DL", {"DL1ABC", "dl2xyz"}},
      {"call~^D[LK]", {"DL1ABC", "dl2xyz", "DK0AB"}},
      {"contest_id=CQ-WW-CW", {"DL1ABC", "DK0AB", "G3XYZ"}},
      {"contest_id!=CQ-WW-CW", {"K1AB", "dl2xyz", "JA1ZZZ", "W1AW"}},
      {"freq<10", {"K1AB", "G3XYZ"}},
      {"freq>=14.074 and freq<=14.08", {"DK0AB", "W1AW"}},
      {"time_on>=010000 and qso_date=20240101", {"DK0AB", "W1AW", "G3XYZ"}},
      {"band=20m and mode=FT8,RTTY and call~^W", {"W1AW"}},
      {"BAND=20M AND Mode=cw", {"DL1ABC"}},
      {"name=Bob", {}},
  };
  for (const Case& c : cases) {
    const RunResult r = RunTarvune(dir, {"log.adi", "out.adi", "--where", c.expression});
    EXPECT_EQ(r.status, 0) << c.expression << "\n" << r.output;
    std::string expected = kBanner + std::string("Conversion Complete!\n\rProcessed 7 QSO's\n\r");
    if (c.kept.size() != 7) expected += "Left out by --where: " + std::to_string(7 - c.kept.size()) + " QSO's\n\r";
    EXPECT_EQ(r.output, expected) << c.expression;
    EXPECT_EQ(ValuesOf(RecordsOf(ReadFile(dir / "out.adi")), "CALL"), c.kept) << c.expression;
    std::remove((dir / "out.adi").c_str());
    // The same as a word of its own: --where=EXPR.
    const RunResult joined = RunTarvune(dir, {"log.adi", "out.adi", std::string("--where=") + c.expression});
    EXPECT_EQ(joined.output, r.output) << c.expression;
    EXPECT_EQ(ValuesOf(RecordsOf(ReadFile(dir / "out.adi")), "CALL"), c.kept) << c.expression;
    std::remove((dir / "out.adi").c_str());
  }
}

// A log of the older formats is read by the fields its values give, as its
// ADIF conversion has them.
TEST(Where, ALogOfTheOlderFormatsByTheFieldsItsValuesGive) {
  TempDir dir;
  CopySampleLog(dir);
  ASSERT_EQ(RunTarvune(dir, {"sample-cqww.bin", "all.adi"}).status, 0);
  const std::string all = RecordsOf(ReadFile(dir / "all.adi"));
  const std::vector<std::string> calls = ValuesOf(all, "CALL"), bands = ValuesOf(all, "BAND"),
                                 zones = ValuesOf(all, "CQZ"), times = ValuesOf(all, "TIME_ON");
  struct Case {
    const char* expression;
    bool (*keeps)(const std::string& band, const std::string& zone, const std::string& time, const std::string& call);
  } cases[] = {
      {"band=20m", [](const std::string& b, const std::string&, const std::string&, const std::string&) { return b == "20m"; }},
      {"band=15m,40m and cqz>=14",
       [](const std::string& b, const std::string& z, const std::string&, const std::string&) {
         return (b == "15m" || b == "40m") && std::stoi(z) >= 14;
       }},
      {"time_on<0030 and contest_id=CQ-WW-CW and mode=CW",
       [](const std::string&, const std::string&, const std::string& t, const std::string&) { return t < "003000"; }},
      {"call~^[KW] and station_callsign=K1XM",
       [](const std::string&, const std::string&, const std::string&, const std::string& c) {
         return c[0] == 'K' || c[0] == 'W';
       }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (c.keeps(bands[i], zones[i], times[i], calls[i])) expected.push_back(calls[i]);
    ASSERT_FALSE(expected.empty()) << c.expression;
    ASSERT_LT(expected.size(), calls.size()) << c.expression;
    std::remove((dir / "out.adi").c_str());
    const RunResult r = RunTarvune(dir, {"sample-cqww.bin", "out.adi", "--where", c.expression});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ValuesOf(RecordsOf(ReadFile(dir / "out.adi")), "CALL"), expected) << c.expression;
  }
  // Into CT 8 as well: the records kept are the same.
  ASSERT_EQ(RunTarvune(dir, {"sample-cqww.bin", "out.bin", "--where", "band=20m"}).status, 0);
  ASSERT_EQ(RunTarvune(dir, {"out.bin", "back.adi"}).status, 0);
  std::remove((dir / "out.adi").c_str());
  ASSERT_EQ(RunTarvune(dir, {"sample-cqww.bin", "out.adi", "--where", "band=20m"}).status, 0);
  EXPECT_EQ(RecordsOf(ReadFile(dir / "back.adi")), RecordsOf(ReadFile(dir / "out.adi")));
}

TEST(Fields, KeepOnlyTheListedFieldsInTheListsOrder) {
  TempDir dir;
  const std::vector<Fields> log = SmallLogbook();
  WriteFile(dir / "log.adi", AdifExport(log));
  RunResult r = RunTarvune(dir, {"log.adi", "out.adi", "--fields=mode,CALL,contest_id,band"});
  EXPECT_EQ(r.status, 0) << r.output;
  std::vector<Fields> expected;
  for (const Fields& f : log) {
    Fields kept;
    for (const char* name : {"MODE", "CALL", "CONTEST_ID", "BAND"})
      if (const Field* x = Find(f, name)) kept.push_back(*x);
    expected.push_back(kept);
  }
  EXPECT_EQ(RecordsOf(ReadFile(dir / "out.adi")), WrittenRecords(expected));
  // A log of the older formats: the fields its values give, in lower case
  // as the ADIF writer names them, the values the writer writes.
  CopySampleLog(dir);
  ASSERT_EQ(RunTarvune(dir, {"sample-cqww.bin", "all.adi"}).status, 0);
  r = RunTarvune(dir, {"sample-cqww.bin", "few.adi", "--fields=CALL,CQZ,time_on,BAND,FREQ"});
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string all = RecordsOf(ReadFile(dir / "all.adi"));
  const std::vector<std::string> calls = ValuesOf(all, "CALL"), zones = ValuesOf(all, "CQZ"),
                                 times = ValuesOf(all, "TIME_ON"), bands = ValuesOf(all, "BAND");
  std::vector<Fields> few;
  for (std::size_t i = 0; i < calls.size(); ++i)
    few.push_back({{"call", calls[i]}, {"cqz", zones[i]}, {"time_on", times[i]}, {"band", bands[i]}});
  EXPECT_EQ(RecordsOf(ReadFile(dir / "few.adi")), WrittenRecords(few));
}

TEST(Sort, ConversionAndMergeInTheKeysOrder) {
  TempDir dir;
  const std::vector<Fields> log = SmallLogbook();
  WriteFile(dir / "log.adi", AdifExport(log));
  struct Case {
    const char* sort;
    std::vector<std::string> calls;
  } cases[] = {
      {"--sort=CALL", {"DK0AB", "DL1ABC", "dl2xyz", "G3XYZ", "JA1ZZZ", "K1AB", "W1AW"}},
      {"--sort=band,freq", {"JA1ZZZ", "DL1ABC", "DK0AB", "W1AW", "dl2xyz", "K1AB", "G3XYZ"}},
      {"--sort=freq", {"G3XYZ", "K1AB", "DL1ABC", "DK0AB", "W1AW", "dl2xyz", "JA1ZZZ"}},
      {"--sort=contest_id,mode", {"JA1ZZZ", "W1AW", "K1AB", "dl2xyz", "DL1ABC", "G3XYZ", "DK0AB"}},
      {"--sort=QSO_DATE,TIME_ON", {"DL1ABC", "K1AB", "dl2xyz", "JA1ZZZ", "DK0AB", "W1AW", "G3XYZ"}},
  };
  for (const Case& c : cases) {
    std::remove((dir / "out.adi").c_str());
    RunResult r = RunTarvune(dir, {"log.adi", "out.adi", c.sort});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, kBanner + std::string("Conversion Complete!\n\rProcessed 7 QSO's\n\r")) << c.sort;
    EXPECT_EQ(ValuesOf(RecordsOf(ReadFile(dir / "out.adi")), "CALL"), c.calls) << c.sort;
  }
  // A merge sorts the merged records by their fields: the second log's
  // grid, which the first lacks, orders them.
  const int64_t t = tarvune::MakeUtc(2024, 1, 1, 12, 0, 0);
  std::vector<Fields> a, b;
  const char* grids[] = {"JO62", "FN42", "PM95"};
  for (int i = 0; i < 3; ++i) {
    const std::string call = std::string("DL") + std::to_string(i) + "X";
    a.push_back({{"CALL", call}, {"QSO_DATE", DateOf(t + i * 60)}, {"TIME_ON", TimeOf(t + i * 60)}, {"BAND", "20m"}, {"MODE", "CW"}});
    b.push_back({{"CALL", call}, {"QSO_DATE", DateOf(t + i * 60 + 30)}, {"TIME_ON", TimeOf(t + i * 60 + 30)},
                 {"BAND", "20m"}, {"MODE", "CW"}, {"GRIDSQUARE", grids[i]}});
  }
  WriteFile(dir / "a.adi", AdifExport(a));
  WriteFile(dir / "b.adi", AdifExport(b));
  const RunResult r = RunTarvune(dir, {"--merge", "a.adi", "b.adi", "m.adi", "--dedupe", "--sort=gridsquare"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(ValuesOf(RecordsOf(ReadFile(dir / "m.adi")), "GRIDSQUARE"), (std::vector<std::string>{"FN42", "JO62", "PM95"}));
}

// A log far from time order: every record waits for the output, most of
// them in the store's temporary file, and comes out in order.
TEST(Merge, ALogInNoOrderComesOutInTimeOrder) {
  TempDir dir;
  const int64_t t = tarvune::MakeUtc(2022, 1, 1, 0, 0, 0);
  std::vector<Fields> log;
  constexpr int kCount = 90000;
  for (int i = kCount - 1; i >= 0; --i) {
    const int64_t when = t + int64_t{i} * 97;
    log.push_back({{"CALL", ThreeExports::CallOf(i)}, {"QSO_DATE", DateOf(when)}, {"TIME_ON", TimeOf(when)},
                   {"BAND", "20m"}, {"MODE", "CW"}, {"COMMENT", std::string(120, static_cast<char>('a' + i % 26))}});
  }
  WriteFile(dir / "log.adi", AdifExport(log));
  const RunResult r = RunTarvune(dir, {"--merge", "log.adi", "out.adi"});
  EXPECT_EQ(r.status, 0) << r.output;
  std::reverse(log.begin(), log.end());
  EXPECT_EQ(RecordsOf(ReadFile(dir / "out.adi")), WrittenRecords(log));
}

// ------------------------------------------------------------ refusals

TEST(Merge, BadCommandLinesAreRefusedBeforeAnyFileIsMade) {
  TempDir dir;
  WriteFile(dir / "log.adi", AdifExport(SmallLogbook()));
  const std::string more = "\n\rFor a complete list of options type in 'dtarvune -h'\n\r";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"log.adi", "out.adi", "--where", "band="}, "--where: \"band=\" has no value"},
      {{"log.adi", "out.adi", "--where", "band~~20m"}, "--where: unknown operator in \"band~~20m\""},
      {{"log.adi", "out.adi", "--where=band>"}, "--where: \"band>\" has no value"},
      {{"log.adi", "out.adi", "--where", "call~(DL"}, "--where: bad regular expression in \"call~(DL\""},
      {{"log.adi", "out.adi", "--where", "band=20m and"},
       "--where: \"band=20m and\" has \"and\" without a condition on each side"},
      {{"log.adi", "out.adi", "--where"}, "--where: give the expression after it: --where \"band=20m and mode=CW\""},
      {{"log.adi", "out.adi", "--fields=CALL,,BAND"}, "--fields: \"CALL,,BAND\" has an empty name"},
      {{"log.adi", "out.adi", "--fields=CALL,QSO DATE"}, "--fields: \"QSO DATE\" is no field name"},
      {{"log.adi", "out.adi", "--fields="}, "--fields=: give the fields' names, e.g. --fields=CALL,QSO_DATE,BAND"},
      {{"log.adi", "out.adi", "--sort=TIME-ON"}, "--sort: \"TIME-ON\" is no field name"},
      {{"log.adi", "out.adi", "--dedupe"}, "--dedupe: only with --merge (dtarvune --merge IN... OUT)"},
      {{"log.adi", "out.adi", "--new-since=up.adi"}, "--new-since=up.adi: only with --merge (dtarvune --merge IN... OUT)"},
      {{"--merge", "log.adi", "out.adi", "--dedupe=30"}, "--dedupe=30: the window is a number and its unit: 90s, 2m, 1h"},
      {{"--merge", "log.adi", "out.adi", "--dedupe=2d"}, "--dedupe=2d: the window is a number and its unit: 90s, 2m, 1h"},
      {{"--merge", "log.adi", "out.adi", "--dedupe="}, "--dedupe=: give the window, e.g. --dedupe=2m (90s, 2m, 1h)"},
      {{"--merge", "log.adi", "out.adi", "--new-since="}, "--new-since=: give the log uploaded before: --new-since=FILE"},
      {{"--merge", "out.adi"},
       "--merge: give the logs and then the output: dtarvune --merge IN... OUT [--dedupe[=WINDOW]] [--new-since=FILE]"},
      {{"--merge", "log.adi", "out.adi", "--where", "mode=CW,"}, "--where: \"mode=CW,\" has an empty value in its list"},
      {{"--merge", "log.adi", "out.adi", "-x"}, "Unknown option \"-x\""},
  };
  for (const Case& c : cases) {
    const RunResult r = RunTarvune(dir, c.args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.output, kBanner + c.message + more) << c.message;
    EXPECT_FALSE(Exists(dir / "out.adi")) << c.message;
  }
}

// A merge that cannot read an input makes no output; an output that exists
// is never written over.
TEST(Merge, AnInputThatCannotBeReadLeavesNoOutput) {
  TempDir dir;
  WriteFile(dir / "log.adi", AdifExport(SmallLogbook()));
  RunResult r = RunTarvune(dir, {"--merge", "log.adi", "missing.adi", "out.adi", "--dedupe"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, kBanner + std::string("Error opening missing.adi\n\rmissing.adi: no such file\n\r"));
  EXPECT_FALSE(Exists(dir / "out.adi"));
  WriteFile(dir / "out.adi", "keep me");
  r = RunTarvune(dir, {"--merge", "log.adi", "out.adi"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, kBanner + std::string("Output file could not be opened\n\rout.adi: the file exists already: give "
                                            "another name or remove it\n\r"));
  EXPECT_EQ(ReadFile(dir / "out.adi"), "keep me");
}
