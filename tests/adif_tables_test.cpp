// The converter's ADIF tables against the enumeration tables they come
// from (formats/adif/tables/*.tsv): bands with their limits, modes and
// submodes, contest IDs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/adif/adif_fields.h"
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
