// Little-endian numbers and fixed-width NUL-padded texts in binary records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarvune {

inline uint8_t GetU8(const uint8_t* p) { return p[0]; }
inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t GetI16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU8(uint8_t* p, unsigned v) { p[0] = static_cast<uint8_t>(v); }
inline void PutU16(uint8_t* p, unsigned v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Copies the text of a fixed-width file field (up to its first NUL or its
// width) into dst of dstWidth bytes, cut to dstWidth-1 characters and
// NUL-terminated.
inline void GetText(const uint8_t* field, std::size_t width, char* dst, std::size_t dstWidth) {
  if (dstWidth == 0) return;
  std::size_t n = 0;
  while (n < width && n + 1 < dstWidth && field[n] != 0) {
    dst[n] = static_cast<char>(field[n]);
    ++n;
  }
  dst[n] = '\0';
}
template <std::size_t N>
inline void GetText(const uint8_t* field, std::size_t width, char (&dst)[N]) {
  GetText(field, width, dst, N);
}

// Stores a text into a fixed-width file field, NUL-padded; a text as long as
// the field fills it without a NUL.
inline void PutText(uint8_t* field, std::size_t width, const char* text) {
  std::size_t n = 0;
  if (text != nullptr)
    while (n < width && text[n] != '\0') {
      field[n] = static_cast<uint8_t>(text[n]);
      ++n;
    }
  if (n < width) std::memset(field + n, 0, width - n);
}

}  // namespace tarvune
