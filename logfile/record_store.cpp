/*
 * Turns a record into a compact string of bytes and back, and holds such strings until they are
 * asked for by number. Put encodes into the shared buffer bytes_ and then picks memory or the
 * file; Take looks the place up, decodes from it and drops the entry. Encoder and decoder must go
 * through the parts in the same order, since nothing in the bytes labels them. Both calls change
 * the same buffer and counters without a lock, so they must not overlap.
 */
#include "logfile/record_store.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "logfile/temporary_file.h"

namespace tarvune {

namespace {

// The typed values go as their nonzero 8-byte words behind a map of which
// they are (most of a record's values are zero); the fields as name, type
// and value. Only this process reads them back, so the values' bytes are
// taken as they lie in memory.
static_assert(std::is_trivially_copyable_v<QsoValues>);
constexpr std::size_t kValueBytes = sizeof(QsoValues);
// Both divisions round up: 20 bytes of values would make 3 words, the last of 4 bytes, and a map
// of 1 byte.
constexpr std::size_t kValueWords = (kValueBytes + 7) / 8;
constexpr std::size_t kWordMapBytes = (kValueWords + 7) / 8;

void PutU32(std::string& out, std::size_t v) {
  const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                     static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
  out.append(b, 4);
}
void PutU64(std::string& out, uint64_t v) {
  PutU32(out, static_cast<uint32_t>(v));
  PutU32(out, static_cast<uint32_t>(v >> 32));
}
void PutText(std::string& out, std::string_view text) {
  PutU32(out, text.size());
  out.append(text);
}

// Reads the bytes EncodeRecord made, front to back.
struct ByteReader {
  // What is still unread. Once a read fails, ok stays false, so a caller may make several reads
  // and test it once after them.
  std::string_view rest;
  bool ok = true;
  uint32_t U32() {
    if (rest.size() < 4) {
      ok = false;
      return 0;
    }
    const auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(rest[i])); };
    const uint32_t v = b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
    rest.remove_prefix(4);
    return v;
  }
  uint64_t U64() {
    // The low half is read in a statement of its own, because the operands of | have no fixed
    // order of evaluation.
    const uint64_t low = U32();
    return low | static_cast<uint64_t>(U32()) << 32;
  }
  std::string_view Bytes(std::size_t n) {
    if (rest.size() < n) {
      ok = false;
      return {};
    }
    const std::string_view b = rest.substr(0, n);
    rest.remove_prefix(n);
    return b;
  }
  std::string_view Text() { return Bytes(U32()); }
};

}  // namespace

void EncodeRecord(const QsoRecord& q, std::string& out) {
  out.clear();
  const auto* values = reinterpret_cast<const unsigned char*>(static_cast<const QsoValues*>(&q));
  const std::size_t mapAt = out.size();
  // The map's place is taken first and its bits are set as words follow: word 10 sets bit 2 of map
  // byte 1.
  out.append(kWordMapBytes, '\0');
  for (std::size_t w = 0; w < kValueWords; ++w) {
    const std::size_t n = std::min<std::size_t>(8, kValueBytes - 8 * w);
    uint64_t word = 0;
    std::memcpy(&word, values + 8 * w, n);
    if (word == 0) continue;
    out[mapAt + w / 8] = static_cast<char>(out[mapAt + w / 8] | (1 << (w % 8)));
    out.append(reinterpret_cast<const char*>(values + 8 * w), n);
  }
  PutText(out, q.invalidWhy);
  PutU64(out, q.fields.Order());
  PutU32(out, q.fields.Size());
  for (const FieldList::Field f : q.fields) {
    PutText(out, f.name);
    PutText(out, f.type);
    PutText(out, f.value);
  }
}

bool DecodeRecord(std::string_view bytes, QsoRecord& q) {
  auto* values = reinterpret_cast<unsigned char*>(static_cast<QsoValues*>(&q));
  // Words missing from the map are zero, so whatever q held before must be wiped first.
  std::memset(values, 0, kValueBytes);
  q.fields.Clear();
  ByteReader in{bytes};
  const std::string_view map = in.Bytes(kWordMapBytes);
  if (!in.ok) return false;
  for (std::size_t w = 0; w < kValueWords; ++w) {
    if (!(static_cast<unsigned char>(map[w / 8]) & (1 << (w % 8)))) continue;
    const std::size_t n = std::min<std::size_t>(8, kValueBytes - 8 * w);
    const std::string_view word = in.Bytes(n);
    if (!in.ok) return false;
    std::memcpy(values + 8 * w, word.data(), n);
  }
  q.invalidWhy.assign(in.Text());
  const uint64_t order = in.U64();
  const uint32_t count = in.U32();
  // Testing ok here ends the loop at the first short read, whatever the count says. On false, q
  // may be partly filled.
  for (uint32_t i = 0; i < count && in.ok; ++i) {
    const std::string_view name = in.Text(), type = in.Text(), value = in.Text();
    q.fields.Add(name, value, type);
  }
  q.fields.SetOrder(order);
  return in.ok;
}

RecordStore::~RecordStore() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RecordStore::Put(uint32_t id, const QsoRecord& q) {
  EncodeRecord(q, bytes_);
  Place& p = places_[id];
  // Tested for each record: with a bound of 100 and 90 in use, one of 20 goes to the file, yet a
  // later one of 10 still fits in memory.
  if (inMemory_ + bytes_.size() <= bound_) {
    inMemory_ += bytes_.size();
    p.bytes = bytes_;
    return true;
  }
  if (file_ == nullptr && (file_ = OpenUnnamedFile("tarvune-merge")) == nullptr) return false;
  if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) return false;
  p.inFile = true;
  p.offset = fileEnd_;
  p.size = bytes_.size();
  fileEnd_ += bytes_.size();
  ++inFile_;
  unflushed_ = true;
  return true;
}

bool RecordStore::Take(uint32_t id, QsoRecord& q) {
  const auto it = places_.find(id);
  if (it == places_.end()) return false;
  bool ok;
  if (!it->second.inFile) {
    ok = DecodeRecord(it->second.bytes, q);
    inMemory_ -= it->second.bytes.size();
  } else {
    bytes_.resize(it->second.size);
    // pread does not see what stdio still buffers, hence the flush. It also leaves the file
    // position alone, so the next fwrite still lands at fileEnd_.
    ok = (!unflushed_ || std::fflush(file_) == 0) &&
         ::pread(::fileno(file_), bytes_.data(), bytes_.size(), static_cast<off_t>(it->second.offset)) ==
             static_cast<ssize_t>(bytes_.size()) &&
         DecodeRecord(bytes_, q);
    unflushed_ = false;
    --inFile_;
  }
  places_.erase(it);
  return ok;
}

}  // namespace tarvune
