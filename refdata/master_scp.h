// MASTER.SCP: the calls known to be active in contests, one a line, as the
// super-check-partial file gives them. The check notes a call it lacks.
#pragma once

#include <cstdint>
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
  bool Empty() const { return count_ == 0; }
  std::size_t Size() const { return count_; }
  // Whether the call is listed (letter case ignored). The check asks this
  // of every QSO: one hash probe, no allocation.
  bool Has(std::string_view call) const;
  // Starts the load of the call's slot, for a Has that follows a little
  // later: the table is larger than the processor's caches.
  void Prefetch(std::string_view call) const;

  // Calls are kept in 16 bytes, NUL-padded; a longer line is no call.
  static constexpr std::size_t kLongestCall = 15;

 private:
  struct Key {
    uint64_t a = 0, b = 0;
    bool operator==(const Key&) const = default;
  };
  static bool MakeKey(std::string_view call, Key& key);
  static uint64_t Hash(const Key& key);
  void Insert(const Key& key);

  std::vector<Key> slots_;  // open addressing; an all-zero key is an empty slot
  std::size_t count_ = 0;
};

// The file to read: "MASTER.SCP" in the working directory, else
// $TARVUNE_SYSTEM_SCP when that is set (empty: none), else
// /usr/share/hamradio-files/MASTER.SCP; "" when none can be read.
std::string MasterScpPath();

}  // namespace tarvune
