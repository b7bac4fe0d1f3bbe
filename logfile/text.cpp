#include "logfile/text.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarvune {

std::size_t CopyField(char* dst, std::size_t width, const char* src, std::size_t maxChars) {
  if (width == 0) return 0;
  std::size_t limit = maxChars < width ? maxChars : width;
  std::size_t n = 0;
  if (src != nullptr) {
    while (n < limit && src[n] != '\0') {
      dst[n] = src[n];
      ++n;
    }
  }
  if (n < width) dst[n] = '\0';
  return n;
}

std::size_t FieldLength(const char* field, std::size_t width) {
  const void* nul = std::memchr(field, '\0', width);
  return nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field) : width;
}

long LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int d = text[i] - '0';
    if (value > (LONG_MAX - d) / 10) {
      value = LONG_MAX;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      break;
    }
    value = value * 10 + d;
  }
  return negative ? -value : value;
}

long LeadingNumber(const char* text) {
  return text ? LeadingNumber(std::string_view(text)) : 0;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

TextLine& TextLine::AppendPadded(std::string_view s, std::size_t width, bool rightAlign) {
  if (s.size() >= width) {
    text_.append(s.substr(0, width));
  } else if (rightAlign) {
    text_.append(width - s.size(), ' ');
    text_.append(s);
  } else {
    text_.append(s);
    text_.append(width - s.size(), ' ');
  }
  return *this;
}

TextLine& TextLine::Appendf(const char* format, ...) {
  char small[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n > 0) {
    if (static_cast<std::size_t>(n) < sizeof small) {
      text_.append(small, static_cast<std::size_t>(n));
    } else {
      std::size_t old = text_.size();
      text_.resize(old + static_cast<std::size_t>(n) + 1);
      std::vsnprintf(text_.data() + old, static_cast<std::size_t>(n) + 1, format, again);
      text_.resize(old + static_cast<std::size_t>(n));
    }
  }
  va_end(again);
  return *this;
}

TextLine& TextLine::AppendNumber(long value) {
  char digits[24];
  char* p = digits + sizeof digits;
  unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) *--p = '-';
  text_.append(p, static_cast<std::size_t>(digits + sizeof digits - p));
  return *this;
}

int FormatTo(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

}  // namespace tarvune
