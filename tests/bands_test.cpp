// The shared band table: frequency limits, ADIF names, Cabrillo columns.
#include <gtest/gtest.h>

#include "logfile/bands.h"

using namespace tarvune;

// Upper limits are inclusive: 20000 (2 MHz) is still band 1 and 20001 is no band, while 540000 and
// 540001 fall on either side of the 6m/5m boundary.
TEST(Bands, FrequencyLimitsAndNames) {
  struct Case {
    // Needs all 32 unsigned bits: the 3500000000 row (350 GHz) exceeds the signed maximum of
    // 2147483647.
    uint32_t frequency;  // units of 100 Hz
    BandNumber band;
    const char* adif;
  } cases[] = {
      {1370, kBand2190m, "2190m"}, {4750, kBand630m, "630m"},  {18000, 1, "160m"},   {20000, 1, "160m"},
      {20001, 0, ""},              {53305, kBand60m, "60m"},   {140250, 5, "20m"},   {402000, kBand8m, "8m"},
      {500950, 10, "6m"},          {540000, 10, "6m"},         {540001, kBand5m, "5m"}, {702000, 11, "4m"},
      {1442000, 12, "2m"},         {9030000, 15, "33cm"},      {1200000000, 24, "2.5mm"},
      {3500000000u, kBandLight, "submm"}, {0, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BandForFrequency(c.frequency), c.band) << c.frequency;
    // Band 0 means no band, so those rows check the frequency lookup alone and their empty name is
    // not looked up.
    if (c.band != 0) {
      EXPECT_EQ(kBandInfo[c.band].adifName, c.adif);
      EXPECT_EQ(BandForAdifName(c.adif), c.band);
    }
  }
  // Names match in either case; an unknown name gives 0.
  EXPECT_EQ(BandForAdifName("2M"), 12);
  EXPECT_EQ(BandForAdifName("35cm"), 0);
  EXPECT_EQ(BandForAdifName("SAT"), 0);
}

// A column may be kHz or a band code: "144200" and "144" both give 12, while "1799", just under
// the 160m edge, gives 0.
TEST(Bands, CabrilloColumns) {
  struct Case {
    const char* column;
    BandNumber band;
  } cases[] = {
      {"1800", 1}, {"3799", 2},  {"14000", 5}, {"28500", 9}, {"50", 10},   {"144", 12},  {"432", 14},
      {"902", 15}, {"1.2G", 16}, {"2.3G", 17}, {"10G", 20},  {"122G", 24}, {"119G", 24}, {"LIGHT", 30},
      {"light", 30}, {"136", kBand2190m}, {"5357", kBand60m}, {"1799", 0}, {"144200", 12}, {"", 0}, {"X", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BandForCabrilloColumn(c.column), c.band) << c.column;
}
