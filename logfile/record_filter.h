// Choosing and ordering records by their fields: the --where expression,
// the --fields list and the --sort key of a conversion or a merge, and the
// comparison of two values of a field that they and the merge's dedupe
// share.
//
// Each reads a record's field by its ADIF name (letter case ignored): the
// field's text as read, or, where the record holds no field of the name
// (a record of the older formats holds none), the text an ADIF writer
// derives from the record's typed values. That derivation needs the ADIF
// tables, which lie above this layer: the driver gives it as a
// FieldDerivation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
// g++ 12 reports -Wmaybe-uninitialized inside the std::function objects of
// libstdc++'s regular expressions when built with the sanitizers (a false
// report of the library's own code).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#else
#include <regex>
#endif
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/field_list.h"
#include "logfile/qso_record.h"

namespace tarvune {

class FieldDerivation {
 public:
  virtual ~FieldDerivation() = default;
  // Sets text to the ADIF text of the field named so that the record's
  // typed values give (the call, the date and time, the band...); false
  // when they give none (no such value, or one marked invalid).
  virtual bool Derive(const QsoRecord& q, std::string_view name, std::string& text) const = 0;
};

// The record's field of the name: its text as read, else the derived text
// (derive may be nullptr: none), which is kept in scratch; nullopt when the
// record has neither.
std::optional<std::string_view> FieldTextOf(const QsoRecord& q, std::string_view name, const FieldDerivation* derive,
                                            std::string& scratch);

// A decimal number: an optional sign, digits with at most one point, at
// least one digit ("14.025", "-3", "20240101", ".5").
bool IsDecimalNumber(std::string_view text);

// How two values of the field named so compare (< 0, 0, > 0): a time of
// day (TIME_ON, TIME_OFF) by its value, "1200" as "120000"; numerically
// where both are decimal numbers ("14.0250" equals "14.025", "7" is below
// "14"); else as text without regard to ASCII case.
int CompareFieldValues(std::string_view name, std::string_view a, std::string_view b);
// CompareFieldValues(...) == 0, with the texts equal as bytes (most values
// compared) known at once.
bool SameFieldValue(std::string_view name, std::string_view a, std::string_view b);

// The --where expression: comparisons of fields joined by "and".
//   band=20m   mode=CW,SSB (any of)   qso_date>=20240101   call~^DL
//   name!=Bob   freq<14.1   <=  >  >=
// Names in any letter case; values compared as CompareFieldValues does; "~"
// takes an ECMAScript regular expression, searched in the field's text
// without regard to case. A value may stand in double quotes (to hold
// blanks at its ends, a comma, or the word "and"). A record without the
// field fails every comparison but "!=".
class RecordFilter {
 public:
  // Adds the expression's conditions to those given before (each --where
  // adds to the others); "" when it is good, else the message that names
  // the word that is wrong: --where: "band=" has no value.
  std::string Parse(std::string_view expression);
  bool Empty() const { return conditions_.empty(); }
  // Whether the record meets every condition.
  bool Matches(const QsoRecord& q, const FieldDerivation* derive) const;

 private:
  enum class Op : uint8_t { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kMatches };
  struct Condition {
    std::string name;
    Op op = Op::kEqual;
    std::vector<std::string> values;  // one, or the list of "=" and "!="
    std::shared_ptr<const std::regex> pattern;  // "~": compiled once
  };
  std::string ParseCondition(std::string_view text);
  bool Meets(const Condition& c, std::optional<std::string_view> text) const;
  std::vector<Condition> conditions_;
  mutable std::string scratch_;
};

// The --fields list: the names of the fields an output is to keep.
class FieldSelection {
 public:
  // Adds the comma-separated names; "" when they are good, else the
  // message.
  std::string Parse(std::string_view list);
  bool Empty() const { return names_.empty(); }
  // Leaves the record only the listed fields, in the list's order: every
  // field of each name as read, or where it holds none the derived one
  // (named in lower case, as an ADIF writer names it); a name that gives
  // neither is left out. No allocation once the lists have grown.
  void Apply(QsoRecord& q, const FieldDerivation* derive);

 private:
  std::vector<std::string> names_;
  FieldList kept_;
  std::string scratch_, lowerName_;
  // Records whose fields came in one order of names (FieldList::Order) and
  // kept every listed field as read keep one order again.
  uint64_t sourceOrder_ = 0, keptOrder_ = 0;
};

// The --sort key: fields whose values order the records, the first field
// first. A record's key is one string of parts, one a field, that Compare
// orders as CompareFieldValues orders the values (a missing field first).
class SortKey {
 public:
  // Adds the comma-separated names; "" or the message.
  std::string Parse(std::string_view list);
  bool Empty() const { return names_.empty(); }
  // Appends the record's key to key.
  void Append(const QsoRecord& q, const FieldDerivation* derive, std::string& key) const;
  static int Compare(std::string_view a, std::string_view b);
  // The key of a record merged from others, given their keys with the
  // record that decides first: each part from the first key that has the
  // field (the merged record's field is that record's). Appended to out.
  static void Compose(std::span<const std::string_view> keys, std::string& out);

 private:
  std::vector<std::string> names_;
  mutable std::string scratch_;
};

// What --where, --fields and --sort ask of a conversion or a merge, read
// from the command line before any file is opened.
struct RecordChoices {
  RecordFilter where;
  FieldSelection fields;
  SortKey sort;
  bool Empty() const { return where.Empty() && fields.Empty() && sort.Empty(); }
  // For a record on its way to the output: false when --where leaves it
  // out; otherwise true, with --fields applied.
  bool Keep(QsoRecord& q, const FieldDerivation* derive) {
    if (!where.Empty() && !where.Matches(q, derive)) return false;
    if (!fields.Empty()) fields.Apply(q, derive);
    return true;
  }
};

}  // namespace tarvune
