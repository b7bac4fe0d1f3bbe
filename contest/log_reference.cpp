#include "contest/log_reference.h"

#include <span>

#include "contest/value_lists.h"
#include "logfile/text.h"
#include "logfile/value_reading.h"
#include "refdata/reference_tables.h"

namespace tarvune {

std::shared_ptr<const LogReference> LogReference::Load(std::string_view rulesFolder) {
  KeepReferenceTablesLoaded();
  auto ref = std::make_shared<LogReference>();
  ref->countries = LoadCountryTable();
  ref->areas = LoadAreaTable("stsec.dat");
  if (const std::string scp = MasterScpPath(); !scp.empty()) ref->masterScp.Load(scp);
  if (const std::string csv = CtyCsvPath(); !csv.empty()) ref->dxcc.Load(csv);
  ref->contests.LoadFolders(RulesFolders(rulesFolder));
  return ref;
}

NamedRules FindCabrilloContest(const ContestRulesSet& set, std::string_view name) {
  NamedRules found = set.FindByCabrillo(name);
  if (found.contest != nullptr || name.find(' ') == std::string_view::npos || name.size() > 64) return found;
  char dashed[64];
  for (std::size_t i = 0; i < name.size(); ++i) dashed[i] = name[i] == ' ' ? '-' : name[i];
  return set.FindByCabrillo(std::string_view(dashed, name.size()));
}

const ContestRules* RulesOfContest(const ContestRulesSet& set, ContestId contest) {
  if (contest == kNoContest || contest > kContestCount) return nullptr;
  return set.FindByCode(kContests[contest].code);
}

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a station of the call and country is in the entity or call area
// a file names by prefix ("JA", "DL", "RA9"): its country's designator, or
// for a word with a digit (a call area) the call's start.
bool InPrefix(std::string_view prefix, std::string_view call, const CountryEntry* country) {
  if (country != nullptr && EqualsNoCase(country->designator, prefix)) return true;
  bool digit = false;
  for (char c : prefix) digit = digit || IsDigit(c);
  return digit && call.size() >= prefix.size() && EqualsNoCase(call.substr(0, prefix.size()), prefix);
}

Holds Of(bool yes) { return yes ? Holds::kYes : Holds::kNo; }

}  // namespace

bool KnownFromCall(StationKind kind) {
  switch (kind) {
    // Who is a club's member, an HQ station, an official, on an island or
    // in the sponsor's own area, the call does not say.
    case StationKind::kHq:
    case StationKind::kOfficial:
    case StationKind::kMember:
    case StationKind::kNonMember:
    case StationKind::kIsland:
    case StationKind::kHome: return false;
    default: return true;
  }
}

Holds StationHolds(const StationClass& kind, std::string_view call, const CountryEntry* country,
                   const ContestRules& rules) {
  const std::string_view designator = country != nullptr ? std::string_view(country->designator) : std::string_view();
  const std::string_view continent = country != nullptr ? std::string_view(country->continent) : std::string_view();
  Holds h = Holds::kUnknown;
  switch (kind.kind) {
    case StationKind::kAll: h = Holds::kYes; break;
    case StationKind::kWve:
    case StationKind::kUs:
    case StationKind::kCanada:
    case StationKind::kDx: if (country != nullptr) h = Of(DesignatorIsOf(kind.kind, designator)); break;
    case StationKind::kNorthAmerica: if (!continent.empty()) h = Of(continent == "NA"); break;
    case StationKind::kMaritime:
      h = Of(call.size() > 3 && EqualsNoCase(call.substr(call.size() - 3), "/MM"));
      break;
    case StationKind::kContinent:
      if (!continent.empty()) {
        h = Holds::kNo;
        for (const std::string& w : kind.words)
          if (EqualsNoCase(w, continent)) h = Holds::kYes;
      }
      break;
    case StationKind::kCountry:
    case StationKind::kGroup: {
      const std::vector<std::string>* prefixes = &kind.words;
      if (kind.kind == StationKind::kGroup) {
        prefixes = nullptr;
        for (const PrefixGroup& g : rules.groups)
          if (!kind.words.empty() && g.name == kind.words[0]) prefixes = &g.prefixes;
      }
      // A group the file names without its prefixes (they are not known)
      // says nothing of anyone: either block may be the station's.
      if (prefixes == nullptr || prefixes->empty() || (country == nullptr && call.empty())) break;
      h = Holds::kNo;
      for (const std::string& p : *prefixes)
        if (InPrefix(p, call, country)) h = Holds::kYes;
      // A call the country file does not place is in no entity it can say.
      if (h == Holds::kNo && country == nullptr) h = Holds::kUnknown;
      break;
    }
    default: break;  // not known from the call (KnownFromCall)
  }
  if (kind.negated && h != Holds::kUnknown) h = h == Holds::kYes ? Holds::kNo : Holds::kYes;
  return h;
}

namespace {

// The values of the field's list: the file's own, else the program's; none
// (an empty span or vector) where neither gives them.
struct ListValues {
  const std::vector<std::string>* own = nullptr;
  std::span<const std::string_view> builtIn;
  bool Known() const { return (own != nullptr && !own->empty()) || !builtIn.empty(); }
  bool Has(std::string_view word) const {
    if (own != nullptr)
      for (const std::string& v : *own)
        if (EqualsNoCase(v, word)) return true;
    for (std::string_view v : builtIn)
      if (EqualsNoCase(v, word)) return true;
    return false;
  }
};

ListValues ValuesOf(const ExchangeField& field, const ContestRules& rules) {
  ListValues values;
  if (field.list.empty()) return values;
  for (const ValueList& l : rules.lists)
    if (l.name == field.list) values.own = &l.values;
  if (values.own == nullptr) values.builtIn = BuiltInListValues(field.list);
  return values;
}

// The types whose words the state and section file places.
bool IsAreaType(FieldType type) {
  return type == FieldType::kState || type == FieldType::kProvince || type == FieldType::kStateProvince ||
         type == FieldType::kSection;
}

bool AllAlnum(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsLetter(c) && !IsDigit(c)) return false;
  return true;
}

// A word of a list the program does not have (a county, a district, a DOK):
// letters and digits, with '-' or '/' between them, at most 12.
bool IsListWord(std::string_view s) {
  if (s.empty() || s.size() > 12 || (!IsLetter(s[0]) && !IsDigit(s[0]))) return false;
  for (char c : s)
    if (!IsLetter(c) && !IsDigit(c) && c != '-' && c != '/') return false;
  return true;
}

// A state, a province or a country's prefix (spc, location): 1 to 6
// letters and digits, a letter among them.
bool IsPlaceWord(std::string_view s) {
  if (s.size() > 6 || !AllAlnum(s)) return false;
  for (char c : s)
    if (IsLetter(c)) return true;
  return false;
}

// A power as it is sent: watts in digits, a W after them or not ("100",
// "5W"), or kilowatts as K or KW, after digits or not ("KW", "1K", "1.5KW").
bool IsPower(std::string_view s) {
  std::size_t digits = 0;
  while (digits < s.size() && (IsDigit(s[digits]) || (digits > 0 && s[digits] == '.'))) ++digits;
  const std::string_view unit = s.substr(digits);
  if (unit.empty() || EqualsNoCase(unit, "W")) return digits > 0 && digits <= 5 && s[digits - 1] != '.';
  return EqualsNoCase(unit, "K") || EqualsNoCase(unit, "KW");
}

// A state or province of a list of the file's own whose values it does not
// give (Italy's provinces, Spain's): a word of its shape only, since the
// state and section file holds the areas of the USA and Canada alone.
bool OfUnknownForeignList(const ExchangeField& field, const ListValues& list) {
  return list.own != nullptr && (field.type == FieldType::kState || field.type == FieldType::kProvince);
}

// The word an IARU HQ station or official sends for the zone: its
// society's or office's letters ("DARC", "ARRL", "R1", "AC"), 2 to 8
// letters and digits with a letter first.
bool IsSociety(std::string_view s) { return s.size() >= 2 && s.size() <= 8 && IsLetter(s[0]) && AllAlnum(s); }

bool IsTwoDigits(std::string_view s) { return s.size() == 2 && IsDigit(s[0]) && IsDigit(s[1]); }

}  // namespace

bool ExchangeWordValid(const ExchangeField& field, std::string_view word, const ContestRules& rules,
                       const AreaFile* areas) {
  const ListValues list = ValuesOf(field, rules);
  if (list.Known()) return list.Has(word);
  if (OfUnknownForeignList(field, list)) return IsListWord(word);
  switch (field.type) {
    case FieldType::kRst: return ReadReport(word).Valid();
    case FieldType::kSerial: return ReadSerial(word).Valid();
    case FieldType::kCqZone: return ReadCqZone(word).Valid();
    case FieldType::kItuZone: return ReadItuZone(word).Valid();
    case FieldType::kItuRegion: return word == "1" || word == "2" || word == "3";
    case FieldType::kState:
    case FieldType::kProvince:
    case FieldType::kStateProvince:
    case FieldType::kSection:
      return ReadAreaWord(word).Valid() && (areas == nullptr || areas->areas.empty() || areas->Find(word) != nullptr);
    case FieldType::kSpc:
    case FieldType::kLocation: return IsPlaceWord(word);
    case FieldType::kName: return ReadName(word).Valid();
    case FieldType::kGrid: return ReadGrid(word).Valid();
    case FieldType::kPower: return IsPower(word);
    case FieldType::kAge: return ReadWholeNumber(word, 0, 120).Valid();
    case FieldType::kCheck: return IsTwoDigits(word);
    case FieldType::kPrecedence: return ReadPrecedence(word).Valid();
    case FieldType::kClass: return ReadFieldDayClass(word, field.letters).Valid();
    case FieldType::kIota: return ReadIota(word).Valid();
    case FieldType::kMemberNumber: return ReadWholeNumber(word, 1, 9999999).Valid();
    case FieldType::kSociety: return IsSociety(word);
    case FieldType::kCounty:
    case FieldType::kDistrict:
    case FieldType::kPrefecture:
    case FieldType::kOblast:
    case FieldType::kCanton:
    case FieldType::kDepartment:
    case FieldType::kDok:
    case FieldType::kRegion: return IsListWord(word);
    case FieldType::kCall: return ReadCall(word).Valid();
    case FieldType::kLiteral: return EqualsNoCase(word, field.literal);
  }
  return false;
}

std::string_view FieldNoun(FieldType type) {
  switch (type) {
    case FieldType::kRst: return "report";
    case FieldType::kSerial: return "serial number";
    case FieldType::kCqZone: return "CQ zone";
    case FieldType::kItuZone: return "ITU zone";
    case FieldType::kItuRegion: return "ITU region";
    case FieldType::kState: return "state";
    case FieldType::kProvince: return "province";
    case FieldType::kStateProvince: return "state or province";
    case FieldType::kSection: return "section";
    case FieldType::kName: return "name";
    case FieldType::kGrid: return "grid square";
    case FieldType::kPower: return "power";
    case FieldType::kAge: return "age";
    case FieldType::kCheck: return "check";
    case FieldType::kPrecedence: return "precedence";
    case FieldType::kClass: return "Field Day class";
    case FieldType::kIota: return "IOTA reference";
    case FieldType::kMemberNumber: return "member number";
    case FieldType::kSociety: return "society";
    case FieldType::kCounty: return "county";
    case FieldType::kDistrict: return "district";
    case FieldType::kPrefecture: return "prefecture";
    case FieldType::kOblast: return "oblast";
    case FieldType::kCanton: return "canton";
    case FieldType::kDepartment: return "department";
    case FieldType::kDok: return "DOK";
    case FieldType::kSpc: return "state, province or country prefix";
    case FieldType::kLocation: return "location (a state, province or country prefix)";
    case FieldType::kRegion: return "region";
    case FieldType::kCall: return "call sign";
    case FieldType::kLiteral: return "word";
  }
  return "value";
}

std::string ExchangeFieldWhat(const ExchangeField& field, const ContestRules& rules, const AreaFile* areas) {
  std::string what(FieldNoun(field.type));
  if (const ListValues values = ValuesOf(field, rules); values.Known()) {
    // A short list is said whole: "precedence (Q, A, B, U, M, S)".
    const std::size_t n = values.own != nullptr ? values.own->size() : values.builtIn.size();
    if (n > 8) return what + " of the list " + field.list;
    what += " (";
    for (std::size_t i = 0; i < n; ++i) {
      if (i != 0) what += ", ";
      what += values.own != nullptr ? std::string_view((*values.own)[i]) : values.builtIn[i];
    }
    return what + ")";
  }
  switch (field.type) {
    case FieldType::kRst: return "report (an RST or a dB report)";
    case FieldType::kCqZone: return "CQ zone (1-40)";
    case FieldType::kItuZone: return "ITU zone (1-90)";
    case FieldType::kItuRegion: return "ITU region (1-3)";
    case FieldType::kCheck: return "check (two digits)";
    case FieldType::kPrecedence: return "precedence (Q, A, B, U, M, S)";
    case FieldType::kClass: {
      if (field.letters.empty()) return "Field Day class (transmitters and a letter)";
      std::string what = "Field Day class (transmitters and one of ";
      for (std::size_t i = 0; i < field.letters.size(); ++i) {
        if (i != 0) what += ", ";
        what += field.letters[i];
      }
      return what + ")";
    }
    case FieldType::kIota: return "IOTA reference (EU-005)";
    case FieldType::kPower: return "power (watts, or K or KW)";
    case FieldType::kLiteral: return Quoted(field.literal);
    default: break;
  }
  if (IsAreaType(field.type) && areas != nullptr && !areas->areas.empty() && !OfUnknownForeignList(field, ValuesOf(field, rules)))
    return "section or state of stsec.dat";
  return what;
}

}  // namespace tarvune
