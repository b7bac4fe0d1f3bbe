// FieldReport: what an output could not keep of the fields its records
// carried, counted by field name: fields it has no place for, and fields it
// wrote changed to fit its layout. The run prints it as one line at its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvune {

class FieldReport {
 public:
  // One QSO's field of this name was not written.
  void NotWritten(std::string_view name) { Count(notWritten_, name); }
  // One QSO's field of this name was written changed to fit.
  void Changed(std::string_view name) { Count(changed_, name); }
  bool Empty() const { return notWritten_.empty() && changed_.empty(); }
  uint64_t NotWrittenCount(std::string_view name) const { return CountOf(notWritten_, name); }
  uint64_t ChangedCount(std::string_view name) const { return CountOf(changed_, name); }
  // "Not written to <format>: NOTES 12, QSLMSG 3; changed to fit: RST_SENT 40"
  // (names in capitals, in the order first met); "" when nothing was lost.
  std::string Line(std::string_view formatName) const;

 private:
  struct Tally {
    std::string name;  // in capitals
    uint64_t count;
  };
  static void Count(std::vector<Tally>& tallies, std::string_view name);
  static uint64_t CountOf(const std::vector<Tally>& tallies, std::string_view name);

  std::vector<Tally> notWritten_, changed_;
};

}  // namespace tarvune
