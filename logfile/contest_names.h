// The names today's logs give the contests: ADIF's CONTEST_ID and the
// CONTEST tag of a Cabrillo 3.0 log, each with its mode where the contest
// has one name per mode (CQ-WW-CW, CQ-WW-SSB, ...).
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "logfile/contests.h"

namespace tarvune {

// How a contest's name ends for the log's mode.
enum class ModeSuffix : uint8_t {
  kNone,       // one name for every mode: "IARU-HF"
  kCwSsb,      // "-CW", "-SSB"
  kCwSsbRtty,  // "-CW", "-SSB", "-RTTY"
  kCwPhone,    // "-CW", "-PHONE"
  kVhfMonth,   // "-JAN", "-JUN", "-SEP" by the month of the contest
};

struct ContestNameRow {
  std::string_view adif;      // ADIF's CONTEST_ID (without the suffix); "" when ADIF has none
  std::string_view cabrillo;  // Cabrillo's CONTEST (without the suffix); "" when it has none
  ModeSuffix suffix;
};

// Index = ContestId; 2 and 11 are one contest seen from its two sides.
inline constexpr std::array<ContestNameRow, kContestCount + 1> kContestNames{{
    {"", "", ModeSuffix::kNone},
    {"ARRL-SS", "ARRL-SS", ModeSuffix::kCwSsb},
    {"ARRL-DX", "ARRL-DX", ModeSuffix::kCwSsb},
    {"CQ-WW", "CQ-WW", ModeSuffix::kCwSsbRtty},
    {"CQ-WPX", "CQ-WPX", ModeSuffix::kCwSsbRtty},
    {"IARU-HF", "IARU-HF", ModeSuffix::kNone},
    {"ARRL-10", "ARRL-10", ModeSuffix::kNone},
    {"ARRL-160", "ARRL-160", ModeSuffix::kNone},
    {"CQ-160", "CQ-160", ModeSuffix::kCwSsb},
    {"ARRL-FIELD-DAY", "ARRL-FD", ModeSuffix::kNone},
    {"CA-QSO-PARTY", "CA-QSO-PARTY", ModeSuffix::kNone},
    {"ARRL-DX", "ARRL-DX", ModeSuffix::kCwSsb},
    {"DARC-WAEDC", "DARC-WAEDC", ModeSuffix::kCwSsbRtty},
    {"ARRL-VHF", "ARRL-VHF", ModeSuffix::kVhfMonth},
    {"", "", ModeSuffix::kNone},  // general QSOs of an expedition
    {"ALL-ASIAN-DX", "ALL-ASIAN-DX", ModeSuffix::kCwPhone},
    {"NAQP", "NAQP", ModeSuffix::kCwSsbRtty},
    {"", "", ModeSuffix::kNone},  // Grid Loc
    {"YOHFDX", "YO-DX-HF", ModeSuffix::kNone},
    {"", "", ModeSuffix::kNone},  // KCJ
    {"", "", ModeSuffix::kNone},  // Ten-Ten
    {"NA-SPRINT", "NA-SPRINT", ModeSuffix::kCwSsbRtty},
    {"SAC", "SAC", ModeSuffix::kCwSsb},
    {"", "", ModeSuffix::kNone},  // TOEC
    {"JIDX", "JIDX", ModeSuffix::kCwSsb},
    {"", "", ModeSuffix::kNone},  // ARCI
    {"RSGB-IOTA", "RSGB-IOTA", ModeSuffix::kNone},
    {"", "", ModeSuffix::kNone},  // Internet sprint
    {"", "", ModeSuffix::kNone},  // general QSO log
    {"STEW-PERRY", "STEW-PERRY", ModeSuffix::kNone},
    {"HELVETIA", "HELVETIA", ModeSuffix::kNone},
    {"DARC-WAG", "WAG", ModeSuffix::kNone},
    {"ARI-DX", "ARI-DX", ModeSuffix::kNone},
    {"RAC-CANADA-WINTER", "RAC-CANADA-WINTER", ModeSuffix::kNone},
}};

enum class NameStyle : uint8_t { kAdif, kCabrillo };

// The contest's name for a log of the given mode (kCW, kSSB, kRTTY; kAM and
// kFM count as phone) and, for the VHF party, the month (1 to 12). Empty
// when the contest has no such name, or when its name needs a mode the
// contest has no name for (a CQ 160 log on RTTY, or an unknown mode).
std::string ContestName(ContestId contest, ModeNumber mode, int month, NameStyle style);

struct NamedContest {
  ContestId contest = kNoContest;
  ModeNumber mode = kNoMode;  // the mode the name says, kNoMode when it says none
};

// The contest a name of either style stands for (letter case ignored, and
// the other style's spelling accepted too): "CQ-WW-SSB" gives kCQWW and kSSB,
// "ARRL-FD" and "ARRL-FIELD-DAY" kFD, "ARRL-DX-CW" kARRLDX (the side is not
// in the name). An unknown name gives kNoContest.
NamedContest ContestForName(std::string_view name);

}  // namespace tarvune
