/*
 * Picks records, cuts down their fields and orders them by field values. Each of the three classes
 * first parses its option text, giving back an empty string or the message to print, and then
 * works record by record with what it stored. A field is looked up in the record first and derived
 * only when missing there. Filter and sort key both compare decimal numbers by value, other text
 * without regard to case, and times padded to six digits. The scratch members are rewritten even
 * in const calls, so one object serves one caller at a time.
 */
#include "logfile/record_filter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "logfile/read_problem.h"
#include "logfile/text.h"

namespace tarvune {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameCharacter(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsFieldName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!IsNameCharacter(c)) return false;
  return true;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A value without the double quotes around it, when it stands in them.
std::string_view Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The pieces of text between commas that stand outside double quotes.
std::vector<std::string_view> ListItems(std::string_view text) {
  std::vector<std::string_view> items;
  bool quoted = false;
  std::size_t start = 0;
  // Runs one step past the end so that the last piece is closed like the others. An empty text
  // gives one empty item, and "a,,b" has one in the middle; the callers refuse these.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i == text.size() || (text[i] == ',' && !quoted)) {
      items.push_back(Trimmed(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  return items;
}

// The words of text parted at blanks outside double quotes.
std::vector<std::string_view> WordsOf(std::string_view text) {
  std::vector<std::string_view> words;
  bool quoted = false;
  std::size_t start = std::string_view::npos;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    if (!end && text[i] == '"') quoted = !quoted;
    const bool blank = end || (!quoted && IsBlank(text[i]));
    if (blank && start != std::string_view::npos) {
      words.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (!blank && start == std::string_view::npos) {
      start = i;
    }
  }
  return words;
}

bool IsOperatorCharacter(char c) { return c == '=' || c == '!' || c == '<' || c == '>' || c == '~'; }

// A value may hold blanks ("qth=New York"), but a later word of it that
// starts a comparison of its own ("band=20m mode=CW", "band=20m or
// mode=CW") is a condition the user meant to join: "" when there is none,
// else the message naming the word that is wrong (the joining word given
// instead of "and", else the comparison that lacks it).
std::string MissingAnd(std::string_view condition, std::string_view value) {
  const std::vector<std::string_view> words = WordsOf(value);
  // The first word belongs to the value, so the search starts at the second. A word that opens
  // with a double quote has no leading name and is passed over, which lets a quoted word hold text
  // such as "a=b".
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string_view w = words[k];
    std::size_t j = 0;
    while (j < w.size() && IsNameCharacter(w[j])) ++j;
    if (j == 0) continue;
    const bool comparison = j < w.size() ? IsOperatorCharacter(w[j])
                                         : k + 1 < words.size() && IsOperatorCharacter(words[k + 1][0]);
    if (!comparison) continue;
    // Needs a word between the value and the comparison: in "20m or mode=CW" k is 2 and the word
    // before is "or"; in "20m mode=CW" k is 1 and the word before is the value itself.
    if (k >= 2) {
      const std::string_view joining = words[k - 1];
      for (const std::string_view other : {"or", "&&", "||", "&", "|", ",", ";"}) {
        if (EqualsNoCase(joining, other))
          return "--where: " + Quoted(condition) + " has " + Quoted(joining) + " where \"and\" joins conditions";
      }
    }
    return "--where: " + Quoted(condition) + " has no \"and\" before " + Quoted(w);
  }
  return {};
}

bool IsTimeField(std::string_view name) {
  return name.size() >= 7 && (EqualsNoCase(name, "TIME_ON") || EqualsNoCase(name, "TIME_OFF"));
}

// A time of day given in hours and minutes as the six digits of its value
// with seconds; any other text as it is.
std::string_view TimeValue(std::string_view text, std::array<char, 6>& room) {
  // 0930 becomes 093000. The result then points into room, which has to outlive it.
  if (text.size() != 4 || !IsDigit(text[0]) || !IsDigit(text[1]) || !IsDigit(text[2]) || !IsDigit(text[3])) return text;
  std::memcpy(room.data(), text.data(), 4);
  room[4] = room[5] = '0';
  return std::string_view(room.data(), room.size());
}

// A decimal number's parts: the whole digits without leading zeros, the
// fraction's without trailing zeros.
struct DecimalParts {
  bool negative = false;
  std::string_view whole, fraction;
};
DecimalParts PartsOf(std::string_view text) {
  DecimalParts d;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    d.negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  d.whole = text.substr(0, point);
  if (point != std::string_view::npos) d.fraction = text.substr(point + 1);
  while (!d.whole.empty() && d.whole.front() == '0') d.whole.remove_prefix(1);
  while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.remove_suffix(1);
  if (d.whole.empty() && d.fraction.empty()) d.negative = false;  // -0 is 0
  return d;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Two decimal numbers compared exactly, whatever their length.
int CompareDecimal(std::string_view a, std::string_view b) {
  const DecimalParts x = PartsOf(a), y = PartsOf(b);
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  int magnitude = 0;
  // With leading zeros gone the longer whole part is the larger number, and at equal length the
  // order of the digits as text is their order as numbers.
  if (x.whole.size() != y.whole.size()) {
    magnitude = x.whole.size() < y.whole.size() ? -1 : 1;
  } else if (const int w = x.whole.compare(y.whole); w != 0) {
    magnitude = Sign(w);
  } else {
    const std::size_t n = x.fraction.size() > y.fraction.size() ? x.fraction.size() : y.fraction.size();
    // The shorter fraction is read as if padded with zeros: 14.025 against 14.03 differs at the
    // second place, 2 below 3, and gives -1; with both negative the return turns that into 1.
    for (std::size_t i = 0; i < n && magnitude == 0; ++i) {
      const char c = i < x.fraction.size() ? x.fraction[i] : '0';
      const char d = i < y.fraction.size() ? y.fraction[i] : '0';
      if (c != d) magnitude = c < d ? -1 : 1;
    }
  }
  return x.negative ? -magnitude : magnitude;
}

// Text compared without regard to ASCII case, byte by byte.
int CompareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(UpperAscii(a[i]));
    const unsigned char d = static_cast<unsigned char>(UpperAscii(b[i]));
    if (c != d) return c < d ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Parses a comma-separated list of field names for an option; "" or the
// message.
std::string ReadNames(std::string_view option, std::string_view list, std::vector<std::string>& names) {
  if (Trimmed(list).empty()) return std::string(option) + ": no field named";
  for (const std::string_view item : ListItems(list)) {
    if (item.empty()) return std::string(option) + ": " + Quoted(list) + " has an empty name";
    if (!IsFieldName(item)) return std::string(option) + ": " + Quoted(item) + " is no field name";
    bool known = false;
    // A name given twice is kept once, in its first place and spelling: "CALL,band,call" leaves
    // CALL and band.
    for (const std::string& n : names) known = known || EqualsNoCase(n, item);
    if (!known) names.emplace_back(item);
  }
  return {};
}

}  // namespace

std::optional<std::string_view> FieldTextOf(const QsoRecord& q, std::string_view name, const FieldDerivation* derive,
                                            std::string& scratch) {
  // The record's own field wins even when its text is empty. A derived text lives in scratch, so
  // the view is good only until scratch is next written; nullopt means there is no value at all,
  // which Meets and Append treat differently from an empty one.
  if (const std::size_t i = q.fields.Find(name); i != FieldList::npos) return q.fields.ValueAt(i);
  if (derive != nullptr && derive->Derive(q, name, scratch)) return std::string_view(scratch);
  return std::nullopt;
}

bool IsDecimalNumber(std::string_view text) {
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : text) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  // At least one digit is needed, so ".5" and "5." are numbers while "+" and "." are not; an
  // exponent makes the whole a text.
  return digit;
}

int CompareFieldValues(std::string_view name, std::string_view a, std::string_view b) {
  std::array<char, 6> roomA, roomB;
  if (IsTimeField(name)) {
    a = TimeValue(a, roomA);
    b = TimeValue(b, roomB);
  }
  // By value only when both sides are numbers: 9 comes before 10, but "9m" comes after "10m" as
  // text. Times were padded above, so 0930 equals 093000 here, where the bare numbers would
  // differ.
  if (IsDecimalNumber(a) && IsDecimalNumber(b)) return CompareDecimal(a, b);
  return CompareNoCase(a, b);
}

bool SameFieldValue(std::string_view name, std::string_view a, std::string_view b) {
  return SameBytes(a, b) || CompareFieldValues(name, a, b) == 0;
}

// ---------------------------------------------------------------- --where

std::string RecordFilter::Parse(std::string_view expression) {
  // The words of the expression, parted at blanks outside double quotes;
  // a word "and" (any case) parts the conditions.
  if (std::count(expression.begin(), expression.end(), '"') % 2 != 0)
    return "--where: " + Quoted(expression) + " has a double quote that is not closed";
  const std::vector<std::string_view> words = WordsOf(expression);
  if (words.empty()) return "--where: " + Quoted(expression) + " holds no condition";
  auto isAnd = [](std::string_view w) { return EqualsNoCase(w, "and"); };
  std::size_t first = 0;
  // The step past the last word closes the last condition. In "band=20m and mode=CW" the word at 1
  // closes the stretch from byte 0 up to 8, and the end closes the one from 13 up to 20. An "and"
  // within double quotes is part of a longer word and parts nothing.
  for (std::size_t i = 0; i <= words.size(); ++i) {
    if (i < words.size() && !isAnd(words[i])) continue;
    if (i == first) return "--where: " + Quoted(expression) + " has \"and\" without a condition on each side";
    // Cut from the expression as one stretch, so the blanks between the words of a value stay as
    // typed. This works because the words are views into expression, not copies.
    const std::size_t from = static_cast<std::size_t>(words[first].data() - expression.data());
    const std::size_t to = static_cast<std::size_t>(words[i - 1].data() - expression.data()) + words[i - 1].size();
    const std::string why = ParseCondition(expression.substr(from, to - from));
    if (!why.empty()) return why;
    first = i + 1;
    if (i + 1 == words.size()) return "--where: " + Quoted(expression) + " has \"and\" without a condition on each side";
  }
  return {};
}

std::string RecordFilter::ParseCondition(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsNameCharacter(text[i])) ++i;
  const std::string_view name = text.substr(0, i);
  if (name.empty()) return "--where: " + Quoted(text) + " has no field name";
  while (i < text.size() && IsBlank(text[i])) ++i;
  // The whole run of operator characters is taken, so "=<" is refused as unknown instead of being
  // read as "=" with an odd value. strchr also finds the NUL that ends its list, hence the extra
  // test for a NUL byte.
  const std::size_t opStart = i;
  while (i < text.size() && std::strchr("=!<>~", text[i]) != nullptr && text[i] != '\0') ++i;
  const std::string_view op = text.substr(opStart, i - opStart);
  if (op.empty()) return "--where: " + Quoted(text) + " has no operator (=, !=, <, <=, >, >=, ~)";
  static constexpr std::array<std::pair<std::string_view, Op>, 7> kOps{{
      {"=", Op::kEqual}, {"!=", Op::kNotEqual}, {"<", Op::kLess}, {"<=", Op::kLessEqual},
      {">", Op::kGreater}, {">=", Op::kGreaterEqual}, {"~", Op::kMatches},
  }};
  Condition c;
  c.name = name;
  bool known = false;
  for (const auto& [word, code] : kOps) {
    if (word == op) {
      c.op = code;
      known = true;
    }
  }
  if (!known) return "--where: unknown operator in " + Quoted(text);
  const std::string_view value = Trimmed(text.substr(i));
  if (value.empty()) return "--where: " + Quoted(text) + " has no value";
  if (const std::string why = MissingAnd(text, value); !why.empty()) return why;
  // Only these two take a list; for the others a comma is part of the one value. Either way values
  // ends up with at least one entry, on which values[0] here and in Meets relies.
  if (c.op == Op::kEqual || c.op == Op::kNotEqual) {
    for (const std::string_view item : ListItems(value)) {
      // Tested before the quotes come off, so a bare pair of double quotes is accepted and asks
      // for an empty text.
      if (item.empty()) return "--where: " + Quoted(text) + " has an empty value in its list";
      c.values.emplace_back(Unquoted(item));
    }
  } else {
    c.values.emplace_back(Unquoted(value));
  }
  if (c.op == Op::kMatches) {
    // The pattern is compiled once, here; the library reports a bad one
    // only by throwing.
    try {
      c.pattern = std::make_shared<const std::regex>(c.values[0], std::regex::ECMAScript | std::regex::icase);
    } catch (const std::regex_error&) {
      return "--where: bad regular expression in " + Quoted(text);
    }
  }
  conditions_.push_back(std::move(c));
  return {};
}

bool RecordFilter::Meets(const Condition& c, std::optional<std::string_view> text) const {
  // A record without the field meets only !=; an order or a pattern on a missing value fails,
  // while a field with empty text goes on to the comparisons.
  if (!text) return c.op == Op::kNotEqual;
  switch (c.op) {
    case Op::kEqual:
    case Op::kNotEqual: {
      bool any = false;
      for (const std::string& v : c.values) any = any || SameFieldValue(c.name, *text, v);
      // For = one match in the list is enough, and != wants none: with 40m against "20m,40m" any
      // is true, so = passes and != fails.
      return any == (c.op == Op::kEqual);
    }
    case Op::kLess: return CompareFieldValues(c.name, *text, c.values[0]) < 0;
    case Op::kLessEqual: return CompareFieldValues(c.name, *text, c.values[0]) <= 0;
    case Op::kGreater: return CompareFieldValues(c.name, *text, c.values[0]) > 0;
    case Op::kGreaterEqual: return CompareFieldValues(c.name, *text, c.values[0]) >= 0;
    case Op::kMatches:
      // A pattern too complex for the library's matcher (it throws) matches
      // nothing.
      try {
        return std::regex_search(text->begin(), text->end(), *c.pattern);
      } catch (const std::regex_error&) {
        return false;
      }
  }
  return false;
}

bool RecordFilter::Matches(const QsoRecord& q, const FieldDerivation* derive) const {
  // With no condition parsed each record passes. Meets is done with its view before the next turn
  // writes scratch_ again.
  for (const Condition& c : conditions_)
    if (!Meets(c, FieldTextOf(q, c.name, derive, scratch_))) return false;
  return true;
}

// ---------------------------------------------------------------- --fields

std::string FieldSelection::Parse(std::string_view list) { return ReadNames("--fields", list, names_); }

// Changes fields alone; the typed values stay as they were. The kept fields come out in the order
// of the option's names, not the record's, and with no names parsed the record would lose them
// all.
void FieldSelection::Apply(QsoRecord& q, const FieldDerivation* derive) {
  kept_.Clear();
  bool asRead = true;
  for (const std::string& name : names_) {
    bool found = false;
    for (std::size_t i = q.fields.Find(name); i != FieldList::npos; i = q.fields.Find(name, i + 1)) {
      const FieldList::Field f = q.fields.At(i);
      kept_.Add(f.name, f.value, f.type);
      found = true;
    }
    if (found) continue;
    // A name that is derived or absent can come and go between records of one source order, so
    // such a list is given no shared order.
    asRead = false;
    if (derive != nullptr && derive->Derive(q, name, scratch_)) {
      lowerName_.assign(name);
      for (char& c : lowerName_) c = LowerAscii(c);
      kept_.Add(lowerName_, scratch_);
    }
  }
  // Records of one order of names keep one order of kept names.
  if (asRead && q.fields.Order() != 0) {
    // While the source order lasts, the same kept order is handed out, so code that compares
    // orders can tell that the names repeat. A change of source takes a new one.
    if (q.fields.Order() != sourceOrder_) {
      sourceOrder_ = q.fields.Order();
      keptOrder_ = FieldList::NewOrder();
    }
    kept_.SetOrder(keptOrder_);
  }
  // Hands over the new list and leaves the old one in kept_, which the next call clears before
  // use.
  std::swap(q.fields, kept_);
}

// ---------------------------------------------------------------- --sort

namespace {

// A part of a sort key: its kind, the length of its text (four bytes, low
// byte first) and the text as compared.
enum PartKind : char { kPartMissing = 0, kPartText = 1, kPartNumber = 2 };
constexpr std::size_t kPartHead = 5;

void AppendPart(std::string& key, PartKind kind, std::string_view text) {
  const std::size_t n = text.size();
  // A length of 300 is written as 44, 1, 0, 0. It is stored because a text may hold any byte,
  // which leaves none free as a separator.
  const char head[kPartHead] = {kind, static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                                static_cast<char>((n >> 16) & 0xff), static_cast<char>((n >> 24) & 0xff)};
  key.append(head, kPartHead);
  key.append(text);
}

struct Part {
  PartKind kind;
  std::string_view text;
  std::string_view whole;  // head and text
};
// The part at the start of key, which it then leaves.
Part NextPart(std::string_view& key) {
  // Too short for a head: the key is emptied, so that a loop over it ends, and a missing part
  // comes back. Compare relies on this when one key runs out first.
  if (key.size() < kPartHead) {
    key = {};
    return Part{kPartMissing, {}, {}};
  }
  const auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(key[i])); };
  std::size_t n = byte(1) | byte(2) << 8 | byte(3) << 16 | byte(4) << 24;
  // A length beyond the key is cut to what is left, since remove_prefix past the end is undefined.
  if (n > key.size() - kPartHead) n = key.size() - kPartHead;
  const Part p{static_cast<PartKind>(key[0]), key.substr(kPartHead, n), key.substr(0, kPartHead + n)};
  key.remove_prefix(kPartHead + n);
  return p;
}

}  // namespace

std::string SortKey::Parse(std::string_view list) { return ReadNames("--sort", list, names_); }

void SortKey::Append(const QsoRecord& q, const FieldDerivation* derive, std::string& key) const {
  // One part for each name, missing ones included, so keys made from one list line up part by
  // part.
  for (const std::string& name : names_) {
    const std::optional<std::string_view> text = FieldTextOf(q, name, derive, scratch_);
    if (!text) {
      AppendPart(key, kPartMissing, {});
      continue;
    }
    std::array<char, 6> room;
    const std::string_view value = IsTimeField(name) ? TimeValue(*text, room) : *text;
    if (IsDecimalNumber(value)) {
      AppendPart(key, kPartNumber, value);
      continue;
    }
    const std::size_t at = key.size();
    AppendPart(key, kPartText, value);
    // Starts behind the head: a length byte of 97 is the code of 'a' and would be turned into 65.
    // Folding here lets Compare work on plain bytes.
    for (std::size_t i = at + kPartHead; i < key.size(); ++i) key[i] = UpperAscii(key[i]);
  }
}

int SortKey::Compare(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    const Part x = NextPart(a), y = NextPart(b);
    // A missing value sorts before a present one; two missing ones tie and the next name decides.
    if ((x.kind == kPartMissing) != (y.kind == kPartMissing)) return x.kind == kPartMissing ? -1 : 1;
    if (x.kind == kPartMissing) continue;
    const int c = x.kind == kPartNumber && y.kind == kPartNumber ? CompareDecimal(x.text, y.text)
                                                                 : Sign(x.text.compare(y.text));
    if (c != 0) return c;
  }
  return 0;
}

void SortKey::Compose(std::span<const std::string_view> keys, std::string& out) {
  if (keys.empty()) return;
  std::vector<std::string_view> rest(keys.begin(), keys.end());
  // Runs for the parts of the first key, so the keys have to come from one list of names. out is
  // appended to and must not be the string the keys point into.
  while (!rest[0].empty()) {
    Part chosen = NextPart(rest[0]);
    for (std::size_t k = 1; k < rest.size(); ++k) {
      // Taken from each key even when the choice is already made, or the keys would get out of
      // step. Keys of (missing, CW) and (20M, PH) give (20M, CW).
      const Part p = NextPart(rest[k]);
      if (chosen.kind == kPartMissing && p.kind != kPartMissing) chosen = p;
    }
    out.append(chosen.whole);
  }
}

}  // namespace tarvune
