#include "logfile/content_detect.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "logfile/format_types.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

// A TR listing's column heading follows its title line and two empty lines:
// the title may be as long as a listing line (511 characters), so the
// heading is looked for that far after the first line.
constexpr std::size_t kTrHeadingSpan = 511 + 6 + 40;
constexpr std::string_view kTrHeading = "Band    Date    Time  QSO#  Call";

bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The first bytes and where their text starts, with the fixed-place tests.
struct Probe {
  std::string_view bytes;
  std::size_t start;  // TextStart(bytes)

  unsigned At(std::size_t i) const { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0; }
  // A byte of the first line holding anything.
  unsigned Text(std::size_t column) const { return At(start + column); }
  std::string_view Rest() const { return bytes.substr(start < bytes.size() ? start : bytes.size()); }
  int16_t I16(std::size_t offset) const {
    return static_cast<int16_t>(At(offset) | (At(offset + 1) << 8));
  }
};

// ---- Signatures ------------------------------------------------------------

bool IsCabrillo(const Probe& p) { return StartsWithNoCase(p.Rest(), "START-OF-LOG"); }

// An ADIF file begins with a tag (a field name then ':' or '>'), or holds a
// tag only ADIF files hold among its first bytes (a header's end, its
// version, a record's call or end).
bool IsAdif(const Probe& p) {
  std::string_view rest = p.Rest();
  std::size_t i = 0;
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r' || rest[i] == '\n')) ++i;
  if (i + 2 < rest.size() && rest[i] == '<' && (IsLetter(static_cast<unsigned char>(rest[i + 1])) || rest[i + 1] == '_')) {
    std::size_t j = i + 2;
    while (j < rest.size() && (IsLetter(static_cast<unsigned char>(rest[j])) || IsDigit(static_cast<unsigned char>(rest[j])) ||
                               rest[j] == '_'))
      ++j;
    if (j < rest.size() && (rest[j] == ':' || rest[j] == '>')) return true;
  }
  // The tags, lower-cased, searched in a lower-cased copy of the bytes; no
  // '<' among the bytes (lower-casing keeps it as it is), no tag, and no copy.
  if (p.bytes.find('<') == std::string_view::npos) return false;
  std::array<char, kDetectSpan> lower;
  const std::size_t n = p.bytes.size() < lower.size() ? p.bytes.size() : lower.size();
  for (std::size_t k = 0; k < n; ++k) lower[k] = LowerAscii(p.bytes[k]);
  const std::string_view text(lower.data(), n);
  for (std::string_view tag : {"<eoh>", "<eor>", "<adif_ver:", "<programid:", "<call:", "<qso_date:"})
    if (text.find(tag) != std::string_view::npos) return true;
  return false;
}

// ADX: an XML document (its declaration, comments and blanks first) whose
// first element is ADX.
bool IsAdx(const Probe& p) {
  const std::string_view rest = p.Rest();
  std::size_t at = rest.find("<ADX");
  if (at == std::string_view::npos || at + 4 >= rest.size()) return false;
  const char after = rest[at + 4];
  if (after != '>' && after != ' ' && after != '\t' && after != '\r' && after != '\n') return false;
  // Only the declaration, comments and blanks before it.
  std::string_view before = rest.substr(0, at);
  for (;;) {
    std::size_t i = 0;
    while (i < before.size() && (before[i] == ' ' || before[i] == '\t' || before[i] == '\r' || before[i] == '\n')) ++i;
    before.remove_prefix(i);
    if (before.empty()) return true;
    const std::string_view close = before.starts_with("<?") ? "?>" : before.starts_with("<!--") ? "-->" : "";
    if (close.empty()) return false;
    const std::size_t end = before.find(close);
    if (end == std::string_view::npos) return false;
    before.remove_prefix(end + close.size());
  }
}

// A JSON log: an object whose first key is HEADER or RECORDS.
bool IsJsonLog(const Probe& p) {
  const std::string_view rest = p.Rest();
  std::size_t i = 0;
  auto blanks = [&] {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == '\r' || rest[i] == '\n')) ++i;
  };
  blanks();
  if (i >= rest.size() || rest[i] != '{') return false;
  ++i;
  blanks();
  const std::string_view key = rest.substr(i);
  return key.starts_with("\"HEADER\"") || key.starts_with("\"RECORDS\"");
}

// A table of ADIF fields: a first line of two or more field names (letters,
// digits and '_'; in CSV perhaps in double quotes) parted by the separator,
// CALL or QSO_DATE among them.
bool IsFieldTable(const Probe& p, char separator) {
  std::string_view line = p.Rest();
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  std::size_t names = 0;
  bool known = false;
  while (true) {
    const std::size_t end = line.find(separator);
    std::string_view name = line.substr(0, end);
    if (separator == ',' && name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty() || IsDigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
      if (!IsLetter(static_cast<unsigned char>(c)) && !IsDigit(static_cast<unsigned char>(c)) && c != '_') return false;
    ++names;
    known = known || EqualsNoCase(name, "CALL") || EqualsNoCase(name, "QSO_DATE");
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
  return names >= 2 && known;
}
bool IsCsv(const Probe& p) { return IsFieldTable(p, ','); }
bool IsTsv(const Probe& p) { return IsFieldTable(p, '\t'); }

bool HasVersionText(const Probe& p, std::string_view version) {
  return p.bytes.size() >= 37 && p.bytes.substr(32, 5) == version;
}
bool IsCt9(const Probe& p) { return HasVersionText(p, "CT 9."); }
bool IsCt8(const Probe& p) { return HasVersionText(p, "CT 8."); }

// The heading, searched as text: up to the first NUL of the span after the
// first line's start.
bool IsTr(const Probe& p) {
  std::string_view span = p.Rest().substr(0, kTrHeadingSpan);
  span = span.substr(0, span.find('\0'));
  return span.find(kTrHeading) != std::string_view::npos;
}

// ---- Layouts ---------------------------------------------------------------

bool IsCtEarly(const Probe& p) { return p.bytes.size() >= 187 && p.bytes.substr(184, 3) == "UTC"; }

// The NA logs: the version in the first byte, the contest code (older
// logs) or the category code (version 9 logs) a small number. A text's two
// bytes there make a number in the thousands.
bool IsNa(const Probe& p) {
  const unsigned first = p.At(0);
  const int16_t code = p.I16(158);
  return p.bytes.size() >= 160 && first >= 80 && first <= 89 && code >= 0 && code < 16;
}
bool IsNa9(const Probe& p) {
  const unsigned first = p.At(0);
  const int16_t code = p.I16(160);
  return p.bytes.size() >= 162 && first >= 90 && first <= 99 && code >= 0 && code < 13;
}

// The first line: a WRTC date's '/' in column 22 and time's ':' in 34; a
// spot's frequency digit, its date's '-' in 25 and 'Z' after the time in 39;
// a DXI record's tag 'O' and the frequency after a blank; an ARRL line's band
// word (it begins with a digit, or is a special band) and its date's '/' in
// column 8, 9 or 10.
bool IsWrtc(const Probe& p) { return p.Text(22) == '/' && p.Text(34) == ':'; }
bool IsDxClus(const Probe& p) { return IsDigit(p.Text(0)) && p.Text(25) == '-' && p.Text(39) == 'Z'; }
bool IsDxi(const Probe& p) {
  if (p.Text(0) != 'O' || p.Text(1) != ' ') return false;
  std::size_t column = 1;
  while (p.Text(column) == ' ') ++column;
  return IsDigit(p.Text(column));
}
bool ArrlDate(const Probe& p) { return p.Text(8) == '/' || p.Text(9) == '/' || p.Text(10) == '/'; }
bool IsArrl(const Probe& p) {
  if (!ArrlDate(p)) return false;
  const std::string_view rest = p.Rest();
  if (IsDigit(p.Text(0))) return true;
  for (std::string_view band : {"SAT ", "PKT ", "NOV ", "LHT "})
    if (rest.starts_with(band)) return true;
  return false;
}

struct Shape {
  int type;
  bool (*fits)(const Probe&);
};

// ADX, JSON and the tables before ADIF: a value of theirs may hold text
// that ADIF's search for its tags would find.
constexpr std::array<Shape, 9> kSignatures{{
    {kTypeCabrillo, &IsCabrillo},
    {kTypeAdx, &IsAdx},
    {kTypeJson, &IsJsonLog},
    {kTypeCsv, &IsCsv},
    {kTypeTsv, &IsTsv},
    {kTypeAdif, &IsAdif},
    {kTypeCt9, &IsCt9},
    {kTypeCt8, &IsCt8},
    {kTypeTr, &IsTr},
}};

constexpr std::array<Shape, 7> kLayouts{{
    {kTypeCt, &IsCtEarly},
    {kTypeNa, &IsNa},
    {kTypeNa9, &IsNa9},
    {kTypeWrtc, &IsWrtc},
    {kTypeDxClus, &IsDxClus},
    {kTypeDxi, &IsDxi},
    {kTypeArrl, &IsArrl},
}};

// The type the extension's own rule gives, as names were always read: a
// ".bin" file is a CT 9 or CT 8 log by its version text and else an earlier
// CT log; ".dat", ".qdf" and ".log" look at fixed places.
int ExtensionType(const Probe& p, std::string_view ext) {
  if (EqualsNoCase(ext, "bin")) {
    if (IsCt9(p)) return kTypeCt9;
    if (IsCt8(p)) return kTypeCt8;
    return kTypeCt;
  }
  if (EqualsNoCase(ext, "dat")) {
    if (IsTr(p)) return kTypeTr;
    if (IsDxClus(p)) return kTypeDxClus;
    if (p.Text(0) == 'O') return kTypeDxi;
    return kTypeNone;
  }
  if (EqualsNoCase(ext, "qdf")) {
    const unsigned first = p.At(0);
    if (p.bytes.empty()) return kTypeNone;
    if (first >= 90 && first <= 99) return kTypeNa9;
    if (first >= 80 && first <= 89) return kTypeNa;
    return kTypeNone;
  }
  if (EqualsNoCase(ext, "log")) {
    // A Cabrillo log under the name sponsors often give it.
    if (IsCabrillo(p)) return kTypeCabrillo;
    if (IsWrtc(p)) return kTypeWrtc;
    if (ArrlDate(p)) return kTypeArrl;
    return kTypeNone;
  }
  return InputTypeOfExtension(ext);
}

}  // namespace

std::size_t TextStart(std::string_view bytes) {
  std::size_t i = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  std::size_t lineStart = i;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\n') {
      lineStart = ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else {
      break;
    }
  }
  return lineStart;
}

int InputTypeOfExtension(std::string_view ext) {
  if (EqualsNoCase(ext, "bin")) return kTypeCt;
  if (EqualsNoCase(ext, "adi") || EqualsNoCase(ext, "adif")) return kTypeAdif;
  if (EqualsNoCase(ext, "cab") || EqualsNoCase(ext, "cabrillo")) return kTypeCabrillo;
  if (EqualsNoCase(ext, "cbr")) return kTypeCabrillo3;
  if (EqualsNoCase(ext, "adx")) return kTypeAdx;
  if (EqualsNoCase(ext, "csv")) return kTypeCsv;
  if (EqualsNoCase(ext, "tsv")) return kTypeTsv;
  if (EqualsNoCase(ext, "json")) return kTypeJson;
  return kTypeNone;
}

int OutputTypeOfExtension(std::string_view ext) {
  struct Row {
    std::string_view extension;
    int type;
  };
  static constexpr std::array<Row, 14> kOutputTypes{{
      {"bin", kTypeCt8}, {"dbf", kTypeDbase}, {"dat", kTypeTr}, {"sdf", kTypeSdf}, {"log", kTypeArrl},
      {"adi", kTypeAdif}, {"adif", kTypeAdif}, {"cab", kTypeCabrillo}, {"cbr", kTypeCabrillo3},
      {"cabrillo", kTypeCabrillo3}, {"adx", kTypeAdx}, {"csv", kTypeCsv}, {"tsv", kTypeTsv}, {"json", kTypeJson},
  }};
  for (const Row& row : kOutputTypes)
    if (EqualsNoCase(ext, row.extension)) return row.type;
  return kTypeNone;
}

int DetectInputType(std::string_view bytes, std::string_view ext) {
  if (bytes.size() > kDetectSpan) bytes = bytes.substr(0, kDetectSpan);
  if (bytes.empty()) return InputTypeOfExtension(ext);
  const Probe p{bytes, TextStart(bytes)};
  const int named = ext.empty() ? kTypeNone : ExtensionType(p, ext);
  // A signature decides (a Cabrillo log named for 3.0 keeps that name's
  // type); else the name; else a layout. So a log that fails its own
  // format's test is refused by its own reader, which says what it found.
  for (const Shape& s : kSignatures)
    if (s.fits(p)) return s.type == kTypeCabrillo && named == kTypeCabrillo3 ? named : s.type;
  if (named != kTypeNone) return named;
  for (const Shape& s : kLayouts)
    if (s.fits(p)) return s.type;
  return kTypeNone;
}

}  // namespace tarvune
