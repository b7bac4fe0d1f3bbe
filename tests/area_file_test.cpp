/*
 * Checks the table that turns a key into an area name, read from text lines that put the name
 * before a colon and its keys after it. The tests load a small file written on the spot, a missing
 * file and the real one from the test data folder. Keys are then asked for through Lookup, which
 * copies the name into the caller's buffer, or through Find, where a null result means no match.
 */
#include <gtest/gtest.h>

#include <string>

#include "refdata/area_file.h"
#include "test_util.h"

using namespace testutil;
using tarvune::AreaFile;

TEST(AreaFile, LookupTableOnFixture) {
  TempDir dir;
  WriteFile(dir / "stsec.dat",
            "; a comment line: CT MA\r\n"       // every word lies after ';'
            "CT: CT ; Connecticut WMA\r\n"
            "MA: MA,EMA  WMA\r\n"
            "Second: CT EMAX\r\n"               // CT again: the first line wins
            "No colon here\r\n"                 // all area name, no keys
            "\r\n"
            "Tab Area: \tTK\r\n"                // a tab is part of the key
            "::Lead: LD\r\n"                    // leading ':' skipped
            "West Coast: WCA");                 // last line without a line end
  AreaFile areas((dir / "stsec.dat").c_str());
  // Keys match whole and without regard to case: "Ema" gives MA, while "EM", only the start of
  // EMA, gives nothing.
  struct {
    const char* key;
    const char* area;  // nullptr: no match
  } const cases[] = {
      {"CT", "CT"},   {"ct", "CT"},   {"Ema", "MA"},    {"WMA", "MA"},   {"EMAX", "Second"},
      {"EM", nullptr}, {"Connecticut", nullptr}, {"here", nullptr}, {"a", nullptr},
      {"\tTK", "Tab Area"}, {"TK", nullptr}, {"LD", "Lead"}, {"wca", "West Coast"}, {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // A miss must leave the buffer untouched, so it starts with a text that is no area's name.
    char area[300] = "keep";
    const int16_t found = areas.Lookup(c.key, area);
    EXPECT_EQ(found, c.area ? 1 : 0);
    EXPECT_STREQ(area, c.area ? c.area : "keep");
  }
}

TEST(AreaFile, MissingFileGivesAnEmptyTable) {
  TempDir dir;
  AreaFile areas((dir / "stsec.dat").c_str());
  char area[300] = "keep";
  EXPECT_EQ(areas.Lookup("CT", area), 0);
  EXPECT_STREQ(area, "keep");
  // Here Load is called directly: its 0 reports the missing file, and Find still works on the
  // empty table.
  AreaFile empty;
  EXPECT_EQ(empty.Load((dir / "stsec.dat").c_str(), tarvune::kInputMode), 0);
  EXPECT_EQ(empty.Find("CT"), nullptr);
}

TEST(AreaFile, RealFileMapsSectionsToStates) {
  AreaFile areas(TEST_DATA_DIR "/stsec.dat");
  struct {
    const char* key;
    const char* area;
  } const cases[] = {{"EMA", "MA"}, {"wny", "NY"}, {"SFL", "FL"}, {"CT", "CT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    char area[300] = "";
    ASSERT_EQ(areas.Lookup(c.key, area), 1);
    EXPECT_STREQ(area, c.area);
  }
  EXPECT_EQ(areas.Find("Massachusetts"), nullptr);
}
