// cty.csv numbers the entities of the country list: by the designator an
// entity has in cty.dat or cqww.cty, else by its name, as a small file shows;
// and every entity of each country list the program reads gets its number
// from Debian's cty.csv (hamradio-files).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "refdata/cty_csv.h"
#include "refdata/cty_file.h"
#include "test_util.h"

namespace {

using tarvune::CountryEntry;
using tarvune::CtyCsv;
using tarvune::CtyFile;

CountryEntry Entity(const std::string& name, const std::string& designator) {
  CountryEntry e;
  e.name = name;
  e.designator = designator;
  return e;
}

TEST(CtyCsv, NumbersAnEntityByItsDesignatorElseByItsName) {
  testutil::TempDir dir;
  testutil::WriteFile(dir / "cty.csv",
                      "K,United States,291,NA,5,8,37.60,91.87,5.0,AA K N W;\r\n"
                      "KL,Alaska,6,NA,1,1,61.40,148.87,8.0,AL KL NL WL;\r\n"
                      "*IT9,Sicily,248,EU,15,28,37.50,-14.00,-1.0,IT9 IW9;\r\n"
                      "I,Italy,248,EU,15,28,42.82,-12.58,-1.0,I IK IZ;\r\n"
                      "FT/j,Juan de Nova & Europa,124,AF,39,53,-17.05,-42.72,-3.0,FT0E;\r\n"
                      "VE,Canada,1,NA,5,9,44.35,78.75,5.0,CF CG VE;\r\n"
                      "XX,No Number,,NA,5,9,0,0,0,XX;\r\n");
  CtyCsv csv;
  ASSERT_TRUE(csv.Load(dir / "cty.csv"));
  struct Case {
    const char* name;
    const char* designator;
    int number;
  } const cases[] = {
      // The names of cty.dat and cqww.cty, which cty.csv writes otherwise.
      {"United States of America", "W", 291},
      {"Juan de Nova, Europa", "FT/j", 124},
      {"Alaska", "KL7", 6},
      {"Sicily", "IT9", 248},  // a WAE entity: its '*' is no part of the prefix
      {"Canada", "ve", 1},     // letter case ignored
      {"CANADA", "VE3", 1},    // a designator cty.csv lacks: the name
      {"Canada", "", 1},
      {"United States", "K", 291},  // "K" is the designator "W" of cty.dat
      {"Atlantis", "ZZ", 0},
      {"No Number", "XX", 0},  // a record without a number numbers nothing
  };
  for (const Case& c : cases) EXPECT_EQ(csv.NumberOf(Entity(c.name, c.designator)), c.number) << c.name;
  // The names by number, as cty.csv writes them: Italy's 248 by its own
  // record, not by Sicily's (a '*' record) read before it.
  EXPECT_EQ(csv.NameOf(291), "United States");
  EXPECT_EQ(csv.NameOf(124), "Juan de Nova & Europa");
  EXPECT_EQ(csv.NameOf(248), "Italy");
  EXPECT_EQ(csv.NameOf(0), "");
  EXPECT_EQ(csv.NameOf(2), "");
  EXPECT_EQ(csv.NameOf(9999), "");
  EXPECT_FALSE(csv.Load(dir / "none.csv"));
  EXPECT_TRUE(csv.Empty());
  EXPECT_EQ(csv.NumberOf(Entity("Canada", "VE")), 0);
  EXPECT_EQ(csv.NameOf(1), "");
}

// Debian's cty.csv numbers every entity of the country lists the summary
// reads: Debian's cty.dat and the bundled cqww.cty that is installed, and
// the copies the tests use. Optional on a developer's machine, required
// under CI=true (CI installs the package).
TEST(CtyCsv, DebianFileNumbersEveryEntityOfEachCountryList) {
  const std::string csvPath = "/usr/share/hamradio-files/cty.csv";
  const std::string datPath = "/usr/share/hamradio-files/cty.dat";
  TESTUTIL_READER_OR_SKIP(std::filesystem::exists(csvPath) && std::filesystem::exists(datPath), "hamradio-files");
  CtyCsv csv;
  ASSERT_TRUE(csv.Load(csvPath));
  for (const std::string& path : {datPath, std::string(EXAMPLES_DIR "/cqww.cty"), std::string(TEST_DATA_DIR "/cty.dat"),
                                  std::string(TEST_DATA_DIR "/cqww.cty")}) {
    SCOPED_TRACE(path);
    const CtyFile list(path.c_str());
    ASSERT_GT(list.countries.size(), 300u);
    int usa = 0;
    for (const CountryEntry& entity : list.countries) {
      const int number = csv.NumberOf(entity);
      EXPECT_GT(number, 0) << entity.name << " (" << entity.designator << ")";
      if (entity.designator == "W") usa = number;
    }
    EXPECT_EQ(usa, 291);
  }
}

}  // namespace
