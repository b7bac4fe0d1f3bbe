// RecordStore: records kept for later by a number, as bytes in memory up to
// a bound and beyond it in a temporary file, so that a run that must hold
// records back (a merge writing in time order what its inputs give in
// another) holds few of them in memory, whatever their number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "logfile/qso_record.h"

namespace tarvune {

// A record as bytes and back: its typed values, its fields (names, types
// and values) with their order number, and why it is invalid. Only this
// process reads the bytes back.
void EncodeRecord(const QsoRecord& q, std::string& out);
// false when the bytes are not a record's.
bool DecodeRecord(std::string_view bytes, QsoRecord& q);

class RecordStore {
 public:
  // Bytes of records kept in memory before the rest go to the file.
  static constexpr std::size_t kDefaultMemoryBound = 16u << 20;

  explicit RecordStore(std::size_t memoryBound = kDefaultMemoryBound) : bound_(memoryBound) {}
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Keeps the record under the number (one not kept already); false when
  // the temporary file cannot be made or written.
  bool Put(uint32_t id, const QsoRecord& q);
  // Gives the record kept under the number and forgets it; false when none
  // is kept so, or it cannot be read back.
  bool Take(uint32_t id, QsoRecord& q);
  // Records kept, and those of them in the file.
  std::size_t Size() const { return places_.size(); }
  std::size_t InFile() const { return inFile_; }

 private:
  struct Place {
    std::string bytes;  // in memory; empty when in the file
    bool inFile = false;
    uint64_t offset = 0;
    std::size_t size = 0;
  };
  std::size_t bound_;
  std::unordered_map<uint32_t, Place> places_;
  std::size_t inMemory_ = 0, inFile_ = 0;
  std::FILE* file_ = nullptr;
  uint64_t fileEnd_ = 0;
  bool unflushed_ = false;
  std::string bytes_;
};

}  // namespace tarvune
