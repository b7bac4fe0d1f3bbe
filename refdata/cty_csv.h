// cty.csv: the country list with each entity's DXCC number, one record an
// entity ("primary prefix,name,number,continent,CQ zone,ITU zone,...;").
// The summary counts DXCC entities by these numbers; the entities of the
// country file are matched by their names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvune {

class CtyCsv {
 public:
  // False when the file cannot be opened (the table stays empty).
  bool Load(const std::string& path);
  bool Empty() const { return entities_.empty(); }
  // The DXCC number of the entity of that name (as the country file names
  // it; letter case ignored), 0 when the table lacks it.
  int NumberOf(std::string_view name) const;

 private:
  struct Entity {
    std::string name;  // upper case
    int number;
  };
  std::vector<Entity> entities_;  // sorted by name
};

// The file to read: "cty.csv" in the working directory, else
// $TARVUNE_SYSTEM_CTY_CSV when that is set (empty: none), else
// /usr/share/hamradio-files/cty.csv; "" when none can be read.
std::string CtyCsvPath();

}  // namespace tarvune
