// The converter's ADIF tables against the enumeration tables they come
// from (formats/adif_tables/*.tsv): bands with their limits, modes and
// submodes, contest IDs; and the overflow area of a record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/adif_fields.h"
#include "logfile/bands.h"
#include "logfile/contest_names.h"
#include "test_util.h"

using namespace tarvune;

namespace {

std::vector<std::vector<std::string>> Rows(const std::string& name) {
  const auto rows = testutil::AdifTableRows(name);
  EXPECT_FALSE(rows.empty()) << name;
  return rows;
}

}  // namespace

TEST(AdifTables, EveryBandWithItsLimits) {
  const auto rows = Rows("band.tsv");
  EXPECT_EQ(rows.size(), 33u);
  for (const auto& row : rows) {
    SCOPED_TRACE(row[0]);
    const BandNumber band = BandForAdifName(row[0]);
    ASSERT_NE(band, 0);
    EXPECT_EQ(kBandInfo[band].adifName, row[0]);
    // Megahertz to units of 100 Hz: limits inside the band's range.
    const double lower = std::ceil(std::stod(row[1]) * 10000 - 1e-6);
    const double upper = std::min(std::floor(std::stod(row[2]) * 10000 + 1e-6), 4294967295.0);
    EXPECT_EQ(kBandInfo[band].lowest, static_cast<uint32_t>(lower));
    EXPECT_EQ(kBandInfo[band].highest, static_cast<uint32_t>(upper));
  }
}

TEST(AdifTables, EveryModeAndSubmode) {
  for (const auto& row : Rows("mode.tsv")) {
    SCOPED_TRACE(row[0]);
    const AdifModeCode code = AdifModeOf(row[0]);
    ASSERT_NE(code.modeRow, 0);
    if (row.back() == "true") {
      // Read as the mode and submode the enumeration gives it.
      EXPECT_TRUE(AdifSubmodeName(code) == row[0] || AdifModeName(code) == row[0]);
    } else {
      EXPECT_EQ(AdifModeName(code), row[0]);
      EXPECT_EQ(AdifSubmodeName(code), "");
    }
  }
  for (const auto& row : Rows("submode.tsv")) {
    SCOPED_TRACE(row[0]);
    const AdifModeCode code = AdifModeOf(row[0]);
    EXPECT_EQ(AdifModeName(code), row[1]);
    EXPECT_EQ(AdifSubmodeName(code), row[0]);
  }
}

TEST(AdifTables, ContestIdsAndTheNamesWritten) {
  const auto rows = Rows("contest_id.tsv");
  EXPECT_EQ(rows.size(), 256u);
  for (const auto& row : rows) EXPECT_TRUE(IsAdifContestId(row[0])) << row[0];
  // Every name the writer gives a contest of the shared table is one of the
  // enumeration's, for each mode and season.
  for (int contest = 1; contest <= kContestCount; ++contest) {
    for (ModeNumber mode : {kCW, kSSB, kRTTY}) {
      for (int month : {1, 6, 9}) {
        const std::string name = ContestName(static_cast<ContestId>(contest), mode, month, NameStyle::kAdif);
        if (!name.empty()) {
          EXPECT_TRUE(IsAdifContestId(name)) << contest << " " << name;
        }
      }
    }
  }
}

// Which fields the overflow area keeps: a kept field of the name, in any
// letter case, whatever else stands around it; never a copy, a longer name
// that begins with it, or the name's tag where it is only part of a value.
TEST(AdifOverflowArea, WhichFieldsItKeeps) {
  struct Field {
    std::string_view name, value;
    bool copy;
  };
  const struct {
    const char* what;
    std::vector<Field> fields;
    std::string_view asked;
    bool kept;
  } cases[] = {
      {"empty area", {}, "state", false},
      {"the field", {{"state", "ON", false}}, "state", true},
      {"other letter case", {{"STATE", "ON", false}}, "state", true},
      {"after other fields", {{"app_x", "1", false}, {"comment", "hi", true}, {"state", "ON", false}}, "state", true},
      {"only a copy", {{"state", "ON", true}}, "state", false},
      {"a copy, then the field", {{"state", "ON", true}, {"state", "QC", false}}, "state", true},
      {"longer name", {{"state_x", "ON", false}}, "state", false},
      {"shorter name", {{"stat", "ON", false}}, "state", false},
      {"tag inside a value", {{"comment", "<state:2>ON", false}}, "state", false},
      {"tag inside a copy's value", {{"comment", "x<STATE:2>ON", true}}, "state", false},
      {"tag inside a value, then the field", {{"comment", "<state:2>ON", false}, {"state", "QC", false}}, "state", true},
      {"empty value", {{"call", "", false}}, "call", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char area[sizeof QsoRecord::adifExtra] = {};
    for (const Field& f : c.fields) ASSERT_TRUE(AdifExtraAppend(area, sizeof area, f.name, f.value, f.copy));
    EXPECT_EQ(AdifExtraHas(area, sizeof area, c.asked), c.kept);
  }
}
