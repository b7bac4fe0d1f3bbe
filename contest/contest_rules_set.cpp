/*
 * Gathers contest rules from several folders into one set and answers lookups by name, ID or code.
 * RulesFolders gives the folders in rising precedence, LoadFolders picks one path per file name,
 * and LoadFile hands each valid file to Add, which keeps a contest only if nothing it claims is
 * already held. Faults go to problems_ and loading carries on. The lookups return pointers into
 * contests_, not copies. Separately, ExchangesOfStation uses country data to narrow a contest's
 * exchange blocks to those a given call may send.
 */
#include "contest/contest_rules_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "logfile/text.h"
#include "refdata/cty_file.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

// stat follows symbolic links, so a link to a folder counts; a path that cannot be examined gives
// false.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string InstalledRulesFolder() {
  if (const std::string data = InstalledDataFolder(); !data.empty() && IsFolder(data + "/contests"))
    return (std::filesystem::path(data) / "contests").lexically_normal().string();
#ifdef TARVUNE_RULES_SOURCE_DIR
  // Fallback for a build given a source folder, tried only when the data folder has no contests
  // folder in it.
  if (IsFolder(TARVUNE_RULES_SOURCE_DIR)) return TARVUNE_RULES_SOURCE_DIR;
#endif
  return {};
}

// The order is the precedence: LoadFolders lets a later folder replace a file of the same name, so
// the user's folder overrides the variable's, and that one the installed rules. Only the installed
// folder is checked for existence here; a wrong path in the others surfaces as a problem in
// LoadFolders.
std::vector<std::string> RulesFolders(std::string_view userFolder) {
  std::vector<std::string> folders;
  if (std::string installed = InstalledRulesFolder(); !installed.empty()) folders.push_back(std::move(installed));
  if (const char* variable = std::getenv(kRulesVariable); variable != nullptr && *variable != '\0') folders.emplace_back(variable);
  if (!userFolder.empty()) folders.emplace_back(userFolder);
  return folders;
}

// Paths are collected first and read only afterwards, so a replaced file is never opened and its
// faults are not reported. With cw.toml in both the installed and the user's folder, only the
// user's is read.
void ContestRulesSet::LoadFolders(const std::vector<std::string>& folders) {
  // File name -> path: a later folder's file of the same name wins.
  std::map<std::string, std::string> files;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error), end;
    if (error) {
      problems_.push_back(RulesProblem{folder, 0, "the rules folder cannot be read: " + error.message()});
      continue;
    }
    // The error_code form of increment doesn't throw; on failure it turns the iterator into the
    // end one, so the loop stops and the files found so far are still loaded.
    for (; it != end; it.increment(error)) {
      const std::filesystem::path& path = it->path();
      std::error_code kindError;
      if (path.extension() != ".toml" || !it->is_regular_file(kindError)) continue;
      std::string shown = folder;
      if (shown.back() != '/') shown.push_back('/');
      files[path.filename().string()] = shown + path.filename().string();
    }
    if (error) problems_.push_back(RulesProblem{folder, 0, "the rules folder cannot be read whole: " + error.message()});
  }
  // The map is walked in file name order, not folder order, and that decides which of two files
  // claiming the same name keeps it in Add.
  for (const auto& [name, path] : files) LoadFile(path);
}

// False means the file could not be read as valid rules. A clash found by Add still gives true and
// shows only in problems_.
bool ContestRulesSet::LoadFile(const std::string& path) {
  std::optional<ContestRules> rules = LoadContestRulesFile(path, problems_);
  if (!rules) return false;
  Add(std::move(*rules));
  return true;
}

// One clash leaves out the whole contest, not just the clashing name. The contest joins contests_
// only at the end, so the lookups see earlier contests alone and a name repeated within its own
// file is no clash.
void ContestRulesSet::Add(ContestRules rules) {
  // A name, ID or code of another file already loaded stays with that file.
  auto claimed = [&](std::string_view what, std::string_view value, int line, const ContestRules* owner) {
    if (owner == nullptr) return false;
    problems_.push_back(RulesProblem{rules.file, line,
                                     std::string(what) + " \"" + std::string(value) + "\" is already " + owner->file + "'s"});
    return true;
  };
  // |= doesn't short-circuit, so each clash gets its own problem instead of just the first.
  bool conflict = false;
  for (const ContestName& name : rules.names) {
    if (!name.cabrillo.empty())
      conflict |= claimed("the Cabrillo name", name.cabrillo, name.line, FindByCabrillo(name.cabrillo).contest);
    for (const std::string& alias : name.aliases) conflict |= claimed("the Cabrillo name", alias, name.line, FindByCabrillo(alias).contest);
    if (!name.adif.empty()) conflict |= claimed("the ADIF CONTEST_ID", name.adif, name.line, FindByAdif(name.adif).contest);
  }
  for (const std::string& code : rules.codes) conflict |= claimed("the -c code", code, 1, FindByCode(code));
  if (!conflict) contests_.push_back(std::move(rules));
}

NamedRules ContestRulesSet::FindByCabrillo(std::string_view name) const {
  if (name.empty()) return {};
  for (const ContestRules& contest : contests_)
    for (const ContestName& n : contest.names) {
      if (EqualsNoCase(n.cabrillo, name)) return {&contest, &n};
      for (const std::string& alias : n.aliases)
        if (EqualsNoCase(alias, name)) return {&contest, &n};
    }
  return {};
}

NamedRules ContestRulesSet::FindByAdif(std::string_view id) const {
  if (id.empty()) return {};
  for (const ContestRules& contest : contests_)
    for (const ContestName& n : contest.names)
      if (!n.adif.empty() && EqualsNoCase(n.adif, id)) return {&contest, &n};
  return {};
}

// Unlike the name lookups, codes are compared exactly, case included.
const ContestRules* ContestRulesSet::FindByCode(std::string_view code) const {
  for (const ContestRules& contest : contests_)
    if (std::find(contest.codes.begin(), contest.codes.end(), code) != contest.codes.end()) return &contest;
  return nullptr;
}

// The hyphen form is the last resort: "AB-CD" is tried as written under both kinds of name, and
// only then as the Cabrillo name "AB CD".
NamedRules ContestRulesSet::FindByName(std::string_view word) const {
  NamedRules found = FindByCabrillo(word);
  if (found.contest == nullptr) found = FindByAdif(word);
  if (found.contest != nullptr || word.find('-') == std::string_view::npos) return found;
  std::string blanks(word);
  for (char& c : blanks)
    if (c == '-') c = ' ';
  return FindByCabrillo(blanks);
}

// Accepts the code apart or attached: "-x -c AB" and "-x -cAB" both give "AB". A trailing "-c"
// gives an empty view. The result points into options and lives no longer than its text.
std::string_view ContestOptionWord(std::string_view options) {
  for (std::size_t from = 0; from < options.size();) {
    std::size_t blank = options.find(' ', from);
    if (blank == std::string_view::npos) blank = options.size();
    const std::string_view word = options.substr(from, blank - from);
    // May land one past the end after the last word, hence the size check before the substr below.
    from = blank + 1;
    if (word == "-c") {
      std::size_t end = options.find(' ', from);
      if (end == std::string_view::npos) end = options.size();
      return from < options.size() ? options.substr(from, end - from) : std::string_view();
    }
    if (word.starts_with("-c") && word.size() > 2) return word.substr(2);
  }
  return {};
}

// The classes overlap: KH6 and KL7 count as kUs, yet also as kDx, since kWve takes only W, K and
// VE. Kinds that need more than the designator give false.
bool DesignatorIsOf(StationKind kind, std::string_view d) {
  const bool usa = d == "W" || d == "K";
  switch (kind) {
    case StationKind::kWve: return usa || d == "VE";
    case StationKind::kUs: return usa || d == "KH6" || d == "KL7";
    case StationKind::kCanada: return d == "VE";
    case StationKind::kDx: return !(usa || d == "VE");
    default: return false;
  }
}

namespace {

enum class Holds : uint8_t { kNo, kYes, kMaybe };

// Whether a station class holds for the station whose call's country node
// is given (its country by index, its entry's designator and continent).
Holds StationHolds(const ContestRules& rules, const StationClass& c, std::string_view call, const CtyFile& cty,
                   const PrefixNode& node) {
  const CountryEntry& entry = cty.EntryOf(node);
  const std::string_view d = entry.designator;
  const auto inCountry = [&](std::string_view word) {
    const PrefixNode* of = cty.FindNode(word);
    return of != nullptr && of->country == node.country;
  };
  bool holds = false;
  switch (c.kind) {
    case StationKind::kAll: holds = true; break;
    case StationKind::kWve:
    case StationKind::kUs:
    case StationKind::kCanada:
    case StationKind::kDx: holds = DesignatorIsOf(c.kind, d); break;
    case StationKind::kNorthAmerica: holds = std::string_view(entry.continent) == "NA"; break;
    case StationKind::kMaritime: holds = call.ends_with("/MM"); break;
    case StationKind::kContinent:
      holds = std::any_of(c.words.begin(), c.words.end(), [&](const std::string& w) { return EqualsNoCase(w, entry.continent); });
      break;
    case StationKind::kCountry: holds = std::any_of(c.words.begin(), c.words.end(), inCountry); break;
    case StationKind::kGroup:
      for (const PrefixGroup& g : rules.groups)
        if (!c.words.empty() && g.name == c.words[0]) {
          // A group the file names without its prefixes (they are not
          // known) says nothing of anyone: either block may be the station's.
          if (g.prefixes.empty()) return Holds::kMaybe;
          for (const std::string& p : g.prefixes)
            holds = holds || inCountry(p) || (p.size() >= 2 && p.back() >= '0' && p.back() <= '9' && call.size() >= p.size() &&
                                              EqualsNoCase(call.substr(0, p.size()), p));
        }
      break;
    // Returned directly, as is the unknown group above, so negation never turns a kMaybe into a
    // definite answer.
    default: return Holds::kMaybe;  // a kind the exchange shows
  }
  // Negation flips the result: a negated kCanada gives kYes for designator W, kNo for VE.
  return holds != c.negated ? Holds::kYes : Holds::kNo;
}

}  // namespace

// Blocks keep the file's order and point into rules, which must outlive them. Without country data
// or a node for the call, each block is a kMaybe and all are returned.
std::vector<const ExchangeRule*> ExchangesOfStation(const ContestRules& rules, std::string_view call,
                                                    const CtyFile* countries) {
  std::vector<const ExchangeRule*> blocks;
  // StationHolds looks for "/MM" in capitals, so the call is raised first.
  std::string upper(call);
  for (char& c : upper) c = UpperAscii(c);
  const PrefixNode* node = countries != nullptr && !upper.empty() ? countries->FindNode(upper) : nullptr;
  for (const ExchangeRule& rule : rules.exchange) {
    const Holds holds = node != nullptr ? StationHolds(rules, rule.by, upper, *countries, *node) : Holds::kMaybe;
    if (holds == Holds::kNo) continue;
    blocks.push_back(&rule);
    // The first certain block ends the search, while uncertain ones before it stay: maybe, no,
    // yes, yes returns the first and third.
    if (holds == Holds::kYes) break;
  }
  // If each block was ruled out, the caller gets them all rather than none.
  if (blocks.empty())
    for (const ExchangeRule& rule : rules.exchange) blocks.push_back(&rule);
  return blocks;
}

}  // namespace tarvune
