#include "refdata/master_scp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

bool MasterScp::Load(const std::string& path) {
  calls_.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string call;
    for (const char* p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p)
      if (*p != ' ' && *p != '\t') call.push_back(UpperAscii(*p));
    // A line longer than the buffer reads on in the next piece: no call is
    // that long, so the pieces are passed over.
    if (call.empty() || call[0] == '#' || call.size() > 20) continue;
    calls_.push_back(std::move(call));
  }
  std::fclose(f);
  std::sort(calls_.begin(), calls_.end());
  calls_.erase(std::unique(calls_.begin(), calls_.end()), calls_.end());
  return true;
}

bool MasterScp::Has(std::string_view call) const {
  char upper[24];
  if (call.empty() || call.size() >= sizeof upper) return false;
  for (std::size_t i = 0; i < call.size(); ++i) upper[i] = UpperAscii(call[i]);
  const std::string_view key(upper, call.size());
  const auto it = std::lower_bound(calls_.begin(), calls_.end(), key,
                                   [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  return it != calls_.end() && std::string_view(*it) == key;
}

std::string MasterScpPath() {
  if (ReadableFile("MASTER.SCP")) return "MASTER.SCP";
  const char* system = std::getenv("TARVUNE_SYSTEM_SCP");
  const std::string path = system != nullptr ? system : "/usr/share/hamradio-files/MASTER.SCP";
  return !path.empty() && ReadableFile(path) ? path : std::string();
}

}  // namespace tarvune
