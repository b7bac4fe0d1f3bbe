#include "refdata/reference_tables.h"

#include <map>
#include <mutex>
#include <string>

#include "refdata/reference_path.h"

namespace tarvune {

namespace {

struct KeptTables {
  std::mutex lock;
  bool keep = false;
  std::map<std::string, std::shared_ptr<const CtyFile>, std::less<>> countries;
  std::map<std::string, std::shared_ptr<const AreaFile>, std::less<>> areas;
};

KeptTables& Kept() {
  static KeptTables kept;
  return kept;
}

// The table of `name` from `cache` when tables are kept (read at the
// name's first use), else a fresh one.
template <typename Table>
std::shared_ptr<const Table> Load(std::map<std::string, std::shared_ptr<const Table>, std::less<>>& cache,
                                  std::string_view name) {
  KeptTables& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (!kept.keep) return std::make_shared<const Table>(ReferencePath(name).c_str());
  auto found = cache.find(name);
  if (found == cache.end())
    found = cache.emplace(std::string(name), std::make_shared<const Table>(ReferencePath(name).c_str())).first;
  return found->second;
}

}  // namespace

std::shared_ptr<const CtyFile> LoadCountryTable(std::string_view name) { return Load(Kept().countries, name); }

std::shared_ptr<const AreaFile> LoadAreaTable(std::string_view name) { return Load(Kept().areas, name); }

void KeepReferenceTablesLoaded() {
  std::lock_guard<std::mutex> guard(Kept().lock);
  Kept().keep = true;
}

}  // namespace tarvune
