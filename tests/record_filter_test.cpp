// The pieces under --where, --sort and the merge: how two values of a field
// compare, what an expression says and refuses, the sort key's order, and
// the store that keeps a merge's records for later (in memory and in its
// file) giving back every record exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "logfile/calendar.h"
#include "logfile/record_filter.h"
#include "logfile/record_store.h"

using namespace tarvune;

namespace {

QsoRecord WithFields(const std::vector<std::pair<const char*, const char*>>& fields) {
  QsoRecord q;
  q.Clear();
  for (const auto& [name, value] : fields) q.fields.Add(name, value);
  return q;
}

int SignOf(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(FieldValues, CompareAsTimesNumbersOrTextWithoutCase) {
  struct Case {
    const char* name;
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"TIME_ON", "1200", "120000", 0},     // hours and minutes are the time with no seconds
      {"time_off", "1200", "115959", 1},
      {"TIME_ON", "0930", "093000", 0},
      {"TIME_ON", "0930", "120000", -1},    // not the numbers 930 and 120000 either way
      {"NAME", "1200", "120000", -1},       // other fields: plain numbers
      {"FREQ", "14.025", "14.0250", 0},
      {"FREQ", "7.1", "14.025", -1},        // by value, not as text
      {"FREQ", "007", "7.000", 0},
      {"RST_RCVD", "-07", "+03", -1},
      {"RST_RCVD", "-0", "0", 0},
      {"QSO_DATE", "20240101", "20231231", 1},
      {"BAND", "20m", "20M", 0},            // text without regard to case
      {"CALL", "dl1abc", "DL1ABD", -1},
      {"CALL", "DL1", "DL1ABC", -1},        // a text before the longer one it starts
      {"NAME", "14a", "14", 1},             // a number and a text: as text
      {"NAME", "", "A", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignOf(CompareFieldValues(c.name, c.a, c.b)), c.order) << c.name << " " << c.a << " " << c.b;
    EXPECT_EQ(SignOf(CompareFieldValues(c.name, c.b, c.a)), -c.order) << c.name << " " << c.b << " " << c.a;
    EXPECT_EQ(SameFieldValue(c.name, c.a, c.b), c.order == 0) << c.name << " " << c.a << " " << c.b;
  }
  for (const char* number : {"14", "-3", "+3", "14.025", ".5", "5.", "20240101"}) EXPECT_TRUE(IsDecimalNumber(number)) << number;
  for (const char* text : {"", "-", ".", "1.2.3", "14,025", "20m", "1e3", " 1"}) EXPECT_FALSE(IsDecimalNumber(text)) << text;
}

// Each wrong expression is refused with the words that are wrong.
TEST(WhereExpression, RefusesWhatIsWrongByItsWords) {
  struct Case {
    const char* expression;
    const char* message;
  } cases[] = {
      {"band=", "--where: \"band=\" has no value"},
      {"band~~20m", "--where: unknown operator in \"band~~20m\""},
      {"band=<20m", "--where: unknown operator in \"band=<20m\""},
      {"band 20m", "--where: \"band 20m\" has no operator (=, !=, <, <=, >, >=, ~)"},
      {"=20m", "--where: \"=20m\" has no field name"},
      {"band=20m and", "--where: \"band=20m and\" has \"and\" without a condition on each side"},
      {"and band=20m", "--where: \"and band=20m\" has \"and\" without a condition on each side"},
      {"band=20m and and mode=CW", "--where: \"band=20m and and mode=CW\" has \"and\" without a condition on each side"},
      {"mode=CW,,SSB", "--where: \"mode=CW,,SSB\" has an empty value in its list"},
      {"mode=CW,", "--where: \"mode=CW,\" has an empty value in its list"},
      {"call~[DL", "--where: bad regular expression in \"call~[DL\""},
      {"name=\"Bob", "--where: \"name=\\x22Bob\" has a double quote that is not closed"},
      {"  ", "--where: \"  \" holds no condition"},
      {"band=20m and mode", "--where: \"mode\" has no operator (=, !=, <, <=, >, >=, ~)"},
      // A comparison after a value's blank is one without "and" before it.
      {"band=20m or mode=CW", "--where: \"band=20m or mode=CW\" has \"or\" where \"and\" joins conditions"},
      {"band=20m OR mode = CW", "--where: \"band=20m OR mode = CW\" has \"OR\" where \"and\" joins conditions"},
      {"band=20m || call~^DL", "--where: \"band=20m || call~^DL\" has \"||\" where \"and\" joins conditions"},
      {"band=20m mode=CW", "--where: \"band=20m mode=CW\" has no \"and\" before \"mode=CW\""},
      {"band=20m andmode=CW", "--where: \"band=20m andmode=CW\" has no \"and\" before \"andmode=CW\""},
      {"qth=New York state=NY", "--where: \"qth=New York state=NY\" has no \"and\" before \"state=NY\""},
      {"mode=CW and band = 20m qso_date >= 20240101",
       "--where: \"band = 20m qso_date >= 20240101\" has no \"and\" before \"qso_date\""},
  };
  for (const Case& c : cases) {
    RecordFilter f;
    EXPECT_EQ(f.Parse(c.expression), c.message) << c.expression;
  }
  RecordFilter good;
  EXPECT_EQ(good.Parse("band = 20m AND mode=CW,SSB and call~^DL and qso_date>=20240101 and name!=\"A and B\""), "");
  // Blanks inside a value, and a comparison inside double quotes, are a value.
  EXPECT_EQ(good.Parse("qth=New York and comment=\"x or y=z\" and name!=Bob = Al"), "");
}

// What each comparison keeps of one record; a missing field fails all but
// "!=".
TEST(WhereExpression, EachComparisonOnARecord) {
  const QsoRecord q = WithFields({{"CALL", "DL1ABC"}, {"band", "20M"}, {"MODE", "SSB"}, {"QSO_DATE", "20240315"},
                                  {"TIME_ON", "0930"}, {"FREQ", "14.2500"}, {"NAME", "Hans Peter"},
                                  {"QTH", "A and B"}, {"CONTEST_ID", "CQ-WW-SSB"}});
  struct Case {
    const char* expression;
    bool kept;
  } cases[] = {
      {"band=20m", true},
      {"BAND=40m", false},
      {"mode=CW,SSB", true},
      {"mode=CW, RTTY", false},
      {"mode!=CW,RTTY", true},
      {"mode!=CW,SSB", false},
      {"qso_date>=20240101", true},
      {"qso_date<20240315", false},
      {"qso_date<=20240315", true},
      {"qso_date>20240315", false},
      {"time_on<093001", true},
      {"time_on>=093000", true},
      {"time_on>0930", false},
      {"freq>14.25", false},
      {"freq>=14.25", true},
      {"freq<14.3", true},
      {"freq>7.1", true},  // by value: 14.25 is above 7.1
      {"call~^DL", true},
      {"call~^dl1", true},
      {"call~^K", false},
      {"call~ABC$", true},
      {"contest_id=cq-ww-ssb", true},
      {"name=Hans Peter", true},
      {"qth=\"A and B\"", true},
      {"qth=A and band=20m", false},
      {"band=20m and mode=SSB and call~^DL", true},
      {"band=20m and mode=CW", false},
      {"gridsquare=JO40", false},  // no such field
      {"gridsquare!=JO40", true},
      {"gridsquare<ZZ", false},
      {"gridsquare~.*", false},
  };
  for (const Case& c : cases) {
    RecordFilter f;
    ASSERT_EQ(f.Parse(c.expression), "") << c.expression;
    EXPECT_EQ(f.Matches(q, nullptr), c.kept) << c.expression;
  }
}

// Keys order records by each field in turn: a missing field first, numbers
// by value, dates and times by their value, text without case.
TEST(SortKeys, OrderByEachFieldInTurn) {
  SortKey key;
  ASSERT_EQ(key.Parse("band,freq,time_on,call"), "");
  auto keyOf = [&](const QsoRecord& q) {
    std::string k;
    key.Append(q, nullptr, k);
    return k;
  };
  const std::vector<QsoRecord> ordered = {
      WithFields({{"FREQ", "7.0"}, {"CALL", "A"}}),  // no band
      WithFields({{"BAND", "20m"}, {"CALL", "B"}}),  // no frequency
      WithFields({{"BAND", "20M"}, {"FREQ", "7.5"}, {"TIME_ON", "1200"}, {"CALL", "z"}}),
      WithFields({{"BAND", "20m"}, {"FREQ", "14.0"}, {"TIME_ON", "115959"}, {"CALL", "A"}}),
      WithFields({{"BAND", "20m"}, {"FREQ", "14.00"}, {"TIME_ON", "1200"}, {"CALL", "a"}}),
      WithFields({{"BAND", "20m"}, {"FREQ", "14.0"}, {"TIME_ON", "120000"}, {"CALL", "B"}}),
      WithFields({{"BAND", "40m"}, {"FREQ", "1"}, {"CALL", "A"}}),
  };
  for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
    EXPECT_LT(SortKey::Compare(keyOf(ordered[i]), keyOf(ordered[i + 1])), 0) << i;
    EXPECT_GT(SortKey::Compare(keyOf(ordered[i + 1]), keyOf(ordered[i])), 0) << i;
  }
  EXPECT_EQ(SortKey::Compare(keyOf(WithFields({{"band", "20M"}, {"call", "abc"}})),
                             keyOf(WithFields({{"BAND", "20m"}, {"CALL", "ABC"}}))),
            0);
  // A merged record's key: each field from the first record that has it.
  const std::string first = keyOf(WithFields({{"BAND", "20m"}, {"CALL", "B"}}));
  const std::string second = keyOf(WithFields({{"BAND", "40m"}, {"FREQ", "14.0"}, {"CALL", "A"}}));
  const std::string_view both[] = {first, second};
  std::string merged;
  SortKey::Compose(both, merged);
  EXPECT_EQ(merged, keyOf(WithFields({{"BAND", "20m"}, {"FREQ", "14.0"}, {"CALL", "B"}})));
}

// Records kept past the store's memory go to its file; every one comes back
// as it went in, typed values, fields, order number and reason alike.
TEST(RecordStoreTest, GivesBackEveryRecordFromMemoryAndFile) {
  RecordStore store(2000);
  std::vector<QsoRecord> kept;
  for (uint32_t i = 0; i < 40; ++i) {
    QsoRecord q;
    q.Clear();
    q.SetCallText(("DL" + std::to_string(i) + "ABC").c_str());
    q.timeOn = static_cast<uint32_t>(MakeUtc(2024, 1, 1, 0, 0, 0)) + i * 61;
    q.band = static_cast<BandNumber>(1 + i % 9);
    q.mode = kSSB;
    q.rstRcvd = -7;
    q.precedence = 0;  // not the blank Clear gives
    q.check = static_cast<uint8_t>(i);
    q.exchange[399] = 'x';  // the last byte of the largest member
    q.invalid = i % 2 ? uint32_t{kValueName} : 0u;
    if (i % 3 != 0) {
      q.fields.Add("CALL", std::string("DL") + std::to_string(i) + "ABC");
      q.fields.Add("NAME", std::string(i * 10, 'n'), "S");
      q.fields.Add("EMPTY", "");
      q.fields.SetOrder(FieldList::NewOrder());
    }
    if (i % 5 == 0) q.MarkInvalid(kValueDate, "QSO_DATE \"2024\" is no date");
    kept.push_back(q);
    ASSERT_TRUE(store.Put(1000 + i, q)) << i;
  }
  EXPECT_EQ(store.Size(), 40u);
  EXPECT_GT(store.InFile(), 0u);
  EXPECT_LT(store.InFile(), 40u);
  QsoRecord back;
  back.Clear();
  back.fields.Add("LEFT", "OVER");
  for (uint32_t k = 0; k < 40; ++k) {
    const uint32_t i = (k * 7) % 40;  // in another order than they went in
    ASSERT_TRUE(store.Take(1000 + i, back)) << i;
    const QsoRecord& q = kept[i];
    EXPECT_EQ(std::memcmp(static_cast<const QsoValues*>(&back), static_cast<const QsoValues*>(&q), sizeof(QsoValues)), 0) << i;
    EXPECT_TRUE(back.fields == q.fields) << i;
    EXPECT_EQ(back.fields.Order(), q.fields.Order()) << i;
    EXPECT_EQ(back.invalidWhy, q.invalidWhy) << i;
    EXPECT_FALSE(store.Take(1000 + i, back)) << "taken twice: " << i;
  }
  EXPECT_EQ(store.Size(), 0u);
}
