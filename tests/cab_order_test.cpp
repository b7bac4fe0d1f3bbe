// The Cabrillo reader's order numbers: records whose fields have the same
// names in the same places share one number, and records whose names
// differ (a column left empty, a transmitter column, an X-QSO line, a mode
// with a submode, a word that is no number) never do, also once the reader
// has met more orders of names than it keeps. And a line gives the same
// record whatever line came before it (the reader takes what repeats the
// line before from what that line gave).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/cabrillo/cab_reader.h"
#include "test_util.h"

using namespace tarvune;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

struct Read {
  std::string names;  // the record's field names, in order
  uint64_t order;
};

std::vector<Read> ReadOrders(const std::string& path) {
  std::vector<Read> out;
  CabReader reader;
  if (!reader.Open(path.c_str(), kInputMode)) return out;
  auto q = std::make_unique<QsoRecord>();
  while (reader.ReadQso(*q)) {
    Read r{"", q->fields.Order()};
    for (const FieldList::Field f : q->fields) r.names += std::string(f.name) + " ";
    out.push_back(r);
  }
  EXPECT_TRUE(reader.AtEnd());
  reader.Close();
  return out;
}

std::string Log(const std::string& contest, const std::vector<std::string>& lines, const std::string& end) {
  std::string s = "START-OF-LOG: 3.0" + end + "CALLSIGN: K1ABC" + end;
  if (!contest.empty()) s += "CONTEST: " + contest + end;
  for (const std::string& l : lines) s += l + end;
  return s + "END-OF-LOG:" + end;
}

// Every pair of records: the same number exactly when the same names
// (namesDecide false: only that a shared number means the same names).
void CheckOrders(const std::vector<Read>& r, bool namesDecide) {
  for (std::size_t i = 0; i < r.size(); ++i) {
    EXPECT_NE(r[i].order, 0u) << i;
    for (std::size_t j = 0; j < i; ++j) {
      if (r[i].order == r[j].order) {
        EXPECT_EQ(r[i].names, r[j].names) << j << " and " << i;
      } else if (namesDecide) {
        EXPECT_NE(r[i].names, r[j].names) << j << " and " << i;
      }
    }
  }
}

}  // namespace

TEST(CabOrder, SameNamesSameNumberOtherNamesAnother) {
  const std::vector<std::string> cqww = {
      "QSO: 14025 CW 2024-11-30 0001 K1ABC 599 05 W1AW 599 05",
      "QSO:  7000 CW 2024-11-30 0002 K1ABC         599 05     DL1AAA        599 14",  // other values and spacing
      "QSO:\t7000\tCW\t2024-11-30\t203\tK1ABC\t599\t05\tJA1XX\t599\t25",              // tabs, a three-digit time
      "QSO: 7000 CW 2024-11-30 0004 K1ABC 599 05 W1AW 599 ???",                       // no received zone
      "QSO: 7000 CW 2024-11-30 0005 K1ABC ??? 05 W1AW 599 05",                        // no sent report
      "QSO: 7000 CW 2024-11-30 0006 K1ABC 599 05 W1AW 599 05 1",                      // a transmitter
      "X-QSO: 7000 CW 2024-11-30 0007 K1ABC 599 05 W1AW 599 05",
      "QSO: 7000 USB 2024-11-30 0008 K1ABC 59 05 W1AW 59 05",                         // MODE and SUBMODE
      "QSO: 7000 PH 2024-11-30 0009 K1ABC 59 05 W1AW 59 DX",                          // SRX_STRING for CQZ
      "QSO: 50 CW 2024-11-30 0010 K1ABC 599 05 W1AW 599 05",                          // BAND without FREQ
      "QSO: 7000 CW 2024-11-30 0011 K1ABC 599 05 W1AW 599 05",                        // the first names again
      "QSO: 7000 CW 2024-11-30 0012 K1ABC 599 05 W1AW 599 ???",
      "QSO: 7000 CW 2024-11-30 0013 K1ABC 599 05 W1AW 599 05 EXTRA WORDS",            // read in halves
  };
  struct Case {
    const char* what;
    std::string contest;
    std::string end;
  };
  for (const Case& c : {Case{"CQ WW", "CQ-WW-CW", "\n"}, Case{"CQ WW, CRLF", "CQ-WW-CW", "\r\n"},
                        Case{"an unknown contest", "NO-SUCH-TEST", "\n"}, Case{"no contest", "", "\n"}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "in.cbr", Log(c.contest, cqww, c.end));
    const std::vector<Read> r = ReadOrders(dir / "in.cbr");
    ASSERT_EQ(r.size(), cqww.size());
    CheckOrders(r, true);
    if (c.contest == "CQ-WW-CW") {
      EXPECT_EQ(r[1].order, r[0].order);
      EXPECT_EQ(r[2].order, r[0].order);
      EXPECT_EQ(r[10].order, r[0].order);
      EXPECT_EQ(r[11].order, r[3].order);
      for (std::size_t i : {3, 4, 5, 6, 7, 8, 9, 12}) EXPECT_NE(r[i].order, r[0].order) << i;
    }
  }
}

// Sweepstakes, whose columns differ in kind: and more orders of names than
// the reader keeps, each coming back, so that a number it gave up is never
// given to other names.
TEST(CabOrder, ManyOrdersOfNames) {
  std::vector<std::string> lines;
  const char* const words[] = {"A", "???"};
  for (int round = 0; round < 2; ++round)
    for (int shape = 0; shape < 40; ++shape) {
      std::string l = (shape & 32) ? "X-QSO:" : "QSO:";
      l += " 7025 CW 2024-11-02 2101 K1ABC ";
      l += std::to_string(shape + 1) + " " + words[shape & 1] + " " + ((shape & 2) ? "???" : "72") + " CT";
      l += " W1AW " + std::to_string(round + 10) + " " + words[(shape >> 2) & 1] + " ";
      l += ((shape & 8) ? "???" : "69") + std::string(" ") + ((shape & 16) ? "??" : "CT");
      lines.push_back(l);
    }
  TempDir dir;
  WriteFile(dir / "in.cbr", Log("ARRL-SS-CW", lines, "\n"));
  const std::vector<Read> r = ReadOrders(dir / "in.cbr");
  ASSERT_EQ(r.size(), lines.size());
  CheckOrders(r, false);
  std::size_t shapes = 0;
  for (std::size_t i = 0; i < 40; ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i; ++j) seen = seen || r[j].names == r[i].names;
    shapes += seen ? 0 : 1;
  }
  EXPECT_GT(shapes, 16u);
}

namespace {

// Each record of a log: its typed values and its fields.
struct Record {
  std::unique_ptr<QsoRecord> q;
  std::string fields;
};

std::vector<Record> ReadRecords(const std::string& path) {
  std::vector<Record> out;
  CabReader reader;
  if (!reader.Open(path.c_str(), kInputMode)) return out;
  for (;;) {
    auto q = std::make_unique<QsoRecord>();
    if (!reader.ReadQso(*q)) break;
    std::string f;
    for (const FieldList::Field field : q->fields) f += std::string(field.name) + "=" + std::string(field.value) + " ";
    out.push_back({std::move(q), f});
  }
  reader.Close();
  return out;
}

}  // namespace

TEST(CabOrder, ALineGivesTheSameRecordAfterAnyLine) {
  struct Case {
    const char* what;
    std::string contest;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"CQ WW",
       "CQ-WW-CW",
       {"QSO: 7000 CW 2024-11-30 0001 K1ABC 599 05 W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0002 K1ABC 599 05 W1AW 599 05 1",        // a transmitter, the same sent side
        "QSO: 7000 CW 2024-11-30 0003 K1ABC 599 05 W1AW 599",             // read in halves
        "QSO: 7000 CW 2024-11-30 0004 K1ABC 599 05 W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0005 K1ABC 599 DX W1AW 599 05",          // STX_STRING
        "QSO: 7000 CW 2024-11-30 0006 K1ABC 599 DX W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0007 K1ABC 599 ??? W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0008 K1ABC 599 05 W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0009 K1ABC 599 05  W1AW 599 05",         // the same words, other places
        "QSO: 7000 CW 2024-11-30 0010 K1ABC 599 05 W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0011 K1ABC 599 051 W1AW 599 05",         // a word that starts as the one before
        "QSO: 7000 CW 2024-11-30 0012 K1ABC 599 05",                      // the sent side alone: in halves
        "QSO: 7000 CW 2024-11-30 0013 K1ABC 599 05 W1AW 599 05"}},
      {"Sweepstakes",
       "ARRL-SS-CW",
       {"QSO: 7025 CW 2024-11-02 2101 K1ABC 1 A 72 CT W1AW 10 B 69 CT",
        "QSO: 7025 CW 2024-11-02 2102 K1ABC 1 A 72 CT W1AW 10 B 69 CT",   // the same sent serial
        "QSO: 7025 CW 2024-11-02 2103 K1ABC 2 A 72 CT W1AW 10 B 69 CT",
        "QSO: 7025 CW 2024-11-02 2104 K1ABC 0002 A 72 CT W1AW 10 B 69 CT",
        "QSO: 7025 CW 2024-11-02 2105 K1ABC 0002 A 72 CT W1AW 10 B 69 CT",
        "QSO: 7025 CW 2024-11-02 2106 K1ABC 0002 A 72 CT W1AW 10 B 69 CT 1"}},
      {"an unknown contest", "NO-SUCH-TEST",
       {"QSO: 7000 CW 2024-11-30 0001 K1ABC 599 05 W1AW 599 05", "QSO: 7000 CW 2024-11-30 0002 K1ABC 599 05 W1AW 599 05",
        "QSO: 7000 CW 2024-11-30 0003 K1ABC 599 05 W1AW 599 05 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "all.cbr", Log(c.contest, c.lines, "\n"));
    const std::vector<Record> all = ReadRecords(dir / "all.cbr");
    std::size_t alone = 0;
    for (std::size_t i = 0; i < c.lines.size() && alone < all.size(); ++i) {
      SCOPED_TRACE(c.lines[i]);
      WriteFile(dir / "one.cbr", Log(c.contest, {c.lines[i]}, "\n"));
      const std::vector<Record> one = ReadRecords(dir / "one.cbr");
      if (one.empty()) continue;  // a line the reader refuses (it ends the log read together)
      ASSERT_EQ(one.size(), 1u);
      EXPECT_EQ(all[alone].fields, one[0].fields);
      EXPECT_EQ(std::memcmp(static_cast<const QsoValues*>(all[alone].q.get()), static_cast<const QsoValues*>(one[0].q.get()),
                            sizeof(QsoValues)),
                0);
      ++alone;
    }
    EXPECT_EQ(alone, all.size());
  }
}
