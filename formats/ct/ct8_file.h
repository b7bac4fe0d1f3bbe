// The CT version 8 binary log: a 1024-byte header and 50-byte records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "logfile/log_file.h"

namespace tarvune {

class Ct8File : public LogFile {
 public:
  static constexpr int kHeaderSize = 1024;
  static constexpr int kRecordSize = 50;
  static constexpr uint32_t kTimeOffset = 25200;
  static constexpr std::size_t kCallWidth = 16;

  Ct8File() = default;
  explicit Ct8File(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  // Contests 1 to 15, each stored as its CT code; a general log has no code
  // of its own (code 0 is CQ WW) and is refused.
  int WriteHeader(LogHeader h) override;
  bool TakesContest(ContestId id) const override { return id >= 1 && id <= 15; }
  int ReadQso(QsoRecord& q) override;
  // 0 (nothing written) for a band or mode the log has no code for, a call
  // wider than its field, a time before the stored seconds begin, and a
  // Sweepstakes precedence the log gave invalid (no byte reads back as none).
  int WriteQso(const QsoRecord& q) override;
  // "record N at byte M": the records follow the header at a fixed size.
  void PlaceLastRecord(ReadProblem& problem, std::string reason) const override;

 private:
  // Counts each value of a record that the record could not hold (Lost
  // bits) as not written.
  void NameLosses(uint32_t lost);

  std::array<uint8_t, kHeaderSize> headerBlock_{};
  // Band number -> the code written for it in this log's contest; -1 for a
  // band the contest's table cannot hold (the record is refused).
  std::array<int8_t, 256> codeForBand_{};
};

}  // namespace tarvune
