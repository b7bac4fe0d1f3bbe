#include "contest/wpx_prefix.h"

#include <array>

#include "logfile/text.h"

namespace tarvune {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

constexpr std::array<std::string_view, 11> kPortableWords{"P", "M", "MM", "AM", "QRP", "QRPP", "A", "E", "J", "B", "LH"};

// A part holds a call when it has a letter and a digit and a letter after
// that digit (the "N8BJQ" of "N8BJQ/W1"); "W1", "KH6", "PA", "4" hold none.
bool HoldsCall(std::string_view part) {
  // A call may begin with a digit (4X1AB, 2E0XYZ): the letters are looked
  // for from its second character.
  std::size_t i = part.empty() ? 0 : 1;
  bool letter = !part.empty() && IsLetter(part[0]);
  for (; i < part.size() && !IsDigit(part[i]); ++i)
    if (IsLetter(part[i])) letter = true;
  if (!letter) return false;
  while (i < part.size() && IsDigit(part[i])) ++i;
  return i < part.size();
}

// The prefix of one part: its first character, the letters after it and
// the digits after those; a part with no digit there gets a 0 after its
// first two characters (or its only one).
WpxPrefix PartPrefix(std::string_view part) {
  WpxPrefix p;
  std::size_t i = part.empty() ? 0 : 1;
  while (i < part.size() && !IsDigit(part[i])) ++i;
  std::size_t end = i;
  while (end < part.size() && IsDigit(part[end])) ++end;
  std::size_t n = end;
  bool addZero = false;
  if (i >= part.size()) {  // no digit after the first character
    n = part.size() < 2 ? part.size() : 2;
    addZero = true;
  }
  if (n > sizeof p.text - 2) n = sizeof p.text - 2;
  for (std::size_t k = 0; k < n; ++k) p.text[k] = part[k];
  p.size = static_cast<uint8_t>(n);
  if (addZero && n != 0) p.text[p.size++] = '0';
  return p;
}

}  // namespace

bool IsPortableWord(std::string_view part) {
  for (std::string_view w : kPortableWords)
    if (EqualsNoCase(part, w)) return true;
  return false;
}

CallParts SplitCall(std::string_view text) {
  CallParts c;
  std::array<std::string_view, 4> parts;
  std::size_t count = 0;
  for (std::size_t from = 0; from <= text.size() && count < parts.size();) {
    std::size_t slash = text.find('/', from);
    if (slash == std::string_view::npos) slash = text.size();
    const std::string_view part = text.substr(from, slash - from);
    from = slash + 1;
    if (part == "MM" || part == "AM") c.maritime = true;
    if (!part.empty() && !IsPortableWord(part)) parts[count++] = part;
  }
  if (count == 0) return c;
  // Of two calls, the longer is the call and the shorter the designator.
  std::size_t base = count;
  for (std::size_t i = 0; i < count; ++i)
    if (HoldsCall(parts[i]) && (base == count || parts[i].size() > parts[base].size())) base = i;
  if (base == count) {
    base = 0;
    for (std::size_t i = 1; i < count; ++i)
      if (parts[i].size() > parts[base].size()) base = i;
  }
  c.base = parts[base];
  for (std::size_t i = 0; i < count; ++i) {
    if (i == base) continue;
    bool digits = true;
    for (char ch : parts[i]) digits = digits && IsDigit(ch);
    if (digits) {
      if (c.number.empty()) c.number = parts[i];
    } else if (c.designator.empty()) {
      c.designator = parts[i];
    }
  }
  return c;
}

WpxPrefix WpxPrefixOf(std::string_view call) {
  char upper[32];
  std::size_t n = call.size() < sizeof upper ? call.size() : sizeof upper;
  for (std::size_t i = 0; i < n; ++i) upper[i] = UpperAscii(call[i]);
  const CallParts parts = SplitCall(std::string_view(upper, n));
  if (parts.base.empty()) return {};
  if (!parts.designator.empty()) return PartPrefix(parts.designator);
  WpxPrefix p = PartPrefix(parts.base);
  if (parts.number.empty()) return p;
  // The digits at the prefix's end give way to the new number.
  std::size_t keep = p.size;
  while (keep > 1 && IsDigit(p.text[keep - 1])) --keep;
  p.size = static_cast<uint8_t>(keep);
  for (char c : parts.number)
    if (p.size < sizeof p.text) p.text[p.size++] = c;
  return p;
}

}  // namespace tarvune
