// ReadProblem: what a reader refused and where, for the one line the run
// prints after "Error opening x" or "Error reading input file".
//
// Every File carries one (File::problem). A reader that refuses a file at
// Open, or a record in ReadQso, says so before it returns 0:
//
//   problem.AtLine(lineNumber, Quoted(word) + " is no Cabrillo mode (CW, PH, FM, RY, DG)");
//   problem.AtRecord(recordNumber, byteOffset, "the file ends 12 bytes into a 50-byte record");
//   problem.InFile("not a CT 8 log: bytes 32-36 hold " + Quoted(...));
//
// Text formats give the line (counted from 1, as an editor counts it);
// binary logs and ADIF give the record (counted from 1) and the byte offset
// at which it starts; a refusal of the file as a whole gives neither. The
// reason is a short phrase without a full stop; text taken from the file is
// shown through Quoted, which bounds it and escapes what is not printable.
// The run prints Line(name): "k1abc.log:21: ...", "log.bin: record 3 at byte
// 1124: ...", "log.bin: ...". Nothing here is touched while records are read
// without fault: a problem costs only when it is set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvune {

class ReadProblem {
 public:
  void Clear();
  // A line of a text format, counted from 1.
  void AtLine(uint64_t line, std::string reason);
  // A record of a binary log or of ADIF, counted from 1, and the byte
  // offset at which it starts (kNoOffset: not known, "record 3: ...").
  static constexpr uint64_t kNoOffset = UINT64_MAX;
  void AtRecord(uint64_t record, uint64_t offset, std::string reason);
  // The file as a whole: no line or record to name.
  void InFile(std::string reason);

  bool IsSet() const { return !reason_.empty(); }
  const std::string& Reason() const { return reason_; }
  uint64_t LineNumber() const { return line_; }
  uint64_t RecordNumber() const { return record_; }
  uint64_t Offset() const { return offset_; }

  // The one line, without its line end, naming the file as given.
  std::string Line(std::string_view fileName) const;

 private:
  std::string reason_;
  uint64_t line_ = 0;    // 0: no line
  uint64_t record_ = 0;  // 0: no record
  uint64_t offset_ = 0;
};

// Text from a file for a message: in double quotes, at most 40 characters
// (longer text is cut and ends in "..."), every byte that is not printable
// ASCII written as \xNN.
std::string Quoted(std::string_view text);

// The name a message gives the file: "standard input" and "standard output"
// for "-", else the name as given.
std::string_view MessageName(std::string_view fileName, bool output = false);

}  // namespace tarvune
