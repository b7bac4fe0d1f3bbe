#include "contest/contest_rules_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string InstalledRulesFolder() {
  if (const std::string data = InstalledDataFolder(); !data.empty() && IsFolder(data + "/contests"))
    return (std::filesystem::path(data) / "contests").lexically_normal().string();
#ifdef TARVUNE_RULES_SOURCE_DIR
  if (IsFolder(TARVUNE_RULES_SOURCE_DIR)) return TARVUNE_RULES_SOURCE_DIR;
#endif
  return {};
}

std::vector<std::string> RulesFolders(std::string_view userFolder) {
  std::vector<std::string> folders;
  if (std::string installed = InstalledRulesFolder(); !installed.empty()) folders.push_back(std::move(installed));
  if (const char* variable = std::getenv(kRulesVariable); variable != nullptr && *variable != '\0') folders.emplace_back(variable);
  if (!userFolder.empty()) folders.emplace_back(userFolder);
  return folders;
}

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
  for (const auto& [name, path] : files) LoadFile(path);
}

bool ContestRulesSet::LoadFile(const std::string& path) {
  std::optional<ContestRules> rules = LoadContestRulesFile(path, problems_);
  if (!rules) return false;
  Add(std::move(*rules));
  return true;
}

void ContestRulesSet::Add(ContestRules rules) {
  // A name, ID or code of another file already loaded stays with that file.
  auto claimed = [&](std::string_view what, std::string_view value, int line, const ContestRules* owner) {
    if (owner == nullptr) return false;
    problems_.push_back(RulesProblem{rules.file, line,
                                     std::string(what) + " \"" + std::string(value) + "\" is already " + owner->file + "'s"});
    return true;
  };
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

const ContestRules* ContestRulesSet::FindByCode(std::string_view code) const {
  for (const ContestRules& contest : contests_)
    if (std::find(contest.codes.begin(), contest.codes.end(), code) != contest.codes.end()) return &contest;
  return nullptr;
}

}  // namespace tarvune
