// The bands every format translates to: the BandNumber of each band, its
// ADIF name and frequency limits, and its Cabrillo frequency column.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "logfile/contests.h"

namespace tarvune {

// Bands beyond the classic numbering 1 to 30, which the older log formats
// use: these are known to ADIF (and Cabrillo where it has a column for
// them) but not to the older formats, whose writers refuse them.
enum ExtraBand : BandNumber {
  kBand2190m = 31, kBand630m = 32, kBand560m = 33, kBand60m = 34, kBand8m = 35, kBand5m = 36,
};
constexpr int kBandCountAll = 36;
// The classic LIGHT band is ADIF's "submm" (300 GHz and up).
constexpr BandNumber kBandLight = 30;

struct BandInfo {
  std::string_view adifName;     // as ADIF writes it; "" for SAT, PACK, NOV
  uint32_t lowest, highest;      // frequency limits in units of 100 Hz (inclusive); 0 for none
  std::string_view cabrilloCode; // Cabrillo's frequency column for the band ("" where it has none);
                                 // below 30 MHz the band's lower edge in kHz
};

// Index = BandNumber; entry 0 is "unknown".
inline constexpr std::array<BandInfo, kBandCountAll + 1> kBandInfo{{
    {"", 0, 0, ""},
    {"160m", 18000, 20000, "1800"},
    {"80m", 35000, 40000, "3500"},
    {"40m", 70000, 73000, "7000"},
    {"30m", 101000, 101500, "10100"},
    {"20m", 140000, 143500, "14000"},
    {"17m", 180680, 181680, "18068"},
    {"15m", 210000, 214500, "21000"},
    {"12m", 248900, 249900, "24890"},
    {"10m", 280000, 297000, "28000"},
    {"6m", 500000, 540000, "50"},
    {"4m", 700000, 710000, "70"},
    {"2m", 1440000, 1480000, "144"},
    {"1.25m", 2220000, 2250000, "222"},
    {"70cm", 4200000, 4500000, "432"},
    {"33cm", 9020000, 9280000, "902"},
    {"23cm", 12400000, 13000000, "1.2G"},
    {"13cm", 23000000, 24500000, "2.3G"},
    {"9cm", 33000000, 35000000, "3.4G"},
    {"6cm", 56500000, 59250000, "5.7G"},
    {"3cm", 100000000, 105000000, "10G"},
    {"1.25cm", 240000000, 242500000, "24G"},
    {"6mm", 470000000, 472000000, "47G"},
    {"4mm", 755000000, 810000000, "75G"},
    {"2.5mm", 1199800000, 1230000000, "122G"},
    {"2mm", 1340000000, 1490000000, "134G"},
    {"1mm", 2410000000u, 2500000000u, "241G"},
    {"", 0, 0, ""},  // satellite
    {"", 0, 0, ""},  // packet
    {"", 0, 0, ""},  // novice
    {"submm", 3000000000u, 4294967295u, "LIGHT"},  // light: the ADIF band above 300 GHz
    {"2190m", 1357, 1378, "136"},
    {"630m", 4720, 4790, "472"},
    {"560m", 5010, 5040, "501"},
    {"60m", 50600, 54500, "5060"},
    {"8m", 400000, 450000, ""},
    {"5m", 540001, 699000, ""},
}};

// The band whose limits hold the frequency (units of 100 Hz), or 0.
BandNumber BandForFrequency(uint32_t frequency);
// The band ADIF names so (letter case ignored), or 0.
BandNumber BandForAdifName(std::string_view name);
// The band of a Cabrillo frequency column: a band code ("50", "144",
// "1.2G", "LIGHT"...) or a frequency in kHz; 0 when it names none.
BandNumber BandForCabrilloColumn(std::string_view column);
// Whether the older formats' numbering (1 to 30) has the band.
constexpr bool IsClassicBand(BandNumber band) { return band >= 1 && band <= kBandCount; }

}  // namespace tarvune
