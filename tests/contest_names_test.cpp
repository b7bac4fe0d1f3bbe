// The contest names of ADIF and Cabrillo 3.0, both ways.
#include <gtest/gtest.h>

#include "logfile/contest_names.h"

using namespace tarvune;

// Each row is checked in both styles. Where the name carries a mode, as for kCQWW, kNoMode gives
// an empty string rather than a shortened name, and kCQ160 has no name for kRTTY. kVHFQSO takes
// its ending from the month instead: 6 gives JUN and 1 gives JAN, with kNoMode and kFM alike.
TEST(ContestNames, NamesForModeAndMonth) {
  struct Case {
    ContestId contest;
    ModeNumber mode;
    int month;
    const char* adif;
    const char* cabrillo;
  } cases[] = {
      {kCQWW, kCW, 11, "CQ-WW-CW", "CQ-WW-CW"},      {kCQWW, kSSB, 10, "CQ-WW-SSB", "CQ-WW-SSB"},
      {kCQWW, kRTTY, 9, "CQ-WW-RTTY", "CQ-WW-RTTY"}, {kCQWW, kNoMode, 9, "", ""},
      {kCQ160, kRTTY, 1, "", ""},                    {kFD, kNoMode, 6, "ARRL-FIELD-DAY", "ARRL-FD"},
      {kARDXDX, kSSB, 3, "ARRL-DX-SSB", "ARRL-DX-SSB"}, {kVHFQSO, kNoMode, 6, "ARRL-VHF-JUN", "ARRL-VHF-JUN"},
      {kVHFQSO, kFM, 1, "ARRL-VHF-JAN", "ARRL-VHF-JAN"}, {kAA, kAM, 6, "ALL-ASIAN-DX-PHONE", "ALL-ASIAN-DX-PHONE"},
      {kSTEWP, kCW, 12, "STEW-PERRY", "STEW-PERRY"}, {kWAG, kCW, 10, "DARC-WAG", "WAG"},
      {kYODX, kCW, 8, "YOHFDX", "YO-DX-HF"},         {kDXPED, kCW, 1, "", ""}, {kQSO, kCW, 1, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContestName(c.contest, c.mode, c.month, NameStyle::kAdif), c.adif) << int(c.contest);
    EXPECT_EQ(ContestName(c.contest, c.mode, c.month, NameStyle::kCabrillo), c.cabrillo) << int(c.contest);
  }
}

// Reading ignores case and outer spaces and takes either style's spelling, so ARRL-FD and
// ARRL-FIELD-DAY both give kFD. The name has to match as a whole: CQ-WW without a mode, CQ-WW-FT8
// and IARU-HF-X give kNoContest. ARRL-VHF-SEP gives kVHFQSO with kNoMode, since its ending is a
// month.
TEST(ContestNames, NamesRead) {
  struct Case {
    const char* name;
    ContestId contest;
    ModeNumber mode;
  } cases[] = {
      {"CQ-WW-CW", kCQWW, kCW},      {"cq-ww-ssb", kCQWW, kSSB},  {"CQ-WW-RTTY", kCQWW, kRTTY},
      {"ARRL-FD", kFD, kNoMode},     {"ARRL-FIELD-DAY", kFD, kNoMode}, {"ARRL-DX-CW", kARRLDX, kCW},
      {"ARRL-SS-SSB", kSS, kSSB},    {"ARRL-VHF-SEP", kVHFQSO, kNoMode}, {"WAG", kWAG, kNoMode},
      {"DARC-WAG", kWAG, kNoMode},   {"IARU-HF", kIARU, kNoMode}, {"NA-SPRINT-RTTY", kSPRINT, kRTTY},
      {"CQ-WW", kNoContest, kNoMode}, {"CQ-WW-FT8", kNoContest, kNoMode}, {"IARU-HF-X", kNoContest, kNoMode},
      {"ARRL-10-GHZ", kNoContest, kNoMode}, {"", kNoContest, kNoMode}, {" STEW-PERRY ", kSTEWP, kNoMode},
  };
  for (const Case& c : cases) {
    const NamedContest n = ContestForName(c.name);
    EXPECT_EQ(n.contest, c.contest) << c.name;
    EXPECT_EQ(n.mode, c.mode) << c.name;
  }
}
