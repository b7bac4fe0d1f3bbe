/*
 * Turns a frequency, an ADIF band name or a Cabrillo column into a band number, 0 when nothing
 * matches; a Cabrillo column that is no known code is read as kHz and goes through the frequency
 * lookup.
 */
#include "logfile/bands.h"

#include "logfile/text.h"

namespace tarvune {

BandNumber BandForFrequency(uint32_t frequency) {
  if (frequency == 0) return 0;
  for (std::size_t b = 1; b < kBandInfo.size(); ++b) {
    const BandInfo& info = kBandInfo[b];
    // Both edges belong to the band; an entry whose highest is 0 has no range and is skipped.
    if (info.highest != 0 && frequency >= info.lowest && frequency <= info.highest)
      return static_cast<BandNumber>(b);
  }
  return 0;
}

BandNumber BandForAdifName(std::string_view name) {
  if (name.empty()) return 0;
  for (std::size_t b = 1; b < kBandInfo.size(); ++b)
    if (!kBandInfo[b].adifName.empty() && EqualsNoCase(name, kBandInfo[b].adifName)) return static_cast<BandNumber>(b);
  return 0;
}

BandNumber BandForCabrilloColumn(std::string_view column) {
  if (column.empty()) return 0;
  for (std::size_t b = 10; b <= kBandCount; ++b)
    if (!kBandInfo[b].cabrilloCode.empty() && EqualsNoCase(column, kBandInfo[b].cabrilloCode))
      return static_cast<BandNumber>(b);
  // Older spellings of the highest band codes.
  if (EqualsNoCase(column, "76G")) return 23;
  if (EqualsNoCase(column, "119G") || EqualsNoCase(column, "123G")) return 24;
  if (EqualsNoCase(column, "142G")) return 25;
  if (EqualsNoCase(column, "300G")) return kBandLight;
  // Otherwise a frequency in kHz (or a band edge written as one).
  for (char c : column)
    if (c < '0' || c > '9') return 0;
  // Six digits at most keep the product below within 32 bits: 999999 gives 9999990.
  if (column.size() > 6) return 0;
  const long khz = LeadingNumber(column);
  // The lookup counts in 100 Hz steps, so 14025 kHz is passed as 140250.
  return khz > 0 ? BandForFrequency(static_cast<uint32_t>(khz) * 10u) : 0;
}

}  // namespace tarvune
