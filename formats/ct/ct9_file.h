// The CT version 9 binary log (read only): a 4096-byte header whose first
// 1024 bytes follow version 8, and 50-byte records with a coded mode and
// the frequency.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/ct/ct_common.h"
#include "logfile/log_file.h"

namespace tarvune {

class Ct9File : public LogFile {
 public:
  static constexpr int kHeaderSize = 4096;
  static constexpr int kRecordSize = 50;
  static constexpr uint32_t kTimeOffset = 25200;
  // Header byte that says the record times need no offset.
  static constexpr int kTimeFlag = 858;

  Ct9File() = default;
  explicit Ct9File(const char* name) { Open(name, kInputMode); }

  int Open(const char* name, unsigned mode) override;
  int WriteHeader(LogHeader) override { return 0; }
  int ReadQso(QsoRecord& q) override;
  int WriteQso(const QsoRecord&) override { return 0; }
  // "record N at byte M": the records follow the header at a fixed size.
  void PlaceLastRecord(ReadProblem& problem, std::string reason) const override;

 private:
  // The interpreted part of the header, as read.
  std::array<uint8_t, ct::kHeaderBlockSize> headerBlock_{};
};

}  // namespace tarvune
