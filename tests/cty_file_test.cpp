#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "refdata/cty_file.h"
#include "test_util.h"

using namespace testutil;
using tarvune::CountryEntry;
using tarvune::CtyFile;

namespace {

// A small country file exercising every rule of the layout. Each line says
// in its prefixes or its name what it is there for.
const char* const kFixture =
    "& BEFORE\r\n"                                   // prefixes before the first country are ignored
    "Alpha Land:   14:  AL:   A,AB,ABC;  AQ\r\n"     // words after ';' are a comment
    "&   ABD\r\n"                                    // continuation: '&' skipped, ABD added
    "&LONEWORD\r\n"                                  // a single word adds nothing
    "Beta Isle:     5:  BI:   B,AB,BX\r\n"           // AB again: the first listing wins
    "\tTAB T1,T2\n"                                  // tab line: continuation, first word skipped
    "9 N9\n"                                         // digit line: continuation
    "lower LOW1\n"                                   // lower-case line: continuation
    "\n"                                             // empty line: nothing
    "Gamma;Zone:    7:  GZ:   GG\r\n"                // ';' in the name: its prefixes are ignored
    "Delta:  3: D  DD,D/P\r\n"                       // designator ended by a blank
    "Hotel\r\n"                                      // a country line without fields
    "& H1\r\n"
    "Echo:  8: E: E1 , ,E2,\r\n"                     // runs of delimiters
    "Foxtrot: 2: F: FF";                             // last line without a line end

struct CtyCase {
  const char* call;
  const char* name;  // nullptr: no match expected
  const char* designator;
  int zone;
};

const CtyCase kCases[] = {
    {"A", "Alpha Land", "AL", 14},         // a call equal to a listed prefix
    {"AX1YZ", "Alpha Land", "AL", 14},     // only its first character is listed
    {"ABCDE", "Alpha Land", "AL", 14},     // longest listed leading part
    {"AB1", "Alpha Land", "AL", 14},       // AB listed twice: first in the file
    {"BX9", "Beta Isle", "BI", 5},
    {"ABD9", "Alpha Land", "AL", 14},      // from a continuation line
    {"T1", "Beta Isle", "BI", 5},
    {"N9Q", "Beta Isle", "BI", 5},
    {"LOW1", "Beta Isle", "BI", 5},
    {"H1X", "Hotel", "", 0},               // missing fields are empty, the zone 0
    {"D/P", "Delta", "D", 3},
    {"E2", "Echo", "E", 8},
    {"FF", "Foxtrot", "F", 2},
    {"QQ1", nullptr, nullptr, 0},          // nothing listed
    {"AQ", "Alpha Land", "AL", 14},        // AQ is a comment word: only A matches
    {"BEFORE", "Beta Isle", "BI", 5},      // BEFORE was ignored: B matches
    {"LONEWORD", nullptr, nullptr, 0},
    {"TAB", nullptr, nullptr, 0},
    {"GG", nullptr, nullptr, 0},
    {"DQ", nullptr, nullptr, 0},           // a designator is not a prefix
    {"ab1", nullptr, nullptr, 0},          // case-sensitive
    {"", nullptr, nullptr, 0},             // an empty call finds nothing
};

}  // namespace

TEST(CtyFile, LookupTableOnFixture) {
  TempDir dir;
  WriteFile(dir / "cqww.cty", std::string(kFixture));
  CtyFile cty((dir / "cqww.cty").c_str());
  for (const CtyCase& c : kCases) {
    SCOPED_TRACE(c.call);
    char name[100] = "keep";
    char designator[100] = "keep";
    int16_t zone = -7;
    const int16_t found = cty.Lookup(c.call, name, designator, &zone);
    if (c.name == nullptr) {
      EXPECT_EQ(found, 0);
      EXPECT_STREQ(name, "keep");
      EXPECT_STREQ(designator, "keep");
      EXPECT_EQ(zone, -7);
    } else {
      EXPECT_EQ(found, 1);
      EXPECT_STREQ(name, c.name);
      EXPECT_STREQ(designator, c.designator);
      EXPECT_EQ(zone, c.zone);
    }
  }
  EXPECT_EQ(cty.countryCount, 7);
}

TEST(CtyFile, LongCallsAndTextsAreCut) {
  TempDir dir;
  const std::string longName(150, 'N');
  const std::string longDesignator(120, 'D');
  const std::string longPrefix(99, 'P');
  WriteFile(dir / "c.cty", longName + ": 9: " + longDesignator + ": " + longPrefix + "," + longPrefix + "Q\r\n");
  CtyFile cty((dir / "c.cty").c_str());
  char name[100], designator[100];
  int16_t zone = 0;
  // A call of 150 characters is cut to 99, which is exactly the prefix;
  // the 100-character prefix can never be reached.
  const std::string call = longPrefix + "Q" + std::string(50, 'X');
  ASSERT_EQ(cty.Lookup(call.c_str(), name, designator, &zone), 1);
  EXPECT_EQ(std::string(name), longName.substr(0, 99));
  EXPECT_EQ(std::string(designator), longDesignator.substr(0, 99));
  EXPECT_EQ(zone, 9);
}

TEST(CtyFile, MoreCountriesThanTheTableHoldsAreLeftOut) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 405; ++i) text += "C" + std::to_string(i) + ": 1: D" + std::to_string(i) + ": P" + std::to_string(i) + "X\r\n";
  WriteFile(dir / "c.cty", text);
  CtyFile cty((dir / "c.cty").c_str());
  EXPECT_EQ(cty.countryCount, CtyFile::kMaxCountries);
  const CountryEntry* last = cty.Find("P399X");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->designator, "D399");
  EXPECT_EQ(cty.Find("P400X"), nullptr);
}

TEST(CtyFile, MissingFileGivesAnEmptyTable) {
  TempDir dir;
  CtyFile named((dir / "cqww.cty").c_str());
  char name[100] = "keep";
  EXPECT_EQ(named.Lookup("K1ABC", name, nullptr, nullptr), 0);
  EXPECT_STREQ(name, "keep");
  CtyFile empty;
  EXPECT_EQ(empty.Load((dir / "cqww.cty").c_str(), tarvune::kInputMode), 0);
  EXPECT_EQ(empty.Find("K1ABC"), nullptr);
}

// The real country file, in both syntaxes: the designators the log formats
// test for.
TEST(CtyFile, RealFileGivesTheDesignatorsFormatsTestFor) {
  for (const char* file : {TEST_DATA_DIR "/cqww.cty", TEST_DATA_DIR "/cty.dat"}) {
    SCOPED_TRACE(file);
    CtyFile cty(file);
    EXPECT_EQ(cty.countryCount, 346);
    struct {
      const char* call;
      const char* designator;
    } const calls[] = {
        {"K1ABC", "W"}, {"N5XX", "W"}, {"W1AW", "W"}, {"VE3XYZ", "VE"}, {"VA2ABC", "VE"},
        {"KH7AA", "KH6"}, {"KH6/K1ABC", "KH6"}, {"KL7XYZ", "KL7"}, {"DL1ABC", "DL"}, {"JA1ABC", "JA"},
    };
    for (const auto& c : calls) {
      SCOPED_TRACE(c.call);
      char name[100], designator[100];
      int16_t zone = 0;
      ASSERT_EQ(cty.Lookup(c.call, name, designator, &zone), 1);
      EXPECT_STREQ(designator, c.designator);
    }
    char name[100];
    int16_t zone = 0;
    ASSERT_EQ(cty.Lookup("KL7XYZ", name, nullptr, &zone), 1);
    EXPECT_STREQ(name, "Alaska");
    EXPECT_EQ(zone, 1);
  }
}

// The indexes must give what walking the words in file order gives: the
// first exact call equal to the whole call, else for each candidate length
// from the whole call down, the first equal prefix.
TEST(CtyFile, IndexAgreesWithTheFileOrderWalkOnTheRealFile) {
  for (const char* file : {TEST_DATA_DIR "/cqww.cty", TEST_DATA_DIR "/cty.dat"}) {
    SCOPED_TRACE(file);
    CtyFile cty(file);
    ASSERT_GT(cty.prefixes.size(), 27000u);
    auto walk = [&](std::string_view call) -> const CountryEntry* {
      for (const auto& node : cty.prefixes)
        if (node.exact && cty.PrefixText(node) == call) return &cty.EntryOf(node);
      for (std::size_t len = call.size(); len >= 1; --len)
        for (const auto& node : cty.prefixes)
          if (!node.exact && cty.PrefixText(node) == call.substr(0, len)) return &cty.EntryOf(node);
      return nullptr;
    };
    int checked = 0;
    for (std::size_t i = 0; i < cty.prefixes.size(); i += 61) {
      const std::string prefix(cty.PrefixText(cty.prefixes[i]));
      for (const std::string& call : {prefix, prefix + "1ZZ", prefix.substr(0, prefix.size() - 1) + "Q"}) {
        SCOPED_TRACE(call);
        ASSERT_EQ(cty.Find(call), walk(call));
        ++checked;
      }
    }
    EXPECT_GT(checked, 1000);
  }
}
