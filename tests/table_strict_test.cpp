// The SD file and the dBase table at and past the limits of their columns:
// ADIF logs of values that fit and values that do not, converted by the
// built program. Every field of every QSO is in the output as it was read,
// or its name is in the loss line; a QSO the output cannot hold without
// changing its call or date is refused (counted as skipped). The dBase
// tables are read back with dbfread, the SD files by their columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "adif_log_builder.h"
#include "dbf_check.h"
#include "formats/table/db_file.h"
#include "formats/table/sdf_file.h"
#include "logfile/calendar.h"
#include "logfile/text.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace testutil;

namespace {

using Fields = AdifFields;                // one QSO, in ADIF order
using Counts = std::map<std::string, int>;  // field name -> QSOs

// A QSO on 20 m CW with W1AW on 2023-11-11 at 12:00, with more fields (or
// others in place of those).
Fields Qso(const Fields& more, const std::string& call = "W1AW", const std::string& date = "20231111") {
  return AdifQso(more, call, date);
}

// The loss line of a run ("Not written to X: A 1, B 2; changed to fit: C 1"),
// split into its two lists.
struct Loss {
  Counts notWritten, changed;
  bool Names(const std::string& field) const { return notWritten.count(field) || changed.count(field); }
  // Both lists as one: a value the column cannot hold is named by the
  // writer (not written) where the reader took it as valid, and by the loss
  // report's check of the field (changed to fit) where the reader found it
  // invalid; either way it is named once.
  Counts All() const {
    Counts all = notWritten;
    for (const auto& [name, count] : changed) all[name] += count;
    return all;
  }
};

Counts CountList(const std::string& list) {
  Counts c;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(", ", at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    const std::size_t blank = item.rfind(' ');
    c[item.substr(0, blank)] = std::atoi(item.c_str() + blank + 1);
    at = end + 2;
  }
  return c;
}

Loss LossOf(const std::string& output) {
  Loss loss;
  const std::size_t start = output.find("Not written to ");
  const std::size_t changedOnly = output.find("Changed to fit ");
  if (start == std::string::npos && changedOnly == std::string::npos) return loss;
  const std::size_t from = start != std::string::npos ? start : changedOnly;
  std::string line = output.substr(from, output.find('\n', from) - from);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(line.find(": ") + 2);
  std::string changed;
  if (start == std::string::npos) {
    changed = line;
    line.clear();
  } else if (const std::size_t semi = line.find("; changed to fit: "); semi != std::string::npos) {
    changed = line.substr(semi + 18);
    line = line.substr(0, semi);
  }
  loss.notWritten = CountList(line);
  loss.changed = CountList(changed);
  return loss;
}

// How a field's value is compared with what the output holds for it.
enum class Kind { kText, kNumber, kDate, kTime, kBand };

bool Same(Kind kind, const std::string& in, const std::string& out) {
  switch (kind) {
    case Kind::kText: return in == out;
    case Kind::kNumber:
      return !in.empty() && !out.empty() && in.find_first_not_of("0123456789") == std::string::npos &&
             std::strtoll(in.c_str(), nullptr, 10) == std::strtoll(out.c_str(), nullptr, 10);
    case Kind::kDate: return in == out;
    case Kind::kTime: return in == out || in + "00" == out;
    case Kind::kBand: return tarvune::EqualsNoCase(in, out);
  }
  return false;
}

// One output QSO: the ADIF names its columns answer for, with the value
// each holds as text and how it compares.
using Held = std::map<std::string, std::pair<std::string, Kind>>;

// Every field of every QSO written is held equal or named in the loss line;
// the QSOs of the calls refused are not written.
void ExpectEqualOrNamed(const std::vector<Fields>& records, const std::vector<std::string>& refused,
                        const std::vector<Held>& written, const Loss& loss) {
  std::size_t out = 0;
  for (const Fields& r : records) {
    const std::string& call = r.front().second;
    if (std::find(refused.begin(), refused.end(), call) != refused.end()) continue;
    ASSERT_LT(out, written.size()) << call << " is not written";
    const Held& held = written[out++];
    for (const auto& [name, value] : r) {
      if (loss.Names(name)) continue;
      const auto at = held.find(name);
      if (at == held.end()) {
        ADD_FAILURE() << call << ": " << name << " \"" << value << "\" has no column and is not named";
        continue;
      }
      EXPECT_TRUE(Same(at->second.second, value, at->second.first))
          << call << ": " << name << " \"" << value << "\" is held as \"" << at->second.first << "\", unnamed";
    }
  }
  EXPECT_EQ(out, written.size()) << "more QSOs written than given";
}

std::string Trimmed(std::string s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

// The SD file's QSOs by their columns, for the contests below: call, date
// (two-digit year), time, band code, mode digit, received report, and the
// contest's part (the words after the "-n" comment of commentSize
// characters, the zone, grid and member number columns).
std::vector<Held> ReadSd(const std::string& bytes, const std::string& contest, std::size_t commentSize = 0) {
  static const std::map<std::string, std::string> kBands{{"16", "160m"}, {"80", "80m"}, {"40", "40m"},
                                                         {"20", "20m"},  {"15", "15m"}, {"10", "10m"}};
  static const std::map<char, std::string> kModes{{'1', "CW"}, {'3', "SSB"}, {'2', "RTTY"}};
  std::vector<Held> records;
  for (std::size_t at = 0; at + 129 <= bytes.size(); at += 129) {
    const std::string r = bytes.substr(at, 129);
    EXPECT_EQ(r.substr(127), "\r\n");
    Held h;
    h["CALL"] = {Trimmed(r.substr(0, 15)), Kind::kText};
    const int year = static_cast<int>(tarvune::FullYear(std::atoi(r.substr(21, 2).c_str())));
    h["QSO_DATE"] = {std::to_string(year) + r.substr(23, 4), Kind::kDate};
    h["TIME_ON"] = {r.substr(27, 4), Kind::kTime};
    h["BAND"] = {kBands.count(r.substr(17, 2)) ? kBands.at(r.substr(17, 2)) : "?", Kind::kBand};
    h["MODE"] = {kModes.count(r[19]) ? kModes.at(r[19]) : "?", Kind::kText};
    h["RST_RCVD"] = {Trimmed(r.substr(31, 3)), Kind::kText};
    const std::vector<std::string> w = Words(r.substr(38 + commentSize, 30 - commentSize));
    auto word = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    if (contest == "CQWW") h["CQZ"] = {r.substr(15, 2), Kind::kNumber};
    if (contest == "SS") {
      std::string serial = word(0);
      if (!serial.empty() && !std::isdigit(static_cast<unsigned char>(serial.back()))) {
        h["PRECEDENCE"] = {serial.substr(serial.size() - 1), Kind::kText};
        serial.pop_back();
      }
      h["SRX"] = {serial, Kind::kNumber};
      h["CHECK"] = {word(1), Kind::kNumber};
      h["ARRL_SECT"] = {word(2), Kind::kText};
    }
    if (contest == "IARU") {
      const bool zone = std::isdigit(static_cast<unsigned char>(word(0)[0]));
      h[zone ? "ITUZ" : "SRX_STRING"] = {word(0), zone ? Kind::kNumber : Kind::kText};
    }
    if (contest == "GRIDLOC") {
      h["NAME"] = {word(0), Kind::kText};
      h["GRIDSQUARE"] = {Trimmed(r.substr(91, 4)), Kind::kText};
    }
    if (contest == "1010") {
      h["NAME"] = {word(0), Kind::kText};
      h["STATE"] = {word(1), Kind::kText};
      h["TEN_TEN"] = {Trimmed(r.substr(121, 6)), Kind::kNumber};
    }
    if (contest == "DXPED") h["QTH"] = {word(0), Kind::kText};
    records.push_back(h);
  }
  return records;
}

// The dBase table's QSOs as dbfread gives them, by the ADIF names of the
// columns (numbers as dbfread prints them, "-" for none).
std::vector<Held> ReadDbf(const DbfTable& t, const std::map<std::string, std::pair<std::string, Kind>>& columns) {
  std::vector<Held> records;
  for (std::size_t i = 0; i < t.records.size(); ++i) {
    Held h;
    std::string date = t.Value(i, "qso_date");
    std::erase(date, '-');
    h["CALL"] = {t.Value(i, "call"), Kind::kText};
    h["QSO_DATE"] = {date, Kind::kDate};
    h["TIME_ON"] = {t.Value(i, "time_on").substr(0, 6), Kind::kTime};
    h["BAND"] = {t.Value(i, "band"), Kind::kBand};
    h["MODE"] = {t.Value(i, "mode"), Kind::kText};
    for (const auto& [adif, column] : columns) h[adif] = {Trimmed(t.Value(i, column.first)), column.second};
    records.push_back(h);
  }
  return records;
}

struct LimitCase {
  const char* what;
  std::string contest;  // the -c code
  std::vector<Fields> records;
  std::string comment;  // the "-n" text, or none
  // The dBase columns beyond call, date, time, band and mode.
  std::map<std::string, std::pair<std::string, Kind>> dbColumns;
  std::vector<std::string> sdRefused, dbRefused;  // calls
  Loss sdLoss, dbLoss;
};

const std::string kCall15 = "VP2V/W1ABCD/QRP";
const std::string kCall16 = "VP2V/W1ABCDE/QRP";
const std::string kCall17 = "VP2V/W1ABCDEF/QRP";

std::vector<LimitCase> LimitCases() {
  const std::pair<std::string, Kind> rcvd{"rst_rcvd", Kind::kText};
  return {
      {"CQ WW: a call of 15, 16 and 17 characters, zones and reports at and past two and three digits, the last "
       "year of two digits and the first after it, seconds",
       "CQWW",
       {Qso({{"RST_RCVD", "599"}, {"RST_SENT", "599"}, {"CQZ", "05"}}),
        Qso({{"RST_RCVD", "579"}, {"CQZ", "40"}}, kCall15, "20691231"),
        Qso({{"RST_RCVD", "5999"}, {"CQZ", "100"}}, "K1ABC"),
        Qso({{"CQZ", "14"}}, kCall16),
        Qso({{"CQZ", "14"}}, kCall17),
        Qso({{"CQZ", "14"}}, "DL1AB", "20700101"),
        Qso({{"TIME_ON", "120030"}, {"CQZ", "14"}}, "G3XYZ")},
       "",
       {{"RST_RCVD", rcvd}, {"RST_SENT", {"rst_sent", Kind::kText}}, {"CQZ", {"cqz", Kind::kNumber}}},
       {kCall16, kCall17, "DL1AB"},
       {kCall17},
       // The SD record has no sent report: the usual one stands there.
       {{{"RST_SENT", 1}, {"RST_RCVD", 1}, {"CQZ", 1}}, {{"TIME_ON", 1}}},
       {{{"RST_RCVD", 1}, {"CQZ", 1}}, {}}},
      {"Sweepstakes: serials of 4, 5 and 9 digits, checks and sections", "SS",
       {Qso({{"SRX", "9999"}, {"PRECEDENCE", "A"}, {"CHECK", "72"}, {"ARRL_SECT", "EMA"}}),
        Qso({{"SRX", "10000"}, {"PRECEDENCE", "B"}, {"CHECK", "99"}, {"ARRL_SECT", "ORG"}}, "K1ABC"),
        Qso({{"SRX", "123456789"}, {"PRECEDENCE", "U"}, {"CHECK", "05"}, {"ARRL_SECT", "WWA"}}, "N7XX")},
       "",
       {{"SRX", {"SERIAL", Kind::kNumber}}, {"PRECEDENCE", {"PREC", Kind::kText}}, {"CHECK", {"CHECK", Kind::kNumber}},
        {"ARRL_SECT", {"SECTION", Kind::kText}}},
       {},
       {},
       {},
       {{{"SRX", 2}}, {}}},
      {"Sweepstakes with a comment of 19 characters: words past column 67 are left out whole and named", "SS",
       {Qso({{"SRX", "12"}, {"PRECEDENCE", "A"}, {"CHECK", "72"}, {"ARRL_SECT", "EMA"}}),
        Qso({{"SRX", "123456789"}, {"PRECEDENCE", "U"}, {"CHECK", "05"}, {"ARRL_SECT", "WWA"}}, "N7XX")},
       "ABCDEFGHIJKLMNOPQRS",
       {{"SRX", {"SERIAL", Kind::kNumber}}, {"PRECEDENCE", {"PREC", Kind::kText}}, {"CHECK", {"CHECK", Kind::kNumber}},
        {"ARRL_SECT", {"SECTION", Kind::kText}}},
       {},
       {},
       // " 12A 72 EMA" fits the 11 columns after the comment; of the
       // second, " 123456789U" does and the check and section do not.
       {{{"CHECK", 1}, {"ARRL_SECT", 1}}, {}},
       {{{"SRX", 1}}, {}}},
      {"IARU: the zone or the society, never a comment; a society wider than the HQ field", "IARU",
       {Qso({{"RST_RCVD", "599"}, {"COMMENT", "nice chat"}}),
        Qso({{"RST_RCVD", "599"}, {"ITUZ", "28"}, {"COMMENT", "DARC"}}, "DL1AB"),
        Qso({{"RST_RCVD", "599"}, {"SRX_STRING", "DARC"}}, "DA0HQ"),
        Qso({{"RST_RCVD", "599"}, {"ITUZ", "28"}, {"SRX_STRING", "OEVSV"}}, "OE1AB"),
        Qso({{"RST_RCVD", "599"}, {"SRX_STRING", "ABCDEFG"}}, "K1HQ")},
       "",
       {{"RST_RCVD", rcvd}, {"ITUZ", {"ituz", Kind::kNumber}}, {"SRX_STRING", {"HQ_STATION", Kind::kText}}},
       {},
       {},
       {{{"COMMENT", 2}, {"SRX_STRING", 1}}, {}},
       {{{"COMMENT", 2}, {"SRX_STRING", 1}}, {}}},
      {"Grid Loc: names of 10 and 11 characters, grids of 4, 6 and 8", "GRIDLOC",
       {Qso({{"NAME", "ABCDEFGHIJ"}, {"GRIDSQUARE", "FN31"}}),
        Qso({{"NAME", "ABCDEFGHIJK"}, {"GRIDSQUARE", "FN42"}}, "K1ABC"),
        Qso({{"NAME", "ANN"}, {"GRIDSQUARE", "FN31PR"}}, "N1XX"),
        Qso({{"NAME", "BOB"}, {"GRIDSQUARE", "FN31PR77"}}, "W2XX")},
       "",
       {{"NAME", {"name", Kind::kText}}, {"GRIDSQUARE", {"gridsquare", Kind::kText}}},
       {},
       {},
       {{}, {{"GRIDSQUARE", 2}}},
       {{{"NAME", 1}}, {{"GRIDSQUARE", 2}}}},
      {"Ten Ten: member numbers of 5, 6 and 7 digits", "1010",
       {Qso({{"NAME", "BOB"}, {"TEN_TEN", "99999"}, {"STATE", "MA"}}),
        Qso({{"NAME", "ANN"}, {"TEN_TEN", "999999"}, {"STATE", "CT"}}, "K1ABC"),
        Qso({{"NAME", "SUE"}, {"TEN_TEN", "1234567"}, {"STATE", "NH"}}, "N1XX")},
       "",
       {{"NAME", {"name", Kind::kText}}, {"TEN_TEN", {"10-X", Kind::kNumber}}, {"STATE", {"QTH", Kind::kText}}},
       {},
       {},
       {{{"TEN_TEN", 1}}, {}},
       {{{"TEN_TEN", 2}}, {}}},
      {"DXpedition: the name has no place; the dBase zone field takes digits only", "DXPED",
       {Qso({{"RST_RCVD", "599"}, {"NAME", "JOE"}, {"QTH", "PARIS"}}),
        Qso({{"RST_RCVD", "579"}, {"QTH", "14"}}, "K1ABC")},
       "",
       {{"RST_RCVD", rcvd}, {"QTH", {"cqz", Kind::kNumber}}},
       {},
       {},
       {{{"NAME", 1}}, {}},
       {{{"NAME", 1}, {"QTH", 1}}, {}}},
  };
}

TEST(TableStrict, ValuesAtAndPastTheirColumnsAreEqualOrNamed) {
  DbfreadAvailableOrSkip();
  for (const LimitCase& c : LimitCases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "in.adi", AdifLog(c.records));
    std::vector<std::string> options{"-c" + c.contest};
    if (!c.comment.empty()) options.insert(options.end(), {"-n", "\"" + c.comment + "\""});

    std::vector<std::string> args{"in.adi", "out.sdf"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult sd = RunTarvune(dir, args);
    const std::string skippedSd = "Skipped " + std::to_string(c.sdRefused.size()) + " QSO's";
    EXPECT_EQ(sd.status, c.sdRefused.empty() ? 0 : 2) << sd.output;
    if (!c.sdRefused.empty()) {
      EXPECT_NE(sd.output.find(skippedSd), std::string::npos) << sd.output;
    }
    const Loss sdLoss = LossOf(sd.output);
    EXPECT_EQ(sdLoss.All(), c.sdLoss.All()) << sd.output;
    ExpectEqualOrNamed(c.records, c.sdRefused, ReadSd(ReadFile(dir / "out.sdf"), c.contest, c.comment.size()), sdLoss);

    args[1] = "out.dbf";
    RunResult db = RunTarvune(dir, args);
    EXPECT_EQ(db.status, c.dbRefused.empty() ? 0 : 2) << db.output;
    const Loss dbLoss = LossOf(db.output);
    EXPECT_EQ(dbLoss.All(), c.dbLoss.All()) << db.output;
    const DbfTable t = DbfRead(dir / "out.dbf");
    ASSERT_TRUE(t.ran) << t.error;
    ExpectEqualOrNamed(c.records, c.dbRefused, ReadDbf(t, c.dbColumns), dbLoss);
  }
}

// ---- Records written straight through the format classes ---------------------

// A QSO with W1AW on 20 m CW on 2023-11-11 at 12:00, as a reader without
// fields gives it.
tarvune::QsoRecord Record() {
  tarvune::QsoRecord q;
  q.Clear();
  q.SetCallText("W1AW");
  q.band = 5;
  q.mode = tarvune::kCW;
  q.timeOn = static_cast<uint32_t>(tarvune::MakeUtc(2023, 11, 11, 12, 0, 0));
  return q;
}

struct Written {
  int result = 0;
  std::string bytes;  // the SD file; the dBase table's file
  std::string lost;   // the loss line
};

template <class Format>
Written WriteOne(tarvune::ContestId contest, const tarvune::QsoRecord& q, const char* output,
                 const char* options = "") {
  TempDir dir;
  WriteFile(dir / "stsec.dat", std::string(kAreaFixture));
  InDirectory here(dir.path());
  Written w;
  {
    Format out;
    EXPECT_EQ(out.Open(output, tarvune::kOutputMode), 1);
    out.ParseOptions(options);
    tarvune::LogHeader h{};
    h.contest = contest;
    EXPECT_EQ(out.WriteHeader(h), 1);
    w.result = out.WriteQso(q);
    out.Close();
    w.lost = out.fieldReport.Line(output);
  }
  w.bytes = ReadFile(dir / output);
  return w;
}

Written WriteSd(tarvune::ContestId contest, const tarvune::QsoRecord& q) {
  return WriteOne<tarvune::SdfFile>(contest, q, "SD");
}

// The dBase table of one QSO as dbfread reads it: the value of each field.
struct DbRead {
  Written written;
  DbfTable table;
  std::string Value(const std::string& field) const { return table.Value(0, field); }
};

DbRead WriteDb(tarvune::ContestId contest, const tarvune::QsoRecord& q, const char* options = "") {
  DbRead r;
  TempDir dir;
  r.written = WriteOne<tarvune::DbFile>(contest, q, "dBase", options);
  WriteFile(dir / "t.dbf", r.written.bytes);
  r.table = DbfRead(dir / "t.dbf");
  return r;
}

// Values the reader found invalid hold their none: each writer writes none
// (never a number made from it) and names the field, once. A record with
// fields has the invalid text in its field: where the loss report's check
// compares the field with the typed value, that check names it (as
// changed), and the writer does not name it again.
TEST(TableStrict, InvalidValuesAreWrittenAsNoneAndNamed) {
  DbfreadAvailableOrSkip();
  struct Case {
    const char* what;
    tarvune::ContestId contest;
    void (*fill)(tarvune::QsoRecord&);
    int sdAt;
    std::string sdColumns;
    std::string sdLost;
    std::string dbField;
    std::string dbValue;
    std::string dbLost;
  };
  using namespace tarvune;
  const Case cases[] = {
      {"a CQ zone", kCQWW, [](QsoRecord& q) { q.MarkInvalid(kValueCqZone); }, 15, "00", "Not written to SD: CQZ 1",
       "cqz", "-", "Not written to dBase: CQZ 1"},
      {"a CQ zone with its field", kCQWW,
       [](QsoRecord& q) {
         q.MarkInvalid(kValueCqZone);
         q.fields.Add("CQZ", "3O");
       },
       15, "00", "Not written to SD: CQZ 1", "cqz", "-", "Not written to dBase: CQZ 1"},
      {"a received report", kCQWW,
       [](QsoRecord& q) {
         q.rstSent = 599;
         q.MarkInvalid(kValueReport);
       },
       31, "   ", "Not written to SD: RST_RCVD 1", "rst_rcvd", "", "Not written to dBase: RST_RCVD 1"},
      {"a report with its field: the usual sent report does not stand in for the one given", kCQWW,
       [](QsoRecord& q) {
         q.rstRcvd = 579;
         q.MarkInvalid(kValueReport);
         q.fields.Add("RST_RCVD", "579");
         q.fields.Add("RST_SENT", "5x9");
       },
       31, "579", "Not written to SD: RST_SENT 1", "rst_sent", "", "Not written to dBase: RST_SENT 1"},
      {"a serial", kSS,
       [](QsoRecord& q) {
         q.precedence = 'A';
         q.check = 72;
         q.SetSection("EMA");
         q.MarkInvalid(kValueSerial);
       },
       38, " 0A 72 EMA", "Not written to SD: SRX 1", "SERIAL", "-", "Not written to dBase: SRX 1"},
      {"a member number", k1010, [](QsoRecord& q) { q.MarkInvalid(kValueNumber); }, 121, "      ",
       "Not written to SD: TEN_TEN 1", "10-X", "-", "Not written to dBase: TEN_TEN 1"},
      {"an ITU zone", kIARU, [](QsoRecord& q) { q.MarkInvalid(kValueItuZone); }, 38, "  ",
       "Not written to SD: ITUZ 1", "ituz", "-", "Not written to dBase: ITUZ 1"},
      {"a grid", kVHFQSO, [](QsoRecord& q) { q.MarkInvalid(kValueGrid); }, 91, "    ",
       "Not written to SD: GRIDSQUARE 1", "gridsquare", "", "Not written to dBase: GRIDSQUARE 1"},
      {"a name with its field", kGRIDLOC,
       [](QsoRecord& q) {
         q.MarkInvalid(kValueName);
         q.fields.Add("NAME", "   ");
       },
       38, "  ", "Not written to SD: NAME 1", "name", "", "Not written to dBase: NAME 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QsoRecord q = Record();
    c.fill(q);
    const Written sd = WriteSd(c.contest, q);
    ASSERT_EQ(sd.bytes.size(), 129u);
    EXPECT_EQ(sd.bytes.substr(static_cast<std::size_t>(c.sdAt), c.sdColumns.size()), c.sdColumns);
    EXPECT_EQ(sd.lost, c.sdLost);
    const DbRead db = WriteDb(c.contest, q);
    ASSERT_TRUE(db.table.ran) << db.table.error;
    EXPECT_EQ(db.Value(c.dbField), c.dbValue);
    EXPECT_EQ(db.written.lost, c.dbLost);
  }
}

// Every number field of the table is a limit: a value wider than its field
// leaves it blank (dBase's none; never "**") and is named, as is a band
// that has no length in metres for -bNumeric. A frequency of 100 GHz and
// more keeps two decimals: a third one is named.
TEST(TableStrict, DbaseFieldsWiderThanTheirValuesAreNoneAndNamed) {
  DbfreadAvailableOrSkip();
  struct Case {
    const char* what;
    tarvune::ContestId contest;
    const char* options;
    void (*fill)(tarvune::QsoRecord&);
    std::string field;
    std::string value;
    std::string lost;
  };
  using namespace tarvune;
  const Case cases[] = {
      {"a sent report of four digits", kCQWW, "", [](QsoRecord& q) { q.rstSent = 5999; }, "rst_sent", "",
       "Not written to dBase: RST_SENT 1"},
      {"a received report of three places", kCQWW, "", [](QsoRecord& q) { q.rstRcvd = -50; }, "rst_rcvd", "-50", ""},
      {"a received report of four places", kCQWW, "", [](QsoRecord& q) { q.rstRcvd = -100; }, "rst_rcvd", "",
       "Not written to dBase: RST_RCVD 1"},
      {"a check of two digits", kSS, "", [](QsoRecord& q) { q.check = 0; }, "CHECK", "0", ""},
      {"a check of three digits", kSS, "", [](QsoRecord& q) { q.check = 100; }, "CHECK", "-",
       "Not written to dBase: CHECK 1"},
      // A check of 32 (the byte of a blank) is a check; a cleared record
      // holds none, with fields or without.
      {"a check of 32 from an older log", kSS, "", [](QsoRecord& q) { q.check = 32; }, "CHECK", "32", ""},
      {"no check in an older log", kSS, "", [](QsoRecord&) {}, "CHECK", "-", ""},
      {"no check in a record with fields", kSS, "", [](QsoRecord& q) { q.fields.Add("CALL", "W1AW"); }, "CHECK", "-",
       ""},
      {"99 transmitters", kFD, "", [](QsoRecord& q) { q.precedence = 99; }, "TX_COUNT", "99", ""},
      {"100 transmitters", kFD, "", [](QsoRecord& q) { q.precedence = 100; }, "TX_COUNT", "-",
       "Not written to dBase: CLASS 1"},
      {"a serial of five digits in WPX", kWPX, "", [](QsoRecord& q) { q.serialRcvd = 99999; }, "SERIAL", "99999", ""},
      {"a serial of six digits in WPX", kWPX, "", [](QsoRecord& q) { q.serialRcvd = 100000; }, "SERIAL", "-",
       "Not written to dBase: SRX 1"},
      {"an ARCI number of six digits", kARCI, "", [](QsoRecord& q) { q.arciNumber = 123456; }, "PWR_MEM", "-",
       "Not written to dBase: ARCI_NUM 1"},
      {"an age", kAA, "", [](QsoRecord& q) { q.age = 42; }, "AGE", "42", ""},
      {"an age as the exchange", kAA, "", [](QsoRecord& q) { q.SetExchange("07"); }, "AGE", "7", ""},
      {"an exchange that is no age", kAA, "", [](QsoRecord& q) { q.SetExchange("OM"); }, "AGE", "-",
       "Not written to dBase: AGE 1"},
      {"a SAC serial", kSAC, "", [](QsoRecord& q) { q.serialRcvd = 12; }, "SERIAL", "12", ""},
      {"an exchange wider than its field", kARRLDX, "", [](QsoRecord& q) { q.SetExchange("1500WATTS"); }, "rx_pwr",
       "", "Not written to dBase: RX_PWR 1"},
      {"a satellite QSO in metres", kCQWW, "-bNumeric ", [](QsoRecord& q) { q.band = 27; }, "band", "-",
       "Not written to dBase: BAND 1"},
      {"160 m in metres", kCQWW, "-bNumeric ", [](QsoRecord& q) { q.band = 1; }, "band", "160.0", ""},
      {"a frequency to the kHz", kCQWW, "-freq ", [](QsoRecord& q) { q.frequency = 140255; }, "freq", "14.025",
       "Changed to fit dBase: FREQ 1"},
      {"no frequency", kCQWW, "-freq ", [](QsoRecord&) {}, "freq", "-", ""},
      {"241 GHz to the kHz", kCQWW, "-freq ",
       [](QsoRecord& q) {
         q.band = 26;
         q.frequency = 2410001230u;
       },
       "freq", "241000.12", "Changed to fit dBase: FREQ 1"},
      {"an IARU zone in the exchange alone is the zone, not a society", kIARU, "",
       [](QsoRecord& q) { q.SetExchange("12"); }, "ituz", "12", ""},
      {"... and leaves the HQ field empty", kIARU, "", [](QsoRecord& q) { q.SetExchange("12"); }, "HQ_STATION", "",
       ""},
      {"digits that are no ITU zone are named", kIARU, "", [](QsoRecord& q) { q.SetExchange("91"); }, "ituz", "-",
       "Not written to dBase: SRX_STRING 1"},
      {"a call of 16 characters", kCQWW, "", [](QsoRecord& q) { q.SetCallText("VP2V/W1ABCDE/QRP"); }, "call",
       "VP2V/W1ABCDE/QRP", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QsoRecord q = Record();
    c.fill(q);
    const DbRead db = WriteDb(c.contest, q, c.options);
    ASSERT_TRUE(db.table.ran) << db.table.error;
    EXPECT_EQ(db.Value(c.field), c.value);
    EXPECT_EQ(db.written.lost, c.lost);
    EXPECT_EQ(db.written.bytes.find('*'), std::string::npos);
  }
  // A call wider than its field is refused: cut, it would be another.
  QsoRecord q = Record();
  q.SetCallText("VP2V/W1ABCDEF/QRP");
  EXPECT_EQ(WriteOne<DbFile>(kCQWW, q, "dBase").result, 0);
}

// Serial 12, precedence A and section EMA, no check.
void SweepstakesExchange(tarvune::QsoRecord& q) {
  q.serialRcvd = 12;
  q.precedence = 'A';
  q.SetSection("EMA");
}

// The SD record's narrow columns: the zone (two digits, 00 for none), the
// member number (six), the IOTA reference (through column 90), the date
// (two digits of the year: 1970 to 2069); the exchange of WAE, SAC and AA,
// a Sweepstakes check, and words past the exchange text's 30 columns.
TEST(TableStrict, SdColumnsAtAndPastTheirWidths) {
  struct Case {
    const char* what;
    tarvune::ContestId contest;
    void (*fill)(tarvune::QsoRecord&);
    int result;
    int at;
    std::string columns;
    std::string lost;
  };
  using namespace tarvune;
  const Case cases[] = {
      {"zone 99", kCQWW, [](QsoRecord& q) { q.cqZone = 99; }, 1, 15, "99", ""},
      {"zone 100", kCQWW, [](QsoRecord& q) { q.cqZone = 100; }, 1, 15, "00", "Not written to SD: CQZ 1"},
      {"a member number of six digits", k1010, [](QsoRecord& q) { q.tenTenNumber = 999999; }, 1, 121, "999999", ""},
      {"a member number of seven digits", k1010, [](QsoRecord& q) { q.tenTenNumber = 1000000; }, 1, 121, "      ",
       "Not written to SD: TEN_TEN 1"},
      {"a negative member number", k1010, [](QsoRecord& q) { q.tenTenNumber = -5; }, 1, 121, "      ",
       "Not written to SD: TEN_TEN 1"},
      {"an IOTA reference of seven characters", kIOTA, [](QsoRecord& q) { q.SetExchange("EU-0051"); }, 1, 84,
       "EU-0051 ", ""},
      {"a longer one stays in the exchange text alone", kIOTA, [](QsoRecord& q) { q.SetExchange("EU-00512"); }, 1, 84,
       "     B1 ", ""},
      {"a WAE serial", kWAE, [](QsoRecord& q) { q.serialRcvd = 17; }, 1, 38, " 17 ", ""},
      {"an AA age", kAA, [](QsoRecord& q) { q.age = 42; }, 1, 38, " 42 ", ""},
      {"the last day of 2069", kCQWW,
       [](QsoRecord& q) { q.timeOn = static_cast<uint32_t>(MakeUtc(2069, 12, 31, 23, 59, 0)); }, 1, 21, "6912312359",
       ""},
      {"the first day of 2070", kCQWW,
       [](QsoRecord& q) { q.timeOn = static_cast<uint32_t>(MakeUtc(2070, 1, 1, 0, 0, 0)); }, 0, 0, "", ""},
      {"an IARU zone as the older logs give it, in the exchange too", kIARU,
       [](QsoRecord& q) {
         q.ituZone = 3;
         q.SetExchange("03");
       },
       1, 38, " 03 ", ""},
      {"an IARU zone in the exchange alone", kIARU, [](QsoRecord& q) { q.SetExchange("12"); }, 1, 38, " 12 ", ""},
      {"a zone and a society: the society is named", kIARU,
       [](QsoRecord& q) {
         q.ituZone = 8;
         q.SetExchange("ARRL");
       },
       1, 38, " 8 ", "Not written to SD: SRX_STRING 1"},
      // A check of 32 (the byte of a blank) is a check; none is "-", so that
      // the section stays the third word.
      {"a check of 32 from an older log", kSS,
       [](QsoRecord& q) {
         SweepstakesExchange(q);
         q.check = 32;
       },
       1, 38, " 12A 32 EMA ", ""},
      {"no check in a record with fields", kSS,
       [](QsoRecord& q) {
         SweepstakesExchange(q);
         q.fields.Add("CALL", "W1AW");
       },
       1, 38, " 12A - EMA ", ""},
      {"exchange words past column 67", kSPRINT,
       [](QsoRecord& q) {
         q.serialRcvd = 12;
         q.SetName("ABCDEFGHIJKLMNO");
         q.SetExchange("ABCDEFGHIJKLMNOP");
       },
       1, 38, " 12 ABCDEFGHIJKLMNO           ", "Not written to SD: STATE 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QsoRecord q = Record();
    c.fill(q);
    const Written sd = WriteSd(c.contest, q);
    EXPECT_EQ(sd.result, c.result);
    EXPECT_EQ(sd.lost, c.lost);
    if (c.result == 0) {
      EXPECT_EQ(sd.bytes, "");
      continue;
    }
    ASSERT_EQ(sd.bytes.size(), 129u);
    EXPECT_EQ(sd.bytes.substr(static_cast<std::size_t>(c.at), c.columns.size()), c.columns);
  }
}

}  // namespace
