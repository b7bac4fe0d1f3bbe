/*
 * Keeps a set of calls in a hash table with linear probing and a power-of-two size. Load turns
 * lines into fixed-size keys and inserts them; Has and Prefetch build keys the same way, so they
 * start at the slot where Insert began. Calls are not removed one by one, so an empty slot ends a
 * search.
 */
#include "refdata/master_scp.h"

#include <cstring>
#include <cstdio>
#include <cstdlib>

#include "logfile/text.h"
#include "refdata/reference_path.h"

namespace tarvune {

bool MasterScp::MakeKey(std::string_view call, Key& key) {
  if (call.empty() || call.size() > kLongestCall) return false;
  // The zero padding makes the keys of equal calls equal: "w1aw" fills four bytes of a and leaves
  // b 0.
  char bytes[16] = {};
  for (std::size_t i = 0; i < call.size(); ++i) bytes[i] = UpperAscii(call[i]);
  std::memcpy(&key.a, bytes, 8);
  std::memcpy(&key.b, bytes + 8, 8);
  return true;
}

uint64_t MasterScp::Hash(const Key& key) {
  // Every byte of the call reaches the low bits the table takes.
  uint64_t h = key.a ^ (key.b * 0x9E3779B97F4A7C15ull);
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 31);
}

void MasterScp::Insert(const Key& key) {
  // At least half the slots stay empty, so the probe loops end. With 512 calls in 1024 slots, the
  // next gives 1026 > 1024 and the table doubles to 2048; the nested Insert calls then never grow
  // it again.
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Key> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Key{});
    count_ = 0;
    for (const Key& k : old)
      if (k != Key{}) Insert(k);
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == key) return;
    if (slots_[i] == Key{}) {
      slots_[i] = key;
      ++count_;
      return;
    }
  }
}

bool MasterScp::Load(const std::string& path) {
  slots_.clear();
  count_ = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, f) != nullptr) {
    std::string call;
    for (const char* p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p)
      if (*p != ' ' && *p != '\t') call.push_back(*p);
    // A line longer than the buffer reads on in the next piece: no call is
    // that long, and MakeKey refuses the pieces.
    Key key;
    if (call.empty() || call[0] == '#' || !MakeKey(call, key)) continue;
    Insert(key);
  }
  std::fclose(f);
  return true;
}

bool MasterScp::Has(std::string_view call) const {
  Key key;
  // The count test also covers a table with no slots, where the mask would wrap around.
  if (count_ == 0 || !MakeKey(call, key)) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == key) return true;
    if (slots_[i] == Key{}) return false;
  }
}

void MasterScp::Prefetch(std::string_view call) const {
  Key key;
  if (count_ == 0 || !MakeKey(call, key)) return;
  __builtin_prefetch(&slots_[Hash(key) & (slots_.size() - 1)]);
}

std::string MasterScpPath() {
  if (ReadableFile("MASTER.SCP")) return "MASTER.SCP";
  // A set variable replaces the default path: if its file cannot be read, the default is not
  // tried.
  const char* system = std::getenv("TARVUNE_SYSTEM_SCP");
  const std::string path = system != nullptr ? system : "/usr/share/hamradio-files/MASTER.SCP";
  return !path.empty() && ReadableFile(path) ? path : std::string();
}

}  // namespace tarvune
