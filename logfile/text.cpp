#include "logfile/text.h"

#include <bit>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tarvune {

std::size_t CopyField(char* dst, std::size_t width, const char* src, std::size_t maxChars) {
  if (width == 0) return 0;
  std::size_t limit = maxChars < width ? maxChars : width;
  std::size_t n = 0;
  // A plain loop: the record fields are short, and a library call per copy
  // costs more than the characters.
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
  std::size_t n = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time (the field holds width bytes, so every word read
    // lies inside it): the lowest zero byte of a word is its first NUL.
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    for (; n + 8 <= width; n += 8) {
      uint64_t word;
      std::memcpy(&word, field + n, 8);
      const uint64_t zeros = (word - kOnes) & ~word & kHighs;
      if (zeros != 0) return n + static_cast<std::size_t>(std::countr_zero(zeros) / 8);
    }
  }
  while (n < width && field[n] != '\0') ++n;
  return n;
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
  if (text == nullptr) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long value = 0;
  constexpr long kSafe = (LONG_MAX - 9) / 10;  // below this no digit can overflow
  for (; *p >= '0' && *p <= '9'; ++p) {
    int d = *p - '0';
    if (value > kSafe && value > (LONG_MAX - d) / 10) {
      value = LONG_MAX;
      break;
    }
    value = value * 10 + d;
  }
  return negative ? -value : value;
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

namespace {

// Where the formatter puts its characters.
struct StringSink {
  std::string& out;
  void Put(const char* p, std::size_t n) { out.append(p, n); }
  void Fill(char c, std::size_t n) { out.append(n, c); }
};

// A fixed buffer of room characters (the terminator is added by the
// caller); what does not fit is counted but dropped, as vsnprintf does.
struct BufferSink {
  char* buffer;
  std::size_t room;
  std::size_t length = 0;
  void Put(const char* p, std::size_t n) {
    if (length < room) std::memcpy(buffer + length, p, n < room - length ? n : room - length);
    length += n;
  }
  void Fill(char c, std::size_t n) {
    if (length < room) std::memset(buffer + length, c, n < room - length ? n : room - length);
    length += n;
  }
};

// The printf conversions text writers use, done directly: %d %i %u %x %X
// %c %s %% with the flags '-', '0', '+' and ' ', a width and a precision
// (digits or '*'), and the length modifiers hh, h, l, ll and z. It gives
// exactly what vsnprintf gives for them. Returns false, leaving the sink's
// contents to be discarded, for anything else (floating point, '#', %s of
// a null pointer, ...); the caller then formats with vsnprintf.
template <class Sink>
bool FormatDirect(Sink& sink, const char* format, va_list args) {
  const char* p = format;
  for (;;) {
    const char* literal = p;
    while (*p != '\0' && *p != '%') ++p;
    if (p != literal) sink.Put(literal, static_cast<std::size_t>(p - literal));
    if (*p == '\0') return true;
    ++p;  // '%'
    bool left = false, zero = false, plus = false, space = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else if (*p == '+') plus = true;
      else if (*p == ' ') space = true;
      else break;
    }
    long width = 0;
    if (*p == '*') {
      int w = va_arg(args, int);
      if (w < 0) {
        left = true;
        width = -static_cast<long>(w);
      } else {
        width = w;
      }
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        width = width * 10 + (*p++ - '0');
        if (width > 4096) return false;
      }
    }
    long precision = -1;
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        int pr = va_arg(args, int);
        precision = pr < 0 ? -1 : pr;
        ++p;
      } else {
        precision = 0;
        while (*p >= '0' && *p <= '9') {
          precision = precision * 10 + (*p++ - '0');
          if (precision > 4096) return false;
        }
      }
    }
    if (width > 4096 || precision > 4096) return false;
    int length = 0;  // -2 hh, -1 h, 0 none, 1 l, 2 ll, 3 z
    if (*p == 'h') {
      length = -1;
      if (*++p == 'h') {
        length = -2;
        ++p;
      }
    } else if (*p == 'l') {
      length = 1;
      if (*++p == 'l') {
        length = 2;
        ++p;
      }
    } else if (*p == 'z') {
      length = 3;
      ++p;
    }
    const char conversion = *p++;
    auto pad = [&](std::size_t bodyLength, auto&& body) {
      const std::size_t w = static_cast<std::size_t>(width);
      if (!left && w > bodyLength) sink.Fill(' ', w - bodyLength);
      body();
      if (left && w > bodyLength) sink.Fill(' ', w - bodyLength);
    };
    switch (conversion) {
      case '%':
        if (left || zero || plus || space || width != 0 || precision >= 0 || length != 0) return false;
        sink.Put("%", 1);
        break;
      case 'c': {
        if (zero || plus || space || precision >= 0 || length != 0) return false;
        const char c = static_cast<char>(va_arg(args, int));
        pad(1, [&] { sink.Put(&c, 1); });
        break;
      }
      case 's': {
        if (zero || plus || space || length != 0) return false;
        const char* text = va_arg(args, const char*);
        if (text == nullptr) return false;
        std::size_t n;
        if (precision >= 0) {
          const void* nul = std::memchr(text, '\0', static_cast<std::size_t>(precision));
          n = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : static_cast<std::size_t>(precision);
        } else {
          n = std::strlen(text);
        }
        pad(n, [&] { sink.Put(text, n); });
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        const bool isSigned = conversion == 'd' || conversion == 'i';
        if (!isSigned && (plus || space)) return false;
        bool negative = false;
        unsigned long long magnitude = 0;
        if (isSigned) {
          long long v;
          switch (length) {
            case -2: v = static_cast<signed char>(va_arg(args, int)); break;
            case -1: v = static_cast<short>(va_arg(args, int)); break;
            case 0: v = va_arg(args, int); break;
            case 1: v = va_arg(args, long); break;
            case 2: v = va_arg(args, long long); break;
            default: v = static_cast<long long>(va_arg(args, std::size_t)); break;
          }
          negative = v < 0;
          magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        } else {
          switch (length) {
            case -2: magnitude = static_cast<unsigned char>(va_arg(args, unsigned)); break;
            case -1: magnitude = static_cast<unsigned short>(va_arg(args, unsigned)); break;
            case 0: magnitude = va_arg(args, unsigned); break;
            case 1: magnitude = va_arg(args, unsigned long); break;
            case 2: magnitude = va_arg(args, unsigned long long); break;
            default: magnitude = va_arg(args, std::size_t); break;
          }
        }
        char digits[24];
        char* end = digits + sizeof digits;
        char* d = end;
        if (conversion == 'x' || conversion == 'X') {
          const char* hex = conversion == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
          for (unsigned long long m = magnitude; m != 0; m >>= 4) *--d = hex[m & 15];
        } else {
          for (unsigned long long m = magnitude; m != 0; m /= 10) *--d = static_cast<char>('0' + m % 10);
        }
        std::size_t digitCount = static_cast<std::size_t>(end - d);
        // A precision is the least number of digits ("%.0d" of 0 prints
        // none); without one, 0 prints as one digit.
        const std::size_t minDigits = precision >= 0 ? static_cast<std::size_t>(precision) : 1;
        const char sign = negative ? '-' : plus ? '+' : space ? ' ' : '\0';
        std::size_t zeros = minDigits > digitCount ? minDigits - digitCount : 0;
        std::size_t body = (sign ? 1 : 0) + zeros + digitCount;
        if (zero && !left && precision < 0 && static_cast<std::size_t>(width) > body) {
          zeros += static_cast<std::size_t>(width) - body;
          body = static_cast<std::size_t>(width);
        }
        pad(body, [&] {
          if (sign) sink.Put(&sign, 1);
          if (zeros) sink.Fill('0', zeros);
          sink.Put(d, digitCount);
        });
        break;
      }
      default:
        return false;
    }
  }
}

}  // namespace

TextLine& TextLine::Appendf(const char* format, ...) {
  const std::size_t old = text_.size();
  va_list args;
  va_start(args, format);
  {
    va_list direct;
    va_copy(direct, args);
    StringSink sink{text_};
    const bool done = FormatDirect(sink, format, direct);
    va_end(direct);
    if (done) {
      va_end(args);
      return *this;
    }
    text_.resize(old);
  }
  char small[256];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n > 0) {
    if (static_cast<std::size_t>(n) < sizeof small) {
      text_.append(small, static_cast<std::size_t>(n));
    } else {
      text_.resize(old + static_cast<std::size_t>(n) + 1);
      std::vsnprintf(text_.data() + old, static_cast<std::size_t>(n) + 1, format, again);
      text_.resize(old + static_cast<std::size_t>(n));
    }
  }
  va_end(again);
  return *this;
}

TextLine& TextLine::AppendNumber(long value, int zeroPadWidth) {
  if (zeroPadWidth > 46) return Appendf("%0*ld", zeroPadWidth, value);
  char digits[48];
  const int n = FormatNumber(digits, sizeof digits, value, zeroPadWidth);
  text_.append(digits, static_cast<std::size_t>(n));
  return *this;
}

int FormatNumber(char* buffer, std::size_t size, long value, int zeroPadWidth) {
  if (size == 0) return 0;
  char text[48];
  char* end = text + sizeof text;
  char* d = end;
  unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    *--d = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (zeroPadWidth > 46) return FormatTo(buffer, size, "%0*ld", zeroPadWidth, value);
  const long width = zeroPadWidth - (value < 0 ? 1 : 0);
  while (end - d < width) *--d = '0';
  if (value < 0) *--d = '-';
  std::size_t n = static_cast<std::size_t>(end - d);
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, d, n);
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int FormatTo(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return 0;
  va_list args;
  va_start(args, format);
  va_list direct;
  va_copy(direct, args);
  BufferSink sink{buffer, size - 1};
  const bool done = FormatDirect(sink, format, direct);
  va_end(direct);
  if (done) {
    va_end(args);
    const std::size_t stored = sink.length < size - 1 ? sink.length : size - 1;
    buffer[stored] = '\0';
    return static_cast<int>(stored);
  }
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = '\0';
    return 0;
  }
  return n < static_cast<int>(size) ? n : static_cast<int>(size) - 1;
}

}  // namespace tarvune
