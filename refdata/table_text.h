// Pieces both reference tables share: the word scanner that splits their
// lines, and the hash their indexes are built on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvune::refdata {

// Splits a line into words the way the table files are written: a word
// begins after any run of delimiters and ends at the next delimiter, which
// is consumed with it. The set of delimiters may change from word to word
// (the first fields of a line are split at ':', the rest at blanks and
// commas).
class WordScanner {
 public:
  explicit WordScanner(std::string_view line) : line_(line) {}

  // The next word, or false when only delimiters are left. start receives
  // the position in the line where the word begins.
  bool Next(std::string_view delimiters, std::string_view& word, std::size_t& start) {
    while (pos_ < line_.size() && IsDelimiter(delimiters, line_[pos_])) ++pos_;
    if (pos_ >= line_.size()) return false;
    start = pos_;
    while (pos_ < line_.size() && !IsDelimiter(delimiters, line_[pos_])) ++pos_;
    word = line_.substr(start, pos_ - start);
    if (pos_ < line_.size()) ++pos_;  // the delimiter that ended the word
    return true;
  }

 private:
  // The sets hold one to three characters: comparing with each is cheaper
  // than a library search per character of the file.
  static bool IsDelimiter(std::string_view delimiters, char c) {
    for (char d : delimiters)
      if (c == d) return true;
    return false;
  }

  std::string_view line_;
  std::size_t pos_ = 0;
};

// The part of a line read by GetLine that counts: everything before its
// first carriage return.
inline std::string_view LineBody(const char* line) {
  std::string_view s(line);
  std::size_t cr = s.find('\r');
  return cr == std::string_view::npos ? s : s.substr(0, cr);
}

// FNV-1a, one character at a time, so that the hashes of all leading parts
// of a text come out of one pass over it.
constexpr uint32_t kHashSeed = 2166136261u;
constexpr uint32_t HashStep(uint32_t h, unsigned char c) { return (h ^ c) * 16777619u; }

inline uint32_t HashText(std::string_view s) {
  uint32_t h = kHashSeed;
  for (char c : s) h = HashStep(h, static_cast<unsigned char>(c));
  return h;
}

// An open-addressing index from a text's hash to the number of the entry
// holding that text. The index keeps only the first entry of each text:
// the table files let the first of equal words win.
class FirstWinsIndex {
 public:
  void Clear() {
    slots_.clear();
    used_ = 0;
  }

  // Makes room for n entries at once (no growing while they are added).
  void Reserve(std::size_t n) {
    std::size_t size = 64;
    while (size < 2 * (used_ + n)) size *= 2;
    if (size <= slots_.size()) return;
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(size, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.entry == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  // The entry whose text equals the probe (equal(entry) tells), or -1.
  template <class Equal>
  long Find(uint32_t hash, Equal&& equal) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.entry == 0) return -1;
      if (s.hash == hash && equal(s.entry - 1)) return static_cast<long>(s.entry - 1);
    }
  }

  // Adds entry under hash unless an equal text is already indexed.
  template <class Equal>
  void AddFirst(uint32_t hash, uint32_t entry, Equal&& equal) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.entry == 0) {
        s.hash = hash;
        s.entry = entry + 1;
        ++used_;
        return;
      }
      if (s.hash == hash && equal(s.entry - 1)) return;
    }
  }

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = 0;  // entry number + 1; 0 marks an empty slot
  };

  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.entry == 0) continue;
      std::size_t i = s.hash & mask;
      while (slots_[i].entry != 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace tarvune::refdata
