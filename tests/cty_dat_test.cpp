// The country list in the cty.dat syntax: the rules of the layout on a small
// list built here, which file the program reads, and the real list against
// the prefix file made from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/cty_file.h"
#include "test_util.h"
#include "text_log_fixtures.h"

using namespace testutil;
using tarvune::CountryEntry;
using tarvune::CtyFile;

namespace {

// Entity lines are laid out in the published columns; each alias line says
// in its words what it is there for.
std::string Fixture() {
  std::string t;
  t += "Own Land:                 14:  27:  EU:   50.00:    -8.00:    -1.0:  OL:\r\n";
  t += "    OL,OM,=OL1EX,OLX(15)[28],\r\n";                  // exact call; both zone overrides
  t += "    OLZ{AF}<10.5/-20.25>~-3.5~,=OM7ONE(16),\r\n";    // the other overrides; an exact call's own zone
  t += "    OL2; OQ\r\n";                                     // words after ';' are no aliases
  t += "Far Isle:                 32:  56:  OC:  -17.78:  -177.92:   -12.0:  *FI:\n";  // '*': WAE only
  t += "    FI,OL2,=OL1EX,OLY;\n";                            // OL2 and =OL1EX again: the first listing wins
  t += "    FJ,\n";                                           // an alias line outside any list
  t += "United States:            05:  08:  NA:   37.60:    91.87:     5.0:  K:\n";
  t += "    K,W,=W1ONE(4)[7],=OL9USA\n";                      // a line without the comma: the list goes on
  t += "    AA(3)[6];\n";
  t += "Alaska:                   01:  01:  NA:   61.40:   148.87:     8.0:  KL:\n";
  t += "    KL,AL7;\n";
  t += "Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:\n";
  t += "    KH6;\n";
  t += "Canada:                   05:  09:  NA:   44.35:    78.75:     5.0:  VE:\n";
  t += "    VE;\n";
  t += "Broken Zone:              xx:  01:  NA:    1.00:     1.00:     1.0:  BZ:\n";  // malformed: skipped
  t += "    BZ;\n";                                           // with its aliases
  t += "Seven Fields:             01:  01:  NA:    1.00:     1.00:     1.0:\n";       // malformed: 7 fields
  t += "    SF;\n";
  t += "Bad Aliases:              10:  11:  SA:    1.00:     1.00:     1.0:  BA:\n";
  t += "    BA,BB(4,BC[x],BD),BE(5)X,BG(0),BF;\n";            // only the malformed words are dropped
  t += "Last Land:                20:  21:  AS:    1.00:     1.00:     1.0:  LL:\n";
  t += "    LX," + std::string(1100, 'Y') + ",\n";            // longer than a line may be: skipped
  t += "    LL,=LL1END";                                      // the last line without ';' or line end
  return t;
}

struct DatCase {
  const char* call;
  const char* name;  // nullptr: no match expected
  const char* designator;
  int cqZone;
  int ituZone;
  const char* continent;
  bool waeOnly;
};

const DatCase kDatCases[] = {
    {"OL5AB", "Own Land", "OL", 14, 27, "EU", false},
    {"OL1EX", "Own Land", "OL", 14, 27, "EU", false},         // exact, first listing
    {"OL9USA", "United States", "W", 5, 8, "NA", false},      // an exact call beats the prefix OL
    {"OL9USAB", "Own Land", "OL", 14, 27, "EU", false},       // exact calls match only whole
    {"OL9US", "Own Land", "OL", 14, 27, "EU", false},
    {"OLX1", "Own Land", "OL", 15, 28, "EU", false},          // (15) [28]
    {"OLZ1", "Own Land", "OL", 14, 27, "AF", false},          // {AF}
    {"OM7ONE", "Own Land", "OL", 16, 27, "EU", false},        // (16) only
    {"OM7ONEX", "Own Land", "OL", 14, 27, "EU", false},
    {"OL2AA", "Own Land", "OL", 14, 27, "EU", false},
    {"OQ1A", nullptr, nullptr, 0, 0, nullptr, false},
    {"FI1A", "Far Isle", "FI", 32, 56, "OC", true},
    {"OLY1", "Far Isle", "FI", 32, 56, "OC", true},
    {"FJ1A", nullptr, nullptr, 0, 0, nullptr, false},
    {"W1ONE", "United States", "W", 4, 7, "NA", false},
    {"W1TWO", "United States", "W", 5, 8, "NA", false},
    {"AA1A", "United States", "W", 3, 6, "NA", false},        // after the line without a comma
    {"KL7AA", "Alaska", "KL7", 1, 1, "NA", false},
    {"AL7X", "Alaska", "KL7", 1, 1, "NA", false},
    {"KH6X", "Hawaii", "KH6", 31, 61, "OC", false},
    {"VE3X", "Canada", "VE", 5, 9, "NA", false},
    {"BZ1", nullptr, nullptr, 0, 0, nullptr, false},
    {"SF1", nullptr, nullptr, 0, 0, nullptr, false},
    {"BA1", "Bad Aliases", "BA", 10, 11, "SA", false},
    {"BB1", nullptr, nullptr, 0, 0, nullptr, false},
    {"BC1", nullptr, nullptr, 0, 0, nullptr, false},
    {"BD1", nullptr, nullptr, 0, 0, nullptr, false},
    {"BE1", nullptr, nullptr, 0, 0, nullptr, false},
    {"BG1", nullptr, nullptr, 0, 0, nullptr, false},          // zone 0 is no zone
    {"BF1", "Bad Aliases", "BA", 10, 11, "SA", false},
    {"LX1", nullptr, nullptr, 0, 0, nullptr, false},
    {"YYYY", nullptr, nullptr, 0, 0, nullptr, false},
    {"LL1", "Last Land", "LL", 20, 21, "AS", false},
    {"LL1END", "Last Land", "LL", 20, 21, "AS", false},
    {"ol5ab", nullptr, nullptr, 0, 0, nullptr, false},        // case-sensitive
    {"", nullptr, nullptr, 0, 0, nullptr, false},
};

// Sets an environment variable for one test, then hides the system's list
// again as the whole suite does.
class SystemList {
 public:
  explicit SystemList(const std::string& path) { ::setenv("TARVUNE_SYSTEM_CTY", path.c_str(), 1); }
  ~SystemList() { ::setenv("TARVUNE_SYSTEM_CTY", "", 1); }
};

}  // namespace

TEST(CtyDat, LookupTableOnFixture) {
  TempDir dir;
  WriteFile(dir / "cty.dat", Fixture());
  CtyFile cty((dir / "cty.dat").c_str());
  EXPECT_EQ(cty.syntax, CtyFile::Syntax::kCtyDat);
  EXPECT_EQ(cty.countryCount, 8);
  for (const DatCase& c : kDatCases) {
    SCOPED_TRACE(c.call);
    const CountryEntry* e = cty.Find(c.call);
    if (c.name == nullptr) {
      EXPECT_EQ(e, nullptr);
      continue;
    }
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->name, c.name);
    EXPECT_EQ(e->designator, c.designator);
    EXPECT_EQ(e->zone, c.cqZone);
    EXPECT_EQ(e->ituZone, c.ituZone);
    EXPECT_STREQ(e->continent, c.continent);
    EXPECT_EQ(e->waeOnly, c.waeOnly);
  }
  // Position and time offset: the entity's, and an alias's own.
  const CountryEntry* own = cty.Find("OL5AB");
  ASSERT_NE(own, nullptr);
  EXPECT_FLOAT_EQ(own->latitude, 50.0f);
  EXPECT_FLOAT_EQ(own->longitude, -8.0f);
  EXPECT_FLOAT_EQ(own->utcOffset, -1.0f);
  const CountryEntry* moved = cty.Find("OLZ1");
  ASSERT_NE(moved, nullptr);
  EXPECT_FLOAT_EQ(moved->latitude, 10.5f);
  EXPECT_FLOAT_EQ(moved->longitude, -20.25f);
  EXPECT_FLOAT_EQ(moved->utcOffset, -3.5f);
  // Lookup delivers the CQ zone of the deciding word.
  char name[100], designator[100];
  int16_t zone = 0;
  ASSERT_EQ(cty.Lookup("W1ONE", name, designator, &zone), 1);
  EXPECT_STREQ(name, "United States");
  EXPECT_STREQ(designator, "W");
  EXPECT_EQ(zone, 4);
}

TEST(CtyDat, WhatIsNoCountryListGivesEmptyLookups) {
  const std::string kTexts[] = {
      "",
      "<ADIF_VER:5>3.1.6 <EOH>\n<CALL:5>K1ABC<QSO_DATE:8>20250101<EOR>\n",
      // Eight fields, but no zones, continent or position in them.
      "Not A List: at: all: really: no: zones: here: K:\n    K,W,N;\n",
      // Binary bytes, and a line of colons that holds no field.
      std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + std::string(300, '\0') + "\n::::::::\n",
  };
  TempDir dir;
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.substr(0, 20));
    WriteFile(dir / "cty.dat", text);
    CtyFile cty((dir / "cty.dat").c_str());
    for (const char* call : {"K1ABC", "W1AW", "N", "ELF"}) EXPECT_EQ(cty.Find(call), nullptr) << call;
    EXPECT_EQ(cty.countryCount, 0);
  }
}

// Which file is read: "cqww.cty" in the working directory, then "cty.dat"
// there, then the system's file.
TEST(CtyDat, CountryListOrder) {
  struct {
    bool prefixFile, datFile, systemFile;
    const char* expected;  // the country K1ABC is found in, nullptr: no list
  } const cases[] = {
      {true, true, true, "From cqww.cty"},
      {false, true, true, "From cty.dat"},
      {false, false, true, "From the system"},
      {true, false, false, "From cqww.cty"},
      {false, false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected ? c.expected : "none");
    TempDir dir;
    const std::string entity = ":  05:  08:  NA:   37.60:    91.87:     5.0:  K:\n    K;\n";
    if (c.prefixFile) WriteFile(dir / "cqww.cty", "From cqww.cty:  5:  W:  K;\n");
    if (c.datFile) WriteFile(dir / "cty.dat", "From cty.dat" + entity);
    std::filesystem::create_directory(dir.path() / "system");
    if (c.systemFile) WriteFile(dir / "system/cty.dat", "From the system" + entity);
    SystemList system(dir / "system/cty.dat");
    InDirectory in(dir.path());
    CtyFile cty{tarvune::CountryList{}};
    const CountryEntry* e = cty.Find("K1ABC");
    if (c.expected == nullptr) {
      EXPECT_EQ(tarvune::CountryListPath(), "");
      EXPECT_EQ(e, nullptr);
    } else {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->name, c.expected);
      EXPECT_EQ(e->designator, "W");
    }
  }
}

// The real list against the prefix file made from it (the same entities and
// words, '=' dropped, the overrides left out): every call of the call list
// gets the same country and CQ zone from both, except where an exact call or
// an override decides in cty.dat.
TEST(CtyDat, RealListAgreesWithThePrefixFileMadeFromIt) {
  const CtyFile dat(TEST_DATA_DIR "/cty.dat");
  const CtyFile prefix(TEST_DATA_DIR "/cqww.cty");
  ASSERT_EQ(dat.syntax, CtyFile::Syntax::kCtyDat);
  ASSERT_EQ(dat.countryCount, 346);
  ASSERT_EQ(prefix.countryCount, 346);
  std::ifstream in(TEST_DATA_DIR "/calls.txt");
  std::string call;
  std::map<std::string, int> differ;  // why -> how many
  int calls = 0, agree = 0;
  std::vector<std::string> unexplained;
  while (std::getline(in, call)) {
    ++calls;
    const tarvune::PrefixNode* node = dat.FindNode(call);
    const tarvune::PrefixNode* old = prefix.FindNode(call);
    const CountryEntry* a = node ? &dat.EntryOf(*node) : nullptr;
    const CountryEntry* b = old ? &prefix.EntryOf(*old) : nullptr;
    if ((a == nullptr) != (b == nullptr)) {
      unexplained.push_back(call + ": found in one list only");
      continue;
    }
    if (a == nullptr || (a->name == b->name && a->zone == b->zone && a->designator == b->designator)) {
      ++agree;
      continue;
    }
    // The prefix file decided by a word that cty.dat lists as an exact call
    // only, and took it for a prefix.
    const tarvune::PrefixNode* asDat = dat.FindNode(prefix.PrefixText(*old));
    const bool oldWordIsExact = asDat != nullptr && asDat->exact && dat.PrefixText(*asDat) == prefix.PrefixText(*old);
    if (node->exact) {
      ++differ[a->name == b->name ? "an exact call with a zone of its own" : "an exact call of another entity"];
    } else if (oldWordIsExact && call != prefix.PrefixText(*old)) {
      ++differ["the prefix file took an exact call for a prefix"];
    } else if (node->variant >= 0 && a->name == b->name) {
      ++differ["a prefix with a zone of its own"];
    } else {
      unexplained.push_back(call + ": " + a->name + " against " + b->name);
    }
  }
  std::cout << calls << " calls, " << agree << " alike in both lists\n";
  for (const auto& [why, count] : differ) std::cout << count << " differ: " << why << "\n";
  EXPECT_EQ(calls, 85456);
  EXPECT_TRUE(unexplained.empty()) << unexplained.size() << " unexplained, first: " << unexplained.front();
  // The USA's call areas and Canada's provinces are most of the prefixes
  // with zones of their own; the prefix file has only each entity's zone.
  const std::map<std::string, int> expected = {
      {"a prefix with a zone of its own", 19680},
      {"an exact call with a zone of its own", 1168},
      {"the prefix file took an exact call for a prefix", 1213},
  };
  EXPECT_EQ(differ, expected);
  EXPECT_EQ(agree, 63395);
}

// The formats that compare designators write the same files whichever of
// the two real lists is at hand: the ADIF writer's "state" lines and its
// exchange fields for stations in and outside the USA.
TEST(CtyDat, RealListsGiveTheSameAdifOutput) {
  std::string log = "<eoh>\n";
  for (const char* call : {"W1AW", "VE3XYZ", "KH7AA", "KL7XYZ", "DL1ABC", "JA1ABC"})
    log += "<call:" + std::to_string(std::string(call).size()) + ">" + call +
           "<qso_date:8>20240101<time_on:4>1200<srx:2>12<prec:1>A<check:2>72<arrl_sect:2>CT<state:2>CT"
           "<comment:2>CT<name:3>BOB<eor>\n";
  bool stateLine = false;
  for (const char* option : {"-cSS", "-cARRL160", "-cCQ160", "-cFD", "-cARDXDX", "-cNAQP"}) {
    SCOPED_TRACE(option);
    std::string outputs[2];
    for (int list = 0; list < 2; ++list) {
      TempDir dir;
      CopyTestData(dir, list == 0 ? "cqww.cty" : "cty.dat", list == 0 ? "cqww.cty" : "cty.dat");
      CopyTestData(dir, "stsec.dat", "stsec.dat");
      WriteFile(dir / "in.adi", log);
      // Through a CT 8 log, whose records the ADIF writer derives its fields
      // from (an ADIF log's records are written as read); a contest CT 8
      // does not hold is passed over.
      if (RunTarvune(dir, {"in.adi", "log.bin", option}).status != 0) continue;
      const RunResult run = RunTarvune(dir, {"log.bin", "out.adi"});
      EXPECT_EQ(run.status, 0) << run.output;
      outputs[list] = ReadFile(dir / "out.adi");
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    stateLine = stateLine || outputs[1].find("\r\n<state:2>CT\r\n") != std::string::npos;
  }
  EXPECT_TRUE(stateLine);
}
