/*
 * Translates ADIF text into the converter's numbers and back: modes, bands, contests and watts,
 * with a check of field names beside them. The table searches here go from the first row on, so
 * the earlier of two matching rows wins. No state is kept between calls. A mode travels as a pair
 * of 1-based row numbers, which AdifModeOf makes and AdifModeName and AdifSubmodeName turn back
 * into text.
 */
#include "formats/adif/adif_fields.h"

#include <cstring>

#include "logfile/bands.h"
#include "logfile/contest_names.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

#include "formats/adif_enumerations.inc"

// AdifModeOf stores a row's index plus one in a uint8_t and keeps 0 for none, so a longer table
// would wrap.
static_assert(std::size(kAdifModeRows) < 255 && std::size(kAdifSubmodeRows) < 255);
// Catches a name added to the list but not to the AdifField enum, or the reverse; two entries
// swapped in one of them would still pass.
static_assert(kAdifFieldNames.size() == kProgramVersionField + 1);

// Old short contest names, as the converter wrote them before; index = ContestId.
constexpr std::array<std::string_view, kContestCount + 1> kOldContestNames{
    "",     "SS",    "ARRLDX", "CQWW", "WPX",    "IARU", "ARRL10", "ARRL160", "CQ160", "FD",   "CQP",   "ARRLDX",
    "WAE",  "VHFQSO", "DXPED", "AA",   "NAQP",   "GRIDLOC", "YODX", "KCJ",   "1010",    "SPRINT", "SAC", "TOEC",
    "JADX", "ARCI",  "IOTA",   "SprINT", "GENQSO", "STEWP", "HELV", "WAG",  "ARI",     "RAC"};

}  // namespace

bool IsAdifFieldName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters without
    // this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == ',' || c == ':' || c == '<' || c == '>' || c == '{' || c == '}') return false;
  }
  return true;
}

namespace {

int FindMode(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kAdifModeRows); ++i)
    if (EqualsNoCase(text, kAdifModeRows[i].name)) return static_cast<int>(i);
  return -1;
}
int FindSubmode(std::string_view text) {
  for (std::size_t i = 0; i < std::size(kAdifSubmodeRows); ++i)
    if (EqualsNoCase(text, kAdifSubmodeRows[i].name)) return static_cast<int>(i);
  return -1;
}

}  // namespace

AdifModeCode AdifModeOf(std::string_view text) {
  const int mode = FindMode(text);
  if (mode >= 0 && !kAdifModeRows[mode].importOnly) return {static_cast<uint8_t>(mode + 1), 0};
  // USB, LSB and the import-only spellings (PSK31, JT65A, C4FM...) are
  // submodes of the mode the enumeration gives them.
  const int sub = FindSubmode(text);
  // An import-only mode gets here too: it becomes its parent mode plus submode if a submode row
  // has its name, and otherwise keeps its own mode row below.
  if (sub >= 0) {
    const int parent = FindMode(kAdifSubmodeRows[sub].mode);
    if (parent >= 0) return {static_cast<uint8_t>(parent + 1), static_cast<uint8_t>(sub + 1)};
  }
  if (mode >= 0) return {static_cast<uint8_t>(mode + 1), 0};
  return {};
}

std::string_view AdifModeName(AdifModeCode code) {
  // Only 0 is tested, so any other row number must come from AdifModeOf.
  return code.modeRow == 0 ? std::string_view() : kAdifModeRows[code.modeRow - 1].name;
}
std::string_view AdifSubmodeName(AdifModeCode code) {
  return code.submodeRow == 0 ? std::string_view() : kAdifSubmodeRows[code.submodeRow - 1].name;
}
std::string_view AdifSubmodeSpelling(std::string_view text) {
  const int sub = FindSubmode(text);
  return sub >= 0 ? kAdifSubmodeRows[sub].name : text;
}

ModeNumber ClassicModeOf(std::string_view mode, std::string_view submode) {
  struct Pair {
    std::string_view mode;
    ModeNumber number;
  };
  static constexpr Pair kPairs[] = {{"CW", kCW},   {"SSB", kSSB}, {"RTTY", kRTTY}, {"AM", kAM},        {"FM", kFM},
                                    {"TOR", kTOR}, {"PKT", kPKT}, {"PAC", kPACTOR}, {"PACTOR", kPACTOR}, {"FSK", kRTTY}};
  // The submode counts for TOR alone: TOR with GTOR gives kGTOR, TOR with anything else kTOR.
  for (const Pair& p : kPairs)
    if (EqualsNoCase(mode, p.mode)) return p.number == kTOR && EqualsNoCase(submode, "GTOR") ? ModeNumber{kGTOR} : p.number;
  return kNoMode;
}

AdifModePair AdifModeForClassic(ModeNumber mode) {
  // Indexed by mode number, so the order of the entries must follow those numbers.
  static constexpr std::array<AdifModePair, kModeCount + 1> kNames{{
      {"", ""}, {"CW", ""}, {"SSB", ""}, {"RTTY", ""}, {"AM", ""}, {"FM", ""}, {"TOR", ""}, {"PKT", ""},
      {"PAC", ""}, {"TOR", "GTOR"}}};
  return mode <= kModeCount ? kNames[mode] : AdifModePair{};
}

bool IsAdifContestId(std::string_view name) {
  for (const AdifContestRow& row : kAdifContestRows)
    if (EqualsNoCase(name, row.name)) return true;
  return false;
}

BandNumber AdifBandOf(std::string_view text) {
  // The old names below are tried only when this lookup gives 0.
  if (const BandNumber b = BandForAdifName(text)) return b;
  struct Old {
    std::string_view name;
    BandNumber band;
  };
  static constexpr Old kOld[] = {{"??M", 11}, {"35cm", 15}, {"2cm", 21}, {"SAT", 27},
                                 {"PACK", 28},  {"NOV", 29},  {"LIGHT", kBandLight}};
  for (const Old& o : kOld)
    if (EqualsNoCase(text, o.name)) return o.band;
  return 0;
}

Reading<int32_t> ReadAdifPower(std::string_view text) {
  using R = Reading<int32_t>;
  if (text.empty()) return R::None();
  std::size_t i = 0, digits = 0;
  int64_t whole = 0;
  bool exact = true;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    whole = whole * 10 + (text[i] - '0');
    // Starting again from 0 keeps a long run of digits from overflowing the int64_t; exact stays
    // false, so 2147483648 ends as -1.
    if (whole > INT32_MAX) {
      exact = false;
      whole = 0;
    }
  }
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      if (text[i] != '0') exact = false;
  // Whatever stopped the scan is refused, as the W of "100W" or the second point of "1.2.3".
  if (i != text.size()) {
    const char c = text[i];
    return R::Bad(c == '-' || c == '+' ? "a sign in it" : "not a number of watts");
  }
  // Digits on either side of the point will do: "5." gives 5 and ".5" gives -1, while "." alone
  // fails here.
  if (digits == 0) return R::Bad("no digits");
  return R::Of(exact ? static_cast<int32_t>(whole) : -1);
}

// Letter case counts, and the text may be a mere beginning of a name: "ARRL" gives 2 (ARRLDX) and
// "ARRL1" gives 6 (ARRL10). ARRLDX stands at 2 and 11, so 11 is never returned.
ContestId OldAdifContestOf(std::string_view value) {
  if (!value.empty())
    for (int id = 1; id <= kContestCount; ++id)
      if (kOldContestNames[static_cast<std::size_t>(id)][0] == value[0] &&
          kOldContestNames[static_cast<std::size_t>(id)].starts_with(value))
        return static_cast<ContestId>(id);
  return 0;
}

std::string_view AdifContestName(ContestId contest, ModeNumber mode, int month, char (&buffer)[40]) {
  if (contest < 1 || contest > kContestCount) return {};
  const std::string name = ContestName(contest, mode, month, NameStyle::kAdif);
  // A name of 40 characters or more falls back to the old short name, which lies in the static
  // table and leaves the buffer untouched.
  if (name.empty() || name.size() >= sizeof buffer) return kOldContestNames[contest];
  std::memcpy(buffer, name.data(), name.size());
  // The view points into the caller's buffer, as name ends with this call; no NUL is written, so
  // its size must be used.
  return std::string_view(buffer, name.size());
}

}  // namespace tarvune
