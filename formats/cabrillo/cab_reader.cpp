#include "formats/cabrillo/cab_reader.h"

#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/cabrillo/cab_template.h"
#include "logfile/bands.h"
#include "logfile/calendar.h"
#include "logfile/contest_names.h"
#include "logfile/standard_input.h"
#include "logfile/text.h"
#include "logfile/value_reading.h"

namespace tarvune {

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether n bytes at a and b are the same: a few loads of eight or four
// bytes (overlapping) rather than a call.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t n) {
  auto eight = [](const char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  auto four = [](const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  };
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (eight(a + i) != eight(b + i)) return false;
    return eight(a + n - 8) == eight(b + n - 8);
  }
  if (n >= 4) return four(a) == four(b) && four(a + n - 4) == four(b + n - 4);
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

// The words of text, byte by byte: runs of characters above a blank,
// parted by blanks, tabs or any other character below a blank. put(n,
// start, end) takes the n-th; the count of words, at most max (tooMany
// set when there were more).
template <class Put>
std::size_t ScanWords(const char* text, std::size_t size, std::size_t max, bool& tooMany, Put put) {
  std::size_t i = 0, n = 0;
  for (;;) {
    while (i != size && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    if (i == size) break;
    const std::size_t start = i;
    while (i != size && static_cast<unsigned char>(text[i]) > ' ') ++i;
    if (n == max) {
      tooMany = true;
      break;
    }
    put(n, static_cast<uint32_t>(start), static_cast<uint32_t>(i));
    ++n;
  }
  return n;
}

// The words of a header value: parted by blanks or tabs (and any other
// character below a blank), the first kMax of them.
class Words {
 public:
  static constexpr std::size_t kMax = 32;
  std::size_t count = 0;
  bool tooMany = false;

  explicit Words(std::string_view line) : base_(line.data()) {
    count = ScanWords(base_, line.size(), kMax, tooMany, [this](std::size_t n, uint32_t start, uint32_t end) {
      start_[n] = start;
      size_[n] = end - start;
    });
  }
  std::string_view operator[](std::size_t i) const { return std::string_view(base_ + start_[i], size_[i]); }

 private:
  const char* base_;
  uint32_t start_[kMax];
  uint32_t size_[kMax];
};

// Eight bytes' "no blank" marks: bit j set when byte j is above a blank
// (as unsigned). (b & 0x7F) + 0x5F carries into bit 7 just when b & 0x7F is
// 0x21 or more, and no byte's sum reaches the next.
inline uint64_t NonBlankBits(uint64_t eight) {
  if constexpr (std::endian::native != std::endian::little) eight = std::byteswap(eight);
  const uint64_t high = (((eight & 0x7F7F7F7F7F7F7F7Full) + 0x5F5F5F5F5F5F5F5Full) | eight) & 0x8080808080808080ull;
  // Bits 7, 15, ... 63 gathered into the top byte, in order.
  return ((high >> 7) * 0x0102040810204080ull) >> 56;
}

#if defined(__SSE2__)
// NonBlankBits for the sixteen bytes at p, in one compare: a byte above a
// blank as a signed byte (0x21 to 0x7F), or one with its top bit set.
inline uint32_t NonBlankBits16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x20)), v)));
}
#endif

// The words of a QSO line, parted as Words parts them: the line's bytes as
// a map of one bit a byte (set: no blank), eight bytes at a time; a word
// starts where a set bit follows a clear one and ends at the next clear
// one. Most lines of a log have the columns of the line before in the same
// places (fixed columns, calls of one length): when the map is the one of
// the line before, so are its words, which are then taken as they were.
class LineWords {
 public:
  static constexpr std::size_t kMax = Words::kMax;
  static constexpr std::size_t kMapWords = CabReader::LastWords::kMapWords;
  std::size_t count = 0;
  bool tooMany = false;
  bool asBefore = false;  // the words are the last line's, in the same places

  LineWords(std::string_view line, const CabReader::LastWords& last) : base_(line.data()) {
    const std::size_t size = line.size();
    if (size > 64 * kMapWords) {
      Scan(size);
      return;
    }
    auto eightAt = [](const char* from) {
      uint64_t v;
      std::memcpy(&v, from, 8);
      return v;
    };
    std::size_t k = 0, m = 0;
    // Whole 64-byte pieces, each one word of the map; then sixteen bytes at
    // a time where the processor compares sixteen at once, and eight.
    uint64_t bits = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time, the last ones (of a line of sixteen or more)
    // from the sixteen that end the line.
    for (; k + 64 <= size; k += 64) {
      const char* at = base_ + k;
      map_[m++] = uint64_t{NonBlankBits16(at)} | uint64_t{NonBlankBits16(at + 16)} << 16 |
                  uint64_t{NonBlankBits16(at + 32)} << 32 | uint64_t{NonBlankBits16(at + 48)} << 48;
    }
    for (; k + 16 <= size; k += 16) bits |= uint64_t{NonBlankBits16(base_ + k)} << (k & 63);
    if (k < size && size >= 16) {
      bits |= uint64_t{NonBlankBits16(base_ + size - 16) >> (16 - (size - k))} << (k & 63);
      k = size;
    }
#else
    for (; k + 64 <= size; k += 64) {
      const char* at = base_ + k;
      map_[m++] = NonBlankBits(eightAt(at)) | NonBlankBits(eightAt(at + 8)) << 8 |
                  NonBlankBits(eightAt(at + 16)) << 16 | NonBlankBits(eightAt(at + 24)) << 24 |
                  NonBlankBits(eightAt(at + 32)) << 32 | NonBlankBits(eightAt(at + 40)) << 40 |
                  NonBlankBits(eightAt(at + 48)) << 48 | NonBlankBits(eightAt(at + 56)) << 56;
    }
#endif
    for (; k + 8 <= size; k += 8) {
      bits |= NonBlankBits(eightAt(base_ + k)) << (k & 63);
    }
    if (k < size) {
      // The last bytes: the eight that end the line moved down (the bytes
      // before the line are not read), or one at a time on a short line.
      const std::size_t r = size - k;
      uint64_t tail = 0;
      if (size >= 8) {
        tail = eightAt(base_ + size - 8);
        if constexpr (std::endian::native == std::endian::little) tail >>= 8 * (8 - r);
        else tail <<= 8 * (8 - r);
      } else {
        for (std::size_t i = 0; i < r; ++i) tail |= static_cast<uint64_t>(static_cast<unsigned char>(base_[k + i])) << (8 * i);
        if constexpr (std::endian::native != std::endian::little) tail = std::byteswap(tail);
      }
      bits |= (NonBlankBits(tail) & ((1u << r) - 1)) << (k & 63);
    }
    if (size % 64 != 0) map_[m++] = bits;
    mapWords_ = m;
    bool same = m == last.mapWords;
    for (std::size_t i = 0; same && i < m; ++i) same = map_[i] == last.map[i];
    if (same) {
      asBefore = true;
      count = last.count;
      std::memcpy(start_, last.start, sizeof last.start);
      std::memcpy(end_, last.end, sizeof last.end);
      return;
    }
    std::size_t starts = 0, ends = 0;
    uint64_t carry = 0;  // the byte before is no blank
    for (std::size_t i = 0; i < m; ++i) {
      const uint64_t word = map_[i];
      const uint64_t before = (word << 1) | carry;
      carry = word >> 63;
      const auto at = static_cast<uint32_t>(64 * i);
      for (uint64_t s = word & ~before; s != 0; s &= s - 1) start_[starts++] = at + static_cast<uint32_t>(std::countr_zero(s));
      for (uint64_t e = ~word & before; e != 0; e &= e - 1) end_[ends++] = at + static_cast<uint32_t>(std::countr_zero(e));
      if (starts > kMax) {
        tooMany = true;
        count = kMax;
        return;
      }
    }
    if (carry != 0) end_[ends++] = static_cast<uint32_t>(size);  // a word that ends the line on a 64-byte mark
    count = starts;
  }
  std::string_view operator[](std::size_t i) const { return std::string_view(base_ + start_[i], end_[i] - start_[i]); }
  uint32_t Start(std::size_t i) const { return start_[i]; }
  uint32_t End(std::size_t i) const { return end_[i]; }
  // For the next line: these words by offset, and the line's map.
  void Keep(CabReader::LastWords& last) const {
    if (asBefore) return;  // what last holds already
    last.count = count;
    std::memcpy(last.start, start_, sizeof last.start);
    std::memcpy(last.end, end_, sizeof last.end);
    last.mapWords = mapWords_;
    std::memcpy(last.map, map_, sizeof last.map);
  }

 private:
  // A line longer than the map: scanned byte by byte, and kept by no map.
  void Scan(std::size_t size) {
    count = ScanWords(base_, size, kMax, tooMany, [this](std::size_t n, uint32_t start, uint32_t end) {
      start_[n] = start;
      end_[n] = end;
    });
    mapWords_ = SIZE_MAX;  // matches no line's map
  }

  const char* base_;
  // Room for a 64-byte piece's words beyond kMax, so that a piece's are
  // stored before the count is checked; left unset beyond count.
  uint32_t start_[kMax + 33];
  uint32_t end_[kMax + 33];
  uint64_t map_[kMapWords];
  std::size_t mapWords_ = 0;
};

// A value as a NUL-terminated text for the record's setters.
class Scratch {
 public:
  const char* operator()(std::string_view s) {
    const std::size_t n = s.size() < sizeof text_ - 1 ? s.size() : sizeof text_ - 1;
    if (n != 0) std::memcpy(text_, s.data(), n);
    text_[n] = '\0';
    return text_;
  }

 private:
  char text_[CabReader::kLineSize];
};

template <std::size_t N>
void Store(char (&field)[N], std::string_view value) {
  CopyText(field, value.data(), value.size());
}

template <std::size_t N>
bool Empty(const char (&field)[N]) {
  return FieldLength(field, N) == 0;
}

// A frequency column: a band code, a kHz value (whole or with decimals),
// or on a 2.0 log one of its VHF letters. False when it is none of them.
bool ReadFrequency(std::string_view text, int version, QsoRecord& q) {
  if (version < 3) {
    const BandNumber b = BandForCab2Text(text);
    if (b != 0) {
      q.band = b;
      return true;
    }
  }
  // The band codes from 50 MHz up (and their older spellings).
  if (!AllDigits(text) || text.size() <= 3) {
    const BandNumber b = BandForCabrilloColumn(text);
    if (b != 0 && !AllDigits(text)) {
      q.band = b;
      return true;
    }
    if (b != 0 && kBandInfo[b].cabrilloCode == text) {
      q.band = b;
      return true;
    }
  }
  // kHz, perhaps with a fraction: kept to the 100 Hz the record holds.
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (!AllDigits(whole) || whole.size() > 8) return false;
  if (dot != std::string_view::npos && !fraction.empty() && !AllDigits(fraction)) return false;
  const long khz = LeadingNumber(whole);
  const long tenths = fraction.empty() ? 0 : fraction[0] - '0';
  const long frequency = khz * 10 + tenths;
  if (frequency <= 0 || frequency > 4000000000L) return false;
  q.frequency = static_cast<uint32_t>(frequency);
  q.band = BandForFrequency(q.frequency);
  // The band's edge stands for "the frequency is not known".
  if (q.band != 0 && tenths == 0 && kBandInfo[q.band].cabrilloCode == whole) q.frequency = 0;
  return true;
}

// Why a frequency column ReadFrequency refused is none, as the run names
// the record: `FREQ "14,025" is no frequency (a comma in it)`.
std::string FrequencyReason(std::string_view text) {
  const Reading<Frequency> khz = ReadFrequencyKhz(text);
  return InvalidValueText("FREQ", text, "frequency",
                          khz.Invalid() ? std::string_view(khz.why) : "kHz, or a band code from 50 MHz up");
}

// A word of one to four digits, as a number (what LeadingNumber gives it):
// the time, a report, a zone, most serials, read inline (number: anything
// for a word that is not one).
[[gnu::always_inline]] inline bool SmallDigits(std::string_view v, uint32_t& number) {
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  // A digit's value; any other byte gives more than 9.
  auto d = [p](std::size_t i) { return static_cast<uint32_t>(p[i]) - '0'; };
  switch (v.size()) {
    case 1: {
      const uint32_t a = d(0);
      number = a;
      return a <= 9;
    }
    case 2: {
      const uint32_t a = d(0), b = d(1);
      number = a * 10 + b;
      return (a <= 9) & (b <= 9);
    }
    case 3: {
      const uint32_t a = d(0), b = d(1), c = d(2);
      number = a * 100 + b * 10 + c;
      return (a <= 9) & (b <= 9) & (c <= 9);
    }
    case 4: {
      const uint32_t a = d(0), b = d(1), c = d(2), e = d(3);
      number = a * 1000 + b * 100 + c * 10 + e;
      return (a <= 9) & (b <= 9) & (c <= 9) & (e <= 9);
    }
    default: return false;
  }
}

// The reason a QSO line's date and time give no time of the record, as the
// strict readings say it: the date first, then the time; "" when they are
// a valid time after all (the checks below are only the quick ones).
std::string DateTimeReason(std::string_view date, std::string_view time, uint32_t& timeOn, uint32_t& kinds) {
  const Reading<CivilDate> d = ReadIsoDate(date);
  const Reading<DayTime> t = ReadHhmm(time);
  kinds = (d.Valid() ? 0u : kValueDate) | (t.Valid() ? 0u : kValueTime);
  if (!d.Valid()) return Quoted(date) + " is no date (" + (d.Absent() ? std::string("none") : d.why) + ")";
  if (!t.Valid()) return Quoted(time) + " is no time (" + (t.Absent() ? std::string("none") : t.why) + ")";
  const Reading<uint32_t> at = RecordTimeOf(d.value, t.value);
  if (at.Valid()) {
    timeOn = at.value;
    return {};
  }
  kinds = kValueDate;
  return Quoted(date) + " is no date (" + at.why + ")";
}

// The marks of a QSO line's rare faults, made out of the line of
// ParseQso (their reasons are strings built only for such a line).
[[gnu::cold, gnu::noinline]] void MarkNoFrequency(QsoRecord& q, std::string_view word) {
  q.MarkInvalid(kValueBand | kValueFrequency, FrequencyReason(word));
}
[[gnu::cold, gnu::noinline]] void MarkBetweenBands(QsoRecord& q, std::string_view word) {
  q.MarkInvalid(kValueBand, "FREQ " + Quoted(word) + ": " + BandOfFrequency(q.frequency).why);
}
[[gnu::cold, gnu::noinline]] void MarkDateTime(QsoRecord& q, std::string_view date, std::string_view time) {
  uint32_t kinds = 0;
  std::string why = DateTimeReason(date, time, q.timeOn, kinds);
  if (!why.empty()) q.MarkInvalid(kinds, std::move(why));
}
[[gnu::cold, gnu::noinline]] void MarkLongCall(QsoRecord& q, std::string_view call) {
  q.MarkInvalid(kValueCall, Quoted(call) + " is no call (longer than 31 characters)");
}

// The record's time from a QSO line's date and time (YYYY-MM-DD, HHMM: a
// time is exactly four digits, "123" could be 01:23 or 12:3x). cache: the
// date of the last line, and its first second (the QSO lines of a log come
// in time order, most on the day of the line before). False for a date or
// time that is none: DateTimeReason says why.
inline bool ReadDateTime(std::string_view date, std::string_view time, QsoRecord& q, CabReader::DateCache& cache) {
  if (date.size() != 10 || time.size() != 4) return false;
  // HHMM: the hour and the minute from their digits.
  const auto* t = reinterpret_cast<const unsigned char*>(time.data());
  const uint32_t a = t[0] - '0', b = t[1] - '0', c = t[2] - '0', d = t[3] - '0';
  if ((a > 9) | (b > 9) | (c > 9) | (d > 9)) return false;
  const int hour = static_cast<int>(a * 10 + b);
  const int minute = static_cast<int>(c * 10 + d);
  if (hour > 23 || minute > 59) return false;
  if (cache.dayStart < 0 || !SameBytes(cache.date, date.data(), 10)) {
    if (date[4] != '-' || date[7] != '-') return false;
    const std::string_view y = date.substr(0, 4), m = date.substr(5, 2), dd = date.substr(8, 2);
    if (!AllDigits(y) || !AllDigits(m) || !AllDigits(dd)) return false;
    const int year = static_cast<int>(LeadingNumber(y));
    const int month = static_cast<int>(LeadingNumber(m));
    const int day = static_cast<int>(LeadingNumber(dd));
    // Whole days the record's time holds: 1970 to 2105 (the days of 2106
    // it holds are left to the strict reading).
    if (year < 1970 || year > 2105 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    if (day > kMonthDays[month - 1] || (month == 2 && day == 29 && !leap)) return false;  // 31 April and the like
    cache.dayStart = MakeUtc(year, month, day, 0, 0, 0);
    std::memcpy(cache.date, date.data(), 10);
  }
  q.timeOn = static_cast<uint32_t>(cache.dayStart + hour * 3600 + minute * 60);
  return true;
}

// A signal report: two or three digits, the readability 1 to 5 ("045" is
// a serial), or a dB report with its sign ("-11", "+05").
bool IsReport(std::string_view v) {
  if (v.size() >= 2 && v.size() <= 3 && AllDigits(v) && v[0] >= '1' && v[0] <= '5') return true;
  return !v.empty() && (v[0] == '-' || v[0] == '+') && ReadReport(v).Valid();
}

// An RST of two or three digits as most lines give it (readability 1 to 5,
// strength and tone 1 to 9), checked inline: what ReadReport reads as the
// same number. Others (a dB report, a letter after the RST) go to it.
inline bool PlainRst(std::string_view v) {
  const std::size_t n = v.size();
  if (n != 2 && n != 3) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(v.data());
  const bool tone = n == 2 || (p[2] >= '1' && p[2] <= '9');
  return p[0] >= '1' && p[0] <= '5' && p[1] >= '1' && p[1] <= '9' && tone;
}

// The field of a column's value: a numeric field takes only a number, any
// other word goes to the side's text field.
CabField FieldOf(CabField f, std::string_view v, bool sent) {
  if (CabNumericField(f) && !AllDigits(v)) return sent ? CabField::kStxString : CabField::kSrxString;
  return f;
}

// Each value by the strict reading of its kind: the typed member takes a
// valid value; an invalid one leaves it "none" and marks its kind, the text
// staying in the record's fields as the line gives it.
void TakeReport(std::string_view v, int16_t& report, QsoRecord& q) {
  const Reading<Report> r = ReadReport(v);
  if (r.Valid()) report = r.value.value;
  else q.MarkInvalid(kValueReport);
}
void TakeSerial(std::string_view v, int32_t& serial, QsoRecord& q) {
  // Digits without a leading zero, as most serials are, inline.
  if (v.size() <= 9 && !v.empty() && v[0] != '0') {
    uint32_t value = 0;
    bool digits = true;
    for (char c : v) {
      const uint32_t d = static_cast<uint32_t>(static_cast<unsigned char>(c)) - '0';
      digits &= d <= 9;
      value = value * 10 + d;
    }
    if (digits) {
      serial = static_cast<int32_t>(value);
      return;
    }
  }
  const Reading<int32_t> r = ReadSerial(v);
  if (r.Valid()) serial = r.value;
  else q.MarkInvalid(kValueSerial);
}

// A section or state in capitals and digits, one to four of them, as most
// lines give it: what ReadAreaWord takes, checked inline.
[[gnu::always_inline]] inline bool PlainAreaWord(std::string_view v) {
  if (v.empty() || v.size() > 4) return false;
  for (char c : v)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

void ReadReceived(CabRcvd target, std::string_view v, QsoRecord& q, Scratch& z) {
  const int n = static_cast<int>(v.size());
  switch (target) {
    case CabRcvd::kReport: TakeReport(v, q.rstRcvd, q); return;
    case CabRcvd::kCqZone:
      if (const Reading<uint8_t> zone = ReadCqZone(v); zone.Valid()) q.cqZone = zone.value;
      else q.MarkInvalid(kValueCqZone);
      return;
    case CabRcvd::kItuZone:
      // Digits are a zone (1 to 90); anything else is a society's name.
      if (!AllDigits(v)) {
        q.SetExchange(z(v), n);
      } else if (const Reading<uint8_t> zone = ReadItuZone(v); zone.Valid()) {
        q.ituZone = zone.value;
      } else {
        q.MarkInvalid(kValueItuZone);
      }
      return;
    case CabRcvd::kSerial: TakeSerial(v, q.serialRcvd, q); return;
    case CabRcvd::kSection:
      if (PlainAreaWord(v) || ReadAreaWord(v).Valid()) q.SetSection(z(v), n);
      else q.MarkInvalid(kValueSection);
      return;
    case CabRcvd::kState:
      // The record's state holds three characters.
      if (v.size() <= sizeof q.state && ReadAreaWord(v).Valid()) q.SetState(z(v), n);
      else q.MarkInvalid(kValueState);
      return;
    case CabRcvd::kPrecedence:
      if (v.size() == 1 && (v[0] == 'Q' || v[0] == 'A' || v[0] == 'B' || v[0] == 'U' || v[0] == 'M' || v[0] == 'S'))
        q.precedence = static_cast<uint8_t>(v[0]);  // as most lines give it
      else if (const Reading<char> p = ReadPrecedence(v); p.Valid())
        q.precedence = static_cast<uint8_t>(p.value);
      else q.MarkInvalid(kValuePrecedence);
      return;
    case CabRcvd::kCheck:
      if (const Reading<int32_t> check = ReadWholeNumber(v, 0, 99); check.Valid()) q.check = static_cast<uint8_t>(check.value);
      else q.MarkInvalid(kValueCheck);
      return;
    case CabRcvd::kName: q.SetName(z(v)); return;
    case CabRcvd::kFdClass: {
      // The transmitters' count and the class letter ("2A").
      std::size_t digits = 0;
      while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9') ++digits;
      const Reading<int32_t> count = ReadWholeNumber(v.substr(0, digits), 0, 255);
      if (count.Valid()) q.precedence = static_cast<uint8_t>(count.value);
      else q.MarkInvalid(kValuePrecedence);
      q.check = digits < v.size() ? static_cast<uint8_t>(v[digits]) : ' ';
      return;
    }
    case CabRcvd::kExchange: q.SetExchange(z(v), n); return;
  }
}

}  // namespace

bool CabReader::NextLine(std::string& line) {
  char text[kLineSize];
  std::size_t length = 0;
  if (!GetLine(text, kLineSize, &length)) return false;
  overlong_ = false;
  if (length == static_cast<std::size_t>(kLineSize - 1)) {
    // The rest of an over-long line is passed over; the line is marked so
    // that a QSO line cut here is not taken for a whole one.
    std::streambuf* in = rdbuf();
    for (int c = in->sbumpc(); c != std::char_traits<char>::eof() && c != '\n'; c = in->sbumpc()) overlong_ = true;
  }
  if (length > 0 && text[length - 1] == '\r') --length;
  line.assign(text, length);
  return true;
}

int CabReader::Open(const char* name, unsigned mode) {
  if (!OpenFile(name, mode)) return 0;
  if (IsOutput(mode)) return 1;
  qsoCount = 0;
  lineNumber_ = 0;
  std::string line;
  bool started = false;
  while (NextLine(line)) {
    ++lineNumber_;
    std::string_view text = line;
    if (!started && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
    // Lines parted by carriage returns alone would all read as one: refused
    // rather than passed over.
    if (text.find('\r') != std::string_view::npos) {
      problem.AtLine(lineNumber_, "the lines end in carriage returns alone: " + Quoted(text));
      return 0;
    }
    const std::size_t colon = text.find(':');
    const std::string_view tag = Trim(text.substr(0, colon == std::string_view::npos ? 0 : colon));
    if (!started) {
      // A Cabrillo log starts with START-OF-LOG (blank lines before it aside).
      if (Trim(text).empty()) continue;
      if (colon == std::string_view::npos || !EqualsNoCase(tag, "START-OF-LOG")) {
        problem.AtLine(lineNumber_, "not a Cabrillo log: " + Quoted(Trim(text)) + " where START-OF-LOG: begins one");
        return 0;
      }
      started = true;
    }
    if (colon == std::string_view::npos) continue;
    if (EqualsNoCase(tag, "QSO") || EqualsNoCase(tag, "X-QSO")) {
      pending_ = line;
      pendingOverlong_ = overlong_;
      pendingLine_ = lineNumber_;
      hasPending_ = true;
      break;
    }
    if (EqualsNoCase(tag, "END-OF-LOG")) {
      ended_ = true;
      break;
    }
    ReadTag(tag, Trim(text.substr(colon + 1)));
  }
  if (bad()) return 0;  // a file the system cannot read
  if (!started) {
    problem.InFile(lineNumber_ == 0 ? "the file is empty" : "the file holds only blank lines");
    return 0;
  }
  // The tags after the first QSO line, read through now unless the file is
  // to be read in one pass (standard input keeps its lines for them).
  oneLook_ = hasPending_ && onePass && !IsStandardStream(FileName());
  if (hasPending_ && !oneLook_) ReadLateTags();
  if (bad()) return 0;
  FinishHeader();
  if (hasPending_) {
    // The first line's sent exchange completes what the tags leave out.
    auto scratch = std::make_unique<QsoRecord>();
    scratch->Clear();
    const std::size_t colon = pending_.find(':');
    ParseQso(std::string_view(pending_).substr(colon + 1), false, *scratch, true);
  }
  return 1;
}

void CabReader::ReadLateTags() {
  const bool standardInput = IsStandardStream(FileName());
  std::streampos resume = std::streampos(std::streamoff(-1));
  if (!standardInput) {
    resume = rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    if (resume == std::streampos(std::streamoff(-1))) return;  // a stream that cannot seek: the tags before the QSOs
  }
  uint64_t line = lineNumber_;
  std::string scan;
  // A tag line: false at END-OF-LOG, where the scan stops.
  auto tagLine = [this](std::string_view text) {
    const bool plainQso = text.size() >= 4 && std::memcmp(text.data(), "QSO:", 4) == 0;
    if (plainQso) return true;
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view tag = Trim(text.substr(0, colon));
    if (EqualsNoCase(tag, "END-OF-LOG")) return false;
    if (!EqualsNoCase(tag, "QSO") && !EqualsNoCase(tag, "X-QSO") && text.find('\r') == std::string_view::npos)
      ReadTag(tag, Trim(text.substr(colon + 1)));
    return true;
  };
  for (;;) {
    if (!standardInput) {
      // The lines that lie whole in the read buffer, a buffer at a time
      // (a file's lines are only looked at here, not kept); the others go
      // the way below, one by one.
      const uint8_t* at = BeginRead(1);
      if (at != nullptr && !eof()) {
        const char* from = reinterpret_cast<const char*>(at);
        const std::size_t held = static_cast<std::size_t>(rdbuf()->in_avail());
        std::size_t used = 0;
        bool ended = false;
        for (;;) {
          const std::size_t left = held - used;
          const char* start = from + used;
          const char* lf = static_cast<const char*>(std::memchr(start, '\n', left < static_cast<std::size_t>(kLineSize) ? left : static_cast<std::size_t>(kLineSize)));
          if (lf == nullptr) break;
          std::string_view text(start, static_cast<std::size_t>(lf - start));
          used += text.size() + 1;
          ++line;
          if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
          if (!tagLine(text)) {
            ended = true;
            break;
          }
        }
        if (used != 0) EndRead(static_cast<int>(used));
        if (ended) break;
        if (used != 0) continue;
      }
    }
    std::string_view text;
    bool overlong = false;
    if (std::size_t length = 0; const char* inPlace = PeekInPlace(length)) {
      text = std::string_view(inPlace, length);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    } else if (NextLine(scan)) {
      text = scan;
      overlong = overlong_;
    } else {
      break;
    }
    ++line;
    if (standardInput) {
      held_.append(text);
      held_ += '\n';
      if (overlong) heldOverlong_.push_back(line);
    }
    if (!tagLine(text)) break;
    if (standardInput && held_.size() >= kHeldBytes) break;
  }
  if (bad()) return;
  // The end of the file is not yet the end of the QSOs: back to the line
  // after the first QSO line, or (standard input) on after the lines held.
  clear();
  endOfInput = 0;
  if (!standardInput) SeekTo(resume);
}

bool CabReader::NextQsoLine(std::string_view& text, bool& overlong) {
  overlong = false;
  if (!hasPending_ && heldAt_ >= held_.size()) {
    if (std::size_t length = 0; const char* inPlace = PeekInPlace(length)) {
      // Most lines are read where they lie in the read buffer.
      text = std::string_view(inPlace, length);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      ++lineNumber_;
      return true;
    }
  }
  return NextQsoLineSlow(text, overlong);
}

bool CabReader::NextQsoLineSlow(std::string_view& text, bool& overlong) {
  if (hasPending_) {
    line_.swap(pending_);
    text = line_;
    overlong = pendingOverlong_;
    hasPending_ = false;
    lineNumber_ = pendingLine_;
    return true;
  }
  if (heldAt_ < held_.size()) {
    const std::size_t end = held_.find('\n', heldAt_);
    text = std::string_view(held_).substr(heldAt_, end - heldAt_);
    heldAt_ = end + 1;
    ++lineNumber_;
    for (uint64_t n : heldOverlong_) overlong = overlong || n == lineNumber_;
    if (heldAt_ >= held_.size()) {
      // Read on from the file; the text stays valid till the next line.
      const std::size_t at = static_cast<std::size_t>(text.data() - held_.data());
      held_.swap(line_);
      text = std::string_view(line_).substr(at, text.size());
      held_.clear();
      heldAt_ = 0;
      heldOverlong_.clear();
    }
    return true;
  }
  if (std::size_t length = 0; const char* inPlace = PeekInPlace(length)) {
    text = std::string_view(inPlace, length);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    ++lineNumber_;
    return true;
  }
  if (!NextLine(line_)) return false;
  text = line_;
  overlong = overlong_;
  ++lineNumber_;
  return true;
}

std::string CabReader::RefusalReason(std::size_t words) const {
  switch (refusal_) {
    case Refusal::kTooFewWords:
      return "a QSO line of " + std::to_string(words) +
             " words: it needs the frequency, mode, date, time and both calls";
    case Refusal::kTooManyWords: return "a QSO line of more than 32 words";
    case Refusal::kMode: return Quoted(refused_) + " is no Cabrillo mode (CW, PH, FM, RY, DG)";
    case Refusal::kNoCall: return "no call sign in the worked station's column";
    case Refusal::kNone: break;
  }
  return "a QSO line this program cannot read";
}

void CabReader::ReadTag(std::string_view tag, std::string_view value) {
  // Every tag as read, for the outputs that keep the header whole; a 2.0
  // log's CATEGORY line as the 3.0 tags it stands for.
  if (version_ < 3 && EqualsNoCase(tag, "CATEGORY")) AddCategoryTags(value);
  else header.cabrilloTags.Add(tag, value);
  if (IsCabPlaceholder(value)) value = {};
  auto is = [&](std::string_view name) { return EqualsNoCase(tag, name); };
  if (is("START-OF-LOG")) {
    version_ = LeadingNumber(value) == 2 ? 2 : 3;
  } else if (is("CALLSIGN")) {
    Store(header.call, value);
  } else if (is("CONTEST")) {
    contest_.assign(value);
    Store(header.contestName, value);
  } else if (is("CATEGORY-OPERATOR")) {
    operator_.assign(value);
    categorySeen_ = true;
  } else if (is("CATEGORY-ASSISTED")) {
    assisted_.assign(value);
  } else if (is("CATEGORY-BAND")) {
    band_.assign(value);
  } else if (is("CATEGORY-MODE")) {
    categoryMode_.assign(value);
    categoryModeSeen_ = true;
  } else if (is("CATEGORY-POWER")) {
    power_.assign(value);
  } else if (is("CATEGORY-STATION")) {
    station_.assign(value);
  } else if (is("CATEGORY-TRANSMITTER")) {
    transmitter_.assign(value);
  } else if (is("CATEGORY")) {
    category2_.assign(value);
  } else if (is("LOCATION") || is("ARRL-SECTION")) {
    if (EqualsNoCase(value, "DX")) locationDx_ = true;
    Store(header.ownSection, value);
  } else if (is("GRID-LOCATOR")) {
    Store(header.grid, value);
  } else if (is("NAME")) {
    Store(header.name, value);
  } else if (is("CLUB")) {
    Store(header.club, value);
  } else if (is("OPERATORS")) {
    std::string all(header.operators, FieldLength(header.operators, sizeof header.operators));
    if (!all.empty() && !value.empty()) all += ' ';
    all.append(value);
    Store(header.operators, all);
  } else if (is("ADDRESS")) {
    if (++addressLines_ == 1) {
      Store(header.address, value);
    } else if (const std::size_t comma = value.rfind(','); comma != std::string_view::npos && Empty(header.city)) {
      // "City, ST 12345", as 2.0 logs give the second line.
      Store(header.city, Trim(value.substr(0, comma)));
      const std::string_view rest = Trim(value.substr(comma + 1));
      const std::size_t blank = rest.find(' ');
      Store(header.state, rest.substr(0, blank));
      if (blank != std::string_view::npos) Store(header.zip, Trim(rest.substr(blank + 1)));
    }
  } else if (is("ADDRESS-CITY")) {
    Store(header.city, value);
  } else if (is("ADDRESS-STATE-PROVINCE")) {
    Store(header.state, value);
  } else if (is("ADDRESS-POSTALCODE")) {
    Store(header.zip, value);
  }
}

void CabReader::AddCategoryTags(std::string_view value) {
  // "CATEGORY: operator band power [mode]": the operator word says the
  // 3.0 operator, and the assistance, transmitters or station it implies.
  Words words(value);
  FieldList& tags = header.cabrilloTags;
  if (words.count == 0) {
    tags.Add("CATEGORY-OPERATOR", "");
    return;
  }
  const std::string_view op = words[0];
  struct Split {
    std::string_view word, op, assisted, transmitter, station, power;
  };
  static constexpr Split kSplits[] = {
      {"SINGLE-OP", "SINGLE-OP", "", "", "", ""},
      {"SINGLE-OP-ASSISTED", "SINGLE-OP", "ASSISTED", "", "", ""},
      {"SINGLE-OP-UNASSISTED", "SINGLE-OP", "NON-ASSISTED", "", "", ""},
      {"SINGLE-OP-PORTABLE", "SINGLE-OP", "", "", "PORTABLE", ""},
      {"SINGLE-OP-QRP-PORTABLE", "SINGLE-OP", "", "", "PORTABLE", "QRP"},
      {"MULTI-ONE", "MULTI-OP", "", "ONE", "", ""},
      {"MULTI-SINGLE", "MULTI-OP", "", "ONE", "", ""},
      {"MULTI-TWO", "MULTI-OP", "", "TWO", "", ""},
      {"MULTI-MULTI", "MULTI-OP", "", "UNLIMITED", "", ""},
      {"MULTI-UNLIMITED", "MULTI-OP", "", "UNLIMITED", "", ""},
      {"MULTI-LIMITED", "MULTI-OP", "", "LIMITED", "", ""},
      {"ROVER", "SINGLE-OP", "", "", "ROVER", ""},
      {"SCHOOL-CLUB", "MULTI-OP", "", "", "SCHOOL", ""},
      {"SWL", "SINGLE-OP", "", "SWL", "", ""},
      {"CHECKLOG", "CHECKLOG", "", "", "", ""},
  };
  const Split* split = nullptr;
  for (const Split& k : kSplits)
    if (EqualsNoCase(op, k.word)) split = &k;
  // A word none of these: kept as the operator's word, as given.
  tags.Add("CATEGORY-OPERATOR", split != nullptr ? split->op : op);
  if (split != nullptr && !split->assisted.empty()) tags.Add("CATEGORY-ASSISTED", split->assisted);
  if (words.count > 1) tags.Add("CATEGORY-BAND", words[1]);
  if (words.count > 2) tags.Add("CATEGORY-POWER", words[2]);
  else if (split != nullptr && !split->power.empty()) tags.Add("CATEGORY-POWER", split->power);
  if (words.count > 3) tags.Add("CATEGORY-MODE", words[3]);
  if (split != nullptr && !split->station.empty()) tags.Add("CATEGORY-STATION", split->station);
  if (split != nullptr && !split->transmitter.empty()) tags.Add("CATEGORY-TRANSMITTER", split->transmitter);
  // Words beyond the four: kept on a tag of their own rather than lost.
  if (words.count > 4) {
    const char* begin = words[4].data();
    const char* end = words[words.count - 1].data() + words[words.count - 1].size();
    tags.Add("X-CATEGORY", std::string_view(begin, static_cast<std::size_t>(end - begin)));
  }
}

void CabReader::AddLineFields(std::string_view frequency, const CabModeWord& mode, std::string_view date,
                              std::string_view time, QsoRecord& q) {
  char* const text = text_.get();
  // YYYY-MM-DD as YYYYMMDD, made in its room when the date changes; a
  // date of another shape, or one that is none ("2024-02-30"), as the line
  // gives it.
  if (date.size() != 10 || date[4] != '-' || date[7] != '-' || (q.invalid & kValueDate) != 0) {
    Pend(CabField::kQsoDate, date);
  } else {
    if (dateHeld_[0] == '\0' || !SameBytes(dateHeld_, date.data(), 10)) {
      std::memcpy(text + dateAt_, date.data(), 4);
      std::memcpy(text + dateAt_ + 4, date.data() + 5, 2);
      std::memcpy(text + dateAt_ + 6, date.data() + 8, 2);
      std::memcpy(dateHeld_, date.data(), 10);
    }
    if (entryCount_ != kMaxFields) AddEntry(CabField::kQsoDate, dateAt_, 8);
  }
  // The time as written: HHMM (a time of another length is invalid, and
  // kept as it is).
  PendWord(CabField::kTimeOn, time);
  if (headValid_) {
    // All four rooms' entries copied whole (entries_ has room beyond them),
    // headCount_ of them counted.
    static_assert(kMaxFields >= 3 + 4);
    std::memcpy(entries_ + entryCount_, headEntries_, sizeof headEntries_);
    std::memcpy(entryFields_ + entryCount_, headFields_, sizeof headFields_);
    entryCount_ += headCount_;
    return;
  }
  // kHz as written, its point moved three places: MHz with every digit.
  char mhz[40];
  std::size_t k = 0;
  const std::size_t dot = frequency.find('.');
  const std::string_view whole = frequency.substr(0, dot);
  const bool khz = AllDigits(whole) && whole.size() <= 8 && (q.invalid & kValueFrequency) == 0 &&
                   (q.frequency != 0 || q.band == 0 || kBandInfo[q.band].highest <= 300000);
  if ((q.invalid & kValueFrequency) != 0) [[unlikely]]
    Pend(CabField::kFreqColumn, frequency);
  if (khz) {
    if (whole.size() <= 3) {
      mhz[k++] = '0';
      mhz[k++] = '.';
      for (std::size_t pad = whole.size(); pad < 3; ++pad) mhz[k++] = '0';
      std::memcpy(mhz + k, whole.data(), whole.size());
      k += whole.size();
    } else {
      std::memcpy(mhz, whole.data(), whole.size() - 3);
      k = whole.size() - 3;
      mhz[k++] = '.';
      std::memcpy(mhz + k, whole.data() + whole.size() - 3, 3);
      k += 3;
    }
    if (dot != std::string_view::npos) {
      const std::string_view fraction = frequency.substr(dot + 1).substr(0, sizeof mhz - k);
      std::memcpy(mhz + k, fraction.data(), fraction.size());
      k += fraction.size();
    }
  }
  // The mode as ADIF names it: a logger's USB is SSB with that submode,
  // its FT4 MFSK with FT4; DG says no more than DATA.
  const std::string_view values[4] = {std::string_view(mhz, k), q.band != 0 ? kBandInfo[q.band].adifName : "",
                                      mode.adifMode, mode.adifSubmode};
  static constexpr CabField kFields[4] = {CabField::kFreq, CabField::kBand, CabField::kMode, CabField::kSubmode};
  std::size_t room = lineAt_ - headAt_;
  for (const std::string_view v : values) room = v.size() <= room ? room - v.size() : SIZE_MAX;
  if (room == SIZE_MAX) {
    // Longer than their room: after the line, made again for every line.
    for (std::size_t i = 0; i < 4; ++i) Pend(kFields[i], values[i]);
    return;
  }
  const std::size_t first = entryCount_;
  std::size_t at = headAt_;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string_view v = values[i];
    if (v.empty() || entryCount_ == kMaxFields) continue;
    std::memcpy(text + at, v.data(), v.size());
    AddEntry(kFields[i], at, v.size());
    at += v.size();
  }
  // Kept for the lines after while the caches hold these two columns.
  headCount_ = entryCount_ - first;
  std::memcpy(headEntries_, entries_ + first, headCount_ * sizeof entries_[0]);
  std::memcpy(headFields_, entryFields_ + first, headCount_);
  headValid_ = frequencyCache_.size != 0 && modeCache_.set;
}

void CabReader::FinishHeader() {
  NamedContest named = ContestForName(contest_);
  if (named.contest == kNoContest && contest_.size() > 2 && contest_.back() == '?') {
    // A name whose mode or month was left for the user ("CQ-WW-?MODE?").
    const std::string stem = contest_.substr(0, contest_.rfind('-', contest_.find('?')) + 1);
    for (const char* tail : {"CW", "JAN"})
      if (named.contest == kNoContest) named = {ContestForName(stem + tail).contest, kNoMode};
  }
  header.contest = named.contest;
  // A contest the tables do not know is still a log of contacts.
  if (header.contest == kNoContest && !contest_.empty()) header.contest = kQSO;
  if (header.contest == kARRLDX && locationDx_) header.contest = kARDXDX;
  if (header.contest == kARDXDX) header.ownSection[0] = '\0';  // "DX" is what the contest says already

  auto modeWord = [](std::string_view w) -> ModeNumber {
    if (EqualsNoCase(w, "CW")) return kCW;
    if (EqualsNoCase(w, "SSB") || EqualsNoCase(w, "PH")) return kSSB;
    if (EqualsNoCase(w, "FM")) return kFM;
    if (EqualsNoCase(w, "RTTY")) return kRTTY;
    return kNoMode;
  };
  auto powerWord = [](std::string_view w) -> uint8_t {
    if (EqualsNoCase(w, "QRP")) return 1;
    if (EqualsNoCase(w, "LOW")) return 2;
    if (EqualsNoCase(w, "HIGH")) return 3;
    return 0;
  };
  nameMode_ = named.mode;
  header.mode = categoryModeSeen_ ? modeWord(categoryMode_) : named.mode;

  if (version_ < 3 && !category2_.empty()) {
    // "CATEGORY: operator band power [mode]".
    Words words(category2_);
    static constexpr std::array<std::string_view, 10> kOperators{
        "SINGLE-OP", "SINGLE-OP-ASSISTED", "MULTI-ONE", "MULTI-TWO", "MULTI-MULTI", "SINGLE-OP-QRP-PORTABLE",
        "",          "",                   "ROVER",     "MULTI-LIMITED"};
    header.category = 11;  // a word that is none of the known ones
    for (std::size_t i = 0; i < kOperators.size(); ++i)
      if (words.count > 0 && !kOperators[i].empty() && EqualsNoCase(words[0], kOperators[i]))
        header.category = static_cast<uint8_t>(i);
    if (words.count > 0 && EqualsNoCase(words[0], "CHECKLOG")) header.category = kSingleOp;
    for (std::size_t i = 1; i < words.count; ++i) {
      if (const uint8_t p = powerWord(words[i]); p != 0) header.power = p;
      if (i >= 3 && !categoryModeSeen_ && modeWord(words[i]) != kNoMode) header.mode = modeWord(words[i]);
    }
    return;
  }

  header.power = powerWord(power_);
  const bool rover = StartsWithNoCase(station_, "ROVER");
  if (!categorySeen_ || EqualsNoCase(operator_, "SINGLE-OP") || EqualsNoCase(operator_, "CHECKLOG")) {
    if (rover) header.category = kRover;
    else if (EqualsNoCase(assisted_, "ASSISTED")) header.category = kSingleOpAssisted;
    else if (EqualsNoCase(station_, "PORTABLE") && header.power == 1) header.category = kSingleOpQrpPortable;
    else if (!band_.empty() && !EqualsNoCase(band_, "ALL")) header.category = kSingleBand;
    else header.category = kSingleOp;
  } else if (EqualsNoCase(operator_, "MULTI-OP")) {
    if (rover) header.category = kRover;
    else if (EqualsNoCase(transmitter_, "TWO")) header.category = kMultiTwo;
    else if (EqualsNoCase(transmitter_, "UNLIMITED")) header.category = kMultiMulti;
    else if (EqualsNoCase(transmitter_, "LIMITED")) header.category = kMultiLimited;
    else header.category = kMultiSingle;
  } else {
    header.category = 11;  // a word that is none of the known ones
  }
}

template <class Words>
[[gnu::noinline]] bool CabReader::ParsePartedQso(const Words& w, bool unscored, QsoRecord& q, bool fillHeader,
                                                 bool& read) {
  if (!PartLine(w)) return false;
  readingParted_ = true;
  read = ParseQso(partedLine_, unscored, q, fillHeader);
  readingParted_ = false;
  return true;
}

bool CabReader::ParseQso(std::string_view line, bool unscored, QsoRecord& q, bool fillHeader) {
  const LineWords w(line, lastWords_);
  refusedWords_ = w.count;
  if (w.tooMany) return Refuse(Refusal::kTooManyWords);
  if (w.count < 6) return Refuse(Refusal::kTooFewWords);
  // The layouts of the contest's name.
  if (layoutContest_ != header.contest || layout_ == nullptr) {
    layoutContest_ = header.contest;
    layout_ = &CabTemplateFor(header.contest, nameMode_, version_);
    plainLayout_ = &CabTemplateFor(header.contest, kCW, version_);
    currentLayout_ = &CabTemplateFor(header.contest, nameMode_, 3);
  }
  // A line whose sides leave out columns the layout lets them leave out
  // is read as the line with a placeholder in each: the layout's own line.
  if (layout_->optionalColumns != 0 && !readingParted_) [[unlikely]] {
    if (bool read = false; ParsePartedQso(w, unscored, q, fillHeader, read)) return read;
  }
  FrequencyCache& fc = frequencyCache_;
  const bool sameFrequency = fc.size != 0 && w[0].size() == fc.size && SameBytes(w[0].data(), fc.text, fc.size);
  if (sameFrequency) {
    q.frequency = fc.frequency;
    q.band = fc.band;
  } else {
    headValid_ = false;  // made again for this column
    if (!ReadFrequency(w[0], version_, q)) [[unlikely]] {
      // No frequency: the record is delivered without a band, marked with
      // the reason, its column kept as written (no FREQ is made of it).
      MarkNoFrequency(q, w[0]);
      fc.size = 0;
    } else if (q.band == 0 && q.frequency != 0) [[unlikely]] {
      // A frequency between the bands (14400, 5000 kHz) is in none: never
      // the nearest band. The record is delivered without one, marked.
      MarkBetweenBands(q, w[0]);
      fc.size = 0;
    } else {
      // The record's frequency and band are 0 before: the same column gives the same two.
      fc.size = w[0].size() <= sizeof fc.text ? w[0].size() : 0;
    }
    if (fc.size != 0) std::memcpy(fc.text, w[0].data(), fc.size);
    fc.frequency = q.frequency;
    fc.band = q.band;
  }
  // A placeholder (the 2.0 writer's "?MODE?" for a QSO without a mode) is
  // no mode.
  ModeCache& mc = modeCache_;
  CabModeWord modeWord;
  if (mc.set && w[1].size() == 2 && w[1][0] == mc.text[0] && w[1][1] == mc.text[1]) {
    q.mode = mc.mode;
    modeWord = mc.word;
  } else {
    if (!IsCabPlaceholder(w[1]) && !CabModeForCode(w[1], q)) return Refuse(Refusal::kMode, w[1]);
    modeWord = CabModeForWord(w[1]);
    headValid_ = false;  // made again for this column
    // A code that gives the record its mode number alone (CW, PH, FM, RY)
    // is kept for the lines after.
    mc.set = w[1].size() == 2 && (q.mode == kCW || q.mode == kSSB || q.mode == kFM || q.mode == kRTTY) &&
             q.modeName[0] == '\0' && q.submode[0] == '\0';
    if (mc.set) {
      mc.text[0] = w[1][0];
      mc.text[1] = w[1][1];
      mc.mode = q.mode;
      mc.word = modeWord;
    }
  }
  // A date or time that is none: the record is delivered without a time,
  // marked with the reason, and its columns kept as the line gives them.
  if (!ReadDateTime(w[2], w[3], q, dateCache_)) [[unlikely]] MarkDateTime(q, w[2], w[3]);
  q.unscored = unscored ? 1 : 0;

  Scratch z;
  auto rest = [&w](std::size_t i) { return w[4 + i]; };
  const std::size_t n = w.count - 4;
  auto value = [](std::string_view v) {
    return !v.empty() && v.front() == '?' && IsCabPlaceholder(v) ? std::string_view() : v;
  };
  // The record's call setters take a length and read no further: a call is
  // given where it lies in the line.
  // The record is cleared, and a word holds no blank or NUL: its first 13
  // characters are what the setters keep.
  auto putCall = [](char (&field)[32], std::string_view v) {
    const std::size_t n = v.size() < sizeof field - 1 ? v.size() : sizeof field - 1;
    if (n <= 16) CopyShort(field, v.data(), n);
    else std::memcpy(field, v.data(), n);
  };
  std::string_view call;
  auto readTransmitter = [&](std::string_view v) {
    if (AllDigits(v) && v.size() <= 3) q.ctDigit = static_cast<uint8_t>(LeadingNumber(v) & 0xFF);
  };

  // A line of another shape (a log another program wrote) is tried with
  // the contest's plain layout, then read as two halves.
  const CabTemplate* pick = layout_;
  auto fits = [n](const CabTemplate& t) {
    const std::size_t side = 1u + t.columnCount;
    return n == 2 * side || n == 2 * side + 1;
  };
  if (!fits(*pick)) pick = plainLayout_;
  // A 2.0 log of a program that writes the 3.0 columns (CQ WW RTTY's state).
  if (!fits(*pick) && fits(*currentLayout_)) pick = currentLayout_;
  const CabTemplate& layout = *pick;
  const std::size_t side = 1u + layout.columnCount;
  // The sent side (the call and its columns) is most often the line
  // before's, word for word and in the same places: what it gave then,
  // typed values and fields, is what it gives now.
  // Both lines' sent call starting at one place, their sent columns ending
  // at one place, and the bytes between the same: the same words there.
  bool sentAsBefore = false;
  if (!fillHeader && sentSide_.layout == &layout && fits(layout) && !layout.generic && lastWords_.count > 4 + side) {
    const std::size_t from = w.Start(4), to = w.End(3 + side);
    sentAsBefore = from == lastWords_.start[4] && to == lastWords_.end[3 + side] &&
                   SameBytes(line.data() + from, text_.get() + lineAt_ + from, to - from);
  }
  StartFields(line, w);
  if (headValid_ && w[3].size() == 4 && w[2].size() == 10 && dateHeld_[0] != '\0' &&
      SameBytes(dateHeld_, w[2].data(), 10)) {
    // Most lines: the date, frequency and mode of the line before, and a
    // time of four digits (AddLineFields' work without the call).
    AddEntry(CabField::kQsoDate, dateAt_, 8);
    PendWord(CabField::kTimeOn, w[3]);
    std::memcpy(entries_ + entryCount_, headEntries_, sizeof headEntries_);
    std::memcpy(entryFields_ + entryCount_, headFields_, sizeof headFields_);
    entryCount_ += headCount_;
  } else {
    AddLineFields(w[0], modeWord, w[2], w[3], q);
  }
  if (fits(layout) && !layout.generic) {
    call = value(rest(side));
    putCall(q.call, call);
    if (call.size() > 31) [[unlikely]] MarkLongCall(q, call);
    SentSide& last = sentSide_;
    if (sentAsBefore) {
      last.layout = &layout;  // and for this line
      std::memcpy(q.stationCall, last.stationCall, sizeof q.stationCall);
      // The record is cleared: an exchange left empty then is all zeros.
      if (last.sentExchange[0] != '\0') std::memcpy(q.sentExchange, last.sentExchange, sizeof q.sentExchange);
      q.rstSent = last.rstSent;
      q.serialSent = last.serialSent;
      q.txPower = last.txPower;
      q.invalid |= last.invalid;
      if (entryCount_ + std::size(last.entries) <= kMaxFields) {
        // Copied whole, last.count of them counted.
        std::memcpy(entries_ + entryCount_, last.entries, sizeof last.entries);
        std::memcpy(entryFields_ + entryCount_, last.fields, sizeof last.fields);
        entryCount_ += last.count;
      } else {
        for (std::size_t i = 0; i < last.count && entryCount_ != kMaxFields; ++i) {
          entries_[entryCount_] = last.entries[i];
          entryFields_[entryCount_++] = last.fields[i];
        }
      }
    } else {
      const std::size_t first = entryCount_;
      const uint32_t invalidBefore = q.invalid;
      const std::string_view stationCall = value(rest(0));
      putCall(q.stationCall, stationCall);
      PendWord(CabField::kStationCall, stationCall);
      for (std::size_t i = 0; i < layout.columnCount; ++i) {
        const CabColumn& c = layout.columns[i];
        const std::string_view s = value(rest(1 + i));
        if (!s.empty()) ReadSent(c.sent, s, q, fillHeader);
        PendWord(FieldOf(c.sentField, s, true), s);
      }
      if (!fillHeader) {
        last.invalid = q.invalid & ~invalidBefore;
        std::memcpy(last.stationCall, q.stationCall, sizeof q.stationCall);
        std::memcpy(last.sentExchange, q.sentExchange, sizeof q.sentExchange);
        last.rstSent = q.rstSent;
        last.serialSent = q.serialSent;
        last.txPower = q.txPower;
        last.count = entryCount_ - first;
        std::memcpy(last.entries, entries_ + first, last.count * sizeof entries_[0]);
        std::memcpy(last.fields, entryFields_ + first, last.count);
        last.layout = &layout;
      }
    }
    PendWord(CabField::kCall, call);
    for (std::size_t i = 0; i < layout.columnCount; ++i) {
      const CabColumn& c = layout.columns[i];
      const std::string_view r = value(rest(side + 1 + i));
      // A report, zone, serial or check of a few digits, inline: what
      // ReadReceived makes of it, in the column's own field.
      uint32_t digits = 0;
      bool plain = false;
      switch (c.rcvd) {
        case CabRcvd::kReport:
          plain = PlainRst(r) && SmallDigits(r, digits);
          if (plain) q.rstRcvd = static_cast<int16_t>(digits);
          break;
        case CabRcvd::kSerial:
          plain = SmallDigits(r, digits);
          if (plain) q.serialRcvd = static_cast<int32_t>(digits);
          break;
        case CabRcvd::kCqZone:
          plain = SmallDigits(r, digits) && digits >= 1 && digits <= 40;
          if (plain) q.cqZone = static_cast<uint8_t>(digits);
          break;
        case CabRcvd::kCheck:
          plain = SmallDigits(r, digits) && digits <= 99;
          if (plain) q.check = static_cast<uint8_t>(digits);
          break;
        default: break;
      }
      if (plain) {
        PendWord(c.rcvdField, r);
        continue;
      }
      if (!r.empty()) ReadReceived(c.rcvd, r, q, z);
      PendWord(FieldOf(c.rcvdField, r, false), r);
    }
    if (n == 2 * side + 1) {
      readTransmitter(rest(n - 1));
      PendWord(CabField::kTransmitter, rest(n - 1));
    }
  } else {
    // Half of the words for each station: the call, a report when the next
    // word is one, then the exchange.
    std::size_t count = n;
    std::string_view transmitter;
    if (count % 2 == 1 && AllDigits(rest(count - 1)) && rest(count - 1).size() == 1) {
      transmitter = rest(count - 1);
      readTransmitter(transmitter);
      --count;
    }
    std::size_t sentCount = (count + 1) / 2;
    // Where the word there is no call, the halves part at the first word
    // after the sent call shaped as one (a station that sends more words
    // than the other), and a last digit is a transmitter's only where it
    // leaves the received half no longer than the sent one.
    if (const std::size_t at = CabSentHalfUnknown(rest, n, sentCount); at != sentCount) [[unlikely]] {
      sentCount = at;
      count = n;
      transmitter = {};
      if (n - at > at && CabTransmitterWord(rest(n - 1))) {
        transmitter = rest(n - 1);
        --count;
      }
      q.ctDigit = 0;
      if (!transmitter.empty()) readTransmitter(transmitter);
    }
    const std::string_view stationCall = value(rest(0));
    putCall(q.stationCall, stationCall);
    PendWord(CabField::kStationCall, stationCall);
    // One half: its report and its exchange words, parted by single blanks
    // in the field.
    auto half = [&](std::size_t i, std::size_t end, bool sent) {
      if (i < end && IsReport(rest(i))) {
        TakeReport(rest(i), sent ? q.rstSent : q.rstRcvd, q);
        PendWord(sent ? CabField::kRstSent : CabField::kRstRcvd, rest(i++));
      }
      if (i >= end) return;
      const char* begin = rest(i).data();
      const char* last = rest(end - 1).data() + rest(end - 1).size();
      const std::string_view span = value(std::string_view(begin, static_cast<std::size_t>(last - begin)));
      if (sent && end - i == 1 && !span.empty()) ReadSent(CabSent::kSerialOrText, span, q, false);  // a serial, or a word
      else if (sent) Store(q.sentExchange, span);
      else q.SetExchange(z(span), static_cast<int>(span.size()));
      if (span.empty()) return;
      if (end - i == 1) {
        PendWord(AllDigits(span) ? (sent ? CabField::kStx : CabField::kSrx) : (sent ? CabField::kStxString : CabField::kSrxString), span);
        return;
      }
      std::string& words = sent ? sentWords_ : rcvdWords_;
      words.clear();
      for (std::size_t k = i; k < end; ++k) {
        if (k != i) words += ' ';
        words.append(rest(k));
      }
      Pend(sent ? CabField::kStxString : CabField::kSrxString, words);
    };
    half(1, sentCount, true);
    call = value(rest(sentCount));
    putCall(q.call, call);
    PendWord(CabField::kCall, call);
    half(sentCount + 1, count, false);
    PendWord(CabField::kTransmitter, transmitter);
  }
  if (unscored && entryCount_ != kMaxFields) AddEntry(CabField::kUnscored, kLogAt, 1);
  if (!contestHeld_) Pend(CabField::kContestId, contest_);
  else if (!contest_.empty() && entryCount_ != kMaxFields) AddEntry(CabField::kContestId, kLogAt + 1, contest_.size());
  AddPending(q);
  return !call.empty() || Refuse(Refusal::kNoCall);
}

template <class LineWords>
bool CabReader::PartLine(const LineWords& w) {
  const CabTemplate& t = *layout_;
  const std::size_t n = w.count - 4, side = 1u + t.columnCount;
  auto rest = [&w](std::size_t i) { return w[4 + i]; };
  if ((n == 2 * side || n == 2 * side + 1) && IsCallWord(rest(side))) return false;
  // The sent half's lengths, all of its columns first, and the received
  // half's, each down to the columns no station leaves out.
  const std::size_t least = t.columnCount - static_cast<std::size_t>(std::popcount(t.optionalColumns));
  uint8_t lengths[4];
  std::size_t count = 0;
  for (std::size_t words = t.columnCount; words + 1 > least && count < 4; --words)
    lengths[count++] = static_cast<uint8_t>(words + 1);
  const uint32_t receivedFits = ((2u << t.columnCount) - 1) & ~((1u << least) - 1);
  const std::size_t at = CabSentHalf(rest, n, lengths, count, receivedFits);
  if (at == 0) return false;
  // A transmitter column after the received half where it has a number of
  // words no station sends without it.
  const std::size_t end = (receivedFits >> (n - at - 1) & 1) != 0 ? n : n - 1;
  std::array<int8_t, 4> sentAt{}, rcvdAt{};
  if (!CabColumnWords(t, at - 1, sentAt) || !CabColumnWords(t, end - at - 1, rcvdAt)) return false;
  if (at == side && end - at == side) return false;  // the layout's own line already
  std::string& out = partedLine_;
  out.clear();
  auto add = [&out](std::string_view word) {
    if (!out.empty()) out += ' ';
    out.append(word);
  };
  for (std::size_t i = 0; i < 4; ++i) add(w[i]);
  auto addSide = [&](std::size_t from, const std::array<int8_t, 4>& columns) {
    add(rest(from));
    for (std::size_t i = 0; i < t.columnCount; ++i)
      add(columns[i] < 0 ? kCabNoValue : rest(from + 1 + static_cast<std::size_t>(columns[i])));
  };
  addSide(0, sentAt);
  addSide(at, rcvdAt);
  if (end != n) add(rest(n - 1));
  return true;
}

template <class LineWords>
void CabReader::StartFields(std::string_view line, const LineWords& words) {
  if (text_ == nullptr) {
    // The header is read whole before the first QSO line.
    contestHeld_ = contest_.size() < kLogRoom;
    dateAt_ = kLogAt + 1 + (contestHeld_ ? contest_.size() : 0);
    headAt_ = dateAt_ + 8;
    lineAt_ = headAt_ + kHeadRoom;
    textCapacity_ = lineAt_ + 4 * kLineSize;
    text_ = std::make_unique<char[]>(textCapacity_);
    textSize_ = lineAt_;
    text_[kLogAt] = 'Y';
    if (contestHeld_) std::memcpy(text_.get() + kLogAt + 1, contest_.data(), contest_.size());
  }
  if (textCapacity_ - lineAt_ < line.size()) GrowText(line.size());
  std::memcpy(text_.get() + lineAt_, line.data(), line.size());
  textSize_ = lineAt_ + line.size();
  words.Keep(lastWords_);
  // sentSide_ stands for the line before till this line's sent side is read.
  sentSide_.layout = nullptr;
  lineStart_ = line.data();
  entryCount_ = 0;
}

void CabReader::GrowText(std::size_t more) {
  const std::size_t grown = 2 * (textSize_ + more);
  auto bigger = std::make_unique<char[]>(grown);
  std::memcpy(bigger.get(), text_.get(), textSize_);
  text_ = std::move(bigger);
  textCapacity_ = grown;
}

void CabReader::AddPending(QsoRecord& q) {
  q.fields.SetOuterNames(kCabFieldNameBlock.text);
  const std::size_t base = q.fields.AppendText(std::string_view(text_.get(), textSize_));
  q.fields.AddTextEntries(entries_, entryCount_, base);
  // Only a list that held nothing before has exactly these names.
  if (q.fields.Size() == entryCount_) {
    // Most records have the names of the one before.
    const KnownOrder& k = orders_[lastOrder_];
    const bool asBefore = orderCount_ != 0 && k.count == entryCount_ &&
                          SameBytes(reinterpret_cast<const char*>(k.fields),
                                    reinterpret_cast<const char*>(entryFields_), entryCount_);
    q.fields.SetOrder(asBefore ? k.order : OrderOfPending());
  }
}

uint64_t CabReader::OrderOfPending() {
  const std::size_t n = entryCount_;
  auto same = [&](const KnownOrder& k) {
    return k.count == n && SameBytes(reinterpret_cast<const char*>(k.fields), reinterpret_cast<const char*>(entryFields_), n);
  };
  if (orderCount_ != 0 && same(orders_[lastOrder_])) return orders_[lastOrder_].order;
  for (std::size_t i = 0; i < orderCount_; ++i)
    if (same(orders_[i])) {
      lastOrder_ = i;
      return orders_[i].order;
    }
  // A sequence not among those kept: a new number, in place of the oldest.
  const std::size_t i = orderCount_ < kOrders ? orderCount_++ : nextOrder_;
  nextOrder_ = (i + 1) % kOrders;
  KnownOrder& k = orders_[i];
  static_assert(sizeof(CabField) == 1);
  std::memcpy(k.fields, entryFields_, n);
  k.count = n;
  k.order = FieldList::NewOrder();
  lastOrder_ = i;
  return k.order;
}

void CabReader::ReadSent(CabSent source, std::string_view v, QsoRecord& q, bool fillHeader) {
  auto fill = [&](auto& field) {
    if (fillHeader && Empty(field)) Store(field, v);
  };
  auto fillNumber = [&](uint8_t& field) {
    if (fillHeader && field == 0 && AllDigits(v) && LeadingNumber(v) <= 255) field = static_cast<uint8_t>(LeadingNumber(v));
  };
  switch (source) {
    case CabSent::kReport: TakeReport(v, q.rstSent, q); return;
    case CabSent::kSerial: TakeSerial(v, q.serialSent, q); return;
    case CabSent::kPower:
      // Digits are the watts; a word ("KW") is the column's text alone.
      if (!AllDigits(v)) return;
      if (const Reading<int32_t> watts = ReadWholeNumber(v, 0, 32767); watts.Valid()) q.txPower = static_cast<int16_t>(watts.value);
      else q.MarkInvalid(kValuePower);
      return;
    case CabSent::kSerialOrText: {
      // A serial, or a word, kept as written where the serial would not
      // say it the same ("045").
      const Reading<int32_t> serial = AllDigits(v) ? ReadSerial(v) : Reading<int32_t>::None();
      if (serial.Valid()) q.serialSent = serial.value;
      if (!serial.Valid() || v.front() == '0') Store(q.sentExchange, v);
      return;
    }
    case CabSent::kZone: fillNumber(header.zone); return;
    case CabSent::kSection:
    case CabSent::kSectionOrState:
      if (fillHeader && Empty(header.state)) fill(header.ownSection);
      return;
    case CabSent::kState:
      if (fillHeader && Empty(header.ownSection)) fill(header.state);
      return;
    case CabSent::kStateOrSerial:
      if (AllDigits(v)) TakeSerial(v, q.serialSent, q);
      else fill(header.state);
      return;
    case CabSent::kStateOrZone:
      if (AllDigits(v)) fillNumber(header.zone);
      else fill(header.state);
      return;
    case CabSent::kPrecedence:
      if (!fillHeader || header.ownPrecedence != 0) return;
      if (const Reading<char> p = ReadPrecedence(v); p.Valid()) header.ownPrecedence = static_cast<uint8_t>(p.value);
      return;
    case CabSent::kCheck: fillNumber(header.ownCheck); return;
    case CabSent::kName: fill(header.name); return;
    case CabSent::kGrid: fill(header.grid); return;
    case CabSent::kFdClass: {
      if (!fillHeader || header.ownPrecedence != 0) return;
      std::size_t digits = 0;
      while (digits < v.size() && v[digits] >= '0' && v[digits] <= '9') ++digits;
      if (const Reading<int32_t> count = ReadWholeNumber(v.substr(0, digits), 0, 255); count.Valid())
        header.ownPrecedence = static_cast<uint8_t>(count.value);
      if (digits < v.size()) header.ownCheck = static_cast<uint8_t>(v[digits]);
      return;
    }
    case CabSent::kNone: return;
  }
}

int CabReader::ReadQso(QsoRecord& q) {
  q.Clear();
  for (;;) {
    bool overlong = false;
    std::string_view text;
    if (ended_) {
      endOfInput = 1;
      return 0;
    }
    if (!NextQsoLine(text, overlong)) {
      if (!bad()) endOfInput = 1;
      return 0;
    }
    // Nearly every line starts "QSO:".
    const bool plainQso = text.size() >= 4 && std::memcmp(text.data(), "QSO:", 4) == 0;
    const std::size_t colon = plainQso ? 3 : text.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view tag = plainQso ? text.substr(0, 3) : Trim(text.substr(0, colon));
    const bool unscored = !plainQso && tag.size() == 5 && EqualsNoCase(tag, "X-QSO");
    if (!plainQso && !unscored && !EqualsNoCase(tag, "QSO")) {
      if (EqualsNoCase(tag, "END-OF-LOG")) {
        ended_ = true;
        endOfInput = 1;
        return 0;
      }
      // Another tag (read at Open, or in one pass not read: its header is
      // then not the log's), a comment.
      tagAfterQsos_ = tagAfterQsos_ || oneLook_;
      continue;
    }
    if (overlong) {
      problem.AtLine(lineNumber_, "a QSO line longer than " + std::to_string(kLineSize - 1) + " characters");
      return 0;
    }
    refusal_ = Refusal::kNone;
    if (!ParseQso(text.substr(colon + 1), unscored, q, false)) {
      problem.AtLine(lineNumber_, RefusalReason(refusedWords_));
      return 0;
    }
    ++qsoCount;
    return 1;
  }
}

int CabReader::WriteHeader(LogHeader) { return 0; }
int CabReader::WriteQso(const QsoRecord&) { return 0; }

}  // namespace tarvune
