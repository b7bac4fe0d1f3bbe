// MASTER.SCP: the calls known to be active in contests, one a line, as the
// super-check-partial file gives them. The check notes a call it lacks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvune {

class MasterScp {
 public:
  // Reads the file: one call a line, lines beginning with '#' and blank
  // lines passed over, letters taken in upper case. False when it cannot be
  // opened (the list stays empty).
  bool Load(const std::string& path);
  bool Empty() const { return calls_.empty(); }
  std::size_t Size() const { return calls_.size(); }
  // Whether the call is listed (letter case ignored).
  bool Has(std::string_view call) const;

 private:
  std::vector<std::string> calls_;  // sorted, upper case
};

// The file to read: "MASTER.SCP" in the working directory, else
// $TARVUNE_SYSTEM_SCP when that is set (empty: none), else
// /usr/share/hamradio-files/MASTER.SCP; "" when none can be read.
std::string MasterScpPath();

}  // namespace tarvune
