// Small text helpers shared by every format: bounded copies into fixed-width
// fields, the leading decimal number of a text, and one bounded line builder
// for every text writer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace tarvune {

// True when the bytes hold nothing but blanks, tabs, line ends, NULs and
// the end-of-file mark (Ctrl-Z) some programs pad a file with: a tail that
// is no record at all.
inline bool IsPadding(std::string_view bytes) {
  for (char c : bytes)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0' && c != '\x1a') return false;
  return true;
}

// "00" to "99", two characters each: numbers are written two digits at a time.
inline constexpr std::array<char, 200> kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (int i = 0; i < 100; ++i) {
    digits[2 * i] = static_cast<char>('0' + i / 10);
    digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

// N bytes through a word: the source may overlap the destination.
template <std::size_t N>
inline void CopyWord(char* to, const char* from) {
  char word[N];
  std::memcpy(word, from, N);
  std::memcpy(to, word, N);
}

// n bytes, at most 16, copied inline as two words that may overlap: most
// values a writer puts into its line are short, and a call of memcpy for
// each costs more than the copy.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    CopyWord<8>(to, from);
    CopyWord<8>(to + n - 8, from + n - 8);
  } else if (n >= 4) {
    CopyWord<4>(to, from);
    CopyWord<4>(to + n - 4, from + n - 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Copies at most maxChars characters of src (stopping at its NUL) into the
// field dst of width bytes. The copy is cut so that it never leaves the
// field; when room remains a NUL follows it. Returns the characters copied.
std::size_t CopyField(char* dst, std::size_t width, const char* src, std::size_t maxChars);

// As CopyField, always leaving room for a terminator (at most width-1 characters).
inline std::size_t CopyText(char* dst, std::size_t width, const char* src,
                            std::size_t maxChars = static_cast<std::size_t>(-1)) {
  if (width == 0) return 0;
  return CopyField(dst, width, src, maxChars < width - 1 ? maxChars : width - 1);
}

template <std::size_t N>
inline std::size_t CopyText(char (&dst)[N], const char* src,
                            std::size_t maxChars = static_cast<std::size_t>(-1)) {
  return CopyText(dst, N, src, maxChars);
}

// Length of a text held in a field of width bytes that need not hold a NUL.
std::size_t FieldLength(const char* field, std::size_t width);

// The text's leading decimal number: white space skipped, an optional sign,
// then digits up to the first non-digit; 0 when there are none. Saturates
// instead of overflowing.
long LeadingNumberFull(const char* text);
long LeadingNumberFull(std::string_view text);
// Most numbers in logs are a few plain digits; those are read inline (up
// to 18 digits cannot overflow), everything else by the full rules.
inline long LeadingNumber(std::string_view text) {
  if (!text.empty() && text.size() <= 18 && text[0] >= '0' && text[0] <= '9') {
    long value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return value;
  }
  return LeadingNumberFull(text);
}
inline long LeadingNumber(const char* text) {
  if (text == nullptr || text[0] < '0' || text[0] > '9') return LeadingNumberFull(text);
  long value = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    if (p - text == 18) return LeadingNumberFull(text);
    value = value * 10 + (*p - '0');
  }
  return value;
}

// ASCII upper case of one character.
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether a and b hold the same bytes: texts of up to 16 bytes, the usual
// values of a record, in two overlapping loads each, without a call.
inline bool SameBytes(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
  if (n >= 8) {
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 8), std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8), std::memcpy(&b2, b.data() + n - 8, 8);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  if (n >= 4) {
    uint32_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 4), std::memcpy(&b1, b.data(), 4);
    std::memcpy(&a2, a.data() + n - 4, 4), std::memcpy(&b2, b.data() + n - 4, 4);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
  }
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
// Equal without regard to ASCII case; texts that are equal as bytes, as
// most compared are, are known at once.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (SameBytes(a, b)) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// Text between blanks and tabs (and a line's last carriage return), trimmed.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A line under construction. Appendf is printf-style and bounded: it can
// never write past what it has reserved, whatever the arguments hold.
class TextLine {
 public:
  TextLine() { text_.reserve(256); }
  void Clear() { text_.clear(); }
  TextLine& Append(std::string_view s) {
    text_.append(s);
    return *this;
  }
  TextLine& Append(char c) {
    text_.push_back(c);
    return *this;
  }
  // Appends s cut or padded with blanks to exactly width characters.
  TextLine& AppendPadded(std::string_view s, std::size_t width, bool rightAlign = false);
  // Appends s padded with blanks to at least width characters, never cut
  // (what "%-*s", or "%*s" with rightAlign, prints).
  TextLine& AppendAtLeast(std::string_view s, std::size_t width, bool rightAlign = false) {
    const std::size_t pad = s.size() < width ? width - s.size() : 0;
    if (rightAlign) text_.append(pad, ' ');
    text_.append(s);
    if (!rightAlign) text_.append(pad, ' ');
    return *this;
  }
  // Appends the value in decimal padded with blanks to at least width
  // characters (what "%*ld", or "%-*ld" with leftAlign, prints).
  TextLine& AppendNumberPadded(long value, std::size_t width, bool leftAlign = false);
  TextLine& Appendf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The value in decimal ("%ld"), or zero-padded to a zeroPadWidth above 0
  // ("%0*ld").
  TextLine& AppendNumber(long value, int zeroPadWidth = 0);
  const char* data() const { return text_.data(); }
  std::size_t size() const { return text_.size(); }
  const std::string& str() const { return text_; }
  std::string& str() { return text_; }

 private:
  std::string text_;
};

// Replaces every character below 0x20 (control characters, NUL) with a
// blank; a word at a time, since such characters are rare.
void BlankControlCharacters(std::string& text);

// Formats into a fixed buffer, always NUL-terminated, never past size bytes.
// The integer, character and string conversions are done without the C
// library's printf machinery (the same characters, much faster); other
// conversions go to vsnprintf. Appendf works the same way.
int FormatTo(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// value as "%ld", or as "%0*ld" with a zeroPadWidth above 0, into a fixed
// buffer like FormatTo; returns the characters stored.
int FormatNumber(char* buffer, std::size_t size, long value, int zeroPadWidth = 0);

}  // namespace tarvune
