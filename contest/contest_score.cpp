#include "contest/contest_score.h"

#include <array>
#include <cmath>
#include <cstring>

#include "contest/contest_rules_file.h"
#include "contest/value_lists.h"
#include "contest/wpx_prefix.h"
#include "formats/cabrillo/cab_template.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/text.h"
#include "logfile/value_reading.h"

namespace tarvune {

namespace {

constexpr std::size_t kScoreModeCount = kScoreModes.size();
constexpr std::size_t kBandSlots = kBandCountAll + 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAlnumWord(std::string_view s, std::size_t most) {
  if (s.empty() || s.size() > most) return false;
  for (char c : s)
    if (!IsDigit(c) && !IsLetter(c)) return false;
  return true;
}

// A text in upper case, in a buffer of its own (a longer text is cut).
struct Upper {
  char text[40];
  std::size_t size = 0;
  explicit Upper(std::string_view s) {
    size = s.size() < sizeof text ? s.size() : sizeof text;
    for (std::size_t i = 0; i < size; ++i) text[i] = UpperAscii(s[i]);
  }
  std::string_view View() const { return std::string_view(text, size); }
};

// The words of a text between blanks.
struct Words {
  std::array<std::string_view, 12> word;
  std::size_t count = 0;
  std::size_t next = 0;  // the first word not yet taken
  void Split(std::string_view text) {
    count = next = 0;
    std::size_t i = 0;
    while (i < text.size() && count < word.size()) {
      while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
      const std::size_t start = i;
      while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
      if (i > start) word[count++] = text.substr(start, i - start);
    }
  }
  std::string_view Peek() const { return next < count ? word[next] : std::string_view(); }
  std::string_view Take() { return next < count ? word[next++] : std::string_view(); }
};

// A key of the scorer's sets, 16 bytes: what it is (a dupe, a multiplier
// column), the band and mode of its scope, and its text in upper case, up
// to 13 characters (a longer one: 0xFF, its first 4 and 64 bits of a hash
// of it all).
struct Key {
  char bytes[16];
};

uint64_t HashText(std::string_view s) {
  uint64_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
  return h;
}

// A multiplier value in its column and scope as one number (letter case
// ignored), for what a cross-check keeps of each QSO.
uint64_t MultKeyHash(std::size_t column, uint8_t band, uint8_t mode, std::string_view value) {
  uint64_t h = 1469598103934665603ull ^ (column << 16 | uint64_t{band} << 8 | mode);
  for (char c : value) h = (h ^ static_cast<unsigned char>(UpperAscii(c))) * 1099511628211ull;
  return h;
}

Key MakeKey(uint8_t tag, uint8_t band, uint8_t mode, std::string_view text) {
  Key k;
  std::memset(k.bytes, 0, sizeof k.bytes);
  k.bytes[0] = static_cast<char>(tag);
  k.bytes[1] = static_cast<char>(band);
  k.bytes[2] = static_cast<char>(mode);
  if (text.size() <= 13) {
    for (std::size_t i = 0; i < text.size(); ++i) k.bytes[3 + i] = UpperAscii(text[i]);
  } else {
    k.bytes[3] = static_cast<char>(0xFF);
    for (std::size_t i = 0; i < 4; ++i) k.bytes[4 + i] = UpperAscii(text[i]);
    const uint64_t h = HashText(text);
    std::memcpy(k.bytes + 8, &h, 8);
  }
  return k;
}

// Remembers the first QSO of each key; cleared for each log, keeping its
// room.
class KeySet {
 public:
  void Clear() {
    if (++generation_ == 0) {
      for (Slot& s : slots_) s.generation = 0;
      generation_ = 1;
    }
    used_ = 0;
  }
  // The `where` of the first of the key, or 0 after adding it.
  uint64_t FirstOrAdd(const Key& key, uint64_t where) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.generation != generation_) {
        s.key = key;
        s.where = where;
        s.generation = generation_;
        ++used_;
        return 0;
      }
      if (Same(s.key, key)) return s.where;
    }
  }

 private:
  struct Slot {
    Key key;
    uint64_t where = 0;
    uint32_t generation = 0;
  };
  static bool Same(const Key& a, const Key& b) {
    return SameBytes(std::string_view(a.bytes, sizeof a.bytes), std::string_view(b.bytes, sizeof b.bytes));
  }
  static uint64_t Hash(const Key& key) {
    uint64_t h = 0x632BE59BD9B4E019ull;
    for (std::size_t i = 0; i < sizeof key.bytes; i += 8) {
      uint64_t w;
      std::memcpy(&w, key.bytes + i, 8);
      h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    }
    // The low bits pick the slot: the high bits mixed into them.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const uint32_t live = generation_;
    generation_ = 1;
    used_ = 0;
    for (const Slot& s : old)
      if (s.generation == live) FirstOrAdd(s.key, s.where);
  }
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  uint32_t generation_ = 1;
};

// The tags of the keys.
constexpr uint8_t kDupeTag = 0xFE;
constexpr uint8_t kBonusTag = 0xFD;

// The ADIF fields a received (and a sent) value of a type is in; ""
// where a log keeps it only among the exchange's words.
struct FieldPlace {
  FieldType type;
  std::string_view received, received2, sent;
};
constexpr std::array<FieldPlace, 17> kFieldPlaces{{
    {FieldType::kRst, "RST_RCVD", "", "RST_SENT"},
    {FieldType::kSerial, "SRX", "", "STX"},
    {FieldType::kCqZone, "CQZ", "", "MY_CQ_ZONE"},
    {FieldType::kItuZone, "ITUZ", "", "MY_ITU_ZONE"},
    {FieldType::kState, "STATE", "", "MY_STATE"},
    {FieldType::kProvince, "VE_PROV", "STATE", "MY_STATE"},
    {FieldType::kStateProvince, "STATE", "VE_PROV", "MY_STATE"},
    {FieldType::kSection, "ARRL_SECT", "", "MY_ARRL_SECT"},
    {FieldType::kName, "NAME", "", ""},
    {FieldType::kGrid, "GRIDSQUARE", "", "MY_GRIDSQUARE"},
    {FieldType::kPower, "RX_PWR", "", "TX_PWR"},
    {FieldType::kCheck, "CHECK", "", ""},
    {FieldType::kPrecedence, "PRECEDENCE", "", ""},
    {FieldType::kClass, "CLASS", "", ""},
    {FieldType::kIota, "IOTA", "", "MY_IOTA"},
    {FieldType::kCounty, "CNTY", "", "MY_CNTY"},
    {FieldType::kAge, "AGE", "", ""},
}};

const FieldPlace* PlaceOf(FieldType type) {
  for (const FieldPlace& p : kFieldPlaces)
    if (p.type == type) return &p;
  return nullptr;
}

// The station kinds that only a station's exchange shows.
bool ShownByExchange(StationKind kind) {
  return kind == StationKind::kHq || kind == StationKind::kOfficial || kind == StationKind::kMember ||
         kind == StationKind::kIsland || kind == StationKind::kHome;
}

bool HasMode(const std::vector<ContestMode>& modes, ContestMode m) {
  for (ContestMode x : modes)
    if (x == m) return true;
  return false;
}

// The rules' mode of a QSO; false for a QSO without a mode.
bool ContestModeOf(const QsoRecord& q, uint8_t column, ContestMode& mode) {
  const std::string_view name(q.modeName, FieldLength(q.modeName, sizeof q.modeName));
  const std::string_view sub(q.submode, FieldLength(q.submode, sizeof q.submode));
  switch (column) {
    case 0: mode = ContestMode::kCw; return true;
    case 1: mode = EqualsNoCase(name, "AM") ? ContestMode::kAm : ContestMode::kSsb; return true;
    case 2: mode = ContestMode::kFm; return true;
    case 3: mode = ContestMode::kRtty; return true;
    case 4:
      mode = EqualsNoCase(name, "FT8") ? ContestMode::kFt8
             : EqualsNoCase(sub, "FT4") || EqualsNoCase(name, "FT4") ? ContestMode::kFt4
                                                                     : ContestMode::kDigi;
      return true;
    default: return false;
  }
}

// Whether a QSO's mode is one of modes: the same, or for a mode the list
// does not name, SSB standing for phone and DIGI for the digital modes.
bool ModeIn(const std::vector<ContestMode>& modes, ContestMode m) {
  if (HasMode(modes, m)) return true;
  if ((m == ContestMode::kAm || m == ContestMode::kFm) && HasMode(modes, ContestMode::kSsb)) return true;
  if ((m == ContestMode::kRtty || m == ContestMode::kFt8 || m == ContestMode::kFt4) && HasMode(modes, ContestMode::kDigi))
    return true;
  return false;
}

bool HasBand(const std::vector<BandNumber>& bands, BandNumber b) {
  for (BandNumber x : bands)
    if (x == b) return true;
  return false;
}

std::string_view BandText(BandNumber band) {
  if (band == 0 || band >= kBandInfo.size() || kBandInfo[band].adifName.empty()) return "none";
  return kBandInfo[band].adifName;
}

// A positive number as text in buffer (of at least 12 characters); "" for
// none (0 or less). A multiplier's value is made for every QSO: no format
// string is read for it.
std::string_view NumberText(long n, char* buffer) {
  if (n <= 0) return {};
  char digits[20];
  std::size_t k = 0;
  for (; n > 0 && k < sizeof digits; n /= 10) digits[k++] = static_cast<char>('0' + n % 10);
  for (std::size_t i = 0; i < k; ++i) buffer[i] = digits[k - 1 - i];
  return std::string_view(buffer, k);
}

// A call the score takes: one ReadCall takes, or one of letters alone
// (and '/'), which the WPX rules give a prefix (RAEM: RA0).
bool ScorableCall(std::string_view call) {
  if (ReadCall(call).Valid()) return true;
  if (call.size() < 3 || call.size() > 31) return false;
  for (char c : call)
    if (!IsLetter(c) && c != '/') return false;
  return true;
}

// The centre of a grid square (degrees), false for a text that is none.
bool GridCentre(std::string_view grid, double& lat, double& lon) {
  if (grid.size() < 4 || !ReadGrid(grid.substr(0, grid.size() >= 6 ? 6 : 4)).Valid()) return false;
  lon = (UpperAscii(grid[0]) - 'A') * 20.0 + (grid[2] - '0') * 2.0 - 180.0;
  lat = (UpperAscii(grid[1]) - 'A') * 10.0 + (grid[3] - '0') * 1.0 - 90.0;
  if (grid.size() >= 6) {
    lon += (UpperAscii(grid[4]) - 'A') * (2.0 / 24) + 1.0 / 24;
    lat += (UpperAscii(grid[5]) - 'A') * (1.0 / 24) + 0.5 / 24;
  } else {
    lon += 1.0;
    lat += 0.5;
  }
  return true;
}

double DistanceKm(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double a = std::sin((lat2 - lat1) * kRad / 2), b = std::sin((lon2 - lon1) * kRad / 2);
  const double h = a * a + std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * b * b;
  return 2 * 6371.0 * std::asin(std::sqrt(h < 1 ? h : 1));
}

}  // namespace

uint8_t ScoreModeColumn(const QsoRecord& q) {
  const std::string_view code = CabModeCode(q);
  for (std::size_t i = 0; i + 1 < kScoreModes.size(); ++i)
    if (code == kScoreModes[i]) return static_cast<uint8_t>(i);
  return static_cast<uint8_t>(kScoreModes.size() - 1);
}

uint8_t ModeClassOfColumn(std::size_t column) {
  switch (column) {
    case 0: return 1;
    case 1:
    case 2: return 2;
    case 3:
    case 4: return 3;
    default: return 0;
  }
}

std::string ScoreAmount(double value) {
  char text[48];
  const double whole = std::floor(value + 0.5);
  if (std::fabs(value - whole) < 1e-6) {
    FormatTo(text, sizeof text, "%.0f", whole);
  } else {
    FormatTo(text, sizeof text, "%.2f", value);
    std::size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
  }
  return text;
}

// What the scorer knows of one station: its country (the country list's
// entry, with a word's own zones and continent), and the kind its exchange
// shows.
struct StationFacts {
  const CountryEntry* entry = nullptr;
  int country = -1;  // the index of the country list; -1 unknown
  bool maritime = false;
  int cqZone = 0, ituZone = 0;
  StationKind shown = StationKind::kAll;  // a kind only the exchange shows (kAll: none)
  // A group the file names without its prefixes (EUDXC's European Union
  // members): whether the station is in it, as the block its exchange
  // read by shows; shownGroup empty when no block of such a group did.
  std::string_view shownGroup;
  bool inShownGroup = false;
  std::string_view iota, grid;
  std::string_view Designator() const { return entry != nullptr ? std::string_view(entry->designator) : std::string_view(); }
  std::string_view Continent() const { return entry != nullptr ? std::string_view(entry->continent) : std::string_view(); }
};

// The exchange values of one QSO, by the field of the rule that read them.
struct ExchangeValues {
  const ExchangeRule* rule = nullptr;
  std::array<std::string_view, 12> text;  // by field; "" where none
  std::string_view bad;                   // the first field it cannot read: its type's word
  std::string_view badText;
};

struct ContestScorer::Impl {
  std::shared_ptr<const CtyFile> cty;
  std::shared_ptr<const AreaFile> areas;
  const ContestRules* rules = nullptr;
  const ContestName* name = nullptr;
  ContestScore* out = nullptr;
  StationFacts own;
  std::vector<BandNumber> bands;
  std::vector<ContestMode> modes;
  std::vector<std::size_t> columns;  // the mults that count for the own station, by rule index
  std::vector<uint64_t> weighted;    // per column, weights taken
  KeySet keys;
  QsoCredit last;  // what the last QSO of Add gave
  std::array<int16_t, kBandSlots * kScoreModeCount> rowOf{};
  // The periods of the QSOs' year.
  int periodYear = -1;
  int64_t yearStart = 0, yearEnd = 0;  // the first second of the year and of the next
  std::vector<int64_t> periodStarts;
  bool periodKnown = false;
  // The DXCC entity of each country of the list (a WAE-only entry's
  // parent), made when first asked.
  std::vector<int16_t> dxccOf;
  // Counts of the mults with a maximum, by column and scope.
  struct Capped {
    std::size_t column;
    uint8_t band, mode;
    int count;
  };
  std::vector<Capped> capped;
  Words words;
  char valueBuffer[40];
  bool exchangeHasCqZone = false, exchangeHasItuZone = false;

  // Countries ---------------------------------------------------------------

  // The country list's node of a call: an exact call first, else the
  // designator of a portable call ("KH6" of "K1ABC/KH6"), the call with a
  // /digit's new number ("RA9" of "RA3ABC/9"), else the call; the portable
  // words (/P, /M, /QRP) change nothing; /MM and /AM have no country.
  const PrefixNode* CountryNode(std::string_view call, bool& maritime) const {
    maritime = false;
    if (!cty || cty->prefixes.empty() || call.empty()) return nullptr;
    const Upper upper(call);
    const std::string_view text = upper.View();
    if (text.find('/') == std::string_view::npos) return cty->FindNode(text);
    if (const PrefixNode* node = cty->FindNode(text); node != nullptr && node->exact) return node;
    const CallParts parts = SplitCall(text);
    maritime = parts.maritime;
    if (maritime || parts.base.empty()) return nullptr;
    if (!parts.designator.empty()) return cty->FindNode(parts.designator);
    if (!parts.number.empty()) return cty->FindNode(WpxPrefixOf(text).View());
    return cty->FindNode(parts.base);
  }

  void FillCountry(std::string_view call, StationFacts& s) const {
    const PrefixNode* node = CountryNode(call, s.maritime);
    if (node == nullptr) return;
    s.entry = &cty->EntryOf(*node);
    s.country = node->country;
    s.cqZone = s.entry->zone;
    s.ituZone = s.entry->ituZone;
  }

  // The country a word of a rule names (a prefix: "JA", "K", "RA8"); -1
  // for none.
  int CountryOfWord(std::string_view word) const {
    if (!cty || cty->prefixes.empty()) return -1;
    const PrefixNode* node = cty->FindNode(word);
    return node != nullptr ? node->country : -1;
  }

  // Whether a word is a prefix the country list lists as it is ("DL",
  // "KH6"), not only one that begins a listed one ("DADE" is none).
  bool IsListedPrefix(std::string_view word) const {
    if (!cty || cty->prefixes.empty() || word.empty() || word.size() > 6) return false;
    const Upper upper(word);
    const PrefixNode* node = cty->FindNode(upper.View());
    return node != nullptr && cty->PrefixText(*node) == upper.View();
  }

  int DxccOf(int country) {
    if (country < 0 || !cty) return country;
    if (dxccOf.empty()) dxccOf.assign(cty->countries.size(), -2);
    if (static_cast<std::size_t>(country) >= dxccOf.size()) return country;
    int16_t& d = dxccOf[static_cast<std::size_t>(country)];
    if (d != -2) return d;
    d = static_cast<int16_t>(country);
    const CountryEntry& e = cty->countries[static_cast<std::size_t>(country)];
    if (e.waeOnly) {
      // The entity a WAE-only entry is part of: its designator cut until a
      // prefix of an entity of the DXCC list decides it (IT9: I, GM/s: GM).
      std::string_view text = e.designator;
      while (text.size() > 1) {
        text.remove_suffix(1);
        while (!text.empty() && text.back() == '/') text.remove_suffix(1);
        const PrefixNode* node = text.empty() ? nullptr : cty->FindNode(text);
        if (node != nullptr && !cty->countries[static_cast<std::size_t>(node->country)].waeOnly) {
          d = node->country;
          break;
        }
      }
    }
    return d;
  }

  // Stations -----------------------------------------------------------------

  // Most rules are about every station: answered without a look at it.
  bool Holds(const StationClass& c, const StationFacts& s, std::string_view call) const {
    return c.kind == StationKind::kAll ? !c.negated : HoldsFor(c, s, call);
  }
  bool HoldsFor(const StationClass& c, const StationFacts& s, std::string_view call) const {
    bool holds = true;
    const std::string_view d = s.Designator();
    switch (c.kind) {
      case StationKind::kAll: holds = true; break;
      case StationKind::kWve:
      case StationKind::kUs:
      case StationKind::kCanada:
      case StationKind::kDx: holds = DesignatorIsOf(c.kind, d); break;
      case StationKind::kNorthAmerica: holds = s.Continent() == "NA"; break;
      case StationKind::kMaritime: holds = s.maritime; break;
      case StationKind::kNonMember: holds = s.shown != StationKind::kMember; break;
      // On an island: the exchange gives its IOTA reference (or a block
      // for islands was the station's).
      case StationKind::kIsland: holds = s.shown == StationKind::kIsland || !s.iota.empty(); break;
      case StationKind::kContinent: {
        holds = false;
        for (const std::string& w : c.words) holds = holds || (!s.Continent().empty() && EqualsNoCase(w, s.Continent()));
        break;
      }
      case StationKind::kCountry: {
        holds = false;
        for (const std::string& w : c.words) holds = holds || (s.country >= 0 && CountryOfWord(w) == s.country);
        break;
      }
      case StationKind::kGroup: {
        // A group without prefixes says nothing of a station's call: only
        // its exchange tells, and where it does not, neither the group nor
        // its negation holds.
        if (EmptyGroup(c)) {
          if (s.shownGroup.empty() || s.shownGroup != c.words[0]) return false;
          holds = s.inShownGroup;
          break;
        }
        holds = false;
        for (const PrefixGroup& g : rules->groups) {
          if (c.words.empty() || g.name != c.words[0]) continue;
          for (const std::string& p : g.prefixes) {
            if (s.country >= 0 && CountryOfWord(p) == s.country) holds = true;
            // A call area of the group ("RA9"): the call begins with it.
            if (!call.empty() && p.size() >= 2 && IsDigit(p.back()) && StartsWithNoCase(call, p)) holds = true;
          }
        }
        break;
      }
      default: holds = s.shown == c.kind; break;  // the kinds the exchange shows
    }
    return c.negated ? !holds : holds;
  }

  // Whether a station word names a group the file lists no prefixes of.
  bool EmptyGroup(const StationClass& c) const {
    if (c.kind != StationKind::kGroup || c.words.empty()) return false;
    for (const PrefixGroup& g : rules->groups)
      if (g.name == c.words[0]) return g.prefixes.empty();
    return true;
  }
  // The kinds of station only the exchange shows, and a group whose
  // prefixes the file does not give.
  bool Shown(const StationClass& c) const { return ShownByExchange(c.kind) || EmptyGroup(c); }

  // The exchange ---------------------------------------------------------------

  // The values of a list: the file's, else the program's own.
  const ValueList* FileList(std::string_view list) const {
    for (const ValueList& l : rules->lists)
      if (l.name == list) return &l;
    return nullptr;
  }
  // Whether a list's values are known (a file's list may give only its count).
  bool ListKnown(std::string_view list) const {
    if (list.empty()) return true;
    if (const ValueList* l = FileList(list)) return !l->values.empty();
    return !BuiltInListValues(list).empty();
  }
  // The value of the list a word stands for: the word itself when the list
  // has it, else the area the state and section file gives it when the
  // list has that ("EMA": MA); "" for none. A list whose values are not
  // known takes every word of letters and digits.
  std::string_view ListValue(std::string_view list, std::string_view word) {
    const Upper upper(word);
    auto inList = [&](std::string_view w) -> bool {
      if (const ValueList* l = FileList(list)) {
        for (const std::string& v : l->values)
          if (EqualsNoCase(v, w)) return true;
        return false;
      }
      for (std::string_view v : BuiltInListValues(list))
        if (v == w) return true;
      return false;
    };
    if (!ListKnown(list)) return IsAlnumWord(word, 8) && !EqualsNoCase(word, "DX") ? word : std::string_view();
    if (inList(upper.View())) return word;
    if (areas && !areas->areas.empty() && word.size() <= 4) {
      if (const char* area = areas->Find(word); area != nullptr && inList(area)) return area;
    }
    return {};
  }

  // Whether a word reads as a value of the field; the value it stands for
  // in value (a list's value, or the word).
  bool Reads(const ExchangeField& f, std::string_view word, std::string_view& value) {
    value = word;
    if (word.empty()) return false;
    // A list whose values are not known: the word is read by its type.
    if (!f.list.empty() && f.type != FieldType::kLiteral && ListKnown(f.list)) {
      value = ListValue(f.list, word);
      return !value.empty();
    }
    switch (f.type) {
      case FieldType::kRst: return ReadReport(word).Valid();
      case FieldType::kSerial: return ReadSerial(word).Valid();
      case FieldType::kCqZone: return ReadCqZone(word).Valid();
      case FieldType::kItuZone: return ReadItuZone(word).Valid();
      case FieldType::kItuRegion: return word.size() == 1 && word[0] >= '1' && word[0] <= '3';
      case FieldType::kState:
        value = ListValue("us-states", word);
        return !value.empty();
      case FieldType::kProvince:
        value = ListValue("ve-provinces", word);
        return !value.empty();
      case FieldType::kStateProvince:
        value = ListValue("us-states", word);
        if (value.empty()) value = ListValue("ve-provinces", word);
        return !value.empty();
      case FieldType::kSection:
        value = ListValue("arrl-sections", word);
        return !value.empty();
      case FieldType::kSpc:
      case FieldType::kLocation: {
        const Upper upper(word);
        if (!ListValue("us-states", word).empty() || !ListValue("ve-provinces", word).empty()) return true;
        return upper.View() == "DX" || IsListedPrefix(word);
      }
      case FieldType::kName: return ReadName(word).Valid();
      case FieldType::kGrid: return ReadGrid(word).Valid();
      case FieldType::kPower:
        return ReadWholeNumber(word, 0, 99999).Valid() || EqualsNoCase(word, "K") || EqualsNoCase(word, "KW") ||
               (word.size() >= 2 && IsAlnumWord(word, 6) && IsDigit(word[0]));
      case FieldType::kAge: return ReadWholeNumber(word, 0, 120).Valid();
      case FieldType::kCheck: return word.size() == 2 && IsDigitsOnly(word);
      case FieldType::kPrecedence: return ReadPrecedence(word).Valid();
      case FieldType::kClass: return ReadFieldDayClass(word, f.letters).Valid();
      case FieldType::kIota: return ReadIota(word).Valid();
      case FieldType::kMemberNumber: return IsDigitsOnly(word) && word.size() <= 7;
      case FieldType::kSociety: return word.size() >= 2 && IsLetter(word[0]) && IsAlnumWord(word, 8);
      case FieldType::kCall: return ReadCall(word).Valid();
      case FieldType::kLiteral: return EqualsNoCase(word, f.literal);
      default: return IsAlnumWord(word, 8);
    }
  }

  // A received value of a record without fields (the binary and older
  // text logs keep only the typed values), as text.
  char typed[12][24];
  std::string_view TypedValue(const QsoRecord& q, FieldType type, std::size_t i) {
    char* b = typed[i % 12];
    auto number = [&](long n) -> std::string_view {
      if (n <= 0) return {};
      FormatTo(b, sizeof typed[0], "%ld", n);
      return b;
    };
    auto text = [&](const char* field, std::size_t width) { return WithoutBlanks(std::string_view(field, FieldLength(field, width))); };
    switch (type) {
      case FieldType::kRst: return number(q.rstRcvd);
      case FieldType::kSerial: return number(q.serialRcvd);
      case FieldType::kCqZone: return number(q.cqZone);
      case FieldType::kItuZone: return number(q.ituZone);
      case FieldType::kState:
      case FieldType::kProvince:
      case FieldType::kStateProvince:
      case FieldType::kSpc:
      case FieldType::kLocation: {
        const std::string_view st = text(q.state, sizeof q.state);
        return !st.empty() ? st : text(q.section, sizeof q.section);
      }
      case FieldType::kSection: return text(q.section, sizeof q.section);
      case FieldType::kName: return text(q.name, sizeof q.name);
      case FieldType::kPower: return number(q.txPower);
      case FieldType::kAge: return number(q.age);
      case FieldType::kCheck:
        if (!q.HasCheck() || (q.invalid & kValueCheck) != 0) return {};
        FormatTo(b, sizeof typed[0], "%02u", static_cast<unsigned>(q.check));
        return b;
      case FieldType::kPrecedence:
        if (q.precedence == ' ' || q.precedence == 0) return {};
        b[0] = static_cast<char>(q.precedence);
        return std::string_view(b, 1);
      default: return text(q.exchange, sizeof q.exchange);
    }
  }

  // Reads the exchange of a record by a rule: each field from its own ADIF
  // field where the record has it, else from the words of the exchange
  // text (split only when a field needs them, the words of the fields
  // before it passed over then). True when every field that is not
  // optional reads; an RST and a literal are never what a score hangs on.
  bool ReadExchange(const ExchangeRule& rule, const QsoRecord& q, std::string_view call, bool sent, ExchangeValues& v) {
    v.rule = &rule;
    v.bad = v.badText = {};
    v.text.fill({});
    std::array<std::string_view, 12> raw;  // each field's word as the record gives it
    bool split = false, rstAmongWords = false;
    auto pool = [&](std::size_t upTo) -> Words& {
      if (split) return words;
      split = true;
      words.Split(q.fields.Value(sent ? "STX_STRING" : "SRX_STRING"));
      // A report the record has a field for is not among the words ("16"
      // alone is a zone, though it reads as an RST too).
      rstAmongWords = q.fields.Value(sent ? "RST_SENT" : "RST_RCVD").empty();
      for (std::size_t j = 0; j < upTo; ++j) {
        const ExchangeField& f = rule.fields[j];
        const std::string_view next = words.Peek();
        if ((f.type == FieldType::kRst && rstAmongWords && ReadReport(next).Valid()) ||
            (f.type == FieldType::kLiteral && EqualsNoCase(next, f.literal)) ||
            (f.type == FieldType::kCall && EqualsNoCase(next, call)) || (!raw[j].empty() && next == raw[j]))
          words.Take();
      }
      return words;
    };
    bool ok = true;
    for (std::size_t i = 0; i < rule.fields.size() && i < v.text.size(); ++i) {
      const ExchangeField& f = rule.fields[i];
      std::string_view word;
      if (f.type == FieldType::kRst || f.type == FieldType::kLiteral) {
        if (!split) continue;  // passed over when the words are split
        const std::string_view next = words.Peek();
        if (f.type == FieldType::kRst ? rstAmongWords && ReadReport(next).Valid() : EqualsNoCase(next, f.literal)) words.Take();
        continue;
      }
      if (f.type == FieldType::kCall) {
        if (split && EqualsNoCase(words.Peek(), call)) words.Take();
        raw[i] = sent ? std::string_view() : call;
        word = raw[i];
      } else {
        const FieldPlace* place = PlaceOf(f.type);
        if (q.fields.Empty()) {
          if (!sent) word = TypedValue(q, f.type, i);
        } else if (place != nullptr) {
          const std::string_view field = sent ? place->sent : place->received;
          if (!field.empty()) word = WithoutBlanks(q.fields.Value(field));
          if (word.empty() && !sent && !place->received2.empty()) word = WithoutBlanks(q.fields.Value(place->received2));
          // A zone the reader could not tell from a serial is kept as the
          // exchange's number: taken so where the block sends no serial.
          if (word.empty() && (f.type == FieldType::kCqZone || f.type == FieldType::kItuZone) && !HasSerial(rule))
            word = WithoutBlanks(q.fields.Value(sent ? "STX" : "SRX"));
        }
        if (word.empty() && !q.fields.Empty()) word = pool(i).Take();
        else if (split && words.Peek() == word) words.Take();  // the same value among the words too
        raw[i] = word;
      }
      std::string_view value;
      if (Reads(f, word, value)) {
        v.text[i] = value;
        continue;
      }
      if (f.optional) continue;
      if (ok) {
        v.bad = FieldTypeWord(f.type);
        v.badText = word;
      }
      ok = false;
    }
    return ok;
  }

  static bool HasSerial(const ExchangeRule& rule) {
    for (const ExchangeField& f : rule.fields)
      if (f.type == FieldType::kSerial) return true;
    return false;
  }

  bool HasKnownList(const ExchangeRule& rule) const {
    for (const ExchangeField& f : rule.fields)
      if (!f.list.empty() && ListKnown(f.list)) return true;
    return false;
  }

  bool HasUnknownList(const ExchangeRule& rule) const {
    for (const ExchangeField& f : rule.fields)
      if (!f.list.empty() && !ListKnown(f.list)) return true;
    return false;
  }

  // The exchange rule of a station and the values it reads: the first rule
  // whose stations it is in. A rule for a kind only the exchange shows (HQ,
  // a county sent from home) is the station's when its fields read, and,
  // where a list's values are not known, no later rule reads them.
  bool SelectExchange(const QsoRecord& q, bool sent, StationFacts& s, std::string_view call, ExchangeValues& v) {
    s.shownGroup = {};
    const bool readable = SelectBlock(q, sent, s, call, v);
    if (v.rule != nullptr && EmptyGroup(v.rule->by)) {
      s.shownGroup = v.rule->by.words[0];
      s.inShownGroup = !v.rule->by.negated;
      if (s.shown == StationKind::kGroup) s.shown = StationKind::kAll;
    }
    return readable;
  }
  bool SelectBlock(const QsoRecord& q, bool sent, StationFacts& s, std::string_view call, ExchangeValues& v) {
    const std::vector<ExchangeRule>& list = rules->exchange;
    s.shown = StationKind::kAll;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const ExchangeRule& r = list[i];
      if (Shown(r.by)) {
        if (r.by.negated) {
          return ReadExchange(r, q, call, sent, v);
        }
        if (!ReadExchange(r, q, call, sent, v)) continue;
        bool laterReads = false;
        if (HasUnknownList(r)) {
          ExchangeValues other;
          for (std::size_t j = i + 1; j < list.size() && !laterReads; ++j)
            if ((Shown(list[j].by) ? list[j].by.negated : Holds(list[j].by, s, call)))
              laterReads = ReadExchange(list[j], q, call, sent, other);
        }
        if (laterReads) continue;
        // A later rule of this kind whose list holds the words is the more
        // exact reading (an IARU official's "R1", which reads as a society
        // of an HQ station too).
        if (!HasKnownList(r))
          for (std::size_t j = i + 1; j < list.size(); ++j)
            if (Shown(list[j].by) && !list[j].by.negated && HasKnownList(list[j]) &&
                ReadExchange(list[j], q, call, sent, v)) {
              s.shown = list[j].by.kind;
              return true;
            }
        ReadExchange(r, q, call, sent, v);
        s.shown = r.by.kind;
        return true;
      }
      if (!Holds(r.by, s, call)) continue;
      if (ReadExchange(r, q, call, sent, v)) return true;
      // A station of two kinds (KH6: "us" and "not-w-ve") sends what one
      // of its rules says: a later rule that holds and reads is taken.
      ExchangeValues other;
      for (std::size_t j = i + 1; j < list.size(); ++j)
        if (!Shown(list[j].by) && Holds(list[j].by, s, call) && ReadExchange(list[j], q, call, sent, other)) {
          v = other;
          return true;
        }
      return ReadExchange(r, q, call, sent, v);
    }
    v.rule = nullptr;
    return true;  // no rule: nothing to read
  }

  std::string_view ValueOfType(const ExchangeValues& v, FieldType type) const {
    if (v.rule == nullptr) return {};
    for (std::size_t i = 0; i < v.rule->fields.size() && i < v.text.size(); ++i)
      if (v.rule->fields[i].type == type && !v.text[i].empty()) return v.text[i];
    return {};
  }

  // The value a kind of list gives: the field that names the list, else a
  // field of the type the program's list holds.
  std::string_view ValueOfList(const ExchangeValues& v, std::string_view list) {
    if (v.rule == nullptr) return {};
    for (std::size_t i = 0; i < v.rule->fields.size() && i < v.text.size(); ++i)
      if (v.rule->fields[i].list == list && !v.text[i].empty()) return v.text[i];
    for (std::size_t i = 0; i < v.rule->fields.size() && i < v.text.size(); ++i) {
      const FieldType t = v.rule->fields[i].type;
      const bool takes = t == FieldType::kState || t == FieldType::kProvince || t == FieldType::kStateProvince ||
                         t == FieldType::kSection || t == FieldType::kSpc || t == FieldType::kLocation ||
                         t == FieldType::kCounty;
      if (!takes || v.text[i].empty() || (!v.rule->fields[i].list.empty() && v.rule->fields[i].list != list)) continue;
      if (const std::string_view value = ListValue(list, v.text[i]); !value.empty()) return value;
    }
    return {};
  }

  // Relations -------------------------------------------------------------------

  bool Related(Relation r, const StationFacts& w) const {
    switch (r) {
      case Relation::kAny: return true;
      case Relation::kSameCountry: return own.country >= 0 && own.country == w.country;
      case Relation::kOtherCountry: return own.country >= 0 && w.country >= 0 && own.country != w.country;
      case Relation::kSameContinent: return !own.Continent().empty() && own.Continent() == w.Continent();
      case Relation::kOtherContinent:
        return !own.Continent().empty() && !w.Continent().empty() && own.Continent() != w.Continent();
      case Relation::kBothNorthAmerica: return own.Continent() == "NA" && w.Continent() == "NA";
      case Relation::kSameItuZone: return own.ituZone != 0 && own.ituZone == w.ituZone;
      case Relation::kSameCqZone: return own.cqZone != 0 && own.cqZone == w.cqZone;
      case Relation::kSameIota: {
        const auto a = ReadIota(own.iota), b = ReadIota(w.iota);
        return a.Valid() && b.Valid() && a.value.View() == b.value.View();
      }
    }
    return false;
  }

  // Periods -------------------------------------------------------------------------

  // The session of the period a time is in (0 for the first), -1 when it
  // is in none; 0 when the name states no period.
  int SessionOf(uint32_t t) {
    if (name == nullptr || name->periods.empty()) return 0;
    if (static_cast<int64_t>(t) < yearStart || static_cast<int64_t>(t) >= yearEnd) {
      const int year = BreakUtc(t).year;
      yearStart = MakeUtc(year, 1, 1, 0, 0, 0);
      yearEnd = MakeUtc(year + 1, 1, 1, 0, 0, 0);
      periodYear = year;
      periodStarts.clear();
      periodKnown = false;
      for (const PeriodRule& p : name->periods) {
        const std::optional<int64_t> start = PeriodStart(p, year);
        periodStarts.push_back(start ? *start : INT64_MIN);
        periodKnown = periodKnown || start.has_value();
      }
    }
    if (!periodKnown) return 0;
    for (std::size_t i = 0; i < name->periods.size(); ++i) {
      const PeriodRule& p = name->periods[i];
      const int64_t start = periodStarts[i];
      if (start == INT64_MIN) continue;
      const int64_t length = int64_t{p.minutes} * 60;
      if (p.anchor == PeriodAnchor::kWeekly) {
        const int64_t since = static_cast<int64_t>(t) - start;
        if (since >= 0 && since % (7 * 86400) < length) return static_cast<int>(since / (7 * 86400));
        if (since < 0 && since + 7 * 86400 >= 0 && since + 7 * 86400 < length) return 0;  // the year's first days
      } else if (static_cast<int64_t>(t) >= start && static_cast<int64_t>(t) < start + length) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  std::string PeriodText() const {
    std::string text;
    if (name == nullptr) return text;
    for (std::size_t i = 0; i < name->periods.size() && i < periodStarts.size(); ++i) {
      if (periodStarts[i] == INT64_MIN) continue;
      if (!text.empty()) text += ", ";
      if (name->periods[i].anchor == PeriodAnchor::kWeekly) {
        text += i < name->periodTexts.size() ? name->periodTexts[i] : std::string("weekly");
        continue;
      }
      text += FormatUtc(periodStarts[i], "%Y-%m-%d %H%M");
      text += " to ";
      text += FormatUtc(periodStarts[i] + int64_t{name->periods[i].minutes} * 60, "%Y-%m-%d %H%M");
    }
    return text;
  }

  // The table --------------------------------------------------------------------------

  ScoreRow& RowFor(BandNumber band, uint8_t mode) {
    const std::size_t slot = static_cast<std::size_t>(band) * kScoreModeCount + mode;
    if (rowOf[slot] < 0) {
      rowOf[slot] = static_cast<int16_t>(out->rows.size());
      ScoreRow row;
      row.band = band;
      row.mode = mode;
      row.mults.assign(columns.size(), 0);
      out->rows.push_back(std::move(row));
    }
    return out->rows[static_cast<std::size_t>(rowOf[slot])];
  }

  // A QSO that counts nothing: its line, the reason's pieces one after the
  // other (most logs have many: no text is made for them but the line).
  void Zero(uint64_t line, uint64_t record, std::string_view call, std::string_view why, std::string_view more = {},
            std::string_view rest = {}) {
    ++out->zeros;
    std::string& z = out->zeroLines;
    char number[24];
    z.append(line != 0 ? "  line " : "  QSO ").append(NumberText(static_cast<long>(line != 0 ? line : record), number));
    z.append(": ");
    if (!call.empty()) z.append(call).append(": ");
    z.append(why).append(more).append(rest).push_back('\n');
  }

  // The multiplier a rule makes of a QSO (its text in valueBuffer or the
  // record's), "" for none.
  std::string_view MultValue(const MultRule& m, std::string_view call, const StationFacts& w,
                             const ExchangeValues& v, BandNumber band, uint8_t mode) {
    auto excluded = [&](int country) {
      for (const std::string& x : m.exclude)
        if (country >= 0 && CountryOfWord(x) == country) return true;
      return false;
    };
    auto number = [&](int n) -> std::string_view { return NumberText(n, valueBuffer); };
    switch (m.kind) {
      // A zone the contest's exchange has comes from what is received
      // (an IARU HQ station sends none, and gives none); else from the
      // country file.
      case MultKind::kCqZone: {
        const std::string_view z = ValueOfType(v, FieldType::kCqZone);
        return number(!z.empty() ? static_cast<int>(LeadingNumber(z)) : exchangeHasCqZone ? 0 : w.cqZone);
      }
      case MultKind::kItuZone: {
        const std::string_view z = ValueOfType(v, FieldType::kItuZone);
        return number(!z.empty() ? static_cast<int>(LeadingNumber(z)) : exchangeHasItuZone ? 0 : w.ituZone);
      }
      case MultKind::kDxcc: {
        if (w.country < 0 || w.maritime || excluded(w.country)) return {};
        const int d = DxccOf(w.country);
        return number(d + 1);
      }
      case MultKind::kWae:
        if (w.country < 0 || w.maritime || excluded(w.country)) return {};
        return number(w.country + 1);
      case MultKind::kWpxPrefix: {
        const WpxPrefix p = WpxPrefixOf(call);
        for (const std::string& x : m.exclude)
          if (EqualsNoCase(x, p.View())) return {};
        std::memcpy(valueBuffer, p.text, p.size);
        return std::string_view(valueBuffer, p.size);
      }
      case MultKind::kList: return ValueOfList(v, m.list);
      case MultKind::kGrid:
      case MultKind::kGridField: {
        const std::string_view g = ValueOfType(v, FieldType::kGrid);
        const std::size_t n = m.kind == MultKind::kGrid ? 4 : 2;
        return g.size() >= n ? g.substr(0, n) : std::string_view();
      }
      case MultKind::kIota: {
        // One multiplier whichever way the reference is spelt (EU005, EU-005).
        const auto ref = ReadIota(ValueOfType(v, FieldType::kIota));
        if (!ref.Valid()) return {};
        std::memcpy(valueBuffer, ref.value.text, 6);
        return std::string_view(valueBuffer, 6);
      }
      case MultKind::kCall: return call;
      case MultKind::kCallArea: {
        if (w.entry == nullptr) return {};
        const WpxPrefix p = WpxPrefixOf(call);
        std::string_view d = w.entry->designator;
        while (!d.empty() && IsDigit(d.back())) d.remove_suffix(1);
        std::size_t n = 0;
        for (char c : d)
          if (n + 2 < sizeof valueBuffer) valueBuffer[n++] = c;
        std::size_t k = p.size;
        while (k > 0 && IsDigit(p.text[k - 1])) --k;
        for (std::size_t i = k; i < p.size && n + 1 < sizeof valueBuffer; ++i) valueBuffer[n++] = p.text[i];
        return std::string_view(valueBuffer, n);
      }
      case MultKind::kField: {
        std::string_view f = ValueOfType(v, m.field);
        if (m.characters > 0 && f.size() > static_cast<std::size_t>(m.characters)) f = f.substr(0, static_cast<std::size_t>(m.characters));
        return f;
      }
      case MultKind::kLastCharacter: {
        std::string_view c = call;  // of a portable call, its longer part
        const std::size_t slash = c.find('/');
        if (slash != std::string_view::npos) {
          std::string_view a = c.substr(0, slash), b = c.substr(slash + 1);
          c = a.size() >= b.size() ? a : b;
        }
        return c.empty() ? c : c.substr(c.size() - 1);
      }
      case MultKind::kBandMode:
        valueBuffer[0] = static_cast<char>(band);
        valueBuffer[1] = static_cast<char>(mode + 1);
        return std::string_view(valueBuffer, 2);
      case MultKind::kHq:
        return w.shown == StationKind::kHq ? ValueOfType(v, FieldType::kSociety) : std::string_view();
      case MultKind::kOfficial:
        return w.shown == StationKind::kOfficial ? ValueOfType(v, FieldType::kSociety) : std::string_view();
    }
    return {};
  }

  int Weight(const MultRule& m, BandNumber band) const {
    for (const auto& [b, w] : m.weights)
      if (b == band) return w;
    return 1;
  }

  void Add(const QsoRecord& q, uint64_t line, uint64_t record);
};

ContestScorer::ContestScorer(std::shared_ptr<const CtyFile> countries, std::shared_ptr<const AreaFile> areas)
    : impl_(std::make_unique<Impl>()) {
  impl_->cty = std::move(countries);
  impl_->areas = std::move(areas);
}

ContestScorer::~ContestScorer() = default;

void ContestScorer::Begin(const ContestRules& rules, const ContestName* name, const LogHeader& header,
                          const QsoRecord& first, ContestScore& out) {
  Impl& m = *impl_;
  m.rules = &rules;
  m.name = name;
  m.out = &out;
  // The file by its name alone: where the folder is says nothing of the score.
  const std::size_t slash = rules.file.rfind('/');
  out.file = slash == std::string::npos ? rules.file : rules.file.substr(slash + 1);
  out.rows.clear();
  out.zeroLines.clear();
  out.zeros = 0;
  out.notes.clear();
  out.records = out.qtcs = 0;
  out.claimed = false;
  out.claimedText.clear();
  out.bonus = 0;
  m.keys.Clear();
  m.rowOf.fill(-1);
  m.periodYear = -1;
  m.yearStart = m.yearEnd = 0;
  m.capped.clear();
  m.exchangeHasCqZone = m.exchangeHasItuZone = false;
  for (const ExchangeRule& e : rules.exchange)
    for (const ExchangeField& f : e.fields) {
      m.exchangeHasCqZone = m.exchangeHasCqZone || f.type == FieldType::kCqZone;
      m.exchangeHasItuZone = m.exchangeHasItuZone || f.type == FieldType::kItuZone;
    }
  m.bands = name != nullptr && !name->bands.empty() ? name->bands : rules.bands;
  m.modes = name != nullptr && !name->modes.empty() ? name->modes : rules.modes;

  // The own station: the header's call (else the first QSO's station call),
  // its country and zones; the zone, grid and kind its exchange shows.
  m.own = StationFacts{};
  std::string_view call(header.call, FieldLength(header.call, sizeof header.call));
  if (call.empty()) call = first.fields.Value("STATION_CALLSIGN");
  if (call.empty()) call = std::string_view(first.stationCall, FieldLength(first.stationCall, sizeof first.stationCall));
  m.FillCountry(call, m.own);
  ExchangeValues sent;
  m.SelectExchange(first, true, m.own, call, sent);
  if (const std::string_view z = m.ValueOfType(sent, FieldType::kCqZone); !z.empty()) m.own.cqZone = static_cast<int>(LeadingNumber(z));
  else if (header.zone >= 1 && header.zone <= 40) m.own.cqZone = header.zone;
  if (const std::string_view z = m.ValueOfType(sent, FieldType::kItuZone); !z.empty()) m.own.ituZone = static_cast<int>(LeadingNumber(z));
  m.own.grid = std::string_view(header.grid, FieldLength(header.grid, sizeof header.grid));
  if (m.own.grid.empty()) m.own.grid = header.cabrilloTags.Value("GRID-LOCATOR");
  m.own.iota = m.ValueOfType(sent, FieldType::kIota);

  // The columns: the mults that count for this station.
  m.columns.clear();
  out.columns.clear();
  for (std::size_t i = 0; i < rules.mults.size(); ++i) {
    const MultRule& r = rules.mults[i];
    if (!m.Holds(r.counter, m.own, call)) continue;
    m.columns.push_back(i);
    std::string column(r.kind == MultKind::kList ? std::string_view(r.list) : MultKindWord(r.kind));
    if (r.kind == MultKind::kField) column += ":" + std::string(FieldTypeWord(r.field));
    out.columns.push_back(std::move(column));
  }
  m.weighted.assign(m.columns.size(), 0);
  out.totals = ScoreRow{};
  out.totals.mults.assign(m.columns.size(), 0);
  if (!m.cty || m.cty->prefixes.empty()) out.notes.emplace_back("no country file: no country, continent or zone is known");
  else if (m.own.entry == nullptr) out.notes.emplace_back("the log's own call \"" + std::string(call) + "\" is in no country of the country file");
  else if (m.own.Continent().empty()) out.notes.emplace_back("the country file gives no continents (cqww.cty): cty.dat has them");
}

void ContestScorer::Add(const QsoRecord& q, uint64_t line, uint64_t record) { impl_->Add(q, line, record); }

void ContestScorer::Impl::Add(const QsoRecord& q, uint64_t line, uint64_t record) {
  ++out->records;
  last.count = QsoCount::kNothing;
  last.points = 0;
  last.mults.clear();
  std::string_view call = WithoutBlanks(q.fields.Value("CALL"));
  if (call.empty()) call = std::string_view(q.call, FieldLength(q.call, sizeof q.call));
  if (q.unscored != 0) {
    last.count = QsoCount::kXQso;
    Zero(line, record, call, "an X-QSO line: kept, not scored");
    return;
  }
  if (call.empty() || !ScorableCall(call)) {
    Zero(line, record, call, call.empty() ? "no call" : "the call cannot be read");
    return;
  }
  if (q.timeOn == 0) {
    Zero(line, record, call, "no valid date and time");
    return;
  }
  BandNumber band = q.band != 0 ? q.band : BandForFrequency(q.frequency);
  if (band >= kBandSlots) band = 0;
  const uint8_t mode = ScoreModeColumn(q);
  ContestMode contestMode = ContestMode::kCw;
  const bool hasMode = ContestModeOf(q, mode, contestMode);

  // The QSO's own time, band and mode first; then whether it is a dupe of
  // an earlier QSO of the log (the first counts, whatever it gave); then
  // the station worked and its exchange.
  const DupeRules& dupe = rules->dupe;
  const bool byBand = dupe.scope == DupeScope::kBand || dupe.scope == DupeScope::kBandAndMode;
  const bool byMode = dupe.scope == DupeScope::kMode || dupe.scope == DupeScope::kBandAndMode;
  const int session = SessionOf(q.timeOn);
  if (session < 0) {
    last.count = QsoCount::kOutOfPeriod;
    Zero(line, record, call, "out of the period (", PeriodText(), ")");
    return;
  }
  if (band == 0 || !HasBand(bands, band)) {
    if (band == 0) Zero(line, record, call, "no band");
    else Zero(line, record, call, "on ", BandText(band), ", a band the contest does not use");
    return;
  }
  if (!hasMode || !ModeIn(modes, contestMode)) {
    if (!hasMode) Zero(line, record, call, "no mode");
    else Zero(line, record, call, "in ", ContestModeWord(contestMode), ", a mode the contest does not use");
    return;
  }

  StationFacts w;
  FillCountry(call, w);
  ExchangeValues v;
  const bool readable = SelectExchange(q, false, w, call, v);

  // The dupe key: the call, the scope's band and mode, the session where
  // each counts anew, the grid or county of a station that moves.
  std::string_view again;
  if (dupe.again == DupeAgain::kNewGrid) again = ValueOfType(v, FieldType::kGrid);
  else if (dupe.again == DupeAgain::kNewCounty) again = ValueOfType(v, FieldType::kCounty);
  char dupeText[48];
  const Upper upperCall(call);
  std::size_t n = 0;
  for (std::size_t i = 0; i < upperCall.size && n < sizeof dupeText; ++i) dupeText[n++] = upperCall.text[i];
  if (!again.empty() && n + 1 + again.size() < sizeof dupeText) {
    dupeText[n++] = ' ';
    for (char c : again) dupeText[n++] = c;
  }
  const uint8_t sessionByte = dupe.perSession ? static_cast<uint8_t>(session) : 0;
  const Key dupeKey = MakeKey(kDupeTag, byBand ? band : 0, static_cast<uint8_t>((byMode ? ModeClassOfColumn(mode) : 0) | sessionByte << 2),
                              std::string_view(dupeText, n));
  const uint64_t where = line != 0 ? line : record;
  if (const uint64_t first = keys.FirstOrAdd(dupeKey, where); first != 0) {
    last.count = QsoCount::kDupe;
    char number[24];
    Zero(line, record, call, line != 0 ? "dupe of line " : "dupe of QSO ", NumberText(static_cast<long>(first), number));
    return;
  }
  if (w.entry == nullptr && cty && !cty->prefixes.empty() && !w.maritime) {
    Zero(line, record, call, "the call is in no country of the country file");
    return;
  }
  if (!rules->allowed.empty()) {
    bool allowed = false;
    for (const AllowedRule& a : rules->allowed) allowed = allowed || (Holds(a.station, own, {}) && Holds(a.worked, w, call));
    if (!allowed) {
      Zero(line, record, call, "a QSO the contest does not score: no [[allowed]] row of ", out->file, " holds for it");
      return;
    }
  }

  if (!readable) {
    if (v.badText.empty()) Zero(line, record, call, "no received ", v.bad);
    else Zero(line, record, call, "an exchange it cannot read: the received ", v.bad, std::string(" \"").append(v.badText).append("\""));
    return;
  }
  if (const std::string_view z = ValueOfType(v, FieldType::kCqZone); !z.empty()) w.cqZone = static_cast<int>(LeadingNumber(z));
  if (const std::string_view z = ValueOfType(v, FieldType::kItuZone); !z.empty()) w.ituZone = static_cast<int>(LeadingNumber(z));
  w.iota = ValueOfType(v, FieldType::kIota);
  w.grid = ValueOfType(v, FieldType::kGrid);
  // Points: the first row that matches.
  double points = 0;
  const PointsRule* row = nullptr;
  for (const PointsRule& p : rules->points) {
    if (!p.names.empty()) {
      bool named = false;
      for (const std::string& nm : p.names) named = named || (name != nullptr && EqualsNoCase(nm, name->cabrillo));
      if (!named) continue;
    }
    if (!p.bands.empty() && !HasBand(p.bands, band)) continue;
    if (!p.modes.empty() && !ModeIn(p.modes, contestMode)) continue;
    if (!Holds(p.station, own, {}) || !Holds(p.worked, w, call) || !Related(p.relation, w)) continue;
    row = &p;
    points = p.value;
    if (p.perKm > 0) {
      double lat1, lon1, lat2, lon2;
      if (GridCentre(own.grid, lat1, lon1) && GridCentre(w.grid, lat2, lon2))
        points += std::floor(DistanceKm(lat1, lon1, lat2, lon2) / p.perKm);
    }
    break;
  }

  // Multipliers: each column's value, new in its scope.
  ScoreRow& r = RowFor(band, mode);
  bool newMult = false;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const MultRule& mr = rules->mults[columns[c]];
    if (!Holds(mr.giver, w, call)) continue;
    const std::string_view value = MultValue(mr, call, w, v, band, mode);
    if (value.empty()) continue;
    uint8_t sb = 0, sm = 0;
    switch (mr.scope) {
      case MultScope::kBand: sb = band; break;
      case MultScope::kMode: sm = ModeClassOfColumn(mode); break;
      case MultScope::kBandAndMode: sb = band; sm = ModeClassOfColumn(mode); break;
      case MultScope::kOnce: break;
      case MultScope::kSession: sm = static_cast<uint8_t>(session + 4); break;
    }
    last.mults.push_back(QsoMultKey{MultKeyHash(c, sb, sm, value), static_cast<uint32_t>(Weight(mr, band)),
                                    mr.maximum > 0 ? static_cast<uint32_t>(columns[c] + 1) << 16 | uint32_t{sb} << 8 | sm : 0});
    if (mr.maximum > 0) {
      Capped* cap = nullptr;
      for (Capped& k : capped)
        if (k.column == c && k.band == sb && k.mode == sm) cap = &k;
      if (cap != nullptr && cap->count >= mr.maximum) continue;
      if (keys.FirstOrAdd(MakeKey(static_cast<uint8_t>(c), sb, sm, value), where) != 0) continue;
      if (cap == nullptr) capped.push_back(Capped{c, sb, sm, 1});
      else ++cap->count;
    } else if (keys.FirstOrAdd(MakeKey(static_cast<uint8_t>(c), sb, sm, value), where) != 0) {
      continue;
    }
    newMult = true;
    ++r.mults[c];
    ++out->totals.mults[c];
    weighted[c] += static_cast<uint64_t>(Weight(mr, band));
  }

  // Bonus stations: a QSO with one, once in the bonus's scope.
  for (std::size_t b = 0; b < rules->score.bonus.size(); ++b) {
    const BonusRule& bonus = rules->score.bonus[b];
    if (bonus.call.empty() || bonus.points == 0 || !EqualsNoCase(bonus.call, call)) continue;
    const uint8_t sb = bonus.per == MultScope::kBand || bonus.per == MultScope::kBandAndMode ? band : 0;
    const uint8_t sm = bonus.per == MultScope::kMode || bonus.per == MultScope::kBandAndMode ? ModeClassOfColumn(mode) : 0;
    if (keys.FirstOrAdd(MakeKey(kBonusTag, sb, sm, bonus.call), where) == 0) out->bonus += bonus.points;
  }

  last.count = QsoCount::kCounts;
  last.points = points;
  ++r.qsos;
  r.points += points;
  ++out->totals.qsos;
  out->totals.points += points;
  if (points == 0 && !newMult && rules->HasPoints()) {
    if (row == nullptr) Zero(line, record, call, "0 points (no points row of ", out->file, " matches it) and no new multiplier");
    else if (row->relation == Relation::kAny) Zero(line, record, call, "0 points and no new multiplier");
    else Zero(line, record, call, "0 points (", RelationWord(row->relation), ") and no new multiplier");
  }
}

void ContestScorer::Refused(uint64_t line, uint64_t record, std::string_view why) {
  ++impl_->out->records;
  impl_->Zero(line, record, "", "a line the reader cannot read", why.empty() ? "" : ": ", why);
}

void ContestScorer::Finish(const LogHeader& header) {
  Impl& m = *impl_;
  ContestScore& out = *m.out;
  const ContestRules& rules = *m.rules;
  // The QTCs a Cabrillo log lists (WAE): a point each where the file says.
  for (std::size_t i = 0; i < header.cabrilloTags.Size(); ++i)
    if (EqualsNoCase(header.cabrilloTags.Name(i), "QTC")) ++out.qtcs;
  out.qsos = out.totals.qsos;
  out.points = out.totals.points + static_cast<double>(out.qtcs) * rules.score.qtcPoints;
  out.mults = 0;
  for (uint64_t w : m.weighted) out.mults += w;
  // The power factor: the first row that holds for the log's category.
  out.power = 1;
  const std::string_view power = WithoutBlanks(header.cabrilloTags.Value("CATEGORY-POWER"));
  for (const PowerFactor& p : rules.score.power) {
    if (p.noMains) continue;  // a log does not say how it was powered
    if (!p.category.empty() && !EqualsNoCase(p.category, power)) continue;
    if (p.category.empty() && p.maxWatts > 0) continue;  // its watts are not in the log
    out.power = p.factor;
    break;
  }
  for (const BonusRule& b : rules.score.bonus)
    if (b.call.empty() || b.points == 0) out.notes.push_back("bonus not counted: " + b.what);
  out.score = FormulaScore(rules, out.points, out.qsos, out.mults, out.power, out.bonus);
  const std::string_view claim = WithoutBlanks(header.cabrilloTags.Value("CLAIMED-SCORE"));
  if (!claim.empty()) {
    out.claimed = true;
    out.claimedText = claim;
  }
  // The table in band order, then mode order.
  std::vector<ScoreRow> sorted;
  for (BandNumber b = 1; b <= kBandSlots; ++b) {
    const BandNumber band = b == kBandSlots ? 0 : b;
    for (std::size_t mode = 0; mode < kScoreModeCount; ++mode)
      if (const int16_t i = m.rowOf[static_cast<std::size_t>(band) * kScoreModeCount + mode]; i >= 0)
        sorted.push_back(std::move(out.rows[static_cast<std::size_t>(i)]));
  }
  out.rows = std::move(sorted);
}

double FormulaScore(const ContestRules& rules, double points, uint64_t qsos, uint64_t mults, double power, double bonus) {
  if (rules.score.formula.empty()) return points;
  double score = 0;
  for (const std::vector<ScoreTerm>& product : rules.score.formula) {
    double term = 1;
    for (ScoreTerm t : product) {
      switch (t) {
        case ScoreTerm::kPoints: term *= points; break;
        case ScoreTerm::kQsos: term *= static_cast<double>(qsos); break;
        case ScoreTerm::kMults: term *= static_cast<double>(mults); break;
        case ScoreTerm::kPower: term *= power; break;
        case ScoreTerm::kBonus: term *= bonus; break;
      }
    }
    score += term;
  }
  return score;
}

const QsoCredit& ContestScorer::LastQso() const { return impl_->last; }

bool ContestScorer::ExchangeText(const QsoRecord& q, bool sent, std::string& out) {
  Impl& m = *impl_;
  std::string_view call = WithoutBlanks(q.fields.Value("CALL"));
  if (call.empty()) call = std::string_view(q.call, FieldLength(q.call, sizeof q.call));
  ExchangeValues v;
  bool readable;
  if (sent) {
    StationFacts own = m.own;
    readable = m.SelectExchange(q, true, own, call, v);
  } else {
    StationFacts w;
    m.FillCountry(call, w);
    readable = m.SelectExchange(q, false, w, call, v);
  }
  const std::size_t start = out.size();
  if (v.rule != nullptr)
    for (std::size_t i = 0; i < v.rule->fields.size() && i < v.text.size(); ++i) {
      const FieldType type = v.rule->fields[i].type;
      if (type == FieldType::kRst || type == FieldType::kCall || type == FieldType::kLiteral) continue;
      if (out.size() > start) out.push_back(' ');
      out.append(v.text[i]);
    }
  return readable;
}

NamedRules FindLogContest(const ContestRulesSet& set, const LogHeader& header, const QsoRecord* first,
                          std::string_view options, std::string& contest) {
  contest.assign(header.contestName, FieldLength(header.contestName, sizeof header.contestName));
  if (contest.empty()) contest = WithoutBlanks(header.cabrilloTags.Value("CONTEST"));
  NamedRules found;
  if (!contest.empty()) {
    found = set.FindByCabrillo(contest);
    if (found.contest == nullptr) found = set.FindByAdif(contest);
    if (found.contest == nullptr && contest.find(' ') != std::string::npos) {
      std::string dashed = contest;
      for (char& c : dashed)
        if (c == ' ') c = '-';
      found = set.FindByCabrillo(dashed);
    }
  }
  if (found.contest == nullptr && first != nullptr) {
    const std::string_view id = WithoutBlanks(first->fields.Value("CONTEST_ID"));
    if (!id.empty()) {
      if (contest.empty()) contest = id;
      found = set.FindByAdif(id);
      if (found.contest == nullptr) found = set.FindByCabrillo(id);
    }
  }
  if (found.contest != nullptr) return found;
  // A -c code: "-cCODE" or "-c CODE".
  const std::string_view code = ContestOptionWord(options);
  if (code.empty()) return found;
  const ContestRules* rules = set.FindByCode(code);
  if (rules == nullptr) {
    // One of a file's names, as a conversion takes it: its Cabrillo name or
    // ADIF CONTEST_ID ("-cRDXC"), a '-' standing for a blank of the name.
    const NamedRules named = set.FindByName(code);
    if (named.contest != nullptr) {
      contest = named.name->cabrillo.empty() ? std::string(code) : named.name->cabrillo;
      return named;
    }
    if (contest.empty()) contest = code;
    return found;
  }
  found.contest = rules;
  contest = code;
  // The name of the first QSO's mode, else the first.
  found.name = rules->names.empty() ? nullptr : &rules->names.front();
  if (first != nullptr) {
    ContestMode mode;
    if (ContestModeOf(*first, ScoreModeColumn(*first), mode))
      for (const ContestName& n : rules->names)
        if (!n.modes.empty() && ModeIn(n.modes, mode)) {
          found.name = &n;
          break;
        }
  }
  if (found.name != nullptr && !found.name->cabrillo.empty()) contest = found.name->cabrillo;
  return found;
}

std::string ScoreSummaryText(const ContestScore& s) {
  return "score " + ScoreAmount(s.score) + " (" + std::to_string(s.qsos) + (s.qsos == 1 ? " QSO, " : " QSOs, ") +
         ScoreAmount(s.points) + (s.points == 1 ? " point, " : " points, ") + std::to_string(s.mults) +
         (s.mults == 1 ? " multiplier)" : " multipliers)");
}

std::string ScoreFactText(const ContestScore& s) {
  std::string text = ScoreSummaryText(s).substr(6);  // without "score "
  if (!s.columns.empty()) {
    text.pop_back();  // the ')'
    text.append(":");
    for (std::size_t c = 0; c < s.columns.size(); ++c)
      text.append(c == 0 ? " " : ", ").append(std::to_string(s.totals.mults[c])).append(" ").append(s.columns[c]);
    text.append(")");
  }
  if (s.claimed) text.append("; the log claims ").append(s.claimedText);
  return text;
}

std::string ScoreText(std::string_view name, const ContestScore& s) {
  std::string out;
  out.reserve(1024);
  if (!s.problem.empty()) {
    out.append(name).append(": ").append(s.problem).append("\n");
    return out;
  }
  out.append(name).append(": ").append(ScoreSummaryText(s));
  if (s.claimed) out.append("; the log claims ").append(s.claimedText);
  out.append("\n");
  TextLine t;
  t.Append("  contest ").Append(s.contest).Append(" (").Append(s.file).Append(')');
  if (s.qtcs != 0) t.Append(", ").AppendNumber(static_cast<long>(s.qtcs)).Append(" QTCs");
  if (s.power != 1) t.Append(", power factor ").Append(ScoreAmount(s.power));
  if (s.bonus != 0) t.Append(", bonus ").Append(ScoreAmount(s.bonus));
  out.append(t.str()).append("\n");
  t.Clear();
  t.Append("  ").AppendAtLeast("band", 6).AppendAtLeast("mode", 6).AppendAtLeast("QSOs", 7, true).AppendAtLeast("points", 9, true);
  for (const std::string& c : s.columns) t.Append(' ').AppendAtLeast(c, c.size() < 6 ? 6 : c.size(), true);
  out.append(t.str()).append("\n");
  auto row = [&](std::string_view band, std::string_view mode, const ScoreRow& r) {
    t.Clear();
    t.Append("  ").AppendAtLeast(band, 6).AppendAtLeast(mode, 6).AppendNumberPadded(static_cast<long>(r.qsos), 7)
        .AppendAtLeast(ScoreAmount(r.points), 9, true);
    for (std::size_t c = 0; c < s.columns.size(); ++c)
      t.Append(' ').AppendNumberPadded(static_cast<long>(c < r.mults.size() ? r.mults[c] : 0), s.columns[c].size() < 6 ? 6 : s.columns[c].size());
    out.append(t.str()).append("\n");
  };
  for (const ScoreRow& r : s.rows) row(BandText(r.band), kScoreModes[r.mode], r);
  row("total", "", s.totals);
  for (const std::string& note : s.notes) out.append("  note: ").append(note).append("\n");
  out.append(s.zeroLines);
  return out;
}

}  // namespace tarvune
