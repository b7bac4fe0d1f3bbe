/*
 * Builds a contest's name from its table row and splits such a name back into contest and mode.
 * ContestName joins the row's stem and a word chosen by the row's suffix kind; ContestForName
 * tries the stems of each row in turn and then reads what follows them. Both work only on constant
 * tables, so they share no changing state.
 */
#include "logfile/contest_names.h"

#include "logfile/text.h"

namespace tarvune {

namespace {

struct SuffixWord {
  std::string_view word;
  ModeNumber mode;
};

// Words accepted when reading; PH and RY are read but never written by ModeWord.
constexpr std::array<SuffixWord, 6> kModeWords{{
    {"CW", kCW}, {"SSB", kSSB}, {"PHONE", kSSB}, {"PH", kSSB}, {"RTTY", kRTTY}, {"RY", kRTTY},
}};
constexpr std::array<std::string_view, 3> kVhfMonths{"JAN", "JUN", "SEP"};

// An empty result means the contest has no name for this mode, and ContestName then returns no
// name at all.
std::string_view ModeWord(ModeSuffix suffix, ModeNumber mode) {
  const bool phone = mode == kSSB || mode == kAM || mode == kFM;
  switch (suffix) {
    case ModeSuffix::kCwSsb: return mode == kCW ? "CW" : phone ? "SSB" : "";
    case ModeSuffix::kCwSsbRtty: return mode == kCW ? "CW" : phone ? "SSB" : mode == kRTTY ? "RTTY" : "";
    case ModeSuffix::kCwPhone: return mode == kCW ? "CW" : phone ? "PHONE" : "";
    default: return "";
  }
}

// The ARRL VHF parties: January, June and September; the months around
// them are taken as the nearest party.
std::string_view VhfMonth(int month) {
  if (month >= 1 && month <= 3) return "JAN";
  if (month >= 4 && month <= 7) return "JUN";
  if (month >= 8 && month <= 12) return "SEP";
  return "";
}

}  // namespace

std::string ContestName(ContestId contest, ModeNumber mode, int month, NameStyle style) {
  if (contest < 1 || contest > kContestCount) return {};
  const ContestNameRow& row = kContestNames[contest];
  const std::string_view stem = style == NameStyle::kAdif ? row.adif : row.cabrillo;
  if (stem.empty()) return {};
  std::string_view tail;
  if (row.suffix == ModeSuffix::kVhfMonth) tail = VhfMonth(month);
  else if (row.suffix != ModeSuffix::kNone) tail = ModeWord(row.suffix, mode);
  // A stem without its required ending is not a name: kCwSsb with kRTTY gives "", while kCQWW with
  // kFM gives "CQ-WW-SSB".
  if (row.suffix != ModeSuffix::kNone && tail.empty()) return {};
  std::string name(stem);
  if (!tail.empty()) name.append("-").append(tail);
  return name;
}

NamedContest ContestForName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  if (name.empty()) return {};
  for (int id = 1; id <= kContestCount; ++id) {
    if (id == kARDXDX) continue;  // the same names as kARRLDX
    const ContestNameRow& row = kContestNames[static_cast<std::size_t>(id)];
    for (std::string_view stem : {row.adif, row.cabrillo}) {
      // Only the start is compared here; a stem that matches with an unfitting rest moves on to
      // the next stem or row.
      if (stem.empty() || name.size() < stem.size() || !EqualsNoCase(name.substr(0, stem.size()), stem)) continue;
      const std::string_view rest = name.substr(stem.size());
      if (row.suffix == ModeSuffix::kNone) {
        if (rest.empty()) return {static_cast<ContestId>(id), kNoMode};
        continue;
      }
      // A row with a suffix needs a dash and at least one character after it, so "CQ-WW" alone is
      // unknown.
      if (rest.size() < 2 || rest[0] != '-') continue;
      const std::string_view word = rest.substr(1);
      if (row.suffix == ModeSuffix::kVhfMonth) {
        // The month only has to be one of the three; it is not passed on to the caller.
        for (std::string_view m : kVhfMonths)
          if (EqualsNoCase(word, m)) return {static_cast<ContestId>(id), kNoMode};
        continue;
      }
      // The word is looked up without regard to the row's suffix kind, so "CQ-WW-PH" also gives
      // kSSB.
      for (const SuffixWord& w : kModeWords)
        if (EqualsNoCase(word, w.word)) return {static_cast<ContestId>(id), w.mode};
    }
  }
  return {};
}

}  // namespace tarvune
