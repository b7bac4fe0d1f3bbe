#include "logfile/text.h"

#include <array>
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

long LeadingNumberFull(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  long value = 0;
  constexpr long kSafe = (LONG_MAX - 9) / 10;  // below this no digit can overflow
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    int d = text[i] - '0';
    if (value > kSafe && value > (LONG_MAX - d) / 10) {
      value = LONG_MAX;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      break;
    }
    value = value * 10 + d;
  }
  return negative ? -value : value;
}

long LeadingNumberFull(const char* text) {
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

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

void BlankControlCharacters(std::string& text) {
  char* p = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, p + i, 8);
      // Non-zero exactly when some byte of the word is below 0x20.
      if (((word - kOnes * 0x20) & ~word & kHighs) == 0) continue;
      for (std::size_t k = i; k < i + 8; ++k)
        if (static_cast<unsigned char>(p[k]) < 0x20) p[k] = ' ';
    }
  }
  for (; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) < 0x20) p[i] = ' ';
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

// A bounded output area the formatter writes into; a write that does not
// fit makes the whole formatting fall back to vsnprintf. When kScratch is
// set, the bytes after what has been written up to end are the
// formatter's own (spare room of a line), so short runs of padding are
// stored 16 bytes at a time whatever their length.
template <bool kScratch>
struct Output {
  char* p;
  char* end;
  bool Put(const char* s, std::size_t n) {
    if (n > static_cast<std::size_t>(end - p)) return false;
    if (n <= 16) {
      // Short pieces (most fields) are copied here rather than by a call.
      for (std::size_t i = 0; i < n; ++i) p[i] = s[i];
    } else {
      std::memcpy(p, s, n);
    }
    p += n;
    return true;
  }
  bool Fill(char c, std::size_t n) {
    if (n > static_cast<std::size_t>(end - p)) return false;
    if (kScratch && n <= 16 && end - p >= 16) {
      std::memset(p, c, 16);
    } else {
      std::memset(p, c, n);
    }
    p += n;
    return true;
  }
};

// Digits of magnitude, written backwards so that they end at end.
char* Digits(char* end, unsigned long long magnitude, bool hex, bool upper) {
  char* d = end;
  if (hex) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    for (; magnitude != 0; magnitude >>= 4) *--d = set[magnitude & 15];
  } else if (magnitude < 100) {
    // Zones, reports' tens, hours and minutes: one or two digits.
    if (magnitude >= 10) {
      *--d = static_cast<char>('0' + magnitude % 10);
      *--d = static_cast<char>('0' + magnitude / 10);
    } else if (magnitude != 0) {
      *--d = static_cast<char>('0' + magnitude);
    }
  } else if (magnitude <= 0xFFFFFFFFull) {
    // Most numbers fit 32 bits, whose division by ten is cheaper.
    for (uint32_t m = static_cast<uint32_t>(magnitude); m != 0; m /= 10) *--d = static_cast<char>('0' + m % 10);
  } else {
    for (; magnitude != 0; magnitude /= 10) *--d = static_cast<char>('0' + magnitude % 10);
  }
  return d;
}

// The flag characters of a conversion, as bits.
constexpr unsigned kFlagLeft = 1, kFlagZero = 2, kFlagPlus = 4, kFlagSpace = 8;
constexpr std::array<uint8_t, 256> kFlagBits = [] {
  std::array<uint8_t, 256> bits{};
  bits[static_cast<unsigned char>('-')] = kFlagLeft;
  bits[static_cast<unsigned char>('0')] = kFlagZero;
  bits[static_cast<unsigned char>('+')] = kFlagPlus;
  bits[static_cast<unsigned char>(' ')] = kFlagSpace;
  return bits;
}();

// The printf conversions text writers use, done directly: %d %i %u %x %X
// %c %s %% with the flags '-', '0', '+' and ' ', a width and a precision
// (digits or '*'), and the length modifiers hh, h, l, ll and z. It writes
// exactly what vsnprintf writes for them, into [out, outEnd), and returns
// the length written. It returns -1 for anything else (floating point, '#',
// %s of a null pointer, ...) and for output that does not fit; the caller
// then formats with vsnprintf.
template <bool kScratch>
long FormatDirect(char* out, char* outEnd, const char* format, va_list args) {
  Output<kScratch> o{out, outEnd};
  const char* f = format;
  for (;;) {
    while (*f != '%') {
      if (*f == '\0') return o.p - out;
      if (o.p == o.end) return -1;
      *o.p++ = *f++;
    }
    ++f;  // '%'
    unsigned flags = 0;
    while (const unsigned bit = kFlagBits[static_cast<unsigned char>(*f)]) {
      flags |= bit;
      ++f;
    }
    bool left = (flags & kFlagLeft) != 0;
    const bool zero = (flags & kFlagZero) != 0, plus = (flags & kFlagPlus) != 0, space = (flags & kFlagSpace) != 0;
    long width = 0;
    if (*f == '*') {
      const int w = va_arg(args, int);
      if (w < 0) {
        left = true;
        width = -static_cast<long>(w);
      } else {
        width = w;
      }
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') {
        width = width * 10 + (*f++ - '0');
        if (width > 4096) return -1;
      }
    }
    long precision = -1;
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        const int pr = va_arg(args, int);
        precision = pr < 0 ? -1 : pr;
        ++f;
      } else {
        precision = 0;
        while (*f >= '0' && *f <= '9') {
          precision = precision * 10 + (*f++ - '0');
          if (precision > 4096) return -1;
        }
      }
    }
    if (width > 4096 || precision > 4096) return -1;
    int length = 0;  // -2 hh, -1 h, 0 none, 1 l, 2 ll, 3 z
    if (*f == 'h') {
      length = -1;
      if (*++f == 'h') {
        length = -2;
        ++f;
      }
    } else if (*f == 'l') {
      length = 1;
      if (*++f == 'l') {
        length = 2;
        ++f;
      }
    } else if (*f == 'z') {
      length = 3;
      ++f;
    }
    const char conversion = *f++;
    const std::size_t w = static_cast<std::size_t>(width);
    switch (conversion) {
      case '%':
        if (left || zero || plus || space || width != 0 || precision >= 0 || length != 0) return -1;
        if (!o.Put("%", 1)) return -1;
        break;
      case 'c': {
        if (zero || plus || space || precision >= 0 || length != 0) return -1;
        const char c = static_cast<char>(va_arg(args, int));
        if (!left && w > 1 && !o.Fill(' ', w - 1)) return -1;
        if (!o.Put(&c, 1)) return -1;
        if (left && w > 1 && !o.Fill(' ', w - 1)) return -1;
        break;
      }
      case 's': {
        if (zero || plus || space || length != 0) return -1;
        const char* text = va_arg(args, const char*);
        if (text == nullptr) return -1;
        if (kScratch && (left || w == 0)) {
          // Text first, blanks after: copied as it is scanned, in one pass.
          const std::size_t room = static_cast<std::size_t>(o.end - o.p);
          const std::size_t bound = precision >= 0 ? static_cast<std::size_t>(precision) : static_cast<std::size_t>(-1);
          const std::size_t limit = bound < room ? bound : room;
          std::size_t n = 0;
          while (n < limit && text[n] != '\0') {
            o.p[n] = text[n];
            ++n;
          }
          if (n == room && n < bound && text[n] != '\0') return -1;  // more than the room
          o.p += n;
          if (w > n && !o.Fill(' ', w - n)) return -1;
          break;
        }
        std::size_t n;
        if (precision >= 0) {
          // The precision bounds the read: the text need not be terminated.
          n = 0;
          while (n < static_cast<std::size_t>(precision) && text[n] != '\0') ++n;
        } else {
          n = std::strlen(text);
        }
        if (!left && w > n && !o.Fill(' ', w - n)) return -1;
        if (!o.Put(text, n)) return -1;
        if (left && w > n && !o.Fill(' ', w - n)) return -1;
        break;
      }
      case 'd':
      case 'i':
      case 'u':
      case 'x':
      case 'X': {
        const bool isSigned = conversion == 'd' || conversion == 'i';
        if (!isSigned && (plus || space)) return -1;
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
        char* const end = digits + sizeof digits;
        const char* d = Digits(end, magnitude, conversion == 'x' || conversion == 'X', conversion == 'X');
        const std::size_t digitCount = static_cast<std::size_t>(end - d);
        // A precision is the least number of digits ("%.0d" of 0 prints
        // none); without one, 0 prints as one digit.
        const std::size_t minDigits = precision >= 0 ? static_cast<std::size_t>(precision) : 1;
        const char sign = negative ? '-' : plus ? '+' : space ? ' ' : '\0';
        std::size_t zeros = minDigits > digitCount ? minDigits - digitCount : 0;
        std::size_t body = (sign ? 1 : 0) + zeros + digitCount;
        if (zero && !left && precision < 0 && w > body) {
          zeros += w - body;
          body = w;
        }
        if (!left && w > body && !o.Fill(' ', w - body)) return -1;
        if (sign && !o.Put(&sign, 1)) return -1;
        if (zeros && !o.Fill('0', zeros)) return -1;
        if (!o.Put(d, digitCount)) return -1;
        if (left && w > body && !o.Fill(' ', w - body)) return -1;
        break;
      }
      default:
        return -1;
    }
  }
}

}  // namespace

TextLine& TextLine::Appendf(const char* format, ...) {
  // Formatted straight into the line's own storage (a copy through a local
  // buffer would make the processor wait for the character stores before
  // it could copy them). va_start is repeated for the fallback rather than
  // va_copy'd, for the same reason.
  const std::size_t old = text_.size();
  constexpr std::size_t kRoom = 512;
  bool done = false;
  // Room is reserved ahead, with some to spare, so that the line's storage
  // is not reallocated as the line grows.
  if (text_.capacity() < old + kRoom) text_.reserve(2 * (old + kRoom));
  va_list args;
  va_start(args, format);
  text_.resize_and_overwrite(old + kRoom, [&](char* p, std::size_t) {
    const long n = FormatDirect<true>(p + old, p + old + kRoom, format, args);
    done = n >= 0;
    return done ? old + static_cast<std::size_t>(n) : old;
  });
  va_end(args);
  if (done) return *this;

  char small[256];
  va_start(args, format);
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n > 0) {
    if (static_cast<std::size_t>(n) < sizeof small) {
      text_.append(small, static_cast<std::size_t>(n));
    } else {
      text_.resize(old + static_cast<std::size_t>(n) + 1);
      va_start(args, format);
      std::vsnprintf(text_.data() + old, static_cast<std::size_t>(n) + 1, format, args);
      va_end(args);
      text_.resize(old + static_cast<std::size_t>(n));
    }
  }
  return *this;
}

namespace {

// The decimal text of value ("%ld", or "%0*ld" with a zeroPadWidth from 1
// to 46), written backwards so that it ends at end; returns where it starts.
// end must have 48 bytes before it.
char* DecimalText(char* end, long value, int zeroPadWidth) {
  char* d = end;
  unsigned long v = value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  if (v < 100) {
    if (v >= 10) *--d = static_cast<char>('0' + v % 10), v /= 10;
    *--d = static_cast<char>('0' + v);
  } else {
    do {
      *--d = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
  }
  const long width = zeroPadWidth - (value < 0 ? 1 : 0);
  while (end - d < width) *--d = '0';
  if (value < 0) *--d = '-';
  return d;
}

}  // namespace

TextLine& TextLine::AppendNumber(long value, int zeroPadWidth) {
  if (zeroPadWidth > 46) return Appendf("%0*ld", zeroPadWidth, value);
  char text[48];
  const char* d = DecimalText(text + sizeof text, value, zeroPadWidth);
  text_.append(d, static_cast<std::size_t>(text + sizeof text - d));
  return *this;
}

TextLine& TextLine::AppendNumberPadded(long value, std::size_t width, bool leftAlign) {
  // The padding is put beside the digits in one buffer, for one append.
  char text[96];
  char* const digitsEnd = text + 48;
  char* d = DecimalText(digitsEnd, value, 0);
  const std::size_t n = static_cast<std::size_t>(digitsEnd - d);
  if (width > 40 || width <= n) return AppendAtLeast(std::string_view(d, n), width, !leftAlign);
  const std::size_t pad = width - n;
  if (leftAlign) {
    std::memset(digitsEnd, ' ', pad);
  } else {
    d -= pad;
    std::memset(d, ' ', pad);
  }
  text_.append(d, width);
  return *this;
}

int FormatNumber(char* buffer, std::size_t size, long value, int zeroPadWidth) {
  if (size == 0) return 0;
  if (zeroPadWidth > 46) return FormatTo(buffer, size, "%0*ld", zeroPadWidth, value);
  char text[48];
  const char* d = DecimalText(text + sizeof text, value, zeroPadWidth);
  std::size_t n = static_cast<std::size_t>(text + sizeof text - d);
  if (n > size - 1) n = size - 1;
  for (std::size_t i = 0; i < n; ++i) buffer[i] = d[i];
  buffer[n] = '\0';
  return static_cast<int>(n);
}

int FormatTo(char* buffer, std::size_t size, const char* format, ...) {
  if (size == 0) return 0;
  va_list args;
  va_start(args, format);
  const long stored = FormatDirect<false>(buffer, buffer + size - 1, format, args);
  va_end(args);
  if (stored >= 0) {
    buffer[stored] = '\0';
    return static_cast<int>(stored);
  }
  // Conversions the direct formatter leaves alone, and output that has to
  // be cut, go to the library.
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
