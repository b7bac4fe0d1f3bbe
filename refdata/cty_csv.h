// cty.csv: the country list with each entity's DXCC number, one record an
// entity ("primary prefix,name,number,continent,CQ zone,ITU zone,...;").
// The summary counts DXCC entities by these numbers; an entity of the
// country file is matched by its designator, else by its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "refdata/cty_file.h"

namespace tarvune {

class CtyCsv {
 public:
  // False when the file cannot be opened (the table stays empty).
  bool Load(const std::string& path);
  bool Empty() const { return byPrefix_.empty(); }
  // The DXCC number of an entity of the country file, 0 when the table
  // lacks it. The entity whose primary prefix, made a designator as cty.dat's
  // are (CtyDesignator: "K" is "W"), is the entity's designator counts;
  // else the one of the entity's name. The names are no key of their own:
  // cty.csv writes some otherwise than cty.dat and cqww.cty ("United States"
  // for "United States of America", "Juan de Nova & Europa" where a comma
  // would part the record), while the primary prefixes are the same in all.
  // Letter case is ignored in both.
  int NumberOf(const CountryEntry& entity) const;
  // The entity's name as cty.csv writes it ("United States" for 291), ""
  // for a number it lacks. A record whose prefix has a '*' (a WAE or CQ
  // entity that shares its number, as Sicily shares Italy's 248) names the
  // number only where no other record does.
  std::string_view NameOf(int number) const;

 private:
  struct Entity {
    std::string key;  // as written
    int number;
    bool starred;  // a record whose prefix has a '*'
  };
  static int Find(const std::vector<Entity>& table, std::string_view key);
  std::vector<Entity> byPrefix_;  // the designators, sorted with letter case ignored
  std::vector<Entity> byName_;    // the names, sorted so
  std::vector<int> nameOf_;       // by number: the index in byName_ of its name, -1 for none
};

// The file to read: "cty.csv" in the working directory, else
// $TARVUNE_SYSTEM_CTY_CSV when that is set (empty: none), else
// /usr/share/hamradio-files/cty.csv; "" when none can be read.
std::string CtyCsvPath();

}  // namespace tarvune
