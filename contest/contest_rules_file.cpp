/*
 * Turns the text of a TOML contest rules file into a checked ContestRules, or into a list of
 * problems with the lines they stand on. The word tables near the top pair the file's spellings
 * with enum values and work both ways: for reading, and for error messages and the word functions
 * at the end. One reader object serves one file; its block methods fill the rules through small
 * typed getters, which report a bad value and hand back nothing. Reading goes on after such a
 * fault, so the rules may be half filled, and they are given out only when the fault count is
 * zero. Groups, lists and names are read before the blocks that refer to them, and references to
 * lists and groups are settled last.
 */
#include "contest/contest_rules_file.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <utility>

#include "formats/adif/adif_fields.h"
#include "logfile/bands.h"
#include "logfile/text.h"

// The TOML reader is compiled in here, without exceptions: a file that is no
// TOML gives a parse result holding the error and its place.
#define TOML_HEADER_ONLY 1
// The header reads these macros, so they must stand above its include. With exceptions on,
// toml::parse would return a plain table and throw on bad input, and the error branch in Read
// would no longer compile.
#define TOML_EXCEPTIONS 0
// Nothing here writes TOML back out, so the library's output code is left out.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

namespace tarvune {

namespace {

// One row of a word table: the spelling used in the rules file and the enum value it stands for.
// The word is a view, so it must point at text that lives as long as the table; the string
// literals used below do.
template <typename T>
struct Word {
  std::string_view word;
  T value;
};

// The word of a value in its table ("" for none).
template <class T, std::size_t N>
std::string_view WordOf(const std::array<Word<T>, N>& table, T value) {
  // A linear search by value, the reverse of Find. Only an enum value that has no row in the table
  // reaches the empty result below.
  for (const Word<T>& w : table)
    if (w.value == value) return w.word;
  return "";
}

// In this table and the ones below, the array size must match the number of rows. A size too small
// does not compile, but one too large leaves extra rows with an empty word, which Find would then
// accept for an empty string in the file.
constexpr std::array<Word<ContestMode>, 8> kModes{{
    {"CW", ContestMode::kCw}, {"SSB", ContestMode::kSsb}, {"AM", ContestMode::kAm}, {"FM", ContestMode::kFm},
    {"RTTY", ContestMode::kRtty}, {"FT8", ContestMode::kFt8}, {"FT4", ContestMode::kFt4}, {"DIGI", ContestMode::kDigi},
}};

// Shared by three places in the file: the fields of an exchange, the "field" of a multiplier and
// the columns of a Cabrillo line. A row added here becomes valid in all three.
constexpr std::array<Word<FieldType>, 31> kFieldTypes{{
    {"rst", FieldType::kRst}, {"serial", FieldType::kSerial}, {"cq-zone", FieldType::kCqZone},
    {"itu-zone", FieldType::kItuZone}, {"itu-region", FieldType::kItuRegion}, {"state", FieldType::kState},
    {"province", FieldType::kProvince}, {"state-province", FieldType::kStateProvince},
    {"section", FieldType::kSection}, {"name", FieldType::kName}, {"grid", FieldType::kGrid},
    {"power", FieldType::kPower}, {"age", FieldType::kAge}, {"check", FieldType::kCheck},
    {"precedence", FieldType::kPrecedence}, {"class", FieldType::kClass}, {"iota", FieldType::kIota},
    {"member-number", FieldType::kMemberNumber}, {"society", FieldType::kSociety}, {"county", FieldType::kCounty},
    {"district", FieldType::kDistrict}, {"prefecture", FieldType::kPrefecture}, {"oblast", FieldType::kOblast},
    {"canton", FieldType::kCanton}, {"department", FieldType::kDepartment}, {"dok", FieldType::kDok},
    {"spc", FieldType::kSpc}, {"location", FieldType::kLocation}, {"region", FieldType::kRegion},
    {"call", FieldType::kCall}, {"literal", FieldType::kLiteral},
}};

constexpr std::array<Word<DupeScope>, 4> kDupeScopes{{
    {"band", DupeScope::kBand}, {"band-mode", DupeScope::kBandAndMode}, {"mode", DupeScope::kMode},
    {"contest", DupeScope::kContest},
}};
constexpr std::array<Word<DupeAgain>, 2> kDupeAgain{{{"new-grid", DupeAgain::kNewGrid}, {"new-county", DupeAgain::kNewCounty}}};

constexpr std::array<Word<Relation>, 9> kRelations{{
    {"any", Relation::kAny}, {"same-country", Relation::kSameCountry}, {"same-continent", Relation::kSameContinent},
    {"other-continent", Relation::kOtherContinent}, {"both-na", Relation::kBothNorthAmerica},
    {"other-country", Relation::kOtherCountry}, {"same-itu-zone", Relation::kSameItuZone},
    {"same-cq-zone", Relation::kSameCqZone}, {"same-iota", Relation::kSameIota},
}};

constexpr std::array<Word<MultKind>, 16> kMultKinds{{
    {"cq-zone", MultKind::kCqZone}, {"itu-zone", MultKind::kItuZone}, {"dxcc", MultKind::kDxcc},
    {"wae", MultKind::kWae}, {"wpx-prefix", MultKind::kWpxPrefix}, {"list", MultKind::kList},
    {"grid", MultKind::kGrid}, {"grid-field", MultKind::kGridField}, {"iota", MultKind::kIota},
    {"call", MultKind::kCall}, {"call-area", MultKind::kCallArea}, {"field", MultKind::kField},
    {"last-character", MultKind::kLastCharacter}, {"band-mode", MultKind::kBandMode}, {"hq", MultKind::kHq},
    {"official", MultKind::kOfficial},
}};
// Serves both the "scope" of a multiplier and the "per" of a score bonus, so a new word here is
// accepted in both.
constexpr std::array<Word<MultScope>, 5> kMultScopes{{
    {"band", MultScope::kBand}, {"mode", MultScope::kMode}, {"band-mode", MultScope::kBandAndMode},
    {"once", MultScope::kOnce}, {"session", MultScope::kSession},
}};
constexpr std::array<Word<ScoreTerm>, 5> kScoreTerms{{
    {"points", ScoreTerm::kPoints}, {"qsos", ScoreTerm::kQsos}, {"mults", ScoreTerm::kMults},
    {"power", ScoreTerm::kPower}, {"bonus", ScoreTerm::kBonus},
}};
// The words are strings even where they look like numbers: confidence = "2" is read, while
// confidence = 2 is a TOML integer and is reported by String.
constexpr std::array<Word<Confidence>, 3> kConfidences{{
    {"2", Confidence::kTwoSources}, {"1", Confidence::kOneSource}, {"L", Confidence::kLoggerOnly},
}};
// Station words that need no further text. ReadStation handles "na", "non-member", the "not-"
// prefix and the forms with a colon by itself, so a word missing here may still be valid.
constexpr std::array<Word<StationKind>, 11> kPlainStations{{
    {"all", StationKind::kAll}, {"w-ve", StationKind::kWve}, {"us", StationKind::kUs},
    {"canada", StationKind::kCanada}, {"dx", StationKind::kDx}, {"mm", StationKind::kMaritime},
    {"hq", StationKind::kHq}, {"official", StationKind::kOfficial}, {"member", StationKind::kMember},
    {"island", StationKind::kIsland}, {"home", StationKind::kHome},
}};
constexpr std::array<std::string_view, 7> kContinents{"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
// ReadColumns tries this table before kFieldTypes. The word "call" is in both, and as a column it
// therefore gives ColumnField::kCall and not an exchange field of type call.
constexpr std::array<Word<ColumnField>, 3> kColumnWords{{
    {"call", ColumnField::kCall}, {"exchange", ColumnField::kExchange}, {"blank", ColumnField::kBlank},
}};

// The header tags of Cabrillo 3.0.
constexpr std::array<std::string_view, 30> kCabrilloTags{
    "CALLSIGN", "CONTEST", "CATEGORY-ASSISTED", "CATEGORY-BAND", "CATEGORY-MODE", "CATEGORY-OPERATOR",
    "CATEGORY-POWER", "CATEGORY-STATION", "CATEGORY-TIME", "CATEGORY-TRANSMITTER", "CATEGORY-OVERLAY",
    "CERTIFICATE", "CLAIMED-SCORE", "CLUB", "CREATED-BY", "EMAIL", "GRID-LOCATOR", "LOCATION", "NAME",
    "ADDRESS", "ADDRESS-CITY", "ADDRESS-STATE-PROVINCE", "ADDRESS-POSTALCODE", "ADDRESS-COUNTRY", "OPERATORS",
    "OFFTIME", "SOAPBOX", "QTC", "DEBUG", "X-QSO",
};
constexpr std::array<std::string_view, 7> kOverlays{"CLASSIC", "ROOKIE", "TB-WIRES", "YOUTH", "NOVICE-TECH", "YL", "OVER-50"};

// The lists the program's own reference files give.
constexpr std::array<std::string_view, 5> kBuiltInLists{"us-states", "us-states-48", "ve-provinces", "arrl-sections",
                                                         "xe-states"};

template <typename T, std::size_t N>
const T* Find(const std::array<Word<T>, N>& words, std::string_view word) {
  // Exact, case-sensitive comparison: "cw" does not find "CW". The pointer leads into the table
  // itself, so for the constant tables above it stays valid for the whole run; a null pointer
  // means the word is unknown, and the caller has to report it.
  for (const Word<T>& w : words)
    if (w.word == word) return &w.value;
  return nullptr;
}

template <typename T, std::size_t N>
std::string WordsOf(const std::array<Word<T>, N>& words) {
  // Joins the words for error messages, so that a message follows the table when rows are added.
  // For kDupeAgain the result is "new-grid, new-county".
  std::string text;
  for (const Word<T>& w : words) text.append(text.empty() ? "" : ", ").append(w.word);
  return text;
}

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

std::string Quoted(std::string_view text) { return std::string("\"").append(text).append("\""); }

// The line comes from the position the parser stored with the node. It is the place shown to the
// user and the key by which Read sorts the problems.
int LineOf(const toml::node& node) { return static_cast<int>(node.source().begin.line); }
int LineOf(const toml::key& key) { return static_cast<int>(key.source().begin.line); }

// A prefix or call area as the files write them: upper-case letters,
// digits and '/', 1 to 8 characters.
bool IsPrefix(std::string_view text) {
  if (text.empty() || text.size() > 8) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; });
}

// A Cabrillo CONTEST or ADIF CONTEST_ID name: letters, digits, '-', '_',
// and blanks inside (a few names in use have them), at most 40 characters.
bool IsContestName(std::string_view text) {
  // The empty test has to come first, because front() and back() need at least one character.
  if (text.empty() || text.size() > 40 || text.front() == ' ' || text.back() == ' ') return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ';
  });
}

// The form of names for lists and groups: 1 to 40 lower-case letters, digits and '-'. "top-100"
// passes; "Top_100" fails on the capital and on the underscore.
bool IsListName(std::string_view text) {
  if (text.empty() || text.size() > 40) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// A name's Cabrillo spellings: its own and its aliases.
std::vector<const std::string*> Spellings(const ContestName& name) {
  // The pointers lead into the given name, so they hold only as long as that object lives and its
  // aliases are not changed. The Cabrillo name comes first, and copying the strings is avoided.
  std::vector<const std::string*> spellings{&name.cabrillo};
  for (const std::string& alias : name.aliases) spellings.push_back(&alias);
  return spellings;
}

// The reader of one file: every check adds its problem and goes on, so that
// one reading names every fault.
class RulesReader {
 public:
  // Both arguments are kept as references, so the file name and the problem list must outlive the
  // reader. The list may already hold problems of other files; they are left as they are.
  RulesReader(const std::string& file, std::vector<RulesProblem>& problems) : file_(file), problems_(problems) {}

  std::optional<ContestRules> Read(std::string_view text);

 private:
  using Keys = std::initializer_list<std::string_view>;

  // Every fault of this reader must be recorded through here. faults_ then equals the number of
  // entries this reader added at the end of problems_, and Read depends on that both to refuse the
  // rules and to sort only its own entries.
  void Problem(int line, std::string what) {
    problems_.push_back(RulesProblem{file_, line, std::move(what)});
    ++faults_;
  }
  void Problem(const toml::node& node, std::string what) { Problem(LineOf(node), std::move(what)); }

  // Every key of the table must be one of keys.
  void KnownKeys(const toml::table& table, Keys keys, std::string_view where);
  // The table's key, which must be there.
  const toml::node* Required(const toml::table& table, std::string_view key, std::string_view where);

  // These getters share one convention: a value of the wrong type or range is reported inside, and
  // an empty optional tells the caller only to skip the assignment. A caller that reported again
  // would name the same fault twice. The key is passed just for the message.
  std::optional<std::string> String(const toml::node& node, std::string_view key);
  std::optional<int64_t> Integer(const toml::node& node, std::string_view key, int64_t lowest, int64_t highest);
  std::optional<double> Number(const toml::node& node, std::string_view key);
  std::optional<bool> Boolean(const toml::node& node, std::string_view key);
  std::vector<std::string> Strings(const toml::node& node, std::string_view key);
  // A key whose value may be one string or an array of them.
  std::vector<std::string> OneOrMoreStrings(const toml::node& node, std::string_view key);
  const toml::array* ArrayOfTables(const toml::node& node, std::string_view key);

  // Reads a string and looks it up in a word table. Both a wrong type and an unknown word end in
  // an empty optional with the problem already added; the message for an unknown word lists the
  // table's words.
  template <typename T, std::size_t N>
  std::optional<T> Choice(const toml::node& node, std::string_view key, const std::array<Word<T>, N>& words) {
    const std::optional<std::string> text = String(node, key);
    if (!text) return std::nullopt;
    if (const T* value = Find(words, *text)) return *value;
    Problem(node, Quoted(*text) + " is no " + std::string(key) + " (one of: " + WordsOf(words) + ")");
    return std::nullopt;
  }

  void ReadProvenance(const toml::table& table, Provenance& provenance);
  std::vector<BandNumber> ReadBands(const toml::node& node);
  std::vector<ContestMode> ReadModes(const toml::node& node);
  std::optional<StationClass> ReadStation(const toml::node& node, std::string_view key);
  std::optional<ExchangeField> ReadField(const toml::node& node);

  void ReadNames(const toml::node& node);
  void ReadAllowed(const toml::node& node);
  void ReadExchange(const toml::node& node);
  void ReadDupe(const toml::node& node);
  void ReadPoints(const toml::node& node);
  void ReadMults(const toml::node& node);
  void ReadScore(const toml::node& node);
  void ReadTime(const toml::node& node);
  void ReadCabrillo(const toml::node& node);
  std::vector<CabrilloColumn> ReadColumns(const toml::node& node, std::string_view key);
  void ReadCheck(const toml::node& node);
  void ReadLists(const toml::node& node);
  void ReadGroups(const toml::node& node);

  // References to lists and groups are checked once the whole file is read.
  void NeedList(const std::string& name, int line, std::string_view user) { listUses_.push_back({name, line, std::string(user)}); }
  // The user text stays empty because the message for a missing group does not name who asked for
  // it.
  void NeedGroup(const std::string& name, int line) { groupUses_.push_back({name, line, ""}); }
  void CheckReferences();

  // A reference waiting to be checked: the name looked for, the line to blame if it is missing,
  // and for lists the words that open the message, such as: the multiplier.
  struct Use {
    std::string name;
    int line;
    std::string user;
  };

  const std::string& file_;
  std::vector<RulesProblem>& problems_;
  // Zero at the end is the one condition under which Read hands out the rules.
  int faults_ = 0;
  // Filled step by step while reading. Some methods also look back into it: ReadProvenance for the
  // default confidence, ReadNames for earlier names, ReadPoints for the names of the file.
  ContestRules rules_;
  std::vector<Use> listUses_, groupUses_;
};

// Catches misspelled keys, which would otherwise be ignored without a word. The problem is set at
// the key's own line and lists the allowed keys, so a key newly read by a block method must also
// be added to that method's list here, or the file using it is refused.
void RulesReader::KnownKeys(const toml::table& table, Keys keys, std::string_view where) {
  for (auto&& [key, value] : table) {
    if (std::find(keys.begin(), keys.end(), key.str()) != keys.end()) continue;
    std::string known;
    for (std::string_view k : keys) known.append(known.empty() ? "" : ", ").append(k);
    Problem(LineOf(key), "unknown key " + Quoted(key.str()) + " in " + std::string(where) + " (keys: " + known + ")");
  }
}

const toml::node* RulesReader::Required(const toml::table& table, std::string_view key, std::string_view where) {
  // A missing key has no line of its own, so the problem points at the table that lacks it. The
  // node is returned unchecked; its type is the business of the getter called next.
  const toml::node* node = table.get(key);
  if (node == nullptr) Problem(LineOf(table), std::string(where) + " needs the key " + Quoted(key));
  return node;
}

std::optional<std::string> RulesReader::String(const toml::node& node, std::string_view key) {
  if (const auto* s = node.as_string()) return s->get();
  Problem(node, Quoted(key) + " is a string");
  return std::nullopt;
}

std::optional<int64_t> RulesReader::Integer(const toml::node& node, std::string_view key, int64_t lowest, int64_t highest) {
  // The bounds are inclusive, and the same message covers a wrong type and a value out of range.
  // Callers cast the result to int, which holds since the upper bounds they pass are 100000 or
  // less.
  const auto* n = node.as_integer();
  if (n != nullptr && n->get() >= lowest && n->get() <= highest) return n->get();
  Problem(node, Quoted(key) + " is a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest));
  return std::nullopt;
}

std::optional<double> RulesReader::Number(const toml::node& node, std::string_view key) {
  // TOML keeps integers and floats apart, so both are tried: value = 3 and value = 3.0 each give
  // 3.0. The range test on floats also turns away nan and inf, which TOML can write, because nan
  // fails each comparison and inf is not below 1e6.
  if (const auto* n = node.as_integer()) return static_cast<double>(n->get());
  if (const auto* f = node.as_floating_point(); f != nullptr && f->get() >= 0 && f->get() < 1e6) return f->get();
  Problem(node, Quoted(key) + " is a number");
  return std::nullopt;
}

std::optional<bool> RulesReader::Boolean(const toml::node& node, std::string_view key) {
  if (const auto* b = node.as_boolean()) return b->get();
  Problem(node, Quoted(key) + " is true or false");
  return std::nullopt;
}

std::vector<std::string> RulesReader::Strings(const toml::node& node, std::string_view key) {
  std::vector<std::string> strings;
  const toml::array* array = node.as_array();
  if (array == nullptr) {
    Problem(node, Quoted(key) + " is an array of strings");
    return strings;
  }
  // An element that is no string is reported at its own place and left out, so the result can be
  // shorter than the array in the file.
  for (const toml::node& element : *array)
    if (std::optional<std::string> s = String(element, key)) strings.push_back(std::move(*s));
  return strings;
}

std::vector<std::string> RulesReader::OneOrMoreStrings(const toml::node& node, std::string_view key) {
  // A single string becomes a vector of one, so callers loop the same way over period = "..." and
  // period = ["...", "..."]. Anything else goes to Strings, which reports it if it is no array.
  if (node.is_string()) return {node.as_string()->get()};
  return Strings(node, key);
}

const toml::array* RulesReader::ArrayOfTables(const toml::node& node, std::string_view key) {
  const toml::array* array = node.as_array();
  // Once this test has passed, callers dereference as_table() on each element without asking
  // again. An empty array passes too, as all_of holds for no elements, and the caller then adds no
  // rows.
  if (array != nullptr && std::all_of(array->begin(), array->end(), [](const toml::node& n) { return n.is_table(); }))
    return array;
  Problem(node, Quoted(key) + " is an array of tables ([[" + std::string(key) + "]] blocks)");
  return nullptr;
}

void RulesReader::ReadProvenance(const toml::table& table, Provenance& provenance) {
  // A block without its own confidence takes the file's, which is why Read settles the top-level
  // confidence before it enters any block. With confidence = "1" at the top, a [[points]] row that
  // gives none becomes kOneSource.
  if (const toml::node* n = table.get("confidence")) {
    if (std::optional<Confidence> c = Choice(*n, "confidence", kConfidences)) provenance.confidence = *c;
  } else {
    provenance.confidence = rules_.provenance.confidence;
  }
  if (const toml::node* n = table.get("source"))
    if (std::optional<std::string> s = String(*n, "source")) provenance.source = std::move(*s);
  if (const toml::node* n = table.get("note"))
    if (std::optional<std::string> s = String(*n, "note")) provenance.note = std::move(*s);
}

std::vector<BandNumber> RulesReader::ReadBands(const toml::node& node) {
  std::vector<BandNumber> bands;
  const toml::array* array = node.as_array();
  if (array == nullptr) {
    Problem(node, "\"bands\" is an array of ADIF band names ([\"160m\", \"80m\"])");
    return bands;
  }
  for (const toml::node& element : *array) {
    const std::optional<std::string> name = String(element, "bands");
    if (!name) continue;
    // Band 0 stands for "not found": the search runs from 1 and stops at the first match. Entries
    // with an empty ADIF name are passed over, so an empty string in the file cannot match one of
    // them.
    BandNumber band = 0;
    for (int b = 1; b <= kBandCountAll && band == 0; ++b)
      if (!kBandInfo[static_cast<std::size_t>(b)].adifName.empty() && kBandInfo[static_cast<std::size_t>(b)].adifName == *name)
        band = static_cast<BandNumber>(b);
    // The three outcomes exclude each other, so an unknown or repeated band is reported and not
    // stored. The result holds each band once, in the order of the file.
    if (band == 0) Problem(element, Quoted(*name) + " is no band (ADIF's band names in lower case: 160m, 80m, 2m, 70cm...)");
    else if (std::find(bands.begin(), bands.end(), band) != bands.end()) Problem(element, "the band " + Quoted(*name) + " is named twice");
    else bands.push_back(band);
  }
  return bands;
}

std::vector<ContestMode> RulesReader::ReadModes(const toml::node& node) {
  std::vector<ContestMode> modes;
  const toml::array* array = node.as_array();
  if (array == nullptr) {
    Problem(node, "\"modes\" is an array of modes ([\"CW\", \"SSB\"])");
    return modes;
  }
  for (const toml::node& element : *array) {
    const std::optional<std::string> word = String(element, "modes");
    if (!word) continue;
    const ContestMode* mode = Find(kModes, *word);
    // Same pattern as for bands: unknown and repeated modes are reported and dropped, and the
    // order of the file is kept.
    if (mode == nullptr) Problem(element, Quoted(*word) + " is no mode (one of: " + WordsOf(kModes) + ")");
    else if (std::find(modes.begin(), modes.end(), *mode) != modes.end()) Problem(element, "the mode " + Quoted(*word) + " is named twice");
    else modes.push_back(*mode);
  }
  return modes;
}

// Reads a station class in steps: strip a leading "not-", try the fixed words, then split the form
// head:word,word. An empty result means the problem has been reported, and the caller leaves its
// rule's field as it was.
std::optional<StationClass> RulesReader::ReadStation(const toml::node& node, std::string_view key) {
  const std::optional<std::string> text = String(node, key);
  if (!text) return std::nullopt;
  StationClass station;
  std::string_view word = *text;
  // The view is shortened by the four characters of "not-", and what follows is read like a word
  // without it. "not-continent:EU" thus gives the continent class with negated set.
  if (word.starts_with("not-")) {
    station.negated = true;
    word.remove_prefix(4);
  }
  if (word == "non-member") {
    station.kind = StationKind::kMember;
    // "non-member" is itself a negation, so the flag is flipped and not set. Plain "non-member"
    // ends as member with negated true; "not-non-member" flips twice and ends as member with
    // negated false.
    station.negated = !station.negated;
    return station;
  }
  if (const StationKind* kind = Find(kPlainStations, word)) {
    station.kind = *kind;
    return station;
  }
  if (word == "na") {
    station.kind = StationKind::kNorthAmerica;
    return station;
  }
  const std::size_t colon = word.find(':');
  const std::string_view head = word.substr(0, colon);
  // Without a colon the rest must be empty. Adding 1 to npos would wrap to 0 and take the whole
  // word for its own list.
  std::string_view rest = colon == std::string_view::npos ? std::string_view() : word.substr(colon + 1);
  // Splits at the commas. For "country:JA,JD1" the rest is "JA,JD1": the first pass stores "JA"
  // and leaves "JD1", the second finds no comma, stores "JD1" and ends. A trailing comma leaves an
  // empty rest and adds no word, while a leading or doubled comma adds an empty one, which the
  // continent and prefix checks refuse.
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    station.words.emplace_back(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  const std::string why = Quoted(*text) + " is no station (all, w-ve, us, canada, dx, na, mm, hq, official, member, "
                          "non-member, island, home, continent:EU, country:JA,JD1, group:NAME; \"not-\" before one negates it)";
  // Catches unknown words without a colon as well as heads with nothing after them, such as
  // "continent:".
  if (colon == std::string_view::npos || station.words.empty()) {
    Problem(node, why);
    return std::nullopt;
  }
  if (head == "continent") {
    station.kind = StationKind::kContinent;
    for (const std::string& c : station.words)
      if (!Contains(kContinents, c)) {
        Problem(node, Quoted(c) + " is no continent (AF, AN, AS, EU, NA, OC, SA)");
        return std::nullopt;
      }
  } else if (head == "country") {
    station.kind = StationKind::kCountry;
    for (const std::string& p : station.words)
      if (!IsPrefix(p)) {
        Problem(node, Quoted(p) + " is no prefix (upper-case letters and digits)");
        return std::nullopt;
      }
  } else if (head == "group" && station.words.size() == 1) {
    // A group takes exactly one name; "group:a,b" falls through to the error below. Whether the
    // group exists is left to CheckReferences, which gets this node's line for its message.
    station.kind = StationKind::kGroup;
    NeedGroup(station.words.front(), LineOf(node));
  } else {
    Problem(node, why);
    return std::nullopt;
  }
  return station;
}

// Accepts the short form "rst" and the table form { type = "rst", ... }. Both bring their type
// word to the same lookup further down, so the checks on letters and text apply to both; the short
// form simply has neither.
std::optional<ExchangeField> RulesReader::ReadField(const toml::node& node) {
  ExchangeField field;
  std::string type;
  // Remembers where "letters" stood. The type word is looked up only later, and a fault found then
  // should point at the letters and not at the whole field. It is set even if the value is no
  // proper string.
  const toml::node* lettersNode = nullptr;
  if (const auto* s = node.as_string()) {
    type = s->get();
  } else if (const toml::table* t = node.as_table()) {
    KnownKeys(*t, {"type", "list", "text", "optional", "letters"}, "an exchange field");
    const toml::node* n = Required(*t, "type", "an exchange field");
    if (n == nullptr) return std::nullopt;
    const std::optional<std::string> s2 = String(*n, "type");
    if (!s2) return std::nullopt;
    type = *s2;
    if (const toml::node* l = t->get("list"))
      if (std::optional<std::string> list = String(*l, "list")) {
        field.list = *list;
        NeedList(*list, LineOf(*l), "the field " + Quoted(type));
      }
    if (const toml::node* o = t->get("optional"))
      if (std::optional<bool> b = Boolean(*o, "optional")) field.optional = *b;
    if (const toml::node* x = t->get("text"))
      if (std::optional<std::string> s3 = String(*x, "text")) field.literal = *s3;
    if (const toml::node* x = t->get("letters")) {
      lettersNode = x;
      if (std::optional<std::string> s4 = String(*x, "letters")) {
        field.letters = *s4;
        // The empty test is needed because all_of is true for an empty string, which would let
        // letters = "" through.
        const bool capitals = !field.letters.empty() &&
            std::all_of(field.letters.begin(), field.letters.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (!capitals) Problem(*x, "the letters of a class are capital letters: letters = \"ABCDEF\"");
      }
    }
  } else {
    Problem(node, "an exchange field is a type (\"rst\") or a table ({ type = \"county\", list = \"NAME\" })");
    return std::nullopt;
  }
  const FieldType* found = Find(kFieldTypes, type);
  if (found == nullptr) {
    Problem(node, Quoted(type) + " is no field type (one of: " + WordsOf(kFieldTypes) + ")");
    return std::nullopt;
  }
  field.type = *found;
  if (lettersNode != nullptr && field.type != FieldType::kClass) {
    Problem(*lettersNode, "only a class field has letters");
    return std::nullopt;
  }
  // True when exactly one side holds: a literal without a text, or a text on another type. For {
  // type = "literal", text = "DX" } both sides are true and the field passes; for { type = "rst",
  // text = "DX" } the left is false, the right true, and it is refused.
  if ((field.type == FieldType::kLiteral) != !field.literal.empty()) {
    Problem(node, field.type == FieldType::kLiteral ? "a literal field gives its text: { type = \"literal\", text = \"DX\" }"
                                                    : "only a literal field has a text");
    return std::nullopt;
  }
  return field;
}

void RulesReader::ReadNames(const toml::node& node) {
  const toml::array* array = ArrayOfTables(node, "name");
  if (array == nullptr) return;
  for (const toml::node& element : *array) {
    const toml::table& t = *element.as_table();
    KnownKeys(t, {"cabrillo", "aliases", "adif", "modes", "bands", "period", "confidence", "source", "note"}, "a [[name]] block");
    ContestName name;
    // The block's own line serves until a Cabrillo name is found; then the line moves to that key,
    // so that a later report of a repeated name points at the name itself.
    name.line = LineOf(t);
    ReadProvenance(t, name.provenance);
    // Looks at the presence of the keys only. A key that is there but holds a wrong value is
    // reported by its own branch below, not here a second time.
    if (t.get("cabrillo") == nullptr && t.get("adif") == nullptr)
      Problem(name.line, "a [[name]] block gives the Cabrillo name (\"cabrillo\"), the ADIF CONTEST_ID (\"adif\") or both");
    if (const toml::node* n = t.get("cabrillo")) {
      if (std::optional<std::string> s = String(*n, "cabrillo")) {
        if (!IsContestName(*s)) Problem(*n, Quoted(*s) + " is no Cabrillo CONTEST name (letters, digits and '-')");
        name.cabrillo = std::move(*s);
        name.line = LineOf(*n);
      }
    }
    if (const toml::node* n = t.get("aliases")) {
      name.aliases = Strings(*n, "aliases");
      for (const std::string& a : name.aliases)
        if (!IsContestName(a)) Problem(*n, Quoted(a) + " is no Cabrillo CONTEST name (letters, digits and '-')");
    }
    if (const toml::node* n = t.get("adif")) {
      if (std::optional<std::string> s = String(*n, "adif")) {
        if (!IsAdifContestId(*s)) Problem(*n, Quoted(*s) + " is no ADIF CONTEST_ID (ADIF 3.1.6's list; leave \"adif\" out when it has none)");
        name.adif = std::move(*s);
      }
    }
    if (const toml::node* n = t.get("modes")) name.modes = ReadModes(*n);
    if (const toml::node* n = t.get("bands")) name.bands = ReadBands(*n);
    if (const toml::node* n = t.get("period")) {
      for (const std::string& text : OneOrMoreStrings(*n, "period")) {
        std::string why;
        // The reader of periods returns nothing for a text it cannot use and puts the reason into
        // why, which is declared inside the loop so that no reason carries over from one text to
        // the next.
        if (std::optional<PeriodRule> rule = ReadPeriodRule(text, why)) {
          // The rule and its text are pushed together, so periods[i] and periodTexts[i] belong to
          // the same entry. A refused text goes into neither.
          name.periods.push_back(*rule);
          name.periodTexts.push_back(text);
        } else {
          Problem(*n, "period " + Quoted(text) + ": " + why);
        }
      }
    }
    // A name stands for one contest: no spelling twice in a file.
    for (const std::string* spelling : Spellings(name))
      for (const ContestName& other : rules_.names)
        for (const std::string* earlier : Spellings(other))
          if (EqualsNoCase(*spelling, *earlier)) Problem(name.line, "the Cabrillo name " + Quoted(*spelling) + " is named twice");
    // Added only after the comparison above; otherwise the block would meet its own spellings
    // there and be reported as a repeat.
    rules_.names.push_back(std::move(name));
  }
}

void RulesReader::ReadAllowed(const toml::node& node) {
  const toml::array* array = ArrayOfTables(node, "allowed");
  if (array == nullptr) return;
  for (const toml::node& element : *array) {
    const toml::table& t = *element.as_table();
    KnownKeys(t, {"station", "worked"}, "an [[allowed]] block");
    AllowedRule rule;
    rule.line = LineOf(t);
    // Both sides are optional. A side that is not given keeps the value a new AllowedRule starts
    // with.
    if (const toml::node* n = t.get("station"))
      if (std::optional<StationClass> s = ReadStation(*n, "station")) rule.station = *s;
    if (const toml::node* n = t.get("worked"))
      if (std::optional<StationClass> s = ReadStation(*n, "worked")) rule.worked = *s;
    rules_.allowed.push_back(std::move(rule));
  }
}

void RulesReader::ReadExchange(const toml::node& node) {
  const toml::array* array = ArrayOfTables(node, "exchange");
  if (array == nullptr) return;
  for (const toml::node& element : *array) {
    const toml::table& t = *element.as_table();
    KnownKeys(t, {"by", "fields", "confidence", "source", "note"}, "an [[exchange]] block");
    ExchangeRule rule;
    rule.line = LineOf(t);
    ReadProvenance(t, rule.provenance);
    if (const toml::node* n = t.get("by"))
      if (std::optional<StationClass> s = ReadStation(*n, "by")) rule.by = *s;
    if (const toml::node* n = Required(t, "fields", "an [[exchange]] block")) {
      // An empty array is refused like a wrong type, since an exchange needs at least one field. A
      // faulty field inside a good array is reported by ReadField and left out, and the others are
      // still read.
      if (const toml::array* fields = n->as_array(); fields != nullptr && !fields->empty()) {
        for (const toml::node& f : *fields)
          if (std::optional<ExchangeField> field = ReadField(f)) rule.fields.push_back(std::move(*field));
      } else {
        Problem(*n, "\"fields\" is an array of one or more exchange fields");
      }
    }
    rules_.exchange.push_back(std::move(rule));
  }
}

void RulesReader::ReadDupe(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"dupe\" is a table: dupe = { per = \"band\" }");
    return;
  }
  KnownKeys(*t, {"per", "sessions", "again", "confidence", "source", "note"}, "the dupe rule");
  // There is one dupe rule to a file, so this method writes straight into rules_ where the block
  // readers build a rule and append it.
  rules_.dupe.line = LineOf(*t);
  ReadProvenance(*t, rules_.dupe.provenance);
  if (const toml::node* n = Required(*t, "per", "the dupe rule"))
    if (std::optional<DupeScope> s = Choice(*n, "per", kDupeScopes)) rules_.dupe.scope = *s;
  if (const toml::node* n = t->get("sessions"))
    if (std::optional<bool> b = Boolean(*n, "sessions")) rules_.dupe.perSession = *b;
  if (const toml::node* n = t->get("again"))
    if (std::optional<DupeAgain> a = Choice(*n, "again", kDupeAgain)) rules_.dupe.again = *a;
}

void RulesReader::ReadPoints(const toml::node& node) {
  const toml::array* array = ArrayOfTables(node, "points");
  if (array == nullptr) return;
  for (const toml::node& element : *array) {
    const toml::table& t = *element.as_table();
    KnownKeys(t, {"names", "station", "worked", "relation", "bands", "modes", "value", "per_km", "confidence", "source", "note"},
              "a [[points]] row");
    PointsRule rule;
    rule.line = LineOf(t);
    ReadProvenance(t, rule.provenance);
    if (const toml::node* n = t.get("station"))
      if (std::optional<StationClass> s = ReadStation(*n, "station")) rule.station = *s;
    if (const toml::node* n = t.get("worked"))
      if (std::optional<StationClass> s = ReadStation(*n, "worked")) rule.worked = *s;
    if (const toml::node* n = t.get("names")) {
      rule.names = Strings(*n, "names");
      // The names were stored by ReadNames, which therefore has to run earlier. The comparison is
      // exact and looks at the Cabrillo name only: an alias, or the same name in other case, is
      // reported here.
      for (const std::string& name : rule.names)
        if (std::none_of(rules_.names.begin(), rules_.names.end(), [&](const ContestName& c) { return c.cabrillo == name; }))
          Problem(*n, Quoted(name) + " is no Cabrillo name of this file's [[name]] blocks");
    }
    if (const toml::node* n = t.get("relation"))
      if (std::optional<Relation> r = Choice(*n, "relation", kRelations)) rule.relation = *r;
    if (const toml::node* n = t.get("bands")) rule.bands = ReadBands(*n);
    if (const toml::node* n = t.get("modes")) rule.modes = ReadModes(*n);
    if (const toml::node* n = Required(t, "value", "a [[points]] row"))
      if (std::optional<double> v = Number(*n, "value")) rule.value = *v;
    if (const toml::node* n = t.get("per_km"))
      if (std::optional<int64_t> km = Integer(*n, "per_km", 1, 20000)) rule.perKm = static_cast<int>(*km);
    // A row with a fault is added as well. That does no harm, because one counted fault keeps the
    // whole rule set from being returned. The rows keep the order of the file.
    rules_.points.push_back(std::move(rule));
  }
}

void RulesReader::ReadMults(const toml::node& node) {
  const toml::array* array = ArrayOfTables(node, "mult");
  if (array == nullptr) return;
  for (const toml::node& element : *array) {
    const toml::table& t = *element.as_table();
    KnownKeys(t, {"kind", "scope", "for", "from", "list", "field", "characters", "exclude", "max", "weights",
                  "confidence", "source", "note"},
              "a [[mult]] block");
    MultRule rule;
    rule.line = LineOf(t);
    ReadProvenance(t, rule.provenance);
    if (const toml::node* n = Required(t, "kind", "a [[mult]] block"))
      if (std::optional<MultKind> k = Choice(*n, "kind", kMultKinds)) rule.kind = *k;
    if (const toml::node* n = Required(t, "scope", "a [[mult]] block"))
      if (std::optional<MultScope> s = Choice(*n, "scope", kMultScopes)) rule.scope = *s;
    // The keys and the fields have different names here: "for" fills counter and "from" fills
    // giver. Both take the station words of ReadStation.
    if (const toml::node* n = t.get("for"))
      if (std::optional<StationClass> s = ReadStation(*n, "for")) rule.counter = *s;
    if (const toml::node* n = t.get("from"))
      if (std::optional<StationClass> s = ReadStation(*n, "from")) rule.giver = *s;
    const toml::node* list = t.get("list");
    // The two tests tie the list to the kind in both directions: kind "list" must have one, and
    // other kinds must not. With kind = "dxcc" and list = "us-states" the second test reports the
    // list, and it is not stored.
    if (rule.kind == MultKind::kList && list == nullptr) Problem(LineOf(t), "a multiplier of kind \"list\" names its list: list = \"NAME\"");
    if (rule.kind != MultKind::kList && list != nullptr) Problem(*list, "only a multiplier of kind \"list\" names a list");
    if (list != nullptr && rule.kind == MultKind::kList)
      if (std::optional<std::string> s = String(*list, "list")) {
        rule.list = *s;
        NeedList(*s, LineOf(*list), "the multiplier");
      }
    const toml::node* field = t.get("field");
    // Fires when exactly one of the two holds. Kind "field" without the key is reported at the
    // block's line; the key with another kind is reported at the key's own line.
    if ((rule.kind == MultKind::kField) != (field != nullptr))
      Problem(field != nullptr ? LineOf(*field) : LineOf(t), "a multiplier of kind \"field\", and only it, names its field: field = \"check\"");
    if (field != nullptr && rule.kind == MultKind::kField)
      if (std::optional<std::string> s = String(*field, "field")) {
        if (const FieldType* type = Find(kFieldTypes, *s)) rule.field = *type;
        else Problem(*field, Quoted(*s) + " is no field type (one of: " + WordsOf(kFieldTypes) + ")");
      }
    if (const toml::node* n = t.get("characters"))
      if (std::optional<int64_t> c = Integer(*n, "characters", 1, 10)) rule.characters = static_cast<int>(*c);
    if (const toml::node* n = t.get("exclude")) {
      rule.exclude = Strings(*n, "exclude");
      for (const std::string& p : rule.exclude)
        if (!IsPrefix(p)) Problem(*n, Quoted(p) + " is no prefix (upper-case letters and digits)");
    }
    if (const toml::node* n = t.get("max"))
      if (std::optional<int64_t> m = Integer(*n, "max", 1, 100000)) rule.maximum = static_cast<int>(*m);
    if (const toml::node* n = t.get("weights")) {
      if (const toml::table* w = n->as_table()) {
        // The keys are band names, so KnownKeys does not fit here and each key is looked up in
        // kBandInfo. { "80m" = 4 } adds the pair of the band number of 80m and 4.
        for (auto&& [band, weight] : *w) {
          BandNumber number = 0;
          for (int b = 1; b <= kBandCountAll && number == 0; ++b)
            if (kBandInfo[static_cast<std::size_t>(b)].adifName == band.str() && !band.str().empty()) number = static_cast<BandNumber>(b);
          if (number == 0) Problem(LineOf(band), Quoted(band.str()) + " is no band (ADIF's band names in lower case)");
          // The weight is checked even when the band is unknown, so both faults of one entry show
          // up in the same reading. The pair is stored only if both are good.
          if (std::optional<int64_t> v = Integer(weight, "weights", 1, 100); v && number != 0)
            rule.weights.emplace_back(number, static_cast<int>(*v));
        }
      } else {
        Problem(*n, "\"weights\" is a table of bands: { \"80m\" = 4, \"40m\" = 3 }");
      }
    }
    rules_.mults.push_back(std::move(rule));
  }
}

void RulesReader::ReadScore(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"score\" is a table: [score]");
    return;
  }
  // A reference into rules_, so what is read here needs no later copy. TOML does not allow a table
  // to be defined twice, so an earlier [score] cannot be overwritten.
  ScoreRules& score = rules_.score;
  KnownKeys(*t, {"formula", "qtc_points", "power", "bonus", "confidence", "source", "note"}, "[score]");
  score.line = LineOf(*t);
  ReadProvenance(*t, score.provenance);
  if (const toml::node* n = Required(*t, "formula", "[score]")) {
    if (std::optional<std::string> text = String(*n, "formula")) {
      // The text is kept next to the parsed form; the loop below works on a view and does not
      // change it.
      score.formulaText = *text;
      // Products parted by " + ", terms by " x ".
      std::string_view rest = *text;
      bool good = true;
      // Splits "points x mults + bonus" from the left. The first " + " is at 14, so the first
      // product is "points x mults"; the inner loop cuts it at " x " into points and mults. Then
      // 14 + 3 characters are dropped and "bonus" is left as the last product. The result is
      // {{points, mults}, {bonus}}: a sum of products. The blanks belong to the separators, so
      // "points x mults+bonus" fails on the word "mults+bonus".
      while (good) {
        const std::size_t plus = rest.find(" + ");
        std::string_view product = rest.substr(0, plus);
        std::vector<ScoreTerm> terms;
        while (good) {
          const std::size_t times = product.find(" x ");
          const std::string_view word = product.substr(0, times);
          if (const ScoreTerm* term = Find(kScoreTerms, word)) terms.push_back(*term);
          else good = false;
          if (times == std::string_view::npos) break;
          // Skips the term and the three characters of " x ". The separator was found at times, so
          // the view holds at least that many.
          product.remove_prefix(times + 3);
        }
        score.formula.push_back(std::move(terms));
        if (plus == std::string_view::npos) break;
        rest.remove_prefix(plus + 3);
      }
      if (!good) {
        Problem(*n, "formula " + Quoted(*text) + ": terms (" + WordsOf(kScoreTerms) +
                        ") joined by \" x \" and \" + \", e.g. \"points x mults + bonus\"");
        // A bad word ends both loops with the products so far already stored, so the half-read
        // formula is emptied again.
        score.formula.clear();
      }
    }
  }
  if (const toml::node* n = t->get("qtc_points"))
    if (std::optional<int64_t> q = Integer(*n, "qtc_points", 1, 100)) score.qtcPoints = static_cast<int>(*q);
  if (const toml::node* n = t->get("power")) {
    if (const toml::array* rows = ArrayOfTables(*n, "score.power"))
      for (const toml::node& row : *rows) {
        const toml::table& r = *row.as_table();
        KnownKeys(r, {"category", "max_watts", "no_mains", "factor"}, "a [[score.power]] row");
        PowerFactor factor;
        factor.line = LineOf(r);
        if (const toml::node* c = r.get("category"))
          if (std::optional<std::string> s = String(*c, "category")) {
            if (*s != "QRP" && *s != "LOW" && *s != "HIGH") Problem(*c, Quoted(*s) + " is no CATEGORY-POWER (QRP, LOW, HIGH)");
            factor.category = *s;
          }
        if (const toml::node* w = r.get("max_watts"))
          if (std::optional<int64_t> v = Integer(*w, "max_watts", 1, 10000)) factor.maxWatts = static_cast<int>(*v);
        if (const toml::node* m = r.get("no_mains"))
          if (std::optional<bool> b = Boolean(*m, "no_mains")) factor.noMains = *b;
        if (const toml::node* f = Required(r, "factor", "a [[score.power]] row"))
          if (std::optional<double> v = Number(*f, "factor")) factor.factor = *v;
        score.power.push_back(std::move(factor));
      }
  }
  if (const toml::node* n = t->get("bonus")) {
    // The rows live inside [score] as [[score.power]] and [[score.bonus]]. ArrayOfTables gets the
    // full dotted name so that its message shows the block the way it is written in the file.
    if (const toml::array* rows = ArrayOfTables(*n, "score.bonus"))
      for (const toml::node& row : *rows) {
        const toml::table& r = *row.as_table();
        KnownKeys(r, {"points", "what", "call", "per"}, "a [[score.bonus]] row");
        BonusRule bonus;
        bonus.line = LineOf(r);
        if (const toml::node* p = r.get("points"))
          if (std::optional<int64_t> v = Integer(*p, "points", 1, 100000)) bonus.points = static_cast<int>(*v);
        if (const toml::node* w = Required(r, "what", "a [[score.bonus]] row"))
          if (std::optional<std::string> s = String(*w, "what")) bonus.what = *s;
        if (const toml::node* c = r.get("call"))
          if (std::optional<std::string> s = String(*c, "call")) {
            if (!IsPrefix(*s)) Problem(*c, Quoted(*s) + " is no call");
            bonus.call = *s;
          }
        if (const toml::node* p = r.get("per"))
          if (std::optional<MultScope> s = Choice(*p, "per", kMultScopes)) bonus.per = *s;
        score.bonus.push_back(std::move(bonus));
      }
  }
  // This has to wait until both the formula and the power rows have been read, as a formula with
  // "power" is of no use without factors. A formula that failed above is empty by now and does not
  // raise this second problem.
  const bool usesPower = std::any_of(score.formula.begin(), score.formula.end(), [](const std::vector<ScoreTerm>& p) {
    return std::find(p.begin(), p.end(), ScoreTerm::kPower) != p.end();
  });
  if (usesPower && score.power.empty()) Problem(score.line, "the formula has \"power\": [[score.power]] rows give its factors");
}

void RulesReader::ReadTime(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"time\" is a table: [time]");
    return;
  }
  // As with the score, the values go directly into rules_. The off_minutes range ends at 1440,
  // which is 24 hours.
  TimeRules& time = rules_.time;
  KnownKeys(*t, {"limit", "off_minutes", "off_periods_min", "off_periods_max", "band_changes", "confidence", "source", "note"},
            "[time]");
  time.line = LineOf(*t);
  ReadProvenance(*t, time.provenance);
  if (const toml::node* n = t->get("off_minutes"))
    if (std::optional<int64_t> v = Integer(*n, "off_minutes", 1, 1440)) time.offMinutes = static_cast<int>(*v);
  if (const toml::node* n = t->get("off_periods_min"))
    if (std::optional<int64_t> v = Integer(*n, "off_periods_min", 1, 100)) time.offPeriodsMin = static_cast<int>(*v);
  if (const toml::node* n = t->get("off_periods_max"))
    if (std::optional<int64_t> v = Integer(*n, "off_periods_max", 1, 100)) time.offPeriodsMax = static_cast<int>(*v);
  if (const toml::node* n = t->get("limit")) {
    if (const toml::array* rows = ArrayOfTables(*n, "time.limit"))
      for (const toml::node& row : *rows) {
        const toml::table& r = *row.as_table();
        KnownKeys(r, {"category", "hours"}, "a [[time.limit]] row");
        TimeLimit limit;
        limit.line = LineOf(r);
        if (const toml::node* c = r.get("category"))
          if (std::optional<std::string> s = String(*c, "category")) limit.category = *s;
        if (const toml::node* h = Required(r, "hours", "a [[time.limit]] row"))
          if (std::optional<int64_t> v = Integer(*h, "hours", 1, 336)) limit.hours = static_cast<int>(*v);
        time.limits.push_back(std::move(limit));
      }
  }
  if (const toml::node* n = t->get("band_changes")) {
    if (const toml::array* rows = ArrayOfTables(*n, "time.band_changes"))
      for (const toml::node& row : *rows) {
        const toml::table& r = *row.as_table();
        KnownKeys(r, {"category", "per_hour", "min_minutes"}, "a [[time.band_changes]] row");
        BandChangeRule change;
        change.line = LineOf(r);
        if (const toml::node* c = r.get("category"))
          if (std::optional<std::string> s = String(*c, "category")) change.category = *s;
        if (const toml::node* h = r.get("per_hour"))
          if (std::optional<int64_t> v = Integer(*h, "per_hour", 1, 60)) change.perHour = static_cast<int>(*v);
        if (const toml::node* m = r.get("min_minutes"))
          if (std::optional<int64_t> v = Integer(*m, "min_minutes", 1, 60)) change.minMinutes = static_cast<int>(*v);
        // Zero counts as "not given", which works because Integer accepts only values from 1 for
        // both keys. The test is true when both are given or both are missing, so a good row has
        // exactly one: per_hour = 10 alone gives false == true and passes.
        if ((change.perHour == 0) == (change.minMinutes == 0))
          Problem(change.line, "a [[time.band_changes]] row gives per_hour or min_minutes");
        time.bandChanges.push_back(std::move(change));
      }
  }
}

// Reads the columns of one side of a Cabrillo line, in file order. An element that is no table is
// skipped after its report; a table with a faulty key is still added, and the fault count keeps it
// from getting out.
std::vector<CabrilloColumn> RulesReader::ReadColumns(const toml::node& node, std::string_view key) {
  std::vector<CabrilloColumn> columns;
  const toml::array* array = node.as_array();
  if (array == nullptr) {
    Problem(node, Quoted(key) + " is an array of columns: [{ field = \"call\", width = 13 }, ...]");
    return columns;
  }
  for (const toml::node& element : *array) {
    const toml::table* t = element.as_table();
    if (t == nullptr) {
      Problem(element, "a column is a table: { field = \"rst\", width = 3 }");
      continue;
    }
    KnownKeys(*t, {"field", "width", "align"}, "a Cabrillo column");
    CabrilloColumn column;
    if (const toml::node* f = Required(*t, "field", "a Cabrillo column"))
      if (std::optional<std::string> s = String(*f, "field")) {
        if (const ColumnField* what = Find(kColumnWords, *s)) {
          column.what = *what;
        } else if (const FieldType* type = Find(kFieldTypes, *s)) {
          // A field type as a column is stored in two parts: what says that the column shows an
          // exchange field, and field says which one. For the fixed column words field keeps its
          // initial value.
          column.what = ColumnField::kExchangeField;
          column.field = *type;
        } else {
          Problem(*f, Quoted(*s) + " is no column (call, exchange, blank, or a field type: " + WordsOf(kFieldTypes) + ")");
        }
      }
    if (const toml::node* w = Required(*t, "width", "a Cabrillo column"))
      if (std::optional<int64_t> v = Integer(*w, "width", 1, 40)) column.width = static_cast<int>(*v);
    if (const toml::node* a = t->get("align"))
      if (std::optional<std::string> s = String(*a, "align")) {
        if (*s != "left" && *s != "right") Problem(*a, "\"align\" is \"left\" or \"right\"");
        // Only "right" sets the flag. Another word gives left alignment, though a word other than
        // "left" has been reported just above.
        column.rightAlign = *s == "right";
      }
    columns.push_back(column);
  }
  return columns;
}

void RulesReader::ReadCabrillo(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"cabrillo\" is a table: [cabrillo]");
    return;
  }
  CabrilloRules& cabrillo = rules_.cabrillo;
  KnownKeys(*t, {"tags", "categories", "overlays", "sent", "received", "transmitter_id", "confidence", "source", "note"},
            "[cabrillo]");
  cabrillo.line = LineOf(*t);
  ReadProvenance(*t, cabrillo.provenance);
  if (const toml::node* n = t->get("tags")) {
    cabrillo.requiredTags = Strings(*n, "tags");
    for (const std::string& tag : cabrillo.requiredTags)
      if (!Contains(kCabrilloTags, tag)) Problem(*n, Quoted(tag) + " is no Cabrillo 3.0 header tag");
  }
  // The category texts are taken as they stand, unlike the tags and overlays, which are checked
  // against the tables above.
  if (const toml::node* n = t->get("categories")) cabrillo.categories = Strings(*n, "categories");
  if (const toml::node* n = t->get("overlays")) {
    cabrillo.overlays = Strings(*n, "overlays");
    for (const std::string& o : cabrillo.overlays)
      if (!Contains(kOverlays, o)) Problem(*n, Quoted(o) + " is no CATEGORY-OVERLAY value");
  }
  if (const toml::node* n = t->get("sent")) cabrillo.sent = ReadColumns(*n, "sent");
  if (const toml::node* n = t->get("received")) cabrillo.received = ReadColumns(*n, "received");
  if (const toml::node* n = t->get("transmitter_id"))
    if (std::optional<bool> b = Boolean(*n, "transmitter_id")) cabrillo.transmitterId = *b;
  // A contest whose two sides look alike gives only "sent". This must come after both have been
  // read, or the copy would be made from an empty list.
  if (cabrillo.received.empty()) cabrillo.received = cabrillo.sent;
}

void RulesReader::ReadCheck(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"check\" is a table: [check]");
    return;
  }
  CheckRules& check = rules_.check;
  KnownKeys(*t, {"busted_call", "nil", "busted_exchange", "dupe", "window_minutes", "unique", "no_log", "no_log_min_logs",
                 "confidence", "source", "note"},
            "[check]");
  check.line = LineOf(*t);
  ReadProvenance(*t, check.provenance);
  // Pairs each key with the field it fills, so one loop handles the four penalties alike. The
  // names differ in places: "nil" goes to notInLog. Zero is allowed here, unlike in most ranges of
  // this reader, so a penalty can be switched off.
  const std::pair<std::string_view, int*> penalties[] = {
      {"busted_call", &check.bustedCall}, {"nil", &check.notInLog}, {"busted_exchange", &check.bustedExchange}, {"dupe", &check.dupe}};
  for (const auto& [key, value] : penalties)
    if (const toml::node* n = t->get(key))
      if (std::optional<int64_t> v = Integer(*n, key, 0, 100)) *value = static_cast<int>(*v);
  if (const toml::node* n = t->get("window_minutes"))
    if (std::optional<int64_t> v = Integer(*n, "window_minutes", 1, 1440)) check.windowMinutes = static_cast<int>(*v);
  const std::pair<std::string_view, CheckCredit*> credits[] = {{"unique", &check.unique}, {"no_log", &check.noLog}};
  // Two words do not need a table, so they are compared in place. A wrong word is reported and the
  // field keeps the value it had.
  for (const auto& [key, value] : credits)
    if (const toml::node* n = t->get(key))
      if (std::optional<std::string> word = String(*n, key)) {
        if (*word == "credit") *value = CheckCredit::kCredit;
        else if (*word == "remove") *value = CheckCredit::kRemove;
        else Problem(*n, std::string(key) + " is \"credit\" or \"remove\", not " + Quoted(*word));
      }
  if (const toml::node* n = t->get("no_log_min_logs"))
    if (std::optional<int64_t> v = Integer(*n, "no_log_min_logs", 1, 1000)) check.noLogMinLogs = static_cast<int>(*v);
}

void RulesReader::ReadLists(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"lists\" is a table: [lists]");
    return;
  }
  // The keys are the lists' own names, so there is no fixed set for KnownKeys; IsListName checks
  // their form. Names cannot repeat, as a TOML table has each key once.
  for (auto&& [key, value] : *t) {
    ValueList list;
    list.name = key.str();
    list.line = LineOf(key);
    if (!IsListName(list.name)) Problem(list.line, Quoted(list.name) + " is no list name (lower-case letters, digits and '-')");
    // A list with such a name would be ambiguous, because CheckReferences accepts a name from the
    // file and from the program alike. A list in the program's set must therefore keep its name
    // out of rules files.
    if (Contains(kBuiltInLists, list.name)) Problem(list.line, "the list " + Quoted(list.name) + " is the program's own: give it another name");
    // The short form is a bare array of values. It has no count and no provenance of its own;
    // those come only with the table form.
    if (value.is_array()) {
      list.values = Strings(value, list.name);
    } else if (const toml::table* l = value.as_table()) {
      KnownKeys(*l, {"values", "count", "confidence", "source", "note"}, "the list " + Quoted(list.name));
      ReadProvenance(*l, list.provenance);
      if (const toml::node* v = l->get("values")) list.values = Strings(*v, "values");
      if (const toml::node* c = l->get("count"))
        if (std::optional<int64_t> n = Integer(*c, "count", 1, 100000)) list.count = static_cast<int>(*n);
      // A list may be given without values, but then it has to say something about itself: how
      // many there are, or in a note whose list it is.
      if (list.values.empty() && list.count == 0 && list.provenance.note.empty())
        Problem(list.line, "the list " + Quoted(list.name) + " gives its values, its count, or a note on whose list it is");
    } else {
      Problem(value, "a list is an array of values or a table { values = [...], count = N }");
    }
    // Looks for each value among those before it. In ["A", "B", "A"] the third is found at
    // position 0, ahead of its own place, and reported; the first has nothing before it, so the
    // search returns its end and passes. The comparison is case-sensitive.
    for (std::size_t i = 0; i < list.values.size(); ++i)
      if (std::find(list.values.begin(), list.values.begin() + static_cast<std::ptrdiff_t>(i), list.values[i]) !=
          list.values.begin() + static_cast<std::ptrdiff_t>(i))
        Problem(value, "the list " + Quoted(list.name) + " holds " + Quoted(list.values[i]) + " twice");
    // The count is compared only when both it and the values are given, with 0 meaning no count.
    // Three values with count = 4 are reported, which catches a list that was typed in
    // incompletely.
    if (list.count != 0 && !list.values.empty() && static_cast<int>(list.values.size()) != list.count)
      Problem(value, "the list " + Quoted(list.name) + " gives " + std::to_string(list.values.size()) + " values, its count says " +
                         std::to_string(list.count));
    // The list is stored even if it is faulty, so its name is known to CheckReferences and a bad
    // list does not bring a second report from each place that uses it.
    rules_.lists.push_back(std::move(list));
  }
}

void RulesReader::ReadGroups(const toml::node& node) {
  const toml::table* t = node.as_table();
  if (t == nullptr) {
    Problem(node, "\"groups\" is a table: [groups]");
    return;
  }
  // As with lists, the keys are free names. A group has only the array form, and Strings reports
  // anything else.
  for (auto&& [key, value] : *t) {
    PrefixGroup group;
    group.name = key.str();
    group.line = LineOf(key);
    if (!IsListName(group.name)) Problem(group.line, Quoted(group.name) + " is no group name (lower-case letters, digits and '-')");
    group.prefixes = Strings(value, group.name);
    for (const std::string& p : group.prefixes)
      if (!IsPrefix(p)) Problem(value, Quoted(p) + " is no prefix (upper-case letters and digits)");
    rules_.groups.push_back(std::move(group));
  }
}

// Settles the names collected by NeedList and NeedGroup against what the file defines. Lists may
// also be the program's own; groups may not. The message spells out the program's lists by hand,
// so it has to be changed together with kBuiltInLists.
void RulesReader::CheckReferences() {
  for (const Use& use : listUses_) {
    const bool own = std::any_of(rules_.lists.begin(), rules_.lists.end(), [&](const ValueList& l) { return l.name == use.name; });
    if (!own && !Contains(kBuiltInLists, use.name))
      Problem(use.line, use.user + " takes the list " + Quoted(use.name) +
                            ", which is neither in [lists] nor the program's (us-states, us-states-48, ve-provinces, "
                            "arrl-sections, xe-states)");
  }
  for (const Use& use : groupUses_)
    if (std::none_of(rules_.groups.begin(), rules_.groups.end(), [&](const PrefixGroup& g) { return g.name == use.name; }))
      Problem(use.line, "the group " + Quoted(use.name) + " is not in [groups]");
}

// Runs the whole reading in a fixed order and decides whether the rules are good. It is meant for
// one call per reader: the fault count, the collected references and the rules carry over, and on
// success the rules are moved out.
std::optional<ContestRules> RulesReader::Read(std::string_view text) {
  toml::parse_result parsed = toml::parse(text, std::string_view(file_));
  // Text that does not parse has no tree to check, so this is the one fault that ends the reading
  // at once, with a single problem at the parser's position.
  if (!parsed) {
    const toml::parse_error& error = parsed.error();
    Problem(static_cast<int>(error.source().begin.line), "no TOML: " + std::string(error.description()));
    return std::nullopt;
  }
  const toml::table& root = parsed.table();
  rules_.file = file_;
  KnownKeys(root,
            {"title", "codes", "confidence", "source", "note", "bands", "modes", "name", "allowed", "exchange", "dupe",
             "points", "mult", "score", "time", "cabrillo", "check", "lists", "groups"},
            "the file's top level");
  // The file's own confidence is every block's default: read it first.
  if (const toml::node* n = root.get("confidence"))
    if (std::optional<Confidence> c = Choice(*n, "confidence", kConfidences)) rules_.provenance.confidence = *c;
  ReadProvenance(root, rules_.provenance);
  if (const toml::node* n = Required(root, "title", "the file"))
    if (std::optional<std::string> s = String(*n, "title")) rules_.title = std::move(*s);
  if (const toml::node* n = root.get("codes")) {
    rules_.codes = Strings(*n, "codes");
    // The search starts at the second entry of kContests, so the first entry alone does not make a
    // code valid.
    for (const std::string& code : rules_.codes)
      if (std::none_of(kContests.begin() + 1, kContests.end(), [&](const ContestEntry& e) { return e.code == code; }))
        Problem(*n, Quoted(code) + " is no -c code ('dtarvune -h' lists them)");
  }
  if (const toml::node* n = Required(root, "bands", "the file")) rules_.bands = ReadBands(*n);
  if (const toml::node* n = Required(root, "modes", "the file")) rules_.modes = ReadModes(*n);
  if (const toml::node* n = root.get("groups")) ReadGroups(*n);
  if (const toml::node* n = root.get("lists")) ReadLists(*n);
  // Must come before ReadPoints, which checks the names of its rows against the blocks stored
  // here.
  if (const toml::node* n = Required(root, "name", "the file")) ReadNames(*n);
  if (const toml::node* n = root.get("allowed")) ReadAllowed(*n);
  if (const toml::node* n = Required(root, "exchange", "the file")) ReadExchange(*n);
  if (const toml::node* n = Required(root, "dupe", "the file")) ReadDupe(*n);
  if (const toml::node* n = root.get("points")) ReadPoints(*n);
  if (const toml::node* n = root.get("mult")) ReadMults(*n);
  if (const toml::node* n = root.get("score")) ReadScore(*n);
  if (const toml::node* n = root.get("time")) ReadTime(*n);
  if (const toml::node* n = root.get("cabrillo")) ReadCabrillo(*n);
  if (const toml::node* n = root.get("check")) ReadCheck(*n);
  // Must follow the blocks that use lists and groups, since it sees only the references they have
  // collected by then.
  CheckReferences();
  // The test for a missing [score] keeps this from doubling another report: if [score] is there
  // without a formula, or with a bad one, ReadScore has already said so.
  if (!rules_.mults.empty() && rules_.score.formula.empty() && root.get("score") == nullptr)
    Problem(rules_.mults.front().line, "a contest with multipliers says how they score: [score] formula = \"points x mults\"");
  if (faults_ != 0) {
    // The problems were found in the order of the methods, not of the file, so they are sorted by
    // line. Only the last faults_ entries are touched: with three problems from earlier files and
    // two new ones, just those two change places. Problems on the same line keep the order in
    // which they were found.
    std::stable_sort(problems_.end() - faults_, problems_.end(),
                     [](const RulesProblem& a, const RulesProblem& b) { return a.line < b.line; });
    return std::nullopt;
  }
  // rules_ is a member and no local variable, so without the explicit move the whole rule set
  // would be copied.
  return std::move(rules_);
}

}  // namespace

std::string RulesProblem::Text() const {
  std::string text = file;
  text.append(":").append(std::to_string(line)).append(": ").append(what);
  return text;
}

std::optional<ContestRules> ReadContestRules(std::string_view text, const std::string& fileName,
                                             std::vector<RulesProblem>& problems) {
  // The reader lives only for this expression, which suits its references: the file name and the
  // list both outlast the call.
  return RulesReader(fileName, problems).Read(text);
}

// Reads the whole file into memory and passes it on. An empty result means that at least one
// problem was added to the list, be it here or by the reader.
std::optional<ContestRules> LoadContestRulesFile(const std::string& path, std::vector<RulesProblem>& problems) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Copying an empty file this way sets the fail state of text, not of in. Such a file therefore
  // passes the test below, parses as an empty table and is reported for its missing keys.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    // There is no line to point at, so the line is 0.
    problems.push_back(RulesProblem{path, 0, "the file cannot be read"});
    return std::nullopt;
  }
  return ReadContestRules(text.str(), path, problems);
}

// These give back the spelling the rules file uses, as a view into the constant tables, so it
// stays valid for the whole run. For a value without a row the view is empty.
std::string_view ContestModeWord(ContestMode mode) { return WordOf(kModes, mode); }
std::string_view FieldTypeWord(FieldType type) { return WordOf(kFieldTypes, type); }
std::string_view MultKindWord(MultKind kind) { return WordOf(kMultKinds, kind); }
std::string_view RelationWord(Relation relation) { return WordOf(kRelations, relation); }

}  // namespace tarvune
