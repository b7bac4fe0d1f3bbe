// The shared numberings every format translates to: contests, bands, modes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace tarvune {

using ContestId = uint8_t;
using BandNumber = uint8_t;
using ModeNumber = uint8_t;

enum Contest : ContestId {
  kNoContest = 0,
  kSS = 1, kARRLDX = 2, kCQWW = 3, kWPX = 4, kIARU = 5, kARRL10 = 6, kARRL160 = 7, kCQ160 = 8,
  kFD = 9, kCQP = 10, kARDXDX = 11, kWAE = 12, kVHFQSO = 13, kDXPED = 14, kAA = 15, kNAQP = 16,
  kGRIDLOC = 17, kYODX = 18, kKCJ = 19, k1010 = 20, kSPRINT = 21, kSAC = 22, kTOEC = 23,
  kJADX = 24, kARCI = 25, kIOTA = 26, kINTSPR = 27, kQSO = 28, kSTEWP = 29, kHELV = 30,
  kWAG = 31, kARI = 32, kRAC = 33,
};
constexpr int kContestCount = 33;

enum Mode : ModeNumber {
  kNoMode = 0, kCW = 1, kSSB = 2, kRTTY = 3, kAM = 4, kFM = 5, kTOR = 6, kPKT = 7, kPACTOR = 8, kGTOR = 9,
};
constexpr int kModeCount = 9;
constexpr int kBandCount = 30;

struct ContestEntry {
  ContestId id;
  std::string_view code;     // what follows "-c" on the command line
  std::string_view trTitle;  // the contest's name in a TR listing title
};

// Index = ContestId; entry 0 is the empty "no contest" row.
inline constexpr std::array<ContestEntry, kContestCount + 1> kContests{{
    {0, "", ""},
    {1, "SS", "ARRL Sweepstakes"},
    {2, "ARRLDX", "ARRL DX Test"},
    {3, "CQWW", "CQ WW Contest"},
    {4, "WPX", "CQ WPX Contest"},
    {5, "IARU", "IARU Radiosport"},
    {6, "ARRL10", "ARRL Ten Meter Contest"},
    {7, "ARRL160", "ARRL 160 Contest"},
    {8, "CQ160", "CQ 160 Contest"},
    {9, "FD", "Field Day"},
    {10, "CQP", "California QSO Party"},
    {11, "ARDXDX", "ARRL DX Test"},
    {12, "WAE", "WAE Contest"},
    {13, "VHFQSO", "VHF QSO Party"},
    {14, "DXPED", "General QSOs"},
    {15, "AA", "All Asian"},
    {16, "NAQP", "North American QSO Party"},
    {17, "GRIDLOC", "Grid Loc Contest"},
    {18, "YODX", "YO DX Contest"},
    {19, "KCJ", "KCJ Single Op Contest"},
    {20, "1010", "Ten Ten QSO Party"},
    {21, "SPRINT", "North American Sprint"},
    {22, "SAC", "Scandinavian Contest"},
    {23, "TOEC", "TOEC WW GRID CONTEST"},
    {24, "JADX", "Japan International DX Test"},
    {25, "ARCI", "ARCI QSO PARTY"},
    {26, "IOTA", "RSGB IOTA Contest"},
    {27, "INTSPR", "Internet SprINT"},
    {28, "QSO", " "},
    {29, "STEWP", "STEW PERRY TOPBAND CHALLENGE"},
    {30, "HELV", "Helvetia Contest"},
    {31, "WAG", "Worked All Germany Contest"},
    {32, "ARI", "ARI International DX Contest"},
    {33, "RAC", "RAC Winter Contest"},
}};

// The ADIF names of the fields a contact's received exchange in the contest
// is read from and written to by the formats that store the contest's own
// exchange (the record's typed values: serial, zone, section, name, QTH,
// exchange text...). The report of a general log (0): RST_RCVD.
std::span<const std::string_view> ExchangeFieldNames(ContestId id);

// The contest whose "-c" code is a prefix of text (case-sensitive, codes
// tried from 1 to 33), or 0.
ContestId ContestForCode(std::string_view text);

}  // namespace tarvune
