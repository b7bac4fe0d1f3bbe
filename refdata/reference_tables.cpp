/*
 * Hands out the reference tables through shared pointers, read afresh for each call or, once
 * keeping is switched on, taken from one process-wide store. A single mutex guards the flag and
 * the store and is held during the reading, so callers racing for a first use get the same table.
 */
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
  std::shared_ptr<const CtyFile> countries;
  std::map<std::string, std::shared_ptr<const AreaFile>, std::less<>> areas;
};

KeptTables& Kept() {
  static KeptTables kept;
  return kept;
}

}  // namespace

std::shared_ptr<const CtyFile> LoadCountryTable() {
  KeptTables& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (!kept.keep) return std::make_shared<const CtyFile>(CountryList{});
  // An empty table is kept too, so a list that appears later is not noticed.
  if (!kept.countries) kept.countries = std::make_shared<const CtyFile>(CountryList{});
  return kept.countries;
}

std::shared_ptr<const AreaFile> LoadAreaTable(std::string_view name) {
  KeptTables& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (!kept.keep) return std::make_shared<const AreaFile>(ReferencePath(name).c_str());
  auto found = kept.areas.find(name);
  if (found == kept.areas.end())
    found = kept.areas.emplace(std::string(name), std::make_shared<const AreaFile>(ReferencePath(name).c_str())).first;
  return found->second;
}

// Tables handed out earlier do not enter the store.
void KeepReferenceTablesLoaded() {
  std::lock_guard<std::mutex> guard(Kept().lock);
  Kept().keep = true;
}

}  // namespace tarvune
