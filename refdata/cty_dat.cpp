// The cty.dat syntax of the country list:
//
//   Fiji:                     32:  56:  OC:  -17.78:  -177.92:   -12.0:  3D2:
//       3D2,=3D5X,3D2AB(31)[55]<-17.1/-178.2>{OC}~-12.0~;
//
// An entity line of eight fields, each ended by ':' (name, CQ zone, ITU
// zone, continent, latitude, longitude, UTC offset, primary prefix with a
// '*' for an entity only the WAE list counts), then its aliases, separated
// by commas and blanks over as many lines as it takes, up to a ';'. An
// alias with '=' is a whole call; (n) [n] <lat/lon> {continent} ~offset~
// behind an alias give that alias values of its own.
//
// What does not parse is left out, and only that: an entity line that is
// malformed with the aliases that follow it (they have no entity), an alias
// with a malformed override or a character no call holds.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "refdata/cty_file.h"

namespace tarvune {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A zone: one to three digits, 1 to 99 (the record keeps two digits).
bool ParseZone(std::string_view s, int16_t& zone) {
  if (s.empty() || s.size() > 3) return false;
  int value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 99) return false;
  zone = static_cast<int16_t>(value);
  return true;
}

// A decimal number: optional sign, digits, optional '.' and digits; its
// size at most limit.
bool ParseDecimal(std::string_view s, float limit, float& out) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0 || i != s.size() || s.size() > 16) return false;
  const std::size_t signless = s[0] == '+' ? 1 : 0;  // from_chars takes no '+'
  double value = 0;
  const auto [end, error] = std::from_chars(s.data() + signless, s.data() + s.size(), value);
  if (error != std::errc() || end != s.data() + s.size() || !(std::fabs(value) <= limit)) return false;
  out = static_cast<float>(value);
  return true;
}

bool ParseContinent(std::string_view s, char (&continent)[3]) {
  if (s.size() != 2 || s[0] < 'A' || s[0] > 'Z' || s[1] < 'A' || s[1] > 'Z') return false;
  continent[0] = s[0];
  continent[1] = s[1];
  continent[2] = '\0';
  return true;
}

// A character that may stand in a call or a prefix of the list.
bool IsCallCharacter(char c) {
  return c > ' ' && c < 0x7f && c != '=' && c != ')' && c != ']' && c != '>' && c != '}';
}

// The values an alias may give of its own.
struct Overrides {
  int16_t zone;
  int16_t ituZone;
  char continent[3];
  float latitude;
  float longitude;
  float utcOffset;

  explicit Overrides(const CountryEntry& e)
      : zone(e.zone), ituZone(e.ituZone), continent{e.continent[0], e.continent[1], '\0'}, latitude(e.latitude),
        longitude(e.longitude), utcOffset(e.utcOffset) {}

  bool SameAs(const CountryEntry& e) const {
    return zone == e.zone && ituZone == e.ituZone && continent[0] == e.continent[0] &&
           continent[1] == e.continent[1] && latitude == e.latitude && longitude == e.longitude &&
           utcOffset == e.utcOffset;
  }

  // Reads one override, "(n)", "[n]", "<lat/lon>", "{aa}" or "~n~", from
  // the start of text and steps over it; false when it is malformed.
  bool Read(std::string_view& text) {
    const char open = text[0];
    const char close = open == '(' ? ')' : open == '[' ? ']' : open == '<' ? '>' : open == '{' ? '}' : open == '~' ? '~' : 0;
    if (close == 0) return false;
    const std::size_t end = text.find(close, 1);
    if (end == std::string_view::npos) return false;
    const std::string_view inner = text.substr(1, end - 1);
    text.remove_prefix(end + 1);
    switch (open) {
      case '(': return ParseZone(inner, zone);
      case '[': return ParseZone(inner, ituZone);
      case '{': return ParseContinent(inner, continent);
      case '~': return ParseDecimal(inner, 24, utcOffset);
      default: {
        const std::size_t slash = inner.find('/');
        return slash != std::string_view::npos && ParseDecimal(inner.substr(0, slash), 90, latitude) &&
               ParseDecimal(inner.substr(slash + 1), 180, longitude);
      }
    }
  }
};

}  // namespace

std::string_view CtyDesignator(std::string_view primaryPrefix) {
  if (!primaryPrefix.empty() && primaryPrefix[0] == '*') primaryPrefix.remove_prefix(1);
  if (primaryPrefix == "K") return "W";
  if (primaryPrefix == "KL") return "KL7";
  return primaryPrefix;
}

// A line holding ':' is an entity line; any other continues the alias list
// of the entity read last, until a ';' closes it. Alias lines outside a list
// are ignored, and so is what follows the ';' on its line.
void CtyFile::ReadCtyDatLine(std::string_view body, int16_t& current) {
  if (body.find(':') != std::string_view::npos) {
    current = -1;
    entityVariants_ = variants_.size();
    if (!ReadEntityLine(body, current)) current = -1;
    return;
  }
  if (current < 0) return;
  const std::size_t semicolon = body.find(';');
  const std::string_view list = body.substr(0, semicolon);
  std::size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && (IsBlank(list[i]) || list[i] == ',')) ++i;
    const std::size_t start = i;
    while (i < list.size() && !IsBlank(list[i]) && list[i] != ',') ++i;
    if (i > start) AddAlias(list.substr(start, i - start), current);
  }
  if (semicolon != std::string_view::npos) current = -1;
}

// False for a malformed line. An entity beyond the table's size is left
// out with its aliases (true, current stays -1).
bool CtyFile::ReadEntityLine(std::string_view body, int16_t& current) {
  std::string_view field[8];
  std::size_t pos = 0;
  for (std::string_view& f : field) {
    const std::size_t colon = body.find(':', pos);
    if (colon == std::string_view::npos) return false;
    f = Trim(body.substr(pos, colon - pos));
    pos = colon + 1;
  }
  if (!Trim(body.substr(pos)).empty()) return false;
  CountryEntry values;
  const std::string_view name = field[0];
  std::string_view primary = field[7];
  values.waeOnly = !primary.empty() && primary[0] == '*';
  if (values.waeOnly) primary.remove_prefix(1);
  if (name.empty() || primary.empty() || !ParseZone(field[1], values.zone) || !ParseZone(field[2], values.ituZone) ||
      !ParseContinent(field[3], values.continent) || !ParseDecimal(field[4], 90, values.latitude) ||
      !ParseDecimal(field[5], 180, values.longitude) || !ParseDecimal(field[6], 24, values.utcOffset))
    return false;
  for (char c : primary)
    if (!IsCallCharacter(c)) return false;
  if (countryCount >= kMaxCountries) return true;
  AddCountry(current, name, CtyDesignator(field[7]), values.zone);
  CountryEntry& entry = countries.back();
  entry.ituZone = values.ituZone;
  std::copy(values.continent, values.continent + 3, entry.continent);
  entry.latitude = values.latitude;
  entry.longitude = values.longitude;
  entry.utcOffset = values.utcOffset;
  entry.waeOnly = values.waeOnly;
  return true;
}

void CtyFile::AddAlias(std::string_view word, int16_t country) {
  const bool exact = word[0] == '=';
  if (exact) word.remove_prefix(1);
  std::size_t end = 0;
  while (end < word.size() && !std::string_view("([<{~").contains(word[end])) {
    if (!IsCallCharacter(word[end])) return;
    ++end;
  }
  const std::string_view text = word.substr(0, end);
  if (text.empty()) return;
  const CountryEntry& entity = countries[static_cast<std::size_t>(country)];
  Overrides own(entity);
  std::string_view rest = word.substr(end);
  const bool overridden = !rest.empty();
  while (!rest.empty())
    if (!own.Read(rest)) return;
  int32_t variant = -1;
  if (overridden && !own.SameAs(entity)) {
    // The entity's aliases share a few sets of values: one entry each.
    for (std::size_t k = entityVariants_; k < variants_.size() && variant < 0; ++k)
      if (own.SameAs(variants_[k])) variant = static_cast<int32_t>(k);
    if (variant < 0) {
      variant = static_cast<int32_t>(variants_.size());
      CountryEntry& v = variants_.emplace_back(entity);
      v.zone = own.zone;
      v.ituZone = own.ituZone;
      std::copy(own.continent, own.continent + 3, v.continent);
      v.latitude = own.latitude;
      v.longitude = own.longitude;
      v.utcOffset = own.utcOffset;
    }
  }
  AddPrefix(text, country, exact, variant);
}

}  // namespace tarvune
