/*
 * Opens the logs for the log commands and holds the tests their rules need. OpenLogQuietly goes
 * from a name to a ready reader: standard input becomes a copy that can be opened again, the first
 * bytes choose the format, and a failure comes back as text. StationHolds and ExchangeWordValid
 * judge a station and a sent word by a contest's rules. CabLines reads a Cabrillo file line by
 * line and keeps the line numbers; its Open must come before NextQso, and its tags are complete
 * only once the lines are read through.
 */
#include "driver/log_input.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "driver/format_table.h"
#include "logfile/content_detect.h"
#include "logfile/read_problem.h"
#include "logfile/standard_input.h"
#include "logfile/temporary_file.h"
#include "logfile/text.h"
#include "refdata/reference_tables.h"
#include "logfile/value_reading.h"

namespace tarvune {

namespace {

std::string OpenReason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES:
    case EPERM: return "permission denied: the file cannot be read";
    case EISDIR: return "a folder, not a file";
    case 0: return "the file could not be opened";
    default: return std::string("the file could not be opened: ") + std::strerror(error);
  }
}

constexpr std::size_t kLineBuffer = 1 << 16;

// The copy of standard input, made once for the run (a worker of the check
// and one of the summary may ask at once) and kept open till its end: the
// file has no name, and is opened again through the system's name for the
// open file.
struct InputCopy {
  std::mutex mutex;
  // Set before the copy is tried, so a failed try is not repeated: what was taken from standard
  // input cannot be read again. From then on path and problem hold the answer for later callers,
  // and an empty path means failure.
  bool made = false;
  std::FILE* file = nullptr;
  std::string path;
  std::string problem;
  ~InputCopy() {
    if (file != nullptr) std::fclose(file);
  }
  void Make() {
    file = OpenUnnamedFile("tarvune-input");
    if (file == nullptr) {
      problem = "standard input could not be copied: no temporary file can be made (see TMPDIR)";
      return;
    }
    // These bytes were already taken from standard input, so they go first and the rest of the
    // stream follows.
    const std::string_view start = StandardInputStart();
    bool written = std::fwrite(start.data(), 1, start.size(), file) == start.size();
    std::vector<char> buffer(kLineBuffer);
    while (written) {
      const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), stdin);
      if (got == 0) break;
      written = std::fwrite(buffer.data(), 1, got, file) == got;
    }
    // fread gives 0 at the end and on an error alike; ferror tells them apart, so a broken read is
    // not taken for a shorter log.
    if (std::ferror(stdin)) {
      problem = "standard input cannot be read";
      return;
    }
    // Without the flush the last bytes could stay in this stream's buffer, and a reader opening
    // the file anew would miss them.
    if (!written || std::fflush(file) != 0) {
      problem = "standard input could not be copied: the temporary file cannot be written (see TMPDIR)";
      return;
    }
    // Descriptor 5 gives "/proc/self/fd/5". Opening that name on Linux makes a separate open file
    // with its own position, so several readers can start at the first byte without disturbing one
    // another. It works only while file stays open, which is why the destructor closes it and Make
    // does not.
    path = "/proc/self/fd/" + std::to_string(::fileno(file));
    if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
      std::fclose(probe);
    } else {
      problem = "standard input could not be copied: its copy cannot be opened again (" + path + ")";
      path.clear();
    }
  }
};

}  // namespace

std::string StandardInputCopy(std::string& problem) {
  static InputCopy copy;
  std::lock_guard<std::mutex> lock(copy.mutex);
  if (!copy.made) {
    copy.made = true;
    copy.Make();
  }
  problem = copy.problem;
  return copy.path;
}

std::string LogPath(const std::string& name, std::string& problem) {
  return IsStandardStream(name.c_str()) ? StandardInputCopy(problem) : name;
}

// The result is a part of text, so it lasts as long as text's own characters. A '\r' is dropped at
// the end only, where a line end may have left it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Tries the steps in order and returns at the first that fails, with log still null and the reason
// in problem. Standard input and named files take the same way once LogPath has given a path.
OpenedLog OpenLogQuietly(const std::string& name, const std::string& options, bool onePass) {
  OpenedLog opened;
  const bool stdIn = IsStandardStream(name.c_str());
  if (stdIn && StandardInputStart().empty()) {
    opened.problem = "standard input is empty";
    return opened;
  }
  const std::string path = LogPath(name, opened.problem);
  if (path.empty()) return opened;
  {
    File probe;
    if (probe.Open(path.c_str(), kInputMode) == 0) {
      opened.problem = OpenReason(probe.OpenError());
      return opened;
    }
    opened.type = probe.DetectType();
    if (probe.DetectedBytes() == 0) {
      opened.problem = probe.bad() ? "the file cannot be read" : "the file is empty";
      return opened;
    }
  }
  std::unique_ptr<LogFile> log = NewInputFormat(opened.type);
  if (!log) {
    opened.problem = "its first bytes fit no log format this program reads";
    return opened;
  }
  log->onePass = onePass;
  if (!log->Open(path.c_str(), kInputMode)) {
    if (log->problem.IsSet()) {
      // The problem's own line names the file; the reason alone is kept.
      opened.problem = log->problem.Reason();
      if (log->problem.LineNumber() != 0) opened.problem = "line " + std::to_string(log->problem.LineNumber()) + ": " + opened.problem;
    } else if (log->OpenError() != 0) {
      opened.problem = OpenReason(log->OpenError());
    } else {
      opened.problem = "the reader of its format refused its first bytes";
    }
    return opened;
  }
  if (!log->ParseOptions(options.c_str())) {
    opened.problem = "the log names no contest: give one with -c (e.g. -cCQWW)";
    return opened;
  }
  opened.log = std::move(log);
  return opened;
}

// Loads once what the workers then share; the result is const, so they have no need to change it.
// masterScp and dxcc are optional: with no path for them they stay as constructed.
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

// The name as written is tried first; only a name with a blank that was not found is tried again
// with dashes, so "CQ WW CW" is looked up as "CQ-WW-CW". Names over 64 characters skip the second
// try because they would not fit dashed.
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

// The designators a station word names: the USA's entities and Canada's.
bool IsWve(std::string_view designator) { return designator == "W" || designator == "VE"; }
// KH6 and KL7 belong to the USA here but not to IsWve, so such a station is both kUs and kDx in
// StationHolds.
bool IsUs(std::string_view designator) { return designator == "W" || designator == "KH6" || designator == "KL7"; }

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
    // A kind listed above falls to the default case of StationHolds and stays unknown there. A new
    // kind counts as known here unless it is added to the list.
    default: return true;
  }
}

// Answers in three values. h starts as unknown and changes only when the call or its country gives
// enough to decide. kAll and kMaritime need no country; the other kinds need one or, for prefixes
// with a digit, a call.
Holds StationHolds(const StationClass& kind, std::string_view call, const CountryEntry* country,
                   const ContestRules& rules) {
  const std::string_view designator = country != nullptr ? std::string_view(country->designator) : std::string_view();
  const std::string_view continent = country != nullptr ? std::string_view(country->continent) : std::string_view();
  Holds h = Holds::kUnknown;
  switch (kind.kind) {
    case StationKind::kAll: h = Holds::kYes; break;
    case StationKind::kWve: if (country != nullptr) h = Of(IsWve(designator)); break;
    case StationKind::kUs: if (country != nullptr) h = Of(IsUs(designator)); break;
    case StationKind::kCanada: if (country != nullptr) h = Of(designator == "VE"); break;
    case StationKind::kDx: if (country != nullptr) h = Of(!IsWve(designator)); break;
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
        // A group is looked up by its first word, letter case counting. If none has that name,
        // prefixes stays null and the answer stays unknown; if several do, the last one is used.
        prefixes = nullptr;
        for (const PrefixGroup& g : rules.groups)
          if (!kind.words.empty() && g.name == kind.words[0]) prefixes = &g.prefixes;
      }
      if (prefixes == nullptr || (country == nullptr && call.empty())) break;
      h = Holds::kNo;
      for (const std::string& p : *prefixes)
        if (InPrefix(p, call, country)) h = Holds::kYes;
      // A call the country file does not place is in no entity it can say.
      if (h == Holds::kNo && country == nullptr) h = Holds::kUnknown;
      break;
    }
    default: break;  // not known from the call (KnownFromCall)
  }
  // Negating swaps yes and no but leaves unknown alone: "not W/VE" for a station with no country
  // is still unknown, not yes.
  if (kind.negated && h != Holds::kUnknown) h = h == Holds::kYes ? Holds::kNo : Holds::kYes;
  return h;
}

namespace {

// The values of the field's list: the file's own, else the program's; none
// (an empty span or vector) where neither gives them.
struct ListValues {
  const std::vector<std::string>* own = nullptr;
  std::span<const std::string_view> builtIn;
  // A list that is named but holds no values counts as not known, and the word is then judged by
  // the field's type.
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
  // The file's list shadows the built-in one of the same name, even when the file's list is empty.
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
  // Counts the leading digits, with points allowed after the first. In "1.5KW" digits becomes 3
  // and the unit is "KW". In "KW" it is 0, which is fine for kilowatts, while a bare "W" or an
  // empty word is refused below.
  std::size_t digits = 0;
  while (digits < s.size() && (IsDigit(s[digits]) || (digits > 0 && s[digits] == '.'))) ++digits;
  const std::string_view unit = s.substr(digits);
  // At most 5 characters of number, points included, and not ending in a point: "100.5" passes,
  // "5." does not. digits > 0 comes first to guard the index digits - 1.
  if (unit.empty() || EqualsNoCase(unit, "W")) return digits > 0 && digits <= 5 && s[digits - 1] != '.';
  return EqualsNoCase(unit, "K") || EqualsNoCase(unit, "KW");
}

// An IOTA reference: the continent's letters, '-', three digits ("EU-005").
bool IsIota(std::string_view s) {
  if (s.size() != 6 || s[2] != '-') return false;
  static constexpr std::string_view kContinents[] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
  bool continent = false;
  for (std::string_view c : kContinents) continent = continent || EqualsNoCase(s.substr(0, 2), c);
  return continent && IsDigit(s[3]) && IsDigit(s[4]) && IsDigit(s[5]);
}

// The word an IARU HQ station or official sends for the zone: its
// society's or office's letters ("DARC", "ARRL", "R1", "AC"), 2 to 8
// letters and digits with a letter first.
bool IsSociety(std::string_view s) { return s.size() >= 2 && s.size() <= 8 && IsLetter(s[0]) && AllAlnum(s); }

// A Field Day class: the transmitters, then the class letter ("2A", "1D",
// "3O" for Winter Field Day's outdoor class).
bool IsFieldDayClass(std::string_view s) {
  if (s.size() < 2 || s.size() > 3 || !IsLetter(s.back())) return false;
  // Checks the characters before the last: for "12A" the 1 and the 2. At least one is there
  // because the length is 2 or 3.
  for (std::size_t i = 0; i + 1 < s.size(); ++i)
    if (!IsDigit(s[i])) return false;
  return true;
}

bool IsTwoDigits(std::string_view s) { return s.size() == 2 && IsDigit(s[0]) && IsDigit(s[1]); }

}  // namespace

bool ExchangeWordValid(const ExchangeField& field, std::string_view word, const ContestRules& rules,
                       const AreaFile* areas) {
  const ListValues list = ValuesOf(field, rules);
  if (list.Known()) return list.Has(word);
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
      // The areas file is asked only if it is there and has entries; otherwise a well-formed word
      // is enough, so a missing file does not make good words fail.
      return ReadAreaWord(word).Valid() && (areas == nullptr || areas->areas.empty() || areas->Find(word) != nullptr);
    case FieldType::kSpc:
    case FieldType::kLocation: return IsPlaceWord(word);
    case FieldType::kName: return ReadName(word).Valid();
    case FieldType::kGrid: return ReadGrid(word).Valid();
    case FieldType::kPower: return IsPower(word);
    case FieldType::kAge: return ReadWholeNumber(word, 0, 120).Valid();
    case FieldType::kCheck: return IsTwoDigits(word);
    case FieldType::kPrecedence: return ReadPrecedence(word).Valid();
    case FieldType::kClass: return IsFieldDayClass(word);
    case FieldType::kIota: return IsIota(word);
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

// Says what a valid word would be, in the order of ExchangeWordValid: the list first, then the
// type. The two must be changed together, or a message would describe another test than the one
// made.
std::string ExchangeFieldWhat(const ExchangeField& field, const ContestRules& rules, const AreaFile* areas) {
  std::string what(FieldNoun(field.type));
  if (const ListValues values = ValuesOf(field, rules); values.Known()) {
    // A short list is said whole: "precedence (Q, A, B, U, M, S)".
    const std::size_t n = values.own != nullptr ? values.own->size() : values.builtIn.size();
    // Six values are spelled out in brackets; nine are too many, and the list's name is given
    // instead.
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
    case FieldType::kClass: return "Field Day class (transmitters and a letter)";
    case FieldType::kIota: return "IOTA reference (EU-005)";
    case FieldType::kPower: return "power (watts, or K or KW)";
    case FieldType::kLiteral: return Quoted(field.literal);
    default: break;
  }
  // The same condition as in ExchangeWordValid, so the file is named only when the word is really
  // looked up in it.
  if (IsAreaType(field.type) && areas != nullptr && !areas->areas.empty()) return "section or state of stsec.dat";
  return what;
}

// Reads ahead through the header to the first QSO or END-OF-LOG line, so the header's tags and
// version are there before the first NextQso. The reading state is reset first, so one object can
// serve one log after another. A file without QSO lines still opens.
bool CabLines::Open(const std::string& name) {
  Close();
  begin_ = end_ = 0;
  eof_ = ended_ = hasPending_ = false;
  lineNumber_ = endLine_ = 0;
  tags_.Clear();
  tagLines_.clear();
  version_ = 3;
  std::string problem;
  const std::string path = LogPath(name, problem);
  if (path.empty()) return false;
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  buffer_.resize(kLineBuffer);
  std::string_view line;
  bool first = true;
  while (NextLine(line)) {
    // A UTF-8 byte order mark would otherwise become part of the first tag's name and hide
    // START-OF-LOG.
    if (first && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    first = false;
    std::string_view rest;
    const Kind kind = Classify(line, rest);
    if (kind == Kind::kQso) {
      // Copied, because rest is a view into buffer_, which later reads overwrite.
      pending_.assign(rest);
      pendingLine_ = lineNumber_;
      hasPending_ = true;
      break;
    }
    if (kind == Kind::kEnd) {
      ended_ = true;
      endLine_ = lineNumber_;
      break;
    }
    AddTag(line);
  }
  // A value whose leading number is 2, such as "2.0", gives version 2; another value gives 3, as
  // does a log without the tag.
  if (const std::size_t i = tags_.Find("START-OF-LOG"); i != FieldList::npos)
    version_ = LeadingNumber(tags_.ValueAt(i)) == 2 ? 2 : 3;
  return true;
}

void CabLines::AddTag(std::string_view line) {
  // As the reader takes a tag line (after the QSO lines too): a name and a
  // colon, no line end inside.
  const std::size_t colon = line.find(':');
  // A line refused here goes into neither list: tags_ and tagLines_ must grow together, since
  // LineOfTag takes an index found in tags_ to get the line.
  if (colon == std::string_view::npos || tags_.Size() >= kMaxTags || line.find('\r') != std::string_view::npos) return;
  tags_.Add(TrimBlanks(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
  tagLines_.push_back(lineNumber_);
}

void CabLines::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// Hands out the next line without its line end. The unread bytes are buffer_ from begin_ to end_;
// text is a view into that buffer, good only until the next call. After a refill the loop goes
// round and looks for a line end again.
bool CabLines::NextLine(std::string_view& text) {
  for (;;) {
    const char* start = buffer_.data() + begin_;
    if (const void* nl = std::memchr(start, '\n', end_ - begin_)) {
      const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
      text = std::string_view(start, length);
      begin_ += length + 1;
      ++lineNumber_;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      return true;
    }
    // The last line may lack a line end; what is left is given once, and the next call returns
    // false.
    if (eof_) {
      if (begin_ == end_) return false;
      text = std::string_view(start, end_ - begin_);
      begin_ = end_;
      ++lineNumber_;
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      return true;
    }
    if (begin_ == 0 && end_ == buffer_.size()) {
      // A line longer than the buffer: its first part stands for it and
      // the rest is passed over.
      text = std::string_view(buffer_.data(), end_);
      // The buffer counts as empty, yet its bytes stay in place for text, as the rest of the line
      // is read one character at a time without touching buffer_. The whole line still counts as
      // one.
      begin_ = end_ = 0;
      int c;
      while ((c = std::fgetc(file_)) != EOF && c != '\n') {
      }
      if (c == EOF) eof_ = true;
      ++lineNumber_;
      return true;
    }
    // Moves the unfinished line to the front to make room; the ranges may overlap, hence memmove.
    // With begin_ 65000 and end_ 65536, 536 bytes move and 65000 become free. A full buffer was
    // dealt with above, so fread has room, and 0 means the end of the file or a read error.
    std::memmove(buffer_.data(), start, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
    if (got == 0) eof_ = true;
    end_ += got;
  }
}

CabLines::Kind CabLines::Classify(std::string_view line, std::string_view& rest) const {
  // The usual spelling is settled without searching for the colon. The slower way below also takes
  // blanks, other letter case and X-QSO lines, which come out as kQso too. rest is set for kQso
  // alone.
  if (line.size() >= 4 && std::memcmp(line.data(), "QSO:", 4) == 0) {
    rest = line.substr(4);
    return Kind::kQso;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return Kind::kOther;
  const std::string_view tag = TrimBlanks(line.substr(0, colon));
  if (EqualsNoCase(tag, "QSO") || EqualsNoCase(tag, "X-QSO")) {
    rest = line.substr(colon + 1);
    return Kind::kQso;
  }
  return EqualsNoCase(tag, "END-OF-LOG") ? Kind::kEnd : Kind::kOther;
}

// The line Open read ahead comes first. text is a view that the next call may overwrite, so a
// caller who needs it longer must copy it.
bool CabLines::NextQso(uint64_t& line, std::string_view& text) {
  if (hasPending_) {
    hasPending_ = false;
    line = pendingLine_;
    text = pending_;
    return true;
  }
  if (ended_ || file_ == nullptr) return false;
  std::string_view l;
  while (NextLine(l)) {
    std::string_view rest;
    switch (Classify(l, rest)) {
      case Kind::kQso:
        line = lineNumber_;
        text = rest;
        return true;
      case Kind::kEnd:
        ended_ = true;
        endLine_ = lineNumber_;
        return false;
      // Tag lines may stand between or after the QSO lines, so the tags are complete only when
      // this method has returned false.
      case Kind::kOther: AddTag(l); break;
    }
  }
  return false;
}

// Called for what NextQso does on the way: it gathers the later tags, counts the lines and notes
// where END-OF-LOG stands.
void CabLines::ReadToEnd() {
  uint64_t line;
  std::string_view text;
  while (NextQso(line, text)) {
  }
}

uint64_t CabLines::LineOfTag(std::string_view name) const {
  const std::size_t i = tags_.Find(name);
  // Lines are counted from 1, so 0 can mean that the tag is absent.
  return i == FieldList::npos ? 0 : TagLine(i);
}

}  // namespace tarvune
