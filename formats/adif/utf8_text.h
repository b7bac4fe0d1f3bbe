// Whether a field's value is UTF-8 text: ADX and JSON hold nothing else,
// and a value that is not (a log written in another character set) is named
// as not written rather than turned into other characters.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tarvune {

// The bytes a writer of text must look at in a value: every control
// character, every byte above 127 and the characters of `more` (those it
// escapes). A value holding none of them is copied as it stands.
using ByteSet = std::array<bool, 256>;
constexpr ByteSet BytesToLookAt(std::string_view more) {
  ByteSet set{};
  for (std::size_t c = 0; c < 256; ++c) set[c] = c < 0x20 || c >= 0x80;
  for (const char c : more) set[static_cast<unsigned char>(c)] = true;
  return set;
}
inline bool HasAnyOf(std::string_view text, const ByteSet& set) {
  for (const char c : text)
    if (set[static_cast<unsigned char>(c)]) return true;
  return false;
}

// Whether any byte of text is above 127: nearly every value is ASCII,
// which a word at a time shows.
inline bool HasHighByte(std::string_view text) {
  uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    any |= w;
  }
  for (; i < text.size(); ++i) any |= static_cast<unsigned char>(text[i]);
  return (any & 0x8080808080808080ULL) != 0;
}

// Well-formed UTF-8: no stray continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF. xmlChars also refuses U+FFFE and
// U+FFFF, which XML cannot hold.
inline bool IsUtf8(std::string_view text, bool xmlChars = false) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    const unsigned c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    std::size_t n;
    uint32_t code;
    if (c >= 0xC2 && c <= 0xDF) n = 1, code = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) n = 2, code = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) n = 3, code = c & 0x07;
    else return false;
    if (static_cast<std::size_t>(end - p) <= n) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      code = code << 6 | (p[k] & 0x3F);
    }
    if ((n == 2 && code < 0x800) || (n == 3 && (code < 0x10000 || code > 0x10FFFF))) return false;
    if (code >= 0xD800 && code <= 0xDFFF) return false;
    if (xmlChars && (code == 0xFFFE || code == 0xFFFF)) return false;
    p += n + 1;
  }
  return true;
}

}  // namespace tarvune
