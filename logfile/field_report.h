// FieldReport: what an output could not keep of the fields its records
// carried, counted by field name: fields it has no place for, and fields it
// wrote changed to fit its layout. The run prints it as one line at its end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/field_list.h"

namespace tarvune {

// The order of names of the record before: a log's records mostly repeat one
// order of field names, and a writer that knows what each position of that
// order is for looks at a record's names once rather than name by name.
// Same says whether a record's names are, position by position, the ones
// Remember was given last (compared as bytes). A record that came with an
// order number (FieldList::Order) is remembered by its number alone: the
// answer is then whether the record has that number (a reader gives one
// order of names one number; the same names under another number are
// taken as new, which costs a layout made again, never a wrong one). The
// names of a record without a number are kept: when they lie close
// together in the record's text at the same distances as before (a reader
// that appends one block of names for every record), that is one
// comparison of that stretch of text; otherwise each name is compared.
class NameOrder {
 public:
  bool Same(const FieldList& fields) const {
    const std::size_t n = fields.Size();
    if (n != count_) return false;
    if (n == 0) return true;
    return order_ != 0 ? fields.Order() == order_ : SameNames(fields);
  }
  void Remember(const FieldList& fields);
  void Forget() { count_ = kUnknown; }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  // Same for a record without the remembered order number.
  bool SameNames(const FieldList& fields) const;
  // A stretch of names longer than this is compared name by name.
  static constexpr std::size_t kMaxSpan = 1024;
  std::size_t count_ = kUnknown;
  uint64_t order_ = 0;  // the remembered record's FieldList::Order
  // Each name's start from the first name's, and its size.
  std::vector<std::ptrdiff_t> offsets_;
  std::vector<uint32_t> sizes_;
  std::vector<uint32_t> starts_;  // each name's start in names_
  std::string names_;             // the names one after another
  // The text from the lowest name start to the highest name end, from the
  // first name's start by spanFrom_; empty when that is over kMaxSpan.
  std::ptrdiff_t spanFrom_ = 0;
  std::string span_;
};

// How an output's place for a field is checked against what it wrote: the
// field's text against the typed value the writer took (a call or name cut
// to its width, a report written as a number), or against the layout (a
// time without seconds, a mode the format writes otherwise).
enum class FieldCheck : uint8_t {
  kAsIs,         // written as it is
  kCall,         // the record's call
  kName,         // the record's name
  kRstSent, kRstRcvd, kSerialSent, kSerialRcvd, kCqZone, kItuZone, kAge, kTenTen, kArci, kCheck,  // numbers
  kMinutes,      // a time of day written in hours and minutes
  kMode,         // the mode, as the output's own words give it
  kFrequency,    // MHz, as many decimals as the output keeps
  kStationCall,  // the header's call: written when the field equals it
  kContest,      // the header's contest: written when the record's is the log's
  // The station's own exchange, which the output keeps once, in its header:
  // written when the field gives the header's value.
  kOwnZone,      // the station's zone (digits)
  kOwnSection,   // the station's ARRL section
  kOwnGrid,      // the station's grid square
  kOwnPrecedence,  // the station's Sweepstakes precedence letter
  kOwnCheck,       // the station's Sweepstakes check (digits)
};

// The ADIF names of the fields an output has a place for, each with its
// check, found by a small hash of the name (its length and its first and last
// letters, case ignored): a writer asks for every field of every record.
class FieldPlaces {
 public:
  static constexpr std::size_t kMaxPlaces = 64;

  void Clear();
  // Adds names, which must outlive the object (the writers give literals),
  // with the check their name has by default (CALL kCall, RST_SENT
  // kRstSent, ..., others kAsIs); more than kMaxPlaces in all are not kept.
  void Add(std::initializer_list<std::string_view> names);
  void Add(std::span<const std::string_view> names);
  void Add(std::string_view name) { Add(name, DefaultCheck(name)); }
  // Adds a name with its check, or gives a name already there this check.
  void Add(std::string_view name, FieldCheck check);
  // The station's own exchange an output keeps in its header: zone and
  // section, the grid when it has one, Sweepstakes' precedence and check.
  void AddOwnExchange(bool grid, bool sweepstakes);
  // The index of the name's place, -1 when the output has none.
  int Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) >= 0; }
  FieldCheck CheckAt(int index) const { return checks_[static_cast<std::size_t>(index)]; }
  std::size_t Size() const { return count_; }
  // Changes with every Clear and Add: what was found from the places
  // before is to be found again.
  uint32_t Generation() const { return generation_; }

  static FieldCheck DefaultCheck(std::string_view name);

 private:
  static constexpr std::size_t kSlots = 128;
  static std::size_t Slot(std::string_view name);

  std::array<std::string_view, kMaxPlaces> names_{};
  std::array<FieldCheck, kMaxPlaces> checks_{};
  std::array<uint8_t, kSlots> slots_{};  // index + 1 into names_, 0 free
  std::size_t count_ = 0;
  uint32_t generation_ = 0;
};

class FieldReport {
 public:
  // One QSO's field of this name was not written.
  void NotWritten(std::string_view name) { ++notWritten_[NotWrittenTally(name)].count; }
  // One QSO's field of this name was written changed to fit.
  void Changed(std::string_view name) { ++changed_[ChangedTally(name)].count; }
  bool Empty() const { return notWritten_.empty() && changed_.empty(); }
  // The same by the index of the name's tally (TallyOf...), which stays
  // the name's for the life of the report: a writer that meets the same
  // names in every record counts without looking them up.
  std::size_t NotWrittenTally(std::string_view name) { return TallyOf(notWritten_, notWrittenLast_, name); }
  std::size_t ChangedTally(std::string_view name) { return TallyOf(changed_, changedLast_, name); }
  void NotWrittenAt(std::size_t tally) { ++notWritten_[tally].count; }
  void ChangedAt(std::size_t tally) { ++changed_[tally].count; }
  uint64_t NotWrittenCount(std::string_view name) const { return CountOf(notWritten_, name); }
  uint64_t ChangedCount(std::string_view name) const { return CountOf(changed_, name); }
  // "Not written to <format>: NOTES 12, QSLMSG 3; changed to fit: RST_SENT 40"
  // (names in capitals, in the order first met); "" when nothing was lost.
  std::string Line(std::string_view formatName) const;

 private:
  struct Tally {
    std::string name;  // in capitals
    uint64_t count;
    int32_t before;    // the tally met before it with the same FieldList::NameBit, -1 for none
  };
  // For each NameBit, the last tally of a list with that bit (-1: none):
  // a name is compared only with the tallies of its bit.
  using LastOfBit = std::array<int32_t, 64>;
  // The index of the name's tally, made with a count of 0 when there is none.
  static std::size_t TallyOf(std::vector<Tally>& tallies, LastOfBit& last, std::string_view name);
  static uint64_t CountOf(const std::vector<Tally>& tallies, std::string_view name);

  std::vector<Tally> notWritten_, changed_;
  LastOfBit notWrittenLast_ = NoTallies(), changedLast_ = NoTallies();
  static constexpr LastOfBit NoTallies() {
    LastOfBit none{};
    none.fill(-1);
    return none;
  }
};

}  // namespace tarvune
